// Real builds of projects with the serial, Modbus, pulse output, clock, encoder, data block,
// conversion and procedure instructions: both controller families through the cross
// toolchain to an image, the programs run on the host against the firmware harness, and the
// simulator program run against its shared block.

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

#include <functional>

#include <unistd.h>

using namespace testsupport;

namespace {

// Draws small ladder projects into the fixture's database, builds them and checks the generated
// program text, its behaviour on the host and its behaviour as a running simulator. Tests call
// box() to add one rung at a time, then build() turns the rows into a program, so all boxes must
// exist before the build. Host tests pass the text to the firmware harness with C hooks that set
// inputs before each scan and print results afterwards. The simulator test instead pokes and reads
// the shared block while the program runs. The row counter is shared by successive boxes and has
// to be reset whenever a page is emptied or another page is begun.
class InstructionBuildTest : public BuildTest {
protected:
    platform::ScriptedPrompts prompts;
    QTemporaryDir programFolder;
    int row = 0;

    // A box in cell 1 of the next row, driven by input IP[enable] in cell 0.
    void box(int kid, const Args& P, int enable = 0, int key = -1)
    {
        // The contact and its box take the same row, and the counter moves on for the next call. A
        // key below 0 selects the main page; a subprogram's key puts the rung on that page
        // instead.
        const int k = row++;
        const int contact = dm->YeniKyt(key < 0 ? mainKey : key, 0, NO, cellX(0), cellY(k));
        set(contact, {{"IP", "0"}}, enable);
        const int KId = dm->YeniKyt(key < 0 ? mainKey : key, 0, kid, cellX(1), cellY(k));
        set(KId, P);
    }
    // Writes the operands of one element in list order: the first entry of P goes to the row with
    // the highest KeyprmtId. An enable of 0 or more replaces the address of every operand written,
    // which suits the contact with its single operand; the default of -1 keeps the addresses given
    // in P.
    void set(int KId, const Args& P, int enable = -1)
    {
        db::Query rows(dm->D1,
                       QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ? ORDER BY KeyprmtId DESC"));
        rows.open({KId});
        // Guards the indexing below, since a list of the wrong length would run past the rows or
        // leave operands unset. A fatal failure leaves only this function, so the tests ask
        // HasFatalFailure() before they build.
        ASSERT_EQ(rows.recordCount(), int(P.size())) << KId;
        for (int i = 0; i < P.size(); ++i) {
            const QString address = enable >= 0 ? QString::number(enable) : QString::fromUtf8(P[i].address);
            dm->DBParUpdate(KId, rows.rows()[i].value(QStringLiteral("KeyprmtId")).toInt(), address,
                            QString::fromUtf8(P[i].area), oprid(P[i].area));
        }
    }
    // Kind 0 builds for a controller and kind 1 for the simulator. Both arguments are plain ints,
    // so swapping kind and revision would compile without complaint.
    compiler::BuildOutcome build(int kind, int revision)
    {
        return expectBuilt(*dm, prompts, buildSetup(product, programFolder.path(), revision), kind);
    }
    static bool armMissing() { return !haveCrossCompiler(); }

    // A project with every kind of these instructions that the family has, the procedures
    // and conversions also inside a called subprogram.
    void everyKind(bool newer)
    {
        auto ascii = [](const char* port) {
            return Args{{"MW", "80"}, {"#", "32"}, {"MB", "4"}, {"MB", "3"}, {"MB", "2"}, {"MB", "1"},
                        {"#", "13"}, {"#", "1"}, {"#", "8"}, {"#", "1"}, {"#", "9600"}, {"#", port}};
        };
        auto request = [](const char* port, const char* local, const char* address, const char* remote,
                          const char* count) {
            // The operands stand in the order count, remote start, local start, slave address and
            // port, unlike the order of the lambda's arguments.
            return Args{{"#", count}, {"#", remote}, {local, address}, {"#", "17"}, {"#", port}};
        };
        box(39, {{"#", "1"}, {"#", "8"}, {"#", "0"}, {"#", "9600"}, {"MI", "3"}, {"#", "1"}});
        box(55, {{"#", "2"}, {"#", "7"}, {"#", "2"}, {"#", "19200"}, {"#", "2"}});
        box(45, ascii("1"));
        box(45, ascii("2"));
        // MB operands make coil requests and MW operands register requests. The counts cover whole
        // and partial bytes: 9 coils need a second byte for one bit, 20 coils leave four bits of
        // the third unused.
        box(56, request("2", "MB", "400", "0", "20"));
        box(56, request("2", "MW", "50", "100040", "4"));
        box(57, request("2", "MB", "500", "16", "9"));
        box(57, request("2", "MB", "540", "48", "1"));
        box(57, request("2", "MW", "60", "40", "3"));
        box(57, request("2", "MW", "70", "44", "1"));
        box(34, {{"#", "0"}, {"MI", "2"}, {"#", "500"}});
        box(35, {{"#", "1"}});
        box(40, {{"MI", "7"}, {"#", "24"}, {"#", "12"}, {"#", "31"}, {"#", "0"}, {"SI", "1"}, {"MI", "1"}});
        box(41, {{"MI", "9"}, {"MB", "5"}, {"MI", "8"}, {"#", "100"}, {"MB", "6"}, {"#", "4"}, {"#", "10"}});
        box(42, {});
        box(37, {{"CN", "3"}, {"MI", "20"}, {"#", "10"}});
        box(58, {{"CN", "3"}});
        box(59, {{"#", "4"}, {"MB", "100"}});
        box(60, {{"#", "4"}, {"QP", "20"}});
        box(61, {{"MI", "60"}, {"#", "-5"}});
        box(64, {{"#", "0"}, {"#", "5"}, {"MW", "20"}});
        box(64, {{"#", "1"}, {"MI", "3"}, {"MI", "40"}});
        box(65, {{"MF", "5"}, {"MW", "10"}});
        box(66, {{"MW", "12"}, {"MF", "5"}});
        box(74, {{"MI", "61"}, {"#", "7"}, {"#", "10"}, {"MW", "30"}});
        box(76, {{"MI", "63"}, {"MI", "64"}, {"MI", "65"}, {"MI", "66"}, {"#", "90061"}});
        box(81, {{"#", "2"}, {"MB", "200"}, {"MW", "4"}});
        box(62, {{"QP", "30"}, {"#", "2"}, {"#", "1"}, {"MI", "4"}});
        box(63, {{"#", "0"}, {"MW", "90"}, {"#", "2"}, {"#", "0"}, {"MI", "6"}});
        box(78, {{"MI", "80"}, {"#", "4"}, {"#", "1"}, {"MW", "100"}});
        // Only the newer family gets this box in a controller build.
        if (newer)
            box(100, {{"MI", "70"}, {"#", "10"}, {"#", "4"}, {"MI", "71"}});
        // The call in box 36 has to be on the main page, or the subprogram would not be reached.
        // The rows then start again at 0 because the subprogram is a page of its own, and the
        // boxes after that pass its key.
        const int sub = addSubprogram(QStringLiteral("sub"), 1);
        box(36, {{"#", "1"}});
        row = 0;
        box(62, {{"MB", "600"}, {"#", "3"}, {"#", "0"}, {"MW", "2"}}, 0, sub);
        box(78, {{"MI", "81"}, {"#", "2"}, {"#", "0"}, {"MW", "110"}}, 0, sub);
        box(65, {{"MF", "6"}, {"MW", "14"}}, 0, sub);
    }
};

// Every kind here in one project builds, compiles, links and packs for both families.
TEST_F(InstructionBuildTest, EveryKindBuildsForBothFamilies)
{
    if (armMissing())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    for (int revision : {280, 550}) {
        SCOPED_TRACE(revision);
        dm->D1.exec(QStringLiteral("DELETE FROM KontakParList"));
        dm->D1.exec(QStringLiteral("DELETE FROM KontakLayout"));
        dm->D1.exec(QStringLiteral("DELETE FROM Layerlist WHERE Layerindex > 0"));
        row = 0;
        everyKind(revision == 550);
        if (HasFatalFailure())
            return;
        const compiler::BuildOutcome r = build(0, revision);
        ASSERT_EQ(r.result, 1);
        EXPECT_FALSE(r.programImage.isEmpty());
        const QStringList& t = r.programText;
        // One conversion numbering over the main page and the subprogram.
        EXPECT_EQ(t.filter(QRegularExpression(QStringLiteral("^unsigned short \\*MFS"))).size(), 3);
        EXPECT_EQ(t.count(QStringLiteral("//******************Procedure ASC to INT")), 1);
        EXPECT_TRUE(t.contains(QStringLiteral("void SEVSEGMENT2()")));
        if (revision == 550) {
            // The procedures stand before the subprogram function that calls them.
            const int procedure = int(t.indexOf(QStringLiteral("int FBasctoint(char ByteStart, unsigned short VektorStart, char DigitAdet)")));
            const int function = int(t.indexOf(QStringLiteral("void FBNUM1()")));
            ASSERT_GE(procedure, 0);
            EXPECT_LT(procedure, function);
            EXPECT_LT(function, int(t.indexOf(QStringLiteral("int app_proc(void){"))));
            // With the firmware's own compiler line the whole program compiles without a
            // warning: every driver call gets the parameter array the header declares.
            QTemporaryDir dir;
            QFile f(dir.filePath(QStringLiteral("demo.c")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(t.join(QLatin1Char('\n')).toUtf8() + '\n');
            f.close();
            QProcess cc;
            cc.setWorkingDirectory(dir.path());
            cc.setProcessChannelMode(QProcess::MergedChannels);
            cc.start(QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc")),
                     QStringLiteral("-O1 -Wall -std=gnu99 -c -fmessage-length=0 -fsingle-precision-constant "
                                    "-mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16 -o demo.o demo.c")
                             .split(QLatin1Char(' '))
                         << QStringLiteral("-I") + QDir(shippedFolder()).filePath(QStringLiteral("comp_lib")));
            ASSERT_TRUE(cc.waitForFinished(60000));
            const QString said = QString::fromUtf8(cc.readAll());
            EXPECT_EQ(cc.exitCode(), 0) << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral("warning:"))) << said.toStdString();
        } else {
            EXPECT_TRUE(t.contains(QStringLiteral("PassSubRoutine:")));
        }
    }
}

// ---- programs run on the host ----------------------------------------------------------

class HostRunTest : public InstructionBuildTest {
protected:
    // A skip raised in SetUp keeps the test body from running, so the tests below need no check of
    // their own for the host tools.
    void SetUp() override
    {
        InstructionBuildTest::SetUp();
        if (const char* missing = hostRunMissing())
            GTEST_SKIP() << missing;
    }
    // Builds for a controller, then compiles the generated text with the hooks and runs it for the
    // given number of scans. Revisions from 500 up select the newer family's harness. The checks
    // are EXPECTs because gtest's ASSERT macros cannot be used in a function that returns a value;
    // a failed run still comes back with its output.
    HostRun run(int revision, const QString& hooks, int scans)
    {
        const compiler::BuildOutcome r = build(0, revision);
        HostRun h = runOnHost(r.programText, revision >= 500, hooks, scans);
        EXPECT_TRUE(h.built) << h.compiler.toStdString();
        EXPECT_TRUE(h.ran) << h.output.join(QLatin1Char('\n')).toStdString();
        return h;
    }
};

// What the Modbus master requests send, and what a coil reply writes.
TEST_F(HostRunTest, ModbusMasterRequestsAndCoilReply)
{
    auto request = [](const char* local, const char* address, const char* remote, const char* count) {
        return Args{{"#", count}, {"#", remote}, {local, address}, {"#", "17"}, {"#", "1"}};
    };
    // Input 9 enables the set-up in scan 0 only, before the first request. Each request has an
    // input of its own, on for a single scan, so exactly four sends are expected.
    box(55, {{"#", "1"}, {"#", "8"}, {"#", "0"}, {"#", "9600"}, {"#", "1"}}, 9);
    box(57, request("MB", "10", "300", "9"), 1);
    box(57, request("MB", "20", "300", "8"), 2);
    box(56, request("MB", "100", "0", "20"), 3);
    box(57, request("MW", "5", "40", "2"), 4);
    if (HasFatalFailure())
        return;
    // The coil read goes out in scan 3, its reply is planted before scan 4, and the hook before
    // scan 5 prints the status that scan 4 left. The reply's 3 bytes hold 24 bits for 20 coils.
    // MB[100] to MB[127] start at 1, so a write of the four padding bits would show as zeros at
    // MB[120] to MB[123].
    const HostRun h = run(280, QStringLiteral(R"(
void harness_before_scan(int scan)
{
    int i;
    IP[9] = scan == 0;
    IP[1] = scan == 1;
    IP[2] = scan == 2;
    IP[3] = scan == 3;
    IP[4] = scan == 5;
    if (scan == 1) {
        for (i = 0; i < 9; ++i)
            MB[10 + i] = i % 2 == 0;
        for (i = 0; i < 8; ++i)
            MB[20 + i] = 1;
        for (i = 100; i < 128; ++i)
            MB[i] = 1;
        MW[5] = 0x1234;
        MW[6] = 0xABCD;
    }
    if (scan == 4) {
        /* the slave answers the coil read: 3 bytes, the first coil on, the rest off */
        modbusMasterCtx232->Flags = VORN_MODBUS_FLAGS_RECEIVED;
        modbusMasterCtx232->_inBuf[2] = 3;
        modbusMasterCtx232->_inBuf[3] = 0x01;
        modbusMasterCtx232->_inBuf[4] = 0x00;
        modbusMasterCtx232->_inBuf[5] = 0x00;
    }
    if (scan == 5)
        printf("SB32=%d SI49=%d\n", SB[32], SI[49]);
}
void harness_report(void)
{
    int i;
    printf("MB100=");
    for (i = 100; i < 128; ++i)
        printf("%d", MB[i]);
    printf("\n");
}
)"), 6);
    const QStringList sent = linesStarting(h, QStringLiteral("CALL modbus_master_send"));
    // The data begins with the remote start and the count, high byte first: 300 is 1,44 because 1
    // * 256 + 44 = 300. Then come the byte count and the values, the first coil in the lowest bit:
    // 1,0,1,0,1,0,1,0 gives 1 + 4 + 16 + 64 = 85, and the ninth coil is alone in the next byte.
    EXPECT_EQ(sent, (QStringList{
                        // 9 coils 1,0,1,0,1,0,1,0,1 in two bytes
                        "CALL modbus_master_send master=232 address=17 function=15 length=7 data=1,44,0,9,2,85,1",
                        // 8 coils fill exactly one byte
                        "CALL modbus_master_send master=232 address=17 function=15 length=6 data=1,44,0,8,1,255",
                        "CALL modbus_master_send master=232 address=17 function=1 length=4 data=0,0,0,20",
                        // two registers, high byte first
                        "CALL modbus_master_send master=232 address=17 function=16 length=9 data=0,40,0,2,4,18,52,171,205"}))
        << h.output.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(h.output.contains(QStringLiteral("CALL modbus_master_init master=232 port=RS232 timeout=5000")));
    // The 20 coils asked for are written, the bits after them keep their values.
    EXPECT_TRUE(h.output.contains(QStringLiteral("MB100=1000000000000000000011111111")))
        << h.output.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(h.output.contains(QStringLiteral("SB32=1 SI49=0")));
}

TEST_F(HostRunTest, ClockSetLimitsHourAndWeekday)
{
    // P7 hour 24, P6 minute 30, P5 second 15, P4 day 31, P3 month 13, P2 year 24, P1 weekday 7.
    box(40, {{"#", "7"}, {"#", "24"}, {"#", "13"}, {"#", "31"}, {"#", "15"}, {"#", "30"}, {"#", "24"}}, 1);
    // The values at the edge of the range: hour 23 and weekday 6 pass unchanged, where hour 24 and
    // weekday 7 of the box above both become 0.
    box(40, {{"#", "6"}, {"#", "25"}, {"#", "12"}, {"#", "1"}, {"#", "0"}, {"#", "59"}, {"#", "23"}}, 2);
    if (HasFatalFailure())
        return;
    const HostRun h = run(280, QStringLiteral(R"(
void harness_before_scan(int scan) { IP[1] = scan == 0; IP[2] = scan == 1; }
void harness_report(void) { printf("SI5=%d SI9=%d SI11=%d\n", SI[5], SI[9], SI[11]); }
)"), 2);
    EXPECT_EQ(linesStarting(h, QStringLiteral("CALL RTCSetTime")),
              (QStringList{"CALL RTCSetTime hour=0 min=30 sec=15 mday=31 mon=1 year=24 wday=0",
                           "CALL RTCSetTime hour=23 min=59 sec=0 mday=1 mon=11 year=25 wday=6"}))
        << h.output.join(QLatin1Char('\n')).toStdString();
    // The status words show the second setting, the last one made. SI[9] holds month 12 while the
    // firmware call received 11, as the call counts months from 0.
    EXPECT_TRUE(h.output.contains(QStringLiteral("SI5=23 SI9=12 SI11=6")));
}

// Seven-segment digits and ASCII digits read back, in both families.
TEST_F(HostRunTest, SevenSegmentAndAsciiDigits)
{
    box(62, {{"QP", "30"}, {"#", "2"}, {"#", "1"}, {"#", "171"}}, 1);   // AB in hex
    // The hook switches QP[53] on before each scan, so a dark digit proves that the box clears its
    // outputs and does not merely leave them alone.
    box(62, {{"QP", "50"}, {"#", "1"}, {"#", "0"}, {"#", "171"}}, 1);   // 171 on one digit: dark
    box(62, {{"MB", "70"}, {"#", "2"}, {"#", "0"}, {"#", "-5"}}, 1);    // negative: 0 and dark
    box(63, {{"#", "0"}, {"MW", "90"}, {"#", "2"}, {"#", "0"}, {"#", "42"}}, 1);
    // MW[100] begins at byte 200, as each word has two bytes. A start of 1 skips the first of
    // them, so the four digits are read from bytes 201 to 204; the box below starts at 0 and reads
    // bytes 220 and 221.
    box(78, {{"MI", "80"}, {"#", "4"}, {"#", "1"}, {"MW", "100"}}, 1);
    box(78, {{"MI", "81"}, {"#", "2"}, {"#", "0"}, {"MW", "110"}}, 1);
    if (HasFatalFailure())
        return;
    // The helper bits() packs seven outputs into one number, the first output in the lowest bit,
    // so that a digit can be compared as a single value. The next digit starts seven outputs
    // further on, at QP[37] after QP[30].
    const QString hooks = QStringLiteral(R"(
static int bits(const unsigned char *b, int n) { int v = 0, i; for (i = 0; i < n; ++i) v |= (b[i] & 1) << i; return v; }
void harness_before_scan(int scan)
{
    unsigned char *bytes = (unsigned char *)MW;
    IP[1] = 1;
    QP[50 + 3] = 1;
    if (scan == 0) {
        bytes[200 + 1] = '1'; bytes[200 + 2] = '2'; bytes[200 + 3] = '3'; bytes[200 + 4] = '4';
        bytes[220] = '5'; bytes[221] = '6';
    }
}
void harness_report(void)
{
    printf("low=%d high=%d dark=%d neg=%d,%d etc=%d,%d\n", bits(QP + 30, 7), bits(QP + 37, 7), bits(QP + 50, 7),
           bits(MB + 70, 7), bits(MB + 77, 7), MW[90], MW[91]);
    printf("MI80=%d MI81=%d\n", MI[80], MI[81]);
}
)");
    // The same boxes serve both families, so nothing is cleared between the passes.
    for (int revision : {280, 550}) {
        SCOPED_TRACE(revision);
        const HostRun h = run(revision, hooks, 2);
        // B (124) on the low digit, A (119) on the high one; 2 is 185 and 4 is 204 in bytes.
        EXPECT_TRUE(h.output.contains(QStringLiteral("low=124 high=119 dark=0 neg=0,63 etc=185,204")))
            << h.output.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(h.output.contains(QStringLiteral("MI80=1234 MI81=56")))
            << h.output.join(QLatin1Char('\n')).toStdString();
    }
}

// A rung that calls a subprogram, then rungs of the same condition (a timer, a second call
// and a set coil): the subprogram clears the condition, so none of them acts, in both
// families.
TEST_F(HostRunTest, SubprogramThatClearsTheConditionStopsTheNextRung)
{
    auto rung = [&](int key, int k, const char* address, int kid, const Args& P) {
        const int contact = dm->YeniKyt(key, 0, NO, cellX(0), cellY(k));
        set(contact, {{"MB", address}});
        const int KId = dm->YeniKyt(key, 0, kid, cellX(1), cellY(k));
        set(KId, P);
    };
    const int sub = addSubprogram(QStringLiteral("sub"), 1);
    rung(mainKey, 0, "1", 36, {{"#", "1"}});        // MB1: call subprogram 1
    rung(mainKey, 1, "1", TON, {{"#", "1"}, {"MI", "1"}, {"TM", "3"}});   // MB1: on-delay TM3
    rung(mainKey, 2, "1", 36, {{"#", "1"}});        // MB1: the call once more
    rung(mainKey, 3, "1", SET, {{"MB", "2"}});      // MB1: set MB2
    rung(sub, 0, "3", OUT, {{"MB", "1"}});          // MB1 := MB3, which stays 0
    if (HasFatalFailure())
        return;
    const QString hooks = QStringLiteral(R"(
void harness_before_scan(int scan) { (void)scan; MB[1] = 1; MI[1] = 1; }
void harness_report(void) { printf("MB1=%d MB2=%d TM3=%d\n", MB[1], MB[2], (int)Tst[3]); }
)");
    for (int revision : {280, 550}) {
        SCOPED_TRACE(revision);
        const HostRun h = run(revision, hooks, 10);
        EXPECT_TRUE(h.output.contains(QStringLiteral("MB1=0 MB2=0 TM3=0"))) << h.output.join(QLatin1Char('\n')).toStdString();
    }
}

// ---- the simulator program ------------------------------------------------------------

constexpr int kMI = 0x0000, kMF = 0x1000, kMB = 0x2000, kQP = 0x2680, kIP = 0x2A80, kMW = 0x4200, kCN = 0x3300;

// The data block and conversion instructions at run time in the simulator, read from its
// shared block.
TEST_F(InstructionBuildTest, SimulatorRunsTheDataInstructions)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gcc")).isEmpty())
        GTEST_SKIP() << "no host compiler";
    box(59, {{"#", "4"}, {"MB", "100"}}, 1);                        // MB100..103 = 1
    box(60, {{"#", "3"}, {"QP", "20"}}, 1);                         // QP20..22 = 0
    box(61, {{"MI", "1"}, {"#", "-5"}}, 1);                         // MI1 = 5
    box(64, {{"#", "1"}, {"#", "4"}, {"MW", "20"}}, 1);             // MW20..23 ascending
    box(65, {{"MF", "5"}, {"MW", "10"}}, 1);                        // MF5 from MW10, MW11
    box(66, {{"MW", "12"}, {"MF", "6"}}, 1);                        // MW12, MW13 from MF6
    box(74, {{"MI", "2"}, {"#", "7"}, {"#", "10"}, {"MW", "30"}}, 1);
    // 90061 seconds are 86400 + 3600 + 60 + 1, one day, one hour, one minute and one second, so
    // all four results are 1.
    box(76, {{"MI", "10"}, {"MI", "11"}, {"MI", "12"}, {"MI", "13"}, {"#", "90061"}}, 1);
    box(81, {{"#", "1"}, {"MB", "200"}, {"MW", "4"}}, 1);
    box(37, {{"CN", "3"}, {"MI", "20"}, {"#", "10"}}, 2);
    box(58, {{"CN", "3"}}, 3);
    box(100, {{"MI", "30"}, {"#", "4"}, {"#", "4"}, {"#", "100"}}, 1);
    if (HasFatalFailure())
        return;
    const compiler::BuildOutcome r = build(1, 0);
    ASSERT_EQ(r.result, 1);

    // The block is mapped before the program starts, which lets the test place operands that the
    // first scan already finds.
    testsupport::RunningSimulator sim;
    ASSERT_TRUE(sim.mapped());
    unsigned char* block = sim.raw();
    // The running program changes the block behind the compiler's back; volatile makes each call
    // read the memory again, which the polling below depends on.
    auto vb = [&](int at) { return static_cast<volatile unsigned char*>(block)[at]; };
    // MI and MF take four bytes each and MW two, while bits take a byte each. Copying with memcpy
    // avoids reading the byte block through a pointer of another type.
    auto mi = [&](int n) { int32_t v; memcpy(&v, block + kMI + 4 * n, 4); return v; };
    auto mw = [&](int n) { uint16_t v; memcpy(&v, block + kMW + 2 * n, 2); return v; };
    auto setMw = [&](int n, uint16_t v) { memcpy(block + kMW + 2 * n, &v, 2); };
    auto mf = [&](int n) { float v; memcpy(&v, block + kMF + 4 * n, 4); return v; };

    // The inputs before the program starts.
    const uint16_t unsorted[] = {40, 10, 30, 20};
    for (int i = 0; i < 4; ++i)
        setMw(20 + i, unsorted[i]);
    // A float fills two consecutive words in memory order. On a little-endian host 12.5 is
    // 0x41480000, so MW10 gets 0 and MW11 gets 0x4148. Both test values are exact in binary.
    const float f = 12.5f;
    uint16_t halves[2];
    memcpy(halves, &f, 4);
    setMw(10, halves[0]);
    setMw(11, halves[1]);
    const float g = -3.25f;
    memcpy(block + kMF + 4 * 6, &g, 4);
    setMw(33, 7);
    setMw(4, 0x8005);
    // Set beforehand so that the clearing by box 60 can be seen; outputs that were already 0 would
    // prove nothing.
    for (int i = 20; i < 23; ++i)
        block[kQP + i] = 1;

    ASSERT_TRUE(sim.start(QDir(product.compSimDir()).filePath(QStringLiteral("demo"))));
    block[kIP + 1] = 1;
    // The program scans on its own, so the results are polled for. Waiting for the time split and
    // for the filter, the last box added, holds back the direct reads below until the boxes have
    // been worked on.
    EXPECT_TRUE(waitFor([&] { return mi(10) == 1 && mi(30) != 0; }, 3000));
    EXPECT_TRUE(waitFor([&] { return mi(30) == 100; }, 3000)) << mi(30); // the filter settles on its input
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vb(kMB + 100 + i), 1) << i;
        EXPECT_EQ(mw(20 + i), 10 * (i + 1)) << i;
    }
    // The fill of four bits must stop at MB103.
    EXPECT_EQ(vb(kMB + 104), 0);
    for (int i = 20; i < 23; ++i)
        EXPECT_EQ(vb(kQP + i), 0) << i;
    EXPECT_EQ(mi(1), 5);
    EXPECT_FLOAT_EQ(mf(5), 12.5f);
    uint16_t back[2] = {mw(12), mw(13)};
    float g2;
    memcpy(&g2, back, 4);
    EXPECT_FLOAT_EQ(g2, -3.25f);
    EXPECT_EQ(mi(2), 3); // 7 is the fourth word
    EXPECT_EQ(mi(13), 1);
    EXPECT_EQ(mi(12), 1);
    EXPECT_EQ(mi(11), 1);
    EXPECT_EQ(mi(10), 1);
    // MW4 holds 0x8005, which has bits 0, 2 and 15 set. They unpack to MB200, MB202 and MB215,
    // while bit 1 leaves MB201 off.
    EXPECT_EQ(vb(kMB + 200), 1);
    EXPECT_EQ(vb(kMB + 202), 1);
    EXPECT_EQ(vb(kMB + 215), 1);
    EXPECT_EQ(vb(kMB + 201), 0);
    // A counter counts an edge of IP2; IP3 clears it and its count.
    block[kIP + 2] = 1;
    EXPECT_TRUE(waitFor([&] { return mi(20) == 1; }, 2000));
    // The counting input goes off before the reset comes on, so that no count is being asked for
    // while the counter is cleared.
    block[kIP + 2] = 0;
    block[kIP + 3] = 1;
    EXPECT_TRUE(waitFor([&] { return mi(20) == 0; }, 2000));
    EXPECT_EQ(vb(kCN + 3), 0);

