// The process snapshot over a /proc tree built by the test and over the real one, and the
// hidden run with its time limit.

#include "platform/process/HiddenRun.h"
#include "platform/process/ProcessSnapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using platform::ProcessEntry;

namespace {

// A folder shaped like /proc: one folder per process with an exe link and a comm file.
class FakeProc {
public:
    FakeProc() { EXPECT_TRUE(dir.isValid()); }
    // A null exeTarget or comm leaves that entry out, which is how a case imitates a process whose
    // link or name cannot be read. An empty but non-null comm would still write a file with just a
    // newline.
    void add(const QString& pid, const QString& exeTarget, const QString& comm)
    {
        QDir(dir.path()).mkpath(pid);
        const QString folder = dir.filePath(pid);
        if (!exeTarget.isEmpty()) {
            // The link may dangle: most targets need not exist, because only the text of the link
            // matters to the snapshot.
            EXPECT_TRUE(QFile::link(exeTarget, folder + QStringLiteral("/exe")));
        }
        if (!comm.isNull()) {
            QFile f(folder + QStringLiteral("/comm"));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            // The kernel ends comm with a newline, so the reader has to strip it before comparing
            // names.
            f.write(comm.toLocal8Bit() + '\n');
        }
    }
    QString path() const { return dir.path(); }
    QTemporaryDir dir;
};

} // namespace

// Builds eight folders, of which six make it into the snapshot: "self" is not a number, and 107
// has neither an exe link nor a comm file. The remaining entries differ in one respect each, so a
// wrong count points to a single rule.
TEST(ProcessSnapshot, CountsByExecutableOrCommandNameOfOneUser)
{
    FakeProc proc;
    proc.add("101", "/opt/talo/talosoft", "talosoft");
    proc.add("102", "/opt/talo/talosoft (deleted)", "talosoft");   // replaced while running
    proc.add("103", "/opt/talo/talo-copy", "talo-copy");           // renamed program
    proc.add("104", QString(), "talosoft");                          // exe not readable
    proc.add("105", "/usr/bin/TaloSoft", "TaloSoft");               // case is ignored
    proc.add("106", "/opt/talo/talosoft-helper", "talosoft-helper");
    proc.add("self", "/opt/talo/talosoft", "talosoft");              // not a process folder
    proc.add("107", QString(), QString());                           // ended meanwhile

    const QList<ProcessEntry> snapshot = platform::processSnapshot(proc.path());
    ASSERT_EQ(snapshot.size(), 6);
    const uint me = platform::currentUserId();
    // The fake tree names no user anywhere. Its folders belong to the user running the test, and
    // that is the uid each entry must report.
    for (const ProcessEntry& e : snapshot)
        EXPECT_EQ(e.uid, me) << e.pid;
    // The four are 101, 102, 104 and 105. The names talo-copy and talosoft-helper merely resemble
    // the wanted one and stay out.
    EXPECT_EQ(platform::countProcesses(snapshot, QStringLiteral("talosoft"), me), 4);
    EXPECT_EQ(platform::countProcesses(snapshot, QStringLiteral("talosoft"), me + 1), 0)
        << "processes of another user are not counted";
    EXPECT_EQ(platform::countProcesses(snapshot, QStringLiteral("talo-copy"), me), 1);
    // An empty name matches nothing, although process 104 has an empty exe that a plain comparison
    // would find equal.
    EXPECT_EQ(platform::countProcesses(snapshot, QString(), me), 0);
}

// Either the file name of exe or comm is enough for a match, but it has to be the whole name: a
// prefix such as "x" or a suffix such as ".sh" rules it out.
TEST(ProcessSnapshot, NameMatchTable)
{
    struct Case { const char* exe; const char* comm; bool counted; };
    const Case cases[] = {
        {"/a/talosoft", "talosoft", true},
        {"/a/talosoft", "", true},
        {"", "talosoft", true},
        {"/a/other", "talosoft", true},        // started through a link called talosoft
        {"/a/talosoft.sh", "talosoft.sh", false},
        {"/a/xtalosoft", "xtalosoft", false},
        {"/talosoft/other", "other", false},   // only the file name part counts
        {"", "", false},
    };
    for (const Case& c : cases) {
        // The pid 1 and uid 0 are fillers, as the expected result depends on the two names alone.
        ProcessEntry e{1, 0, QString::fromLatin1(c.exe), QString::fromLatin1(c.comm)};
        EXPECT_EQ(platform::runsProgram(e, QStringLiteral("talosoft")), c.counted) << c.exe << " / " << c.comm;
    }
}

