/*
 * Follows build errors from the list that collects them to the grid that shows them.
 * compilerhatagoster looks up each listed KId in the project database and turns it into a
 * BuildErrorRow with subprogram, ladder row, instruction, message and place; BuildErrorGrid then
 * displays these rows and hands back the selected one, so that a jump can find the element. An
 * error may outlive its element, and its row must still appear. The grid needs compilemesajinit
 * before setErrorRows, since that call empties it and writes the headers.
 */
#include "BuildFixture.h"
#include "compiler/BuildErrorGrid.h"
#include "compiler/BuildErrors.h"

#include <QHeaderView>

#include <gtest/gtest.h>

using namespace testsupport;
using namespace compiler;

namespace {

TEST(BuildErrorList, KeepsTheFirst201InOrder)
{
    BuildErrorList list;
    EXPECT_TRUE(list.empty());
    // Entries 201 to 204 are refused with false and displace nothing, so the last KId stays 200.
    for (int i = 0; i < 205; ++i)
        EXPECT_EQ(list.add(2, i, QString::number(i)), i < BuildErrorList::kCapacity);
    ASSERT_EQ(list.count(), 201);
    EXPECT_EQ(list.entries().front().KId, 0);
    EXPECT_EQ(list.entries().back().KId, 200);
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST(LadderRow, CountsRowsOf102FromOne)
{
    // A y of 0 lies above the first row's 18 and still counts as row 1; 120 is 18 + 102, the start
    // of row 2.
    EXPECT_EQ(ladderRowOf(0), 1);
    EXPECT_EQ(ladderRowOf(18), 1);
    EXPECT_EQ(ladderRowOf(120), 2);
    EXPECT_EQ(ladderRowOf(18 + 102 * 41), 42); // the row that a division by 100 shows as 43
}

class ErrorGridTest : public BuildTest {
protected:
    int pumps = -1;
    BuildErrorList errors;

    void SetUp() override
    {
        BuildTest::SetUp();
        pumps = addSubprogram(QStringLiteral("Pumps"), 1);
        put(10, NO, 2, 0);          // main, row 1
        put(11, OUT, 4, 1, pumps);  // Pumps, row 2
        put(12, TON, 1, 41, pumps); // Pumps, row 42
        // The errors are not in KId order, so a result sorted by element would fail; 999 has no
        // element at all.
        errors.add(2, 11, QStringLiteral("second"));
        errors.add(1, 12, QStringLiteral("third"));
        errors.add(2, 10, QStringLiteral("first"));
        errors.add(2, 999, QStringLiteral("gone"));
    }
};

TEST_F(ErrorGridTest, RowsFollowTheListWithTheElementsPlaces)
{
    const QList<BuildErrorRow> rows = compilerhatagoster(dm->D1, dm->s1, dm->language, errors);
    ASSERT_EQ(rows.size(), 4);
    const QString mainName = dm->D1.scalar(QStringLiteral("SELECT LayerAd FROM Layerlist WHERE KeyID=?"), {mainKey}).toString();
    auto cols = [](const BuildErrorRow& r) {
        QStringList c;
        for (int i = 0; i < BuildErrorRow::kColumns; ++i)
            c << r.column(i);
        return c;
    };
    // Places are pixels: cell 4 gives 32 + 72 * 4 = 320 and the second row 18 + 102 = 120. The
    // last column is the layer index, not the page key held in pumps.
    EXPECT_EQ(cols(rows[0]), (QStringList{"1", "Pumps", "2", dm->language.hint(core::TXT(2026)), "second", "320", "120", "1"}));
    EXPECT_EQ(cols(rows[1]), (QStringList{"2", "Pumps", "42", dm->language.hint(core::TXT(2030)), "third", "104",
                                          QString::number(18 + 102 * 41), "1"}));
    EXPECT_EQ(cols(rows[2]), (QStringList{"3", mainName, "1", dm->language.hint(core::TXT(2002)), "first", "176", "18", "0"}));
    EXPECT_FALSE(rows[0].instruction.isEmpty());
    // An element that is gone keeps its number and message only.
    EXPECT_EQ(cols(rows[3]), (QStringList{"4", "", "", "", "gone", "", "", ""}));
}

TEST_F(ErrorGridTest, GridResetsAndGivesTheSelectedRowsPlace)
{
    BuildErrorGrid grid;
    grid.compilemesajinit(dm->language);
    grid.setErrorRows(compilerhatagoster(dm->D1, dm->s1, dm->language, errors));
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.objectName(), QStringLiteral("AdvStringGrid1"));
    EXPECT_EQ(grid.horizontalHeaderItem(4)->text(), dm->language.caption(core::TXT(433)));
    // Columns 5 to 7 carry Kx, Ky and the layer index for the jump, out of the user's sight.
    for (int c = 5; c < 8; ++c)
        EXPECT_TRUE(grid.isColumnHidden(c));

    // No row selected: no row to jump to.
    grid.clearSelection();
    // In Qt, clearing the selection leaves the current cell in place, so that is reset too.
    grid.setCurrentCell(-1, -1);
    EXPECT_FALSE(grid.selectedErrorRow());

    // The selected row gives the jump its subprogram and place.
    grid.selectRow(1);
    const std::optional<BuildErrorRow> selected = grid.selectedErrorRow();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->Layerindex, QStringLiteral("1"));
    EXPECT_EQ(selected->Kx, QStringLiteral("104"));
    EXPECT_EQ(selected->Ky, QString::number(18 + 102 * 41));

    // The row of an element that is gone has no place.
    grid.selectRow(3);
    // A row is returned even without a place, so a caller must check Layerindex before it jumps.
    ASSERT_TRUE(grid.selectedErrorRow());
    EXPECT_TRUE(grid.selectedErrorRow()->Layerindex.isEmpty());

    // A new build starts from the header alone, in the current language.
    dm->language.select(dm->lng, 1);
    grid.compilemesajinit(dm->language);
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), dm->language.caption(core::TXT(430)));
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QStringLiteral("Alt program"));
    for (int c = 5; c < 8; ++c)
        EXPECT_TRUE(grid.isColumnHidden(c));
}

TEST_F(ErrorGridTest, ProgramduzeltRemovesOnlyEmptyElementsAndLeavesTheFlag)
{
    put(13, 0, 0, 3);
    // Cleared after put, so that a true value at the end could come only from programduzelt.
    state.projectModified = false;
    programduzelt(dm->D1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE KTipID=0")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout")), 3);
    EXPECT_FALSE(state.projectModified);
}

} // namespace