    EXPECT_TRUE(sim.stop());
}

// The block instructions whose count comes from an operand that runs past the area's end,
// the sort of memory integers and the average with an operand count, at run time in the
// simulator: nothing past an area is written, the neighbours of each block keep their values.
TEST_F(InstructionBuildTest, SimulatorKeepsBlocksInsideTheirAreas)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gcc")).isEmpty())
        GTEST_SKIP() << "no host compiler";
    constexpr int kTV = 0x2480, kTM = 0x2400, kAfterMW = 0x4600;
    box(29, {{"MB", "1020"}, {"#", "1"}, {"MI", "0"}});                                 // MB1020.. count MI0
    box(28, {{"MI", "1021"}, {"MI", "300"}, {"MI", "1"}});                              // to the MI end
    box(28, {{"MI", "100"}, {"MW", "508"}, {"MI", "1"}});                               // from the MW end
    box(44, {{"MI", "2"}, {"TV", "124"}, {"MI", "2"}, {"MI", "400"}, {"MI", "3"}});     // to the TV end
    box(64, {{"#", "1"}, {"#", "5"}, {"MI", "200"}});                                   // MI200..204 up
    box(64, {{"#", "0"}, {"MI", "4"}, {"MW", "508"}});                                  // MW508.. down, count MI4
    box(21, {{"MI", "5"}, {"MI", "10"}, {"MI", "20"}});                                 // average of MI10.., MI5
    box(21, {{"MI", "6"}, {"MI", "10"}, {"MI", "21"}});                                 // count MI6 = 0
    box(20, {{"MI", "7"}, {"MI", "1020"}, {"MI", "22"}});                               // sum to the MI end, MI7
    if (HasFatalFailure())
        return;
    const compiler::BuildOutcome r = build(1, 0);
    ASSERT_EQ(r.result, 1) << r.messages.join('\n').toStdString();

