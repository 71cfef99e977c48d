#pragma once
// The cell tests that decide whether a new, pasted or dragged element may go to a place.
// They look only at what the shape-at-a-point probe of the active layer finds; they change
// nothing.

#include <QPoint>
#include <QPointF>
#include <Qt>

#include <functional>

namespace canvas {
class Layer;
class Shape;
}

namespace ladder {

struct CellProbe {
    // The shape at a page point (back to front, the first visible one that accepts a hit).
    std::function<const canvas::Shape*(const QPointF&)> shapeAt;
    // The keyboard cursor; a probe that finds it counts as finding nothing.
    const canvas::Shape* cursor = nullptr;

    static CellProbe of(const canvas::Layer& layer, const canvas::Shape* cursor = nullptr);
};

// The kinds of alankontrol (a numbering of their own, not the snap kinds).
enum class AreaKind {
    OneCell = 0,
    TwoCell = 1,
    Link = 2,
};

// Whether the place of a new shape whose snapped top left corner is p is occupied.
bool alankontrol(const CellProbe& probe, QPoint p, AreaKind kind);

// Whether an element whose snapped top left corner is p lies in the row just above a
// network label: the label's band covers the lower edge of that row, so no element goes
// there.
bool aboveLabel(const CellProbe& probe, QPoint p);

// Whether (x, y) is free for pasting: nothing found there, or only the cursor. Kind 2 asks
// for two cells: a probe at (x + 75, y) that finds any shape makes it not free.
bool ObjeBosmu(const CellProbe& probe, int x, int y, int kind);

// The drop test of a dragged shape with its probe point at (x, y), and the screen cursor it
// calls for (hand-point when free, no-drop otherwise).
struct DropTest {
    bool free = false;
    Qt::CursorShape cursor = Qt::ForbiddenCursor;
};
DropTest TestNokta(const CellProbe& probe, int x, int y, const canvas::Shape* dragged);

} // namespace ladder
