// The main window's show and close go through the start-up: crash marker and recovery.

#include "ProjectFixture.h"
#include "app/TForm1.h"
#include "core/Startup.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/clock/Clock.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/shell/Shell.h"

#include <QCloseEvent>
#include <QTemporaryDir>

using platform::Prompts;

namespace {

// Each test takes a Startup from startup() and hands it to a TForm1. The prompts are scripted, and
// the environment is pinned to one instance, no network and no executable found, so the machine
// running the test has no say.
class StartupWindowTest : public testsupport::ProjectTest {
protected:
    platform::ScriptedPrompts prompts;
    platform::RecordingShell shell;
    platform::FixedClock clock;
    QTemporaryDir programDir;

    void SetUp() override
    {
        ProjectTest::SetUp();
        // ADD_FAILURE records the failure without leaving the handler, so the test runs on to its
        // own checks.
        prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        for (const char* name : {"talosoft.html", "talosoft_Eng.html"}) {
            QFile f(programDir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    // A scripted answer that was never asked for fails the test as well: an expected question that
    // did not come leaves remaining() above 0.
    void TearDown() override { EXPECT_EQ(prompts.remaining(), 0); }

    // Every call makes a new Startup over the same dm, so two calls in one test stand for two runs
    // of the program. The check inside is EXPECT, because ASSERT cannot be used in a function that
    // returns a value.
    std::unique_ptr<core::Startup> startup()
    {
        core::StartupEnvironment env;
        env.programFolder = programDir.path();
        env.shippedFolder = testsupport::shippedFolder();
        env.countInstances = [] { return 1; };
        env.findExecutable = [](const QString&) { return QString(); };
        env.network.interfaceUp = [] { return false; };
        env.network.hostAddresses = [] { return QList<QHostAddress>(); };
        auto s = std::make_unique<core::Startup>(*dm, prompts, env);
        EXPECT_TRUE(s->acquireInstance());
        return s;
    }
    // Read from the catalogue on each call, so the tests see the stored marker and not a value
    // held by the form.
    QString marker() { return catalogue().scalar(QStringLiteral("SELECT crashstatus FROM GenelAyar LIMIT 1")).toString(); }
    QString text(int id) { return dm->language.caption(core::TXT(id)); }
};

} // namespace

TEST_F(StartupWindowTest, ShowMarksTheRunAndACleanCloseClearsIt)
{
    // Declared before the form so that it is destroyed after it: the form is given only the raw
    // pointer.
    auto start = startup();
    {
        TForm1 form(*dm, state, settings, prompts, &shell, &clock);
        form.attachStartup(start.get(), nullptr);
        form.show();
        EXPECT_EQ(marker(), QStringLiteral("1"));
        EXPECT_FALSE(form.frame().AdvOfficePager1->isTabEnabled(MainFrame::EditorPage));
        EXPECT_TRUE(form.close());
        EXPECT_EQ(marker(), QStringLiteral("0"));
    }
}

TEST_F(StartupWindowTest, UncleanEndOffersTheWorkingCopy)
{
    // A run that ended without closing: a project in the working copy, the marker at "1".
    {
        // This block is the first run; its end destroys the form without a close(), which is why
        // the marker is still "1" for the second run.
        auto first = startup();
        TForm1 form(*dm, state, settings, prompts, &shell, &clock);
        form.attachStartup(first.get(), nullptr);
        form.show();
        prompts.expectSaveFile(home.file(QStringLiteral("lost.vrp")));
        // Replaces the modal loop with nothing, so a dialog opened by the new-project action
        // cannot block the test.
        form.showModal = [](QDialog&) {};
        form.ActYeniProjeExecute();
        // The single element that the count further down expects to find again.
        dm->YeniKyt(form.PanEkran->layer(0)->keyId(), 0, 2, 32, 18);
        ASSERT_EQ(marker(), QStringLiteral("1"));
        dm->disconnectWorkingCopy();
        // The state belongs to the fixture and outlives the form; without this reset the second
        // run would start with what the first one left in it.
        state = core::ProcessState();
    }
    auto second = startup();
    TForm1 form(*dm, state, settings, prompts, &shell, &clock);
    form.attachStartup(second.get(), nullptr);
    // Must be scripted before show(), since the recovery question is asked while the window is
    // being shown.
    prompts.expectQuestion(text(565), Prompts::Answer::Yes);
    form.show();
    EXPECT_TRUE(form.frame().AdvOfficePager1->isTabEnabled(MainFrame::EditorPage));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout")), 1) << "the unsaved element is back";
    EXPECT_TRUE(state.noFile);
    EXPECT_TRUE(state.projectModified);

    // Closing asks to save; Cancel keeps the program running and the marker at "1".
    prompts.expectQuestion(text(443), Prompts::Answer::Cancel);
    EXPECT_FALSE(form.close());
    EXPECT_EQ(marker(), QStringLiteral("1"));
}
