// The expansion module code below firmware revision 271: golden lines of the older bus
// protocol, a real build for revision 260, and the program on a simulated bus.

#include "HostRunner.h"
#include "ModuleRackFixture.h"
#include "compiler/BuildDriver.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QStandardPaths>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

// The generated call that sends a filled data frame. The rack test uses it as the end line for
// between(), so the lines before it are the contents of the frame.
QString kSendLine()
{
    return QStringLiteral(" osapi->ExpansionSendStream(VORN_EXPANSION_STROBE_DATA, MODUL, EXPANSION_FRAME_SIZE, resp);");
}

// Adds the older protocol's generator to the rack fixture. In this protocol the modules share one
// frame, and a module's bytes start where the previous module's end, so the expected byte numbers
// below depend on the order of the module() calls.
class EarlyModuleTest : public RackTest {
protected:
    QStringList early()
    {
        // Errors collect in the fixture, so they are cleared first and a second call reports its
        // own faults alone. The refusal test builds twice and then expects exactly one.
        errors.clear();
        QStringList out;
        compiler::ModulCompile2(out, dm->D1, errors, &dm->language);
        return out;
    }
};

TEST_F(EarlyModuleTest, CpuOnlyGivesTheEndLine)
{
    // Below 271 a rack without modules gives just the end marker; the line that sets SI[55] is not
    // expected here.
    EXPECT_EQ(early(), QStringList{QStringLiteral("//ModulSon")});
    cpu();
    EXPECT_EQ(early(), QStringList{QStringLiteral("//ModulSon")});
}

TEST_F(EarlyModuleTest, AnalogThenDigitalRack)
{
    // The analog module fills bytes 0 to 6 of the frame and the digital one byte 7, which gives
    // the frame size 8 and the index in the MODUL[7] and Data[7] lines.
    const int a = module(20);
    tip(a, 54, 21);
    poweron(a, 53, QStringLiteral("25"));
    module(5);
    const QStringList t = early();
    ASSERT_TRUE(errors.empty()) << faults().join(QLatin1Char('\n')).toStdString();
    // The output block of the digital module (QP 32..39 into byte 7) comes first.
    EXPECT_EQ(t.mid(0, 3), (QStringList{QStringLiteral("for (int l=32; l<32+8; l++)"), QStringLiteral("{"),
                                        QStringLiteral("if (osapi->Exit==1)")}));
    EXPECT_EQ(t[8], QStringLiteral(" MODUL[7] &= (~(1<<(l-32)));"));
    EXPECT_TRUE(t.contains(QStringLiteral(" #define EXPANSION_FRAME_SIZE\t8")));
    EXPECT_TRUE(t.contains(QStringLiteral(" #define EXPANSION_ID_COUNT\t\t\t4")));
    // Two bytes for each module and no 99 padding, in contrast to the later protocol. The id count
    // of 4 is the length of this list.
    EXPECT_TRUE(t.contains(QStringLiteral("\tconst uint8_t ids[] = {0,5,0,1};")));
    EXPECT_TRUE(t.contains(QStringLiteral("   MODUL[ikl]=2;")));
    EXPECT_TRUE(t.contains(QStringLiteral("   MODUL[ikl+1]=8;")));
    EXPECT_TRUE(t.contains(QStringLiteral("#define ANALOG_CONVERT(tmp, target, source) \\")));
    // Frame 0x55 carries the configuration: type code 21 of row 54 arrives as 1 in byte 1, and the
    // other bytes stay 0.
    EXPECT_EQ(between(t, QStringLiteral(" MODUL[0]=0x55;"), QStringLiteral(" *expansions_ready=78;")),
              (QStringList{QStringLiteral(" MODUL[0]=0x55;"), QStringLiteral(" MODUL[1]=1;"), QStringLiteral(" MODUL[2]=0;"),
                           QStringLiteral(" MODUL[3]=0;"), QStringLiteral(" MODUL[4]=0;"), QStringLiteral(" MODUL[5]=0;"),
                           QStringLiteral(" MODUL[6]=0;"), QStringLiteral(" MODUL[7]=0;")}));
    // Frame 0x03 carries the filters with the highest input first, so row 53's 25 is in byte 1 and
    // the default 10 of the other three inputs follows. Byte 7 belongs to the digital module and
    // is sent as 0.
    EXPECT_EQ(between(t, QStringLiteral(" MODUL[0]=0x03;"), kSendLine()),
              (QStringList{QStringLiteral(" MODUL[0]=0x03;"), QStringLiteral(" MODUL[1]=25;"), QStringLiteral(" MODUL[2]=10;"),
                           QStringLiteral(" MODUL[3]=10;"), QStringLiteral(" MODUL[4]=10;"), QStringLiteral(" MODUL[7]=0;")}));
    // The digital inputs are read from the module's own answer byte.
    EXPECT_TRUE(t.contains(QStringLiteral("     ipsnc=(HWREGBITB(&resp->Data[7],l-32));")));
    EXPECT_FALSE(t.join(QLatin1Char('\n')).contains(QStringLiteral("]= resp->Data[")));
    EXPECT_TRUE(t.contains(QStringLiteral("   MI[110] = SI[73];")));
    EXPECT_TRUE(t.contains(QStringLiteral("  MI[115]=0;")));
    // Both early exits must return a value, because the routine this code is placed in ends with
    // return 1; and so is not void.
    EXPECT_EQ(t.count(QStringLiteral(" return 1;")), 2);
    EXPECT_FALSE(t.contains(QStringLiteral(" return;")));
    EXPECT_EQ(t.last(), QStringLiteral("//ModulSon"));
}

