/*
 * Checks the hit tests that decide whether a cell is free: for a new shape, for a paste and for a
 * dragged element. The fixture lays out one page with known bounds and builds a CellProbe over its
 * layer, giving it the cursor shape so that the cursor can be disregarded. The tests then pass
 * points through shapeAt, alankontrol, ObjeBosmu and TestNokta. Mind the polarity: alankontrol
 * returns true for an occupied place, the other two report a free one.
 */
#include "ladder/CellTests.h"
#include "ladder/LadderGrid.h"
#include "ladder/LadderShapes.h"

#include "platform/canvas/DrawingCanvas.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ladder;

namespace {

// One subprogram page: rail and rail bar, a label band at row 3's slot, a one-cell element
// in cell 0 and a two-cell element in cells 2-3 of row 0, a link in the gap right of cell 0
// from row 0 to row 1, a one-cell element in cell 7, and the keyboard cursor on the empty
// cell 5 of row 0.
class CellTestsTest : public ::testing::Test {
protected:
    // Bounds are given as left, top, right, bottom. The returned pointer identifies the shape in
    // the expectations.
    template <class T>
    T* add(double l, double t, double r, double b)
    {
        auto* s = new T;
        s->setBounds(l, t, r, b);
        view.activeLayer()->addShape(s);
        return s;
    }
    void SetUp() override
    {
        rail = add<TSCSolRec>(0, 0, RailWidth, 1000);
        rail->setLocked(true);
        railBar = add<canvas::Rectangle>(31, 0, 33, 1000);
        label = add<TSCDNetwork>(1, 3 * RowPitch, 720, 3 * RowPitch + LabelHeight);
        one = add<TSCDKontakShort>(32, 18, 102, 118);
        two = add<TSCDKontak>(176, 18, 316, 118);
        // Fills the gap between cell 0, which ends at 102, and cell 1, which starts at 104, and
        // runs one row pitch down, from 70 to 172.
        link = add<TSCDDikBag>(102, 70, 104, 172);
        seven = add<TSCDKontakShort>(536, 18, 606, 118);
        cursor = add<canvas::Rectangle>(392, 18, 462, 118);
        cursor->setPen(QPen(QColor(Qt::red), 1, Qt::DotLine));
        cursor->setBrush(Qt::NoBrush);
        // Built after the shapes are on the layer, and given the cursor so that the cells under it
        // count as empty.
        probe = CellProbe::of(*view.activeLayer(), cursor);
    }

