#include "BuildFixture.h"
#include "compiler/ProgramSections.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace compiler;

namespace {

// Starts each test with empty lists, cleared power-on values and a prompt script without answers,
// so that the lines and errors found come from what the test itself sets up.
class SectionsTest : public BuildTest {
protected:
    platform::ScriptedPrompts prompts;
    BuildLists lists;
    BuildFlags flags;

    void SetUp() override
    {
        BuildTest::SetUp();
        // Turns a failure reported by the prompt script into a failure of the running test.
        prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        // Blanks the values already in the table; otherwise they could add lines of their own
        // beside the rows a test inserts through operand().
        dm->D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET POWERON=''"));
    }
    // An answer that was scripted but not asked for would remain here and fail the test.
    void TearDown() override { EXPECT_EQ(prompts.remaining(), 0); }

    QString text(int id) const { return dm->language.caption(core::TXT(id)); }
    void operand(const QString& cpu, const QString& opr, int adres, const QString& value)
    {
        dm->D1.insert(QStringLiteral("OPRDESCLISTE"),
                      {QStringLiteral("CPUMODEL"), QStringLiteral("OPR"), QStringLiteral("ADRES"), QStringLiteral("POWERON")},
                      {cpu, opr, adres, value});
    }
    BuildErrorList errors;

