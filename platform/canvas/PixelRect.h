#pragma once
// Rectangles by pixel edges, as the ladder's drawings are measured: the rectangle from
// (x1, y1) to (x2, y2) covers the pixels x1..x2-1 and y1..y2-1. The pen draws that outline
// and the brush fills what is inside it; with no pen the brush fills x1..x2-2, y1..y2-2.

#include <QColor>

class QBrush;
class QPainter;
class QPen;

namespace canvas {

// With the painter's pen and brush.
void drawPixelRect(QPainter& painter, int x1, int y1, int x2, int y2);

// The same with a solid outline colour and a solid fill colour (an invalid colour draws
// nothing), made of fills alone: the painter's pen and brush are neither used nor changed.
void fillPixelRect(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& outline,
                   const QColor& fill);

// With the given pen and brush: by fills where they are solid and one pixel wide, which is
// much cheaper than setting them on the painter; otherwise through the painter.
void paintPixelRect(QPainter& painter, int x1, int y1, int x2, int y2, const QPen& pen,
                    const QBrush& brush);

} // namespace canvas
