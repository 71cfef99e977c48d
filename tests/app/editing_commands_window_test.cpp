// The editing commands through the main window: keys on the canvas, row insertion, copy,
// paste and delete from their actions, and the build-error grid's jump.

#include "WindowFixture.h"
#include "compiler/BuildErrorGrid.h"
#include "ladder/Clipboard.h"
#include "compiler/BuildErrors.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderShapes.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"

#include <QAction>
#include <QTabWidget>

namespace {

// Gives each test a new project with the editor page in front, and checks the commands by their
// effect on the database as well as on the canvas.
class EditingCommandsWindowTest : public testsupport::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        prompts.expectSaveFile(home.file(QStringLiteral("edit.vrp")));
        form->ActYeniProjeExecute();
        form->frame().AdvOfficePager1->setCurrentIndex(MainFrame::EditorPage);
    }
    // The condition is pasted into the SQL text as it stands; the default "1 = 1" counts all
    // elements.
    int rows(const QString& where = QStringLiteral("1 = 1"))
    {
        return count(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE %1").arg(where));
    }
};

} // namespace

TEST_F(EditingCommandsWindowTest, SpaceLinksAndClipboardActions)
{
    form->PanEkranKeyDown(Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(rows(QStringLiteral("KTipID = 3")), 1) << "Space on a cell cursor draws a horizontal link";

    // Select the link and copy it; paste it one cell to the right.
    canvas::Layer* layer = form->PanEkran->activeLayer();
    // The layer can hold other shapes, so the link is found by its type. Just one was drawn, so
    // the search has a single match.
    canvas::Shape* link = nullptr;
    for (int i = 0; i < layer->shapeCount(); ++i)
        if (dynamic_cast<ladder::TSCDKontakShort*>(layer->shape(i)))
            link = layer->shape(i);
    ASSERT_NE(link, nullptr);
    form->PanEkran->selectOnly(link);
    form->ActCopy->trigger();
    // Moves the cell cursor from x = 32 to 32 + 72 = 104 before pasting, so that the copy does not
    // land on the original.
    form->PanEkranKeyDown(Qt::Key_Right, Qt::NoModifier);
    ASSERT_NEAR(form->editor().AnaScroll->Left(), 32 + 72, 1) << "the cursor moved one cell right";
    form->ActPaste->trigger();
    EXPECT_EQ(rows(QStringLiteral("KTipID = 3")), 2);

    // Selects the original again, so deleting takes the count from two back to one and leaves the
    // pasted link.
    form->PanEkran->selectOnly(link);
    form->ActDelete->trigger();
    EXPECT_EQ(rows(QStringLiteral("KTipID = 3")), 1);
}

TEST_F(EditingCommandsWindowTest, RowInsertionGrowsThePage)
{
    // Only growth is checked, not the amount, so the test does not depend on the height of an
    // inserted row.
    const int before = dm->D1.scalar(QStringLiteral("SELECT NetBoy FROM ProjeData")).toInt();
    form->Act_Satrekle->trigger();
    EXPECT_GT(dm->D1.scalar(QStringLiteral("SELECT NetBoy FROM ProjeData")).toInt(), before);
}

TEST_F(EditingCommandsWindowTest, BuildErrorRowJumpsToItsElement)
{
    const int key = form->PanEkran->layer(0)->keyId();
    // Column 3 of row 2, at x = 32 + 216 = 248 and y = 18 + 204 = 222, well away from the first
    // cell, so a cursor that did not move would be noticed.
    const int kid = dm->YeniKyt(key, 0, 2, 32 + 72 * 3, 18 + 102 * 2);
    compiler::BuildErrorList errors;
    // The error carries the element's key, which is what links the grid row to a place on the
    // canvas.
    errors.add(1, kid, QStringLiteral("a fault"));
    form->frame().AdvStringGrid1->setErrorRows(compiler::compilerhatagoster(dm->D1, dm->s1, dm->language, errors));
    ASSERT_EQ(form->frame().AdvStringGrid1->rowCount() > 0, true);
    // Takes the last grid row as the one for the single error added above.
    form->frame().AdvStringGrid1->selectRow(form->frame().AdvStringGrid1->rowCount() - 1);
    form->AdvStringGrid1Click();
    ASSERT_NE(form->editor().AnaScroll, nullptr);
    // The cursor may lie up to 2 units off the element's stored position.
    EXPECT_NEAR(form->editor().AnaScroll->Left(), 32 + 72 * 3, 2);
    EXPECT_NEAR(form->editor().AnaScroll->Top(), 18 + 102 * 2, 2);
}