TEST_F(EarlyModuleTest, KindsWithoutSomeChannelsAndThermocoupleBehindDigital)
{
    // The frame is laid out as 7 bytes for kind 21, 1 byte for kind 5 and 7 bytes for kind 23, so
    // kind 22 begins at byte 15. A wrong length for one kind would move the offsets of those
    // behind it.
    module(21);
    module(5);
    const int tc = module(23);
    channel(tc, 60, 22, 300);
    adres(tc, 62, 302); // channel 2 not in use: its operand is never written
    module(22);
    const QStringList t = early();
    ASSERT_TRUE(errors.empty()) << faults().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral(" MODUL[7] &= (~(1<<(l-32)));")));
    EXPECT_TRUE(t.contains(QStringLiteral("     ipsnc=(HWREGBITB(&resp->Data[7],l-32));")));
    // Thermocouple at offset 8: configuration bytes 8..14, channel 2 off.
    EXPECT_EQ(between(t, QStringLiteral(" MODUL[8]=0x55;"), QStringLiteral(" MODUL[15]=0x55;")),
              (QStringList{QStringLiteral(" MODUL[8]=0x55;"), QStringLiteral(" MODUL[9]= 0;"), QStringLiteral(" MODUL[10]=0;"),
                           QStringLiteral(" MODUL[11]=2;"), QStringLiteral(" MODUL[12]=0xff;"), QStringLiteral(" MODUL[13]=0xff;"),
                           QStringLiteral(" MODUL[14]=0xff;")}));
    EXPECT_TRUE(t.contains(QStringLiteral(" if ((resp->Data[8])==0)")));
    // The readings start 3 bytes into the module's part of the answer, 8+3=11. The first byte,
    // Data[8], tells which pair of channels the answer holds.
    EXPECT_TRUE(t.contains(QStringLiteral("   {int16_t *d = resp->Data + 11;")));
    EXPECT_FALSE(t.join(QLatin1Char('\n')).contains(QStringLiteral("MI[302]")));
    // Kind 21 configures no inputs; kind 22 zeroes no operand of its own on a stop.
    EXPECT_TRUE(t.contains(QStringLiteral(" MODUL[3]=0;")));
    // On a stop, modules with outputs set those operands to 0. Kind 22 has none, so its block goes
    // straight to reporting the stop through StopSay.
    const QStringList out22 = between(t, QStringLiteral(" MODUL[15] = 1;"), QStringLiteral("   } "));
    EXPECT_EQ(out22, (QStringList{QStringLiteral(" MODUL[15] = 1;"), QStringLiteral("  if (osapi->Exit==1) "),
                                  QStringLiteral("   { "), QStringLiteral(" *StopSay=1;")}));
}

