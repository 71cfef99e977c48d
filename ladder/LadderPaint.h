#pragma once
// LadderPaint: the one paint routine of every ladder shape (rail, label band, one-cell and
// two-cell elements with their parameter boxes, and the plain rectangles), used by the
// canvas for every visible shape of the active layer and by printing.
//
// Rectangles are measured by pixel edges (see canvas::drawPixelRect) and texts are placed
// by the top left corner of their cell. Fonts are Liberation Sans bold at 11 pixels (the
// 8-point size) and 8 pixels (the 6-point size).

#include <QPixmap>

#include <array>
#include <vector>

class QImage;
class QPainter;

namespace canvas {
class DrawingCanvas;
class Shape;
}

namespace ladder {

// A catalogue bitmap ready to draw: white pixels are transparent, and only the part that
// has any other pixel is kept, with its place in the bitmap.
struct Picture {
    QPixmap pixmap;
    QPoint offset;

    static Picture fromBitmap(const QImage& bitmap);
    bool isNull() const { return pixmap.isNull(); }
};

// The symbol picture lists: one list per state, indexed by the element's ResimNo.
struct ElementPictures {
    enum State { Normal = 0, Green = 1, Red = 2 };

    std::array<std::vector<Picture>, 3> oneCell;
    std::array<std::vector<Picture>, 3> twoCell;
    Picture label; // drawn at the left of every label band

    // The picture, or nullptr when the list has none at that index.
    static const Picture* pick(const std::vector<Picture>& list, int index);
    // The state shown: green online and true, red online and false, normal when not online.
    static State stateOf(bool linkAktif, bool linkDurum)
    {
        return !linkAktif ? Normal : (linkDurum ? Green : Red);
    }
};

// Colours the drawing fixes.
inline constexpr QRgb kRailGrey = 0xff808080;   // (128, 128, 128)
inline constexpr QRgb kBoxGreen = 0xffc0dcc0;   // (192, 220, 192): label bands, box frames
inline constexpr QRgb kLiveBlue = 0xff0000ff;   // live values

// Draws the shape with its bounds scaled by zoom and moved by (dx, dy). The pictures may
// be null (then no symbols are drawn).
void LadderPaint(const canvas::Shape& shape, QPainter& painter, int dx, int dy, double zoom,
                 const ElementPictures* pictures);

// Makes LadderPaint the canvas's paint routine. The pictures must outlive the canvas.
void installLadderPaint(canvas::DrawingCanvas& canvas, const ElementPictures* pictures);

} // namespace ladder
