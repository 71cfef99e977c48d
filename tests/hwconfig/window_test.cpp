// The hardware window offscreen: rack columns, pages, the catalogue list, and edits made
// through the controls as a person makes them.

#include "HwFixture.h"
#include "hwconfig/ConfigGrid.h"
#include "hwconfig/Tfrm_konfig.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

#include <map>

using hwconfig::ConfigGrid;
using hwconfig::Tfrm_konfig;

namespace {

// Drives the hardware window with real mouse and key events, then checks both what the controls
// show and what the operand table holds. A test fills the rack with rackOf, if it needs one, and
// then calls open; a click on a rack column selects the module whose pages the later steps edit.
// Rows are counted with the header as row 0, so grid row 1 is channel 0. The editing helpers end
// in settle, which the next edit relies on to find its own editor and not the previous one.
class WindowTest : public testsupport::HwTest {
protected:
    std::unique_ptr<Tfrm_konfig> w;

    void open()
    {
        w = std::make_unique<Tfrm_konfig>(*dm, prompts);
        w->show();
    }
    // The CPU is in column 1 and slot n in column 2 * n + 1, so slot 2 is column 5. The cell's
    // rectangle is in viewport coordinates, which is why the click goes to the viewport and not to
    // the table.
    void clickRack(int column)
    {
        QTableWidget* rack = w->AdvStringGrid1;
        QTest::mouseClick(rack->viewport(), Qt::LeftButton, {}, rack->visualRect(rack->model()->index(1, column)).center());
    }
    void clickCatalogue(int row)
    {
        QTableWidget* list = w->AdvStringGrid2;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 1)).center());
    }
    // Column 3 of the list holds the model number, and each row must have an item there. The
    // result is -1 when the model is not listed, which gives clickCatalogue no row to click.
    int catalogueRow(int model)
    {
        for (int r = 0; r < w->AdvStringGrid2->rowCount(); ++r)
            if (w->AdvStringGrid2->item(r, 3)->text() == QString::number(model))
                return r;
        return -1;
    }
    // A cell that was never set has no item; it reads as empty text, the same as a cell that was
    // cleared.
    QString rackCell(int row, int column)
    {
        const QTableWidgetItem* it = w->AdvStringGrid1->item(row, column);
        return it ? it->text() : QString();
    }
    // A hidden tab keeps its index, so the numbers returned can be compared with the page
    // constants.
    std::vector<int> visiblePages()
    {
        std::vector<int> out;
        for (int p = 0; p < w->AdvOfficePager1->count(); ++p)
            if (w->AdvOfficePager1->isTabVisible(p))
                out.push_back(p);
        return out;
    }
    // Types `value` into a cell through its editor and presses Enter.
    void typeInto(ConfigGrid* grid, int row, int column, const QString& value)
    {
        grid->setFocus();
        grid->setCurrentCell(row, column);
        QTest::keyClick(grid, Qt::Key_F2);
        // A cell that cannot be edited opens no editor. The assertion then leaves only this
        // helper, and the calling test goes on.
        auto* editor = grid->findChild<QLineEdit*>("cellEditor");
        ASSERT_NE(editor, nullptr) << "no editor on " << row << "," << column;
        // The editor opens with the old value in it; selecting it all makes the typed text replace
        // it.
        editor->selectAll();
        QTest::keyClicks(editor, value);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
    // The value must be one of the texts offered: findText gives -1 for another, and the box would
    // then have no choice to commit.
    void chooseIn(ConfigGrid* grid, int row, int column, const QString& value)
    {
        grid->setFocus();
        grid->setCurrentCell(row, column);
        QTest::keyClick(grid, Qt::Key_F2);
        auto* box = grid->findChild<QComboBox*>("cellChoices");
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(box->findText(value));
        QTest::keyClick(box, Qt::Key_Return);
        settle();
    }
    // The view commits and closes an editor queued, and deletes it later.
    static void settle()
    {
        QCoreApplication::processEvents();
        // processEvents alone leaves deferred deletions waiting. Without this line the old editor
        // would still be a child of the grid, and findChild could return it for the next edit.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void clickCheck(ConfigGrid* grid, int row)
    {
        // The style is asked where it draws the check box, since a click in the middle of the cell
        // could miss it. Without HasCheckIndicator the style would reserve no room for a box.
        QStyleOptionViewItem opt;
        opt.initFrom(grid);
        opt.rect = grid->visualRect(grid->model()->index(row, grid->checkColumn));
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, grid);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
    }
};

