#pragma once
// Shapes and pictures the ladder benchmarks paint: a simple symbol for every picture slot and
// boxes that are framed and show a live value.
#include "ladder/LadderPaint.h"
#include "ladder/LadderShapes.h"

#include <QImage>
#include <QPainter>

namespace benchshapes {

inline QImage symbolBitmap(int width)
{
    QImage img(width, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawLine(0, 50, width / 2 - 10, 50);
    p.drawLine(width / 2 + 10, 50, width - 1, 50);
    p.drawRect(width / 2 - 10, 35, 20, 30);
    return img;
}

inline const ladder::ElementPictures& pictures()
{
    static const ladder::ElementPictures pics = [] {
        ladder::ElementPictures p;
        for (auto& list : p.oneCell)
            list.push_back(ladder::Picture::fromBitmap(symbolBitmap(70)));
        for (auto& list : p.twoCell)
            list.push_back(ladder::Picture::fromBitmap(symbolBitmap(140)));
        return p;
    }();
    return pics;
}

inline void fillBox(ladder::TKontakParametre& b, int left, int top, int n)
{
    b.left = left;
    b.top = top;
    b.Opr = "MI";
    b.AdresStr = QString::number(n % 1024);
    b.Aciklama = QStringLiteral("Motor %1 start").arg(n);
    b.LinkDeger = QString::number(n * 7);
}

} // namespace benchshapes
