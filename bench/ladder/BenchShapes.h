#pragma once
// Shapes and pictures the ladder benchmarks paint: a simple symbol for every picture slot and
// boxes that are framed and show a live value.
#include "ladder/LadderGrid.h"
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

// A one-cell contact in cell c of the row at y, online with one live box.
inline ladder::TSCDKontakShort* contactElement(int c, int y, int n)
{
    using namespace ladder;
    auto* e = new TSCDKontakShort;
    const int x = XOrigin + CellPitch * c;
    e->setBounds(x, y, x + CellWidth, y + RowHeight);
    e->setParSayisi(1);
    fillBox(e->Parametreler[0], 11, 4, n);
    e->LinkAktif = true;
    e->LinkDurum = n % 2;
    return e;
}

// A two-cell box in cells 7 and 8 of the row at y, online with three live boxes.
inline ladder::TSCDKontak* boxElement(int y, int n)
{
    using namespace ladder;
    auto* e = new TSCDKontak;
    const int x = XOrigin + CellPitch * 7;
    e->setBounds(x, y, x + 2 * CellWidth, y + RowHeight);
    e->setParSayisi(3);
    fillBox(e->Parametreler[0], 4, 4, n);
    fillBox(e->Parametreler[1], 4, 40, n + 1);
    fillBox(e->Parametreler[2], 80, 40, n + 2);
    e->LinkAktif = true;
    return e;
}

} // namespace benchshapes