    testsupport::RunningSimulator sim;
    ASSERT_TRUE(sim.mapped());
    unsigned char* block = sim.raw();
    auto get = [&](int at) { int32_t v; memcpy(&v, block + at, 4); return v; };
    auto put = [&](int at, int32_t v) { memcpy(block + at, &v, 4); };
    auto mw = [&](int n) { uint16_t v; memcpy(&v, block + kMW + 2 * n, 2); return v; };
    auto setMw = [&](int n, uint16_t v) { memcpy(block + kMW + 2 * n, &v, 2); };
    const float sentinel = 1.5f;
    // Counts, sources and the values around every block.
    const int32_t counts[] = {10, 10, 0, 10, 10, 4, 0};
    for (int i = 0; i < 7; ++i)
        put(kMI + 4 * i, counts[i]);
    for (int i = 0; i < 3; ++i)
        put(kMI + 4 * (300 + i), 301 + i);
    for (int i = 0; i < 8; ++i) {
        memcpy(block + kMF + 4 * i, &sentinel, 4);   // after MI
        block[kTM + i] = 0x5A;                        // after MB
        block[kQP + i] = 0x5A;                        // after TV
        block[kAfterMW + i] = 0x5A;                   // after MW
        put(kMI + 4 * (400 + i), 400 + i);
        put(kMI + 4 * (104 + i), -1);
    }
    const int32_t unsorted[] = {30, -70000, 5, 2000000000, -3};
    put(kMI + 4 * 199, 111);
    put(kMI + 4 * 205, 222);
    for (int i = 0; i < 5; ++i)
        put(kMI + 4 * (200 + i), unsorted[i]);
    for (int i = 0; i < 4; ++i) {
        setMw(508 + i, uint16_t(i + 1));
        put(kMI + 4 * (10 + i), 4 * (i + 1)); // 4, 8, 12, 16: the average is 10
    }
    put(kMI + 4 * 21, 99);
    put(kMI + 4 * 7, 10);
    put(kMI + 4 * 1020, 4);
    block[kIP + 0] = 1;

