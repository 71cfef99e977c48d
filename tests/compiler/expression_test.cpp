/*
 * Draws small ladders into the project database and compares the texts that
 * LadderExpressionBuilder makes of them. Each output gives one string: its condition, with a
 * placeholder such as _10_ for element 10, then a colon and the output's KId. Neighbours in a row
 * are joined with &&, and rows tied by vertical links with ||. The comparison is exact, so even a
 * redundant pair of parentheses counts. Faults go into a shared BuildErrorList with the KId of the
 * element, and an output without a usable condition gives an error instead of a string.
 */
#include "BuildFixture.h"
#include "compiler/LadderExpression.h"

#include <gtest/gtest.h>

using namespace testsupport;
using compiler::LadderExpressionBuilder;

namespace {

class ExpressionTest : public BuildTest {
protected:
    compiler::BuildErrorList errors;

    // A negative key means the main page. Each call makes a new builder, but errors keep adding up
    // in the fixture's list, which nothing here clears.
    QStringList translate(int key = -1)
    {
        LadderExpressionBuilder b(dm->D1, compiler::loadExpressionCatalogue(dm->s1), &errors, &dm->language);
        return b.translate(key < 0 ? mainKey : key);
    }
};

// The ladder is a function, not data, because the table is built before any test has opened a
// project; it draws into the fixture passed to it once the test runs.
struct Case {
    const char* name;
    std::function<void(ExpressionTest&)> ladder;
    QStringList expected;
};

class ExpressionTable : public ExpressionTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ExpressionTable, GivesTheExpressionTexts)
{
    GetParam().ladder(*this);
    // The translation has to come first, since it is what fills errors; a right text with an error
    // beside it still fails the case.
    EXPECT_EQ(translate(), GetParam().expected);
    EXPECT_EQ(errors.count(), 0);
}

