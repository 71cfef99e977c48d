// What the generator refuses because the C it would write does not do what the box says:
// blocks past the end of their area, constants that C would cut or that divide by zero,
// rows whose area code and operand type disagree; and the run-time bounds it writes where
// the count comes from an operand.

#include "GeneratorFixture.h"

using namespace testsupport;

namespace {

class LimitsTest : public GeneratorTest {
protected:
    void family(int revision)
    {
        GeneratorTest::family(revision);
        gen().setSubprogramCount(3);
    }
    QStringList then(int KId) { return gen().KontakCompile(KId, 1).thenLines.mid(1); }
    QString err(int KId, int id, const QString& prefix = {}) const
    {
        return QStringLiteral("2:%1:").arg(KId) + text(id, prefix);
    }
};

// Each block instruction with a constant count that ends on the area's last operand, and
// with one more: the first is written, the second refused naming the element.
TEST_F(LimitsTest, ConstantCountsEndInsideTheArea)
{
    struct Case {
        const char* name;
        int kind;
        QList<compiler::TParametre> fits, past;
        QList<int> revisions;
    };
    const QList<int> all{280, 550, 777};
    const Case cases[] = {
        {"sum", 20, {par("#", "4"), par("MI", "1020"), par("MI", "0")}, {par("#", "5"), par("MI", "1020"), par("MI", "0")},
         all},
        {"average", 21, {par("#", "2"), par("MW", "510"), par("MI", "0")}, {par("#", "3"), par("MW", "510"), par("MI", "0")},
         all},
        {"fill", 29, {par("MI", "1020"), par("#", "5"), par("#", "4")},
         {par("MI", "1020"), par("#", "5"), par("#", "5")}, all},
        {"move, destination end", 28, {par("MW", "508"), par("MW", "0"), par("#", "4")},
         {par("MW", "508"), par("MW", "0"), par("#", "5")}, all},
        {"move, source end", 28, {par("MW", "0"), par("MW", "508"), par("#", "4")},
         {par("MW", "0"), par("MW", "508"), par("#", "5")}, all},
        {"indexed move, destination end", 44,
         {par("#", "20"), par("MI", "1000"), par("#", "0"), par("MI", "0"), par("#", "4")},
         {par("#", "21"), par("MI", "1000"), par("#", "0"), par("MI", "0"), par("#", "4")}, all},
        {"indexed move, source end", 44,
         {par("#", "0"), par("MI", "0"), par("#", "3"), par("MI", "1017"), par("#", "4")},
         {par("#", "0"), par("MI", "0"), par("#", "4"), par("MI", "1017"), par("#", "4")}, all},
        {"indexed move, offset below the area", 44,
         {par("#", "-2"), par("MI", "2"), par("#", "0"), par("MI", "0"), par("#", "4")},
         {par("#", "-3"), par("MI", "2"), par("#", "0"), par("MI", "0"), par("#", "4")}, all},
        {"sort", 64, {par("#", "1"), par("#", "4"), par("MI", "1020")}, {par("#", "1"), par("#", "5"), par("MI", "1020")},
         all},
        {"search", 74, {par("MI", "1"), par("#", "7"), par("#", "2"), par("MW", "510")},
         {par("MI", "1"), par("#", "7"), par("#", "3"), par("MW", "510")}, all},
        // Bytes: MW 510 and 511 are 4 bytes.
        {"serial send", 79, {par("#", "4"), par("MW", "510"), par("#", "1")},
         {par("#", "5"), par("MW", "510"), par("#", "1")}, {280, 550}},
        {"serial send, no bytes and fewer", 79, {par("#", "0"), par("MW", "510"), par("#", "1")},
         {par("#", "-1"), par("MW", "510"), par("#", "1")}, {280, 550}},
    };
    for (const Case& c : cases) {
        for (int revision : c.revisions) {
            SCOPED_TRACE(testing::Message() << c.name << " " << revision);
            family(revision);
            el(1, c.kind, c.fits);
            el(2, c.kind, c.past);
            EXPECT_FALSE(then(1).isEmpty());
            EXPECT_TRUE(errors.empty()) << errorTexts().join('\n').toStdString();
            EXPECT_TRUE(then(2).isEmpty());
            EXPECT_EQ(errorTexts(), QStringList{err(2, 604)});
        }
    }
}

// A count from an operand: the loop or the call is bounded by what the area holds.
TEST_F(LimitsTest, OperandCountsAreBoundedAtRunTime)
{
    family(280);
    el(1, 29, {par("MI", "1020"), par("#", "5"), par("MI", "0")});
    EXPECT_EQ(then(1), (QStringList{"for (int l =0; l<MI[0] && l<4 ; l++)", "{", "MI[l+1020]=5;", "}"}));
    el(2, 28, {par("MW", "100"), par("MW", "500"), par("SI", "3")});
    EXPECT_EQ(then(2), (QStringList{"for (int l =0; l<SI[3] && l<12 ; l++)", "{", "MW[l+100]=MW[l+500];", "};"}));
    el(3, 64, {par("#", "0"), par("MI", "1"), par("MW", "500")});
    EXPECT_EQ(then(3), (QStringList{"#define ushort_lt(a,b) ((*a)>(*b))",
                                    "QSORT( unsigned short, &MW[500], ((MI[1]) < 0 ? 0 : (MI[1]) > 12 ? 12 : (MI[1])), "
                                    "ushort_lt );"}));
    el(4, 74, {par("MI", "1"), par("#", "7"), par("MI", "2"), par("MI", "1000")});
    EXPECT_TRUE(then(4).contains(" for (l =0; l<MI[2] && l<24; l++)"));
    el(5, 44, {par("MI", "1"), par("MB", "1000"), par("#", "0"), par("MB", "0"), par("#", "4")});
    EXPECT_TRUE(then(5).contains(" if ((unsigned)(1000+ MI[1] +l) <= 1023u && (unsigned)(0+ 0 +l) <= 1023u)"));
    el(8, 20, {par("MI", "2"), par("MW", "500"), par("MI", "7")});
    EXPECT_TRUE(then(8).contains("for (int l =500; l<(500 + MI[2]) && l<=511; l++)"));
    el(7, 81, {par("MI", "5"), par("MB", "1000"), par("MW", "100")}); // 24 bits: one whole word
    EXPECT_TRUE(then(7).contains(" for (int MWsay=0; MWsay<MI[5] && MWsay<1 ; MWsay++)"));
    family(550);
    el(6, 79, {par("MI", "5"), par("MI", "1020"), par("#", "2")});
    EXPECT_TRUE(then(6).contains(" params[2] = (I32)((MI[5]) < 0 ? 0 : (MI[5]) > 16 ? 16 : (MI[5]));"));
    EXPECT_TRUE(errors.empty()) << errorTexts().join('\n').toStdString();
}

// Constants that C would cut or that make the code divide by zero, and parameters that the
// instruction's procedure cannot take.
TEST_F(LimitsTest, ConstantsTheCodeCannotKeep)
{
    family(280);
    el(1, 23, {par("MI", "4"), par("#", "1.5")});                     // move 1.5 into MI 4
    el(2, 29, {par("MW", "4"), par("#", "-0.5"), par("#", "2")});     // fill with -0.5
    el(3, 71, {par("#", "300")});                                     // alert code 300
    el(4, 71, {par("#", "-1")});
    el(5, 43, {par("MF", "1"), par("MI", "2"), par("#", "100"), par("#", "10"), par("#", "0"), par("#", "10.0")});
    el(6, 78, {par("MI", "1"), par("#", "4"), par("#", "300"), par("MW", "0")}); // byte offset 300
    for (int KId = 1; KId <= 6; ++KId)
        EXPECT_TRUE(then(KId).isEmpty()) << KId;
    EXPECT_EQ(errorTexts(), (QStringList{err(1, 5611, "1.5->"), err(2, 5611, "-0.5->"), err(3, 5613, "300->"),
                                         err(4, 5613, "-1->"), err(5, 5614, "10.0->"), err(6, 5612, "300->")}));

    // Their neighbours that C keeps as written.
    family(550);
    el(1, 23, {par("MF", "4"), par("#", "1.5")});
    el(2, 23, {par("MI", "4"), par("#", "2")});
    el(3, 71, {par("#", "255")});
    el(4, 43, {par("MF", "1"), par("MI", "2"), par("#", "100"), par("#", "10"), par("#", "0"), par("#", "10.5")});
    el(6, 78, {par("MI", "1"), par("#", "4"), par("#", "255"), par("MW", "0")});
    EXPECT_EQ(then(1), QStringList{"MF[4]= 1.5;"});
    EXPECT_EQ(then(2), QStringList{"MI[4]= 2;"});
    EXPECT_EQ(then(3), QStringList{" osapi->alert((uint8_t)255);"});
    EXPECT_FALSE(then(4).isEmpty());
    EXPECT_EQ(then(6), QStringList{"  MI[1]=FBasctoint(255,0,4);"});
    EXPECT_TRUE(errors.empty()) << errorTexts().join('\n').toStdString();
}

// The area is the operand type's: a row whose area code names another area is refused, so
// an address is never checked against one area and written into another.
TEST_F(LimitsTest, AreaCodeAndOperandTypeMustAgree)
{
    family(777);
    compiler::TParametre mixed = par("CN", "5000");
    mixed.Opr = QStringLiteral("MB"); // an MB row carrying the counter type
    el(1, 26, {mixed});
    compiler::TParametre unknown = par("MB", "5000");
    unknown.Opr = QStringLiteral("XY");
    el(2, 26, {unknown});
    compiler::TParametre wide = par("MI", "1023");
    wide.Opr = QStringLiteral("MB"); // passes the MI range, not the MB one
    el(3, 23, {wide, par("#", "1")});
    for (int KId = 1; KId <= 3; ++KId)
        EXPECT_TRUE(then(KId).isEmpty()) << KId;
    EXPECT_EQ(errorTexts(), (QStringList{err(1, 5610, "MB[5000]->"), err(2, 5610, "XY[5000]->"),
                                         err(3, 5610, "MB[1023]->")}));
    // The type's own code passes, and its address is checked against its own area.
    el(4, 26, {par("MB", "1023")});
    el(5, 26, {par("MB", "1024")});
    EXPECT_EQ(then(4).first(), "MB[1023]=1; ");
    EXPECT_TRUE(then(5).isEmpty());
    EXPECT_EQ(errorTexts().last(), err(5, 604));
}

// The average divides by the count's value; a count of 0 at run time divides by nothing.
TEST_F(LimitsTest, AverageDividesByTheCountsValue)
{
    family(777);
    el(1, 21, {par("MI", "3"), par("MI", "10"), par("MI", "20")});
    el(2, 21, {par("#", "4"), par("MI", "10"), par("MI", "20")});
    const QStringList operand = then(1);
    EXPECT_EQ(operand.mid(operand.size() - 2), (QStringList{"     if (MI[3] != 0)", "     MI[20] /=MI[3];"}));
    EXPECT_EQ(then(2).last(), "MI[20] /=4;");
}

// A C macro whose last line ends in a backslash ends with a line break, so the closing
// line of the statement stays a line of its own.
TEST_F(LimitsTest, MacroEndingInABackslash)
{
    family(280);
    textEl(1, 75, {}, {{1, "#define TWICE(x) \\\r\n  ((x) * 2) \\"}});
    textEl(2, 75, {}, {{1, "MI[1] = 2; // a \\ inside"}});
    EXPECT_EQ(then(1), (QStringList{"   if (1){", "#define TWICE(x) \\\n  ((x) * 2) \\\n", "   }"}));
    EXPECT_EQ(then(2), (QStringList{"   if (1){", "MI[1] = 2; // a \\ inside", "   }"}));
}

} // namespace
