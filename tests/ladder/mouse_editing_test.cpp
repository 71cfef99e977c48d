// Moving elements and links with the mouse, the drop checks, and clicks while online.

#include "InsertionFixture.h"

using ladder::TSCDKontak;

namespace {

class MouseEditingTest : public testsupport::InsertionTest {
protected:
    int kx(int KId) { return count(QStringLiteral("SELECT Kx FROM KontakLayout WHERE KId = ?"), {KId}); }
    // A contact at column c of row 0 with operand IP n.
    int contact(int c, int n)
    {
        dialog.answer(QStringLiteral("IP"), QString::number(n));
        draw(1, cell(c));
        return lastKId();
    }
};

} // namespace

TEST_F(MouseEditingTest, ADragIsStoredWhenTheCellIsFreeAndPutBackWhenItIsNot)
{
    const int a = contact(0, 1);
    const int b = contact(2, 2);

    dragTo(cell(0), cell(4));
    EXPECT_EQ(kx(a), cellX(4));
    EXPECT_EQ(shapeOfKId(0, a)->Left(), cellX(4));

    // Onto the occupied cell: back where it was, nothing stored.
    state.projectModified = false;
    dragTo(cell(4), cell(2));
    EXPECT_EQ(shapeOfKId(0, a)->Left(), cellX(4));
    EXPECT_EQ(kx(a), cellX(4));
    EXPECT_EQ(kx(b), cellX(2));
    EXPECT_FALSE(state.projectModified);

    // To the next row: the row and the label the element belongs to are stored.
    dragTo(cell(4), cell(4, 1));
    EXPECT_EQ(ky(a), 120);
    EXPECT_EQ(count(QStringLiteral("SELECT KnetNo FROM KontakLayout WHERE KId = ?"), {a}), mainLabel);
}

TEST_F(MouseEditingTest, ABoxPressedOnItsSecondCellFollowsThePointerLessOneCell)
{
    dialog.answer(QStringLiteral("MI"), QStringLiteral("1"));
    dialog.answer(QStringLiteral("MI"), QStringLiteral("2"));
    dialog.answer(QStringLiteral("MI"), QStringLiteral("3"));
    draw(4, cell(0));
    const int box = lastKId();
    ASSERT_EQ(kx(box), cellX(0));

    dragTo(QPointF(cellX(1) + 30, 60), QPointF(cellX(5) + 30, 60));
    EXPECT_TRUE(editing->grabbedRight());
    EXPECT_EQ(kx(box), cellX(4));

    // A box is never clamped past the page: the pointer on the last column puts it on the
    // last two.
    dragTo(QPointF(cellX(5) + 30, 60), QPointF(715, 60));
    EXPECT_EQ(kx(box), cellX(7));
    EXPECT_EQ(shapeOfKId(0, box)->Right(), cellX(7) + 140);
}

TEST_F(MouseEditingTest, ABoxIsNotDroppedWhereALinkCrossesBetweenItsCells)
{
    dialog.answer(QStringLiteral("MI"), QStringLiteral("1"));
    dialog.answer(QStringLiteral("MI"), QStringLiteral("2"));
    dialog.answer(QStringLiteral("MI"), QStringLiteral("3"));
    draw(4, cell(0, 1));
    const int box = lastKId();
    // A link in the gap left of column 5, from row 0 down into row 1.
    draw(5, QPointF(cellX(5) - 2, 60));
    const int link = lastKId();
    ASSERT_EQ(kx(link), cellX(5) - 2);

    dragTo(QPointF(cellX(0) + 20, 160), QPointF(cellX(4) + 20, 160));
    EXPECT_EQ(kx(box), cellX(0));
    EXPECT_EQ(shapeOfKId(0, box)->Left(), cellX(0));
}

TEST_F(MouseEditingTest, AClickOnASelectedLinkStoresItAgainAndMovesItDownFromItsLowerPart)
{
    draw(5, QPointF(cellX(3) - 2, 60));
    const int link = lastKId();
    ASSERT_EQ(ky(link), 70);

    state.projectModified = false;
    click(QPointF(cellX(3) - 2, 75));
    EXPECT_EQ(ky(link), 70);
    EXPECT_TRUE(state.projectModified);

    click(QPointF(cellX(3) - 2, 70 + 80));
    EXPECT_EQ(ky(link), 172);
    EXPECT_EQ(shapeOfKId(0, link)->Top(), 172);
}

