// Real builds of racks with every module kind each family serves: the driver through the
// cross toolchain to an image, and the programs run on the host against the firmware
// harness with fake expansion modules on the bus.

#include "ControllerBuild.h"
#include "HostRunner.h"
#include "ModuleRackFixture.h"
#include "compiler/BuildDriver.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QStandardPaths>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

// Builds module racks through the real driver and then observes the generated programs in three
// ways: by the build result and program text, by running them against a scripted expansion bus,
// and by reading the newer family's module map back word by word. The fixtures describe the rack
// in the database, build generates from it, and runOnHost compiles the program text with C hooks
// supplied by the test. Those hooks print tagged lines, which ops and msg turn into values for the
// checks. The slot order given by the module calls decides the operand numbers, so it must match
// the expectations. The hooks below do nothing, for runs where only building and running count.
const QString kQuietHooks = QStringLiteral("void harness_before_scan(int scan) { (void)scan; }\nvoid harness_report(void) {}\n");

// Adds scripted prompts and a temporary program folder to the rack fixture, so that each test
// builds into a folder of its own that disappears with the test.
class ModuleBuildTest : public RackTest {
protected:
    platform::ScriptedPrompts prompts;
    QTemporaryDir programFolder;

    static bool armMissing() { return !haveCrossCompiler(); }

    compiler::BuildOutcome build(int revision)
    {
        return expectBuilt(*dm, prompts, buildSetup(product, programFolder.path(), revision));
    }

    // One module of every kind the older family serves, with channels and PIDs on.
    void olderRack()
    {
        module(29);
        module(30);
        module(5);
        // The returned slot is the handle for the settings that follow, so it is kept only for
        // modules that get channels, addresses or a PID.
        const int lc = module(25);
        adres(lc, 10, 1);
        adres(lc, 14, 300);
        adres(lc, 15, 301);
        const int an = module(20);
        tip(an, 50, 22);
        adres(an, 70, 40);
        const int tc0 = module(23);
        adres(tc0, 100, 0);
        channel(tc0, 60, 21, 310);
        // A PID takes a run of operand numbers from its base, and rows up to base + 13 are in use.
        // The bases 320, 350 and 390 therefore leave room before the next channel address.
        pidOn(tc0, 0, 320);
        const int tc1 = module(23);
        channel(tc1, 61, 20, 340);
        pidOn(tc1, 1, 350);
        const int pt = module(26);
        channel(pt, 60, 20, 370);
        const int u = module(28);
        channel(u, 60, 12, 380);
        channel(u, 61, 3, 381);
        pidOn(u, 1, 390);
        const int u2 = module(43);
        channel(u2, 60, 1, 410);
        module(24);
        module(27);
        module(21);
        module(22);
    }
};

