// Real builds of projects with the high-speed output, counter and encoder instructions: both
// controller families through the cross toolchain to an image, and the programs run on the
// host against the firmware harness, which records what reaches the firmware.

#include "BoxArgs.h"
#include "BuildFixture.h"
#include "DriverFixture.h"
#include "ControllerBuild.h"
#include "HostRunner.h"
#include "compiler/BuildDriver.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

using namespace testsupport;

namespace {

// Driver request codes of the newer family's headers.
constexpr int kHsoInit = 0x400, kHsoStart = 0x401, kHsocStart = 0x402, kHsoStop = 0x403;
constexpr int kEncInit = 0x500, kEncStart = 0x501, kEncClear = 0x503;

class HighSpeedBuildTest : public BuildTest {
protected:
    platform::ScriptedPrompts prompts;
    QTemporaryDir programFolder;
    int row = 0;

    // A box in cell 1 of the next row, driven by input IP[0] in cell 0.
    void box(int kid, const Args& P, int key = -1)
    {
        const int k = row++;
        const int contact = dm->YeniKyt(key < 0 ? mainKey : key, 0, NO, cellX(0), cellY(k));
        set(contact, {{"IP", "0"}});
        const int KId = dm->YeniKyt(key < 0 ? mainKey : key, 0, kid, cellX(1), cellY(k));
        set(KId, P);
    }
    void set(int KId, const Args& P)
    {
        db::Query rows(dm->D1,
                       QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ? ORDER BY KeyprmtId DESC"));
        rows.open({KId});
        ASSERT_EQ(rows.recordCount(), int(P.size())) << KId;
        for (int i = 0; i < P.size(); ++i)
            dm->DBParUpdate(KId, rows.rows()[i].value(QStringLiteral("KeyprmtId")).toInt(),
                            QString::fromUtf8(P[i].address), QString::fromUtf8(P[i].area), oprid(P[i].area));
    }
    void clear()
    {
        dm->D1.exec(QStringLiteral("DELETE FROM KontakParList"));
        dm->D1.exec(QStringLiteral("DELETE FROM KontakLayout"));
        row = 0;
    }
    compiler::BuildOutcome build(int revision, int kind = 0)
    {
        return expectBuilt(*dm, prompts, buildSetup(product, programFolder.path(), revision), kind);
    }
    static bool armMissing() { return !haveCrossCompiler(); }

    // The pulse outputs, the counters with an output and the presets, with the encoders
    // (`encoders`) or with the input counters, which claim the same hardware.
    void project(bool newer, bool encoders)
    {
        auto train = [](const char* channel) {
            return Args{{"MI", "1"}, {"#", "1000"}, {"MI", "2"}, {"#", "0"}, {"#", "5"}, {"MI", "3"}, {"#", channel}};
        };
        box(82, train("0"));
        box(83, {{"MI", "4"}, {"#", "500"}, {"#", "1"}});
        box(93, {{"#", "1"}});
        box(94, {{"QP", "40"}, {"MI", "41"}, {"#", "10"}, {"#", "250"}, {"#", "1000"}});
        box(86, {{"#", "100"}, {"#", "1"}, {"QP", "5"}, {"MI", "6"}, {"#", "0"}});
        box(87, {{"#", "100"}, {"#", "1"}, {"QP", "6"}, {"MI", "6"}, {"#", "1"}});
        box(87, {{"#", "100"}, {"#", "0"}, {"MB", "7"}, {"MI", "6"}, {"#", "2"}});
        box(89, {{"MI", "14"}});
        box(97, {{"#", "0"}});
        box(98, {{"MI", "14"}});
        box(90, {{"MI", "15"}});
        box(91, {{"#", "0"}});
        if (newer) {
            box(82, train("2"));
            box(93, {{"#", "2"}});
            box(99, {{"MI", "15"}});
        }
        if (encoders) {
            box(88, {{"MI", "10"}, {"MB", "11"}, {"MI", "12"}, {"MB", "13"}});
            box(95, {{"MI", "16"}, {"MB", "17"}, {"MI", "18"}, {"#", "1"}});
            box(96, {{"MI", "19"}, {"MB", "20"}, {"MI", "21"}, {"MB", "13"}});
        } else if (newer) {
            box(92, {{"MI", "23"}, {"MI", "24"}, {"#", "4"}});
            box(92, {{"MI", "25"}, {"MI", "26"}, {"#", "0"}});
            box(92, {{"MI", "27"}, {"MI", "28"}, {"#", "7"}});
        } else {
            box(69, {{"MB", "30"}, {"MI", "31"}, {"MI", "32"}, {"#", "0"}});
            box(69, {{"MB", "30"}, {"MI", "33"}, {"MI", "34"}, {"#", "0"}});
            box(92, {{"MI", "23"}, {"MI", "24"}, {"#", "1"}});
        }
    }

    // IP[0] on from the first scan; the operands that the instructions pass on.
    static QString hooks()
    {
        return QStringLiteral("void harness_before_scan(int scan) {\n"
                              "  IP[0] = 1; MI[1] = 11; MI[2] = 22; MI[3] = 33; MI[4] = 44; MI[6] = 66; MI[14] = 140;\n"
                              "  (void)scan;\n"
                              "}\n");
    }
    HostRun run(int revision, const QString& report, int scans = 2)
    {
        const compiler::BuildOutcome r = build(revision);
        HostRun h = runOnHost(r.programText, revision >= 500, hooks() + report, scans);
        EXPECT_TRUE(h.built) << h.compiler.toStdString();
        EXPECT_TRUE(h.ran) << h.output.join(QLatin1Char('\n')).toStdString();
        return h;
    }
    // The driver requests of one code.
    static QStringList requests(const HostRun& h, int handle, int code)
    {
        return linesStarting(h, QStringLiteral("IOCTL %1 %2 ").arg(handle).arg(code));
    }
};

// Every kind here builds, compiles, links and packs for both families, with the encoders and
// with the input counters.
TEST_F(HighSpeedBuildTest, EveryKindBuildsForBothFamilies)
{
    if (armMissing())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    for (int revision : {280, 550}) {
        for (bool encoders : {true, false}) {
            SCOPED_TRACE(testing::Message() << revision << (encoders ? " encoders" : " counters"));
            clear();
            project(revision == 550, encoders);
            if (HasFatalFailure())
                return;
            const compiler::BuildOutcome r = build(revision);
            ASSERT_EQ(r.result, 1);
            EXPECT_FALSE(r.programImage.isEmpty());
            const QStringList& t = r.programText;
            if (revision == 550) {
                // The start-up lines stand before the start of the expansion bus, each driver opened once.
                const int close = int(t.indexOf(QStringLiteral("DRV_IOCTL(exp, IOCTL_EXP_START, 0);")));
                const int hso = int(t.indexOf(QStringLiteral(" hso = DRV_OPEN(DRIVER_HSO, 0);")));
                const int enc = int(t.indexOf(QStringLiteral("enc = DRV_OPEN(DRIVER_ENC, 0);")));
                ASSERT_GE(hso, 0);
                ASSERT_GE(enc, 0);
                EXPECT_LT(hso, close);
                EXPECT_LT(enc, close);
                EXPECT_EQ(t.count(QStringLiteral(" hso = DRV_OPEN(DRIVER_HSO, 0);")), 1);
                EXPECT_EQ(t.count(QStringLiteral("enc = DRV_OPEN(DRIVER_ENC, 0);")), 1);
                EXPECT_EQ(t.count(QStringLiteral(" DRV_IOCTL(hso, IOCTL_HSO_INIT, params);")), 3);
            }
        }
    }
}

// The start-up lines of elements inside a called subprogram reach the start-up function.
TEST_F(HighSpeedBuildTest, StartUpLinesFromASubprogram)
{
    if (armMissing())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    const int sub = addSubprogram(QStringLiteral("sub"), 1);
    box(36, {{"#", "1"}});
    row = 0;
    box(92, {{"MI", "23"}, {"MI", "24"}, {"#", "4"}}, sub);
    box(83, {{"MI", "4"}, {"#", "500"}, {"#", "1"}}, sub);
    if (HasFatalFailure())
        return;
    const compiler::BuildOutcome r = build(550);
    ASSERT_EQ(r.result, 1);
    const QStringList& t = r.programText;
    const int close = int(t.indexOf(QStringLiteral("DRV_IOCTL(exp, IOCTL_EXP_START, 0);")));
    const int enc = int(t.indexOf(QStringLiteral("enc = DRV_OPEN(DRIVER_ENC, 0);")));
    const int hso = int(t.indexOf(QStringLiteral(" hso = DRV_OPEN(DRIVER_HSO, 0);")));
    const int init = int(t.indexOf(QStringLiteral(" params[1] = (I32)&SI[81];")));
    ASSERT_GE(enc, 0);
    ASSERT_GE(hso, 0);
    EXPECT_LT(hso, init);
    EXPECT_LT(init, close);
    EXPECT_LT(enc, close);
    EXPECT_LT(close, int(t.indexOf(QStringLiteral("void FBNUM1()"))));
}

class HighSpeedHostTest : public HighSpeedBuildTest {
protected:
    void SetUp() override
    {
        HighSpeedBuildTest::SetUp();
        if (const char* missing = hostRunMissing())
            GTEST_SKIP() << missing;
    }
};

// The older family's firmware calls with the operands they receive.
TEST_F(HighSpeedHostTest, OlderFamilyFirmwareCalls)
{
    project(false, true);
    HostRun h = run(280, QStringLiteral("void harness_report(void) {\n"
                                        "  printf(\"POS %d ENABLED0 %d SB35 %d\\n\", *osapi->HSENCPos, osapi->HSPO0->Enabled, SB[35]);\n"
                                        "}\n"));
    const QStringList pulses = linesStarting(h, QStringLiteral("CALL HSPOInit"));
    ASSERT_EQ(pulses.size(), 4) << h.output.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(pulses[0], "CALL HSPOInit ch=0 args=0,22,1000,11,33,5,0");
    EXPECT_EQ(pulses[1], "CALL HSPOInit ch=1 args=0,0,44,44,500,0,0");
    const QStringList counters = linesStarting(h, QStringLiteral("CALL HSICInit"));
    ASSERT_EQ(counters.size(), 4) << h.output.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(counters[0], "CALL HSICInit ch=0 args=66,100,5,-1,2 set=QP[5] rst=0 out=QP[0]");
    // The reset bit goes over by its address, as the set bit does.
    EXPECT_EQ(counters[1], "CALL HSICInit ch=1 args=66,100,-1,6,2 set=0 rst=QP[6] out=QP[0]");
    const QStringList encoders = linesStarting(h, QStringLiteral("CALL HSEncInit"));
    // The encoders' set-up in the first scan, then the third counter's output on the encoder each scan.
    EXPECT_EQ(encoders.count(QStringLiteral("CALL HSEncInit args=0,0,-1,-1,0 set=0 rst=0 out=QP[0]")), 3)
        << h.output.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(encoders.count(QStringLiteral("CALL HSEncInit args=66,100,-1,-1,0 set=0 rst=MB[7] out=QP[0]")), 2);
    EXPECT_TRUE(h.output.contains(QStringLiteral("POS 140 ENABLED0 1 SB35 1")))
        << h.output.join(QLatin1Char('\n')).toStdString();
}

TEST_F(HighSpeedHostTest, OlderFamilyInputCountersSetUpOnce)
{
    project(false, false);
    HostRun h = run(280, QStringLiteral("void harness_report(void) { printf(\"SI20 %d\\n\", SI[20]); }\n"), 3);
    const QStringList setUp = linesStarting(h, QStringLiteral("CALL HSICInit ch=0 args=0,0,-1,-1,0"))
                              + linesStarting(h, QStringLiteral("CALL HSICInit ch=1 args=0,0,-1,-1,0"));
    EXPECT_EQ(setUp, (QStringList{"CALL HSICInit ch=0 args=0,0,-1,-1,0 set=0 rst=0 out=0",
                                  "CALL HSICInit ch=1 args=0,0,-1,-1,0 set=0 rst=0 out=0"}))
        << h.output.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(h.output.contains(QStringLiteral("SI20 1")));
}

// The newer family's requests: each driver opened once in the start-up function before its
// first request, the channel set-ups there, the pointers naming their operands.
TEST_F(HighSpeedHostTest, NewerFamilyDriverRequests)
{
    project(true, true);
    HostRun h = run(550, QStringLiteral("void harness_report(void) {\n"
                                        "  printf(\"BITS %d %d %d\\n\", hso_set_bit[0] == &QP[5], hso_rst_bit[1] == &QP[6],\n"
                                        "         hso_rst_bit[2] == &MB[7]);\n"
                                        "  printf(\"SB53 %d SB54 %d SB55 %d\\n\", SB[53], SB[54], SB[55]);\n"
                                        "}\n"));
    const QStringList& out = h.output;
    const int scan0 = int(out.indexOf(QStringLiteral("SCAN 0")));
    for (int driver : {3, 4}) {
        const QString open = QStringLiteral("CALL DRV_OPEN id=%1").arg(driver);
        EXPECT_EQ(out.count(open), 1) << driver;
        const int first = int(out.indexOf(QRegularExpression(QStringLiteral("IOCTL %1 .*").arg(driver))));
        ASSERT_GE(first, 0) << driver << out.join(QLatin1Char('\n')).toStdString();
        EXPECT_LT(out.indexOf(open), first) << driver;
        EXPECT_LT(out.indexOf(open), scan0) << driver;
    }
    // No request on a handle that was never opened.
    EXPECT_TRUE(linesStarting(h, QStringLiteral("IOCTL 0 ")).isEmpty()) << out.join(QLatin1Char('\n')).toStdString();
    const QStringList init = requests(h, 3, kHsoInit);
    ASSERT_EQ(init.size(), 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(init[c].startsWith(QStringLiteral("IOCTL 3 %1 %2 ").arg(kHsoInit).arg(c))) << init[c].toStdString();
        EXPECT_TRUE(init[c].endsWith(QStringLiteral(" p1=SI[%1] p3=SI[%2]").arg(80 + c).arg(83 + c))) << init[c].toStdString();
        EXPECT_LT(out.indexOf(init[c]), scan0);
    }
    const QStringList start = requests(h, 3, kHsoStart);
    ASSERT_FALSE(start.isEmpty());
    EXPECT_TRUE(start[0].startsWith(QStringLiteral("IOCTL 3 %1 0 ").arg(kHsoStart))) << start[0].toStdString();
    const QStringList settings = start[0].split(QLatin1Char(' '));
    EXPECT_EQ(settings.mid(5, 6), (QStringList{"22", "33", "1000", "5", "11", "0"}));
    EXPECT_FALSE(requests(h, 3, kHsocStart).isEmpty());
    EXPECT_FALSE(requests(h, 3, kHsoStop).isEmpty());
    // The encoder of channel 0: position, status word, frequency and direction.
    const QStringList encInit = requests(h, 4, kEncInit);
    ASSERT_EQ(encInit.size() % 3, 0);
    ASSERT_FALSE(encInit.isEmpty());
    EXPECT_TRUE(encInit[0].endsWith(QStringLiteral(" p2=MI[12] p3=SI[44] p4=MI[10] p5=MB[11]"))) << encInit[0].toStdString();
    EXPECT_TRUE(encInit[1].endsWith(QStringLiteral(" p2=MI[18] p3=SI[45] p4=MI[16] p5=MB[17]"))) << encInit[1].toStdString();
    EXPECT_TRUE(requests(h, 4, kEncStart).size() >= 3);
    // The presets: channel 0 to MI[14] first.
    const QStringList clears = requests(h, 4, kEncClear);
    ASSERT_FALSE(clears.isEmpty());
    EXPECT_TRUE(clears[0].startsWith(QStringLiteral("IOCTL 4 %1 0 140 ").arg(kEncClear))) << clears[0].toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("BITS 1 1 1"))) << out.join(QLatin1Char('\n')).toStdString();
    // Channel 0 runs; channels 1 and 2 were stopped after their start.
    EXPECT_TRUE(out.contains(QStringLiteral("SB53 1 SB54 0 SB55 0"))) << out.join(QLatin1Char('\n')).toStdString();
}

