// The start-up and the end of a run on a real product folder: the crash marker with and
// without a command-line project, crash recovery of the working copy, the help file by
// language, the simulation switch, the refused second instance, and the close.

#include "FakeLifecycleView.h"
#include "ProjectFixture.h"
#include "core/ProjectLifecycle.h"
#include "core/RecentList.h"
#include "core/Startup.h"
#include "core/VerifiedCopy.h"
#include "platform/clock/Clock.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using core::Startup;
using platform::Prompts;

namespace {


// Drives core::Startup together with core::ProjectLifecycle over one data module, with the window
// replaced by fakes and the dialogs answered from a script. A typical test saves a project, stores
// a crash marker, takes the instance, runs FormShow and then compares the marker, the state flags,
// the load counts and the recorded calls. The startup view writes its load result into the
// lifecycle view's loaded flag, so both sides agree on whether a project is open. Order matters:
// marker and prompts are set before the call that needs them, and a Startup that holds the working
// copy lock must be destroyed before another can take it.
class FakeStartupView : public core::StartupView {
public:
    QStringList calls;
    // Starts as a value no start-up sets, so an empty path handed to setHelpFile can be told from
    // no call at all.
    QString helpFile = QStringLiteral("unset");
    // Starts true, so a false afterwards proves that the start-up switched the page off.
    bool simulation = true;
    bool loadSucceeds = true;
    int loads = 0;
    // Null until a test wires it, which is why the writers below check it; assigning a fresh
    // FakeStartupView makes it null again.
    bool* projectLoaded = nullptr;   // shared with the lifecycle's view

    void repaintSplash() override { calls << QStringLiteral("repaintSplash"); }
    void closeSplash() override { calls << QStringLiteral("closeSplash"); }
    void createDialogs() override { calls << QStringLiteral("createDialogs"); }
    void setProjectLoaded(bool on) override
    {
        calls << QStringLiteral("setProjectLoaded");
        if (projectLoaded)
            *projectLoaded = on;
    }
    void setHelpFile(const QString& path) override { helpFile = path; }
    void formLngInit() override { calls << QStringLiteral("formLngInit"); }
    // The call is recorded before the hook runs, so it still counts when the hook's catalogue read
    // fails.
    void recentListChanged() override
    {
        calls << QStringLiteral("recentListChanged");
        if (onRecentList)
            onRecentList();
    }
    std::function<void()> onRecentList;   // what the window reads of the catalogue
    void prepareGrids() override { calls << QStringLiteral("prepareGrids"); }
    void setSimulationAvailable(bool on) override
    {
        calls << QStringLiteral("setSimulationAvailable");
        simulation = on;
    }
    // Counted in loads rather than listed in calls. The preset result also goes into the shared
    // flag, so a failed recovery load leaves the lifecycle's view with no project loaded.
    bool loadProject() override
    {
        ++loads;
        if (projectLoaded)
            *projectLoaded = loadSucceeds;
        return loadSucceeds;
    }
};

class StartupTest : public testsupport::ProjectTest {
protected:
    platform::ScriptedPrompts prompts;
    platform::FixedClock clock;
    testsupport::FakeLifecycleView lifeView;
    FakeStartupView view;
    std::unique_ptr<core::ProjectLifecycle> life;
    QTemporaryDir programDir;

