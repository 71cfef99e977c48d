#include "platform/canvas/PixelRect.h"

#include <QPainter>

#include <utility>

namespace canvas {

void drawPixelRect(QPainter& painter, int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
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

} // namespace canvas
