/*
 * Shows one layer at a time as a page in a graphics view, and turns mouse and key input into
 * selection changes, new shapes and signals. Each layer has its own scene, and switching layers
 * swaps the scene shown; scene_ stands in when no visible layer is active. A press either starts a
 * shape from factory_ or updates the selection, moves stretch the shape or the rubber band, and
 * the release completes it. The selection is held twice, in selection_ and in each shape's
 * selected_ flag, and both must change together.
 */
#include "platform/canvas/DrawingCanvas.h"

#include "platform/canvas/PixelRect.h"

#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace canvas {

DrawingCanvas::DrawingCanvas(QWidget* parent)
    : QGraphicsView(parent)
    , scene_(new QGraphicsScene(this))
{
    setScene(scene_);
    setPageSize(720, 1000);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // With no anchor the view does not scroll by itself when it is resized or scaled.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setDragMode(QGraphicsView::NoDrag);
    // The scene's items get no mouse or key events; the handlers below do the hit testing
    // themselves.
    setInteractive(false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Every paint routine sets the pen, fill and font it uses.
    setOptimizationFlags(QGraphicsView::DontSavePainterState);
    addLayer();
}

DrawingCanvas::~DrawingCanvas()
{
    // Signals are blocked first so that listeners hear nothing from a canvas that is half gone.
    // The flags and the list are cleared while the shapes still exist, and scene_ is shown again
    // before the layers go, because the scene on view may belong to one of them.
    blockSignals(true);
    delete creating_;
    creating_ = nullptr;
    for (canvas::Shape* s : selection_)
        s->selected_ = false;
    selection_.clear();
    setScene(scene_);
    layers_.clear();
}

// --- page

void DrawingCanvas::setPageSize(double width, double height)
{
    // The view, scene_ and the layers' scenes get the same rectangle, so the page keeps its place
    // when the shown scene changes.
    const QRectF page(0, 0, width, height);
    setSceneRect(page);
    scene_->setSceneRect(page);
    for (const auto& l : layers_)
        l->scene()->setSceneRect(page);
}

double DrawingCanvas::pageWidth() const
{
    return sceneRect().width();
}

double DrawingCanvas::pageHeight() const
{
    return sceneRect().height();
}

void DrawingCanvas::updatePage(const QRectF& r)
{
    if (QGraphicsScene* shown = scene())
        shown->update(r);
}

void DrawingCanvas::showActiveLayer()
{
    const Layer* l = activeLayer();
    // A missing or hidden active layer shows the canvas's own scene instead, which leaves an empty
    // page.
    QGraphicsScene* shown = (l && l->isVisible()) ? l->scene() : scene_;
    if (scene() != shown)
        setScene(shown);
}

void DrawingCanvas::setPageColour(const QColor& c)
{
    pageColour_ = c;
    viewport()->update();
}

void DrawingCanvas::setSurroundColour(const QColor& c)
{
    surroundColour_ = c;
    viewport()->update();
}

int DrawingCanvas::horizontalMargin() const
{
    // A page wide enough to scroll has no margin. Otherwise this is the surround to the left of
    // the centred page: an unscaled page 720 wide in a viewport of 1000 gives 140.
    if (horizontalScrollBar()->maximum() > horizontalScrollBar()->minimum())
        return 0;
    return std::max(0, mapFromScene(QPointF(0, 0)).x());
}

// --- layers

Layer* DrawingCanvas::addLayer()
{
    layers_.push_back(std::unique_ptr<Layer>(new Layer(this)));
    Layer* l = layers_.back().get();
    // The first layer becomes active at once; a layer added while another is active starts hidden,
    // which keeps a single layer on view.
    if (active_ < 0)
        setActiveLayer(layerCount() - 1);
    else
        l->visible_ = false;
    return l;
}

void DrawingCanvas::removeLayer(int i)
{
    if (i < 0 || i >= layerCount())
        return;
    if (active_ == i)
        setScene(scene_); // before the layer's scene goes
    layers_.erase(layers_.begin() + i);
    // Layers behind the removed one move down by one, so the index follows: with layer 2 active,
    // removing layer 0 makes it 1. If the active layer itself goes, the one that slid into its
    // place takes over, or the last one: of three layers, removing active layer 2 activates min(2,
    // 1) = 1. With none left, active_ stays -1.
    if (active_ > i) {
        --active_;
    } else if (active_ == i) {
        active_ = -1;
        if (!layers_.empty())
            setActiveLayer(std::min(i, layerCount() - 1));
    }
}

void DrawingCanvas::removeAllLayers()
{
    // The selection goes first, while its shapes still exist, because repainting the outlines
    // reads their rectangles.
    unselectAll();
    setScene(scene_);
    layers_.clear();
    active_ = -1;
}

void DrawingCanvas::setActiveLayer(int i)
{
    if (i < 0 || i >= layerCount())
        return;
    // Unselecting must come before the switch, since the outlines are repainted in the scene shown
    // now.
    unselectAll();
    active_ = i;
    for (int j = 0; j < layerCount(); ++j)
        layer(j)->visible_ = j == i;
    showActiveLayer();
}

canvas::Shape* DrawingCanvas::shapeAt(const QPointF& p) const
{
    const Layer* l = activeLayer();
    return l ? l->shapeAt(p) : nullptr;
}

// --- selection

void DrawingCanvas::updateOutline(const canvas::Shape* s)
{
    // The margin of 3 covers the selection outline, which drawForeground() draws one unit outside
    // the bounds.
    updatePage(s->rect().adjusted(-3, -3, 3, 3));
}

void DrawingCanvas::selectOnly(canvas::Shape* s)
{
    // Null, or a shape not yet in a layer, clears the selection instead.
    if (!s || !s->layer_) {
        unselectAll();
        return;
    }
    if (selection_.size() == 1 && selection_.front() == s)
        return;
    // The old flags are all cleared before s is set, so s may itself be part of the old selection.
    // Listeners get one signal for the whole change.
    for (canvas::Shape* old : selection_) {
        old->selected_ = false;
        updateOutline(old);
    }
    selection_.assign(1, s);
    s->selected_ = true;
    updateOutline(s);
    emit selectionChanged();
}

void DrawingCanvas::addToSelection(canvas::Shape* s)
{
    // The flag test keeps a shape from entering selection_ twice.
    if (!s || !s->layer_ || s->selected_)
        return;
    selection_.push_back(s);
    s->selected_ = true;
    updateOutline(s);
    emit selectionChanged();
}

void DrawingCanvas::unselectAll()
{
    // An empty selection returns early, so no selectionChanged is sent when nothing changed.
    if (selection_.empty())
        return;
    for (canvas::Shape* s : selection_) {
        s->selected_ = false;
        updateOutline(s);
    }
    selection_.clear();
    emit selectionChanged();
}

void DrawingCanvas::removeFromSelection(canvas::Shape* s)
{
    // s must not be null. An unselected shape is a quiet no-op, which lets shapeGone() call this
    // for whatever shape it is given.
    if (!s->selected_)
        return;
    s->selected_ = false;
    selection_.erase(std::remove(selection_.begin(), selection_.end(), s), selection_.end());
    updateOutline(s);
    emit selectionChanged();
}

void DrawingCanvas::forgetLayerSelection(Layer* layer)
{
    // Drops all of one layer's shapes in a single pass and signals once at most; comparing sizes
    // tells whether any were selected.
    const auto before = selection_.size();
    selection_.erase(std::remove_if(selection_.begin(), selection_.end(),
                         [layer](canvas::Shape* s) {
                             if (s->layer_ != layer)
                                 return false;
                             s->selected_ = false;
                             return true;
                         }),
        selection_.end());
    if (selection_.size() != before)
        emit selectionChanged();
}

void DrawingCanvas::bringSelectionToFront()
{
    for (auto& l : layers_)
        l->moveToFront();
}

void DrawingCanvas::shapeInsertedInto(Layer*, canvas::Shape* s)
{
    emit shapeInserted(s);
}

void DrawingCanvas::shapeGone(canvas::Shape* s)
{
    // Clears the raw pointers the canvas holds to a shape that is going away. finishCreation()
    // depends on this: a null finishing_ tells it that the handler freed the shape.
    if (creating_ == s)
        creating_ = nullptr;
    if (finishing_ == s)
        finishing_ = nullptr;
    removeFromSelection(s);
}

// --- new-shape mode

void DrawingCanvas::startNewShape(ShapeFactory factory)
{
    // Must come before the assignment, because cancelAction() empties factory_ as well as dropping
    // a half-drawn shape.
    cancelAction();
    factory_ = std::move(factory);
}

void DrawingCanvas::cancelAction()
{
    factory_ = {};
    if (creating_) {
        canvas::Shape* s = creating_;
        // Cleared before the delete, so the canvas no longer points at a shape being freed.
        creating_ = nullptr;
        updatePage(s->rect().adjusted(-3, -3, 3, 3));
        delete s;
    }
    // Dropping the band leaves the selection as it was.
    if (rubberBand_) {
        rubberBand_ = false;
        updatePage(band_.adjusted(-3, -3, 3, 3));
    }
}

void DrawingCanvas::finishCreation()
{
    // Hands the drawn shape to the creation handler, then adds it to the active layer or deletes
    // it. factory_ is left set, so the next left press can start another shape until
    // cancelAction() is called.
    canvas::Shape* s = creating_;
    if (!s)
        return;
    creating_ = nullptr;
    // finishing_ watches the shape while the handler runs, since s itself would not show that it
    // had been freed.
    finishing_ = s;
    updatePage(s->rect().adjusted(-3, -3, 3, 3));
    // The defaults are set before the handler is called, so the handler can replace them.
    s->setPen(defaultPen_);
    s->setBrush(defaultBrush_);
    const bool keep = creationHandler_ ? creationHandler_(s) : true;
    if (!finishing_)
        return; // the handler freed it
    finishing_ = nullptr;
    Layer* l = activeLayer();
    // Without a handler the shape counts as kept, but with no active layer there is nowhere to put
    // it and it is deleted.
    if (!keep || !l) {
        s->creatingCanvas_ = nullptr;
        delete s;
        return;
    }
    // The shape joins the layer before it is selected, because selectOnly() clears the selection
    // for a shape that has no layer.
    l->addShape(s);
    selectOnly(s);
}

// --- mouse and keys

MouseEvent DrawingCanvas::toMouseEvent(const QMouseEvent* e, bool doubleClick) const
{
    MouseEvent ev;
    ev.button = e->button();
    ev.modifiers = e->modifiers();
    ev.control = e->position().toPoint();
    ev.page = mapToScene(ev.control);
    ev.doubleClick = doubleClick;
    return ev;
}

void DrawingCanvas::updateSelectionOnPress(const MouseEvent& ev)
{
    Layer* l = activeLayer();
    if (!l)
        return;
    // Shift extends the selection, but only when multiple selection is switched on.
    const bool adding = multipleSelection_ && ev.modifiers.testFlag(Qt::ShiftModifier);
    if (canvas::Shape* hit = l->topmostSelectableAt(ev.page)) {
        if (adding)
            addToSelection(hit);
        else if (!isSelected(hit))
            selectOnly(hit);
        return;
    }
    if (!adding)
        unselectAll();
    // A press on empty page starts a band of zero size. With Shift held the earlier selection was
    // kept, and the band adds to it.
    if (multipleSelection_) {
        rubberBand_ = true;
        bandOrigin_ = ev.page;
        band_ = QRectF(ev.page, ev.page);
    }
}

void DrawingCanvas::handlePress(QMouseEvent* e, bool doubleClick)
{
    setFocus(Qt::MouseFocusReason);
    const MouseEvent ev = toMouseEvent(e, doubleClick);
    // While a factory is set, presses belong to creation and leave the selection alone. A left
    // press starts a shape of zero size at that point, unless the factory returns null; a right
    // press during the drag finishes it early.
    if (factory_) {
        if (ev.button == Qt::LeftButton && !creating_) {
            creating_ = factory_();
            if (creating_) {
                creating_->creatingCanvas_ = this;
                createOrigin_ = ev.page;
                creating_->setBounds(ev.page.x(), ev.page.y(), ev.page.x(), ev.page.y());
            }
        } else if (ev.button == Qt::RightButton && creating_) {
            finishCreation();
        }
    } else if (mouseActions_ && ev.button == Qt::LeftButton) {
        updateSelectionOnPress(ev);
    }
    // Sent last, so a listener sees the selection and the creation as this press left them.
    emit mouseDown(ev);
}

void DrawingCanvas::mousePressEvent(QMouseEvent* e)
{
    handlePress(e, false);
    e->accept();
}

void DrawingCanvas::mouseMoveEvent(QMouseEvent* e)
{
    const MouseEvent ev = toMouseEvent(e, false);
    if (creating_) {
        // Both the old and the new rectangle are repainted, or a shrinking shape would leave its
        // former outline behind.
        updatePage(creating_->rect().adjusted(-3, -3, 3, 3));
        // Normalising lets the drag go in any direction: from (100, 100) to (40, 70) gives left
        // 40, top 70, right 100, bottom 100.
        const QRectF r = QRectF(createOrigin_, ev.page).normalized();
        creating_->setBounds(r.left(), r.top(), r.right(), r.bottom());
        updatePage(r.adjusted(-3, -3, 3, 3));
    }
    if (rubberBand_) {
        updatePage(band_.adjusted(-3, -3, 3, 3));
        band_ = QRectF(bandOrigin_, ev.page).normalized();
        updatePage(band_.adjusted(-3, -3, 3, 3));
    }
    emit mouseMove(ev);
    e->accept();
}

void DrawingCanvas::finishRubberBand(Qt::KeyboardModifiers)
{
    rubberBand_ = false;
    updatePage(band_.adjusted(-3, -3, 3, 3));
    Layer* l = activeLayer();
    // A click without a drag leaves a band of zero size, which selects nothing.
    if (!l || band_.width() < 1 || band_.height() < 1)
        return;
    for (canvas::Shape* s : l->shapes()) {
        // Locked and hidden shapes are passed over, as are those that refuse a hit at their own
        // centre.
        if (s->isLocked() || !s->isVisible() || !s->acceptsHit(s->rect().center()))
            continue;
        // The shape must lie wholly inside: a band from 0 to 40 misses one that spans 10 to 50.
        // Each shape added sends its own selectionChanged.
        if (band_.contains(s->rect()))
            addToSelection(s);
    }
}

void DrawingCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    const MouseEvent ev = toMouseEvent(e, false);
    if (creating_ && ev.button == Qt::LeftButton) {
        // The bounds are taken once more from the release point, so the result does not depend on
        // a last move event.
        const QRectF r = QRectF(createOrigin_, ev.page).normalized();
        creating_->setBounds(r.left(), r.top(), r.right(), r.bottom());
        finishCreation();
    }
    if (rubberBand_ && ev.button == Qt::LeftButton)
        finishRubberBand(ev.modifiers);
    emit mouseUp(ev);
    e->accept();
}

