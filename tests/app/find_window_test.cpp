// Find, find and replace and the subprogram files through the main window: the actions and
// their help topics, the results list on the first message page, its clicks, and the
// subprogram menu.

#include "WindowFixture.h"
#include "ladder/Find.h"
#include "ladder/FindReplace.h"
#include "ladder/LadderEditor.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Runs the find and replace dialogs of the main window against elements written straight into the
// project tables. The fixture makes a project with two subprograms, keeps the key of each and goes
// back to the first. One test follows a search from the dialog to the results list and from a
// click in the list to the canvas. The other checks shortcuts, texts and help topics, then
// replaces an operand and reads the changed row back.
class FindWindowTest : public testsupport::WindowTest {
protected:
    int mainKey = 0;
    int subKey = 0;

    void SetUp() override
    {
        WindowTest::SetUp();
        prompts.expectSaveFile(home.file(QStringLiteral("find.vrp")));
        form->ActYeniProjeExecute();
        form->frame().AdvOfficePager1->setCurrentIndex(MainFrame::EditorPage);
        mainKey = form->PanEkran->layer(0)->keyId();
        prompts.expectInput(QString(), QStringLiteral("Other"));
        form->Layerekle();
        subKey = form->PanEkran->layer(1)->keyId();
        // Back to the first subprogram, so that a later move to layer 1 can only come from the
        // click in the results list.
        form->editor().switchToLayer(0, false);
    }

    // Stores one element and its operand and returns its key. Rows count from 1 and are 102 high,
    // starting at 18: row 9 gives 8 * 102 + 18 = 834. The x values used here follow 32 + 72 per
    // column, so 176 is column 2. Nothing is drawn by this helper; a test that needs the editor to
    // know the element calls projeyukle afterwards.
    int element(int key, int x, int row, const QString& opr, const QString& adres)
    {
        const int KId = dm->YeniKyt(key, 0, 2, x, (row - 1) * 102 + 18);
        dm->D1.exec(QStringLiteral("UPDATE KontakParList SET Opr = ?, AdresStr = ?, Oprid = 5 WHERE KeyKontId = ?"),
                    {opr, adres, KId});
        return KId;
    }
};

} // namespace