TEST_F(ModuleBuildTest, RacksOfEveryKindBuildForBothFamilies)
{
    // Both builds need the cross compiler to make an image, so without it the whole test is
    // skipped rather than failed.
    if (armMissing())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    olderRack();
    module(42);
    module(41);
    module(40); // 17 rows: the CPU and 16 modules
    // The older family has no code for the newer family's models: refused, naming the slot.
    dm->D1.exec(QStringLiteral("DELETE FROM MODULLER WHERE SLOTNO > 14"));
    {
        // The revision is named in the output of a failing check, as both blocks make the same
        // checks.
        SCOPED_TRACE(280);
        const compiler::BuildOutcome r = build(280);
        ASSERT_EQ(r.result, 1);
        EXPECT_FALSE(r.programImage.isEmpty());
        // olderRack fills slots 1 to 14, and the delete above removed the models 42, 41 and 40
        // behind them. Fourteen modules are left to be counted.
        EXPECT_TRUE(r.programText.contains(QStringLiteral(" #define EXPANSION_COUNT\t\t\t14")));
        // The host run is an extra: without a host runner the image and text checks still count.
        if (hostRunnerAvailable()) {
            const HostRun h = runOnHost(r.programText, false, kQuietHooks, 300);
            EXPECT_TRUE(h.built) << h.compiler.toStdString();
            EXPECT_TRUE(h.ran);
        }
    }
    // Only the CPU in slot 0 stays. The operand descriptions of the old modules go as well, so
    // that the second rack starts without leftovers from the first.
    dm->D1.exec(QStringLiteral("DELETE FROM MODULLER WHERE SLOTNO > 0"));
    dm->D1.exec(QStringLiteral("DELETE FROM OPRDESCLISTE WHERE CPUMODEL <> '1'"));
    // The order matters for the lines below: 28 is the tenth entry and so lands in slot 10, which
    // is addressed there by number. Putting a model in front of it would move the channel and the
    // PID to another module.
    for (int model : {29, 30, 5, 24, 42, 41, 40, 25, 27, 28, 43, 20, 21, 22})
        module(model);
    channel(10, 61, 4, 200);
    pidOn(10, 1, 210);
    {
        SCOPED_TRACE(550);
        const compiler::BuildOutcome r = build(550);
        ASSERT_EQ(r.result, 1);
        EXPECT_FALSE(r.programImage.isEmpty());
        const QStringList& t = r.programText;
        // Slot 2 holds the 16-input module 30, and a slot's inputs start at 16 times its number,
        // which gives IP 32.
        const int init = int(t.indexOf(QStringLiteral("IPfil[32]=10;")));
        // indexOf returns -1 for a missing line, and -1 would pass the comparison below as being
        // earlier. The later two searches need no such guard, because a -1 there fails its
        // comparison.
        ASSERT_GE(init, 0);
        EXPECT_LT(init, int(t.indexOf(QStringLiteral("DRV_IOCTL(exp, IOCTL_EXP_START, 0);"))));
        EXPECT_LT(int(t.indexOf(QStringLiteral("DRV_IOCTL(exp, IOCTL_EXP_START, 0);"))),
                  int(t.indexOf(QStringLiteral("static const U32 ModuleMap[]={"))));
        if (hostRunnerAvailable()) {
            const HostRun h = runOnHost(t, true, kQuietHooks, 3);
            EXPECT_TRUE(h.built) << h.compiler.toStdString();
            EXPECT_TRUE(h.ran);
        }
    }
}

TEST_F(ModuleBuildTest, OlderFamilyRefusesANewerModel)
{
    // Module 29 is accepted by the older family, so the single error expected below belongs to the
    // 41. The test has no skip for a missing cross compiler and relies on the refusal coming
    // before one is needed.
    module(29);
    module(41);
    compiler::BuildErrorList errors;
    const compiler::BuildOutcome r = runBuild(*dm, prompts, buildSetup(product, programFolder.path(), 280), 0, &errors);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.abort);
}

} // namespace

// ---- the programs on a simulated expansion bus ------------------------------------------

