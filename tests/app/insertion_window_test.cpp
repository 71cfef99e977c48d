// An element drawn from the palette onto the main window's canvas, with its operand entered.

#include "WindowFixture.h"
#include "app/TForm1.h"
#include "ladder/CategoryButtons.h"
#include "ladder/ElementEditing.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderShapes.h"
#include "ladder/Tfrm_AdresGiris.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/clock/Clock.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/shell/Shell.h"

#include <QTest>
#include <QToolButton>

namespace {

// Answers the operand dialog with one operand and keeps what it was asked.
class OneAnswer : public ladder::OperandDialog {
public:
    // Holds each input as it was before the answer, so the test can check how often the dialog was
    // asked and what the box held.
    std::vector<ladder::TOprData> asked;
    ladder::TOprData ask(const ladder::TOprData& input, const QString&) override
    {
        asked.push_back(input);
        // Starts from the input, so the fields not set here go back unchanged.
        ladder::TOprData out = input;
        out.Opr = QStringLiteral("IP");
        out.AdresStr = QStringLiteral("3");
        out.Oprid = 4;
        return out;
    }
};

// Each test begins with a new project that holds no elements, so the one row later found in
// KontakLayout is the one the test placed.
class InsertionWindowTest : public testsupport::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        state.projectPath = home.file(QStringLiteral("p.vrp"));
        ASSERT_TRUE(form->YeniProjeYap(state.projectPath));
    }

};

} // namespace

TEST_F(InsertionWindowTest, APaletteClickAndAClickOnTheCanvasPlaceAContact)
{
    // Every box entry goes through the dialog created with the window.
    EXPECT_EQ(form->editing().operandDialog(), &form->frm_AdresGiris());
    OneAnswer dialog;
    // Set before the click on the canvas, because placing the element asks for its operand at
    // once.
    form->editing().setOperandDialog(&dialog);

    auto* bar = form->findChild<ladder::CategoryButtons*>(QStringLiteral("CategoryButtons1"));
    ASSERT_NE(bar, nullptr);
    QToolButton* nc = nullptr;
    // Goes through the whole palette for a button with kid 1. The same number is expected as
    // KTipID in the stored row.
    for (int c = 0; c < bar->categoryCount(); ++c)
        for (int i = 0; i < bar->buttonCount(c); ++i)
            if (ladder::CategoryButtons::dataOf(bar->button(c, i)).kid == 1)
                nc = bar->button(c, i);
    ASSERT_NE(nc, nullptr);
    // Choosing a palette button places nothing yet: it puts the canvas in new shape mode, and the
    // next click gives the cell.
    form->CategoryButtons1ButtonClicked(ladder::CategoryButtons::dataOf(nc));
    canvas::DrawingCanvas* canvas = form->PanEkran;
    ASSERT_TRUE(canvas->inNewShapeMode());

    // The centring margin and the scroll are the canvas's: a click on page (250, 150) is
    // cell 3 of row 1.
    canvas->setVerticalPosition(-20);
    // Mapped after the scroll is set, since a point taken before it would no longer lie over page
    // (250, 150).
    const QPoint p = canvas->mapFromScene(QPointF(250, 150));
    QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, p);

    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].Opr, QStringLiteral("??"));
    db::Query row(dm->D1, QStringLiteral("SELECT KId, Kx, Ky, KTipID FROM KontakLayout"));
    row.open();
    ASSERT_EQ(row.recordCount(), 1);
    // Cells are 72 wide from 32: (250 - 32) / 72 is a little over 3, so the element snaps to 32 +
    // 216 = 248. Rows are 102 high from 18, so y 150 falls in the row that starts at 120.
    EXPECT_EQ(row.row().asInteger(QStringLiteral("Kx")), 32 + 3 * 72);
    EXPECT_EQ(row.row().asInteger(QStringLiteral("Ky")), 120);
    EXPECT_EQ(row.row().asInteger(QStringLiteral("KTipID")), 1);
    const int KId = row.row().asInteger(QStringLiteral("KId"));
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT Opr || ' ' || AdresStr FROM KontakParList WHERE KeyKontId = ?"), {KId})
                  .toString(),
              QStringLiteral("IP 3"));
    // One placement ends the mode; another element needs another palette click.
    EXPECT_FALSE(canvas->inNewShapeMode());
    EXPECT_TRUE(state.projectModified);

    const ladder::ElementShape* shown = nullptr;
    // asElement gives null for shapes that are not elements, so the layer may hold others too.
    for (canvas::Shape* s : canvas->activeLayer()->shapes())
        if (const ladder::ElementShape* e = ladder::asElement(s))
            shown = e;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->KId, KId);
    // The element is 70 by 100, two less each way than its cell of 72 by 102.
    EXPECT_EQ(shown->bounds(), (canvas::Bounds{248, 120, 318, 220}));
    // The keyboard cursor went to the clicked cell.
    EXPECT_EQ(form->editor().AnaScroll->Left(), 248);
    EXPECT_EQ(form->editor().AnaScroll->Top(), 120);
}
