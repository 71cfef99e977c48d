// mkpics: draws the element pictures of the instruction catalogue.
//
//   mkpics <catalogue folder> <output folder> <stamp file>
//
// Reads <catalogue>/pictures/symbols.tsv (which symbol each instruction shows) and
// <catalogue>/prmt.tsv (where the parameter boxes sit, so that a box's name is drawn where no
// box is), and writes for every symbol row:
//   k<kid>.png, k<kid>_green.png, k<kid>_red.png   70x100 (one-cell) or 140x100 (box)
//   k<kid>_icon.png                                 24x24
// A vertical link gets only its icon. White is the transparent colour of every picture.

#include "common/PictureTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using namespace picturetool;

// Geometry shared with the element painting: the rung (and the wire stubs the painter adds
// outside the picture) runs at y 50..51; boxes sit in rows at top 1, 33 and 65, each with its
// texts 32 pixels high, so a one-cell symbol and a box's name keep to y 33..64.
constexpr int kCellW = 70;
constexpr int kBoxW = 140;
constexpr int kH = 100;
constexpr int kRungY = 50;  // first of the two rung rows
constexpr int kBoxTextH = 32; // a parameter box with its texts
constexpr int kBandTop = 33;  // free band between the upper and the lower box rows
constexpr int kBandBottom = 65;

enum class State { Normal, On, Off };

struct Symbol {
    int kid = 0;
    QString kind;   // contact-no, contact-nc, edge-rising, edge-falling, coil, coil-not, set,
                    // reset, toggle, compare, hlink, vlink, box
    QString label;  // compare: the operator; box: the name
    QString icon;   // short text of the icon (compare and box)
};

struct Box {
    int left = 0;
    int top = 0;
    bool visible = true;
};

int number(const TableRow& row, const QString& column, const QString& where)
{
    bool ok = false;
    const int v = row.value(column).toInt(&ok);
    if (!ok)
        fail(QStringLiteral("%1: %2 is not a number: '%3'").arg(where, column, row.value(column)));
    return v;
}

QColor ink(State s)
{
    switch (s) {
    case State::On: return QColor(0, 150, 0);
    case State::Off: return QColor(210, 0, 0);
    case State::Normal: break;
    }
    return Qt::black;
}

QColor tint(State s)
{
    return s == State::On ? QColor(200, 245, 200) : QColor(255, 210, 210);
}

QFont font(int pixelSize, bool bold = true)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias); // white must stay white: no grey fringes
    return f;
}

// Draws text centred in r with the largest pixel size from maxPx down that fits its width.
void fitText(QPainter& p, const QRect& r, const QString& text, int maxPx, int minPx = 5)
{
    int px = maxPx;
    for (; px > minPx; --px)
        if (QFontMetrics(font(px)).horizontalAdvance(text) <= r.width())
            break;
    p.setFont(font(px));
    p.drawText(r, Qt::AlignCenter, text);
}

void rung(QPainter& p, int x0, int x1, QColor c)
{
    p.fillRect(QRect(x0, kRungY, x1 - x0, 2), c);
}

