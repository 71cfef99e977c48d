// A build that stops with errors leaves the build-error page in front, whatever the command
// that built wrote to the status log afterwards: download, checksum compare and simulation.

#include "StandInLink.h"
#include "SimulatorWindowFixture.h"
#include "app/PlcToolBar.h"
#include "compiler/BuildErrorGrid.h"
#include "plc/Download.h"
#include "plc/PlcActions.h"
#include "plc/SimulationRun.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/settings/SettingKeys.h"
#include "platform/shm/SharedMemory.h"

#include <QAction>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {

enum class Caller { Download, Compare, Simulation };

class BuildErrorsInFrontTest : public testsupport::SimulatorWindowTest, public ::testing::WithParamInterface<Caller> {
protected:

    void SetUp() override
    {
        SimulatorWindowTest::SetUp();
        prompts.expectSaveFile(home.file(QStringLiteral("errors.vrp")));
        form->ActYeniProjeExecute();
        // A contact without its operand ("??") before a coil: the generator refuses it.
        const int key = form->PanEkran->layer(0)->keyId();
        dm->YeniKyt(key, 0, 2, 32, 18);
        const int coil = dm->YeniKyt(key, 0, 26, 104, 18);
        const int pid = dm->D1.scalar(QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ?"), {coil}).toInt();
        dm->DBParUpdate(coil, pid, QStringLiteral("1"), QStringLiteral("QP"), 3);
    }

    void connectTo(int revision)
    {
        ASSERT_TRUE(fake.start({QStringLiteral("--revision"), QString::number(revision)}));
        testsupport::downloadToStandIn(*form, fake);
        testsupport::linkToStandIn(*form, state, fake);
    }

    testsupport::FakePlcProcess fake;
};

} // namespace

TEST_P(BuildErrorsInFrontTest, TheErrorPageIsInFront)
{
    QTabWidget* messages = form->frame().AdvOfficePager2;
    messages->setCurrentWidget(form->frame().AdvOfficePage5);
    switch (GetParam()) {
    case Caller::Download:
        connectTo(550);
        if (HasFatalFailure())
            return;
        form->plcBar().ActDownload->trigger();
        EXPECT_TRUE(form->frame().Memo1->toPlainText().contains(text(435))) << "the status log has the failure";
        EXPECT_FALSE(fake.saw(QStringLiteral("download ")));
        break;
    case Caller::Compare:
        connectTo(550);
        if (HasFatalFailure())
            return;
        prompts.expectMessage(text(435));
        form->AdvGlowButton32Click();
        break;
    case Caller::Simulation:
        form->setSimulationAvailable(true);
        form->plcBar().AdvGlowButton36->click();
        EXPECT_FALSE(state.simulation);
        EXPECT_FALSE(form->plcBar().AdvGlowButton36->isChecked());
        break;
    }
    EXPECT_GT(form->lastBuild.errorCount, 0);
    EXPECT_GT(form->frame().AdvStringGrid1->rowCount(), 0);
    EXPECT_EQ(messages->currentWidget(), form->frame().AdvOfficePage7);
    EXPECT_EQ(form->frame().AdvOfficePager1->currentIndex(), int(MainFrame::EditorPage));

    // A later status line of a command that does not build brings the log forward again.
    form->MesajYaz(QStringLiteral("later"));
    EXPECT_EQ(messages->currentWidget(), form->frame().AdvOfficePage6);
}

INSTANTIATE_TEST_SUITE_P(EveryCaller, BuildErrorsInFrontTest,
                         ::testing::Values(Caller::Download, Caller::Compare, Caller::Simulation),
                         [](const ::testing::TestParamInfo<Caller>& info) {
                             switch (info.param) {
                             case Caller::Download: return std::string("Download");
                             case Caller::Compare: return std::string("Compare");
                             case Caller::Simulation: return std::string("Simulation");
                             }
                             return std::string();
                         });
