/*
 * Drives the drawing canvas with Qt mouse, key and paint events and checks hit testing, shape
 * creation, selection, layers, scrolling, update brackets and the pixels it draws. Tests put
 * rectangles on a layer, send events to the viewport, and compare logged signals, object lists or
 * image pixels with what is expected. The shared fixture shows the view and waits until it is
 * exposed, since mapping and painting depend on that. Shapes are given in page coordinates, which
 * have to be mapped to viewport positions before an event is sent. The rectangle painting
 * functions are tested on plain images without a view.
 */
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/PixelRect.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using canvas::DrawingCanvas;
using canvas::MouseEvent;
using canvas::Shape;

namespace {

// A shape that reports its own deletion.
class Probe : public canvas::Rectangle {
public:
    // The flag is optional and not owned. When given it must outlive the probe, because the
    // destructor writes to it.
    explicit Probe(bool* gone = nullptr) : gone_(gone) {}
    ~Probe() override
    {
        if (gone_)
            *gone_ = true;
    }

private:
    bool* gone_;
};

// A shape that paints further out than the plain rectangle, as the ladder's elements do,
// and that leaves the canvas in its own destructor or (as a class that forgot to) not.
class WideShape : public canvas::Shape {
public:
    explicit WideShape(bool leaves) : leaves_(leaves) {}
    ~WideShape() override
    {
        // Here the object is still a WideShape, so a call to paintMargins reaches the override
        // below. Once this destructor has finished, the base destructor only sees the base
        // version, and the shape would seem smaller than it was when the scene indexed it.
        if (leaves_)
            leaveCanvas();
    }

protected:
    // The order is left, top, right, bottom: 30 to each side, 4 above and below.
    QMarginsF paintMargins() const override { return {30, 4, 30, 4}; }

private:
    bool leaves_;
};

// Adds a filled rectangle given by its edges, not by width and height. The layer takes over the
// new shape, and the returned pointer is only for looking at it, except where a test deletes it on
// purpose.
Shape* addRect(canvas::Layer* layer, double l, double t, double r, double b)
{
    auto* s = new canvas::Rectangle;
    s->setBounds(l, t, r, b);
    layer->addShape(s);
    return s;
}

// The keyboard cursor's look: red dotted outline, no fill.
Shape* addCursor(canvas::Layer* layer, double l, double t, double r, double b)
{
    Shape* s = addRect(layer, l, t, r, b);
    s->setPen(QPen(QColor(Qt::red), 1, Qt::DotLine));
    // Without a fill shapeAt passes the shape by. A fresh rectangle has a solid brush and would be
    // found.
    s->setBrush(Qt::NoBrush);
    return s;
}

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(800, 500);
        view.show();
        // Before the window is exposed neither painting nor the mapping between page and viewport
        // can be relied on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QWidget* vp() { return view.viewport(); }
    // Uses the current scroll position and margin, so a result is out of date once the view has
    // been scrolled or resized.
    QPoint toView(double x, double y) { return view.mapFromScene(QPointF(x, y)); }

    void sendMouse(QEvent::Type type, QPoint pos, Qt::MouseButton button,
                   Qt::KeyboardModifiers mods = {})
    {
        // In Qt the held buttons of a release event no longer include the one just released, while
        // a press includes its own.
        const Qt::MouseButtons held = (type == QEvent::MouseButtonRelease) ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(pos), vp()->mapToGlobal(QPointF(pos)), button, held, mods);
        // The event is delivered before the call returns, so a test can check the effects straight
        // away.
        QApplication::sendEvent(vp(), &e);
    }

    DrawingCanvas view;
};

