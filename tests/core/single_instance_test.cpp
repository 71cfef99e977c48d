// The single-instance check: the process count and the working copy's lock, with a lock
// left behind by a crashed program taken over.

#include "TempHome.h"
#include "core/SingleInstance.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

using core::SingleInstance;

namespace {

// Drives core::SingleInstance with an injected process count and a lock file in the test's home
// folder, then checks whether acquire succeeds, which message it shows and what is left on disk.
// The count and the lock can each refuse a start, so tests fix the count at 1 wherever the lock
// alone is to decide. A refusal must be announced with expectMessage before the acquire that
// triggers it. Later tests cover stale lock content as a pure function over a made-up process
// table, then real leftover files, then a lock held by another process.
class SingleInstanceTest : public testsupport::HomeTest {
protected:
    // A prompt the script did not expect becomes a non-fatal failure, so the rest of the test
    // still runs.
    void SetUp() override { prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); }); }
    // An expected message that was never shown also fails the test, which catches a refusal that
    // stays silent.
    void TearDown() override { EXPECT_EQ(prompts.remaining(), 0); }
    QString lockPath() const { return core::workingCopyLockPath(home.file(QStringLiteral("Database/temp.pet"))); }

    platform::ScriptedPrompts prompts;
};

// The id of a process that has ended.
qint64 endedPid()
{
    QProcess p;
    p.start(QStringLiteral("/bin/true"));
    p.waitForFinished();
    return p.processId() ? p.processId() : 999999;
}

} // namespace

TEST_F(SingleInstanceTest, CountAndLock)
{
    EXPECT_EQ(lockPath(), home.file(QStringLiteral("Database/temp.pet.lock")));

    prompts.expectMessage(QStringLiteral("Program is already running.."));
    // The count includes the asking program itself: 1 means alone, 2 means another one runs.
    SingleInstance counted(lockPath(), [] { return 2; });
    EXPECT_FALSE(counted.acquire(prompts));
    EXPECT_FALSE(counted.holdsLock());
    EXPECT_FALSE(QFile::exists(lockPath())) << "a refused start leaves no lock";

    SingleInstance first(lockPath(), [] { return 1; });
    EXPECT_TRUE(first.acquire(prompts));
    EXPECT_TRUE(first.holdsLock());
    EXPECT_TRUE(QFile::exists(lockPath())) << "the Database folder is made when missing";

    prompts.expectMessage(QStringLiteral("Program is already running.."));
    // The count of 1 would let this start through, so the refusal comes from the lock that first
    // still holds, even though both objects live in one process.
    SingleInstance renamed(lockPath(), [] { return 1; });
    EXPECT_FALSE(renamed.acquire(prompts));

    first.release();
    EXPECT_FALSE(QFile::exists(lockPath()));
    // The object refused above can try again; a failed acquire does not spoil it.
    EXPECT_TRUE(renamed.acquire(prompts));
}

