/*
 * Checks the arithmetic that turns a point on the ladder page into a grid position. Talg snaps a
 * point according to a SnapKind, and most tests feed it tables of input and expected output
 * through expectSnaps, with points on both sides of each boundary. Clicks outside the page pass
 * through clampClickToPage first, because snapping alone would leave them at negative positions.
 * The remaining tests check that snapped points stay put and that the column limit holds.
 */
#include "ladder/LadderGrid.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ladder;

namespace {

struct SnapCase {
    QPoint in;
    QPoint out;
};

// The kind and the input point are added to a failure, since one call covers many cases.
void expectSnaps(SnapKind kind, const std::vector<SnapCase>& cases)
{
    for (const SnapCase& c : cases)
        EXPECT_EQ(Talg(c.in, kind), c.out) << "kind " << int(kind) << " (" << c.in.x() << ", " << c.in.y() << ")";
}

// A cell's corner is 32 + 72 * column and 18 + 102 * row with integer division. For (175, 221),
// 143 / 72 and 203 / 102 both give 1, hence (104, 120).
TEST(GridTest, CellSnapGoesToTheCellsTopLeftCorner)
{
    const std::vector<SnapCase> cases = {
        {{0, 0}, {32, 18}},
        {{31, 17}, {32, 18}},
        {{100, 100}, {32, 18}},
        {{103, 119}, {32, 18}},   // last point of cell 0, row 0
        {{104, 120}, {104, 120}}, // first point of cell 1, row 1
        {{175, 221}, {104, 120}},
        {{650, 300}, {608, 222}},
        {{-39, -83}, {32, 18}},   // truncation toward zero keeps these in the first cell
        {{-40, -84}, {-40, -84}}, // ... and not these: see clampClickToPage
    };
    expectSnaps(SnapKind::OneCell, cases);
    expectSnaps(SnapKind::TwoCell, cases);
}

// Links snap to x = 102 + 72n and y = 70 + 102n. Going down, the change comes between y 149 and
// 150: 149 still gives 70, 150 gives 172.
TEST(GridTest, LinkSnapGoesToAGapAndTheStubHeight)
{
    expectSnaps(SnapKind::Link, {
        {{0, 0}, {102, 70}},
        {{32, 69}, {102, 70}},
        {{102, 70}, {102, 70}},
        {{104, 119}, {102, 70}}, // two pixels right of the gap still go to it
        {{100, 149}, {102, 70}},
        {{105, 120}, {174, 70}}, // three pixels right go to the next gap
        {{150, 150}, {174, 172}},
        {{174, 172}, {174, 172}},
        {{176, 251}, {174, 172}},
        {{177, 252}, {246, 274}},
    });
}

// The x is ignored and becomes 1, while y drops to a multiple of 102: 305 gives 204.
TEST(GridTest, LabelSnapGoesToTheRowsLabelSlot)
{
    expectSnaps(SnapKind::Label, {
        {{500, 101}, {1, 0}},
        {{500, 102}, {1, 102}},
        {{0, 305}, {1, 204}},
    });
}

TEST(GridTest, OtherKindsLeaveThePointAlone)
{
    EXPECT_EQ(Talg({123, 456}, static_cast<SnapKind>(0)), QPoint(123, 456));
    EXPECT_EQ(Talg({123, 456}, static_cast<SnapKind>(5)), QPoint(123, 456));
}

// Snapping must be repeatable: a stored position that is snapped again may not drift.
TEST(GridTest, SnappedPositionsStayWhereTheyAre)
{
    for (int c = 0; c < CellsPerRow; ++c) {
        for (int k = 0; k <= 20; ++k) {
            const QPoint cell(XOrigin + CellPitch * c, LabelOffset + RowPitch * k);
            EXPECT_EQ(Talg(cell, SnapKind::OneCell), cell);
            EXPECT_EQ(Talg(cell, SnapKind::TwoCell), cell);
            // Links snap to the gaps right of cell 0 onwards (x = 102, 174, ...).
            const QPoint link(XOrigin + CellWidth + CellPitch * c, 70 + RowPitch * k);
            EXPECT_EQ(Talg(link, SnapKind::Link), link);
            const QPoint label(1, RowPitch * k);
            EXPECT_EQ(Talg(label, SnapKind::Label), label);
        }
    }
}

TEST(GridTest, ConstantsAndColumnLimit)
{
    EXPECT_EQ(CellPitch, 72);
    EXPECT_EQ(RowPitch, 102);
    EXPECT_EQ(ColumnLimit, 648);
    EXPECT_EQ(NetOffsetVer(0), 18);
    EXPECT_EQ(NetOffsetVer(12345), 18);
    EXPECT_TRUE(columnAccepted(608)); // the last cell
    EXPECT_TRUE(columnAccepted(648));
    EXPECT_FALSE(columnAccepted(649));
    // 680 is one pitch beyond the last cell at 608, the position a click past the last column
    // snaps to.
    EXPECT_FALSE(columnAccepted(680));
}

TEST(GridTest, ClicksLeftOfThePageLandInTheFirstColumn)
{
    struct Case {
        QPointF click;
        QPoint cell;
    };
    const std::vector<Case> cases = {
        {{-300, 50}, {32, 18}},
        {{-40, 50}, {32, 18}},
        {{-0.4, 150}, {32, 120}},
        {{10, -200}, {32, 18}},
        {{110, 150}, {104, 120}}, // on the page: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(Talg(clampClickToPage(c.click), SnapKind::OneCell), c.cell) << c.click.x() << ", " << c.click.y();
    // Clicks are rounded to the nearest pixel, not cut off.
    EXPECT_EQ(clampClickToPage({99.6, 20.4}), QPoint(100, 20));
}

} // namespace