TEST_F(CanvasTest, ShapeAtWalksBackToFrontWithHalfOpenBounds)
{
    canvas::Layer* layer = view.activeLayer();
    // Added first and therefore furthest back. As the search goes from back to front, it wins at
    // (29, 105), where the label lies over it.
    Shape* rail = addRect(layer, 0, 0, 30, 1000);
    Shape* label = addRect(layer, 1, 102, 720, 117);
    Shape* under = addRect(layer, 32, 120, 102, 220);
    Shape* over = addRect(layer, 60, 150, 200, 250); // overlaps `under`, added later
    Shape* link = addRect(layer, 246, 172, 248, 274);
    // Covers (40, 50), so that case shows that an unfilled shape is passed by, not merely missed.
    addCursor(layer, 32, 18, 102, 118);
    Shape* hidden = addRect(layer, 400, 400, 500, 500);
    hidden->setVisible(false);

    struct Case {
        QPointF p;
        Shape* expected;
        const char* what;
    };
    // A point belongs to a shape if left <= x < right and top <= y < bottom. The link from 246 to
    // 248 is therefore hit at 246 and missed at 248, and the label that ends at 117 is missed at y
    // = 117.
    const std::vector<Case> cases = {
        {{0, 500}, rail, "rail at its left edge"},
        {{29, 105}, rail, "rail found first where it lies under a label"},
        {{30, 105}, label, "label at x = 30: the rail's right edge is outside it"},
        {{30, 117}, nullptr, "label's bottom edge is outside it"},
        {{40, 50}, nullptr, "the cursor is never found"},
        {{70, 160}, under, "the shape further back wins an overlap"},
        {{150, 160}, over, "the front shape where it alone lies"},
        {{246, 200}, link, "link at its left edge"},
        {{248, 200}, nullptr, "link's right edge is outside it"},
        {{450, 450}, nullptr, "hidden shape"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.shapeAt(c.p), c.expected) << c.what;

    // A shape on a layer that is not the active one is not probed.
    canvas::Layer* other = view.addLayer();
    addRect(other, 600, 600, 700, 700);
    EXPECT_EQ(view.shapeAt({650, 650}), nullptr);
    // Adding a layer does not activate it. After this call the search moves to the new layer, and
    // the rail on the old one is no longer found.
    view.setActiveLayer(1);
    EXPECT_NE(view.shapeAt({650, 650}), nullptr);
    EXPECT_EQ(view.shapeAt({0, 500}), nullptr);
}

TEST_F(CanvasTest, FillPictureOrGradientMakesAShapeFindable)
{
    Shape* s = addRect(view.activeLayer(), 10, 10, 50, 50);
    EXPECT_EQ(view.shapeAt({20, 20}), s);
    // The brush still has a solid pattern, but with an alpha of 0 it does not count as a fill.
    s->setBrush(QColor(0, 0, 0, 0)); // fully transparent fill
    EXPECT_EQ(view.shapeAt({20, 20}), nullptr);
    QLinearGradient g(0, 0, 1, 1);
    s->setBrush(QBrush(g));
    EXPECT_EQ(view.shapeAt({20, 20}), s);
    // Sets the flags as a whole, so naming just Outline drops the fill flag although the gradient
    // brush is still there.
    s->setStyleFlags(canvas::StyleFlag::Outline);
    EXPECT_EQ(view.shapeAt({20, 20}), nullptr) << "no fill flag: the brush does not count";
}

TEST_F(CanvasTest, NewShapeEventOrderAndDefaultPen)
{
    std::vector<std::string> log;
    // Applies to shapes the user draws. The rectangle added by code further down still gets a pen
    // of width 1.
    view.setDefaultPen(QPen(QColor(Qt::black), 0));
    // Runs when the drag is finished but before the shape is on a layer, which is why layer() is
    // null. Returning true lets the canvas insert it.
    view.setCreationHandler([&](Shape* s) {
        log.push_back("end-of-creation pen " + std::to_string(s->pen().width()));
        EXPECT_EQ(s->layer(), nullptr);
        return true;
    });
    QObject::connect(&view, &DrawingCanvas::shapeInserted, [&](Shape*) { log.push_back("inserted"); });
    QObject::connect(&view, &DrawingCanvas::selectionChanged,
        [&] { log.push_back("selection " + std::to_string(view.selectionCount())); });
    QObject::connect(&view, &DrawingCanvas::mouseDown, [&](const MouseEvent&) { log.push_back("down"); });
    QObject::connect(&view, &DrawingCanvas::mouseUp, [&](const MouseEvent& e) {
        log.push_back("up");
        EXPECT_EQ(view.activeLayer()->shapeCount(), 1) << "the shape is on the layer before mouse-up";
    });

    view.startNewShape([] { return new canvas::Rectangle; });
    // The press fixes one corner and the release the other, giving 100, 200 to 170, 300; the
    // position of the move in between does not remain.
    QTest::mousePress(vp(), Qt::LeftButton, {}, toView(100, 200));
    QTest::mouseMove(vp(), toView(150, 260));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, toView(170, 300));

    // Mouse-up comes last, so its handlers find the finished shape already inserted and selected.
    const std::vector<std::string> expected = {"down", "end-of-creation pen 0", "inserted", "selection 1", "up"};
    EXPECT_EQ(log, expected);
    ASSERT_EQ(view.activeLayer()->shapeCount(), 1);
    Shape* s = view.activeLayer()->shape(0);
    EXPECT_EQ(s->bounds(), (canvas::Bounds{100, 200, 170, 300}));
    EXPECT_EQ(view.selectedShape(0), s);
    EXPECT_TRUE(view.inNewShapeMode()) << "the user ends new-shape mode";

    // A shape added by code starts with a black solid pen of width 1 and fires inserted too.
    log.clear();
    Shape* byCode = addRect(view.activeLayer(), 0, 0, 10, 10);
    EXPECT_EQ(byCode->pen().width(), 1);
    EXPECT_EQ(byCode->pen().style(), Qt::SolidLine);
    EXPECT_EQ(byCode->brush().style(), Qt::SolidPattern);
    // Adding a shape by code neither runs the creation handler nor changes the selection, so
    // nothing else is logged.
    EXPECT_EQ(log, std::vector<std::string>{"inserted"});
}

