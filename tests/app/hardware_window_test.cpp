// The main window's hardware action and the window after a new project.

#include "WindowFixture.h"
#include "hwconfig/Tfrm_konfig.h"

#include <QFile>
#include <QTableWidget>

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

} // namespace
