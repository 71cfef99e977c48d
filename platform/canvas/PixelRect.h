#pragma once
// Rectangles by pixel edges, as the ladder's drawings are measured: the rectangle from
// (x1, y1) to (x2, y2) covers the pixels x1..x2-1 and y1..y2-1. The pen draws that outline
// and the brush fills what is inside it; with no pen the brush fills x1..x2-2, y1..y2-2.

class QPainter;

namespace canvas {

void drawPixelRect(QPainter& painter, int x1, int y1, int x2, int y2);

} // namespace canvas