TEST_F(CanvasTest, RefusedCreationFreesTheShapeAndAddsNothing)
{
    bool gone = false;
    int inserted = 0;
    std::vector<std::string> log;
    QObject::connect(&view, &DrawingCanvas::shapeInserted, [&](Shape*) { ++inserted; });
    QObject::connect(&view, &DrawingCanvas::mouseUp, [&](const MouseEvent&) { log.push_back("up"); });
    view.setCreationHandler([&](Shape*) {
        log.push_back("end-of-creation");
        return false;
    });
    // The probe tells the test when it is deleted, which is the only way to see that the canvas
    // freed a shape it never inserted.
    view.startNewShape([&] { return new Probe(&gone); });
    QTest::mousePress(vp(), Qt::LeftButton, {}, toView(100, 200));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, toView(170, 300));
    EXPECT_TRUE(gone);
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(view.activeLayer()->shapeCount(), 0);
    EXPECT_EQ(view.selectionCount(), 0);
    // The refusal stops the insertion and the selection, but the mouse-up is still reported.
    EXPECT_EQ(log, (std::vector<std::string>{"end-of-creation", "up"}));

    // The handler may free the shape itself.
    gone = false;
    // Returning true normally leads to insertion. The canvas has to notice that the shape no
    // longer exists, or it would go on with a dangling pointer.
    view.setCreationHandler([&](Shape* s) {
        delete s;
        return true;
    });
    // A refusal does not end new-shape mode, so this press draws another probe from the same
    // factory without a new start.
    QTest::mousePress(vp(), Qt::LeftButton, {}, toView(100, 200));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, toView(170, 300));
    EXPECT_TRUE(gone);
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(view.activeLayer()->shapeCount(), 0);
}

TEST_F(CanvasTest, RightClickEndsCreationAndCancelLeavesTheMode)
{
    int menus = 0;
    QObject::connect(&view, &DrawingCanvas::contextMenuRequested, [&] { ++menus; });
    view.startNewShape([] { return new canvas::Rectangle; });
    QTest::mousePress(vp(), Qt::LeftButton, {}, toView(100, 200));
    QTest::mouseMove(vp(), toView(140, 260));
    // Sent while the left button is still down in the drag. It finishes the shape at the last
    // position, so no left release is needed for the shape to reach the layer.
    sendMouse(QEvent::MouseButtonPress, toView(140, 260), Qt::RightButton);
    ASSERT_EQ(view.activeLayer()->shapeCount(), 1);
    EXPECT_EQ(view.activeLayer()->shape(0)->bounds(), (canvas::Bounds{100, 200, 140, 260}));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, toView(140, 260), vp()->mapToGlobal(toView(140, 260)));
    QApplication::sendEvent(vp(), &menu);
    EXPECT_EQ(menus, 0) << "no menu in new-shape mode";

    bool gone = false;
    // New-shape mode is still on; starting again simply puts another factory in place.
    view.startNewShape([&] { return new Probe(&gone); });
    QTest::mousePress(vp(), Qt::LeftButton, {}, toView(300, 300));
    // Cancels in the middle of a drag. The unfinished probe is deleted, while the rectangle
    // finished earlier stays on the layer.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.inNewShapeMode());
    EXPECT_TRUE(gone) << "the shape being drawn is dropped";
    EXPECT_EQ(view.activeLayer()->shapeCount(), 1);
    QApplication::sendEvent(vp(), &menu);
    EXPECT_EQ(menus, 1);
}