const Case cases[] = {
    {"series", [](ExpressionTest& t) { t.put(10, NO, 0, 0); t.put(12, NO, 1, 0); t.put(20, OUT, 2, 0); },
     {"((_10_)&&(_12_)):20"}},
    {"parallel",
     [](ExpressionTest& t) { t.put(10, NO, 0, 0); t.put(11, NO, 0, 1); t.link(90, 1, 0); t.put(20, OUT, 1, 0); },
     {"(((_10_)||(_11_))):20"}},
    {"series_inside_parallel",
     [](ExpressionTest& t) {
         // Link 90 stands at the left edge of cell 1 and 91 at that of cell 2, both between rows 0
         // and 1. They enclose just 12 and 16, so 10 and 15 stay outside the || as series terms.
         t.put(10, NO, 0, 0); t.put(12, NO, 1, 0); t.put(15, NO, 2, 0); t.put(16, NO, 1, 1);
         t.link(90, 1, 0); t.link(91, 2, 0); t.put(20, OUT, 3, 0);
     },
     {"((_10_)&&((_12_)||(_16_))&&(_15_)):20"}},
    {"three_rows_in_parallel",
     [](ExpressionTest& t) {
         // A link joins its row to the one below: 90 ties rows 0 and 1, 91 ties rows 1 and 2. The
         // lower pair is grouped first, hence the nested 11 || 12.
         t.put(10, NO, 0, 0); t.put(11, NO, 0, 1); t.put(12, NO, 0, 2);
         t.link(90, 1, 0); t.link(91, 1, 1); t.put(20, OUT, 1, 0);
     },
     {"(((_10_)||((_11_)||(_12_)))):20"}},
    {"series_branch_of_two_below",
     [](ExpressionTest& t) {
         t.put(10, NO, 0, 0); t.put(13, HLINE, 1, 0); t.put(11, NO, 0, 1); t.put(12, NO, 1, 1);
         t.link(90, 2, 0); t.put(20, OUT, 2, 0);
     },
     {"((((_10_)&&(_13_))||((_11_)&&(_12_)))):20"}},
    {"stacked_outputs_share_the_condition",
     [](ExpressionTest& t) { t.put(10, NO, 0, 0); t.put(20, OUT, 1, 0); t.put(21, OUT, 1, 1); t.link(90, 1, 0); },
     {"((_10_)):20", "((_10_)):21"}},
    {"branch_within_twenty_rows",
     [](ExpressionTest& t) {
         // Links in rows 0 to 4 bridge down to the contact in row 5, with nothing else in the rows
         // between.
         t.put(10, NO, 0, 0); t.put(20, OUT, 1, 0); t.put(11, NO, 0, 5);
         for (int k = 0; k < 5; ++k) t.link(90 + k, 1, k);
     },
     {"(((_10_)||(_11_))):20"}},
    // Links are wires: a branch joins through a chain of any length.
    {"branch_beyond_twenty_rows_still_joins",
     [](ExpressionTest& t) {
         // Here 25 links, rows 0 to 24, reach row 25. The condition equals that of the previous
         // case but has one pair of parentheses fewer.
         t.put(10, NO, 0, 0); t.put(20, OUT, 1, 0); t.put(11, NO, 0, 25);
         for (int k = 0; k < 25; ++k) t.link(90 + k, 1, k);
     },
     {"((_10_)||(_11_)):20"}},
    {"two_cell_condition_gives_one_placeholder",
     [](ExpressionTest& t) { t.put(30, RANGE, 0, 0); t.put(12, NO, 2, 0); t.put(20, OUT, 3, 0); },
     {"((_30_)&&(_12_)):20"}},
    {"two_cell_output", [](ExpressionTest& t) { t.put(10, NO, 0, 0); t.put(40, TON, 1, 0); }, {"((_10_)):40"}},
    {"rows_top_to_bottom_left_to_right",
     [](ExpressionTest& t) {
         // Row 2 is stored before row 0, yet the text for 20 comes first: order follows position,
         // not insertion. Output 22 stands mid-row and so becomes a term in the condition of 23.
         t.put(12, NO, 0, 2); t.put(22, SET, 1, 2); t.put(13, NO, 2, 2); t.put(23, OUT, 3, 2);
         t.put(10, NO, 0, 0); t.put(20, OUT, 1, 0);
     },
     {"((_10_)):20", "((_12_)):22", "((_12_)&&(_22_)&&(_13_)):23"}},
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique,
// which binds the name of each new case.
INSTANTIATE_TEST_SUITE_P(Ladders, ExpressionTable, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST_F(ExpressionTest, EachSubprogramPageIsTranslatedOnItsOwn)
{
    const int sub = addSubprogram(QStringLiteral("Pumps"), 1);
    put(10, NO, 0, 0);
    put(20, OUT, 1, 0);
    // Elements 11 and 12 take the same cells as 10 and 20 on the main page, so a load that ignored
    // the page would mix them.
    put(11, NO, 0, 0, sub);
    put(12, NO, 1, 0, sub);
    put(21, OUT, 2, 0, sub);
    EXPECT_EQ(compiler::keyOfLayer(dm->D1, 1), sub);
    EXPECT_EQ(translate(), QStringList{"((_10_)):20"});
    EXPECT_EQ(translate(sub), QStringList{"((_11_)&&(_12_)):21"});
    // The builder is reused page after page: nothing of the previous page stays.
    LadderExpressionBuilder b(dm->D1, compiler::loadExpressionCatalogue(dm->s1), &errors, &dm->language);
    // The longer page goes first: its output in cell 2 would still be there if the main page,
    // which ends at cell 1, did not start from an empty grid.
    EXPECT_EQ(b.translate(sub), QStringList{"((_11_)&&(_12_)):21"});
    EXPECT_EQ(b.translate(mainKey), QStringList{"((_10_)):20"});
}

TEST_F(ExpressionTest, FaultsOfThePageAreBuildErrorsWithTheElement)
{
    put(20, OUT, 0, 0);            // an output at the rail: nothing for a condition
    put(31, 199, 0, 3);            // no such instruction
    dm->D1.insert(QStringLiteral("KontakLayout"),
                  {QStringLiteral("KId"), QStringLiteral("KTipID"), QStringLiteral("Kx"), QStringLiteral("Ky"),
                   QStringLiteral("KPageNo")},
                  {32, NO, cellX(0), cellY(5000), mainKey});
    put(10, NO, 0, 1);
    put(21, OUT, 1, 1);
    QStringList compiled;
    LadderExpressionBuilder b(dm->D1, compiler::loadExpressionCatalogue(dm->s1), &errors, &dm->language);
    // The callback receives each finished expression as it is built, so it must be set before
    // ladderexprbuild.
    b.KosulCompile = [&](const QString& e) { compiled << e; };
    b.laddergridload(mainKey);
    b.laddernodegraph();
    b.ladderexprbuild();
    EXPECT_EQ(compiled, QStringList{"((_10_)):21"});
    ASSERT_EQ(errors.count(), 3);
    // Elements 31 and 32, which cannot be placed, are reported ahead of 20, although 20 stands in
    // the top row.
    EXPECT_EQ(errors.entries()[0].KId, 31);
    EXPECT_EQ(errors.entries()[0].text, dm->language.caption(core::TXT(3102)));
    EXPECT_EQ(errors.entries()[1].KId, 32);
    EXPECT_EQ(errors.entries()[1].text, dm->language.caption(core::TXT(3103)));
    EXPECT_EQ(errors.entries()[2].KId, 20);
    EXPECT_EQ(errors.entries()[2].text, dm->language.caption(core::TXT(3101)));
    // Two missing captions would compare equal, so the text must also be non-empty.
    EXPECT_FALSE(errors.entries()[2].text.isEmpty());
}

// An empty cell between two contacts breaks the row: power never reaches the output, which is
// an error with its place, not the series of the contacts around the gap.
TEST_F(ExpressionTest, AnEmptyCellInTheOutputRowIsAnError)
{
    put(10, NO, 0, 0);
    put(12, NO, 2, 0);
    put(20, OUT, 3, 0);
    EXPECT_EQ(translate(), QStringList{});
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.entries()[0].KId, 20);
    EXPECT_EQ(errors.entries()[0].text, dm->language.caption(core::TXT(3101)));
}

TEST_F(ExpressionTest, AVerticalLinkInTheLastRowStaysInsideTheGrid)
{
    put(10, NO, 0, 4999);
    put(20, OUT, 1, 4999);
    // Row 4999 is the last, so this link points to a row that does not exist and must add nothing
    // to the series.
    link(90, 1, 4999);
    EXPECT_EQ(translate(), QStringList{"((_10_)):20"});
}

} // namespace

namespace {

// The withdrawn instructions have no code: an element of one that a project file still holds
// is a build error naming it, never a gap in the program.
TEST_F(ExpressionTest, WithdrawnInstructionsAreBuildErrorsWithTheElement)
{
    const int withdrawn[] = {67, 68, 70, 73, 84, 85};
    int k = 0;
    for (int kind : withdrawn) {
        put(40 + k, kind, 1, k); // where an output would stand, behind a contact
        put(50 + k, NO, 0, k);
        ++k;
    }
    translate();
    // Exactly one error for each element: the contact in front supplies a condition, so no second
    // error about a missing one may join it.
    ASSERT_EQ(errors.count(), 6);
    QList<int> named;
    for (const compiler::Thata& t : errors.entries())
        if (t.text == dm->language.caption(core::TXT(3102)))
            named << t.KId;
    EXPECT_EQ(named, (QList<int>{40, 41, 42, 43, 44, 45}));
}

} // namespace