namespace {

// The fake bus: `mods` modules with their message starts, sizes and second identifier
// bytes; the test's C text defines answer(step, module, &request, data) and its scripted
// operand changes. Every program frame is printed as "MSG step module crc=ok bytes...".
QString fakeBus(const QList<int>& sizes, const QList<int>& pairs)
{
    // The messages lie back to back in the frame, so each start is the sum of the sizes before it:
    // sizes 6, 6, 6, 9, 9, 8 start at 0, 6, 12, 18, 27 and 36. Both lists must have the same
    // length, and 16 modules are the most the identification answer has room for.
    QStringList s, st, p;
    int start = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        st << QString::number(start);
        s << QString::number(sizes[i]);
        p << QString::number(pairs[i]);
        start += sizes[i];
    }
    QString t = QStringLiteral("#include <string.h>\n#define MODS %1\nstatic const int start_[MODS] = {%2};\n"
                               "static const int size_[MODS] = {%3};\nstatic const int pair_[MODS] = {%4};\n")
                    .arg(sizes.size())
                    .arg(st.join(QLatin1Char(',')), s.join(QLatin1Char(',')), p.join(QLatin1Char(',')));
    // The step counter advances with each program frame but not with an identification. A wrong
    // identification gets a valid CRC, so it is the identity that fails. An answer is the address,
    // the request, size - 4 data bytes and the CRC; the data array holds 5 bytes, so no size may
    // exceed 9. A silent module's part of the response buffer is simply not written. The snapshot
    // and diff pair lists the cells that differ at the end from their values when the snapshot was
    // taken.
    t += QStringLiteral(R"(
static int wrong_ids;
static int step;
static int silent_from[MODS];
static void answer(int step, int i, int *req, uint8_t *d);
static void put16(uint8_t *d, uint16_t v) { d[0] = v & 0xff; d[1] = v >> 8; }
static void put32(uint8_t *d, uint32_t v) { put16(d, v & 0xffff); put16(d + 2, v >> 16); }
static void putf(uint8_t *d, float f) { uint32_t v; memcpy(&v, &f, 4); put32(d, v); }
void harness_expansion(int strobe, uint8_t *buf, int count, VORN_ExpansionResponse *r)
{
    int p, i, k;
    if (strobe == VORN_EXPANSION_STROBE_ID) {
        printf("BUS ID count=%d\n", count);
        for (p = 0; p < 16; ++p) {
            int id2 = p < MODS ? pair_[p] : -1;
            r->Data[4 * p] = id2 < 0 ? 99 : 0;
            r->Data[4 * p + 1] = id2 < 0 ? 99 : id2;
            if (p == 0 && wrong_ids > 0)
                r->Data[1] = 77;
            *(uint16_t *)&r->Data[4 * p + 2] = osapi->CRC16(&r->Data[4 * p], 2);
        }
        if (wrong_ids > 0)
            wrong_ids--;
        r->Status = VORN_EXPANSION_QUERY_STATUS_SUCCESS;
        return;
    }
    ++step;
    printf("BUS PROGRAM step=%d count=%d strobe=%d\n", step, count, strobe);
    for (i = 0; i < MODS; ++i) {
        uint8_t *m = buf + start_[i];
        printf("MSG %d %d crc=%d", step, i, *(uint16_t *)&m[size_[i] - 2] == osapi->CRC16(m, size_[i] - 2));
        for (k = 0; k < size_[i] - 2; ++k)
            printf(" %d", m[k]);
        printf("\n");
    }
    for (i = 0; i < MODS; ++i) {
        uint8_t *a = r->Data + start_[i];
        int req = 1;
        uint8_t d[5] = {0, 0, 0, 0, 0};
        if (silent_from[i] && step >= silent_from[i])
            continue;
        answer(step, i, &req, d);
        a[0] = i + 1;
        a[1] = req;
        for (k = 0; k < size_[i] - 4; ++k)
            a[2 + k] = d[k];
        *(uint16_t *)&a[size_[i] - 2] = osapi->CRC16(a, size_[i] - 2);
    }
    r->Status = VORN_EXPANSION_QUERY_STATUS_SUCCESS;
}
/* Operand cells at scan 1, and the ones that differ at the end. */
static int32_t MI0[1024];
static float MF0[1024];
static uint8_t MB0[1024], IP0[1024], QP0[1024];
static void snapshot(void)
{
    memcpy(MI0, MI, sizeof MI0); memcpy(MF0, MF, sizeof MF0); memcpy(MB0, MB, sizeof MB0);
    memcpy(IP0, IP, sizeof IP0); memcpy(QP0, QP, sizeof QP0);
}
static void diff(void)
{
    int i;
    for (i = 0; i < 1024; ++i) {
        if (MI[i] != MI0[i]) printf("DIFF MI%d\n", i);
        if (MF[i] != MF0[i]) printf("DIFF MF%d\n", i);
        if (MB[i] != MB0[i]) printf("DIFF MB%d\n", i);
        if (IP[i] != IP0[i]) printf("DIFF IP%d\n", i);
        if (QP[i] != QP0[i]) printf("DIFF QP%d\n", i);
    }
}
static int last_ready = -1, last_errno = -1, last_step = -1;
static void states(int scan)
{
    if (*expansions_ready != last_ready || *osapi->Errno != last_errno) {
        printf("STATE scan=%d ready=%d errno=%d delay=%d si55=%d mb900=%d\n", scan, *expansions_ready, *osapi->Errno,
               *ModulDelay, (int)SI[55], MB[900]);
        last_ready = *expansions_ready;
        last_errno = *osapi->Errno;
    }
}
)");
    return t;
}

// The values after a step's answers, from the "OPS" lines: name -> value.
QMap<QString, QString> ops(const HostRun& run, int step)
{
    QMap<QString, QString> m;
    // The space after the step number keeps step 1 from matching step 10. Without a matching line
    // the map is empty, and each value then reads as an empty string, which fails the comparisons.
    for (const QString& l : linesStarting(run, QStringLiteral("OPS %1 ").arg(step)))
        for (const QString& kv : l.split(QLatin1Char(' ')).mid(2)) {
            const int eq = int(kv.indexOf(QLatin1Char('=')));
            if (eq > 0)
                m.insert(kv.left(eq), kv.mid(eq + 1));
        }
    return m;
}

