// The build driver end to end: a small project built for the simulator with the host
// compiler into a program that runs against its shared memory block, and the failures of
// the build scripts.

#include "BuildFixture.h"
#include "ControllerBuild.h"
#include "compiler/BuildDriver.h"
#include "compiler/ImageCrc.h"
#include "compiler/ProjectImage.h"
#include "core/ProjectChecksum.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <functional>

using namespace testsupport;

namespace {

// Size in bytes of the shared block. The test creates the block with exactly this size, and the
// built program turns down one of another size.
constexpr int kBlock = 30720;
// Byte offsets of the operand areas in the block. A bit operand takes a whole byte, so QP1 is at
// 0x2680 + 1 = 0x2681, while an SI cell takes four bytes, so SI10 starts at 0x2F00 + 40 = 0x2F28.
constexpr int kQP = 0x2680, kIP = 0x2A80, kSB = 0x2E80, kSI = 0x2F00;

// Builds small ladder projects cell by cell and hands them to the real driver. The helpers that
// assert can only leave themselves, not the test that called them, so a test asks
// HasFatalFailure() after using them and stops there if a row is missing.
class DriverTest : public BuildTest {
protected:
    // Shared by every driver a test makes. A test that expects a message box has to announce it
    // here before the build that raises it.
    platform::ScriptedPrompts prompts;
    // Passed to each build as the program folder. Scripts put into its tool folders stand in for
    // the real tools, and the folder goes away with the fixture.
    QTemporaryDir programFolder;

