#include "ladder/LadderPaint.h"

#include "ladder/LadderShapes.h"

#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/PixelRect.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace ladder {

namespace {

struct PaintFonts {
    QFont size8;
    QFont size6;
    int ascent8;
    int ascent6;
    QFontMetrics metrics8;
    QFontMetrics metrics6;

    static QFont make(int pixels)
    {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(pixels);
        f.setBold(true);
        return f;
    }
    PaintFonts()
        : size8(make(11))
        , size6(make(8))
        , ascent8(QFontMetrics(size8).ascent())
        , ascent6(QFontMetrics(size6).ascent())
        , metrics8(size8)
        , metrics6(size6)
    {
    }
};

const PaintFonts& fonts()
{
    static const PaintFonts f;
    return f;
}

enum class FontSize { Eight, Six };

int textWidth(FontSize size, const QString& t)
{
    return size == FontSize::Eight ? fonts().metrics8.horizontalAdvance(t)
                                   : fonts().metrics6.horizontalAdvance(t);
}

// Text with its cell's top left corner at (x, y), on a transparent background.
void textAt(QPainter& p, FontSize size, int x, int y, const QString& t)
{
    if (t.isEmpty())
        return;
    const PaintFonts& f = fonts();
    if (size == FontSize::Eight) {
        p.setFont(f.size8);
        p.drawText(QPointF(x, y + f.ascent8), t);
    } else {
        p.setFont(f.size6);
        p.drawText(QPointF(x, y + f.ascent6), t);
    }
}

void drawPicture(QPainter& p, const QPixmap* pic, int x, int y)
{
    if (pic && !pic->isNull())
        p.drawPixmap(x, y, *pic);
}

struct Prepared {
    int L, T, R, B;
    QPen pen;
    QBrush brush;
};

const QPen kBlackPen(QColor(Qt::black), 1, Qt::SolidLine);

void paintBox(QPainter& p, const TKontakParametre& box, const ElementShape& e, int L, int T)
{
    const int bx = L + box.left;
    const int by = T + box.top;
    const QString& V = box.LinkDeger;
    const QString D = box.Aciklama.str().left(12);
    const QString O = box.Opr.str() + QLatin1Char(' ') + box.AdresStr.str();
    auto cx = [bx](FontSize size, const QString& t) { return bx + (48 - textWidth(size, t)) / 2 - 2; };
    const bool reversed = box.right != 0;

    if (!D.isEmpty() || e.LinkAktif) {
        p.setBrush(QColor::fromRgb(kBoxGreen));
        p.setPen(QPen(box.Secili ? QColor(255, 0, 0) : QColor(Qt::white), 1, Qt::SolidLine));
        if (reversed)
            canvas::drawPixelRect(p, bx - 1, by + 11, bx + 47, by + 34);
        else
            canvas::drawPixelRect(p, bx - 1, by, bx + 47, by + 23);
    }
    p.setBrush(Qt::NoBrush);

    p.setPen(QColor::fromRgb(kLiveBlue));
    textAt(p, FontSize::Eight, cx(FontSize::Eight, V), reversed ? by + 20 : by - 1, V);
    p.setPen(QColor(Qt::black));
    textAt(p, FontSize::Six, cx(FontSize::Six, D), by + 12, D);
    textAt(p, FontSize::Eight, cx(FontSize::Eight, O), reversed ? by : by + 20, O);
}

void paintStubs(QPainter& p, const Prepared& r)
{
    const int M = r.T + (r.B - r.T) / 2;
    canvas::drawPixelRect(p, r.L - 2, M - 1, r.L, M + 3);
    canvas::drawPixelRect(p, r.R, M - 1, r.R + 2, M + 3);
}

void paintBoxes(QPainter& p, const ElementShape& e, const Prepared& r, bool allBoxes)
{
    p.setPen(kBlackPen);
    const int n = e.ParSayisi();
    for (int i = 0; i < n; ++i) {
        const TKontakParametre& box = e.box(i);
        if (allBoxes || box.par_inout_tip < 2)
            paintBox(p, box, e, r.L, r.T);
    }
}

void paintRail(QPainter& p, const TSCSolRec& rail, const Prepared& r)
{
    p.setPen(r.pen);
    p.setBrush(QColor::fromRgb(kRailGrey));
    canvas::drawPixelRect(p, r.L, r.T, r.R, r.B);
    if (rail.SatirAralik <= 0)
        return; // no pitch, no row numbers
    const int limit = std::abs(r.T) + std::abs(r.B);
    p.setPen(QColor(Qt::white));
    int n = 1;
    for (int d = rail.SatirAralik / 2 + 15; d < limit; d += rail.SatirAralik, ++n) {
        const QString t = QString::number(n);
        textAt(p, FontSize::Eight, r.L + (r.R - r.L - textWidth(FontSize::Eight, t)) / 2, r.T + d, t);
    }
}

void paintLabel(QPainter& p, const TSCDNetwork& label, const Prepared& r, const ElementPictures* pics)
{
    QPen pen = r.pen;
    pen.setWidth(1);
    p.setPen(pen);
    p.setBrush(QColor::fromRgb(kBoxGreen));
    canvas::drawPixelRect(p, r.L, r.T, r.R, r.B);
    p.setBrush(Qt::NoBrush);
    if (pics)
        drawPicture(p, &pics->label, r.L + label.ResimX, r.T + 1);
    p.setPen(QColor(Qt::black));
    textAt(p, FontSize::Eight, r.L + label.ResimX + 100, r.T + 1, label.NetCaption);
}

void paintElement(QPainter& p, const ElementShape& e, const Prepared& r, const ElementPictures* pics,
                  bool twoCell)
{
    p.setBrush(Qt::NoBrush);
    QPen pen = r.pen;
    pen.setWidth(1);
    p.setPen(pen);
    const int state = ElementPictures::stateOf(e.LinkAktif, e.LinkDurum);
    const QPixmap* symbol = nullptr;
    if (pics)
        symbol = ElementPictures::pick(twoCell ? pics->twoCell[size_t(state)] : pics->oneCell[size_t(state)],
                                       e.ResimNo);
    if (twoCell) {
        drawPicture(p, symbol, r.L, r.T);
        p.setPen(kBlackPen);
        paintStubs(p, r);
    } else {
        paintStubs(p, r); // with the shape's own pen
        drawPicture(p, symbol, r.L, r.T);
    }
    paintBoxes(p, e, r, !twoCell);
}

} // namespace