// The one-cell symbols, centred at x 35 around the rung.
void drawCell(QPainter& p, const Symbol& s, State st)
{
    const QColor c = ink(st);
    const int cx = kCellW / 2;
    const QString& k = s.kind;
    if (k == QLatin1String("hlink")) {
        rung(p, 0, kCellW, c);
        return;
    }
    if (k.startsWith(QLatin1String("contact")) || k.startsWith(QLatin1String("edge"))) {
        const int xl = cx - 11, xr = cx + 9; // two bars, 3 px wide
        const QRect inner(xl + 3, 39, xr - xl - 3, 24);
        if (st != State::Normal)
            p.fillRect(inner, tint(st));
        rung(p, 0, xl, c);
        rung(p, xr + 3, kCellW, c);
        p.fillRect(QRect(xl, 38, 3, 26), c);
        p.fillRect(QRect(xr, 38, 3, 26), c);
        p.setPen(QPen(c, 2));
        if (k == QLatin1String("contact-nc"))
            p.drawLine(xl + 2, 62, xr, 40);
        if (k.startsWith(QLatin1String("edge"))) {
            const bool up = k == QLatin1String("edge-rising");
            const int y0 = up ? 60 : 42, y1 = up ? 42 : 60;
            p.drawLine(cx, y0, cx, y1);
            p.drawLine(cx, y1, cx - 4, y1 + (up ? 5 : -5));
            p.drawLine(cx, y1, cx + 4, y1 + (up ? 5 : -5));
        }
        return;
    }
    if (k.startsWith(QLatin1String("coil")) || k == QLatin1String("set") || k == QLatin1String("reset")
        || k == QLatin1String("toggle")) {
        const QRect circle(cx - 12, kRungY - 11, 24, 24);
        rung(p, 0, circle.left(), c);
        rung(p, circle.right() + 1, kCellW, c);
        p.setPen(QPen(c, 2));
        p.setBrush(st == State::Normal ? QBrush(Qt::NoBrush) : QBrush(tint(st)));
        p.drawEllipse(circle);
        p.setBrush(Qt::NoBrush);
        QString letter;
        if (k == QLatin1String("set")) letter = QStringLiteral("S");
        if (k == QLatin1String("reset")) letter = QStringLiteral("R");
        if (k == QLatin1String("toggle")) letter = QStringLiteral("T");
        if (k == QLatin1String("coil-not"))
            p.drawLine(circle.left() + 6, circle.bottom() - 4, circle.right() - 6, circle.top() + 4);
        if (!letter.isEmpty()) {
            p.setFont(font(13));
            p.drawText(circle, Qt::AlignCenter, letter);
        }
        return;
    }
    if (k == QLatin1String("compare")) {
        const QRect frame(cx - 20, 39, 40, 24);
        rung(p, 0, frame.left(), c);
        rung(p, frame.right() + 1, kCellW, c);
        p.fillRect(frame, st == State::Normal ? QColor(Qt::white) : tint(st));
        p.setPen(QPen(c, 2));
        p.drawRect(frame.adjusted(1, 1, -1, -1));
        fitText(p, frame.adjusted(3, 2, -3, -2), s.label, 13);
        return;
    }
    fail(QStringLiteral("kid %1: unknown one-cell symbol '%2'").arg(s.kid).arg(k));
}

// The widest stretch of x in the box that no visible box covers between the rows top and
// bottom.
QRect freeSpan(const std::vector<Box>& boxes, int top, int bottom)
{
    std::vector<std::pair<int, int>> used;
    for (const Box& b : boxes)
        if (b.visible && b.top < bottom && b.top + kBoxTextH > top)
            used.push_back({b.left - 1, b.left + 48});
    std::sort(used.begin(), used.end());
    int x = 4, bestX = 4, bestW = 0;
    for (const auto& [a, e] : used) {
        if (a - x > bestW) { bestX = x; bestW = a - x; }
        x = std::max(x, e);
    }
    if (kBoxW - 4 - x > bestW) { bestX = x; bestW = kBoxW - 4 - x; }
    return QRect(bestX + 1, top, bestW - 2, bottom - top);
}