    ASSERT_TRUE(sim.start(QDir(product.compSimDir()).filePath(QStringLiteral("demo"))));
    EXPECT_TRUE(waitFor([&] { return get(kMI + 4 * 20) == 10 && mw(508) == 4 && get(kMI + 4 * 100) == 4; }, 3000))
        << get(kMI + 4 * 20) << " " << mw(508) << " " << get(kMI + 4 * 100);
    QThread::msleep(50); // some more scans
    // Fill: MB1020..1023, not the timer outputs after them.
    for (int i = 1020; i < 1024; ++i)
        EXPECT_EQ(block[kMB + i], 1) << i;
    // Moves: MI1021..1023 from MI300..302, MI100..103 from MW508..511 (sorted down), and
    // nothing after either block.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(get(kMI + 4 * (1021 + i)), 301 + i) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(get(kMI + 4 * (100 + i)), 4 - i) << i;
    for (int i = 104; i < 110; ++i)
        EXPECT_EQ(get(kMI + 4 * i), -1) << i;
    // Indexed move: TV124..127 from MI400..403.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(get(kTV + 4 * (124 + i)), 400 + i) << i;
    // Sorts: the integers in order with their neighbours kept, the words down to MW511.
    const int32_t sorted[] = {-70000, -3, 5, 30, 2000000000};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(get(kMI + 4 * (200 + i)), sorted[i]) << i;
    EXPECT_EQ(get(kMI + 4 * 199), 111);
    EXPECT_EQ(get(kMI + 4 * 205), 222);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mw(508 + i), 4 - i) << i;
    for (int i = 0; i < 8; ++i) {
        float f;
        memcpy(&f, block + kMF + 4 * i, 4);
        EXPECT_EQ(f, sentinel) << "MF " << i;
        EXPECT_EQ(block[kTM + i], 0x5A) << "TM " << i;
        EXPECT_EQ(block[kQP + i], 0x5A) << "after TV " << i;
        EXPECT_EQ(block[kAfterMW + i], 0x5A) << "after MW " << i;
    }
    // The average by the count's value; a count of 0 leaves the sum (0 for no operands).
    EXPECT_EQ(get(kMI + 4 * 20), 10);
    EXPECT_EQ(get(kMI + 4 * 21), 0);
    // The sum reads MI1020..1023 (MI1021.. moved there) and nothing after them.
    EXPECT_EQ(get(kMI + 4 * 22), 4 + 301 + 302 + 303);
    // No trap stopped the program: it ends when asked.
    EXPECT_TRUE(sim.stop());
}

} // namespace