QPixmap ElementPictures::fromBitmap(const QImage& bitmap)
{
    QImage img = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0x00ffffff) == 0x00ffffff)
                line[x] = 0;
    }
    return QPixmap::fromImage(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

const QPixmap* ElementPictures::pick(const std::vector<QPixmap>& list, int index)
{
    if (index < 0 || size_t(index) >= list.size())
        return nullptr;
    return &list[size_t(index)];
}

void LadderPaint(const canvas::Shape& shape, QPainter& painter, int dx, int dy, double zoom,
                 const ElementPictures* pictures)
{
    if (!shape.hasVisiblePen() && !shape.hasVisibleFill())
        return;
    Prepared r{qRound(shape.Left() * zoom), qRound(shape.Top() * zoom), qRound(shape.Right() * zoom),
               qRound(shape.Bottom() * zoom), QPen(Qt::NoPen), QBrush(Qt::NoBrush)};
    if (r.L == r.R && r.T == r.B)
        return;
    if (shape.hasVisiblePen())
        r.pen = shape.pen();
    if (shape.hasVisibleFill())
        r.brush = shape.brush();
    r.L += dx;
    r.R += dx;
    r.T += dy;
    r.B += dy;
    if (r.R == r.L)
        ++r.R;
    else if (r.B == r.T)
        ++r.B;

    switch (shape.type()) {
    case TSCSolRec::Type:
        paintRail(painter, static_cast<const TSCSolRec&>(shape), r);
        return;
    case TSCDNetwork::Type:
        paintLabel(painter, static_cast<const TSCDNetwork&>(shape), r, pictures);
        return;
    case TSCDKontak::Type:
        paintElement(painter, static_cast<const TSCDKontak&>(shape), r, pictures, true);
        return;
    case TSCDKontakShort::Type:
        paintElement(painter, static_cast<const TSCDKontakShort&>(shape), r, pictures, false);
        return;
    default:
        painter.setPen(r.pen);
        painter.setBrush(r.brush);
        canvas::drawPixelRect(painter, r.L, r.T, r.R, r.B);
        return;
    }
}

void installLadderPaint(canvas::DrawingCanvas& canvas, const ElementPictures* pictures)
{
    canvas.setPaintRoutine([pictures](const canvas::Shape& s, QPainter& p) {
        LadderPaint(s, p, 0, 0, 1.0, pictures);
    });
}

} // namespace ladder