QString msg(const HostRun& run, int step, int module)
{
    // Fields 0 to 2 are the tag, the step and the module, so the result begins with the CRC
    // verdict, followed by the message bytes without their CRC. Modules count from 0 here, while
    // the address byte in the message counts from 1.
    const QStringList l = linesStarting(run, QStringLiteral("MSG %1 %2 ").arg(step).arg(module));
    return l.isEmpty() ? QString() : l.first().section(QLatin1Char(' '), 3);
}

// Runs older-family programs on the fake bus; the newer family's map test shares the fixture for
// its host runner check.
class ModuleBusTest : public ModuleBuildTest {
protected:
    void SetUp() override
    {
        ModuleBuildTest::SetUp();
        // A skip in SetUp keeps the test body from running, so the tests themselves need no check
        // for the host tools.
        if (const char* missing = hostRunMissing())
            GTEST_SKIP() << missing;
    }
    // A rung: IP[0] to the coil MB[900], so that the test sees when the ladder runs.
    void ladderRung()
    {
        const int contact = dm->YeniKyt(mainKey, 0, NO, cellX(0), cellY(0));
        const int coil = dm->YeniKyt(mainKey, 0, OUT, cellX(1), cellY(0));
        // The contact and the coil are created without operands. Each has one parameter row, which
        // is looked up by its element key and then given its area, area number and address.
        for (auto [k, area, oprid, address] : {std::tuple{contact, "IP", 4, "0"}, std::tuple{coil, "MB", 5, "900"}}) {
            db::Query rows(dm->D1, QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ?"));
            rows.open({k});
            // A fatal failure in a helper leaves only the helper, so the caller has to ask
            // HasFatalFailure before it goes on.
            ASSERT_EQ(rows.recordCount(), 1);
            dm->DBParUpdate(k, rows.row().asInteger(QStringLiteral("KeyprmtId")), QLatin1String(address),
                            QLatin1String(area), oprid);
        }
    }
    // Always builds for revision 280. The checks here are not fatal because the function returns a
    // value, so callers must test ran before they read the output.
    HostRun run(const QString& hooks, int scans)
    {
        const compiler::BuildOutcome r = build(280);
        HostRun h = runOnHost(r.programText, false, hooks, scans);
        EXPECT_TRUE(h.built) << h.compiler.toStdString();
        EXPECT_TRUE(h.ran) << h.output.mid(0, 400).join(QLatin1Char('\n')).toStdString();
        return h;
    }
};

TEST_F(ModuleBusTest, IdentificationInputsOutputsAndValuesScanByScan)
{
    // The slots follow the calls: inputs in 1 (IP 16 to 31), outputs in 2 (QP 32 to 47), analog in
    // 3 (values from MI 130), thermocouple in 4, universal in 5 and load cell in 6.
    module(30);
    module(29);
    const int an = module(20);
    tip(an, 50, 22);
    adres(an, 70, 40);
    const int tc = module(23);
    channel(tc, 60, 20, 360);
    adres(tc, 70, 41);
    // The PID's operands are counted from 450: the output is MI[457], and the two parameters used
    // below are MF[452] and MF[453].
    pidOn(tc, 0, 450);
    const int u = module(28);
    channel(u, 60, 4, 370);
    adres(u, 70, 42);
    channel(u, 61, 12, 371);
    adres(u, 71, 43);
    const int lc = module(25);
    adres(lc, 10, 1);
    adres(lc, 14, 380);
    adres(lc, 15, 381);
    ladderRung();
    if (HasFatalFailure())
        return;
    // An answer is taken over in the scan after its frame, so the values printed once step has
    // reached n + 1 belong to step n. Analog requests run against the input order: 26 is input 3
    // (MI[133]), 27 is input 2 and 29 is input 0. MF[453] is set before the snapshot so that it
    // does not count as a change. SI[115] is set before the answers of step 3 are processed and
    // cleared before those of step 4.
    const QString hooks = fakeBus({6, 6, 6, 9, 9, 8}, {16, 15, 5, 9, 14, 10}) + QStringLiteral(R"(
static void answer(int step, int i, int *req, uint8_t *d)
{
    switch (i) {
    case 0: /* 16 inputs */
        if (step == 2) { *req = 18; d[0] = 0x05; d[1] = 0x80; }
        if (step == 3 || step == 5) *req = 18;
        break;
    case 2: /* analog */
        if (step == 2) { *req = 26; put16(d, 60001); }
        if (step == 3) { *req = 29; put16(d, 65535); }
        if (step == 4) { *req = 27; put16(d, 500); }
        if (step == 5) *req = 200; /* past the map */
        break;
    case 3: /* thermocouple with PID */
        if (step == 2) { *req = 50; put16(d, 250); put16(d + 2, 100); }
        if (step == 3) { *req = 50; put16(d, 32767); put16(d + 2, 32500); }
        if (step == 4) { *req = 10; putf(d, 1.5f); }
        if (step == 5) { *req = 11; put32(d, 0xffffffffu); }
        break;
    case 4: /* universal */
        if (step == 2) { *req = 50; put16(d, (uint16_t)-32767); }
        if (step == 3) { *req = 51; put32(d, 0x00012345u); }
        break;
    case 5: /* load cell */
        if (step == 2) { *req = 9; put32(d, 0x7ffffffeu); }
        if (step == 3) { *req = 9; put32(d, 1234); }
        break;
    }
}
void harness_before_scan(int scan)
{
    if (scan == 0)
        wrong_ids = 2;
    IP[0] = 1;
    if (scan == 1) {
        MF[453] = 2.5f;
        snapshot();
    }
    states(scan);
    if (step != last_step) {
        if (step >= 2)
            printf("OPS %d IP16=%d IP18=%d IP31=%d MI133=%d SI200=%d MI130=%d MI132=%d MB40=%d MI360=%d MI457=%d MB41=%d "
                   "MI370=%d MB42=%d MI371=%d MB43=%d MI380=%d MI381=%d MF452=%g MF453=%g SI59=%d QP32=%d MI135=%d\n",
                   step - 1, IP[16], IP[18], IP[31], (int)MI[133], (int)SI[200], (int)MI[130], (int)MI[132], MB[40],
                   (int)MI[360], (int)MI[457], MB[41], (int)MI[370], MB[42], (int)MI[371], MB[43], (int)MI[380],
                   (int)MI[381], MF[452], MF[453], (int)SI[59], QP[32], (int)MI[135]);
        last_step = step;
        if (step == 3) SI[115] = 100;
        if (step == 4) SI[115] = 0;
        if (step == 6) { QP[32] = 1; QP[47] = 1; MI[135] = 7; }
        if (step == 7) osapi->Exit = 1;
    }
}
void harness_report(void) { diff(); }
)");
    // Two delays of 300 scans pass before the modules are accepted, so 900 scans leave about 300
    // for the eight frames the checks need.
    const HostRun h = run(hooks, 900);
    ASSERT_TRUE(h.ran);
    // Two wrong identifications: error 5 and a delay of 300 each (one tick counted in the
    // scan itself), the ladder not run.
    const QStringList st = linesStarting(h, QStringLiteral("STATE "));
    // The state is printed only when the ready value or the error changes, so two such lines mean
    // two separate failures.
    EXPECT_EQ(st.filter(QStringLiteral("ready=0 errno=5 delay=299 si55=0 mb900=0")).size(), 2)
        << st.join(QLatin1Char('\n')).toStdString();
    // Three identifications: the two spoiled by wrong_ids and the one that succeeds. Each reads 16
    // places of 4 bytes, however many modules are fitted.
    EXPECT_EQ(linesStarting(h, QStringLiteral("BUS ID count=64")).size(), 3);
    // The programming frame once, every message with its address byte 0 and its CRC.
    const QStringList program = linesStarting(h, QStringLiteral("MSG 1 "));
    ASSERT_EQ(program.size(), 6);
    for (const QString& l : program)
        EXPECT_TRUE(l.section(QLatin1Char(' '), 3, 4) == QLatin1String("crc=1 0")) << l.toStdString();
    EXPECT_EQ(linesStarting(h, QStringLiteral("BUS PROGRAM step=1 ")).size(), 1);
    EXPECT_TRUE(st.last().contains(QStringLiteral("ready=5 errno=0")));
    EXPECT_TRUE(st.last().contains(QStringLiteral("mb900=1")));

    QMap<QString, QString> o = ops(h, 2);
    // The data bytes 0x05 and 0x80 set bits 0, 2 and 15, which are IP 16, 18 and 31.
    EXPECT_EQ(o.value("IP16"), "1");
    EXPECT_EQ(o.value("IP18"), "1");
    EXPECT_EQ(o.value("IP31"), "1");
    EXPECT_EQ(o.value("SI200"), "60001");
    EXPECT_EQ(o.value("MI133"), "0");   // 60001 is not stored
    EXPECT_EQ(o.value("MI360"), "250");
    EXPECT_EQ(o.value("MI457"), "100");
    EXPECT_EQ(o.value("MB42"), "1");    // universal -32767: alarm, value 0
    EXPECT_EQ(o.value("MI370"), "0");
    EXPECT_EQ(o.value("MI380"), "2147483646");
    EXPECT_EQ(o.value("MI381"), "2");   // load cell 0x7ffffffe: status 2
    o = ops(h, 3);
    EXPECT_EQ(o.value("IP16"), "1");    // frozen while SI[115] is set
    EXPECT_EQ(o.value("MB40"), "1");    // 65535 on a 4-20 mA input
    EXPECT_EQ(o.value("MI130"), "0");
    EXPECT_EQ(o.value("MI360"), "0");   // thermocouple 32767: value 0 and alarm
    EXPECT_EQ(o.value("MB41"), "1");
    EXPECT_EQ(o.value("MI457"), "100"); // a PID output of 32500 is not stored
    EXPECT_EQ(o.value("MI371"), "74565"); // type 12: the whole 32-bit value
    EXPECT_EQ(o.value("MB43"), "0");
    EXPECT_EQ(o.value("MI380"), "1234");
    EXPECT_EQ(o.value("MI381"), "0");
    o = ops(h, 4);
    EXPECT_EQ(o.value("MI132"), "500");
    EXPECT_EQ(o.value("MF452"), "1.5");
    o = ops(h, 5);
    // Step 5 sends zeros again with SI[115] cleared, so the inputs now follow. This shows that the
    // value seen after step 3 was held back and not lost.
    EXPECT_EQ(o.value("IP16"), "0");
    EXPECT_EQ(o.value("MF453"), "2.5"); // 0xffffffff changes no PID parameter
    EXPECT_EQ(o.value("SI59"), "1");    // the request past the map is rejected...
    EXPECT_EQ(msg(h, 6, 2), QStringLiteral("crc=1 3 0 0 0")); // ...and answered with zeros
    // Outputs reach the 16-output module, and Exit zeroes them.
    EXPECT_EQ(msg(h, 7, 1), QStringLiteral("crc=1 2 1 1 128"));
    // Exit is set when step 7 is seen, so frame 8 is the first that carries the cleared outputs.
    EXPECT_EQ(msg(h, 8, 1), QStringLiteral("crc=1 2 1 0 0"));
    o = ops(h, 7);
    EXPECT_EQ(o.value("QP32"), "0");
    EXPECT_EQ(o.value("MI135"), "0");
    // Nothing else of the operand areas changed.
    QStringList diffs;
    for (const QString& l : linesStarting(h, QStringLiteral("DIFF ")))
        diffs << l.mid(5);
    diffs.sort();
    // The order is that of a text sort. Cells that changed and went back are missing on purpose:
    // the inputs, MI[360], MI[381], and the outputs QP[32], QP[47] and MI[135] cleared by Exit.
    EXPECT_EQ(diffs, (QStringList{"MB40", "MB41", "MB42", "MB900", "MF452", "MI132", "MI371", "MI380", "MI457"}));
}

// A module behind byte 100 that falls silent is rejected, not read again from its last answer.
TEST_F(ModuleBusTest, SilentModuleBehindByteHundred)
{
    QList<int> sizes, pairs;
    // Thirteen messages of 9 bytes put the last one at byte 12 * 9 = 108. Slot s stores its value
    // in MI[500 + s], so the first module writes MI[501] and the last MI[513].
    for (int i = 0; i < 13; ++i) {
        const int s = module(28);
        tip(s, 60, 4);
        adres(s, 60, 500 + s);
        sizes << 9;
        pairs << 14;
    }
    // The value is 100 plus the step, so a stored number tells which answer it came from. The last
    // module answers for the last time in step 2, and its old bytes with their valid CRC remain in
    // the response buffer.
    const QString hooks = fakeBus(sizes, pairs) + QStringLiteral(R"(
static void answer(int step, int i, int *req, uint8_t *d)
{
    (void)i;
    *req = 50;
    put16(d, (uint16_t)(100 + step));
}
void harness_before_scan(int scan)
{
    if (scan == 0)
        silent_from[12] = 3;
    if (step != last_step && step >= 2)
        printf("OPS %d MI501=%d MI513=%d SI69=%d\n", step - 1, (int)MI[501], (int)MI[513], (int)SI[69]);
    last_step = step;
}
void harness_report(void) {}
)");
    const HostRun h = run(hooks, 260);
    ASSERT_TRUE(h.ran);
    EXPECT_EQ(ops(h, 2).value("MI513"), "102");
    EXPECT_EQ(ops(h, 2).value("SI69"), "0");
    const QMap<QString, QString> o = ops(h, 5);
    EXPECT_EQ(o.value("MI501"), "105");
    // The value of step 2 stays, while module 1 has moved on to 105.
    EXPECT_EQ(o.value("MI513"), "102");
    // One rejection for each of the silent steps 3, 4 and 5. The counter of a slot is SI[56 +
    // slot], here 56 + 13.
    EXPECT_EQ(o.value("SI69"), "3");
}

// The autotune-start byte the program sends back with a channel's values: a channel whose PID
// is on sends what its status register asks for, a channel whose PID is off always sends 0,
// whatever the shared dummy storage holds and whatever the module reported.
TEST_F(ModuleBusTest, PidOffChannelNeverStartsAnAutotune)
{
    const int tc = module(23);
    channel(tc, 60, 20, 360);
    pidOn(tc, 0, 450);   // autotune status register MI[462]
    channel(tc, 61, 20, 361);
    // Request 50 asks for channel 0 and 51 for channel 1. The dummy cell is set to 1 in every
    // scan, so a channel that took its start byte from there would send 1. In step 3 the module
    // also reports the bit itself through d[4].
    const QString hooks = fakeBus({9}, {9}) + QStringLiteral(R"(
static void answer(int step, int i, int *req, uint8_t *d)
{
    (void)i;
    put16(d, 200);
    if (step == 2) *req = 50;
    if (step == 3) { *req = 51; d[4] = 1; }
    if (step == 4) *req = 51;
    if (step == 5) *req = 50;
}
void harness_before_scan(int scan)
{
    (void)scan;
    MI[462] = step >= 5 ? 0 : 1;
    PLC_DUMMY[0] = 1;
    if (step == 7) osapi->Exit = 1;
}
void harness_report(void) {}
)");
    const HostRun h = run(hooks, 300);
    ASSERT_TRUE(h.ran);
    // The start byte is the last one before the CRC. A request in step n is answered in frame n +
    // 1, so frame 3 belongs to the request of step 2.
    auto tunestart = [&](int step) { return msg(h, step, 0).section(QLatin1Char(' '), -1); };
    EXPECT_EQ(tunestart(3), "1") << msg(h, 3, 0).toStdString();   // PID on, status 1
    EXPECT_EQ(tunestart(4), "0") << msg(h, 4, 0).toStdString();   // PID off, module bit set
    EXPECT_EQ(tunestart(5), "0") << msg(h, 5, 0).toStdString();   // PID off
    EXPECT_EQ(tunestart(6), "0") << msg(h, 6, 0).toStdString();   // PID on, status 0
}

} // namespace

