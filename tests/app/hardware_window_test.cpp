// The main window's hardware action and the window after a new project.

#include "WindowFixture.h"
#include "hwconfig/Tfrm_konfig.h"

#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Checks when the hardware action opens its window: right after a new project and on request with
// a project open, but not without a project, during a link or simulation, or in help mode. The
// fixture replaces the modal call and notes the dialog it was given.
class HardwareWindowTest : public testsupport::WindowTest {
protected:
    QDialog* shown = nullptr;
    void SetUp() override
    {
        WindowTest::SetUp();
        // A modal dialog would hold the test in its own event loop; show() returns at once.
        form->showModal = [this](QDialog& d) {
            shown = &d;
            d.show();
        };
    }
};

TEST_F(HardwareWindowTest, TheActionShowsTheWindowOnlyWithAProjectAndNoLink)
{
    form->ActPLCConfigExecute();
    EXPECT_EQ(shown, nullptr);   // no project

    prompts.expectSaveFile(home.file(QStringLiteral("rack.vrp")));
    form->ActYeniProjeExecute();
    ASSERT_EQ(shown, &form->frmKonfig());   // shown right after the new project
    EXPECT_EQ(form->frmKonfig().AdvStringGrid2->rowCount(), 25);
    shown->hide();
    // Cleared so that the next checks can tell a refused command from the window shown before.
    shown = nullptr;

    state.onlineLink = true;
    prompts.expectMessage(text(515));
    form->ActPLCConfigExecute();
    EXPECT_EQ(shown, nullptr);
    state.onlineLink = false;
    state.simulation = true;
    prompts.expectMessage(text(515));
    form->ActPLCConfigExecute();
    EXPECT_EQ(shown, nullptr);
    state.simulation = false;

    QFile help(home.file(QStringLiteral("help.html")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("x");
    help.close();
    form->helpGate().setHelpFile(help.fileName());
    form->helpGate().enterHelpMode();
    form->ActPLCConfigExecute();
    EXPECT_EQ(shown, nullptr);
    ASSERT_EQ(shell.calls().size(), 1);
    EXPECT_EQ(shell.calls().at(0).topic, 1053);

    // The command before this one used up help mode, so the same call opens the window again.
    form->ActPLCConfigExecute();
    EXPECT_EQ(shown, &form->frmKonfig());
}

TEST_F(HardwareWindowTest, TheButtonsAndTheListKeepTheirPlaceWithAndWithoutAModulePage)
{
    prompts.expectSaveFile(home.file(QStringLiteral("places.vrp")));
    form->ActYeniProjeExecute();
    ASSERT_EQ(shown, &form->frmKonfig());
    hwconfig::Tfrm_konfig& w = form->frmKonfig();
    const auto places = [&w] {
        QCoreApplication::processEvents();
        std::vector<QRect> out;
        for (QWidget* c : std::initializer_list<QWidget*>{w.AdvGlowButton2, w.AdvGlowButton1, w.AdvGlowButton3,
                                                          w.AdvStringGrid2})
            out.push_back(QRect(c->mapTo(&w, QPoint(0, 0)), c->size()));
        return out;
    };
    ASSERT_FALSE(w.AdvPanel2->isVisible());
    const std::vector<QRect> without = places();

    // A CPU from the list, then a click on its rack column shows its page.
    QTableWidget* list = w.AdvStringGrid2;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 1)).center());
    QTest::mouseClick(w.AdvGlowButton1, Qt::LeftButton);
    QTableWidget* rack = w.AdvStringGrid1;
    QTest::mouseClick(rack->viewport(), Qt::LeftButton, {}, rack->visualRect(rack->model()->index(1, 1)).center());
    ASSERT_TRUE(w.AdvPanel2->isVisible());
    EXPECT_EQ(places(), without);

    // An empty column hides the page again; nothing moves either.
    QTest::mouseClick(rack->viewport(), Qt::LeftButton, {}, rack->visualRect(rack->model()->index(1, 9)).center());
    ASSERT_FALSE(w.AdvPanel2->isVisible());
    EXPECT_EQ(places(), without);
}

} // namespace