    // Returns what PowerOnEkle appended, by starting from one dummy line and dropping it again.
    // Errors are cleared on each call, so errorTexts() and errors speak of the latest call alone.
    QStringList powerOn(int revision, bool simulator = false)
    {
        flags.revision = revision;
        flags.simulator = simulator;
        errors.clear();
        QStringList program{"skeleton"};
        PowerOnEkle(program, *&dm->D1, lists, flags, dm->language, errors);
        return program.mid(1);
    }
    // Gives each error as "KId:text"; errors of operand rows carry KId 0, as in "0:MW[11]->...".
    QStringList errorTexts() const
    {
        QStringList out;
        for (const Thata& t : errors.entries())
            out << QString::number(t.KId) + QLatin1Char(':') + t.text;
        return out;
    }
};

// The revision decides the frame: 280 adds a run of resets and names the filter IPFiltre, 550 has
// no resets and names it IPfil, and 400 gets no block at all, nor does the simulator. First-scan
// lines come before the operand values. IP[1] with "10" gives no line because that is the default
// filter, and the row of CPU "2" is left out.
TEST_F(SectionsTest, PowerOnBlockByRevision)
{
    lists.firstScan << QStringLiteral(" first();");
    operand("1", "MF", 3, "1.5");
    operand("1", "IP", 1, "10");
    operand("1", "IP", 2, "011");
    operand("1", "MI", 7, "-42");
    operand("2", "MI", 8, "5");      // a module's row

    EXPECT_EQ(powerOn(280), (QStringList{"if (SB[0])", "{", "*StopSay=0;", "*osapi->Errno=0;", " *expansions_ready = 0;",
                                         " *MailDelay = 0;", " *ModulDelay = 200;", " SI[250]= 3000;",
                                         " osapi->REMXSize = 0;", " first();", "MF[3] =1.500;", "IPFiltre[2] =11;",
                                         "MI[7] =-42;", "}"}));
    EXPECT_EQ(powerOn(550), (QStringList{"if (SB[0])", "{", " first();", "MF[3] =1.500;", "IPfil[2] =11;",
                                         "MI[7] =-42;", "}"}));
    // For 250 just the start of the block is compared: no resets stand before the first-scan line.
    EXPECT_EQ(powerOn(250).mid(0, 3), (QStringList{"if (SB[0])", "{", " first();"}));
    EXPECT_TRUE(powerOn(777, true).isEmpty());
    EXPECT_TRUE(powerOn(400).isEmpty());
    EXPECT_TRUE(errors.empty());
}

// Values written by something else than the operand table page: what the page would store
// goes into C; what it would refuse is a build error naming the operand, and gives no line.
TEST_F(SectionsTest, PowerOnValuesAreNormalisedOrRefused)
{
    // Leading zeros must go because C reads such a number as octal: 00012 would mean 10, and 08
    // would not compile. The refused values lie just past a limit, such as 2147483648 for a 32-bit
    // int, or are not plain numbers, such as "1; exit(0)", which would otherwise reach the C text
    // as code.
    struct Case {
        const char* area;
        int adres;
        const char* value;
        const char* line;   // nullptr: a build error
    } cases[] = {
        {"MI", 1, "00012", "MI[1] =12;"},
        {"MI", 2, "08", "MI[2] =8;"},
        {"MI", 3, " 5", "MI[3] =5;"},
        {"SI", 4, "-007", "SI[4] =-7;"},
        {"MW", 5, "65535", "MW[5] =65535;"},
        {"MB", 6, "01", "MB[6] =1;"},
        {"MF", 7, " -.25", "MF[7] =-0.250;"},
        {"IP", 8, "010", nullptr},      // the default filter: no line, no error
        {"MI", 9, "1.5", nullptr},
        {"MI", 10, "2147483648", nullptr},
        {"MW", 11, "-1", nullptr},
        {"MB", 12, "2", nullptr},
        {"MF", 13, "abc", nullptr},
        {"MF", 14, "nan", nullptr},
        {"IP", 15, "x", nullptr},
        {"MI", 16, "1; exit(0)", nullptr},
        {"TV", 17, "5", nullptr},
        {"SB", 300, "1", nullptr},
    };
    QStringList expectedLines{"if (SB[0])", "{"};
    QStringList expectedErrors;
    for (const Case& c : cases) {
        operand("1", c.area, c.adres, c.value);
        const QString operand = QStringLiteral("%1[%2]->").arg(QLatin1String(c.area)).arg(c.adres);
        if (c.line)
            expectedLines << QLatin1String(c.line);
        else if (c.adres == 300)
            expectedErrors << "0:" + operand + text(604);
        else if (c.adres != 8)
            expectedErrors << "0:" + operand + text(3140) + QLatin1String(c.value);
    }
    expectedLines << "}";
    // Refused rows do not stop the block: the accepted lines and both braces are still written.
    EXPECT_EQ(powerOn(550), expectedLines);
    EXPECT_EQ(errorTexts(), expectedErrors);
}

// Pages are translated in ascending order, 2 then 5, but their blocks come out as 5 then 2. The
// "goto altpass;" and its label keep the main flow from running into the blocks, and each block
// leaves through longjmp.
TEST_F(SectionsTest, SubprogramBlocksStandAfterTheAnchorInDescendingOrder)
{
    QStringList output{"int main(void){", "struct tm  tm1;", ";", "if (1)", "}"};
    QStringList untouched = output;
    // Nothing called: nothing changes.
    EXPECT_EQ(layerCompekle(output, lists, flags, {}), SectionResult::None);
    EXPECT_EQ(output, untouched);

    flags.subprogramUsed[2] = flags.subprogramUsed[5] = true;
    QList<int> translated;
    auto translate = [&](int n) {
        translated << n;
        EXPECT_TRUE(flags.inSubprogram);
        EXPECT_TRUE(lists.statements.isEmpty());
        lists.statements << QStringLiteral(" ") << QStringLiteral("if ((MB[%1]))").arg(n);
        // The closing brace of the timer block in the expected text is not written here; page 2
        // sets no timer and so gets no such block.
        if (n == 5) { // a timer on page 5 only
            lists.timerList << lists.currentTimerLines << QStringLiteral(" TM[1]++;");
            flags.timersUsed = true;
        }
    };
    flags.simulator = false;
    EXPECT_EQ(layerCompekle(output, lists, flags, translate), SectionResult::Inserted);
    EXPECT_EQ(translated, (QList<int>{2, 5}));
    EXPECT_EQ(output, (QStringList{"int main(void){", "struct tm  tm1;", "jmp_buf buf;", "goto altpass;",
                                   "//****************************Procedure Start", "FBNUM5:", "{",
                                   "if(*(osapi->Tick)!=(*sontick))//alt fb", "{", " TM[1]++;", "}", " ",
                                   "if ((MB[5]))", "\tlongjmp(buf, 1);", "}//ana prog sonu",
                                   "//****************************Procedure Son",
                                   "//****************************Procedure Start", "FBNUM2:", "{", " ", "if ((MB[2]))",
                                   "\tlongjmp(buf, 1);", "}//ana prog sonu",
                                   "//****************************Procedure Son", "altpass:", ";", "if (1)", "}"}));

    // Pages 2 and 5 are still marked as used, yet without the "struct tm  tm1;" line the text must
    // stay as it was.
    QStringList noAnchor{"int main(void){"};
    EXPECT_EQ(layerCompekle(noAnchor, lists, flags, translate), SectionResult::NoAnchor);
    EXPECT_EQ(noAnchor, QStringList{"int main(void){"});
}

TEST_F(SectionsTest, SimulatorAndNewFamilyTimerHeads)
{
    flags.subprogramUsed[3] = true;
    auto translate = [&](int) {
        lists.timerList << lists.currentTimerLines;
        flags.timersUsed = true;
    };
    flags.simulator = true;
    QStringList sim{"struct tm  tm1;"};
    layerCompekle(sim, lists, flags, translate);
    EXPECT_EQ(sim.mid(3, 5), (QStringList{"//****************************Procedure Start", "FBNUM3:", "{", "{", "}"}));

    flags.simulator = false;
    QStringList newer{"map", "int app_proc(void){", "}"};
    EXPECT_EQ(layerCompekleNewCPU(newer, lists, flags, translate), SectionResult::Inserted);
    EXPECT_EQ(newer, (QStringList{"map", "//****************************Procedure Start", "char birmsrise3;",
                                  "void FBNUM3()", "{", " I32 params[20];", " (void)params;", "if( cl_v1ms != birmsrise3)", "{",
                                  "birmsrise3=cl_v1ms;", "}", "}//alt prog sonu",
                                  "//****************************Procedure Son", "int app_proc(void){", "}"}));
}

} // namespace

