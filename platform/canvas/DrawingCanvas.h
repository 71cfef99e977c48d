#pragma once
// The drawing canvas: a QGraphicsView over layers of shapes (one layer shown at a time, each
// layer a scene of its own), an ordered selection, a new-shape mode and the mouse and key
// events of its user. Positions are page coordinates (the scenes'), the page starting at
// (0, 0).
//
// The canvas never moves, deletes or undoes shapes by itself: its own mouse actions only
// select, its own key actions only cancel the current action. Everything that changes a
// shape is done by its user.

#include "platform/canvas/Layer.h"
#include "platform/canvas/Shape.h"

#include <QColor>
#include <QGraphicsView>
#include <QImage>

#include <functional>
#include <memory>
#include <vector>

class QGraphicsScene;

namespace canvas {

// One mouse event in page coordinates, with the position in the control as well.
struct MouseEvent {
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers modifiers;
    QPointF page;
    QPoint control;
    bool doubleClick = false; // the press that follows a double click
};

class DrawingCanvas : public QGraphicsView {
    Q_OBJECT
public:
    // Paints one shape onto the painter, in page coordinates.
    using PaintRoutine = std::function<void(const canvas::Shape&, QPainter&)>;
    // Makes the shape of new-shape mode.
    using ShapeFactory = std::function<canvas::Shape*()>;
    // Called when a new shape has been drawn, before it is added: false refuses it (the
    // canvas then frees it). The handler may also delete the shape itself.
    using CreationHandler = std::function<bool(canvas::Shape*)>;

    explicit DrawingCanvas(QWidget* parent = nullptr);
    ~DrawingCanvas() override;

    // --- page
    void setPageSize(double width, double height);
    double pageWidth() const;
    double pageHeight() const;
    void setPageColour(const QColor& c);
    void setSurroundColour(const QColor& c);
    // The x of the page's left edge in the control (the page is centred when narrower).
    int horizontalMargin() const;

    // --- layers
    int layerCount() const { return int(layers_.size()); }
    Layer* layer(int i) const { return layers_.at(size_t(i)).get(); }
    Layer* addLayer();
    // Frees the layer and its shapes; later layers move down one index.
    void removeLayer(int i);
    void removeAllLayers();
    int activeLayerIndex() const { return active_; }
    Layer* activeLayer() const { return active_ >= 0 ? layer(active_) : nullptr; }
    // Makes the layer the active one and the only one shown; clears the selection.
    void setActiveLayer(int i);

    // The shape at a point of the active layer (see Layer::shapeAt).
    canvas::Shape* shapeAt(const QPointF& p) const;

    // --- selection, in the order the shapes were selected
    int selectionCount() const { return int(selection_.size()); }
    canvas::Shape* selectedShape(int i) const { return selection_.at(size_t(i)); }
    const std::vector<canvas::Shape*>& selection() const { return selection_; }
    bool isSelected(const canvas::Shape* s) const { return s && s->selected_; }
    void selectOnly(canvas::Shape* s);
    void addToSelection(canvas::Shape* s);
    void unselectAll();
    // Moves the selected shapes to the front of their layer, keeping their order.
    void bringSelectionToFront();

    // --- new-shape mode and the current action
    void startNewShape(ShapeFactory factory);
    bool inNewShapeMode() const { return bool(factory_); }
    // Back to idle: leaves new-shape mode, drops a shape being drawn and a rubber band.
    void cancelAction();
    void setCreationHandler(CreationHandler handler) { creationHandler_ = std::move(handler); }
    // The pen and fill that a shape drawn in new-shape mode gets.
    void setDefaultPen(const QPen& pen) { defaultPen_ = pen; }
    const QPen& defaultPen() const { return defaultPen_; }
    void setDefaultBrush(const QBrush& brush) { defaultBrush_ = brush; }
    const QBrush& defaultBrush() const { return defaultBrush_; }

