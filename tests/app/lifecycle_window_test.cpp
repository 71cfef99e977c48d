// The project commands through the main window: new, save, open from the recent list.

#include "WindowFixture.h"
#include "app/TForm1.h"
#include "core/RecentList.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/clock/Clock.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/shell/Shell.h"

#include <QAction>
#include <QTabWidget>
#include <QTreeWidget>

using platform::Prompts;

namespace {

class LifecycleWindowTest : public testsupport::WindowTest {
protected:
    int hardware = 0;

    void SetUp() override
    {
        WindowTest::SetUp();
        form->hooks.hardwareConfiguration = [this] { ++hardware; };
    }
};

} // namespace

TEST_F(LifecycleWindowTest, NewSaveCloseAndReopenFromTheList)
{
    const QString path = home.file(QStringLiteral("Mixer.vrp"));
    prompts.expectSaveFile(path);
    form->frame().Yeniproje1->trigger();
    EXPECT_EQ(hardware, 1);
    EXPECT_TRUE(form->frame().AdvOfficePager1->isTabEnabled(MainFrame::EditorPage));
    EXPECT_EQ(form->PanEkran->layerCount(), 2) << "the main program and the spare layer";
    EXPECT_EQ(form->windowTitle(), text(217) + path);

    dm->YeniKyt(form->PanEkran->layer(0)->keyId(), 0, 2, 32, 18);
    EXPECT_TRUE(state.projectModified);
    prompts.expectMessage(text(445));
    form->frame().Kaydet1->trigger();
    EXPECT_FALSE(state.projectModified);

    // Another new project, then the first one again from the start page's list.
    prompts.expectSaveFile(home.file(QStringLiteral("Other.vrp")));
    form->ActYeniProjeExecute();
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt(), 0);
    core::RecentList list(dm->s1);
    const int slot = list.slotFor(path);
    ASSERT_NE(slot, 0);
    form->HTMLabel1AnchorClick(QString::number(slot));
    EXPECT_EQ(state.projectPath, path);
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt(), 1);
    EXPECT_EQ(form->PanEkran->layerCount(), 2);
    EXPECT_FALSE(state.projectModified);
    EXPECT_EQ(list.entries().front().Path, path);
}

TEST_F(LifecycleWindowTest, CancelledSaveQuestionKeepsTheProject)
{
    prompts.expectSaveFile(home.file(QStringLiteral("Keep.vrp")));
    form->ActYeniProjeExecute();
    dm->YeniKyt(form->PanEkran->layer(0)->keyId(), 0, 2, 32, 18);
    prompts.expectQuestion(text(443), Prompts::Answer::Cancel);
    form->frame().Projeac1->trigger();
    EXPECT_TRUE(form->frame().AdvOfficePager1->isTabEnabled(MainFrame::EditorPage));
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt(), 1);
}