TEST_F(EarlyModuleTest, UnknownKindIsRefused)
{
    module(5);
    module(28); // no code below 271
    // The first build runs before English is chosen. The second one gives the message that is
    // checked, and its count of 1 shows that nothing is left over from the first.
    early();
    dm->language.select(dm->lng, 2);
    early();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(faults().first().startsWith(QStringLiteral("Slot 2: this controller family has no code")));
}

// ---- a real build and the program on a simulated bus ------------------------------------

class EarlyBusTest : public EarlyModuleTest {
protected:
    // Both members live as long as the test, so the program folder still exists after build() has
    // returned and is removed with its contents at the end.
    platform::ScriptedPrompts prompts;
    QTemporaryDir programFolder;

    // The project with its rack built for revision 260, on the older bus protocol.
    compiler::BuildOutcome build()
    {
        compiler::BuildSetup s;
        // 260 lies below 271, which makes the driver use the older bus protocol. The other tests
        // of this class call the generator directly and need no revision.
        s.revision = 260;
        s.productFolder = product.root();
        s.programFolder = programFolder.path();
        compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
        return driver.maincompiler(0, s);
    }
};

TEST_F(EarlyBusTest, BuildsAndRunsOnTheBus)
{
    if (QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc")).isEmpty())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    // The full rack of six kinds is built only to show that the generated code of each gets
    // through the ARM compiler. The bus run further down uses a smaller rack.
    const int a = module(20);
    module(5);
    const int tc = module(23);
    channel(tc, 60, 20, 300);
    module(24);
    module(21);
    module(22);
    const compiler::BuildOutcome r = build();
    ASSERT_EQ(r.result, 1) << r.messages.join(QLatin1Char('\n')).toStdString() << "\n"
                           << r.programText.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(r.programImage.isEmpty());
    EXPECT_TRUE(r.programText.contains(QStringLiteral("return 1;}//voidcallme")));
    // Checked after the ARM build and not at the start, so that the results above still count on a
    // machine without the 32-bit host compiler.
    if (!hostRunnerAvailable())
        GTEST_SKIP() << "no 32-bit host compiler (gcc-multilib)";

    // A rack of 20 (offset 0) and 5 (offset 7) only, for the bus run.
    dm->D1.exec(QStringLiteral("DELETE FROM MODULLER WHERE SLOTNO > 2"));
    const compiler::BuildOutcome r2 = build();
    ASSERT_EQ(r2.result, 1);
    // The simulated modules and the test's script. An analog answer is four 14-bit values, 56
    // bits, packed into bytes 0 to 6, with the digital bits in byte 7. 0x05 sets inputs 32 and 34.
    // The script runs by frame count: input 3 sends 0 after frame 12, the bits go to 0 and SI[115]
    // is set at 20, SI[115] is cleared at 30, and the stop is requested at 40.
    const QString hooks = QStringLiteral(R"(
static int frames, stop_at = 40;
static unsigned bits = 0x05;
static void pack(uint8_t *d, const int v[4])
{
    /* four 14-bit values, most significant bit first */
    uint64_t all = 0;
    int i;
    for (i = 0; i < 4; ++i)
        all = (all << 14) | (uint64_t)(v[i] & 0x3fff);
    for (i = 6; i >= 0; --i) { d[i] = (uint8_t)(all & 0xff); all >>= 8; }
}
void harness_expansion(int strobe, uint8_t *buf, int count, VORN_ExpansionResponse *r)
{
    if (strobe == VORN_EXPANSION_STROBE_ID) {
        printf("BUS ID count=%d bytes=%d,%d,%d,%d\n", count, buf[0], buf[1], buf[2], buf[3]);
        r->Data[0] = 0; r->Data[1] = 5; r->Data[2] = 0; r->Data[3] = 1;
    } else {
        ++frames;
        printf("BUS DATA %d count=%d kind=%d out=%d,%d,%d\n", frames, count, buf[0], buf[1] | (buf[2] << 8), buf[3] | (buf[4] << 8), buf[7]);
        if (buf[0] == 1) { /* an output frame: the answer frame follows it */
            const int v[4] = {frames > 12 ? 0 : 111, 222, 333, 16383}; /* inputs 3, 2, 1, 0 */
            pack(r->Data, v);
            r->Data[7] = (uint8_t)bits;
        }
    }
    r->Status = VORN_EXPANSION_QUERY_STATUS_SUCCESS;
}
static int last_ready = -1;
void harness_before_scan(int scan)
{
    if (scan == 0) IPFiltre[32] = 3;
    if (*expansions_ready != last_ready) {
        printf("STATE scan=%d ready=%d\n", scan, *expansions_ready);
        last_ready = *expansions_ready;
    }
    MI[115] = 1234; MI[114] = 77;
    if (frames >= 20 && frames < 30) SI[115] = 50; else SI[115] = 0;
    if (frames >= 20) bits = 0;
    if (frames >= stop_at) osapi->Exit = 1;
    printf("OPS %d IP32=%d IP34=%d MI110=%d MI113=%d say=%d cleaned=%d\n", frames, IP[32], IP[34], (int)MI[110], (int)MI[113],
           IPFiltreSay[32], osapi->Cleaned);
}
void harness_report(void) { printf("END cleaned=%d stop=%d ready=%d\n", osapi->Cleaned, *StopSay, *expansions_ready); }
)");
    const HostRun h = runOnHost(r2.programText, false, hooks, 400);
    ASSERT_TRUE(h.built) << h.compiler.toStdString();
    ASSERT_TRUE(h.ran);
    const QStringList ids = linesStarting(h, QStringLiteral("BUS ID "));
    ASSERT_FALSE(ids.isEmpty());
    EXPECT_EQ(ids.first(), QStringLiteral("BUS ID count=4 bytes=2,8,2,8"));
    const QStringList st = linesStarting(h, QStringLiteral("STATE "));
    QStringList states;
    for (const QString& l : st)
        states << l.section(QLatin1Char('='), 2);
    EXPECT_EQ(states.mid(0, 6), (QStringList{"0", "1", "3", "78", "5", "6"})) << st.join(QLatin1Char('\n')).toStdString();
    // The configuration and filter frames, then outputs with the operands' values.
    EXPECT_TRUE(h.output.contains(QStringLiteral("BUS DATA 1 count=8 kind=85 out=0,0,0")));
    EXPECT_TRUE(h.output.contains(QStringLiteral("BUS DATA 2 count=8 kind=3 out=2570,2570,0")));
    EXPECT_TRUE(h.output.contains(QStringLiteral("BUS DATA 3 count=8 kind=1 out=1234,77,0")));
    // Input 32 (filter 3) follows with the fourth answer that shows it, input 34 (10) later.
    auto at = [&](int frame) {
        const QStringList l = linesStarting(h, QStringLiteral("OPS %1 ").arg(frame));
        return l.isEmpty() ? QString() : l.last();
    };
    // Answers count from frame 3. A filter of 3 lets the input change with the fourth answer,
    // frame 6, and a filter of 10 with the eleventh, frame 13. Each pair of checks holds the last
    // frame before the change and the first one after it.
    EXPECT_TRUE(at(5).contains(QStringLiteral("IP32=0 "))) << at(5).toStdString(); // answers of frames 3, 4, 5
    EXPECT_TRUE(at(6).contains(QStringLiteral("IP32=1 IP34=0 "))) << at(6).toStdString();
    EXPECT_TRUE(at(12).contains(QStringLiteral("IP34=0 "))) << at(12).toStdString();
    EXPECT_TRUE(at(13).contains(QStringLiteral("IP34=1 "))) << at(13).toStdString();
    // Readings: input 0 (16383) into MI[110]; input 3 keeps its value once the module sends 0.
    EXPECT_TRUE(at(6).contains(QStringLiteral("MI110=16383 MI113=111"))) << at(6).toStdString();
    EXPECT_TRUE(at(19).contains(QStringLiteral("MI113=111"))) << at(19).toStdString();
    // Frozen while SI[115] is set; the bits then follow once more.
    EXPECT_TRUE(at(29).contains(QStringLiteral("IP32=1 "))) << at(29).toStdString();
    EXPECT_TRUE(at(32).contains(QStringLiteral("IP32=1 "))) << at(32).toStdString();
    EXPECT_TRUE(at(33).contains(QStringLiteral("IP32=0 "))) << at(33).toStdString();
    // Stop: the outputs go out as zeros, then the program reports the stop carried out.
    EXPECT_TRUE(linesStarting(h, QStringLiteral("BUS DATA 41 ")).value(0).contains(QStringLiteral("kind=1 out=0,0,0")));
    EXPECT_EQ(linesStarting(h, QStringLiteral("END ")), QStringList{QStringLiteral("END cleaned=1 stop=1 ready=6")});
}

// A thermocouple module whose channels 0, 2 and 3 are off (their rows keep MI 0): the
// answers fill channel 1's operand only, and MI 0 keeps what the ladder's side wrote.
TEST_F(EarlyBusTest, ChannelsThatAreOffLeaveTheirOperandAlone)
{
    if (QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc")).isEmpty())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    if (const char* missing = hostRunMissing())
        GTEST_SKIP() << missing;
    // Row 61 is channel 1, the second channel of the first pair. The other three keep address 0,
    // so a write that ignored their state would land in MI[0].
    const int tc = module(23);
    channel(tc, 61, 20, 301);
    const compiler::BuildOutcome r = build();
    ASSERT_EQ(r.result, 1) << r.messages.join(QLatin1Char('\n')).toStdString();
    // Byte 0 of the answer switches between the two pairs, and both send 111 and 345. A stray
    // write from channel 0 or 2 would leave 111 in MI[0], and one from channel 3 would leave 345.
    // MI[0] is set to 1234 before the first scan alone, so it is not repaired later.
    const QString hooks = QStringLiteral(R"(
static int answers;
void harness_expansion(int strobe, uint8_t *buf, int count, VORN_ExpansionResponse *r)
{
    (void)count;
    if (strobe == VORN_EXPANSION_STROBE_ID) {
        r->Data[0] = 0; r->Data[1] = 6;
    } else if (buf[0] == 1) {
        /* channels 0 and 1, then 2 and 3, in turn: 111 for every first, 345 for every second */
        r->Data[0] = (uint8_t)(answers & 1);
        r->Data[1] = 7; r->Data[2] = 8;
        r->Data[3] = 111; r->Data[4] = 0;
        r->Data[5] = 345 & 0xff; r->Data[6] = 345 >> 8;
        ++answers;
    }
    r->Status = VORN_EXPANSION_QUERY_STATUS_SUCCESS;
}
void harness_before_scan(int scan)
{
    if (scan == 0) MI[0] = 1234;
}
void harness_report(void) { printf("END answers=%d MI0=%d MI301=%d\n", answers, (int)MI[0], (int)MI[301]); }
)");
    const HostRun h = runOnHost(r.programText, false, hooks, 400);
    ASSERT_TRUE(h.built) << h.compiler.toStdString();
    ASSERT_TRUE(h.ran);
    const QStringList end = linesStarting(h, QStringLiteral("END "));
    ASSERT_EQ(end.size(), 1);
    // Takes the second word, "answers=N", and drops its first 8 characters to get the number. Ten
    // answers mean that both pairs came several times, without which an untouched MI[0] would
    // prove nothing.
    EXPECT_GE(end[0].section(QLatin1Char(' '), 1, 1).mid(8).toInt(), 10) << end[0].toStdString();
    EXPECT_TRUE(end[0].endsWith(QStringLiteral(" MI0=1234 MI301=345"))) << end[0].toStdString();
}

} // namespace