void DrawingCanvas::mouseDoubleClickEvent(QMouseEvent* e)
{
    // During a creation the double click only completes the shape; neither doubleClicked nor
    // mouseDown is sent.
    if (creating_) {
        finishCreation();
        e->accept();
        return;
    }
    // Double click first, then the press that belongs to it, so that a handler that marks
    // the double click sees that press next.
    emit doubleClicked(toMouseEvent(e, true));
    // Qt delivers the second press of a double click as this event in place of a press, so the
    // press handling has to be run from here.
    handlePress(e, true);
    e->accept();
}

void DrawingCanvas::keyPressEvent(QKeyEvent* e)
{
    // The view's own scrolling on arrows and page keys never runs: the user handles keys.
    emit keyDown(e->key(), e->modifiers());
    // Escape is handled after keyDown, so a listener still finds the creation or band in progress.
    if (keyActions_ && e->key() == Qt::Key_Escape)
        cancelAction();
    e->accept();
}

void DrawingCanvas::keyReleaseEvent(QKeyEvent* e)
{
    e->accept();
}

void DrawingCanvas::contextMenuEvent(QContextMenuEvent* e)
{
    e->accept();
    if (factory_)
        return; // a right click ends a creation instead
    emit contextMenuRequested(mapToScene(e->pos()), e->globalPos());
}