// Uses the default folder of processSnapshot, so it depends on the running system; the test looks
// for its own process because that one is certain to exist.
TEST(ProcessSnapshot, RealProcListFindsThisProcess)
{
    const QList<ProcessEntry> snapshot = platform::processSnapshot();
    const qint64 self = QCoreApplication::applicationPid();
    const auto it = std::find_if(snapshot.begin(), snapshot.end(), [&](const ProcessEntry& e) { return e.pid == self; });
    ASSERT_NE(it, snapshot.end());
    EXPECT_EQ(it->uid, platform::currentUserId());
    EXPECT_EQ(it->exe, QCoreApplication::applicationFilePath());
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // At least one, not exactly one, since the same test program may be running several times at
    // once.
    EXPECT_GE(platform::countProcesses(snapshot, name, platform::currentUserId()), 1);
}

// Runs four commands through /bin/sh or a missing path and checks that started, timedOut and
// exitCode keep the different kinds of failure apart, while ok() is true for the successful run
// only.
TEST(HiddenRun, ExitCodeTimeLimitAndMissingProgram)
{
    QTemporaryDir dir;
    const platform::RunResult three =
        platform::runHidden(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo out; exit 3")}, {}, 5000);
    EXPECT_TRUE(three.started);
    EXPECT_FALSE(three.timedOut);
    EXPECT_EQ(three.exitCode, 3);
    EXPECT_FALSE(three.ok());

    // After the -c script, "sh" becomes $0 and the folder becomes $1. Both sides are resolved, by
    // pwd -P and canonicalPath, so a temporary folder reached through a symbolic link still
    // compares equal. The exit code of test is what ok() reports.
    const platform::RunResult here = platform::runHidden(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("test \"$(pwd -P)\" = \"$1\""), QStringLiteral("sh"),
                                    QDir(dir.path()).canonicalPath()},
        dir.path(), 5000);
    EXPECT_TRUE(here.ok()) << "runs in the given folder";

    QElapsedTimer t;
    t.start();
    const platform::RunResult slow =
        platform::runHidden(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 10")}, {}, 300);
    EXPECT_TRUE(slow.started);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_FALSE(slow.ok());
    // The limit is 300 ms and the command sleeps 10 s. The bound of 3000 ms leaves room for a slow
    // machine and still proves that the call did not wait for the sleep to end.
    EXPECT_LT(t.elapsed(), 3000) << "killed at the limit";

    const platform::RunResult missing = platform::runHidden(dir.filePath(QStringLiteral("no-such-program")), {}, {}, 1000);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.ok());
}

// Covers the count that lets a program find its rank among running copies. The process asking is
// itself included, so a result of 1 means that nobody was there before it.
TEST(ProcessSnapshot, OnlyEarlierStartsCountAgainstThisOne)
{
    const uint me = platform::currentUserId();
    // A uid of 0 stands for the current user here, and comm is taken from the file name of exe so
    // that the two agree.
    auto entry = [me](qint64 pid, quint64 start, uint uid = 0, const char* exe = "/opt/talo/talosoft") {
        const QString path = QString::fromLatin1(exe);
        ProcessEntry e{pid, uid ? uid : me, path, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)};
        e.startTime = start;
        return e;
    };
    const QString name = QStringLiteral("talosoft");
    // Six started in the same clock tick: none counts another, so none refuses on the count.
    QList<ProcessEntry> same;
    for (qint64 pid = 10; pid < 16; ++pid)
        same << entry(pid, 500);
    for (qint64 pid = 10; pid < 16; ++pid)
        EXPECT_EQ(platform::countOlderProcesses(same, name, me, pid), 1) << pid;

    // For pid 1 the count is itself plus pid 5, whose start time 0 means unknown. For pid 3 it is
    // 1, 2, 5 and itself. Pid 4 belongs to another user and pid 6 runs another program, so neither
    // counts despite their early starts.
    const QList<ProcessEntry> mixed = {entry(1, 100), entry(2, 200), entry(3, 300), entry(4, 50, me + 1),
                                       entry(5, 0), entry(6, 10, 0, "/usr/bin/other")};
    EXPECT_EQ(platform::countOlderProcesses(mixed, name, me, 1), 2) << "an unknown start time counts as older";
    EXPECT_EQ(platform::countOlderProcesses(mixed, name, me, 3), 4);
    // With no own entry to compare against, the matching processes 1, 2, 3 and 5 all count.
    EXPECT_EQ(platform::countOlderProcesses(mixed, name, me, 99), 4) << "this process not in the list";

    // The real table gives this process a start time.
    EXPECT_GT(platform::processStartTime(QCoreApplication::applicationPid()), 0u);
    // No process has a negative pid, so the answer is 0, the same value that the count above
    // treats as unknown.
    EXPECT_EQ(platform::processStartTime(-5), 0u);
}