TEST_F(SingleInstanceTest, LockOfACrashedProgramIsTakenOver)
{
    // QFile::open creates no folders, and here the lock is written before any acquire could make
    // one.
    QDir().mkpath(home.file(QStringLiteral("Database")));
    QFile f(lockPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Lock content is one item per line: process id, program name, host name. The real host name
    // makes this a lock of the same machine.
    f.write(QByteArray::number(endedPid()) + "\ntalosoft\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    f.close();

    SingleInstance next(lockPath(), [] { return 1; });
    EXPECT_TRUE(next.acquire(prompts)) << "a crash never blocks the recovery";
    EXPECT_TRUE(next.holdsLock());
}

TEST_F(SingleInstanceTest, RealCountSeesThisTestProgram)
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // At least 1 rather than exactly 1, because another run of the same test program may be
    // counted too.
    EXPECT_GE(core::ProgramAdetVer(self), 1);
    EXPECT_EQ(core::ProgramAdetVer(QStringLiteral("no-program-of-this-name")), 0);
}

TEST(LockContent, StaleUnlessALiveProcessOfThisUserRunsTheProgramItNames)
{
    const uint me = 1000;
    const qint64 self = 4242;
    // Stands in for the system's process table: user id, executable path and program name by
    // process id.
    const std::map<qint64, core::LockHolder> live = {
        {100, {me, QStringLiteral("/opt/talo/talosoft"), QStringLiteral("talosoft")}},
        {200, {me + 1, QStringLiteral("/opt/talo/talosoft"), QStringLiteral("talosoft")}},
        {300, {me, QStringLiteral("/usr/bin/bash"), QStringLiteral("bash")}},   // the id came round again
        {self, {me, QStringLiteral("/opt/talo/talosoft"), QStringLiteral("talosoft")}},
    };
    auto processOf = [&](qint64 pid) -> std::optional<core::LockHolder> {
        const auto it = live.find(pid);
        return it == live.end() ? std::nullopt : std::optional<core::LockHolder>(it->second);
    };
    struct Case { const char* what; QByteArray content; bool stale; };
    // Rows differ in one condition at a time. Id 200 belongs to user 1001, not 1000, so its lock
    // is stale. Id 300 is alive but runs bash while the lock names talosoft, so it is stale too;
    // with no name in the lock there is nothing to contradict it and it counts as held.
    const Case cases[] = {
        {"empty (a power cut before the content reached the disk)", "", true},
        {"garbage", QByteArray("\x01\xff\x00garbage", 10), true},
        {"a negative id", "-100\ntalosoft\nhost\n", true},
        {"a process that has ended", "999\ntalosoft\nhost\n", true},
        {"a live process of another user", "200\ntalosoft\nhost\n", true},
        {"this process itself", "4242\ntalosoft\nhost\n", true},
        {"a live process running another program", "300\ntalosoft\nhost\n", true},
        {"a live program of this user", "100\ntalosoft\nhost\n", false},
        {"a live process of this user, no program named", "300\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::staleLockContent(c.content, self, me, processOf), c.stale) << c.what;
}

TEST_F(SingleInstanceTest, LockFilesLeftBehindNeverBlockAStart)
{
    QDir().mkpath(home.file(QStringLiteral("Database")));
    // Names a live process of this user and its true program, yet must not block, because that
    // process is the one asking.
    const QByteArray own = QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                           QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + "\nhost\n";
    // The explicit length 4 keeps the zero bytes; without it the text would end at the first one.
    const QByteArray contents[] = {QByteArray(), QByteArray("\x00\x00\x00\x00", 4), QByteArray("not a lock at all"),
                                   QByteArray::number(endedPid()) + "\ntalosoft\n", QByteArray("1\ninit\n"), own};
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.toStdString());
        QFile f(lockPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        // Destroyed at the end of each round, so the next round's acquire passes only if the lock
        // went with it.
        SingleInstance next(lockPath(), [] { return 1; });
        ASSERT_TRUE(next.acquire(prompts));
        QFile held(lockPath());
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        // The first line must be the new holder's id, whatever the file said before.
        EXPECT_EQ(held.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid()) << "the lock names its holder";
    }
}

TEST_F(SingleInstanceTest, ALockHeldByAnotherProcessRefuses)
{
    QDir().mkpath(home.file(QStringLiteral("Database")));
    // Another program holds the kernel lock on the file, whatever the file says. The holder
    // takes the lock on a descriptor of its own and then becomes the sleep, without a fork,
    // so the lock ends with the process the test kills.
    QProcess holder;
    // The second "sh" becomes $0 and the path $1, so the path needs no quoting of its own. Opening
    // descriptor 9 for writing leaves the file empty, and empty content alone would be stale: only
    // the kernel lock can refuse here.
    holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 9>\"$1\"; flock -x 9; exec sleep 30"),
                                        QStringLiteral("sh"), lockPath()});
    ASSERT_TRUE(holder.waitForStarted());
    // The holder has the lock once a try of ours fails; give it a moment to take it.
    bool refused = false;
    // Up to 100 tries, 20 ms apart, so about two seconds at most.
    for (int i = 0; i < 100 && !refused; ++i) {
        const int fd = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR);
        refused = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        // Closing also drops a lock that this try itself obtained; otherwise the holder could
        // never take it.
        if (fd >= 0)
            ::close(fd);
        if (!refused)
            QThread::msleep(20);
    }
    ASSERT_TRUE(refused);
    prompts.expectMessage(QStringLiteral("Program is already running.."));
    SingleInstance next(lockPath(), [] { return 1; });
    EXPECT_FALSE(next.acquire(prompts));
    holder.kill();
    // kill only sends the signal; the lock is surely gone once the process has ended.
    holder.waitForFinished();
    EXPECT_TRUE(next.acquire(prompts)) << "the lock ends with its process";
}