TEST_F(HighSpeedHostTest, NewerFamilyCounterOnAnInput)
{
    project(true, false);
    HostRun h = run(550, QStringLiteral("void harness_report(void) {}\n"));
    const QStringList init = requests(h, 4, kEncInit);
    ASSERT_EQ(init.size() % 3, 0) << h.output.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(init.isEmpty());
    // Input 4: channel 1, pin B, the count, its status word, the frequency, the dummy storage.
    EXPECT_TRUE(init[0].startsWith(QStringLiteral("IOCTL 4 %1 1 2 ").arg(kEncInit))) << init[0].toStdString();
    EXPECT_TRUE(init[0].endsWith(QStringLiteral(" p2=MI[24] p3=SI[45] p4=MI[23] p5=PLC_DUMMY[0]"))) << init[0].toStdString();
    EXPECT_TRUE(init[1].startsWith(QStringLiteral("IOCTL 4 %1 0 1 ").arg(kEncInit))) << init[1].toStdString();
    EXPECT_TRUE(init[2].startsWith(QStringLiteral("IOCTL 4 %1 2 2 ").arg(kEncInit))) << init[2].toStdString();
    EXPECT_EQ(h.output.count(QStringLiteral("CALL DRV_OPEN id=4")), 1);
}

// ---- the software pulse output in the simulator -------------------------------------------

