#include "ladder/LadderPaint.h"

#include "ladder/BoxTextCache.h"
#include "ladder/LadderShapes.h"

#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/PixelRect.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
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

// The width of a live value. Values are mostly digits, "-" and ".", whose advances in the box
// font add up (checked once for every pair of them), so they are measured without laying out
// the text; any other text is measured by the font.
int valueWidth(const QString& t)
{
    static const QString kChars = QStringLiteral("0123456789-.");
    struct Table {
        int advance[128] = {};
        bool known[128] = {};
        bool additive = true;
        Table()
        {
            const QFontMetrics& m = fonts().metrics8;
            for (QChar c : kChars) {
                advance[c.unicode()] = m.horizontalAdvance(QString(c));
                known[c.unicode()] = true;
            }
            for (QChar a : kChars)
                for (QChar b : kChars)
                    additive = additive && m.horizontalAdvance(QString(a) + b) == advance[a.unicode()] + advance[b.unicode()];
        }
    };
    static const Table table;
    if (!table.additive)
        return textWidth(FontSize::Eight, t);
    int w = 0;
    for (QChar c : t) {
        if (c.unicode() >= 128 || !table.known[c.unicode()])
            return textWidth(FontSize::Eight, t);
        w += table.advance[c.unicode()];
    }
    return w;
}

void useFont(QPainter& p, const QFont& f)
{
    if (p.font() != f)
        p.setFont(f);
}

// Text colours as ready pens, so that switching colour makes no new pen.
void useTextColour(QPainter& p, QRgb colour)
{
    static const QPen black(QColor(Qt::black), 1, Qt::SolidLine);
    static const QPen white(QColor(Qt::white), 1, Qt::SolidLine);
    static const QPen blue(QColor::fromRgb(kLiveBlue), 1, Qt::SolidLine);
    const QPen& pen = colour == kLiveBlue ? blue : (colour == 0xffffffff ? white : black);
    if (p.pen() != pen)
        p.setPen(pen);
}

// Text with its cell's top left corner at (x, y), on a transparent background.
void textAt(QPainter& p, FontSize size, int x, int y, const QString& t)
{
    if (t.isEmpty())
        return;
    const PaintFonts& f = fonts();
    if (size == FontSize::Eight) {
        useFont(p, f.size8);
        p.drawText(QPointF(x, y + f.ascent8), t);
    } else {
        useFont(p, f.size6);
        p.drawText(QPointF(x, y + f.ascent6), t);
    }
}

void drawPicture(QPainter& p, const Picture* pic, int x, int y)
{
    if (pic && !pic->isNull())
        p.drawPixmap(x + pic->offset.x(), y + pic->offset.y(), pic->pixmap);
}

struct Prepared {
    int L, T, R, B;
    QPen pen;
    QBrush brush;
};

const QPen kBlackPen(QColor(Qt::black), 1, Qt::SolidLine);

const QFont& fontOf(FontSize size)
{
    return size == FontSize::Eight ? fonts().size8 : fonts().size6;
}

void layOut(BoxTextCache::Text& t, FontSize size, const QString& text)
{
    t.laid.setText(text);
    t.laid.setTextFormat(Qt::PlainText);
    t.laid.setPerformanceHint(QStaticText::AggressiveCaching);
    t.laid.prepare(QTransform(), fontOf(size));
    t.width = textWidth(size, text);
    t.empty = text.isEmpty();
}

// The box's texts as laid out for the painter, laid out again where they changed.
const BoxTextCache::Box& laidOutTexts(const ElementShape& e, int i, const TKontakParametre& box)
{
    BoxTextCache& cache = e.textCache();
    if (cache.boxes.size() <= size_t(i))
        cache.boxes.resize(size_t(std::max(i + 1, e.ParSayisi())));
    BoxTextCache::Box& c = cache.boxes[size_t(i)];
    if (!c.valid || c.linkDeger != box.LinkDeger.str()) {
        // A live value changes many times a second: it is only measured here and drawn as
        // plain text, which costs less than laying it out for a single paint.
        c.linkDeger = box.LinkDeger;
        c.value.width = valueWidth(c.linkDeger);
        c.value.empty = c.linkDeger.isEmpty();
    }
    if (!c.valid || c.aciklama != box.Aciklama.str()) {
        c.aciklama = box.Aciklama;
        layOut(c.description, FontSize::Six, c.aciklama.left(12));
    }
    if (!c.valid || c.opr != box.Opr.str() || c.adresStr != box.AdresStr.str()) {
        c.opr = box.Opr;
        c.adresStr = box.AdresStr;
        layOut(c.operand, FontSize::Eight, c.opr + QLatin1Char(' ') + c.adresStr);
    }
    c.valid = true;
    return c;
}

