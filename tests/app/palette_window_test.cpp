// The instruction palette on the main window over the shipped catalogue: categories and
// buttons, and a click that arms the canvas.

#include "WindowFixture.h"
#include "app/TForm1.h"
#include "ladder/CategoryButtons.h"
#include "ladder/LadderShapes.h"
#include "ladder/TfrmImageLib.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/clock/Clock.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/shell/Shell.h"

#include <QMap>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using core::TXT;

namespace {

// Checks the instruction palette against the catalogue tables it is filled from, then uses it as a
// user would. SetUp creates and loads a project, switches to the editor page, gives the canvas an
// active layer and fills the palette with Buton_init. The tests then find buttons by their kid,
// click them and drag on the canvas to learn which shape class the click selected. The link state
// is shared with the window and can make it refuse the click.
class PaletteWindowTest : public testsupport::WindowTest {
protected:
    ladder::CategoryButtons* bar = nullptr;
    canvas::DrawingCanvas* canvas = nullptr;

    void SetUp() override
    {
        WindowTest::SetUp();
        state.projectPath = home.file(QStringLiteral("p.vrp"));
        ASSERT_TRUE(form->YeniProjeYap(state.projectPath));
        form->setProjectLoaded(true);
        form->findChild<QTabWidget*>(QStringLiteral("AdvOfficePager1"))->setCurrentIndex(1);
        bar = form->findChild<ladder::CategoryButtons*>(QStringLiteral("CategoryButtons1"));
        canvas = form->findChild<canvas::DrawingCanvas*>(QStringLiteral("PanEkran"));
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(canvas, nullptr);
        // The canvas needs a layer before index 0 can be made the active one.
        canvas->addLayer();
        canvas->setActiveLayer(0);
        form->Buton_init();
    }

    // Searches every category and returns null when no button carries the kid, so callers check
    // the result before the first click.
    QToolButton* buttonOf(int kid)
    {
        for (int c = 0; c < bar->categoryCount(); ++c)
            for (int i = 0; i < bar->buttonCount(c); ++i)
                if (ladder::CategoryButtons::dataOf(bar->button(c, i)).kid == kid)
                    return bar->button(c, i);
        return nullptr;
    }

    int drawnType()
    {
        // Stays 0 if the drag creates no shape, so a click that failed to arm the canvas shows up
        // as a wrong type.
        int type = 0;
        canvas->setCreationHandler([&](canvas::Shape* s) {
            type = s->type();
            return false;
        });
        // Mouse events go to the viewport, so the scene points are converted to its coordinates
        // first. The drag spans 70 by 100 scene units.
        QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, canvas->mapFromScene(QPointF(100, 100)));
        QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, canvas->mapFromScene(QPointF(170, 200)));
        return type;
    }
};

} // namespace

TEST_F(PaletteWindowTest, ListsTheShippedVisibleInstructionsByCategory)
{
    db::Query sections(dm->s1, QStringLiteral("SELECT CaptionID FROM KomutSections ORDER BY rowid"));
    sections.open();
    ASSERT_GT(sections.recordCount(), 0);
    ASSERT_EQ(bar->categoryCount(), sections.recordCount());
    QMap<int, QList<int>> expected; // category -> kids in table order
    db::Query kinds(dm->s1, QStringLiteral(
        "SELECT kid, KSection FROM kntks WHERE KSection <> 999 AND Ad <> 'iptaledildi' ORDER BY rowid"));
    kinds.open();
    // KSection counts from 1 and the bar's categories from 0, so section 1 is compared with
    // category 0.
    for (const db::Row& r : kinds.rows())
        expected[r.asInteger(QStringLiteral("KSection")) - 1] << r.asInteger(QStringLiteral("kid"));
    for (int c = 0; c < bar->categoryCount(); ++c) {
        EXPECT_EQ(bar->categoryCaption(c), form->LangVer(sections.rows()[size_t(c)].asInteger(QStringLiteral("CaptionID"))).Caption);
        EXPECT_FALSE(bar->categoryCaption(c).isEmpty()) << c;
        QList<int> kids;
        for (int i = 0; i < bar->buttonCount(c); ++i) {
            kids << ladder::CategoryButtons::dataOf(bar->button(c, i)).kid;
            EXPECT_FALSE(bar->button(c, i)->icon().isNull()) << "kid " << kids.last();
        }
        // The comparison covers order as well as content. A section without instructions has no
        // key in the map, and value() then gives an empty list.
        EXPECT_EQ(kids, expected.value(c)) << "category " << c;
    }
    // This count leaves out the name filter used above, so the picker rows include the entries
    // that get no button.
    EXPECT_EQ(form->palette().pickerRows().size(), size_t(dm->s1.scalar(QStringLiteral(
        "SELECT COUNT(*) FROM kntks WHERE KSection <> 999")).toInt()));
    // The horizontal link is inserted with picture 2.
    EXPECT_EQ(form->frmImageLib().lists().oneCellMap[3], 2);
}

TEST_F(PaletteWindowTest, ClickEntersNewShapeModeWithTheInstructionsClass)
{
    const struct { int kid; int type; } cases[] = {
        {2, ladder::TSCDKontakShort::Type}, {4, ladder::TSCDKontak::Type}, {5, ladder::TSCDDikBag::Type}};
    for (const auto& c : cases) {
        QToolButton* b = buttonOf(c.kid);
        ASSERT_NE(b, nullptr) << c.kid;
        // Each pass clicks again, so the palette must accept a new choice after the previous drag.
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(b->isChecked());
        EXPECT_TRUE(canvas->inNewShapeMode()) << c.kid;
        EXPECT_EQ(form->palette().choice.kid, c.kid);
        EXPECT_EQ(drawnType(), c.type) << c.kid;
    }
    // Escape leaves the mode and clears the palette's selection.
    form->FormKeyDown(Qt::Key_Escape);
    EXPECT_FALSE(canvas->inNewShapeMode());
    EXPECT_EQ(bar->checkedButton(), nullptr);

    state.onlineLink = true;
    // With the link up the click is answered by message 515 and the canvas stays out of new-shape
    // mode.
    prompts.expectMessage(form->LangVer(TXT(515)).Caption);
    QTest::mouseClick(buttonOf(2), Qt::LeftButton);
    EXPECT_FALSE(canvas->inNewShapeMode());
    state.onlineLink = false;
}