namespace {

// The newer family's map compiled on the host and read back through get_module_map_info:
// every word decoded against the rack.
TEST_F(ModuleBusTest, NewerFamilyMapReadBackWordByWord)
{
    module(30);
    const int lc = module(27);
    adres(lc, 10, 1);
    adres(lc, 11, 500);
    adres(lc, 14, 60);
    // This module takes slot 3 although the map has no entry for it, so the modules behind it keep
    // their own slot numbers.
    module(23); // no layout
    const int u = module(43);
    channel(u, 61, 12, 77);
    adres(u, 71, 78);
    pidOn(u, 1, 800);
    module(22);
    const compiler::BuildOutcome r = build(550);
    ASSERT_EQ(r.result, 1);
    // The address comes back as a U32, so on the host the map has to lie where 32 bits can reach
    // it. The loop runs to size inclusive because the closing zero word is not part of the
    // reported size.
    const QString hooks = QStringLiteral(R"(
void get_module_map_info(U32 *addr, U32 *size);
void harness_before_scan(int scan) { (void)scan; }
void harness_report(void)
{
    U32 addr, size, i;
    get_module_map_info(&addr, &size);
    printf("SIZE %u\n", (unsigned)size);
    for (i = 0; i <= size; ++i)
        printf("WORD %u\n", (unsigned)((const U32 *)(uintptr_t)addr)[i]);
}
)");
    const HostRun h = runOnHost(r.programText, true, hooks, 1);
    ASSERT_TRUE(h.built) << h.compiler.toStdString();
    ASSERT_TRUE(h.ran);
    QList<quint32> words;
    for (const QString& l : linesStarting(h, QStringLiteral("WORD ")))
        words << l.mid(5).toUInt();
    // Headers and entry counts: 16 inputs (32), one-channel load cell (11), two-channel
    // universal (72), four-input analog (32); the thermocouple module is left out.
    ASSERT_EQ(linesStarting(h, QStringLiteral("SIZE ")), QStringList{QStringLiteral("SIZE %1").arg(2 + 32 + 2 + 11 + 2 + 72 + 2 + 32)});
    ASSERT_EQ(words.size(), 2 + 32 + 2 + 11 + 2 + 72 + 2 + 32 + 1);
    // An operand word has the top bit set, the area number from bit 16 and the index below: IP 16,
    // with area 4, is 0x80040010. Plain settings such as a type or a filter time come without the
    // top bit.
    auto op = [](int area, int index) { return quint32(0x80000000u | quint32(area) << 16 | quint32(index)); };
    // All bits set marks a position that has no operand or setting.
    const quint32 dmy = 0xFFFFFFFFu;
    EXPECT_EQ(words[0], 30u);
    EXPECT_EQ(words[1], 32u);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(words[2 + k], op(4, 16 + k)) << k;  // IP 16..31
        EXPECT_EQ(words[18 + k], op(12, 16 + k)) << k; // their filters
    }
    int at = 34;
    EXPECT_EQ(words[at], 27u);
    EXPECT_EQ(words[at + 1], 11u);
    EXPECT_EQ(words[at + 2 + 3], 500u);   // full load in the second position
    EXPECT_EQ(words[at + 2 + 6], 2u);     // enable mask
    EXPECT_EQ(words[at + 2 + 7], dmy);
    EXPECT_EQ(words[at + 2 + 8], op(1, 60));
    // Two header words and 11 entries lead to the universal module at 47.
    at += 13;
    EXPECT_EQ(words[at], 43u);
    EXPECT_EQ(words[at + 1], 72u);
    const QList<quint32> uni = words.mid(at + 2, 72);
    // The type words of the two channels stand next to each other, channel 0 first. Only channel 1
    // was set up, so its neighbour is the empty mark.
    EXPECT_EQ(uni[1], 12u);               // channel 1 type
    EXPECT_EQ(uni[0], dmy);
    EXPECT_EQ(uni[9], 1u);
    EXPECT_EQ(uni[13], 813u);             // PID row 13 of channel 1
    // The PID base is 800, so row r is operand number 800 + r. These positions hold the bare
    // number, while the later ones hold a full operand word with its area.
    EXPECT_EQ(uni[20], 809u);             // rows 9, 10, 11, 8 of channel 1
    EXPECT_EQ(uni[23], 808u);
    EXPECT_EQ(uni[33], op(1, 77));
    EXPECT_EQ(uni[37], op(5, 78));
    EXPECT_EQ(uni[41], op(5, 801));
    EXPECT_EQ(uni[48], op(2, 802));
    EXPECT_EQ(uni[51], op(1, 805));
    EXPECT_EQ(uni[61], op(1, 806));
    EXPECT_EQ(uni[65], op(1, 807));
    EXPECT_EQ(uni[69], op(1, 812));
    for (int p : {2, 3, 14, 15, 34, 35, 70, 71})
        EXPECT_EQ(uni[p], dmy) << p;
    // Two header words and 72 entries lead to the last module at 121, whose 32 entries end right
    // before the closing zero at 155.
    at += 74;
    EXPECT_EQ(words[at], 22u);
    const QList<quint32> an = words.mid(at + 2, 32);
    EXPECT_EQ(an[4], 0u);                 // no outputs: CVal(0)
    EXPECT_EQ(an[6], 10u);                // filter of input 3
    // Input 3 of slot 5 is MI[153]. The slot is still 5 although the module in slot 3 was left out
    // of the map.
    EXPECT_EQ(an[22], op(1, 100 + 10 * 5 + 3));
    EXPECT_EQ(an[26], op(5, 0));
    EXPECT_EQ(an[30], dmy);
    EXPECT_EQ(words.last(), 0u);
}

} // namespace
