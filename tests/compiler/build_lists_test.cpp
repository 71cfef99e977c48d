// The build-wide lists (end block, first-scan lines, ...) collect the lines of every page,
// subprograms included, and each line reaches the program once.

#include "DriverFixture.h"

using namespace testsupport;

namespace {

constexpr int PEDGE = 24, NEDGE = 25, INC = 18, CALL = 36;

class BuildListsTest : public DriverFixture {
protected:
    // The main page calls subprogram 1 in every scan and counts the rising edges of IP24 in
    // MI3; the subprogram counts the rising edges of IP24 in MI1 and the falling edges of
    // IP25 in MI2.
    void edgesInASubprogram()
    {
        const int sub = addSubprogram(QStringLiteral("edges"), 1);
        element(HLINE, 0, 0, {});
        element(CALL, 1, 0, {cst("1")});
        element(PEDGE, 0, 1, {ip("24")});
        element(INC, 1, 1, {mi("3")});
        element(PEDGE, 0, 0, {ip("24")}, sub);
        element(INC, 1, 0, {mi("1")}, sub);
        element(NEDGE, 0, 1, {ip("25")}, sub);
        element(INC, 1, 1, {mi("2")}, sub);
    }
};

// The update lines of the edges of both pages stand once each, in the end block after the
// fixed part; the program compiles for both controller families and the simulator.
TEST_F(BuildListsTest, EdgeLinesOfSubprogramsReachTheEndBlockOnce)
{
    edgesInASubprogram();
    if (HasFatalFailure())
        return;
    struct Case {
        int kind;
        int revision;
        bool needsArm;
    } cases[] = {{1, 0, false}, {0, 280, true}, {0, 550, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.revision);
        if (c.needsArm ? !haveArm() : !haveGcc())
            continue;
        const compiler::BuildOutcome r = build(c.kind, c.revision);
        ASSERT_EQ(r.result, 1) << describe(r).toStdString();
        const QStringList& t = r.programText;
        const int end = int(t.indexOf(QStringLiteral("if (1) //Son Blok")));
        ASSERT_GT(end, 0);
        EXPECT_EQ(t[end - 1], QStringLiteral("//Sabit Bolum"));
        EXPECT_EQ(t.count(QStringLiteral("IPEsk[24]=IP[24];")), 1);
        EXPECT_EQ(t.count(QStringLiteral("IPEsk[25]=IP[25];")), 1);
        EXPECT_EQ(t.mid(end, 5), (QStringList{"if (1) //Son Blok", "{", "IPEsk[24]=IP[24];", "IPEsk[25]=IP[25];", "}"}));
    }
}

// In the simulator, a rising edge held for 100 ms counts once, in the subprogram as on the
// main page; a falling edge counts once when the input drops.
TEST_F(BuildListsTest, EdgesInASubprogramCountOnceInTheSimulator)
{
    if (!haveGcc())
        GTEST_SKIP() << "no host compiler";
    edgesInASubprogram();
    if (HasFatalFailure())
        return;
    const compiler::BuildOutcome r = build(1, 0);
    ASSERT_EQ(r.result, 1) << describe(r).toStdString();
    RunningSimulator sim(simFile("demo"));
    ASSERT_TRUE(sim.started());
    const int ip = RunningSimulator::kIP;
    sim.byte(ip + 25) = 1;
    QThread::msleep(100);
    EXPECT_EQ(sim.mi(2), 0);
    sim.byte(ip + 24) = 1;
    QThread::msleep(100);
    sim.byte(ip + 24) = 0;
    sim.byte(ip + 25) = 0;
    QThread::msleep(100);
    EXPECT_EQ(sim.mi(1), 1);
    EXPECT_EQ(sim.mi(3), 1);
    EXPECT_EQ(sim.mi(2), 1);
}

TEST(AppendOnce, AddsARunOfLinesOnlyWhenItIsNotThere)
{
    QStringList list{"a", "b", "c"};
    compiler::appendOnce(list, {"b", "c"});
    EXPECT_EQ(list, (QStringList{"a", "b", "c"}));
    compiler::appendOnce(list, {"a", "c"});
    EXPECT_EQ(list, (QStringList{"a", "b", "c", "a", "c"}));
    compiler::appendOnce(list, {"c", "x"});
    EXPECT_EQ(list, (QStringList{"a", "b", "c", "a", "c", "c", "x"}));
    compiler::appendOnce(list, {});
    EXPECT_EQ(list.size(), 7);
}

} // namespace
