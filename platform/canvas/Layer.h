#pragma once
// One layer of the drawing canvas: its shapes in z-order (index 0 at the back), shown or
// hidden as a whole, with a few fields that its user keeps on it. The canvas owns its layers,
// a layer owns its shapes.
//
// Every layer is a scene of its own, its shapes the scene's top-level items: the view shows
// the scene of the active layer, and the scene's index finds the shapes in a repainted area
// without walking the others.

#include <QPointF>

#include <vector>

class QGraphicsScene;

namespace canvas {

class DrawingCanvas;
class Shape;

class Layer {
public:
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    DrawingCanvas* canvas() const { return canvas_; }
    int index() const;

    int shapeCount() const { return int(shapes_.size()); }
    Shape* shape(int i) const { return shapes_.at(size_t(i)); }
    const std::vector<Shape*>& shapes() const { return shapes_; }
    int indexOf(const Shape* s) const;

    // Adds the shape on top of the z-order and takes ownership; the canvas reports it as
    // inserted before this returns. A shape already on a layer is moved here.
    void addShape(Shape* s);
    // Frees every shape of the layer.
    void clear();

    // A hidden layer shows nothing; the canvas shows only its active layer.
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);

    // The shape at a point: going from back to front, the first shape that is visible,
    // whose bounds contain the point (half-open) and that accepts the hit.
    Shape* shapeAt(const QPointF& p) const;
    // The same from front to back, skipping locked shapes (the canvas's own clicks).
    Shape* topmostSelectableAt(const QPointF& p) const;

    // Fields kept for the layer's user.
    int keyId() const { return keyId_; }
    void setKeyId(int id) { keyId_ = id; }
    double cursorTop() const { return cursorTop_; }
    void setCursorTop(double top) { cursorTop_ = top; }
    int verticalScroll() const { return verticalScroll_; }
    void setVerticalScroll(int v) { verticalScroll_ = v; }

    // The scene that holds the layer's shapes.
    QGraphicsScene* scene() const { return scene_; }

private:
    friend class DrawingCanvas;
    friend class Shape;

    explicit Layer(DrawingCanvas* canvas);
    // The shape leaves the layer (it is being freed or moved), and its scene unless
    // `fromScene` is false.
    void detach(Shape* s, bool fromScene = true);
    void renumberFrom(int first); // index and z value of shapes from `first` on
    void moveToFront(); // the selected shapes go to the front, keeping their order
    void boundsChanged(const Shape* s);

    // The normalised bounds of the shapes, in the same order, kept in one block so that a
    // probe walks them without touching every shape.
    struct Edges {
        double l, t, r, b;
        bool contains(const QPointF& p) const { return p.x() >= l && p.x() < r && p.y() >= t && p.y() < b; }
    };
    static Edges edgesOf(const Shape* s);

    DrawingCanvas* canvas_;
    QGraphicsScene* scene_;
    bool visible_ = true;
    std::vector<Shape*> shapes_;
    std::vector<Edges> edges_;
    int keyId_ = 0;
    double cursorTop_ = 0;
    int verticalScroll_ = 0;
};

} // namespace canvas