    canvas::DrawingCanvas view;
    CellProbe probe;
    canvas::Shape *rail, *railBar, *label, *one, *two, *link, *seven, *cursor;
};

// Left edges belong to a shape and right edges do not: the link from 102 to 104 is found at 102
// but not at 104. At (29, 310) the rail and the label overlap, and the rail is the one expected.
TEST_F(CellTestsTest, TheProbeFindsWhatThePageShowsAtItsEdges)
{
    struct Case {
        QPointF p;
        canvas::Shape* expected;
        const char* what;
    };
    const std::vector<Case> cases = {
        {{30, 310}, label, "label at x = 30"},
        {{29, 310}, rail, "the rail ends at 29"},
        {{31, 500}, railBar, "the rail bar from x = 31"},
        {{30, 500}, nullptr, "between the rail and the rail bar"},
        {{102, 150}, link, "a link at its left edge"},
        {{104, 150}, nullptr, "right of the link"},
        {{101, 100}, one, "the element's last column"},
        {{400, 50}, nullptr, "the cursor is never found"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(probe.shapeAt(c.p), c.expected) << c.what;
}

// A cell is tested at more than one height: at (320, 222) the top is free, but the lower part
// reaches the label that starts at three row pitches. A two-cell shape at 104 also covers the cell
// at 176, where the two-cell element stands.
TEST_F(CellTestsTest, OccupancyOfANewShape)
{
    struct Case {
        QPoint at;
        AreaKind kind;
        bool occupied;
        const char* what;
    };
    const std::vector<Case> cases = {
        {{32, 18}, AreaKind::OneCell, true, "on the one-cell element"},
        {{248, 18}, AreaKind::OneCell, true, "on the two-cell element's second cell"},
        {{320, 18}, AreaKind::OneCell, false, "empty cell"},
        {{392, 18}, AreaKind::OneCell, false, "empty cell under the cursor"},
        {{320, 222}, AreaKind::OneCell, true, "empty cell whose lower probe is on a label"},
        {{104, 18}, AreaKind::TwoCell, true, "second cell on the two-cell element"},
        {{320, 18}, AreaKind::TwoCell, false, "two empty cells"},
        {{320, 222}, AreaKind::TwoCell, true, "lower probe on a label"},
        {{102, 70}, AreaKind::Link, true, "on a link"},
        {{246, 70}, AreaKind::Link, true, "in the middle of a two-cell element"},
        {{174, 70}, AreaKind::Link, false, "a free gap"},
        {{174, 274}, AreaKind::Link, true, "its middle probe on a label"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(alankontrol(probe, c.at, c.kind), c.occupied) << c.what;
}

// The last argument 2 adds a probe one cell pitch of 72 to the right, while 0 tests the given
// point alone. From 470 the second probe falls at about 542, inside the element that spans 536 to
// 606.
TEST_F(CellTestsTest, FreeForPaste)
{
    EXPECT_TRUE(ObjeBosmu(probe, 320, 18, 0));
    EXPECT_TRUE(ObjeBosmu(probe, 400, 30, 0)) << "under the cursor";
    EXPECT_FALSE(ObjeBosmu(probe, 40, 30, 0));
    EXPECT_FALSE(ObjeBosmu(probe, 31, 30, 0)) << "the rail bar is found";
    EXPECT_TRUE(ObjeBosmu(probe, 320, 30, 2)) << "the second probe is on the cursor";
    EXPECT_FALSE(ObjeBosmu(probe, 470, 30, 2)) << "second cell on the element in cell 7";
    EXPECT_FALSE(ObjeBosmu(probe, 104, 30, 2)) << "second cell on the two-cell element";
    EXPECT_TRUE(ObjeBosmu(probe, 104, 30, 0)) << "kind 0 asks one cell only";
}

// The dragged shape does not block itself, so a two-cell element can move by one cell over its own
// old place: from 109 its second probe lands near 181, within its own 176 to 316. From 464 that
// probe reaches 536, the left edge of the element in cell 7, and the drop is refused.
TEST_F(CellTestsTest, DropTestAndItsCursor)
{
    struct Case {
        QPoint at;
        canvas::Shape* dragged;
        bool free;
        const char* what;
    };
    const std::vector<Case> cases = {
        {{-1, 50}, one, false, "left of the page"},
        {{50, -1}, one, false, "above the page"},
        {{37, 18}, one, true, "on its own bounds"},
        {{397, 18}, one, true, "on the cursor"},
        {{181, 18}, one, false, "on another element"},
        {{181, 18}, two, true, "two-cell on itself"},
        {{325, 18}, two, true, "two empty cells"},
        {{109, 18}, two, true, "second probe on itself"},
        {{464, 18}, two, false, "second probe on another element"},
        {{37, 18}, two, false, "first probe on another element"},
    };
    for (const Case& c : cases) {
        const DropTest r = TestNokta(probe, c.at.x(), c.at.y(), c.dragged);
        EXPECT_EQ(r.free, c.free) << c.what;
        // The mouse cursor has to agree with the verdict: a pointing hand where the drop is
        // allowed, the forbidden sign elsewhere.
        EXPECT_EQ(r.cursor, c.free ? Qt::PointingHandCursor : Qt::ForbiddenCursor) << c.what;
    }
}

} // namespace