// A box: a frame across the cell, the rung entering at its left and leaving at its right,
// and its name in the free middle band; when boxes leave only a narrow gap there, the name
// runs upwards in the free middle column.
void drawBox(QPainter& p, const Symbol& s, const std::vector<Box>& boxes, State st)
{
    const QColor c = ink(st);
    rung(p, 0, 2, c);
    rung(p, kBoxW - 2, kBoxW, c);
    const QRect frame(2, 0, kBoxW - 4, kH - 1);
    p.setPen(QPen(c, st == State::Normal ? 1 : 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame.adjusted(0, 0, -1, 0));
    const QRect band = freeSpan(boxes, kBandTop, kBandBottom);
    const QRect column = freeSpan(boxes, 1, kH - 1);
    if (band.width() >= 60 || column.width() < 14) {
        if (st != State::Normal)
            p.fillRect(band.adjusted(1, 2, -1, -2), tint(st));
        p.setPen(c);
        fitText(p, band, s.label, 12);
        return;
    }
    if (st != State::Normal)
        p.fillRect(column.adjusted(2, 2, -2, -2), tint(st));
    p.save();
    p.translate(column.center().x() + 1, column.center().y() + 1);
    p.rotate(-90);
    p.setPen(c);
    fitText(p, QRect(-column.height() / 2 + 2, -column.width() / 2, column.height() - 4, column.width()), s.label, 12);
    p.restore();
}

QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

QImage symbolPicture(const Symbol& s, const std::vector<Box>& boxes, State st)
{
    const bool box = s.kind == QLatin1String("box");
    QImage img = blank(box ? kBoxW : kCellW, kH);
    QPainter p(&img);
    if (box)
        drawBox(p, s, boxes, st);
    else
        drawCell(p, s, st);
    return img;
}

QImage iconPicture(const Symbol& s)
{
    QImage img = blank(24, 24);
    QPainter p(&img);
    const QColor c = Qt::black;
    const QString& k = s.kind;
    if (k == QLatin1String("hlink")) {
        p.fillRect(QRect(1, 11, 22, 2), c);
    } else if (k == QLatin1String("vlink")) {
        p.fillRect(QRect(1, 3, 11, 2), c);
        p.fillRect(QRect(11, 3, 2, 18), c);
        p.fillRect(QRect(12, 19, 11, 2), c);
    } else if (k.startsWith(QLatin1String("contact")) || k.startsWith(QLatin1String("edge"))) {
        p.fillRect(QRect(0, 11, 7, 2), c);
        p.fillRect(QRect(17, 11, 7, 2), c);
        p.fillRect(QRect(7, 4, 2, 16), c);
        p.fillRect(QRect(15, 4, 2, 16), c);
        p.setPen(QPen(c, 1));
        if (k == QLatin1String("contact-nc"))
            p.drawLine(9, 18, 14, 6);
        if (k == QLatin1String("edge-rising")) {
            p.drawLine(12, 17, 12, 7);
            p.drawLine(12, 7, 10, 10);
            p.drawLine(12, 7, 14, 10);
        }
        if (k == QLatin1String("edge-falling")) {
            p.drawLine(12, 7, 12, 17);
            p.drawLine(12, 17, 10, 14);
            p.drawLine(12, 17, 14, 14);
        }
    } else if (k.startsWith(QLatin1String("coil")) || k == QLatin1String("set") || k == QLatin1String("reset")
               || k == QLatin1String("toggle")) {
        p.fillRect(QRect(0, 11, 4, 2), c);
        p.fillRect(QRect(20, 11, 4, 2), c);
        p.setPen(QPen(c, 1.5));
        p.drawEllipse(QRectF(4.5, 4.5, 15, 15));
        QString letter = k == QLatin1String("set") ? QStringLiteral("S")
                         : k == QLatin1String("reset") ? QStringLiteral("R")
                         : k == QLatin1String("toggle") ? QStringLiteral("T") : QString();
        if (k == QLatin1String("coil-not"))
            p.drawLine(8, 16, 16, 8);
        if (!letter.isEmpty()) {
            p.setFont(font(9));
            p.drawText(QRect(4, 4, 16, 16), Qt::AlignCenter, letter);
        }
    } else {
        // compare and box: a small frame with the short text
        p.setPen(QPen(c, 1));
        p.drawRect(QRect(1, 3, 21, 17));
        fitText(p, QRect(2, 4, 20, 16), s.icon.isEmpty() ? s.label.left(3) : s.icon, 11, 5);
    }
    return img;
}

int run(const QString& catalogue, const QString& outDir, const QString& stamp)
{
    const QString symbolsPath = catalogue + QStringLiteral("/pictures/symbols.tsv");
    std::vector<Symbol> symbols;
    for (const auto& row : readTable(symbolsPath)) {
        Symbol s;
        s.kid = number(row, QStringLiteral("kid"), symbolsPath);
        s.kind = row.value(QStringLiteral("symbol"));
        s.label = row.value(QStringLiteral("label"));
        s.icon = row.value(QStringLiteral("icon"));
        symbols.push_back(s);
    }
    const QString prmtPath = catalogue + QStringLiteral("/prmt.tsv");
    QMap<int, std::vector<Box>> boxes;
    for (const auto& row : readTable(prmtPath)) {
        Box b;
        b.left = number(row, QStringLiteral("left"), prmtPath);
        b.top = number(row, QStringLiteral("top"), prmtPath);
        b.visible = number(row, QStringLiteral("par_inout_tip"), prmtPath) < 2;
        boxes[number(row, QStringLiteral("kid"), prmtPath)].push_back(b);
    }

    if (!QDir().mkpath(outDir))
        fail(QStringLiteral("cannot create %1").arg(outDir));
    int written = 0;
    for (const Symbol& s : symbols) {
        const QString base = QDir(outDir).filePath(QStringLiteral("k%1").arg(s.kid, 3, 10, QLatin1Char('0')));
        save(iconPicture(s), base + QStringLiteral("_icon.png"));
        ++written;
        if (s.kind == QLatin1String("vlink"))
            continue;
        const std::vector<Box>& b = boxes[s.kid];
        save(symbolPicture(s, b, State::Normal), base + QStringLiteral(".png"));
        save(symbolPicture(s, b, State::On), base + QStringLiteral("_green.png"));
        save(symbolPicture(s, b, State::Off), base + QStringLiteral("_red.png"));
        written += 3;
    }
    writeStamp(stamp, QByteArray::number(written) + " pictures\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) { return picturetool::toolMain(argc, argv, "mkpics", run); }
