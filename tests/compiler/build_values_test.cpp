// Values that the build writes into C: power-on values and input filters, and constants of
// the elements. What fits builds and runs as drawn; what does not is a build error naming its
// operand or element, never another value.

#include "DriverFixture.h"

using namespace testsupport;

namespace {

class BuildValuesTest : public DriverFixture {
protected:
    void powerOn(const char* area, int adres, const char* value)
    {
        dm->D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET POWERON = ? WHERE CPUMODEL = '1' AND OPR = ? AND ADRES = ?"),
                    {QString::fromUtf8(value), QString::fromUtf8(area), adres});
    }
    QStringList errorTexts(const compiler::BuildErrorList& errors) const
    {
        QStringList out;
        for (const compiler::Thata& t : errors.entries())
            out << QString::number(t.KId) + QLatin1Char(':') + t.text;
        return out;
    }
};

// Power-on values and a filter value that is not the default build for both controller
// families, in plain form.
TEST_F(BuildValuesTest, PowerOnValuesAndInputFiltersBuildForBothFamilies)
{
    if (!haveArm())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    element(NO, 0, 0, {ip("3")});
    element(OUT, 1, 0, {qp("1")});
    powerOn("IP", 3, "5");
    powerOn("IP", 4, "010");
    powerOn("MI", 1, "00012");
    powerOn("MI", 2, "08");
    powerOn("MF", 2, "1.5");
    powerOn("MB", 4, "1");
    struct Case {
        int revision;
        const char* filter;
    } cases[] = {{280, "IPFiltre[3] =5;"}, {550, "IPfil[3] =5;"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.revision);
        const compiler::BuildOutcome r = build(0, c.revision);
        ASSERT_EQ(r.result, 1) << describe(r).toStdString();
        const QStringList& t = r.programText;
        for (const char* line : {c.filter, "MI[1] =12;", "MI[2] =8;", "MF[2] =1.500;", "MB[4] =1;"})
            EXPECT_TRUE(t.contains(QLatin1String(line))) << line;
        EXPECT_FALSE(t.join(QLatin1Char('\n')).contains(QStringLiteral("[4] =10;"))) << "the default filter is left out";
    }
}

// A value that the operand table page would refuse stops the build with an error naming the
// operand; nothing is compiled.
TEST_F(BuildValuesTest, APowerOnValueThatIsNoValueOfItsOperandFailsTheBuild)
{
    element(NO, 0, 0, {ip("3")});
    element(OUT, 1, 0, {qp("1")});
    powerOn("MI", 1, "2147483648");
    powerOn("MB", 4, "2");
    for (int revision : {280, 550}) {
        SCOPED_TRACE(revision);
        compiler::BuildErrorList errors;
        const compiler::BuildOutcome r = build(0, revision, &errors);
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.abort);
        EXPECT_EQ(errorTexts(errors), (QStringList{"0:MI[1]->" + text(3140) + "2147483648", "0:MB[4]->" + text(3140) + "2"}));
        EXPECT_FALSE(QFile::exists(QDir(product.compLibDir()).filePath(QStringLiteral("demo.c"))));
    }
}

constexpr int MOV = 23, ADD = 4;

// Constants at the edges of their operands keep their values in the running program and
// compile for both controller families.
TEST_F(BuildValuesTest, ConstantsThatFitKeepTheirValues)
{
    element(HLINE, 0, 0, {});
    element(MOV, 1, 0, {mi("1"), cst("2147483647")});
    element(HLINE, 0, 1, {});
    element(MOV, 1, 1, {mf("1"), cst("100000000000000000000000000000")});
    element(HLINE, 0, 2, {});
    element(ADD, 1, 2, {cst("-3000000000"), mi("1"), mf("3")});
    element(HLINE, 0, 3, {});
    element(MOV, 1, 3, {mi("2"), cst("-2147483648")});
    if (HasFatalFailure())
        return;
    if (haveGcc()) {
        const compiler::BuildOutcome r = build(1, 0);
        ASSERT_EQ(r.result, 1) << describe(r).toStdString();
        RunningSimulator sim(simFile("demo"));
        ASSERT_TRUE(sim.started());
        EXPECT_TRUE(waitFor([&] { return sim.mi(1) == 2147483647; }, 2000));
        EXPECT_EQ(sim.mi(2), -2147483647 - 1);
        EXPECT_FLOAT_EQ(sim.mf(1), 1e29f);
        EXPECT_FLOAT_EQ(sim.mf(3), float(2147483647.0 - 3000000000.0));
    }
    if (!haveArm())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    for (int revision : {280, 550}) {
        SCOPED_TRACE(revision);
        const compiler::BuildOutcome r = build(0, revision);
        EXPECT_EQ(r.result, 1) << describe(r).toStdString();
    }
}

// A constant that C would store as another value, and a timer whose ticks leave 32 bits, stop
// the build with errors naming their elements.
TEST_F(BuildValuesTest, ConstantsThatDoNotFitFailTheBuildNamingTheElement)
{
    element(HLINE, 0, 0, {});
    const int move = element(MOV, 1, 0, {mi("1"), cst("99999999999")});
    element(NO, 0, 1, {ip("1")});
    const int ton = element(TON, 1, 1, {cst("10000"), cst("1000000"), testsupport::timer("1")});
    if (HasFatalFailure())
        return;
    for (int kind : {1, 0}) {
        SCOPED_TRACE(kind);
        compiler::BuildErrorList errors;
        const compiler::BuildOutcome r = build(kind, kind == 1 ? 0 : 550, &errors);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(errorTexts(errors), (QStringList{QString::number(move) + ":99999999999->" + text(3141),
                                                   QString::number(ton) + ":1000000->" + text(3143)}));
    }
}

} // namespace