    // An element with one operand in cell c of row k of the main page.
    void element(int kid, int c, int k, const char* area, int oprid, const char* address, int key = -1)
    {
        // A negative key stands for the main page; any other value is the key of a subprogram's
        // page, as addSubprogram returns it.
        const int KId = dm->YeniKyt(key < 0 ? mainKey : key, 0, kid, cellX(c), cellY(k));
        db::Query rows(dm->D1, QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ?"));
        rows.open({KId});
        // The new element must have brought exactly one parameter row with it, because only row 0
        // is filled below. Kinds with more operands, such as the timer, need their own code.
        ASSERT_EQ(rows.recordCount(), 1);
        dm->DBParUpdate(KId, rows.rows()[0].value(QStringLiteral("KeyprmtId")).toInt(), QString::fromUtf8(address),
                        QString::fromUtf8(area), oprid);
    }
    // IP1 drives QP1, the 100-scan blink bit SB2 drives QP2.
    void smallProject()
    {
        element(NO, 0, 0, "IP", 4, "1");
        element(OUT, 1, 0, "QP", 3, "1");
        element(NO, 0, 1, "SB", 6, "2");
        element(OUT, 1, 1, "QP", 3, "2");
    }
    // IP3 starts the on-delay timer TM7 of 10 counts.
    void timer()
    {
        element(NO, 0, 2, "IP", 4, "3");
        // The timer does not go through element() because it has three operands, and that helper
        // insists on one.
        const int ton = dm->YeniKyt(mainKey, 0, TON, cellX(1), cellY(2));
        db::Query rows(dm->D1,
                       QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ? ORDER BY KeyprmtId DESC"));
        rows.open({ton});
        // The loop below fills rows 0 to 2 by position, so the count has to be settled first.
        ASSERT_EQ(rows.recordCount(), 3);
        // The rows come newest first, so this list runs from the last operand to the first: the
        // constant 10 goes to the row with the highest KeyprmtId and TM7 to the one with the
        // lowest. Changing the sort order means turning this list round as well.
        const char* values[][3] = {{"10", "#", "0"}, {"1", "MI", "1"}, {"7", "TM", "7"}};
        for (int i = 0; i < 3; ++i)
            dm->DBParUpdate(ton, rows.rows()[i].value(QStringLiteral("KeyprmtId")).toInt(),
                            QString::fromUtf8(values[i][0]), QString::fromUtf8(values[i][1]),
                            QString::fromUtf8(values[i][2]).toInt());
    }
    // Revision 0 serves the simulator builds; the controller tests pass the revision whose build
    // files they want.
    compiler::BuildSetup setup(int revision = 0) { return buildSetup(product, programFolder.path(), revision); }
    // A stand-in compiler in front of PATH for the simulator script.
    void fakeCompiler(const QByteArray& body)
    {
        const QString bin = QDir(programFolder.path()).filePath(QStringLiteral("Min_Vorn/bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        QFile f(bin + QStringLiteral("/gcc"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Opening with WriteOnly empties the file first, so a second call within one test replaces
        // the earlier body instead of adding to it.
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString simFile(const char* name) const { return QDir(product.compSimDir()).filePath(QString::fromUtf8(name)); }
    // Expected messages are taken from the same caption table the driver gets, so the tests hold
    // whatever the wording or language.
    QString text(int id) const { return dm->language.caption(core::TXT(id)); }
};

// A controller build of the small project with Debian's cross compiler, skipped where it is
// missing.
class ControllerDriverTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!haveCrossCompiler())
            GTEST_SKIP() << "arm-none-eabi-gcc is missing";
        smallProject();
    }
};

TEST_F(DriverTest, SimulatorBuildRunsAgainstItsSharedBlock)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gcc")).isEmpty())
        GTEST_SKIP() << "no host compiler";
    smallProject();
    // IP5 calls subprogram 1, where MB2 drives QP16.
    const int sub = addSubprogram(QStringLiteral("sub"), 1);
    // The calling element names the subprogram by the number 1 given to addSubprogram, while the
    // elements inside it are placed by the key that call returned.
    element(NO, 0, 3, "IP", 4, "5");
    element(36, 1, 3, "#", 0, "1");
    element(NO, 0, 0, "MB", 5, "2", sub);
    element(OUT, 1, 0, "QP", 3, "16", sub);
    timer();
    if (HasFatalFailure())
        return;
    // A program of an earlier build is never taken for this one.
    QFile stale(simFile("demo.c"));
    // The old source is plain text that no compiler would accept, so a build that used it could
    // not succeed.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
    // A first argument of 1 builds for the simulator in compSimDir(); the controller tests pass 0
    // and find their files in compLibDir().
    const compiler::BuildOutcome r = driver.maincompiler(1, setup());
    ASSERT_EQ(r.result, 1) << r.messages.join(QLatin1Char('\n')).toStdString() << "\n"
                           << r.programText.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(r.abort);
    // Success gives this one message and nothing else, so a stray compiler line in the status log
    // also fails here.
    EXPECT_EQ(r.messages, QStringList{text(506)});
    EXPECT_TRUE(QFile::exists(simFile("demo")));
    // Only the program may stay; the source and the script are working files that the driver
    // clears away after a good build too.
    EXPECT_FALSE(QFile::exists(simFile("demo.c")));
    EXPECT_FALSE(QFile::exists(simFile("compiler1.sh")));

    // The process number keeps test runs at the same time from sharing a block.
    const std::string name = "/talo_sim_test_" + std::to_string(getpid());
    // Takes away a block left by a run that broke off under the same number. With no such block
    // the call just fails, which is why its result is not looked at.
    shm_unlink(name.c_str());
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // The block needs its full size before the program starts. Growing it from nothing also fills
    // it with zeros, so every input starts off.
    ASSERT_EQ(ftruncate(fd, kBlock), 0);
    // Volatile because another process changes these bytes: without it the compiler could read a
    // cell once and keep the waiting loops below on the old value.
    auto* block = static_cast<volatile unsigned char*>(mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    ASSERT_NE(block, MAP_FAILED);
    // Reads the four-byte cell SI n. memcpy takes no volatile pointer, hence the cast; si(10)
    // copies the bytes 0x2F28 to 0x2F2B.
    auto si = [&](int n) { int32_t v; memcpy(&v, const_cast<unsigned char*>(block) + kSI + 4 * n, 4); return v; };

    QProcess sim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program learns the name of its block from this variable alone, so it has to be set
    // before the start.
    env.insert(QStringLiteral("VORN_SIM_SHMEM"), QString::fromStdString(name));
    sim.setProcessEnvironment(env);
    sim.start(simFile("demo"), {});
    ASSERT_TRUE(sim.waitForStarted(5000));

    // The program sets SB101 itself once it is running on the block. Waiting for it here means the
    // inputs written next reach a live program.
    EXPECT_TRUE(waitFor([&] { return block[kSB + 101] == 1; }, 5000)) << "the stop cell was not set";
    block[kIP + 1] = 1;
    EXPECT_TRUE(waitFor([&] { return block[kQP + 1] == 1; }, 2000));
    block[kIP + 1] = 0;
    // Switching the input off again shows that the output follows the contact and does not just
    // stay set.
    EXPECT_TRUE(waitFor([&] { return block[kQP + 1] == 0; }, 2000));
    // The subprogram runs only while it is called.
    block[0x2000 + 2] = 1;
    // That something does not happen cannot be waited for, so the program gets 50 ms of scans
    // before the look at QP16.
    QThread::msleep(50);
    EXPECT_EQ(block[kQP + 16], 0);
    block[kIP + 5] = 1;
    EXPECT_TRUE(waitFor([&] { return block[kQP + 16] == 1; }, 2000));
    // IP5 stays on, so the subprogram is still called and QP16 has to fall through its own logic.
    block[0x2000 + 2] = 0;
    EXPECT_TRUE(waitFor([&] { return block[kQP + 16] == 0; }, 2000));
    // The timer counts scans.
    block[kIP + 3] = 1;
    // The byte at 0x2400 + 7 is the bit of TM7, which comes on after ten counts with IP3 held on.
    EXPECT_TRUE(waitFor([&] { return block[0x2400 + 7] == 1; }, 2000));
    block[kIP + 3] = 0;
    EXPECT_TRUE(waitFor([&] { return block[0x2400 + 7] == 0; }, 2000));
    // The blink bit toggles every 100 scans, and its output follows.
    const unsigned char q2 = block[kQP + 2];
    // The first wait sees the output leave the sampled value and the second sees it return, so
    // both edges are covered whichever phase the sample hit.
    EXPECT_TRUE(waitFor([&] { return block[kQP + 2] != q2; }, 2000));
    EXPECT_TRUE(waitFor([&] { return block[kQP + 2] == q2; }, 2000));
    EXPECT_GE(si(10), 2020); // the year from the host's clock
    EXPECT_EQ(block[kSB + 0], 0); // the first scan is over

    // Clearing the cell the program set at its start asks it to stop. It has to end by itself with
    // code 0, not by a signal.
    block[kSB + 101] = 0;
    EXPECT_TRUE(sim.waitForFinished(3000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    // The checks above are of the kind that go on after a failure, so a program that ignored the
    // stop cell is ended here and does not outlive the test.
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished(1000);
    }
    // Unmapping and unlinking come last, after the program has gone; a shared memory name would
    // otherwise stay on the host after the test.
    munmap(const_cast<unsigned char*>(block), kBlock);
    shm_unlink(name.c_str());
}

TEST_F(DriverTest, ABlockOfAnotherSizeIsRefused)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gcc")).isEmpty())
        GTEST_SKIP() << "no host compiler";
    compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
    // No elements are placed: an empty project must build as well, and its program is enough to
    // try the size check.
    ASSERT_EQ(driver.maincompiler(1, setup()).result, 1);
    const std::string name = "/talo_sim_small_" + std::to_string(getpid());
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // 100 bytes instead of 30720, so most of the areas would lie outside the block.
    ASSERT_EQ(ftruncate(fd, 100), 0);
    close(fd);
    QProcess sim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORN_SIM_SHMEM"), QString::fromStdString(name));
    sim.setProcessEnvironment(env);
    sim.start(simFile("demo"), {});
    // The program has to give up on its own and with an error code. One that went on scanning
    // would run into the time limit here.
    EXPECT_TRUE(sim.waitForFinished(3000));
    EXPECT_NE(sim.exitCode(), 0);
    shm_unlink(name.c_str());
}

// Each failure of the script fails the build with 248 and leaves no program behind.
TEST_F(DriverTest, AFailingScriptFailsTheBuild)
{
    struct Case {
        const char* name;
        QByteArray compiler;
        int limitMs;
    };
    // The second case ends with code 0 but writes nothing, so the exit code alone must not count
    // as success. The third starts a background child, leaves its process number beside itself in
    // gcc.child and waits, which takes it past its 300 ms.
    const Case cases[] = {
        {"exit code", "exit 1", 20000},
        {"no program", "exit 0", 20000},
        {"past the limit", "sleep 5 &\necho $! > \"$0.child\"\nwait", 300},
    };
    smallProject();
    if (HasFatalFailure())
        return;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A program from before is planted in every round. If a failed build left it in place, it
        // could be started as though it were the new one.
        QFile old(simFile("demo"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old program");
        old.close();
        fakeCompiler(c.compiler);
        compiler::BuildSetup s = setup();
        s.scriptTimeoutMs = c.limitMs;
        // A new driver for each case, so nothing from one failure can carry over into the next.
        compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
        QElapsedTimer t;
        t.start();
        const compiler::BuildOutcome r = driver.maincompiler(1, s);
        EXPECT_LT(t.elapsed(), 4000);
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.abort);
        EXPECT_TRUE(r.messages.contains(text(248))) << r.messages.join(QLatin1Char('|')).toStdString();
        for (const char* f : {"demo", "demo.c", "compiler1.sh"})
            EXPECT_FALSE(QFile::exists(simFile(f))) << f;
        // The compiler's own children end with the script.
        QFile child(QDir(programFolder.path()).filePath(QStringLiteral("Min_Vorn/bin/gcc.child")));
        // Only the third case writes this file; in the other two the open fails and the check is
        // skipped.
        if (child.open(QIODevice::ReadOnly)) {
            const QByteArray pid = child.readAll().trimmed();
            child.close();
            // Removed at once so that no later round reads the number of a process long gone.
            child.remove();
            // Ending a process takes a moment, and a dead one keeps its /proc entry until its
            // parent collects it. So a missing entry, state Z and state X all count as ended. The
            // state letter follows the closing bracket of the process name, as in "123 (sleep) Z
            // 1".
            EXPECT_TRUE(waitFor([&] {
                QFile stat(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/stat"));
                if (!stat.open(QIODevice::ReadOnly))
                    return true;
                const QByteArray st = stat.readAll();
                return st.contains(") Z ") || st.contains(") X ");
            }, 2000)) << "the compiler's child still runs";
        }
    }
}

// A script that fails shows why: the toolchain's error lines follow 248 in the status log,
// with the product folder's paths shortened to the file's name.
TEST_F(DriverTest, TheCompilersErrorsReachTheStatusLog)
{
    smallProject();
    if (HasFatalFailure())
        return;
    // The full path is put into the error text so that the shortening has something to cut.
    const QString sim = product.compSimDir();
    // Three lines go to the error stream and the warning to standard output, so the log has to
    // gather both streams before lines are picked from it.
    fakeCompiler("echo 'In file included from demo.c:1:' >&2\n"
                 "echo \"" + sim.toUtf8() + "/plc_sim.h:7:2: error: unknown type name 'x'\" >&2\n"
                 "echo \"demo.c:12:3: error: expected ';' before '}' token\" >&2\n"
                 "echo \"demo.c:14:1: warning: unused\"\n"
                 "exit 1");
    compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
    const compiler::BuildOutcome r = driver.maincompiler(1, setup());
    EXPECT_EQ(r.result, 0);
    // Only the two lines with an error remain, in their order. The "In file included" line and the
    // warning are dropped, and the first line keeps just plc_sim.h from its path.
    EXPECT_EQ(r.messages, (QStringList{text(248), "plc_sim.h:7:2: error: unknown type name 'x'",
                                       "demo.c:12:3: error: expected ';' before '}' token"}));
    // The log file is read for the messages and then removed like the other working files.
    EXPECT_FALSE(QFile::exists(simFile("compiler1.sh.log")));
}

TEST(DriverToolchainMessages, ErrorLinesFirstAtMostTen)
{
    // No line here is marked as an error, so all lines with text are shown, trimmed and without
    // the blank one. A linker's failure would otherwise leave the user with nothing.
    EXPECT_EQ(compiler::BuildDriver::toolchainMessages("ld: cannot find -lx\n\n  collect2: failed\n", "/p"),
              (QStringList{"ld: cannot find -lx", "collect2: failed"}));
    // Fifteen errors, numbered 0 to 14, to go past the limit of ten.
    QByteArray many;
    for (int i = 0; i < 15; ++i)
        many += "/p/comp_lib/demo.c:" + QByteArray::number(i) + ": error: e\n";
    // The folder is given with a closing slash here and without one above; both forms must work.
    const QStringList shown = compiler::BuildDriver::toolchainMessages(many, "/p/");
    ASSERT_EQ(shown.size(), 10);
    // The first lines are kept and not the last, since later errors often follow from the first.
    EXPECT_EQ(shown[0], "demo.c:0: error: e");
    EXPECT_TRUE(compiler::BuildDriver::toolchainMessages("", "/p").isEmpty());
}

// A build removes parameter rows without an address and elements without a kind from the
// project before it reads its copies.
TEST_F(DriverTest, BuildCleansTheProjectTables)
{
    smallProject();
    if (HasFatalFailure())
        return;
    // Both operands with address 2 lose it, those of SB2 and QP2. Of the four parameter rows of
    // the small project, IP1 and QP1 remain.
    dm->D1.exec(QStringLiteral("UPDATE KontakParList SET AdresStr = '' WHERE AdresStr = '2'"));
    // An element of kind 0, which the cleaning must take out.
    put(900, 0, 5, 5);
    // The script is made to fail because the cleaning comes before it and must be in the tables
    // even when no program results.
    fakeCompiler("exit 1");
    compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
    driver.maincompiler(1, setup());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KontakParList WHERE AdresStr = ''")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KontakLayout WHERE KTipID = 0")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KontakParList")), 2); // SB 2 and QP 2 lost theirs
}

// Revisions without build files of their own, or without a skeleton, fail with a message
// and run nothing.
TEST_F(DriverTest, RevisionsWithoutBuildFilesFail)
{
    // One driver serves all five revisions, and each build must still report just its own single
    // message.
    compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
    for (int revision : {301, 499, 600, 601, 777}) {
        SCOPED_TRACE(revision);
        const compiler::BuildOutcome r = driver.maincompiler(0, setup(revision));
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.abort);
        EXPECT_EQ(r.messages.size(), 1);
        EXPECT_FALSE(QFile::exists(QDir(product.compLibDir()).filePath(QStringLiteral("compiler1.sh"))));
    }
}

// Reads four bytes, lowest first: 01 02 00 00 gives 0x0201 = 513. Going through unsigned char
// keeps bytes above 0x7F from spreading their sign into the upper bits. The caller sees to it that
// at + 4 lies within the data.
quint32 le32(const QByteArray& b, int at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// A controller build of the older family with Debian's cross compiler: the image, packed,
// with the project image at the end of the program and the CRC as the last four bytes.
TEST_F(ControllerDriverTest, OlderFamilyBuildGivesThePackedImage)
{
    // A pulse-on timer: 271 to 273 must close the timer block like the later revisions.
    timer();
    const QString lib = product.compLibDir();
    for (int revision : {271, 280, 300}) {
        SCOPED_TRACE(revision);
        compiler::BuildSetup s = setup(revision);
        s.projectImage = QByteArray(36, '\x5A');
        compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
        const compiler::BuildOutcome r = driver.maincompiler(0, s);
        QStringList faults;
        for (const compiler::Thata& t : driver.errors().entries())
            faults << QString::number(t.KId) + QLatin1Char(':') + t.text;
        ASSERT_EQ(r.result, 1) << r.messages.join(QLatin1Char('\n')).toStdString() << "\n"
                               << faults.join(QLatin1Char('\n')).toStdString() << "\n"
                               << r.programText.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(r.abort);
        EXPECT_TRUE(r.programText.contains(QStringLiteral("}  //timer kapat")));
        const QByteArray& image = r.programImage;
        ASSERT_GT(image.size(), 12 + 36);
        EXPECT_EQ(image.left(4), "VORN");
        EXPECT_EQ(int(le32(image, 4)), image.size() - 12);
        EXPECT_EQ(image.mid(8, 4), "VORN"); // the program's own header comes first
        EXPECT_EQ(image.mid(image.size() - 4 - 36, 36), s.projectImage);
        // The last four bytes are the CRC of the rest, and they are the stored checksum.
        QProcess crc;
        crc.start(QStringLiteral("cksum"), {});
        crc.write(image.left(image.size() - 4));
        crc.closeWriteChannel();
        ASSERT_TRUE(crc.waitForFinished(5000));
        EXPECT_EQ(QString::fromUtf8(crc.readAll()).split(QLatin1Char(' ')).first().toUInt(), le32(image, image.size() - 4));
        EXPECT_EQ(r.checksum, compiler::BuildDriver::checksumOf(image));
        EXPECT_EQ(core::ProjeChekSumVer(dm->D1), r.checksum);
        const qint64 size = image.size();
        EXPECT_EQ(r.messages, (QStringList{text(517), text(249) + QString::number(size) + " Byte. " + text(250) +
                                                          " = %" + QString::number(size * 100 / 58000)}));
        for (const char* f : {"demo.c", "demo.bin", "demo.bin.vorn", "demo.o", "compiler1.sh", "compiler3.sh"})
            EXPECT_FALSE(QFile::exists(QDir(lib).filePath(QString::fromUtf8(f)))) << f;
        EXPECT_TRUE(QFile::exists(QDir(lib).filePath(QStringLiteral("compiler2.sh"))));
    }
}

// A controller build of the newer family: the image holds .app, .text and .rodata only, links
// without the C library, and ends with the project image.
TEST_F(ControllerDriverTest, NewerFamilyBuildGivesTheImage)
{
    timer();
    if (HasFatalFailure())
        return;
    const QString lib = product.compLibDir();
    compiler::BuildSetup s = setup(550); // upload off: the driver appends the marker
    compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
    const compiler::BuildOutcome r = driver.maincompiler(0, s);
    ASSERT_EQ(r.result, 1) << r.messages.join(QLatin1Char('\n')).toStdString() << "\n"
                           << r.programText.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(r.abort);
    const QByteArray& image = r.programImage;
    EXPECT_EQ(image.left(4), "VORN"); // the program's header comes first
    // The project image, then the CRC of everything before it: the last word names the program.
    const QByteArray marker = compiler::uploadimajyaz(dm->D1, false);
    ASSERT_GT(image.size(), marker.size() + 4);
    EXPECT_EQ(image.mid(image.size() - 4 - marker.size(), marker.size()), marker);
    EXPECT_EQ(le32(image, image.size() - 4), compiler::imageCrc(image.left(image.size() - 4)));
    EXPECT_EQ(r.checksum, compiler::BuildDriver::checksumOf(image));
    EXPECT_NE(r.checksum, "AFBE001E");
    EXPECT_EQ(core::ProjeChekSumVer(dm->D1), r.checksum);
    const qint64 size = image.size();
    EXPECT_EQ(r.messages, (QStringList{text(517), text(672) + QString::number(size) + " Byte. " + text(250) +
                                                      " = %" + QString::number(size * 100 / 65536)}));
    for (const char* f : {"demo.c", "demo.bin", "demo.o", "compiler1.sh", "compiler3.sh"})
        EXPECT_FALSE(QFile::exists(QDir(lib).filePath(QString::fromUtf8(f)))) << f;
    EXPECT_TRUE(QFile::exists(QDir(lib).filePath(QStringLiteral("demo.elf"))));
}

// A controller build whose objcopy leaves no image fails with 248 and leaves nothing of it;
// one past the size limit is built but must not be sent.
TEST_F(ControllerDriverTest, OlderFamilyMissingImageAndSizeLimit)
{
    const QString lib = product.compLibDir();
    {
        const QString bin = QDir(programFolder.path()).filePath(QStringLiteral("gnu/bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        QFile f(bin + QStringLiteral("/arm-none-eabi-objcopy"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
        const compiler::BuildOutcome r = driver.maincompiler(0, setup(280));
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.abort);
        EXPECT_EQ(r.messages, QStringList{text(248)});
        EXPECT_TRUE(r.programImage.isEmpty());
        for (const char* n : {"demo.c", "demo.o", "demo.bin", "demo.bin.vorn", "compiler1.sh", "compiler3.sh"})
            EXPECT_FALSE(QFile::exists(QDir(lib).filePath(QString::fromUtf8(n)))) << n;
        f.remove();
    }
    compiler::BuildSetup s = setup(280);
    s.uploadEnabled = true;
    s.projectImage = QByteArray(60000, '\x11');
    compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
    const compiler::BuildOutcome r = driver.maincompiler(0, s);
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(r.abort);
    ASSERT_EQ(r.messages.size(), 2);
    EXPECT_TRUE(r.messages[0].startsWith(text(249)));
    EXPECT_EQ(r.messages[1], text(518));
}

TEST_F(DriverTest, ProjectImageAndMarker)
{
    QString sifre;
    // With upload off the project's contents do not go in, just a fixed name in place of the
    // password, which also comes back through the last argument.
    const QByteArray marker = compiler::uploadimajyaz(dm->D1, false, &sifre);
    EXPECT_EQ(sifre, "NOUPLOAD1");
    // The marker closes by the same rule as the full image below: 0xABCD, the offset of that word,
    // then 0xAFBE. Here the offset is 30, or 1e00 lowest byte first.
    EXPECT_EQ(marker.toHex(), QByteArray("4e004f00550050004c004f004100440031002000" "0000000000000000" "e703cdab1e00beaf"));

    element(NO, 0, 0, "IP", 4, "1");
    element(OUT, 1, 0, "QP", 3, "2");
    if (HasFatalFailure())
        return;
    // Blanks around the password must be cut off, and 70000 does not fit into a field of two
    // bytes.
    dm->D1.exec(QStringLiteral("UPDATE ProjeData SET PassWord = ' abc  ', NetBoy = 70000"));
    // QP2 gets an address with a decimal comma, which has to be stored as a real number.
    dm->D1.exec(QStringLiteral("UPDATE KontakParList SET AdresStr = '1,5' WHERE AdresStr = '2'"));
    dm->D1.exec(QStringLiteral("DELETE FROM MODULLER"));
    // The only module left sits in slot 2, so the slots before it must read as empty.
    dm->D1.insert(QStringLiteral("MODULLER"), {QStringLiteral("MODULID"), QStringLiteral("SLOTNO")}, {29, 2});
    const QByteArray image = compiler::uploadimajyaz(dm->D1, true, &sifre);
    EXPECT_EQ(sifre, "abc");
    const int L = count(QStringLiteral("SELECT COUNT(*) FROM KontakLayout"));
    const int P = count(QStringLiteral("SELECT COUNT(*) FROM KontakParList"));
    // 62 bytes of header, twelve for each element and parameter record, six of trailer. Two
    // elements with one operand each give 62 + 48 + 6 = 116.
    ASSERT_EQ(image.size(), 62 + 12 * (L + P) + 6);
    // Every two-byte field has its low byte first. The step through quint8 keeps bytes above 0x7F
    // from turning negative.
    auto u16 = [&](int at) { return int(quint8(image[at])) | int(quint8(image[at + 1])) << 8; };
    // The password fills ten two-byte characters and is padded with blanks. The length is given
    // because the text holds zero bytes and would otherwise end after the a.
    EXPECT_EQ(image.left(20), QByteArray("a\0b\0c\0 \0 \0 \0 \0 \0 \0 \0", 20));
    EXPECT_EQ(u16(20), L);
    EXPECT_EQ(u16(22), P);
    // Only the low sixteen bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(u16(26), 70000 & 0xFFFF);
    // The slot list starts at byte 28 with two bytes a slot, so slot 2 is at byte 32. An empty
    // slot holds 999, as the next line shows.
    EXPECT_EQ(u16(28 + 2 * 2), 29);
    EXPECT_EQ(u16(28), 999);
    const int trailerAt = 62 + 12 * (L + P);
    EXPECT_EQ(u16(trailerAt), 0xABCD);
    // The trailer stores its own offset, 62 + 48 = 110 for this project.
    EXPECT_EQ(u16(trailerAt + 2), trailerAt);
    EXPECT_EQ(u16(trailerAt + 4), 0xAFBE);
    // The parameter records: the output's address is a real value now, read with the point.
    bool sawReal = false;
    for (int i = 0; i < P; ++i) {
        const int at = 62 + 12 * L + 12 * i;
        // A record starts with 1 when its value is a real number and with 0 when it is whole. The
        // four bytes from offset 6 must be read to match.
        if (u16(at) == 1) {
            float f;
            memcpy(&f, image.constData() + at + 6, 4);
            EXPECT_FLOAT_EQ(f, 1.5f);
            sawReal = true;
        }
    }
    // Without this the loop would also pass if no record had been marked as real.
    EXPECT_TRUE(sawReal);
}

TEST(DriverChecksum, LastFourBytesLittleEndian)
{
    // The last four bytes aa bb cc dd are turned round to DDCCBBAA; the bytes before them play no
    // part.
    EXPECT_EQ(compiler::BuildDriver::checksumOf(QByteArray::fromHex("00112233aabbccdd")), "DDCCBBAA");
    // The text is always eight digits here, with leading zeros kept.
    EXPECT_EQ(compiler::BuildDriver::checksumOf(QByteArray::fromHex("01000000")), "00000001");
    // Fewer than four bytes give an empty text and no read before the start of the data.
    EXPECT_EQ(compiler::BuildDriver::checksumOf(QByteArray::fromHex("0102")), "");
}

} // namespace

// The CPU's analog input type of the newer family: a current or voltage setting becomes the
// driver set-up at start and compiles; a setting that is no number refuses the build.
TEST_F(ControllerDriverTest, AnalogInputTypeOfTheNewerFamily)
{
    struct Case {
        const char* value;
        int result;
        const char* line;
    } cases[] = {{"1", 1, "params[1] = AIN_TYPE_mA_0_20;"}, {"0", 1, "params[1] = AIN_TYPE_Volt;"}, {"x", 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        dm->D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET POWERON = ? WHERE OPR = 'SB' AND ADRES = 12"),
                    {QString::fromLatin1(c.value)});
        if (!c.line)   // the power-on block records a build error; the set-up refuses the build
            prompts.expectMessage(text(252));
        compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
        const compiler::BuildOutcome r = driver.maincompiler(0, setup(550));
        ASSERT_EQ(r.result, c.result) << r.messages.join(QLatin1Char('\n')).toStdString();
        if (c.line)
            EXPECT_TRUE(r.programText.contains(QString::fromLatin1(c.line)));
        else
            EXPECT_TRUE(r.abort);
    }
    EXPECT_EQ(prompts.remaining(), 0);
}

// The image may be exactly as large as the controller takes; one byte more is built but must
// not be sent. The project image at the end of the program sets the size to the byte.
TEST_F(ControllerDriverTest, SizeLimitsHoldToTheByte)
{
    struct Family {
        int revision;
        qint64 limit;
        int sizeText;
    } families[] = {{280, 58000, 249}, {550, 65536, 672}};
    for (const Family& f : families) {
        SCOPED_TRACE(f.revision);
        auto build = [&](int projectImageSize) {
            compiler::BuildSetup s = setup(f.revision);
            s.uploadEnabled = true;
            s.projectImage = QByteArray(projectImageSize, '\x33');
            compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
            return driver.maincompiler(0, s);
        };
        const compiler::BuildOutcome probe = build(36);
        ASSERT_EQ(probe.result, 1) << probe.messages.join(QLatin1Char('\n')).toStdString();
        const qint64 program = probe.programImage.size() - 36;
        ASSERT_LT(program, f.limit);
        for (const qint64 size : {f.limit, f.limit + 1}) {
            SCOPED_TRACE(size);
            const compiler::BuildOutcome r = build(int(size - program));
            ASSERT_EQ(r.result, 1);
            ASSERT_EQ(r.programImage.size(), size);
            const bool over = size > f.limit;
            EXPECT_EQ(r.abort, over);
            QStringList expected{text(f.sizeText) + QString::number(size) + " Byte. " + text(250) + " = %" +
                                 QString::number(size * 100 / f.limit)};
            if (over)
                expected << text(518);
            EXPECT_EQ(r.messages, expected);
        }
    }
}

// The size line shows what the download sends and its share of the family's program memory,
// for a small program and for one near or past the limit. Below 271 there is neither a size
// line nor a limit.
TEST_F(ControllerDriverTest, SizeLineOfEveryFamilyIsTheImageSize)
{
    struct Case {
        int revision;
        int projectImage;
        int sizeText;   // 0: no size line
        qint64 memory;
        bool abort;
    } cases[] = {
        {250, 36, 0, 0, false},        {250, 60000, 0, 0, false},      {280, 36, 249, 58000, false},
        {280, 60000, 249, 58000, true}, {550, 36, 672, 65536, false},   {550, 60000, 672, 65536, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.revision).arg(c.projectImage).toStdString());
        compiler::BuildSetup s = setup(c.revision);
        s.uploadEnabled = true;
        s.projectImage = QByteArray(c.projectImage, '\x44');
        compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
        const compiler::BuildOutcome r = driver.maincompiler(0, s);
        ASSERT_EQ(r.result, 1) << r.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.abort, c.abort);
        const qint64 size = r.programImage.size();
        QStringList expected;
        if (c.sizeText) {
            expected << text(c.sizeText) + QString::number(size) + " Byte. " + text(250) + " = %" +
                            QString::number(size * 100 / c.memory);
            if (c.abort)
                expected << text(518);
        }
        EXPECT_EQ(r.messages, expected);
        for (const QString& m : r.messages)
            EXPECT_FALSE(m.contains(QLatin1Char('-'))) << m.toStdString();
    }
}

// The newer family's stored checksum tells programs apart: two programs that differ in one
// operand, both with upload off (the same project image marker), get different checksums.
TEST_F(ControllerDriverTest, NewerFamilyChecksumNamesTheProgram)
{
    auto build = [&] {
        compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
        return driver.maincompiler(0, setup(550));
    };
    const compiler::BuildOutcome first = build();
    ASSERT_EQ(first.result, 1) << first.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(core::ProjeChekSumVer(dm->D1), first.checksum);
    dm->D1.exec(QStringLiteral("UPDATE KontakParList SET AdresStr = '5' WHERE Opr = 'QP' AND AdresStr = '2'"));
    const compiler::BuildOutcome second = build();
    ASSERT_EQ(second.result, 1);
    EXPECT_NE(second.programText, first.programText);
    EXPECT_NE(second.checksum, first.checksum);
    EXPECT_EQ(core::ProjeChekSumVer(dm->D1), second.checksum);
    // The same program again gives the same checksum.
    EXPECT_EQ(build().checksum, second.checksum);
}

// The records of the project image: every element and parameter record field by field, with
// the subprogram given by its index in the project, not by its key.
TEST_F(DriverTest, ProjectImageRecordsCarryTheRowsAndTheSubprogramIndex)
{
    // Keys that differ from the indexes: the third subprogram (index 2) gets key 41.
    dm->D1.exec(QStringLiteral("INSERT INTO Layerlist (KeyID, LayerAd, Layerindex) VALUES (40, 'One', 1), (41, 'Two', 2)"));
    element(NO, 0, 0, "IP", 4, "1");
    // Placed on the page with key 41, away from the first cell, so that a swapped field or a key
    // in place of an index shows up.
    element(OUT, 4, 3, "QP", 3, "12", 41);
    if (HasFatalFailure())
        return;
    // A network number found on this page only, so that its field cannot pass by chance with the
    // value of the other element.
    dm->D1.exec(QStringLiteral("UPDATE KontakLayout SET KnetNo = 7 WHERE KPageNo = 41"));
    const QByteArray image = compiler::uploadimajyaz(dm->D1, true);
    auto u16 = [&](int at) { return int(quint8(image[at])) | int(quint8(image[at + 1])) << 8; };
    // The image writes its records in the order of the rows, so both queries have to read them in
    // that order for the comparison by position.
    db::Query layout(dm->D1, QStringLiteral("SELECT KId, KTipID, Kx, Ky, KPageNo, KnetNo FROM KontakLayout ORDER BY rowid"));
    layout.open();
    db::Query params(dm->D1, QStringLiteral("SELECT KeyKontId, KeyprmtId, AdresStr, Oprid FROM KontakParList ORDER BY rowid"));
    params.open();
    const int L = layout.recordCount(), P = params.recordCount();
    ASSERT_EQ(L, 2);
    ASSERT_EQ(image.size(), 62 + 12 * (L + P) + 6);
    EXPECT_EQ(u16(24), count(QStringLiteral("SELECT count(*) FROM Layerlist")));
    // An unknown page key gives -1 below, which no two-byte field can equal, so it fails the check
    // instead of passing as index 0.
    const QHash<int, int> indexOfKey{{mainKey, 0}, {40, 1}, {41, 2}};
    for (int i = 0; i < L; ++i) {
        SCOPED_TRACE(i);
        const db::Row& r = layout.rows()[size_t(i)];
        const int at = 62 + 12 * i;
        EXPECT_EQ(u16(at), r.asInteger(QStringLiteral("KId")));
        EXPECT_EQ(u16(at + 2), r.asInteger(QStringLiteral("KTipID")));
        EXPECT_EQ(u16(at + 4), r.asInteger(QStringLiteral("Kx")));
        EXPECT_EQ(u16(at + 6), r.asInteger(QStringLiteral("Ky")));
        EXPECT_EQ(u16(at + 8), indexOfKey.value(r.asInteger(QStringLiteral("KPageNo")), -1));
        EXPECT_EQ(u16(at + 10), r.asInteger(QStringLiteral("KnetNo")));
    }
    // The element on row 3 of the subprogram with index 2.
    const int second = 62 + 12;
    // These values come from the test itself and not from the tables, so they also catch a row
    // that was stored wrongly in the first place.
    EXPECT_EQ(u16(second + 2), OUT);
    EXPECT_EQ(u16(second + 4), cellX(4));
    EXPECT_EQ(u16(second + 6), cellY(3));
    EXPECT_EQ(u16(second + 8), 2);
    EXPECT_EQ(u16(second + 10), 7);
    for (int i = 0; i < P; ++i) {
        SCOPED_TRACE(i);
        const db::Row& r = params.rows()[size_t(i)];
        // The parameter records begin after all the element records: with two elements at 62 + 24
        // = 86, the second at 98.
        const int at = 62 + 12 * L + 12 * i;
        EXPECT_EQ(u16(at), 0) << "whole-number addresses";
        EXPECT_EQ(u16(at + 2), r.asInteger(QStringLiteral("KeyKontId")));
        EXPECT_EQ(u16(at + 4), r.asInteger(QStringLiteral("KeyprmtId")));
        // A whole number takes two words, the low one first, so 12 is stored as 12 and 0.
        const quint32 value = quint32(u16(at + 6)) | quint32(u16(at + 8)) << 16;
        EXPECT_EQ(value, r.asString(QStringLiteral("AdresStr")).toUInt());
        EXPECT_EQ(u16(at + 10), r.asInteger(QStringLiteral("Oprid")));
    }
    // QP12 was placed last, so its record is the last one and its value stands at 86 + 12 + 6 =
    // 104.
    EXPECT_EQ(u16(62 + 12 * L + 12 * (P - 1) + 6), 12) << "the last parameter is QP 12";
}
