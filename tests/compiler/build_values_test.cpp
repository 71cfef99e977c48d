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

} // namespace