TEST_F(MouseEditingTest, SeveralSelectedShapesAreNotMovedAndAClickStillChangesTheSelection)
{
    const int a = contact(0, 1);
    const int b = contact(1, 2);
    view.selectOnly(shapeOfKId(0, a));
    view.addToSelection(shapeOfKId(0, b));

    dragTo(cell(0), cell(5));
    EXPECT_EQ(kx(a), cellX(0));
    EXPECT_EQ(kx(b), cellX(1));
    EXPECT_EQ(shapeOfKId(0, a)->Left(), cellX(0));

    // A click on one of them selects it alone, and it can be dragged again.
    QTest::mousePress(vp(), Qt::LeftButton, {}, at(cell(5).x(), cell(5).y()));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, at(cell(5).x(), cell(5).y()));
    click(cell(1));
    ASSERT_EQ(view.selectionCount(), 1);
    EXPECT_EQ(view.selectedShape(0), shapeOfKId(0, b));
    dragTo(cell(1), cell(6));
    EXPECT_EQ(kx(b), cellX(6));
}

TEST_F(MouseEditingTest, WhileOnlineAClickOnABoxOpensTheValueEditorAndMovesNothing)
{
    dialog.answer(QStringLiteral("MB"), QStringLiteral("7"));
    draw(1, cell(0));
    const int mb = lastKId();
    dialog.answer(QStringLiteral("MI"), QStringLiteral("1"));
    dialog.answer(QStringLiteral("#"), QStringLiteral("5"));
    dialog.cancel();
    draw(4, cell(2));

    std::vector<ladder::ValueEditRequest> opened;
    editing->hooks.valueEditor = [&](const ladder::ValueEditRequest& r) { opened.push_back(r); };
    editing->hooks.linkButtonDown = [] { return true; };
    state.onlineLink = true;

    click(QPointF(cellX(0) + 20, 18 + 10)); // MB 7
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].Opr, QStringLiteral("MB"));
    EXPECT_EQ(opened[0].address, 7);
    EXPECT_EQ(opened[0].Oprid, 5);
    EXPECT_TRUE(opened[0].overLink);

    click(QPointF(cellX(2) + 10, 18 + 10));      // the constant 5
    click(QPointF(cellX(2) + 10, 18 + 65 + 10)); // the box not entered ("??")
    EXPECT_EQ(opened.size(), 1u);

    dragTo(cell(0), cell(5));
    EXPECT_EQ(kx(mb), cellX(0));
    doubleClick(QPointF(cellX(0) + 20, 18 + 10)); // no dialog while online
}

TEST_F(MouseEditingTest, ARubberBandAroundOneElementSelectsItAndMovesNothing)
{
    const int a = contact(2, 1); // x 176
    dialog.answer(QStringLiteral("IP"), QStringLiteral("2"));
    draw(1, cell(4, 1));
    const int b = lastKId(); // (320, 120)
    const QString cells = QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM KontakLayout GROUP BY KPageNo, Kx, Ky "
                                         "HAVING count(*) > 1)");

    // The band starts on nothing left of the contact and is released over a free cell, then
    // over the occupied one; it encloses the contact only.
    const struct {
        const char* name;
        QPointF release;
    } cases[] = {{"released over a free cell", QPointF(260, 125)}, {"released over an occupied cell", QPointF(330, 125)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.projectModified = false;
        dragTo(QPointF(172, 16), c.release);
        ASSERT_EQ(view.selectionCount(), 1);
        EXPECT_EQ(view.selectedShape(0), shapeOfKId(0, a));
        EXPECT_EQ(shapeOfKId(0, a)->bounds(), (canvas::Bounds{176, 18, 246, 118}));
        EXPECT_EQ(shapeOfKId(0, b)->bounds(), (canvas::Bounds{320, 120, 390, 220}));
        EXPECT_EQ(kx(a), 176);
        EXPECT_EQ(ky(a), 18);
        EXPECT_EQ(kx(b), 320);
        EXPECT_EQ(ky(b), 120);
        EXPECT_EQ(count(cells), 0);
        EXPECT_FALSE(state.projectModified);
        EXPECT_EQ(view.shapeAt(QPointF(181, 23)), shapeOfKId(0, a)); // its cell still looks taken
    }

    // A press on the banded element and a drag still move it.
    dragTo(cell(2), cell(6));
    EXPECT_EQ(kx(a), cellX(6));
}

TEST_F(MouseEditingTest, ADropOnTheRowAboveALabelIsRefusedWithTheReason)
{
    const int a = contact(2, 1);
    ASSERT_GT(dm->DBNetworkekle(306, mainKey, 1, QStringLiteral("Third")), 0);
    ASSERT_TRUE(reload());
    prompts.expectMessage(text(5310));
    dragTo(cell(2), cell(2, 2)); // row 2 ends under the band at 306
    EXPECT_EQ(prompts.remaining(), 0);
    EXPECT_EQ(ky(a), 18);
    EXPECT_EQ(shapeOfKId(0, a)->Top(), 18);
    dragTo(cell(2), cell(2, 1));
    EXPECT_EQ(ky(a), 120);
}