TEST_F(FindWindowTest, TheSearchFillsTheListAndAClickShowsTheElement)
{
    element(subKey, 176, 9, "MB", "3");
    element(mainKey, 32, 6, "MB", "3");
    element(mainKey, 104, 2, "MB", "3");

    ladder::Tfrm_find& dialog = form->frm_find();
    dialog.prepareShow();
    ASSERT_GT(dialog.areaBox->count(), 10);
    dm->D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET DESCRIPTION = ? WHERE CPUMODEL = '1' AND OPR = 'MB' AND ADRES = ?"),
                {QStringLiteral("Pump on"), 3});
    dm->D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET DESCRIPTION = ? WHERE CPUMODEL = '1' AND OPR = 'MB' AND ADRES = ?"),
                {QStringLiteral("First bit"), 0});
    dialog.areaBox->setCurrentText(QStringLiteral("MB"));
    dialog.addressEdit->setText(QStringLiteral("X"));
    dialog.refreshDescription();
    EXPECT_EQ(dialog.descriptionEdit->text(), QStringLiteral("First bit"));   // not a number: address 0
    dialog.addressEdit->setText(QStringLiteral("3"));
    dialog.refreshDescription();
    EXPECT_EQ(dialog.descriptionEdit->text(), QStringLiteral("Pump on"));
    dialog.runFind();

    ladder::FindResultsGrid* list = form->AdvMesajlar;
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->text(0, 1), QStringLiteral("2"));
    EXPECT_EQ(list->text(2, 0), QStringLiteral("Other"));
    QTabWidget* pages = form->frame().AdvOfficePager2;
    EXPECT_EQ(pages->currentWidget(), form->frame().AdvOfficePage5);
    EXPECT_EQ(pages->tabText(pages->indexOf(form->frame().AdvOfficePage5)), "MB[3" + text(771) + "3");
    EXPECT_EQ(qRound(form->editor().AnaScroll->Top()), 5 * 102 + 18);   // the first hit below the cursor, in storage order

    form->AdvMesajlarClickCell(-1, 0);   // the header
    EXPECT_EQ(form->PanEkran->activeLayerIndex(), 0);
    form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(0));
    form->AdvMesajlarClickCell(2, 1);
    EXPECT_EQ(form->PanEkran->activeLayerIndex(), 1);
    EXPECT_TRUE(form->Label1->text().endsWith(QStringLiteral("Other")));
    EXPECT_EQ(qRound(form->editor().AnaScroll->Left()), 176);
    // The tree shows the subprogram jumped to, and the element's row is in the view whole.
    EXPECT_EQ(form->TreeView1->currentItem(), form->TreeView1->topLevelItem(1));
    const int Ky = 8 * 102 + 18;
    const QRectF visible = form->PanEkran->mapToScene(form->PanEkran->viewport()->rect()).boundingRect();
    EXPECT_LE(visible.top(), Ky);
    EXPECT_GE(visible.bottom(), Ky + 100);

    // Nothing found: 267, the list empty.
    prompts.expectMessage(text(267));
    dialog.addressEdit->setText(QStringLiteral("4"));
    dialog.runFind();
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_F(FindWindowTest, ActionsKeysMenuAndHelpTopics)
{
    EXPECT_EQ(form->Act_Find->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(form->AcrReplace->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(form->Act_Find->text(), text(265));
    EXPECT_EQ(form->AcrReplace->text(), text(537));
    const QList<QAction*> items = form->subprogramButton->menu()->actions();
    EXPECT_TRUE(items.contains(form->ACTImport));
    EXPECT_TRUE(items.contains(form->ACTExport));
    EXPECT_EQ(form->ACTImport->text(), text(373));
    EXPECT_EQ(form->ACTExport->text(), text(372));

    form->helpGate().setHelpFile(home.file(QStringLiteral("help.chm")));
    QFile f(home.file(QStringLiteral("help.chm")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    for (QAction* a : {form->Act_Find, form->AcrReplace, form->ACTImport, form->ACTExport}) {
        // Help mode is entered again for each action, as one command uses it up. The topics below
        // are expected in the order of this list.
        form->helpGate().enterHelpMode();
        a->trigger();   // shows the topic only
    }
    ASSERT_EQ(shell.calls().size(), 4);
    EXPECT_EQ(shell.calls().at(0).topic, 1020);
    EXPECT_EQ(shell.calls().at(1).topic, 1021);
    EXPECT_EQ(shell.calls().at(2).topic, 1002);
    EXPECT_EQ(shell.calls().at(3).topic, 1003);

    // While the link runs, replace still works on the rows.
    state.onlineLink = true;
    const int KId = element(mainKey, 32, 1, "MB", "3");
    // The element went straight into the tables, so the editor loads again before the replace
    // runs.
    form->editor().projeyukle();
    ladder::Tfrm_findreplace& dialog = form->frm_findreplace();
    dialog.prepareShow();
    EXPECT_EQ(dialog.findAreaBox->currentText(), QStringLiteral("MI"));
    EXPECT_EQ(dialog.replaceAddressEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.replaceAreaBox->count(), 4);   // MI offers MI, TV, SI, MW
    EXPECT_EQ(dialog.replaceAreaBox->currentText(), QStringLiteral("MI"));
    dialog.findAreaBox->setEditText(QStringLiteral("MB"));
    dialog.findAddressEdit->setText(QStringLiteral("X"));
    dialog.refreshDescriptions();
    EXPECT_TRUE(dialog.findDescriptionEdit->text().isEmpty());   // not a number: no description
    dialog.findAreaBox->setEditText(QStringLiteral("MB"));
    dialog.findAddressEdit->setText(QStringLiteral("3"));
    dialog.replaceAreaBox->setEditText(QStringLiteral("SB"));
    dialog.replaceAddressEdit->setText(QStringLiteral("4"));
    // The message ends with the number of replaced operands, here the single MB 3 stored above.
    prompts.expectMessage(text(543) + QStringLiteral("1"));
    dialog.degistir();
    // The key is part of the query, so the same row must have been changed, not removed and
    // written anew.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId = ? AND Opr = 'SB' AND AdresStr = '4'"), {KId}), 1);
    state.onlineLink = false;
}
