// The simulator block's values by the operand area table, and the simulator process with
// its start hand-shake, stop and the ways a start fails (fake simulators written as shell
// scripts that set SB[101] in the block's file under /dev/shm).
#include "plc/SimulatorLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Pins the block's layout: the place and byte form of a value in each area tested, and the limits
// past which nothing is touched. The simulator reads the same bytes, so a changed offset would
// break the exchange.
TEST(SimulatorValues, WrittenAndReadByTheAreaTable)
{
    alignas(4) std::vector<unsigned char> buffer(plc::kSimBlockSize, 0);
    const platform::BlockView block(buffer.data(), buffer.size());
    struct Case { int area, element; const char* text; int at; const char* bytes; const char* back; };
    // Numbers lie low byte first. Area 11 has two bytes an element: 70000 is cut to 70000 - 65536
    // = 4464, hex 1170, stored as 70 11 at 16896 + 2 * 3 = 16902. Area 2 is a float shown with
    // three decimals. Area 12 takes a byte but gives no text back.
    const Case cases[] = {
        {2, 0, "1.5", 4096, "0000c03f", "1.500"},
        {11, 3, "70000", 16902, "7011", "4464"},
        {1, 5, "-1", 20, "ffffffff", "-1"},
        {12, 0, "7", 17952, "07", ""},
        {6, 101, "1", 0x2E80 + 101, "01", "1"},
        {9, 255, "3000", 0x2F00 + 4 * 255, "b80b0000", "3000"},
        {4, 1023, "1", 0x2A80 + 1023, "01", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area << "/" << c.element);
        EXPECT_TRUE(plc::SimDegerYaz(block, c.area, c.element, QString::fromLatin1(c.text)));
        const QByteArray expected = QByteArray::fromHex(c.bytes);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()) + c.at, int(expected.size())).toHex(),
                  expected.toHex());
        EXPECT_EQ(plc::SimDegerVer(block, c.area, c.element), QString::fromLatin1(c.back));
    }
    // Refused: nothing written, nothing read.
    const std::vector<unsigned char> before = buffer;
    struct Refused { int area, element; };
    // Unknown areas, negative elements and the first element past each area's end: 1024, 128, 256
    // and 512. For area 12 the end is that of the block: 30720 - 17952 = 12768 is one too many,
    // and 12767 below is still accepted.
    for (const Refused& r : {Refused{0, 0}, Refused{13, 0}, Refused{999, 0}, Refused{1, 1024}, Refused{6, 128},
                             Refused{9, 256}, Refused{11, 512}, Refused{1, -1}, Refused{12, 30720 - 17952},
                             Refused{12, -1}}) {
        SCOPED_TRACE(testing::Message() << r.area << "/" << r.element);
        EXPECT_FALSE(plc::SimDegerYaz(block, r.area, r.element, QStringLiteral("1")));
        EXPECT_EQ(plc::SimDegerVer(block, r.area, r.element), QString());
    }
    EXPECT_TRUE(buffer == before);
    EXPECT_TRUE(plc::SimDegerYaz(block, 12, 30719 - 17952, QStringLiteral("1"))) << "the block's last byte";
    // A view smaller than the layout refuses what lies past it.
    const platform::BlockView small(buffer.data(), 4096);
    EXPECT_FALSE(plc::SimDegerYaz(small, 2, 0, QStringLiteral("1")));
    EXPECT_EQ(plc::SimDegerVer(small, 2, 0), QString());
    EXPECT_EQ(plc::SimDegerVer(platform::BlockView(), 1, 0), QString());
}

// Runs the start and stop code against real processes. The test holds the block open and each test
// supplies a small script as the simulator.
class SimulatorProcessTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString name = QStringLiteral("/talo_simproc_%1").arg(QCoreApplication::applicationPid());
    platform::SharedBlock block;
    plc::SimulatorSetup setup;

    void SetUp() override
    {
        platform::removeSharedMemory(name);
        // The block must exist before a start, since the scripts write into its file.
        ASSERT_TRUE(block.open(name, plc::kSimBlockSize));
        setup.program = dir.filePath(QStringLiteral("demo"));
        setup.workingFolder = dir.path();
        setup.blockName = name;
        // Short limits keep the failing cases quick: one second for the hand-shake and 0.3 seconds
        // for an end after the stop.
        setup.startTimeoutMs = 1000;
        setup.stopGraceMs = 300;
    }
    void TearDown() override
    {
        block.close();
        platform::removeSharedMemory(name);
    }
    // A fake simulator: the script's body runs with the block's file in $F.
    void script(const QString& body)
    {
        // The block's name begins with a slash, so /dev/shm followed by VORN_SIM_SHMEM is its
        // file. A second call overwrites the former script.
        QFile f(setup.program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\nF=/dev/shm${VORN_SIM_SHMEM}\n" + body + "\n").toUtf8());
        // Closed before anything starts it, because Linux refuses to run a file that is still open
        // for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Byte 11904 + 101 = 12005, the same place the scripts reach with seek and skip.
    unsigned char sb101() const { return block.view().data()[0x2E80 + 101]; }
    // Signal 0 sends nothing and only asks whether the process exists. The check for pid > 0 is
    // needed because kill treats 0 and negative numbers as process groups.
    static bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }
};