namespace {

// What the subprograms add to the build-wide lists stays there for the driver; their page
// lists are emptied before every page.
TEST(SubprogramSections, BuildWideListsKeepTheLinesOfEveryPage)
{
    BuildLists lists;
    BuildFlags flags;
    lists.firstScan << QStringLiteral("main_first();");
    lists.endBlock << QStringLiteral("IPEsk[1]=IP[1];");
    // Left over from the main page on purpose: the translator expects an empty list on its first
    // call too.
    lists.statements << QStringLiteral("main statement");
    flags.subprogramUsed[1] = flags.subprogramUsed[4] = true;
    auto translate = [&](int n) {
        EXPECT_TRUE(lists.statements.isEmpty());
        EXPECT_TRUE(lists.mainCode.isEmpty());
        lists.firstScan << QStringLiteral("first%1();").arg(n);
        // The main page has already put this line in, so both pages offer a duplicate that must be
        // dropped. For page 1 the next call repeats it once more, and for page 4 it adds IPEsk[4].
        appendOnce(lists.endBlock, {QStringLiteral("IPEsk[1]=IP[1];")});
        appendOnce(lists.endBlock, {QStringLiteral("IPEsk[%1]=IP[%1];").arg(n)});
        appendOnce(lists.mailCountdown, {QStringLiteral(" if (MailDelay)"), QStringLiteral("  MailDelay--;")});
        lists.initCode << QStringLiteral("init%1();").arg(n);
    };
    const QStringList sections = subprogramSections(lists, flags, translate, true);
    EXPECT_EQ(sections.count(QStringLiteral("//****************************Procedure Start")), 2);
    EXPECT_LT(sections.indexOf(QStringLiteral("void FBNUM4()")), sections.indexOf(QStringLiteral("void FBNUM1()")));
    // The lists follow the order of translation, 1 then 4, although the sections stand in
    // descending order.
    EXPECT_EQ(lists.firstScan, (QStringList{"main_first();", "first1();", "first4();"}));
    EXPECT_EQ(lists.endBlock, (QStringList{"IPEsk[1]=IP[1];", "IPEsk[4]=IP[4];"}));
    EXPECT_EQ(lists.mailCountdown, (QStringList{" if (MailDelay)", "  MailDelay--;"}));
    EXPECT_EQ(lists.initCode, (QStringList{"init1();", "init4();"}));

    QStringList output{"x", "//Sabit Bolum", "y"};
    LadderBlokSonuEkle(output, lists);
    EXPECT_EQ(output, (QStringList{"x", "//Sabit Bolum", "if (1) //Son Blok", "{", "IPEsk[1]=IP[1];", "IPEsk[4]=IP[4];",
                                   "}", "y"}));
    // Without the "//Sabit Bolum" line the block is not dropped but goes to the end of the text.
    QStringList noAnchor{"x"};
    LadderBlokSonuEkle(noAnchor, lists);
    EXPECT_EQ(noAnchor.mid(0, 3), (QStringList{"x", "if (1) //Son Blok", "{"}));
}

} // namespace