TEST_F(CanvasTest, DoubleClickIsFollowedByAMouseDownMarkedDouble)
{
    std::vector<std::string> log;
    QObject::connect(&view, &DrawingCanvas::mouseDown,
        [&](const MouseEvent& e) { log.push_back(e.doubleClick ? "down(double)" : "down"); });
    QObject::connect(&view, &DrawingCanvas::mouseUp, [&](const MouseEvent&) { log.push_back("up"); });
    QObject::connect(&view, &DrawingCanvas::doubleClicked, [&](const MouseEvent&) { log.push_back("double"); });
    const QPoint p = toView(200, 200);
    // Qt reports the second press of a double click as a double-click event instead of a press.
    // The canvas turns that one event into the double signal and a mouse-down, so handlers still
    // see a mouse-down for each mouse-up.
    sendMouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, p, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, p, Qt::LeftButton);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "double", "down(double)", "up"}));
}

TEST_F(CanvasTest, ClickSelectionIsUpdatedBeforeMouseDown)
{
    canvas::Layer* layer = view.activeLayer();
    Shape* back = addRect(layer, 100, 100, 300, 300);
    Shape* front = addRect(layer, 200, 200, 400, 400);
    Shape* locked = addRect(layer, 500, 100, 600, 200);
    locked->setLocked(true);
    Shape* lone = addRect(layer, 500, 300, 600, 400);

    std::vector<Shape*> seen;
    // Connected before the handler that deletes a shape. Qt calls slots in the order they were
    // connected, so the selection is recorded first.
    QObject::connect(&view, &DrawingCanvas::mouseDown,
        [&](const MouseEvent&) { seen = view.selection(); });
    QObject::connect(&view, &DrawingCanvas::mouseDown, [&](const MouseEvent& e) {
        // Deletes a shape other than the clicked one while the canvas is still delivering the
        // click. The pointer is cleared so a further click at this point cannot delete it twice.
        if (lone && e.page == QPointF(250, 250)) { // frees a shape inside the handler
            delete lone;
            lone = nullptr;
        }
    });

    // This point lies in both back and front. A click takes the topmost shape, unlike shapeAt,
    // which would return the one further back.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, toView(250, 250));
    EXPECT_EQ(seen, std::vector<Shape*>{front}) << "the topmost shape under the click";
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, toView(150, 150));
    EXPECT_EQ(seen, (std::vector<Shape*>{front, back})) << "Shift adds, in order";
    // A locked shape acts like empty space here, so the click clears the selection.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, toView(550, 150));
    EXPECT_TRUE(seen.empty()) << "a locked shape is not selected; the click is on nothing";
    EXPECT_EQ(layer->shapeCount(), 3) << "the shape freed in the handler left the layer";

    view.selectOnly(back);
    view.setMouseActions(false);
    // Only front lies under this point, yet the selection stays at back. The recorded list was
    // empty before, so its new value also shows that mouse-down is still signalled.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, toView(350, 350));
    EXPECT_EQ(seen, std::vector<Shape*>{back}) << "with mouse actions off a click selects nothing";
    EXPECT_EQ(back->bounds(), (canvas::Bounds{100, 100, 300, 300}));
}

TEST_F(CanvasTest, RubberBandSelectsWhatItEncloses)
{
    canvas::Layer* layer = view.activeLayer();
    Shape* a = addRect(layer, 100, 100, 150, 150);
    Shape* b = addRect(layer, 200, 100, 250, 150);
    // Reaches from 300 to 500 while the band ends at 400, so it is touched but not enclosed.
    addRect(layer, 300, 100, 500, 150); // only partly inside
    Shape* rail = addRect(layer, 0, 0, 30, 400);
    // The drag starts at (5, 90), on this rail. Being locked, it lets the band begin there instead
    // of being picked up itself.
    rail->setLocked(true);
    QTest::mousePress(vp(), Qt::LeftButton, {}, toView(5, 90));
    QTest::mouseMove(vp(), toView(400, 200));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, toView(400, 200));
    EXPECT_EQ(view.selection(), (std::vector<Shape*>{a, b}));
}