// A laid-out text with its cell's top left corner at (x, y).
void laidTextAt(QPainter& p, FontSize size, int x, int y, const BoxTextCache::Text& t)
{
    if (t.empty)
        return;
    useFont(p, fontOf(size));
    p.drawStaticText(QPointF(x, y), t.laid);
}

// Whether the painter gains from the laid-out texts kept on the elements. A printer or a
// PDF file lays out every text anew, so printing a long page draws the texts directly and
// adds nothing that lives on in every element.
bool cachesTexts(const QPainter& p)
{
    const QPaintEngine* engine = p.paintEngine();
    return !engine || engine->type() == QPaintEngine::Raster || engine->type() == QPaintEngine::OpenGL2;
}

void paintBox(QPainter& p, const ElementShape& e, int i, int L, int T)
{
    const TKontakParametre& box = e.box(i);
    const int bx = L + box.left;
    const int by = T + box.top;
    // Centred over the 48-pixel box, 2 pixels to the left.
    auto cx = [bx](int width) { return bx + (48 - width) / 2 - 2; };
    const bool reversed = box.right != 0;

    if (!box.Aciklama.isEmpty() || e.LinkAktif) {
        const QColor border = box.Secili ? QColor(255, 0, 0) : QColor(Qt::white);
        const QColor fill = QColor::fromRgb(kBoxGreen);
        if (reversed)
            canvas::fillPixelRect(p, bx - 1, by + 11, bx + 47, by + 34, border, fill);
        else
            canvas::fillPixelRect(p, bx - 1, by, bx + 47, by + 23, border, fill);
    }

    const int valueY = reversed ? by + 20 : by - 1;
    const int operandY = reversed ? by : by + 20;
    if (!cachesTexts(p)) {
        const QString value = box.LinkDeger;
        const QString description = box.Aciklama.str().left(12);
        const QString operand = box.Opr.str() + QLatin1Char(' ') + box.AdresStr.str();
        useTextColour(p, kLiveBlue);
        textAt(p, FontSize::Eight, cx(textWidth(FontSize::Eight, value)), valueY, value);
        useTextColour(p, 0xff000000);
        textAt(p, FontSize::Six, cx(textWidth(FontSize::Six, description)), by + 12, description);
        textAt(p, FontSize::Eight, cx(textWidth(FontSize::Eight, operand)), operandY, operand);
        return;
    }
    const BoxTextCache::Box& texts = laidOutTexts(e, i, box);
    useTextColour(p, kLiveBlue);
    textAt(p, FontSize::Eight, cx(texts.value.width), valueY, texts.linkDeger);
    useTextColour(p, 0xff000000);
    laidTextAt(p, FontSize::Six, cx(texts.description.width), by + 12, texts.description);
    laidTextAt(p, FontSize::Eight, cx(texts.operand.width), operandY, texts.operand);
}

// A pen one pixel wide.
QPen widthOne(const QPen& pen)
{
    if (pen.style() == Qt::NoPen || pen.widthF() <= 1.0)
        return pen; // width 0 draws one pixel as well
    QPen one = pen;
    one.setWidth(1);
    return one;
}

void paintStubs(QPainter& p, const Prepared& r, const QPen& pen)
{
    static const QBrush none(Qt::NoBrush);
    const int M = r.T + (r.B - r.T) / 2;
    canvas::paintPixelRect(p, r.L - 2, M - 1, r.L, M + 3, pen, none);
    canvas::paintPixelRect(p, r.R, M - 1, r.R + 2, M + 3, pen, none);
}

void paintBoxes(QPainter& p, const ElementShape& e, const Prepared& r, bool allBoxes)
{
    const int n = e.ParSayisi();
    for (int i = 0; i < n; ++i) {
        if (allBoxes || e.box(i).par_inout_tip < 2)
            paintBox(p, e, i, r.L, r.T);
    }
}

