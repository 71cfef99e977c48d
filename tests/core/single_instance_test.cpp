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

using core::SingleInstance;

namespace {

class SingleInstanceTest : public testsupport::HomeTest {
protected:
    void SetUp() override { prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); }); }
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
    SingleInstance counted(lockPath(), [] { return 2; });
    EXPECT_FALSE(counted.acquire(prompts));
    EXPECT_FALSE(counted.holdsLock());
    EXPECT_FALSE(QFile::exists(lockPath())) << "a refused start leaves no lock";

    SingleInstance first(lockPath(), [] { return 1; });
    EXPECT_TRUE(first.acquire(prompts));
    EXPECT_TRUE(first.holdsLock());
    EXPECT_TRUE(QFile::exists(lockPath())) << "the Database folder is made when missing";

    prompts.expectMessage(QStringLiteral("Program is already running.."));
    SingleInstance renamed(lockPath(), [] { return 1; });
    EXPECT_FALSE(renamed.acquire(prompts));

    first.release();
    EXPECT_FALSE(QFile::exists(lockPath()));
    EXPECT_TRUE(renamed.acquire(prompts));
}

TEST_F(SingleInstanceTest, LockOfACrashedProgramIsTakenOver)
{
    QDir().mkpath(home.file(QStringLiteral("Database")));
    QFile f(lockPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(endedPid()) + "\ntalosoft\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    f.close();

    SingleInstance next(lockPath(), [] { return 1; });
    EXPECT_TRUE(next.acquire(prompts)) << "a crash never blocks the recovery";
    EXPECT_TRUE(next.holdsLock());
}

TEST_F(SingleInstanceTest, RealCountSeesThisTestProgram)
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_GE(core::ProgramAdetVer(self), 1);
    EXPECT_EQ(core::ProgramAdetVer(QStringLiteral("no-program-of-this-name")), 0);
}