TEST_F(CanvasTest, SelectionKeepsItsOrderAndBringToFrontKeepsStacking)
{
    canvas::Layer* layer = view.activeLayer();
    Shape* a = addRect(layer, 0, 0, 10, 10);
    Shape* b = addRect(layer, 0, 0, 10, 10);
    Shape* c = addRect(layer, 0, 0, 10, 10);
    Shape* d = addRect(layer, 0, 0, 10, 10);
    // The selection keeps the order in which shapes were added to it, d before b, which differs
    // from their stacking order.
    view.addToSelection(d);
    view.addToSelection(b);
    view.addToSelection(d); // already selected: no change
    EXPECT_EQ(view.selection(), (std::vector<Shape*>{d, b}));
    // The selected shapes move to the front but keep their stacking among themselves, so b stays
    // below d although d was selected first.
    view.bringSelectionToFront();
    EXPECT_EQ(layer->shapes(), (std::vector<Shape*>{a, c, b, d}));
    EXPECT_EQ(view.shapeAt({5, 5}), a);
    // The list order and the z values are separate records of the stacking, and the scene draws by
    // z, so the values have to rise along the list.
    for (int i = 1; i < layer->shapeCount(); ++i)
        EXPECT_LT(layer->shape(i - 1)->zValue(), layer->shape(i)->zValue());
    EXPECT_EQ(layer->indexOf(d), 3);

    // Deleting a shape takes it out of the layer and the selection, and the shapes after it move
    // up: d goes from index 3 to 2.
    delete b;
    EXPECT_EQ(view.selection(), std::vector<Shape*>{d});
    EXPECT_EQ(layer->shapes(), (std::vector<Shape*>{a, c, d}));
    EXPECT_EQ(layer->indexOf(d), 2);
    view.selectOnly(a);
    EXPECT_EQ(view.selection(), std::vector<Shape*>{a});
    view.unselectAll();
    EXPECT_EQ(view.selectionCount(), 0);
}

TEST_F(CanvasTest, LayersKeepTheirFieldsAndShiftDownOnRemoval)
{
    ASSERT_EQ(view.layerCount(), 1);
    // Together with the key set on layer 0 below, the indexes 0 to 3 carry the keys 5, 10, 20 and
    // 30.
    for (int i = 1; i <= 3; ++i)
        view.addLayer()->setKeyId(10 * i);
    view.layer(0)->setKeyId(5);
    view.layer(2)->setCursorTop(120);
    view.layer(2)->setVerticalScroll(-204);
    Shape* onTwo = addRect(view.layer(2), 0, 0, 10, 10);
    view.setActiveLayer(2);
    view.selectOnly(onTwo);
    EXPECT_TRUE(view.layer(2)->isVisible());
    EXPECT_FALSE(view.layer(0)->isVisible());

    // Removes key 10 from below the active layer. Key 20 moves from index 2 to 1 with its cursor
    // and scroll values, the active index follows it, and its selected shape stays selected.
    view.removeLayer(1);
    ASSERT_EQ(view.layerCount(), 3);
    EXPECT_EQ(view.layer(1)->keyId(), 20);
    EXPECT_EQ(view.layer(1)->cursorTop(), 120);
    EXPECT_EQ(view.layer(1)->verticalScroll(), -204);
    EXPECT_EQ(view.layer(1)->index(), 1);
    EXPECT_EQ(view.activeLayerIndex(), 1);
    EXPECT_EQ(view.selection(), std::vector<Shape*>{onTwo});

    // Now the active layer itself goes, and key 30 takes over index 1.
    view.removeLayer(1);
    EXPECT_EQ(view.selectionCount(), 0) << "shapes of a removed layer leave the selection";
    EXPECT_EQ(view.layer(1)->keyId(), 30);
    // The canvas may be left without any layer, and shapeAt then has to give null and not look for
    // an active one.
    view.removeAllLayers();
    EXPECT_EQ(view.layerCount(), 0);
    EXPECT_EQ(view.shapeAt({5, 5}), nullptr);
}

