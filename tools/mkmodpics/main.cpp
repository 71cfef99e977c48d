// mkmodpics: draws the rack pictures of the module catalogue.
//
//   mkmodpics <catalogue folder> <output folder> <stamp file>
//
// Reads <catalogue>/ModulList.tsv and writes modules/m<MODELID>.png for every row: a CPU
// module (TIP 0) 100x170, an expansion module 50x170, the width of its rack column and the
// height of the rack's picture row. The front shows the model name, a row of status lights
// and the terminal strips; each kind of module has its own body colour.

#include "common/PictureTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

namespace {

using namespace picturetool;

struct Model {
    int id = 0;
    QString name;
    int tip = 0;
};

std::vector<Model> readModels(const QString& path)
{
    std::vector<Model> models;
    for (const TableRow& row : readTable(path)) {
        Model m;
        bool okId = false, okTip = false;
        m.id = row.value(QStringLiteral("MODELID")).toInt(&okId);
        m.tip = row.value(QStringLiteral("TIP")).toInt(&okTip);
        m.name = row.value(QStringLiteral("MODELAD"));
        if (!okId || !okTip)
            fail(QStringLiteral("%1:%2: MODELID and TIP must be numbers").arg(path).arg(row.line));
        models.push_back(m);
    }
    return models;
}

QColor bodyColour(const Model& m)
{
    if (m.tip == 0)
        return QColor(70, 80, 95);
    switch (m.id) {
    case 20: case 21: case 22: return QColor(40, 95, 150);     // analog
    case 23: case 26: return QColor(150, 70, 40);              // temperature
    case 25: case 27: return QColor(95, 120, 60);              // load cell
    case 28: case 43: return QColor(110, 70, 130);             // universal input
    default: return QColor(95, 100, 110);                      // digital
    }
}

QFont font(int px)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(px);
    f.setBold(true);
    return f;
}

QImage picture(const Model& m)
{
    const int w = m.tip == 0 ? 100 : 50;
    const int h = 170;
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRect body(1, 1, w - 3, h - 3);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(bodyColour(m));
    p.drawRoundedRect(body, 4, 4);
    // Terminal strips top and bottom.
    p.setBrush(QColor(30, 140, 60));
    const QRect top(5, 6, w - 11, 16), bottom(5, h - 23, w - 11, 16);
    p.drawRect(top);
    p.drawRect(bottom);
    p.setBrush(QColor(200, 200, 200));
    for (int x = 9; x + 6 < w - 6; x += 10) {
        p.drawEllipse(QPoint(x, top.center().y()), 3, 3);
        p.drawEllipse(QPoint(x, bottom.center().y()), 3, 3);
    }
    // Status lights.
    p.setBrush(QColor(90, 220, 90));
    for (int x = 10; x + 4 < w - 6; x += 9)
        p.drawEllipse(QPoint(x, 32), 2, 2);
    // The name: across a CPU's front, upwards along an expansion's.
    p.setPen(Qt::white);
    if (m.tip == 0) {
        int px = 16;
        while (px > 7 && QFontMetrics(font(px)).horizontalAdvance(m.name) > w - 12)
            --px;
        p.setFont(font(px));
        p.drawText(QRect(4, 60, w - 8, 40), Qt::AlignCenter, m.name);
        p.setBrush(QColor(20, 20, 20));
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(QRect(w / 2 - 12, 110, 24, 18));   // the network socket
    } else {
        p.save();
        p.translate(w / 2, h / 2);
        p.rotate(-90);
        int px = 15;
        while (px > 7 && QFontMetrics(font(px)).horizontalAdvance(m.name) > h - 60)
            --px;
        p.setFont(font(px));
        p.drawText(QRect(-(h - 60) / 2, -w / 2 + 4, h - 60, w - 8), Qt::AlignCenter, m.name);
        p.restore();
    }
    p.end();
    return img;
}

int run(const QString& catalogueDir, const QString& outDir, const QString& stamp)
{
    const std::vector<Model> models = readModels(QDir(catalogueDir).filePath(QStringLiteral("ModulList.tsv")));
    if (!QDir().mkpath(outDir))
        fail(QStringLiteral("cannot create %1").arg(outDir));
    for (const Model& m : models) {
        const QString file = QDir(outDir).filePath(QStringLiteral("m%1.png").arg(m.id, 3, 10, QLatin1Char('0')));
        save(picture(m), file);
    }
    writeStamp(stamp, QByteArray::number(qsizetype(models.size())) + " module pictures\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) { return picturetool::toolMain(argc, argv, "mkmodpics", run); }