constexpr int kQP = 0x2680, kIP = 0x2A80, kSB = 0x2E80;

// Period 1000 ticks, duty 250 per thousand, shortest phase 10: about 250 ms on and 750 ms off
// in the simulator's millisecond timer block; a duty of 5 gives a 5-tick phase, too short to
// switch on.
TEST_F(HighSpeedBuildTest, SimulatorSoftwarePulseOutput)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gcc")).isEmpty())
        GTEST_SKIP() << "no host compiler";
    box(94, {{"QP", "40"}, {"MI", "41"}, {"#", "10"}, {"#", "250"}, {"#", "1000"}});
    box(94, {{"QP", "41"}, {"MI", "42"}, {"#", "10"}, {"#", "5"}, {"#", "1000"}});
    if (HasFatalFailure())
        return;
    const compiler::BuildOutcome r = build(0, 1);
    ASSERT_EQ(r.result, 1);

    testsupport::RunningSimulator sim;
    ASSERT_TRUE(sim.mapped());
    unsigned char* block = sim.raw();
    auto vb = [&](int at) { return static_cast<volatile unsigned char*>(block)[at]; };

    ASSERT_TRUE(sim.start(QDir(product.compSimDir()).filePath(QStringLiteral("demo"))));
    block[kIP + 0] = 1;

    // The lengths of the phases of QP40 after its first switch-on, sampled every millisecond.
    QList<qint64> on, off;
    bool everOn41 = false;
    QElapsedTimer t;
    t.start();
    int last = -1;
    qint64 since = 0;
    bool started = false;
    while (t.elapsed() < 4500 && (on.size() < 2 || off.size() < 2)) {
        const int v = vb(kQP + 40);
        everOn41 = everOn41 || vb(kQP + 41);
        if (v != last) {
            const qint64 now = t.elapsed();
            if (started)
                (last ? on : off) << now - since;
            started = started || v == 1;
            since = now;
            last = v;
        }
        QThread::usleep(500);
    }
    ASSERT_GE(on.size(), 2) << "QP40 never toggled";
    ASSERT_GE(off.size(), 2);
    for (qint64 ms : on)
        EXPECT_NEAR(double(ms), 250.0, 80.0);
    for (qint64 ms : off)
        EXPECT_NEAR(double(ms), 750.0, 120.0);
    EXPECT_FALSE(everOn41);
    // The rung off: output and counter 0.
    block[kIP + 0] = 0;
    QThread::msleep(50);
    EXPECT_EQ(vb(kQP + 40), 0);

    EXPECT_TRUE(sim.stop());
}

} // namespace
