// The editor on the main window: project tree, status label, operand page and the load.

#include "WindowFixture.h"
#include "app/TForm1.h"
#include "ladder/LadderEditor.h"
#include "ladder/OperandTablePage.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/clock/Clock.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/shell/Shell.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Checks what the main window shows once a project has been made and loaded, and what is left of
// it when a load fails. The fixture makes a new project before each test and keeps the tab widget
// whose pages the tests ask about. The first test reads the tree, canvas, labels and operand
// table, then adds a subprogram through its action. The second breaks the project database and
// loads again. Widgets are looked up by object name, so the names in the form and here must stay
// the same.
class EditorWindowTest : public testsupport::WindowTest {
protected:
    QTabWidget* pages = nullptr;

    void SetUp() override
    {
        // The base set-up comes first, since the lines after it already use form, home and state.
        WindowTest::SetUp();
        pages = form->findChild<QTabWidget*>(QStringLiteral("AdvOfficePager1"));
        state.projectPath = home.file(QStringLiteral("p.vrp"));
        ASSERT_TRUE(form->YeniProjeYap(state.projectPath));
    }

};

} // namespace

TEST_F(EditorWindowTest, ANewProjectShowsItsFirstSubprogramAndOperands)
{
    auto* tree = form->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    auto* canvas = form->findChild<canvas::DrawingCanvas*>(QStringLiteral("PanEkran"));
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("<0>") + text(234));
    // The selection is on the first child of the subprogram's node, not on the node itself.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0)->child(0));
    // One subprogram in the tree but two layers: the second is spare. The subprogram added at the
    // end becomes active at index 1.
    EXPECT_EQ(canvas->layerCount(), 2);
    EXPECT_NE(form->editor().AnaScroll, nullptr);
    EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("Label1"))->text().endsWith(text(234)));
    EXPECT_TRUE(pages->isTabEnabled(MainFrame::EditorPage));
    EXPECT_EQ(pages->currentIndex(), int(MainFrame::EditorPage));
    EXPECT_FALSE(form->findChild<QFrame*>(QStringLiteral("progressPanel"))->isVisible());
    EXPECT_EQ(form->findChild<QToolButton*>(QStringLiteral("subprogramButton"))->text(), text(497));
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("Act_Network_ekle"))->text(), text(187));

    // The operand page is on page 3 and was filled by the load.
    auto* operands = form->findChild<QTableView*>(QStringLiteral("DBAdvGrid1"));
    ASSERT_NE(operands, nullptr);
    EXPECT_TRUE(form->frame().AdvOfficePage9->isAncestorOf(operands));
    EXPECT_GT(operands->model()->rowCount(), 0);
    EXPECT_GT(form->onlineValues.current.size(), 0);

    // A subprogram added through the action appears in the tree.
    prompts.expectInput(dm->language.hint(core::TXT(13)), QStringLiteral("Pump"));
    form->findChild<QAction*>(QStringLiteral("Act_LayerEkle"))->trigger();
    EXPECT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(canvas->activeLayerIndex(), 1);
}

TEST_F(EditorWindowTest, AFailedLoadDisablesTheProjectPages)
{
    int recoveryCleared = 0;
    form->hooks.clearRecovery = [&] { ++recoveryCleared; };
    // The project from SetUp is loaded by now. Without this table the next load cannot succeed.
    dm->D1.exec(QStringLiteral("DROP TABLE NetworkList"));
    prompts.expectMessage(text(607));
    EXPECT_FALSE(form->projeyukle());
    EXPECT_EQ(recoveryCleared, 1);
    EXPECT_FALSE(pages->isTabEnabled(MainFrame::EditorPage));
    EXPECT_FALSE(pages->isTabEnabled(MainFrame::OperandPage));
    EXPECT_FALSE(form->findChild<QFrame*>(QStringLiteral("progressPanel"))->isVisible());
    // SetUp left layers and a tree node behind, so the zeros here and below show that the failed
    // load cleared them.
    EXPECT_EQ(form->findChild<canvas::DrawingCanvas*>(QStringLiteral("PanEkran"))->layerCount(), 0);
    EXPECT_EQ(form->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItemCount(), 0);
}
