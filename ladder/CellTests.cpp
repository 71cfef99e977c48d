/*
 * Answers whether a spot on the ladder is occupied and whether a dragged element may be dropped
 * there. Each test asks a CellProbe for the shape at one or two points and judges it by its type
 * or identity, so the tests do not need the layer itself.
 */
#include "ladder/CellTests.h"

#include "ladder/LadderGrid.h"
#include "ladder/LadderShapes.h"

#include "platform/canvas/Layer.h"
#include "platform/canvas/Shape.h"

namespace ladder {

namespace {

// Null, meaning no shape at the point, counts as no element.
bool isElement(const canvas::Shape* s)
{
    return s && (s->type() == TSCDKontak::Type || s->type() == TSCDKontakShort::Type);
}

bool isType(const canvas::Shape* s, int type)
{
    return s && s->type() == type;
}

} // namespace

CellProbe CellProbe::of(const canvas::Layer& layer, const canvas::Shape* cursor)
{
    CellProbe p;
    // The layer is captured by reference, so the probe must not outlive it.
    p.shapeAt = [&layer](const QPointF& pt) -> const canvas::Shape* { return layer.shapeAt(pt); };
    p.cursor = cursor;
    return p;
}

// True means occupied. Cell kinds probe 5 units inside the corner, clear of the border, while Link
// tests the point itself. A network label near the lower edge also counts; for a Link at y = 100
// it is looked for at y = 145.
bool alankontrol(const CellProbe& probe, QPoint p, AreaKind kind)
{
    const int x = p.x();
    const int y = p.y();
    auto at = [&](int px, int py) { return probe.shapeAt(QPointF(px, py)); };
    auto label = [&](int px, int py) { return isType(at(px, py), TSCDNetwork::Type); };
    switch (kind) {
    case AreaKind::OneCell: {
        const canvas::Shape* s = at(x + 5, y + 5);
        if (isElement(s) || isType(s, canvas::Rectangle::Type))
            return true;
        return label(x + 5, y + RowHeight - 5);
    }
    case AreaKind::TwoCell:
        if (isElement(at(x + 5, y + 5)) || isElement(at(x + CellWidth + 5, y + 5)))
            return true;
        return label(x + 5, y + RowHeight - 5);
    case AreaKind::Link: {
        const canvas::Shape* s = at(x, y);
        if (isElement(s) || isType(s, TSCDDikBag::Type))
            return true;
        return label(x, y + 50 - 5);
    }
    }
    return false;
}

bool aboveLabel(const CellProbe& probe, QPoint p)
{
    return isType(probe.shapeAt(QPointF(p.x() + 5, p.y() + RowHeight - 5)), TSCDNetwork::Type);
}

bool ObjeBosmu(const CellProbe& probe, int x, int y, int kind)
{
    const canvas::Shape* s = probe.shapeAt(QPointF(x, y));
    if (s && s != probe.cursor)
        return false;
    if (kind == 2 && probe.shapeAt(QPointF(x + CellWidth + 5, y)))
        return false;
    return true;
}

DropTest TestNokta(const CellProbe& probe, int x, int y, const canvas::Shape* dragged)
{
    if (x < 0 || y < 0)
        return {false, Qt::ForbiddenCursor};
    const canvas::Shape* s = probe.shapeAt(QPointF(x, y));
    // The dragged shape and the cursor do not block the drop, so an element can be put back where
    // it lies.
    const bool free = !s || s == dragged || (probe.cursor && s == probe.cursor);
    if (!free)
        return {false, Qt::ForbiddenCursor};
    // A TSCDKontak also needs the cell to its right; other shapes, and a null dragged, are tested
    // at one point only.
    if (isType(dragged, TSCDKontak::Type)) {
        const canvas::Shape* second = probe.shapeAt(QPointF(x + CellWidth + 5, y));
        if (second && second != dragged)
            return {false, Qt::ForbiddenCursor};
    }
    return {true, Qt::PointingHandCursor};
}

} // namespace ladder
