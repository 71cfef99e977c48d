/*
 * Paints rectangles given by pixel edges, taking the corners in either order. The entry point that
 * takes a pen and brush picks between plain fills, which leave the painter's state alone, and the
 * painter's own rectangle drawing. Both routes aim at the same pixels, so a size rule changed in
 * one must change in the other.
 */
#include "platform/canvas/PixelRect.h"

#include <QPainter>

#include <utility>

namespace canvas {

namespace {

void normalise(int& x1, int& y1, int& x2, int& y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
}

} // namespace

void drawPixelRect(QPainter& painter, int x1, int y1, int x2, int y2)
{
    normalise(x1, y1, x2, y2);
    // A one-pixel pen adds a pixel to the right and below: (0, 0) to (10, 5) gives w 9 and h 4,
    // and covers 10 by 5 pixels.
    const int w = x2 - x1 - 1;
    const int h = y2 - y1 - 1;
    if (w < 0 || h < 0)
        return;
    if (w == 0 || h == 0) {
        // One pixel wide or high: only the outline shows, as a line.
        if (painter.pen().style() != Qt::NoPen)
            painter.drawLine(x1, y1, x1 + w, y1 + h);
        return;
    }
    painter.drawRect(QRect(x1, y1, w, h));
}

void fillPixelRect(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& outline,
                   const QColor& fill)
{
    normalise(x1, y1, x2, y2);
    const int w = x2 - x1;
    const int h = y2 - y1;
    if (w <= 0 || h <= 0)
        return;
    // Without an outline the last column and row stay empty, as when drawRect has no pen.
    if (!outline.isValid()) {
        if (fill.isValid() && w > 1 && h > 1)
            painter.fillRect(QRect(x1, y1, w - 1, h - 1), fill);
        return;
    }
    if (w <= 2 || h <= 2) {
        painter.fillRect(QRect(x1, y1, w, h), outline); // all outline
        return;
    }
    painter.fillRect(QRect(x1, y1, w, 1), outline);
    painter.fillRect(QRect(x1, y2 - 1, w, 1), outline);
    // The sides leave out the corner pixels, so a translucent outline is not laid down twice
    // there.
    painter.fillRect(QRect(x1, y1 + 1, 1, h - 2), outline);
    painter.fillRect(QRect(x2 - 1, y1 + 1, 1, h - 2), outline);
    if (fill.isValid())
        painter.fillRect(QRect(x1 + 1, y1 + 1, w - 2, h - 2), fill);
}

void paintPixelRect(QPainter& painter, int x1, int y1, int x2, int y2, const QPen& pen,
                    const QBrush& brush)
{
    const bool noPen = pen.style() == Qt::NoPen;
    const bool plainPen = noPen
        || (pen.style() == Qt::SolidLine && pen.widthF() <= 1.0 && pen.brush().style() == Qt::SolidPattern);
    const bool noBrush = brush.style() == Qt::NoBrush;
    const bool plainBrush = noBrush || brush.style() == Qt::SolidPattern;
    if (plainPen && plainBrush && !painter.testRenderHint(QPainter::Antialiasing)) {
        fillPixelRect(painter, x1, y1, x2, y2, noPen ? QColor() : pen.color(),
                      noBrush ? QColor() : brush.color());
        return;
    }
    // Unlike the fills, this route leaves the given pen and brush set on the painter.
    painter.setPen(pen);
    painter.setBrush(brush);
    drawPixelRect(painter, x1, y1, x2, y2);
}

} // namespace canvas