    // --- the canvas's own actions
    void setMouseActions(bool on) { mouseActions_ = on; }
    bool mouseActions() const { return mouseActions_; }
    void setKeyActions(bool on) { keyActions_ = on; }
    bool keyActions() const { return keyActions_; }
    void setMultipleSelection(bool on) { multipleSelection_ = on; }
    bool multipleSelection() const { return multipleSelection_; }

    // --- scrolling: 0 at the origin, negative when scrolled away from it
    int horizontalPosition() const;
    void setHorizontalPosition(int position);
    int verticalPosition() const;
    void setVerticalPosition(int position);

    // The screen cursor over the canvas.
    void setViewCursor(Qt::CursorShape shape);

    // --- update bracket: no repaint between the outermost begin and end, one after it
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return updateDepth_ > 0; }
    void repaintRequest();

    // --- painting
    void setPaintRoutine(PaintRoutine routine);
    void paintShape(const canvas::Shape& s, QPainter& painter) const;
    // Paints the visible shapes of the active layer in z-order, without page colour or
    // selection, onto any paint device (an image, a printer).
    void renderActiveLayer(QPainter& painter) const;
    // The same for the shapes whose painting reaches into `area` (page coordinates),
    // leaving out those that `skip` names (when given): a band of the page, as printing
    // paints it.
    void renderActiveLayer(QPainter& painter, const QRectF& area,
                           const std::function<bool(const canvas::Shape&)>& skip = {}) const;
    // The active layer as an image of the page's size on white.
    QImage renderActiveLayerImage() const;

    // The plain rectangle painting: the shape's pen and fill over pixels left..right-1.
    static void paintPlainShape(const canvas::Shape& s, QPainter& painter);

signals:
    void shapeInserted(canvas::Shape* shape);
    void selectionChanged();
    void mouseDown(const canvas::MouseEvent& event);
    void mouseMove(const canvas::MouseEvent& event);
    void mouseUp(const canvas::MouseEvent& event);
    void doubleClicked(const canvas::MouseEvent& event);
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void contextMenuRequested(const QPointF& page, const QPoint& globalPos);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class Layer;
    friend class canvas::Shape;

    MouseEvent toMouseEvent(const QMouseEvent* e, bool doubleClick) const;
    void handlePress(QMouseEvent* e, bool doubleClick);
    void updateSelectionOnPress(const MouseEvent& ev);
    void finishCreation();
    void finishRubberBand(Qt::KeyboardModifiers modifiers);
    void shapeInsertedInto(Layer* layer, canvas::Shape* s);
    void shapeGone(canvas::Shape* s); // the shape is being freed or leaves its layer
    void removeFromSelection(canvas::Shape* s);
    void forgetLayerSelection(Layer* layer); // before the layer frees its shapes
    void updateOutline(const canvas::Shape* s);
    void updatePage(const QRectF& r); // repaints that part of the page shown
    void showActiveLayer();           // the view shows the active layer's scene, if shown

    QGraphicsScene* scene_; // shown when no layer is
    std::vector<std::unique_ptr<Layer>> layers_;
    int active_ = -1;
    std::vector<canvas::Shape*> selection_;

    QColor pageColour_{255, 251, 240};
    QColor surroundColour_{192, 192, 192};
    PaintRoutine paintRoutine_;

    ShapeFactory factory_;
    CreationHandler creationHandler_;
    canvas::Shape* creating_ = nullptr;  // the shape being drawn in new-shape mode
    canvas::Shape* finishing_ = nullptr; // the drawn shape while its creation handler runs
    QPointF createOrigin_;
    QPen defaultPen_{QColor(Qt::black), 0};
    QBrush defaultBrush_{Qt::white};

    bool rubberBand_ = false;
    QPointF bandOrigin_;
    QRectF band_;

    bool mouseActions_ = true;
    bool keyActions_ = true;
    bool multipleSelection_ = true;

    int updateDepth_ = 0;
};

} // namespace canvas