TEST_F(CanvasTest, ScrollPositionsAreZeroAtTheOriginAndNegativeWhenScrolled)
{
    view.setPageSize(720, 3000);
    view.setVerticalPosition(-300);
    EXPECT_EQ(view.verticalPosition(), -300);
    EXPECT_EQ(view.mapToScene(QPoint(0, 0)).y(), 300);
    view.setVerticalPosition(50);
    EXPECT_EQ(view.verticalPosition(), 0) << "positions are never positive";

    // Wider than the page: centred, the margin is the page's left edge in the control.
    const int margin = view.horizontalMargin();
    // A difference of 1 is allowed because an odd remaining width cannot be halved evenly.
    EXPECT_NEAR(margin, (vp()->width() - 720) / 2, 1);
    EXPECT_EQ(view.horizontalPosition(), 0);

    view.setVerticalPosition(-300);
    MouseEvent got;
    QObject::connect(&view, &DrawingCanvas::mouseDown, [&](const MouseEvent& e) { got = e; });
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(margin + 100, 50));
    // The page position is the control position less the margin plus the scroll offset: x is
    // margin + 100 - margin = 100, y is 50 + 300 = 350.
    EXPECT_EQ(got.page, QPointF(100, 350));
    EXPECT_EQ(got.control, QPoint(margin + 100, 50));

    // Narrower than the page: no margin, the horizontal position follows the scroll bar.
    view.resize(400, 300);
    // Lets the view handle the new size before its margin is read.
    QApplication::processEvents();
    EXPECT_EQ(view.horizontalMargin(), 0);
    view.setHorizontalPosition(-100);
    EXPECT_EQ(view.horizontalPosition(), -100);
    EXPECT_EQ(view.mapToScene(QPoint(0, 0)).x(), 100);
}

TEST_F(CanvasTest, KeysNeverScrollTheView)
{
    view.setPageSize(720, 3000);
    view.setVerticalPosition(-300);
    std::vector<int> keys;
    QObject::connect(&view, &DrawingCanvas::keyDown, [&](int key, Qt::KeyboardModifiers) { keys.push_back(key); });
    // A scroll area would normally act on these keys itself. Starting at -300 leaves room to move
    // in both directions, so a scroll either way would be noticed.
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Up, Qt::Key_Home})
        QTest::keyClick(&view, k);
    EXPECT_EQ(view.verticalPosition(), -300);
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Up, Qt::Key_Home}));
}

// Counts the view's repaints.
class CountingCanvas : public DrawingCanvas {
public:
    // Raised in drawBackground, which the graphics view calls as part of painting, so it counts
    // repaints without touching the shapes.
    int paints = 0;

protected:
    void drawBackground(QPainter* p, const QRectF& r) override
    {
        ++paints;
        DrawingCanvas::drawBackground(p, r);
    }
};