// The part of the page (in the painter's coordinates) that painting can change: the
// device and the painter's own clip. False when it cannot be told (a transform that is not
// a plain offset and scale).
bool paintedArea(const QPainter& p, QRectF& area)
{
    const QTransform t = p.combinedTransform();
    if (t.type() > QTransform::TxScale || !p.device())
        return false;
    area = t.inverted().mapRect(QRectF(0, 0, p.device()->width(), p.device()->height()));
    if (p.hasClipping())
        area &= p.clipBoundingRect();
    return true;
}

void paintRail(QPainter& p, const TSCSolRec& rail, const Prepared& r)
{
    static const QBrush grey(QColor::fromRgb(kRailGrey));
    canvas::paintPixelRect(p, r.L, r.T, r.R, r.B, r.pen, grey);
    if (rail.SatirAralik <= 0)
        return; // no pitch, no row numbers
    const int limit = std::abs(r.T) + std::abs(r.B);
    useTextColour(p, 0xffffffff);
    int n = 1;
    int d = rail.SatirAralik / 2 + 15;
    // Only the numbers that can reach into the painted area (the part of the view being
    // repainted, a band of the page being printed) are drawn: the rail runs down the whole
    // page.
    int stop = limit;
    QRectF clip;
    if (paintedArea(p, clip)) {
        const int textHeight = fonts().metrics8.height();
        // Number k (from 0) reaches below the clip's top when k > above.
        const double above = (clip.top() - r.T - textHeight - d) / rail.SatirAralik;
        const int skipped = above >= 0 ? int(std::floor(above)) + 1 : 0;
        d += skipped * rail.SatirAralik;
        n += skipped;
        stop = int(std::min<double>(limit, std::ceil(clip.bottom()) - r.T + 1));
    }
    for (; d < stop; d += rail.SatirAralik, ++n) {
        const QString t = QString::number(n);
        textAt(p, FontSize::Eight, r.L + (r.R - r.L - textWidth(FontSize::Eight, t)) / 2, r.T + d, t);
    }
}

void paintLabel(QPainter& p, const TSCDNetwork& label, const Prepared& r, const ElementPictures* pics)
{
    static const QBrush green(QColor::fromRgb(kBoxGreen));
    canvas::paintPixelRect(p, r.L, r.T, r.R, r.B, widthOne(r.pen), green);
    if (pics)
        drawPicture(p, &pics->label, r.L + label.ResimX, r.T + 1);
    useTextColour(p, 0xff000000);
    textAt(p, FontSize::Eight, r.L + label.ResimX + 100, r.T + 1, label.NetCaption);
}

void paintElement(QPainter& p, const ElementShape& e, const Prepared& r, const ElementPictures* pics,
                  bool twoCell)
{
    const int state = ElementPictures::stateOf(e.LinkAktif, e.LinkDurum);
    const Picture* symbol = nullptr;
    if (pics)
        symbol = ElementPictures::pick(twoCell ? pics->twoCell[size_t(state)] : pics->oneCell[size_t(state)],
                                       e.ResimNo);
    if (twoCell) {
        drawPicture(p, symbol, r.L, r.T);
        paintStubs(p, r, kBlackPen);
    } else {
        paintStubs(p, r, widthOne(r.pen)); // with the shape's own pen
        drawPicture(p, symbol, r.L, r.T);
    }
    paintBoxes(p, e, r, !twoCell);
}

} // namespace

Picture Picture::fromBitmap(const QImage& bitmap)
{
    QImage img = bitmap.convertToFormat(QImage::Format_ARGB32);
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if ((line[x] & 0x00ffffff) == 0x00ffffff || qAlpha(line[x]) == 0) {
                line[x] = 0;
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {}; // all white: nothing to draw
    const QRect used(QPoint(left, top), QPoint(right, bottom));
    return {QPixmap::fromImage(img.copy(used).convertToFormat(QImage::Format_ARGB32_Premultiplied)),
            used.topLeft()};
}

const Picture* ElementPictures::pick(const std::vector<Picture>& list, int index)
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
        canvas::paintPixelRect(painter, r.L, r.T, r.R, r.B, r.pen, r.brush);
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
