/*
 * Holds the geometry and look of a shape, decides whether a probe can hit it, and passes painting
 * to its canvas. The setters for bounds, pen, brush and style return early on an equal value, so
 * only a real change schedules a repaint. A shape reaches its canvas through its layer, or through
 * creatingCanvas_ while it is being drawn, and leaveCanvas() cuts both ties.
 */
#include "platform/canvas/Shape.h"

#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"

#include <QPainter>

#include <algorithm>

namespace canvas {

Shape::Shape()
    : pen_(QColor(Qt::black), 1, Qt::SolidLine)
    , brush_(QColor(Qt::white), Qt::SolidPattern)
{
}

Shape::~Shape()
{
    // A class that did not leave the canvas in its own destructor: the layer and the
    // selection forget the shape here, and the scene drops it in the item's destructor,
    // which asks nothing of the (by now plain) shape.
    if (DrawingCanvas* c = canvas())
        c->shapeGone(this);
    if (layer_)
        layer_->detach(this, false);
}

void Shape::leaveCanvas()
{
    // The canvas is told first because canvas() finds it through layer_ or creatingCanvas_, and
    // both are null afterwards; that is also why a second call does nothing.
    if (DrawingCanvas* c = canvas())
        c->shapeGone(this);
    creatingCanvas_ = nullptr;
    if (layer_)
        layer_->detach(this);
}

void Shape::setBounds(const Bounds& b)
{
    if (b == bounds_)
        return;
    // Must precede the assignment, while boundingRect() still gives the old area to the scene.
    // boundsChanged() must follow it, since it copies the new edges.
    prepareGeometryChange();
    bounds_ = b;
    if (layer_)
        layer_->boundsChanged(this);
    update();
}

QRectF Shape::rect() const
{
    const double l = std::min(bounds_.Left, bounds_.Right);
    const double r = std::max(bounds_.Left, bounds_.Right);
    const double t = std::min(bounds_.Top, bounds_.Bottom);
    const double b = std::max(bounds_.Top, bounds_.Bottom);
    return QRectF(l, t, r - l, b - t);
}

bool Shape::contains(const QPointF& p) const
{
    const double l = std::min(bounds_.Left, bounds_.Right);
    const double r = std::max(bounds_.Left, bounds_.Right);
    const double t = std::min(bounds_.Top, bounds_.Bottom);
    const double b = std::max(bounds_.Top, bounds_.Bottom);
    return p.x() >= l && p.x() < r && p.y() >= t && p.y() < b;
}

void Shape::setPen(const QPen& pen)
{
    if (pen == pen_)
        return;
    pen_ = pen;
    update();
}

void Shape::setBrush(const QBrush& brush)
{
    if (brush == brush_)
        return;
    brush_ = brush;
    update();
}

void Shape::setStyleFlags(StyleFlags flags)
{
    if (flags == style_)
        return;
    style_ = flags;
    update();
}

bool Shape::hasVisiblePen() const
{
    return style_.testFlag(StyleFlag::Outline) && pen_.style() != Qt::NoPen
        && (pen_.brush().gradient() || pen_.color().alpha() > 0);
}

bool Shape::hasVisibleGradient() const
{
    return style_.testFlag(StyleFlag::Gradient) && brush_.gradient() != nullptr;
}

bool Shape::hasVisibleFill() const
{
    if (!style_.testFlag(StyleFlag::Fill) || brush_.style() == Qt::NoBrush)
        return false;
    return brush_.gradient() != nullptr || brush_.color().alpha() > 0;
}

bool Shape::acceptsHit(const QPointF&) const
{
    // An outline alone is not enough: a probe inside a shape that shows only its pen passes on to
    // the next candidate.
    return hasVisibleFill() || hasVisibleGradient()
        || (style_.testFlag(StyleFlag::Picture) && hasVisiblePicture());
}

DrawingCanvas* Shape::canvas() const
{
    return layer_ ? layer_->canvas() : creatingCanvas_;
}

QRectF Shape::boundingRect() const
{
    // A pen of width 0 still counts as one pixel. With bounds 10, 10 to 50, 30, a pen of width 1
    // and the default margins of 2, the result runs from 7, 7 to 53, 33.
    const double pw = std::max(1.0, pen_.widthF());
    return rect().marginsAdded(paintMargins()).adjusted(-pw, -pw, pw, pw);
}

void Shape::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (DrawingCanvas* c = canvas())
        c->paintShape(*this, *painter);
    else
        DrawingCanvas::paintPlainShape(*this, *painter);
}

} // namespace canvas