TEST_F(WindowTest, RackColumnsPagesAndTheCatalogueList)
{
    rackOf({20, 5, 23});
    open();
    EXPECT_EQ(w->size(), QSize(994, 589));
    EXPECT_EQ(w->windowTitle(), dm->language.hint(core::TXT(314)));
    // Row 1 of a column is the module's name, row 2 its slot and row 3 its model number. The CPU
    // shows no slot.
    EXPECT_EQ(rackCell(1, 1), "PX-73R");
    EXPECT_EQ(rackCell(2, 1), "");
    EXPECT_EQ(rackCell(1, 3), "KTA75A");
    EXPECT_EQ(rackCell(2, 3), "1");
    EXPECT_EQ(rackCell(2, 5), "2");
    EXPECT_EQ(rackCell(3, 7), "23");
    EXPECT_EQ(rackCell(1, 9), "");
    EXPECT_FALSE(w->AdvStringGrid1->item(0, 1)->data(Qt::DecorationRole).value<QPixmap>().isNull());
    const int listed = w->AdvStringGrid2->rowCount();
    EXPECT_EQ(listed, 25);
    EXPECT_EQ(w->AdvStringGrid2->item(0, 0)->text(), "CPU Modül");
    EXPECT_EQ(w->AdvStringGrid2->item(9, 0)->text(), "Ext. Modül");

    clickRack(1);
    EXPECT_EQ(w->selectedModel(), 101);
    EXPECT_EQ(visiblePages(), std::vector<int>({0, 1, 2}));
    // One header row and the eight inputs of the CPU.
    EXPECT_EQ(w->grids[hwconfig::kDigitalInputs]->rowCount(), 1 + 8);
    EXPECT_EQ(w->AdvOfficePager1->currentIndex(), hwconfig::kNumeric);

    clickRack(3);
    EXPECT_EQ(visiblePages(), std::vector<int>({hwconfig::kAnalogInputs, hwconfig::kAnalogOutputs}));
    EXPECT_EQ(w->Label1->text(), "KTA75A Slot 1");
    EXPECT_EQ(w->grids[hwconfig::kAnalogInputs]->cell(1, 1), "0-10VDC");

    clickRack(9);   // an empty column
    EXPECT_FALSE(w->AdvPanel2->isVisible());

    w->hide();
    // Showing the window again must not list the catalogue a second time below the first.
    w->show();
    EXPECT_EQ(w->AdvStringGrid2->rowCount(), listed);
}

TEST_F(WindowTest, AnEmptyRackShowsNoModuleAndNoPage)
{
    // No rackOf comes first here, so the rack has not even a CPU.
    open();
    for (int c = 0; c < w->AdvStringGrid1->columnCount(); ++c)
        EXPECT_EQ(rackCell(1, c), "") << c;
    EXPECT_FALSE(w->AdvPanel2->isVisible());
    clickCatalogue(catalogueRow(5));
    QTest::mouseClick(w->AdvGlowButton1, Qt::LeftButton);   // an expansion needs a CPU first
    EXPECT_EQ(rackText(), QStringList());
    EXPECT_FALSE(state.projectModified);
}