    void SetUp() override
    {
        ProjectTest::SetUp();
        // Faults the script reports, such as a prompt nobody queued, become test failures.
        prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        life = std::make_unique<core::ProjectLifecycle>(*dm, prompts, clock, lifeView);
        view.projectLoaded = &lifeView.loaded;
        // Help files for both languages, so that only the tests about them see the message.
        for (const char* name : {"talosoft.html", "talosoft_Eng.html"}) {
            QFile f(programDir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    // A queued prompt that was not shown fails the test, so a question the program stops asking is
    // noticed too.
    void TearDown() override { EXPECT_EQ(prompts.remaining(), 0); }

    // Fixes what would otherwise depend on the machine: the number of running programs, the
    // compilers on the PATH (none are found) and the network (down, without addresses).
    core::StartupEnvironment environment(int instances = 1)
    {
        core::StartupEnvironment env;
        env.programFolder = programDir.path();
        env.shippedFolder = testsupport::shippedFolder();
        env.countInstances = [instances] { return instances; };
        env.findExecutable = [](const QString&) { return QString(); };
        env.network.interfaceUp = [] { return false; };
        env.network.hostAddresses = [] { return QList<QHostAddress>(); };
        return env;
    }
    // A start with `instances` programs counted; `granted` is the expected outcome.
    std::unique_ptr<Startup> start(int instances = 1, std::optional<bool> granted = std::nullopt)
    {
        // Without `granted` the count decides: start(1) must be accepted and start(2) refused.
        // start(1, false) is for a refusal by the lock although the count is fine. The caller has
        // to keep the returned object, because destroying it releases the working copy lock.
        auto s = std::make_unique<Startup>(*dm, prompts, environment(instances));
        EXPECT_EQ(s->acquireInstance(), granted.value_or(instances < 2));
        return s;
    }

    // Looks the caption up at call time, so the expected text follows the language selected at
    // that moment and needs a live dm.
    QString text(int id) { return dm->language.caption(core::TXT(id)); }
    QString marker() { return catalogue().scalar(QStringLiteral("SELECT crashstatus FROM GenelAyar LIMIT 1")).toString(); }
    // There is no WHERE clause, so whichever row marker() reads holds the new value.
    void setMarker(const QString& v) { catalogue().exec(QStringLiteral("UPDATE GenelAyar SET crashstatus = ?"), {v}); }

    // A saved project file with one element; nothing is open afterwards.
    QString projectFile(const QString& name)
    {
        // Goes through the lifecycle's own actions: the new project takes its path from the queued
        // save dialog, one element is added, the save reports caption 445, and the project is
        // closed. The working copy file stays behind on disk, which the recovery tests rely on.
        const QString path = home.file(name);
        prompts.expectSaveFile(path);
        life->ActYeniProjeExecute();
        dm->YeniKyt(1, 0, 2, 32, 18);
        prompts.expectMessage(text(445));
        EXPECT_TRUE(life->ActSaveExecute());
        life->Sistem_Kapat();
        // Path and load count are cleared so that the test sees just what its own start-up does.
        state.projectPath.clear();
        lifeView.loads = 0;
        return path;
    }
    int workingCopyElements()
    {
        // -1 means no connection to the working copy, as opposed to 0 for a connected one without
        // elements.
        return dm->D1.isOpen() ? dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt() : -1;
    }
};

} // namespace

TEST_F(StartupTest, CleanMarkerOpensTheCommandLineProject)
{
    const QString path = projectFile(QStringLiteral("Line.vrp"));
    setMarker(QStringLiteral("0"));
    auto s = start();
    s->FormShow(view, *life, path);
    EXPECT_EQ(marker(), QStringLiteral("1"));
    EXPECT_EQ(lifeView.loads, 1);
    EXPECT_EQ(state.projectPath, path);
    // The element saved by projectFile is seen through D1, so the working copy really holds the
    // opened project.
    EXPECT_EQ(workingCopyElements(), 1);
    EXPECT_FALSE(state.noFile);
    EXPECT_FALSE(state.projectModified);
    EXPECT_EQ(view.loads, 0) << "no recovery load";
    // First and last entry frame the sequence: the splash is repainted before any other recorded
    // step and closed after all of them.
    EXPECT_EQ(view.calls.first(), QStringLiteral("repaintSplash"));
    EXPECT_EQ(view.calls.last(), QStringLiteral("closeSplash"));
    EXPECT_EQ(view.calls.count(QStringLiteral("createDialogs")), 1);

    // Later shows (after minimise and restore) do only the every-show part.
    view.calls.clear();
    s->FormShow(view, *life, path);
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("closeSplash")});
    EXPECT_EQ(lifeView.loads, 1);
}

// Only the content "1" counts as an unclean end. The unclean rows all carry an argument, to show
// that it is ignored there, and recovery needs both the answer Yes and a usable copy.
TEST_F(StartupTest, CrashMarkerTable)
{
    // marker before, command line given, answer to 565 (none: not asked), working copy state
    enum class Copy { Good, Missing, Garbage };
    struct Case {
        const char* name;
        const char* before;
        bool withArgument;
        // Without a value nothing is queued, so a question asked anyway is reported as a failure.
        std::optional<Prompts::Answer> answer;
        Copy copy;
        bool recovered;
    };
    const Case cases[] = {
        {"clean, no argument", "0", false, std::nullopt, Copy::Good, false},
        {"empty marker counts as clean", "", false, std::nullopt, Copy::Good, false},
        {"other content counts as clean", "2", false, std::nullopt, Copy::Good, false},
        {"unclean, No", "1", true, Prompts::Answer::No, Copy::Good, false},
        {"unclean, Yes, good copy", "1", true, Prompts::Answer::Yes, Copy::Good, true},
        {"unclean, Yes, missing copy", "1", true, Prompts::Answer::Yes, Copy::Missing, false},
        {"unclean, Yes, garbage copy", "1", true, Prompts::Answer::Yes, Copy::Garbage, false},
    };
    const QString argument = projectFile(QStringLiteral("Arg.vrp"));
    // The working copy left behind holds two elements, the argument's file one.
    prompts.expectOpenFile(argument);
    life->ActProjeAcExecute();
    // This second element is not saved to the argument's file. The counts therefore tell the
    // sources apart: 2 comes from the working copy, 1 would come from the file.
    dm->YeniKyt(1, 0, 2, 104, 18);
    life->Sistem_Kapat();
    state = core::ProcessState();
    const QString copyPath = product.workingCopyPath();
    const QString goodCopy = home.file(QStringLiteral("good-copy.pet"));
    // Each case deletes or replaces the real working copy, so the good one is kept aside and
    // copied back where needed.
    ASSERT_TRUE(QFile::copy(copyPath, goodCopy));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state = core::ProcessState();
        lifeView = testsupport::FakeLifecycleView();
        view = FakeStartupView();
        // The assignment above reset the pointer to null, so it has to be wired again for each
        // case.
        view.projectLoaded = &lifeView.loaded;
        // A recovered case leaves D1 connected, so the connection is closed before the file
        // beneath it is removed and replaced.
        dm->disconnectWorkingCopy();
        QFile::remove(copyPath);
        if (c.copy == Copy::Good) {
            ASSERT_TRUE(QFile::copy(goodCopy, copyPath));
        }
        if (c.copy == Copy::Garbage) {
            QFile f(copyPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The file exists and is not empty, so a check for presence or size alone would accept
            // it; it has to be rejected for not being a database.
            f.write(QByteArray(4096, 'x'));
        }
        setMarker(QString::fromLatin1(c.before));
        if (c.answer)
            prompts.expectQuestion(text(565), *c.answer);

        // Lives for one pass of the loop: its destruction releases the lock that the next case
        // must take.
        auto s = start();
        s->FormShow(view, *life, c.withArgument ? argument : QString());

        EXPECT_EQ(marker(), QStringLiteral("1")) << "the marker is 1 while the program runs";
        EXPECT_EQ(lifeView.loads, 0) << "the command line is not opened after an unclean end";
        EXPECT_EQ(view.loads, c.recovered ? 1 : 0);
        // Recovered work is open but belongs to no file: noFile and projectModified are set while
        // the project path stays empty.
        EXPECT_EQ(state.noFile, c.recovered);
        EXPECT_EQ(state.projectModified, c.recovered);
        EXPECT_TRUE(state.projectPath.isEmpty());
        // Yes with the good copy gives the 2 rows left behind. The other cases give -1, since
        // after No or a failed recovery the connection must be closed again.
        EXPECT_EQ(workingCopyElements(), c.recovered ? 2 : -1) << "only a recovered working copy stays connected";
        EXPECT_FALSE(s->recoveryPending());
        EXPECT_EQ(view.calls.count(QStringLiteral("recentListChanged")), 1) << "the rest of the start-up runs";
        EXPECT_EQ(prompts.remaining(), 0);

        // The load runs once, not at every show.
        s->everyShow(view);
        EXPECT_EQ(view.loads, c.recovered ? 1 : 0);
    }
}

// The copy itself is good here and the question is answered Yes; it is the view's load that fails.
// Flags left set would describe a modified project that is not open, and a later close asks about
// modified projects.
TEST_F(StartupTest, RecoveryWhoseLoadFailsLeavesNoModifiedProject)
{
    projectFile(QStringLiteral("P.vrp"));   // leaves a working copy
    setMarker(QStringLiteral("1"));
    prompts.expectQuestion(text(565), Prompts::Answer::Yes);
    view.loadSucceeds = false;
    auto s = start();
    s->FormShow(view, *life, QString());
    EXPECT_EQ(view.loads, 1);
    EXPECT_FALSE(state.noFile);
    EXPECT_FALSE(state.projectModified);
}

TEST_F(StartupTest, CommandLineProjectWithDigestMismatchShows796AndStartsOn)
{
    const QString path = projectFile(QStringLiteral("Damaged.vrp"));
    setMarker(QStringLiteral("0"));
    // Flips bits in the middle byte and still reports success. Size and return value look right,
    // so just the comparison of digests can notice the damage.
    life->copyOptions.copyBytes = [](const QString& src, const QString& tmp) {
        QFile in(src), out(tmp);
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        QByteArray b = in.readAll();
        b[b.size() / 2] = char(b[b.size() / 2] ^ 0x55);
        return out.write(b) == b.size();
    };
    prompts.expectMessage(text(796));
    auto s = start();
    s->FormShow(view, *life, path);
    EXPECT_EQ(lifeView.loads, 0);
    EXPECT_TRUE(state.projectPath.isEmpty());
    EXPECT_EQ(marker(), QStringLiteral("1"));
    // A refused project must not cut the first show short, so the steps after the open are checked
    // one by one.
    for (const char* step : {"recentListChanged", "prepareGrids", "setSimulationAvailable", "closeSplash"})
        EXPECT_EQ(view.calls.count(QString::fromLatin1(step)), 1) << step;
}

// No prompt is queued, so any message about the missing file would fail the test. The marker is
// clean, which means the path is really looked at and not skipped as after a crash.
TEST_F(StartupTest, CommandLineProjectThatIsMissingOpensNothingSilently)
{
    setMarker(QStringLiteral("0"));
    auto s = start();
    s->FormShow(view, *life, home.file(QStringLiteral("nowhere.vrp")));
    EXPECT_EQ(lifeView.loads, 0);
    EXPECT_TRUE(state.projectPath.isEmpty());
    EXPECT_EQ(view.calls.count(QStringLiteral("prepareGrids")), 1);
}

TEST_F(StartupTest, SecondInstanceIsRefusedAndTouchesNothing)
{
    setMarker(QStringLiteral("0"));
    prompts.expectMessage(core::kAlreadyRunning);
    auto s = start(2);
    // A refused instance has no first show left to do. FormShow then runs just the every-show
    // part, hence the single closeSplash below.
    EXPECT_FALSE(s->firstShowPending());
    s->FormShow(view, *life, QString());
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("closeSplash")});
    EXPECT_EQ(marker(), QStringLiteral("0")) << "a refused start leaves the marker alone";
}

