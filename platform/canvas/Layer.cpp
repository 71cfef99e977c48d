/*
 * Keeps the shapes of one canvas layer in stacking order and finds the shape at a point. Three
 * records must agree: shapes_, edges_ at the same positions, and the indexInLayer_ of each shape;
 * the z values in the scene follow the same order. Adding, detaching and moving to the front
 * restore that agreement, and Shape::setBounds() refreshes the edges through boundsChanged(). The
 * probes test edges_ before they ask a shape anything.
 */
#include "platform/canvas/Layer.h"

#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Shape.h"

#include <QGraphicsItem>
#include <QGraphicsScene>

#include <algorithm>

namespace canvas {

Layer::Layer(DrawingCanvas* canvas)
    : canvas_(canvas)
    , scene_(new QGraphicsScene)
{
    // The index is laid out over the page; without a rectangle of its own the scene would
    // also grow its rectangle with every shape.
    scene_->setSceneRect(canvas_->sceneRect());
}

Layer::~Layer()
{
    clear();
    delete scene_;
}

int Layer::index() const
{
    for (int i = 0; i < canvas_->layerCount(); ++i)
        if (canvas_->layer(i) == this)
            return i;
    return -1;
}

int Layer::indexOf(const Shape* s) const
{
    return (s && s->layer_ == this) ? s->indexInLayer_ : -1;
}

void Layer::addShape(Shape* s)
{
    if (!s)
        return;
    // Detaching first also covers a shape already on this layer: it is taken out and appended
    // again, which puts it on top.
    if (s->layer_)
        s->layer_->detach(s);
    s->creatingCanvas_ = nullptr;
    s->layer_ = this;
    s->indexInLayer_ = int(shapes_.size());
    // Stacking follows the vector: a new shape gets a z above every other of the layer.
    s->setZValue(shapes_.empty() ? 0.0 : shapes_.back()->zValue() + 1.0);
    shapes_.push_back(s);
    edges_.push_back(edgesOf(s));
    scene_->addItem(s);
    canvas_->shapeInsertedInto(this, s);
}

void Layer::detach(Shape* s, bool fromScene)
{
    int i = s->indexInLayer_;
    if (i < 0 || i >= int(shapes_.size()) || shapes_[size_t(i)] != s) {
        const auto it = std::find(shapes_.begin(), shapes_.end(), s);
        if (it == shapes_.end())
            return;
        i = int(it - shapes_.begin());
    }
    shapes_.erase(shapes_.begin() + i);
    edges_.erase(edges_.begin() + i);
    renumberFrom(i);
    s->layer_ = nullptr;
    s->indexInLayer_ = -1;
    if (fromScene)
        scene_->removeItem(s);
}

void Layer::renumberFrom(int first)
{
    edges_.resize(shapes_.size());
    for (size_t i = size_t(first); i < shapes_.size(); ++i) {
        shapes_[i]->indexInLayer_ = int(i);
        edges_[i] = edgesOf(shapes_[i]);
    }
}

Layer::Edges Layer::edgesOf(const Shape* s)
{
    const Bounds& b = s->bounds();
    return {std::min(b.Left, b.Right), std::min(b.Top, b.Bottom), std::max(b.Left, b.Right),
            std::max(b.Top, b.Bottom)};
}

void Layer::boundsChanged(const Shape* s)
{
    const int i = s->indexInLayer_;
    if (i >= 0 && size_t(i) < edges_.size() && shapes_[size_t(i)] == s)
        edges_[size_t(i)] = edgesOf(s);
}

void Layer::clear()
{
    if (shapes_.empty())
        return;
    canvas_->forgetLayerSelection(this);
    std::vector<Shape*> gone;
    // With shapes_ emptied and each layer_ null, the destructors run by scene_->clear() find no
    // canvas or layer to report to, so none calls detach().
    gone.swap(shapes_);
    edges_.clear();
    for (Shape* s : gone) {
        s->layer_ = nullptr;
        s->indexInLayer_ = -1;
    }
    // The scene holds only the layer's shapes; it frees them without undoing its index
    // one shape at a time.
    scene_->clear();
}

void Layer::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    canvas_->showActiveLayer();
}

Shape* Layer::shapeAt(const QPointF& p) const
{
    const size_t n = edges_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!edges_[i].contains(p))
            continue;
        Shape* s = shapes_[i];
        if (s->isVisible() && s->acceptsHit(p))
            return s;
    }
    return nullptr;
}

Shape* Layer::topmostSelectableAt(const QPointF& p) const
{
    // The decrement sits in the test because size_t cannot go below zero. If filled, visible,
    // unlocked shapes 0 and 3 alone overlap at p, this returns 3 and shapeAt() returns 0.
    for (size_t i = edges_.size(); i-- > 0;) {
        Shape* s = shapes_[i];
        if (edges_[i].contains(p) && !s->isLocked() && s->isVisible() && s->acceptsHit(p))
            return s;
    }
    return nullptr;
}

void Layer::moveToFront()
{
    if (shapes_.empty())
        return;
    const auto firstMoved = std::stable_partition(shapes_.begin(), shapes_.end(),
        [](const Shape* s) { return !s->selected_; });
    if (firstMoved == shapes_.end())
        return;
    double z = 0;
    for (const Shape* s : shapes_)
        z = std::max(z, s->zValue());
    // Say A, B, C, D have z 0 to 3 and A and C are selected: the order becomes B, D, A, C, and A
    // and C get 4 and 5.
    for (auto it = firstMoved; it != shapes_.end(); ++it)
        (*it)->setZValue(++z);
    // The partition reordered shapes_ alone, so the indexes and edges_ are rebuilt from the start.
    renumberFrom(0);
}

} // namespace canvas