TEST_F(WindowTest, AnAddAndARefusedEditThroughTheControls)
{
    rackOf({});
    open();
    clickCatalogue(catalogueRow(20));
    QTest::mouseClick(w->AdvGlowButton1, Qt::LeftButton);
    EXPECT_EQ(rackText(), QStringList({"101@0", "20@1"}));
    EXPECT_EQ(rackCell(1, 3), "KTA75A");

    clickRack(3);
    ConfigGrid* inputs = w->grids[hwconfig::kAnalogInputs];
    // The add has already marked the project as modified, so the flag is cleared before the edit
    // that must leave it alone.
    state.projectModified = false;
    prompts.expectMessage(text(599));
    // MI ends at 1023, so 1024 is the first address refused. The cell must then show the stored 0
    // again and not the text typed.
    typeInto(inputs, 1, 3, "1024");
    EXPECT_EQ(adres("2", 1, "50"), 0);
    EXPECT_FALSE(state.projectModified);
    EXPECT_EQ(inputs->cell(1, 3), "0");

    // The stored address is a number, and the cell is rewritten from it: "012" comes back as "12".
    typeInto(inputs, 1, 3, "012");
    EXPECT_EQ(adres("2", 1, "50"), 12);
    EXPECT_EQ(inputs->cell(1, 3), "12");
    EXPECT_TRUE(state.projectModified);

    chooseIn(inputs, 2, 1, "4-20mA");
    EXPECT_EQ(tip("2", 1, "51"), 22);
    // Column 9 opens only for the input just set to 4-20mA; input 0 in row 1 keeps its type and
    // stays locked there.
    EXPECT_TRUE(inputs->item(2, 9)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(inputs->item(1, 9)->flags() & Qt::ItemIsEditable);
}

TEST_F(WindowTest, ChannelTypeAndPidCheckBoxThroughTheControls)
{
    rackOf({23});
    open();
    clickRack(3);
    EXPECT_EQ(visiblePages(), std::vector<int>({hwconfig::kThermocouplePage}));
    // A module starts with index 1 of the revision selector, the second revision.
    EXPECT_EQ(w->AdvComboBox1->currentIndex(), 1);
    ConfigGrid* grid = w->grids[hwconfig::kThermocouplePage];
    EXPECT_EQ(grid->check(1), 0);
    chooseIn(grid, 1, 1, text(709));
    EXPECT_EQ(tip("3", 1, "60"), 20);
    EXPECT_EQ(grid->cell(1, 2), "MI");
    clickCheck(grid, 1);
    // Row 600 is the switch of the PID block of channel 0. It goes to 1 with the first click and
    // back to 0 with the second, and the PID page appears and goes with it.
    EXPECT_EQ(adres("3", 1, "600"), 1);
    EXPECT_TRUE(w->AdvOfficePager1->isTabVisible(hwconfig::kPid0));
    EXPECT_EQ(w->grids[hwconfig::kPid0]->cell(5, 3), "Modul 1/Ch 0 " + text(734));
    clickCheck(grid, 1);
    EXPECT_EQ(adres("3", 1, "600"), 0);
    EXPECT_FALSE(w->AdvOfficePager1->isTabVisible(hwconfig::kPid0));

    // The revision selector at index 0 shows 7 PID rows.
    w->AdvComboBox1->setCurrentIndex(0);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it itself.
    emit w->AdvComboBox1->activated(0);
    EXPECT_EQ(adres("3", 1, "100"), 0);
    clickCheck(grid, 1);
    EXPECT_TRUE(w->grids[hwconfig::kPid0]->isRowHidden(8));
    EXPECT_FALSE(w->grids[hwconfig::kPid0]->isRowHidden(7));
}

TEST_F(WindowTest, UniversalLoadCellAndPidPagesThroughTheControls)
{
    rackOf({28, 25});
    open();
    clickRack(3);
    EXPECT_EQ(visiblePages(), std::vector<int>({hwconfig::kUniversalPage}));
    ConfigGrid* channels = w->grids[hwconfig::kUniversalPage];
    EXPECT_EQ(channels->rowCount(), 1 + 4);
    chooseIn(channels, 1, 1, text(768));
    EXPECT_EQ(tip("7", 1, "60"), 1);
    state.projectModified = false;
    // With channel 0 on type text 768, text 709 is refused for channel 1. Its row keeps type 255,
    // which the grid shows as text 708.
    prompts.expectMessage(text(819));
    chooseIn(channels, 2, 1, text(709));
    EXPECT_EQ(tip("7", 1, "61"), 255);
    EXPECT_EQ(channels->cell(2, 1), text(708));
    EXPECT_FALSE(state.projectModified);

    clickCheck(channels, 1);
    ConfigGrid* pid = w->grids[hwconfig::kPid0];
    ASSERT_TRUE(w->AdvOfficePager1->isTabVisible(hwconfig::kPid0));
    EXPECT_FALSE(pid->isRowHidden(13));   // universal modules show all 13 parameters
    EXPECT_FALSE(pid->item(8, 3)->flags() & Qt::ItemIsEditable);
    // Parameter 8 is stored in row 608. As with an address, the leading zero is gone both from the
    // table and from the cell.
    typeInto(pid, 8, 2, "0100");
    EXPECT_EQ(adres("7", 1, "608"), 100);
    EXPECT_EQ(pid->cell(8, 2), "100");

    clickRack(5);
    EXPECT_EQ(visiblePages(), std::vector<int>({hwconfig::kLoadCellPage}));
    ConfigGrid* cells = w->grids[hwconfig::kLoadCellPage];
    EXPECT_EQ(cells->rowCount(), 1 + 2);
    chooseIn(cells, 2, 1, text(781));
    // Grid row 2 is channel 1, whose six rows start at 10 + 6 = 16. Row 16 is its switch and row
    // 17 holds the full load, 1000 at first.
    EXPECT_EQ(adres("5", 2, "16"), 1);
    EXPECT_EQ(cells->cell(2, 2), "1000");
    // A full load of 0 is refused with a message, and row 17 keeps its 1000.
    prompts.expectMessage(text(760));
    typeInto(cells, 2, 2, "0");
    EXPECT_EQ(adres("5", 2, "17"), 1000);
}

TEST_F(WindowTest, RemovalThroughTheControls)
{
    rackOf({5, 29});
    open();
    // The click selects the module that the button removes, so it has to come first.
    clickRack(3);
    prompts.expectQuestion(text(318), platform::Prompts::Answer::Ok);
    QTest::mouseClick(w->AdvGlowButton3, Qt::LeftButton);
    EXPECT_EQ(rackText(), QStringList({"101@0", "29@1"}));
    // Module 29 has moved from slot 2 to slot 1, so its name is now in column 3 and column 5 must
    // be cleared.
    EXPECT_EQ(rackCell(1, 3), "KTA31T");
    EXPECT_EQ(rackCell(1, 5), "");
}

TEST_F(WindowTest, ButtonsAndListKeepTheirPlaceWithAndWithoutAModulePage)
{
    rackOf({20});
    open();
    auto places = [this] {
        std::vector<QRect> out;
        for (QWidget* c : std::initializer_list<QWidget*>{w->AdvGlowButton2, w->AdvGlowButton1, w->AdvGlowButton3, w->AdvStringGrid2})
            out.push_back(QRect(c->mapTo(w.get(), QPoint(0, 0)), c->size()));
        return out;
    };
    clickRack(9);   // an empty column: no page
    ASSERT_FALSE(w->AdvPanel2->isVisible());
    const std::vector<QRect> without = places();
    EXPECT_LT(without[0].left(), 20);   // on the left edge, where the layout puts the panel
    for (int column : {1, 3, 9}) {
        clickRack(column);
        EXPECT_EQ(w->AdvPanel2->isVisible(), column != 9) << column;
        EXPECT_EQ(places(), without) << column;
    }
}

TEST_F(WindowTest, TheSelectedRackColumnStaysAfterAddRemoveAndReopen)
{
    rackOf({20, 5});
    open();
    clickRack(3);
    ASSERT_EQ(w->selectedModel(), 20);
    ASSERT_TRUE(w->AdvPanel2->isVisible());

    clickCatalogue(catalogueRow(29));
    QTest::mouseClick(w->AdvGlowButton1, Qt::LeftButton);
    EXPECT_EQ(rackText(), QStringList({"101@0", "20@1", "5@2", "29@3"}));
    EXPECT_EQ(w->AdvStringGrid1->currentColumn(), 3);
    EXPECT_EQ(w->Label1->text(), "KTA75A Slot 1");
    EXPECT_EQ(visiblePages(), std::vector<int>({hwconfig::kAnalogInputs, hwconfig::kAnalogOutputs}));

    w->hide();
    w->show();
    EXPECT_EQ(w->AdvStringGrid1->currentColumn(), 3);
    EXPECT_TRUE(w->AdvPanel2->isVisible());
    EXPECT_EQ(visiblePages(), std::vector<int>({hwconfig::kAnalogInputs, hwconfig::kAnalogOutputs}));

    // Removed: the column stays, and shows the module that moved into it.
    prompts.expectQuestion(text(318), platform::Prompts::Answer::Ok);
    QTest::mouseClick(w->AdvGlowButton3, Qt::LeftButton);
    EXPECT_EQ(rackText(), QStringList({"101@0", "5@1", "29@2"}));
    EXPECT_EQ(w->AdvStringGrid1->currentColumn(), 3);
    EXPECT_EQ(w->selectedModel(), 5);
    EXPECT_TRUE(w->AdvPanel2->isVisible());
    EXPECT_EQ(w->Label1->text(), rackCell(1, 3) + " Slot 1");
}

TEST_F(WindowTest, ACpuChoiceOrChangeTellsTheLadder)
{
    std::map<QString, QString> told;
    dm->operandLabelChanged = [&](const QString& area, const QString& address, const QString& text) {
        told[area + " " + address] = text;
    };
    open();
    clickCatalogue(catalogueRow(107));
    QTest::mouseClick(w->AdvGlowButton1, Qt::LeftButton);
    ASSERT_EQ(rackText(), QStringList({"107@0"}));
    ASSERT_TRUE(told.count("IP 3"));
    EXPECT_EQ(told["IP 3"], label("IP", 3));
    EXPECT_EQ(told["IP 3"], text(5034));
    EXPECT_EQ(told["SB 47"], label("SB", 47));

    // A change to a CPU without SB 47 blanks it, and the ladder hears of both.
    told.clear();
    clickCatalogue(catalogueRow(105));
    QTest::mouseClick(w->AdvGlowButton1, Qt::LeftButton);
    ASSERT_EQ(rackText(), QStringList({"105@0"}));
    EXPECT_EQ(told["SB 47"], " ");
    EXPECT_EQ(told["QP 7"], " ");
    EXPECT_EQ(told["QP 5"], text(5056));
    for (const auto& [key, value] : told) {
        const QStringList parts = key.split(' ');
        EXPECT_EQ(value, label(parts[0], parts[1].toInt())) << key.toStdString();
    }
    dm->operandLabelChanged = nullptr;
}

} // namespace