// Sets SB[101] to 1, then runs until it reads 0 there.
const char* kHandshake =
    "printf '\\001' | dd of=\"$F\" bs=1 seek=12005 conv=notrunc 2>/dev/null\n"
    "while [ \"$(dd if=\"$F\" bs=1 skip=12005 count=1 2>/dev/null | od -An -tu1 | tr -d ' ')\" != 0 ]; do sleep 0.02; done";

TEST_F(SimulatorProcessTest, StartsWithTheHandshakeAndEndsAtTheStop)
{
    // The script's conv=notrunc matters: without it dd would cut the block's file short after the
    // byte it writes. The loop then looks at that byte every 20 ms and ends when the stop has set
    // it to 0.
    script(QString::fromLatin1(kHandshake));
    plc::SimulatorProcess p;
    block.view().data()[0x2E80 + 101] = 1;   // left by an earlier run: the start clears it first
    EXPECT_EQ(p.start(setup, block.view()), plc::SimulatorProcess::Start::Started);
    EXPECT_TRUE(p.running());
    // The old 1 was cleared, so this one was written by the script. Without the clearing, a
    // leftover 1 would pass for a hand-shake.
    EXPECT_EQ(sb101(), 1);
    // Taken while the process runs, so that its end can be checked with the system after the stop.
    const qint64 pid = p.pid();
    p.stop(block.view(), setup.stopGraceMs);
    EXPECT_EQ(sb101(), 0);
    EXPECT_FALSE(p.running());
    EXPECT_FALSE(alive(pid));
}

// Tries each failure on the same object, so every failed start must also leave it ready for the
// next one.
TEST_F(SimulatorProcessTest, FailedStartsLeaveNoProcess)
{
    plc::SimulatorProcess p;
    // No script has been written yet, so the program file does not exist.
    EXPECT_EQ(p.start(setup, block.view()), plc::SimulatorProcess::Start::Missing);
    script(QStringLiteral("exit 0"));
    // Ending before the hand-shake is told apart from running on without one, which shows only
    // when the start's time limit is over.
    EXPECT_EQ(p.start(setup, block.view()), plc::SimulatorProcess::Start::Ended);
    EXPECT_FALSE(p.running());
    script(QStringLiteral("exec sleep 30"));   // never sets SB[101]
    EXPECT_EQ(p.start(setup, block.view()), plc::SimulatorProcess::Start::NoHandshake);
    EXPECT_FALSE(p.running());
    QFile::setPermissions(setup.program, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(p.start(setup, block.view()), plc::SimulatorProcess::Start::Missing) << "not executable";
}

TEST_F(SimulatorProcessTest, OneThatIgnoresTheStopIsTerminatedAfterTheGrace)
{
    // Sets SB[101] and never looks at it again.
    script(QStringLiteral("printf '\\001' | dd of=\"$F\" bs=1 seek=12005 conv=notrunc 2>/dev/null\nexec sleep 30"));
    plc::SimulatorProcess p;
    ASSERT_EQ(p.start(setup, block.view()), plc::SimulatorProcess::Start::Started);
    const qint64 pid = p.pid();
    // The script would sleep for 30 seconds, so it can be gone now only because it was terminated.
    // Its exec puts sleep in the shell's place, and the signal reaches sleep itself.
    p.stop(block.view(), 100);
    EXPECT_FALSE(p.running());
    EXPECT_FALSE(alive(pid));
}

TEST_F(SimulatorProcessTest, AnEndOnItsOwnIsReported)
{
    script(QStringLiteral("printf '\\001' | dd of=\"$F\" bs=1 seek=12005 conv=notrunc 2>/dev/null\nsleep 0.2"));
    plc::SimulatorProcess p;
    int ended = 0;
    QObject::connect(&p, &plc::SimulatorProcess::endedOnItsOwn, [&] { ++ended; });
    ASSERT_EQ(p.start(setup, block.view()), plc::SimulatorProcess::Start::Started);
    // The end is noticed through Qt's event loop, so events have to be handled while waiting. The
    // loop gives up after about 3 seconds (300 times 10 ms), and the script ends after 0.2.
    for (int i = 0; i < 300 && ended == 0; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_EQ(ended, 1);
    // A stop is not an end on its own.
    script(QString::fromLatin1(kHandshake));
    ASSERT_EQ(p.start(setup, block.view()), plc::SimulatorProcess::Start::Started);
    p.stop(block.view(), setup.stopGraceMs);
    // Gives a wrongly queued signal the chance to arrive before the count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 1);
}

} // namespace