// --- scrolling

int DrawingCanvas::horizontalPosition() const
{
    // Positions are the page's offset, zero at the start and negative once scrolled: a bar value
    // of 120 reads as -120.
    return -horizontalScrollBar()->value();
}

void DrawingCanvas::setHorizontalPosition(int position)
{
    // The inverse of horizontalPosition(): -120 sets the bar to 120, and a positive position such
    // as 30 is treated as 0.
    horizontalScrollBar()->setValue(-std::min(0, position));
}

int DrawingCanvas::verticalPosition() const
{
    return -verticalScrollBar()->value();
}

void DrawingCanvas::setVerticalPosition(int position)
{
    verticalScrollBar()->setValue(-std::min(0, position));
}

void DrawingCanvas::setViewCursor(Qt::CursorShape shape)
{
    viewport()->setCursor(shape);
}

// --- update bracket

void DrawingCanvas::beginUpdate()
{
    // Brackets may nest; only the outermost one switches painting off.
    if (updateDepth_++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void DrawingCanvas::endUpdate()
{
    // An endUpdate() without its beginUpdate() is ignored, so the depth cannot fall below zero.
    if (updateDepth_ == 0)
        return;
    // After two begins the first end only lowers the depth to 1; the second reaches 0 and repaints
    // the whole viewport.
    if (--updateDepth_ == 0) {
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
    }
}

void DrawingCanvas::repaintRequest()
{
    viewport()->update();
}

// --- painting

void DrawingCanvas::setPaintRoutine(PaintRoutine routine)
{
    paintRoutine_ = std::move(routine);
    viewport()->update();
}

void DrawingCanvas::paintShape(const canvas::Shape& s, QPainter& painter) const
{
    if (paintRoutine_)
        paintRoutine_(s, painter);
    else
        paintPlainShape(s, painter);
}

void DrawingCanvas::paintPlainShape(const canvas::Shape& s, QPainter& painter)
{
    if (!s.hasVisiblePen() && !s.hasVisibleFill())
        return;
    // Edges are rounded to whole pixels before the size is tested, so a shape from 10.1 to 10.4
    // counts as having no width.
    int l = qRound(s.Left()), t = qRound(s.Top()), r = qRound(s.Right()), b = qRound(s.Bottom());
    if (l == r && t == b)
        return;
    // A shape flat in one direction gets one pixel of thickness so that it still shows: left and
    // right both 10 become 10 and 11. One flat in both directions was dropped above.
    if (l == r)
        ++r;
    else if (t == b)
        ++b;
    static const QPen noPen(Qt::NoPen);
    static const QBrush noBrush(Qt::NoBrush);
    paintPixelRect(painter, l, t, r, b, s.hasVisiblePen() ? s.pen() : noPen,
                   s.hasVisibleFill() ? s.brush() : noBrush);
}

void DrawingCanvas::renderActiveLayer(QPainter& painter) const
{
    const Layer* l = activeLayer();
    if (!l)
        return;
    // Shapes are painted in list order, so later ones cover earlier ones.
    for (const canvas::Shape* s : l->shapes())
        if (s->isVisible())
            paintShape(*s, painter);
}

void DrawingCanvas::renderActiveLayer(QPainter& painter, const QRectF& area,
                                      const std::function<bool(const canvas::Shape&)>& skip) const
{
    const Layer* l = activeLayer();
    if (!l)
        return;
    for (const canvas::Shape* s : l->shapes()) {
        // Shapes outside the area are dropped before skip is asked, and an empty skip leaves none
        // out.
        if (!s->isVisible() || !s->boundingRect().intersects(area))
            continue;
        if (skip && skip(*s))
            continue;
        paintShape(*s, painter);
    }
}

QImage DrawingCanvas::renderActiveLayerImage() const
{
    // Fractions round up so that the page's edge is not cut off. The background is white whatever
    // pageColour_ is, and the selection outlines are not drawn.
    QImage image(int(std::ceil(pageWidth())), int(std::ceil(pageHeight())), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderActiveLayer(painter);
    return image;
}

void DrawingCanvas::drawBackground(QPainter* painter, const QRectF& rect)
{
    const QRectF page = rect.intersected(sceneRect());
    // The surround is filled only where the exposed area reaches beyond the page, so a repaint
    // inside the page costs a single fill.
    if (page != rect) {
        QRegion around(rect.toAlignedRect());
        around -= QRegion(page.toAlignedRect());
        for (const QRect& r : around)
            painter->fillRect(r, surroundColour_);
    }
    painter->fillRect(page, pageColour_);
}

void DrawingCanvas::drawForeground(QPainter* painter, const QRectF& rect)
{
    // Selection as a dotted outline just outside the bounds, without grip points.
    QPen outline(QColor(Qt::black), 0, Qt::DotLine);
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    const Layer* shown = activeLayer();
    for (const canvas::Shape* s : selection_) {
        // Selected shapes that are hidden or belong to another layer get no outline.
        if (s->layer_ != shown || !s->isVisible())
            continue;
        const QRectF r = s->rect().adjusted(-1, -1, 0, 0);
        if (r.intersects(rect))
            painter->drawRect(r);
    }
    // A shape being created is in no layer yet, so its outline is drawn here from creating_.
    if (creating_)
        painter->drawRect(creating_->rect());
    if (rubberBand_)
        painter->drawRect(band_);
}

} // namespace canvas