TEST_F(StartupTest, RefusedStartEndsWithoutTouchingTheRunningMarker)
{
    // The first Startup stays alive through the test, as the running program whose marker must
    // survive.
    auto first = start();
    first->FormShow(view, *life, QString());
    ASSERT_EQ(marker(), QStringLiteral("1"));
    prompts.expectMessage(core::kAlreadyRunning);
    auto second = start(2);
    // The close is granted without a question and without writing 0. Writing it would make a later
    // crash of the first program look like a clean end.
    EXPECT_TRUE(second->FormCloseQuery(*life)) << "the refused window closes at once";
    EXPECT_EQ(marker(), QStringLiteral("1")) << "the running program's crash marker stays";
}

TEST_F(StartupTest, RelativeCommandLinePathIsTakenFromTheStartingFolder)
{
    const QString path = projectFile(QStringLiteral("Rel.vrp"));
    setMarker(QStringLiteral("0"));
    const QString before = QDir::currentPath();
    // The relative name is valid from this folder. Proginit then moves to programDir, which holds
    // no Rel.vrp, so resolving the name there would open nothing.
    QDir::setCurrent(home.path());
    auto s = start();
    ASSERT_TRUE(s->Proginit());   // the program folder becomes the current directory
    s->FormShow(view, *life, QStringLiteral("Rel.vrp"));
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(before);
    EXPECT_EQ(lifeView.loads, 1);
    // Compared in canonical form, because the same file may be spelled differently when the
    // temporary folder is reached through a link.
    EXPECT_EQ(QFileInfo(state.projectPath).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
}

TEST_F(StartupTest, CopyUnderAnotherNameIsRefusedByTheWorkingCopyLock)
{
    auto first = start();
    // The process count of a renamed copy sees only itself; the lock refuses it.
    prompts.expectMessage(core::kAlreadyRunning);
    // The count of 1 passes, so the refusal expected here can come from the lock alone, which
    // `first` still holds.
    auto second = start(1, false);
    EXPECT_FALSE(second->firstShowPending());
    // A clean end of the first releases it.
    first.reset();
    auto third = start(1);
    EXPECT_TRUE(third->firstShowPending());
}

TEST_F(StartupTest, CloseWritesTheCleanMarkerUnlessCancelled)
{
    const QString path = projectFile(QStringLiteral("C.vrp"));
    setMarker(QStringLiteral("0"));
    auto s = start();
    s->FormShow(view, *life, path);
    ASSERT_TRUE(lifeView.loaded);
    // Adding an element sets projectModified, and that is what makes the close ask caption 443.
    dm->YeniKyt(1, 0, 2, 104, 18);   // the project is modified
    ASSERT_TRUE(state.projectModified);

    prompts.expectQuestion(text(443), Prompts::Answer::Cancel);
    EXPECT_FALSE(s->FormCloseQuery(*life));
    EXPECT_EQ(marker(), QStringLiteral("1")) << "Cancel keeps the program running";

    // No discards the change and lets the program end, so this time the marker goes back to 0.
    prompts.expectQuestion(text(443), Prompts::Answer::No);
    EXPECT_TRUE(s->FormCloseQuery(*life));
    EXPECT_EQ(marker(), QStringLiteral("0"));

    // The next start is clean: no question.
    auto next = std::make_unique<Startup>(*dm, prompts, environment());
    // Constructing `next` claims nothing; acquireInstance does. The old Startup must be gone by
    // then or the lock would refuse the new one.
    s.reset();
    ASSERT_TRUE(next->acquireInstance());
    next->FormShow(view, *life, QString());
    EXPECT_EQ(marker(), QStringLiteral("1"));
}

// The button and the window's close are two ways into the same end of a run. The question belongs
// to whichever comes first, and after No the second finds nothing left to ask.
TEST_F(StartupTest, CloseButtonAsksOnceAndEndsClean)
{
    const QString path = projectFile(QStringLiteral("B.vrp"));
    setMarker(QStringLiteral("0"));
    auto s = start();
    s->FormShow(view, *life, path);
    dm->YeniKyt(1, 0, 2, 104, 18);

    prompts.expectQuestion(text(443), Prompts::Answer::Cancel);
    EXPECT_FALSE(s->AdvGlowButton10Click(*life));
    EXPECT_EQ(marker(), QStringLiteral("1"));

    prompts.expectQuestion(text(443), Prompts::Answer::No);
    EXPECT_TRUE(s->AdvGlowButton10Click(*life));
    EXPECT_EQ(marker(), QStringLiteral("0"));
    // The window's close that follows asks nothing more (the script has nothing queued).
    EXPECT_TRUE(s->FormCloseQuery(*life));
    EXPECT_EQ(marker(), QStringLiteral("0"));
}

TEST_F(StartupTest, HelpFileByLanguage)
{
    // An empty `file` stands for a language without a help file; `message` tells whether the
    // not-found message is expected.
    struct Case { int language; bool filePresent; const char* file; bool message; };
    // The order counts: the last row deletes talosoft.html, which the first row needs.
    const Case cases[] = {
        {1, true, "talosoft.html", false},
        {2, true, "talosoft_Eng.html", false},
        {3, true, "", true},
        {1, false, "talosoft.html", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        if (!c.filePresent)
            QFile::remove(programDir.filePath(QString::fromLatin1(c.file)));
        dm->language.select(dm->lng, c.language);
        setMarker(QStringLiteral("0"));
        view = FakeStartupView();
        // For language 3 this is empty, so the message ends right after its line break. For the
        // deleted file it is the full path, which the message names although the view gets an
        // empty one.
        const QString expected = c.file[0] ? programDir.filePath(QString::fromLatin1(c.file)) : QString();
        if (c.message)
            prompts.expectMessage(core::kHelpFileNotFound + QLatin1Char('\n') + expected);
        {
            // The inner scope ends the Startup, and with it the lock, before the next language
            // starts.
            auto s = start();
            s->FormShow(view, *life, QString());
        }
        EXPECT_EQ(view.helpFile, c.message ? QString() : expected);
        EXPECT_EQ(prompts.remaining(), 0);
        if (c.message) {
            EXPECT_EQ(prompts.shown().last(), core::kHelpFileNotFound + QLatin1Char('\n') + expected);
        }
    }
}

TEST_F(StartupTest, SimulationPageNeedsThePcCompiler)
{
    core::StartupEnvironment env = environment();
    Startup none(*dm, prompts, env);
    EXPECT_FALSE(none.simulationAvailable());

    QDir().mkpath(product.compSimDir());
    // An empty file is enough, since the check goes by presence. The same object answers false
    // before and true after, so the result is worked out at each call and not kept from
    // construction.
    QFile gcc(product.compSimDir() + QStringLiteral("/gcc"));
    ASSERT_TRUE(gcc.open(QIODevice::WriteOnly));
    gcc.close();
    EXPECT_TRUE(none.simulationAvailable()) << "comp_sim/gcc";
    // Removed again, so that the next check can succeed through the PATH alone.
    QFile::remove(gcc.fileName());

    // Answers for the name gcc and for nothing else, so a search under another name would leave
    // the page unavailable.
    env.findExecutable = [](const QString& name) { return name == QLatin1String("gcc") ? QStringLiteral("/usr/bin/gcc") : QString(); };
    Startup onPath(*dm, prompts, env);
    EXPECT_TRUE(onPath.simulationAvailable()) << "gcc on the PATH";

    // The first show hides the page without the compiler.
    setMarker(QStringLiteral("0"));
    ASSERT_TRUE(none.acquireInstance());
    none.FormShow(view, *life, QString());
    EXPECT_FALSE(view.simulation);
}

TEST_F(StartupTest, ProginitConnectsAndUsesTheDecimalPoint)
{
    // A fresh data module on the same product folder, before any connection.
    dm.reset();
    core::TDM1 fresh(product, settings, state);
    const QString before = QDir::currentPath();
    // A German default writes 1.5 as "1,5", so the point expected further down shows that Proginit
    // replaced the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Startup s(fresh, prompts, environment());
    EXPECT_TRUE(s.Proginit());
    // Proginit leaves the program folder as current directory; the next line undoes that for the
    // other tests.
    EXPECT_EQ(QDir(QDir::currentPath()).canonicalPath(), QDir(programDir.path()).canonicalPath());
    QDir::setCurrent(before);
    EXPECT_TRUE(fresh.s1.isOpen());
    EXPECT_TRUE(fresh.lng.isOpen());
    EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(QString::asprintf("%.1f", 1.5), QStringLiteral("1.5"));
    EXPECT_FALSE(core::splashHtml(fresh).isEmpty());
}

TEST_F(StartupTest, ProginitWithoutShippedFilesCannotStart)
{
    dm.reset();
    // With both databases gone and a shipped folder that does not exist, there is nothing to open
    // and nothing to install from.
    QFile::remove(product.cataloguePath());
    QFile::remove(product.languagePath());
    core::TDM1 fresh(product, settings, state);
    core::StartupEnvironment env = environment();
    env.shippedFolder = home.file(QStringLiteral("no-shipped-files"));
    prompts.setFailureHandler([](const QString&) {});   // the install errors and the connection error
    Startup s(fresh, prompts, env);
    const QString before = QDir::currentPath();
    EXPECT_FALSE(s.Proginit());
    QDir::setCurrent(before);
    EXPECT_FALSE(prompts.shown().isEmpty());
    // One missing connection is enough for a failed start; the test does not say which.
    EXPECT_FALSE(fresh.s1.isOpen() && fresh.lng.isOpen());
}

TEST_F(StartupTest, SplashAndAboutTexts)
{
    const QString html = core::splashHtml(*dm);
    // The captions are escaped before they enter the markup, so a caption with & or < shows as
    // text and does not break the page.
    const QString expected = QStringLiteral("<P align=\"center\">TaloSoft </P><P align=\"center\">1.0.0 ") +
                             text(256).toHtmlEscaped() + QStringLiteral("</P><P align=\"center\">") +
                             text(257).toHtmlEscaped() + QStringLiteral("</P><P align=\"center\">21.12.2026</P>");
    EXPECT_EQ(html, expected);
    EXPECT_TRUE(core::aboutHtml(*dm).startsWith(QStringLiteral("<P align=\"center\">TALO Soft </P>")));
    EXPECT_EQ(core::helpFileName(3, programDir.path()), QString());
}

// SQLite rolls a leftover journal into whatever database lies beside it under the matching name.
// If the next project were copied over the working copy with the old journal still there, pages of
// the crashed project would be written into it.
TEST_F(StartupTest, AStaleJournalIsNeverRolledIntoTheNextProject)
{
    // The work of the crashed run, and another project opened after "No".
    const QString other = projectFile(QStringLiteral("Other.vrp"));
    const QString crashed = projectFile(QStringLiteral("Crashed.vrp"));
    prompts.expectOpenFile(crashed);
    life->ActProjeAcExecute();
    // Lays 40 elements out in ten columns and four rows; i = 13 gives 32 + 3 * 72 = 248 and 18 + 1
    // * 102 = 120. The rows give the child's DELETE something to change.
    for (int i = 0; i < 40; ++i)
        dm->YeniKyt(1, 0, 2, 32 + (i % 10) * 72, 18 + (i / 10) * 102);
    life->Sistem_Kapat();
    dm->disconnectProjectPreview();
    dm->disconnectCreation();
    // SQLite connections must not be carried across a fork, so this process may have none open on
    // the working copy.
    ASSERT_FALSE(db::Database::isFileOpen(product.workingCopyPath()));

    // A child killed inside a transaction on the working copy: its journal stays, hot.
    const QString workingCopy = product.workingCopyPath();
    const QString password = dm->projectPassword();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        db::Database d = db::Database::open(workingCopy, password);
        // With room for two pages, SQLite has to write changed pages to the file before the
        // commit. That also forces the journal to disk, so the kill leaves a half-changed database
        // and a journal needed to undo it.
        d.exec(QStringLiteral("PRAGMA cache_size = 2"));
        db::Transaction tx(d);
        d.exec(QStringLiteral("DELETE FROM KontakLayout WHERE rowid % 3 = 0"));
        d.exec(QStringLiteral("CREATE TABLE junk (x BLOB)"));
        // 200 rows of 900 bytes are 180000 bytes, far more than the small cache holds. SIGKILL
        // then ends the child without running destructors, so the transaction is neither committed
        // nor rolled back.
        for (int i = 0; i < 200; ++i)
            d.exec(QStringLiteral("INSERT INTO junk VALUES (?)"), {QByteArray(900, char(i))});
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(QFileInfo(workingCopy + QStringLiteral("-journal")).size(), 0) << "the kill left a journal";

    // Counted inside a lambda so that this connection is closed again before the start-up opens
    // anything.
    const int otherElements = [&] {
        db::Database d = db::Database::open(other, password);
        return d.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt();
    }();
    setMarker(QStringLiteral("1"));
    // No declines the recovery, so the stale journal must be dealt with by the time the other
    // project is opened.
    prompts.expectQuestion(text(565), Prompts::Answer::No);
    auto s = start();
    s->FormShow(view, *life, QString());
    prompts.expectOpenFile(other);
    life->ActProjeAcExecute();
    ASSERT_TRUE(lifeView.loaded);
    // Checked before the insert, so that damage from the open is not mistaken for damage from the
    // write.
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    dm->YeniKyt(1, 0, 2, 320, 120);
    prompts.expectMessage(text(445));
    ASSERT_TRUE(life->ActSaveExecute());
    life->Sistem_Kapat();

    db::Database saved = db::Database::open(other, password);
    EXPECT_EQ(saved.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // projectFile saved one element and one was added above, so 1 + 1 = 2 rows are expected. Rows
    // of the crashed project would raise the count.
    EXPECT_EQ(saved.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt(), otherElements + 1)
        << "exactly the rows opened plus the insert";
    EXPECT_FALSE(saved.hasTable(QStringLiteral("junk")));
}

TEST_F(StartupTest, UnreadableFilesOfTheProductFolderAreReportedAndTheStartGoesOn)
{
    // Fetched first, because text() reads through dm, which the next line destroys.
    const QString plcNotice = text(2444);
    dm.reset();
    // A damaged PLC list, and a catalogue that lost a table the start page reads.
    {
        QFile f(product.plcListPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, 'z'));
    }
    // Taken after the damage, so the later comparison shows that Proginit did not repair or
    // replace the list.
    const QString plcList = core::MD5(product.plcListPath());
    catalogue().dropTable(QStringLiteral("Projeliste"));
    core::TDM1 fresh(product, settings, state);
    Startup s(fresh, prompts, environment());
    prompts.expectMessage(plcNotice + QLatin1Char('\n'), Prompts::Icon::Warning);
    const QString before = QDir::currentPath();
    // Kept in a variable so that the folder is restored before the assertion can leave the test.
    const bool started = s.Proginit();
    QDir::setCurrent(before);
    ASSERT_TRUE(started);
    EXPECT_FALSE(fresh.DPLCPW.isOpen()) << "an empty list";
    EXPECT_EQ(core::MD5(product.plcListPath()), plcList) << "the file itself is left as it was";
    EXPECT_TRUE(fresh.s1.hasTable(QStringLiteral("Projeliste"))) << "the catalogue was rebuilt from the shipped one";
}

TEST_F(StartupTest, CatalogueFaultsAtTheFirstShowAreReportedAndTheStartGoesOn)
{
    setMarker(QStringLiteral("0"));
    const QString catalogueBefore = core::MD5(product.cataloguePath());
    // Makes the fake window read the recent list as the real one would, so the table dropped below
    // is missed during FormShow.
    view.onRecentList = [this] { core::RecentList(dm->s1).entries(); };
    dm->s1.dropTable(QStringLiteral("Projeliste"));
    prompts.expectMessage(text(2441) + QLatin1Char('\n'), Prompts::Icon::Error);
    auto s = start();
    s->FormShow(view, *life, QString());
    EXPECT_EQ(marker(), QStringLiteral("1"));
    // recentListChanged is where the fault occurs; these are steps that must still follow it.
    for (const char* step : {"prepareGrids", "setSimulationAvailable", "closeSplash"})
        EXPECT_EQ(view.calls.count(QString::fromLatin1(step)), 1) << step;
    EXPECT_NE(core::MD5(product.cataloguePath()), catalogueBefore);   // the marker was written
}