TEST(CanvasUpdateTest, NoRepaintInsideTheBracketAndOneAfterIt)
{
    CountingCanvas view;
    view.resize(800, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    Shape* s = addRect(view.activeLayer(), 40, 40, 100, 100);
    // Lets the paints caused by showing the window and adding the shape finish before the counter
    // is cleared.
    QTest::qWait(30);

    view.paints = 0;
    view.beginUpdate();
    view.beginUpdate(); // nested
    // Handles events after each change, so a repaint that was merely postponed would be carried
    // out and counted here.
    for (int i = 0; i < 100; ++i) {
        s->setBounds(40 + i, 40, 100 + i, 100);
        QApplication::processEvents();
    }
    // Ends only the inner bracket; updates stay held back until the outer one ends as well.
    view.endUpdate();
    QTest::qWait(30);
    EXPECT_EQ(view.paints, 0) << "still inside the outer bracket";
    view.endUpdate();
    QTest::qWait(50);
    // The two checks together ask for exactly one repaint, so the hundred changes are merged into
    // one.
    EXPECT_GE(view.paints, 1);
    EXPECT_LE(view.paints, 1);

    // Without a bracket a change repaints.
    view.paints = 0;
    s->setBounds(0, 0, 20, 20);
    QTest::qWait(50);
    EXPECT_GE(view.paints, 1);
}

TEST_F(CanvasTest, RenderedImageShowsTheActiveLayerOnlyByPixelEdges)
{
    Shape* s = addRect(view.activeLayer(), 10, 10, 20, 20);
    s->setBrush(QColor(Qt::red));
    Shape* line = addRect(view.activeLayer(), 40, 10, 40, 30); // width 0: one pixel wide
    Shape* cursor = addCursor(view.activeLayer(), 60, 10, 80, 30);
    // Selected on purpose: if the image showed selection marks, the pixel at (9, 9) just outside
    // the corner could not be white.
    view.selectOnly(s);
    addRect(view.addLayer(), 100, 100, 200, 200); // hidden layer
    Q_UNUSED(line);
    Q_UNUSED(cursor);

    const QImage img = view.renderActiveLayerImage();
    ASSERT_EQ(img.size(), QSize(720, 1000));
    struct Px {
        int x, y;
        QRgb colour;
        const char* what;
    };
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), red = qRgb(255, 0, 0);
    // A rectangle from 10 to 20 covers the pixels 10 to 19. Its border takes the outermost ones,
    // so 19 is black and 20 is white, and the red fill lies inside. The line with both x edges at
    // 40 still gets pixel 40, but not 41.
    const std::vector<Px> pixels = {
        {10, 10, black, "top left corner"},
        {19, 19, black, "right and bottom edges are x2-1, y2-1"},
        {20, 15, white, "x2 itself is outside"},
        {15, 20, white, "y2 itself is outside"},
        {15, 15, red, "fill"},
        {9, 9, white, "no selection outline in the image"},
        {40, 20, black, "zero width drawn one pixel wide"},
        {41, 20, white, "and no wider"},
        {150, 150, white, "hidden layer not drawn"},
        {70, 20, white, "cursor has no fill"},
    };
    for (const Px& p : pixels)
        EXPECT_EQ(img.pixel(p.x, p.y), p.colour) << p.what;
    EXPECT_EQ(img.pixel(60, 10), red) << "the cursor's outline";
}

TEST_F(CanvasTest, PaintRoutinePaintsEveryShapeOfTheView)
{
    int painted = 0;
    // Takes the place of the canvas's own drawing of a shape, here handing the work back to the
    // plain version after counting.
    view.setPaintRoutine([&](const Shape& s, QPainter& p) {
        ++painted;
        DrawingCanvas::paintPlainShape(s, p);
    });
    addRect(view.activeLayer(), 10, 10, 20, 20);
    addRect(view.activeLayer(), 30, 10, 40, 20);
    addRect(view.addLayer(), 30, 10, 40, 20); // not shown
    // Reset because adding the shapes may already have led to a paint.
    painted = 0;
    // repaint() paints before it returns, so the count can be read at once. It is 2, as the third
    // shape is on a layer that is not active.
    view.viewport()->repaint();
    EXPECT_EQ(painted, 2);
}

} // namespace

namespace {

// The cheap path made of fills covers exactly the pixels that the painter's pen and brush do.
TEST(PixelRectTest, FillsCoverTheSamePixelsAsPenAndBrush)
{
    struct Case {
        int x1, y1, x2, y2;
    };
    // Besides ordinary sizes these include a rectangle one pixel wide, one a single pixel high,
    // one with its corners swapped and one without any extent, where border and fill are most
    // likely to differ.
    const std::vector<Case> cases = {
        {10, 10, 20, 30}, {10, 10, 11, 30}, {10, 10, 12, 14}, {10, 10, 13, 13},
        {10, 10, 30, 11}, {20, 30, 10, 10}, {10, 10, 10, 10},
    };
    // Border and fill together, then a border of width 0 alone, then a fill alone.
    const std::vector<std::pair<QPen, QBrush>> looks = {
        {QPen(QColor(Qt::black), 1), QBrush(QColor(Qt::red))},
        {QPen(QColor(Qt::black), 0), QBrush(Qt::NoBrush)},
        {QPen(Qt::NoPen), QBrush(QColor(Qt::blue))},
    };
    for (const auto& [pen, brush] : looks) {
        for (const Case& c : cases) {
            // A new QImage holds undefined pixels, so both are filled with white before anything
            // is drawn. Otherwise untouched pixels could differ.
            QImage byPainter(40, 40, QImage::Format_RGB32), byFills(40, 40, QImage::Format_RGB32);
            byPainter.fill(Qt::white);
            byFills.fill(Qt::white);
            {
                // The painter lives in its own block, so it has finished with the image before the
                // comparison below.
                QPainter p(&byPainter);
                p.setPen(pen);
                p.setBrush(brush);
                canvas::drawPixelRect(p, c.x1, c.y1, c.x2, c.y2);
            }
            {
                QPainter p(&byFills);
                canvas::paintPixelRect(p, c.x1, c.y1, c.x2, c.y2, pen, brush);
            }
            EXPECT_EQ(byFills, byPainter) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2
                                          << " pen " << pen.style() << " brush " << brush.style();
        }
    }
}

} // namespace

