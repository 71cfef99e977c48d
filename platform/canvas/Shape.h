#pragma once
// A shape of the drawing canvas: a rectangle whose bounds are four doubles in page pixels
// (x to the right, y downwards), with a pen, a fill and style flags. Every shape of the
// canvas derives from it. A shape is a QGraphicsItem placed at the scene origin, so its
// bounds are scene (page) coordinates; it is painted by the paint routine of the canvas it
// belongs to.
//
// Deleting a shape is the way to free it: it leaves its layer and the selection, also when
// that happens inside one of the canvas's event handlers. The scene indexes a shape by its
// bounding rectangle, which the derived classes widen; so every class of shape leaves its
// scene in its own destructor (leaveCanvas), while the scene still gets that rectangle.

#include <QBrush>
#include <QFlags>
#include <QGraphicsItem>
#include <QPen>
#include <QRectF>

namespace canvas {

class DrawingCanvas;
class Layer;

// The four edges of a shape, as they were set (not normalised).
struct Bounds {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

enum class StyleFlag : quint32 {
    Outline = 0x0400,
    Fill = 0x0800,
    Picture = 0x1000,
    Gradient = 0x4000,
};
Q_DECLARE_FLAGS(StyleFlags, StyleFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(StyleFlags)

// The style word of every rectangle shape: outline, fill, picture and gradient (0x5C00).
inline constexpr StyleFlags kRectangleStyle =
    StyleFlags(StyleFlag::Outline) | StyleFlag::Fill | StyleFlag::Picture | StyleFlag::Gradient;

class Shape : public QGraphicsItem {
public:
    enum { Type = UserType + 1 };

    // A shape made by code: black solid pen of width 1 and a solid white fill.
    Shape();
    ~Shape() override;

    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;

    int type() const override { return Type; }

    const Bounds& bounds() const { return bounds_; }
    double Left() const { return bounds_.Left; }
    double Top() const { return bounds_.Top; }
    double Right() const { return bounds_.Right; }
    double Bottom() const { return bounds_.Bottom; }
    // Moves or resizes the shape and schedules its repaint.
    void setBounds(const Bounds& b);
    void setBounds(double left, double top, double right, double bottom)
    {
        setBounds(Bounds{left, top, right, bottom});
    }
    // The bounds with left <= right and top <= bottom.
    QRectF rect() const;
    // Half-open containment: [left, right) x [top, bottom).
    bool contains(const QPointF& p) const override;

    const QPen& pen() const { return pen_; }
    void setPen(const QPen& pen);
    const QBrush& brush() const { return brush_; }
    void setBrush(const QBrush& brush);

    StyleFlags styleFlags() const { return style_; }
    void setStyleFlags(StyleFlags flags);

    // A locked shape is never selected or moved by the canvas's own mouse actions.
    bool isLocked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }

    // The pen draws something: the outline flag is set, the style is not clear and the
    // colour is not fully transparent.
    bool hasVisiblePen() const;
    // Likewise for the fill (a gradient brush counts as fill).
    bool hasVisibleFill() const;
    bool hasVisibleGradient() const;
    // A picture of the shape's own; plain rectangles have none.
    virtual bool hasVisiblePicture() const { return false; }
    // Whether a probe at p (already inside the bounds) finds this shape: only a shape with
    // a visible fill, picture or gradient is found.
    virtual bool acceptsHit(const QPointF& p) const;

    // The layer the shape was added to, or nullptr.
    Layer* layer() const { return layer_; }
    // The canvas of that layer, or the canvas that is creating the shape, or nullptr.
    DrawingCanvas* canvas() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    // Takes the shape out of the selection, its layer and its scene. The destructor of every
    // class of shape calls it first, so that the scene drops the shape by the bounding
    // rectangle it was indexed with; calling it again does nothing.
    void leaveCanvas();

    // How far painting may reach outside the bounds (pen, wire stubs, texts).
    virtual QMarginsF paintMargins() const { return {2, 2, 2, 2}; }

    // Subclasses that paint differently for a changed field call this to repaint.
    void changed() { update(); }

private:
    friend class Layer;
    friend class DrawingCanvas;

    Bounds bounds_;
    QPen pen_;
    QBrush brush_;
    StyleFlags style_ = kRectangleStyle;
    bool locked_ = false;
    Layer* layer_ = nullptr;
    int indexInLayer_ = -1;
    DrawingCanvas* creatingCanvas_ = nullptr; // set while the canvas draws it in new-shape mode
    bool selected_ = false;                   // mirrors membership of the canvas's selection
};

// The canvas's plain rectangle: the keyboard cursor, the rail bar.
class Rectangle : public Shape {
public:
    enum { Type = UserType + 2 };
    ~Rectangle() override { leaveCanvas(); }
    int type() const override { return Type; }
};

} // namespace canvas