// Only the active layer is painted, hidden shapes and hidden layers not at all; a layer
// removed while shown leaves the next one shown.
TEST_F(CanvasTest, TheViewPaintsTheActiveLayerOnly)
{
    // Without a frame, and with page and view both 200 by 200, there is no margin or scrolling, so
    // a pixel of the viewport has the same coordinates as the page.
    view.setFrameShape(QFrame::NoFrame);
    view.setPageSize(200, 200);
    view.resize(200, 200);
    addRect(view.activeLayer(), 10, 10, 50, 50)->setBrush(QColor(Qt::red));
    Shape* hidden = addRect(view.activeLayer(), 60, 10, 100, 50);
    hidden->setBrush(QColor(Qt::green));
    hidden->setVisible(false);
    canvas::Layer* second = view.addLayer();
    addRect(second, 110, 10, 150, 50)->setBrush(QColor(Qt::blue));
    // Paints the viewport into a fresh image on each call, so the result shows the state at that
    // moment.
    auto colourAt = [&](int x, int y) { return view.viewport()->grab().toImage().pixel(x, y); };
    const QRgb page = qRgb(255, 251, 240);
    EXPECT_EQ(colourAt(30, 30), qRgb(255, 0, 0));
    EXPECT_EQ(colourAt(80, 30), page) << "a hidden shape";
    EXPECT_EQ(colourAt(130, 30), page) << "a layer not active";
    view.setActiveLayer(1);
    EXPECT_EQ(colourAt(30, 30), page);
    EXPECT_EQ(colourAt(130, 30), qRgb(0, 0, 255));
    // Being active is not enough: a layer that was hidden explicitly is not painted either.
    second->setVisible(false);
    EXPECT_EQ(colourAt(130, 30), page) << "the active layer hidden";
    second->setVisible(true);
    // The removed layer was the active one, so the first layer has to become active and visible
    // again for the red to return.
    view.removeLayer(1);
    EXPECT_EQ(colourAt(30, 30), qRgb(255, 0, 0));
    view.removeAllLayers();
    EXPECT_EQ(colourAt(30, 30), page);
}

TEST_F(CanvasTest, AFreedShapeLeavesNothingInTheSceneIndex)
{
    canvas::Layer* layer = view.activeLayer();
    // A fine index: a shape taken out by a smaller rectangle than it was indexed with would
    // stay behind in the cells between the two.
    layer->scene()->setBspTreeDepth(10);
    // Stays on the layer throughout, to show that removing the wide shape does not disturb the
    // other entries.
    Shape* other = addRect(layer, 400, 18, 470, 118);
    // Covers both ways out: the shape leaves in its own destructor, where its margins still apply,
    // or the base class takes it out afterwards.
    for (const bool leaves : {true, false}) {
        SCOPED_TRACE(leaves ? "leaves in its destructor" : "left by the base");
        auto* s = new WideShape(leaves);
        s->setBounds(104, 18, 244, 118);
        layer->addShape(s);
        view.selectOnly(s);
        view.viewport()->repaint(); // the scene indexes it where it paints
        // Kept while the shape is alive, since it cannot be asked for its rectangle after the
        // delete.
        const QRectF area = s->boundingRect();
        ASSERT_EQ(layer->scene()->items(area).size(), 1);

        delete s;
        EXPECT_EQ(layer->shapeCount(), 1);
        EXPECT_EQ(view.selectionCount(), 0);
        EXPECT_TRUE(layer->scene()->items(area).isEmpty());
        // Paints once more after the delete, as a leftover entry in the index would be followed to
        // a freed shape here.
        view.viewport()->repaint();
        EXPECT_EQ(layer->scene()->items(other->boundingRect()).size(), 1);
    }
}
