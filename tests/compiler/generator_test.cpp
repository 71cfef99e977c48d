/*
 * Feeds small ladder elements and logic expressions to the element code generator and compares the
 * C text that comes back, line by line. The fixture tests register elements by key with el(), then
 * either run a whole expression through statement() or compile one element through
 * KontakCompile(). Generated lines, end-of-block lines and errors collect in lists that outlive a
 * single call, so tests that check one case at a time clear the errors between cases. The last
 * test takes the longer path: it builds a real project database, loads its elements and generates
 * one complete statement from them.
 */
#include "GeneratorFixture.h"
#include "core/NewProject.h"

using namespace testsupport;
using compiler::ElementCodeGenerator;

namespace {

// Gives an expected entry in the form that errorTexts() returns, such as "2:12:" followed by the
// message. The text is appended after both arg() calls, so a percent sign in a message can't be
// taken for a placeholder.
QString err(const GeneratorTest& t, int kind, int KId, const QString& text)
{
    Q_UNUSED(t);
    return QStringLiteral("%1:%2:").arg(kind).arg(KId) + text;
}

// ---- the frame ------------------------------------------------------------------------

TEST_F(GeneratorTest, SeriesContactsDrivingACoilGiveTheNineLineStatement)
{
    // Kind 2 reads its bit as it is and kind 1 negates it, hence IP[1] and !MB[7]. Kind 26 writes
    // in both branches, so the output follows the condition instead of keeping its last value.
    el(12, 2, {par("IP", "1")});
    el(15, 1, {par("MB", "7")});
    el(20, 26, {par("QP", "3")});
    EXPECT_EQ(statement("((_12_)&&(_15_)):20"),
              (QStringList{" ", "if ((IP[1])&&(!MB[7]))", "{", "QP[3]=1; ", "}", "else", "{", "QP[3]=0; ", "};"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(GeneratorTest, EmptyAndAlwaysTrueExpressions)
{
    el(20, 6, {par("MB", "1")}); // a set: used again and again without a coil-use error
    // With no output after the brackets there is nothing to drive and no lines are made. With an
    // output, an empty condition counts as true, as the next check shows.
    EXPECT_TRUE(statement("()").isEmpty());
    EXPECT_EQ(statement("():20"), (QStringList{" ", "if (1)", "{", "MB[1]=1; ", "}", "else", "{", "};"}));
    // 99999 is true whether or not such an element exists.
    EXPECT_EQ(statement("(_99999_):20").at(1), "if ( 1 )");
    // The key now belongs to a real contact on IP[4], yet the text must stay "if ( 1 )": the
    // reserved key wins over the element table.
    el(99999, 2, {par("IP", "4")});
    EXPECT_EQ(statement("(_99999_):20").at(1), "if ( 1 )");
    EXPECT_TRUE(errors.empty());
}

TEST_F(GeneratorTest, ParametersAreInPOrderAndConstantsAreBare)
{
    // Equal: " (" + op(P2) + "==" + op(P1) + ") ".
    el(12, 8, {par("#", "5"), par("MI", "2")});
    EXPECT_EQ(condition(12), " (MI[2]==5) ");
    el(13, 8, {par("MI", "2"), par("#", "5")});
    EXPECT_EQ(condition(13), " (5==MI[2]) ");
}

TEST_F(GeneratorTest, ConstantsAreWrittenSoThatTheyCompile)
{
    struct Case { const char* entered; const char* written; };
    // The literals are pasted into C source, where 010 would mean 8, so leading zeros go while the
    // value stays decimal. Negative numbers get brackets to keep the sign apart from a
    // neighbouring operator: "-007.50" becomes "(-7.50)".
    const Case cases[] = {{"5", "5"}, {"010", "10"}, {"-3", "(-3)"}, {"-007.50", "(-7.50)"}, {"2.5", "2.5"}};
    int KId = 100;
    for (const Case& c : cases) {
        el(KId, 10, {par("#", c.entered), par("MI", "1")});
        EXPECT_EQ(condition(KId), QStringLiteral(" (MI[1]>%1) ").arg(QString::fromUtf8(c.written))) << c.entered;
        ++KId;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(GeneratorTest, OutsideTextNeverReachesTheProgram)
{
    // Constants and addresses that are no numbers in range are errors and give no code.
    struct Case { compiler::TParametre p; int textId; };
    // The faulty operand is P1 and P2 is a plain MI[1], so the one expected error can come only
    // from the faulty one. Constants give text 3605 and addresses 604. The addresses 1024, 128 and
    // 512 test the upper limits of MI, SB and MW; an unknown area also counts as an address fault.
    const Case cases[] = {
        {par("#", "1);system(\"x\""), 3605}, {par("#", "0x10"), 3605}, {par("#", "1e3"), 3605}, {par("#", " 5"), 3605},
        {par("#", ""), 3605},                {par("MI", "1]+MI[2"), 604}, {par("MI", "$10"), 604},
        {par("MI", "-1"), 604},             {par("MI", "1024"), 604},    {par("SB", "128"), 604},
        {par("MW", "512"), 604},            {par("ZZ", "1"), 604},
    };
    int KId = 200;
    for (const Case& c : cases) {
        el(KId, 8, {c.p, par("MI", "1")});
        errors.clear();
        EXPECT_EQ(condition(KId), "") << c.p.AdresStr.toStdString();
        EXPECT_EQ(errorTexts(), QStringList{err(*this, 2, KId, text(c.textId))}) << c.p.AdresStr.toStdString();
        ++KId;
    }
    // A leading zero is read as decimal, never as octal.
    el(300, 2, {par("MB", "010")});
    EXPECT_EQ(condition(300), "MB[10]");
}

TEST_F(GeneratorTest, AnOperandNotEnteredStopsAtTheFirstMark)
{
    // P2 is the unentered mark and P3 is a constant that is no number. Only text 441 may appear; a
    // second entry for "x" would mean that checking went on past the mark.
    el(12, 8, {par("MI", "1"), par("??", "??"), par("#", "x")});
    EXPECT_EQ(condition(12), "");
    EXPECT_EQ(errorTexts(), QStringList{err(*this, 2, 12, text(441))});
}

TEST_F(GeneratorTest, ElementsWithoutCodeAreErrorsNamingTheElement)
{
    // A missing element and a kind without code (a withdrawn box, a vertical link, a kind
    // no catalogue row has): each an error, in the condition and as the output.
    el(30, 67, {par("#", "1")});
    el(31, 5);
    el(32, 250);
    el(20, 6, {par("MB", "1")});
    for (const char* e : {"((_30_)):20", "((_31_)):20", "((_32_)):20", "((_77_)):20"}) {
        // Clearing at the start of each pass leaves the error of the last expression in the list,
        // which the check on key 77 after the loop reads.
        errors.clear();
        statement(QString::fromUtf8(e));
        ASSERT_EQ(errors.count(), 1) << e;
        EXPECT_EQ(errors.entries()[0].text, text(603)) << e;
    }
    EXPECT_EQ(errors.entries()[0].KId, 77);
    errors.clear();
    // Element 30 is now the output. It adds no write, but the frame of braces is still complete,
    // so the surrounding program keeps its structure. The coil 20 used as a contact supplies the "
    // 1 ".
    EXPECT_EQ(statement("((_20_)):30"), (QStringList{" ", "if (( 1 ))", "{", "}", "else", "{", "};"}));
    EXPECT_EQ(errorTexts(), QStringList{err(*this, 2, 30, text(603))});
}

// ---- contacts, comparisons and coils --------------------------------------------------

TEST_F(GeneratorTest, ConditionTexts)
{
    struct Case { int kind; QList<compiler::TParametre> P; const char* condition; };
    // Operands are listed from P1 upwards, while comparisons put P2 on the left: P1 = MI[1] with
    // P2 = MF[2] under kind 10 gives MF[2]>MI[1]. Kind 14 tests P1 against the upper limit P2 and
    // the lower limit P3. In kind 46, P1 is the bit number and P2 the word. A TM operand is read
    // through Tst.
    const Case cases[] = {
        {2, {par("IP", "3")}, "IP[3]"},
        {1, {par("TM", "4")}, "!Tst[4]"},
        {3, {}, " 1 "},
        {8, {par("MI", "1"), par("MI", "2")}, " (MI[2]==MI[1]) "},
        {9, {par("MI", "1"), par("MI", "2")}, " (MI[2]!=MI[1]) "},
        {10, {par("MI", "1"), par("MF", "2")}, " (MF[2]>MI[1]) "},
        {11, {par("MI", "1"), par("MI", "2")}, " (MI[2]<MI[1]) "},
        {12, {par("MI", "1"), par("MI", "2")}, " (MI[2]>=MI[1]) "},
        {13, {par("MI", "1"), par("MI", "2")}, " (MI[2]<=MI[1]) "},
        {14, {par("MI", "1"), par("#", "20"), par("#", "10")}, " (MI[1]<=20) && (MI[1]>=10)"},
        {24, {par("IP", "2")}, "(IP[2]) && (!IPEsk[2])"},
        {25, {par("IP", "2")}, "(!IP[2]) && IPEsk[2]"},
        {46, {par("#", "3"), par("MW", "4")}, "MW[4] & (1<<3)"},
        // Outputs stand as true inside an expression.
        {26, {par("MB", "1")}, " 1 "},
        {4, {par("MI", "1"), par("MI", "2"), par("MI", "3")}, " 1 "},
    };
    int KId = 10;
    for (const Case& c : cases) {
        el(KId, c.kind, c.P);
        // Mode 0 compiles the element as part of a condition, so the then-branch holds nothing but
        // its opening brace, even for the output kinds at the end of the table.
        const compiler::tkosulsonuc r = gen().KontakCompile(KId, 0);
        EXPECT_EQ(r.condition, QString::fromUtf8(c.condition)) << c.kind;
        EXPECT_EQ(r.thenLines, QStringList{"{"}) << c.kind;
        ++KId;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(GeneratorTest, EdgeContactsShareOneEndBlockLinePerOperand)
{
    // Three contacts, rising and falling, watch IP[2] and one watches MB[9]. Each needs last
    // pass's value, but the copy into the previous-value array must appear once per operand: four
    // elements leave two lines.
    el(1, 24, {par("IP", "2")});
    el(2, 24, {par("IP", "2")});
    el(3, 25, {par("IP", "2")});
    el(4, 25, {par("MB", "9")});
    el(20, 26, {par("QP", "1")});
    statement("((_1_)&&(_2_)):20");
    statement("((_3_)&&(_4_)):20");
    EXPECT_EQ(lists.endBlock, (QStringList{"IPEsk[2]=IP[2];", "MBEsk[9]=MB[9];"}));
    // An edge on an area without a previous-value array cannot work: an error.
    el(5, 24, {par("MI", "1")});
    errors.clear();
    EXPECT_EQ(condition(5), "");
    EXPECT_EQ(errors.count(), 1);
}

TEST_F(GeneratorTest, CoilLines)
{
    struct Case { int kind; compiler::TParametre p; QStringList then; QStringList otherwise; };
    // Kinds 26 and 27 write opposite values in the two branches. Kinds 6, 7 and 33 leave the else
    // branch empty, so the bit holds its state when the condition is false. Resetting a TM clears
    // three arrays, not just one bit.
    const Case cases[] = {
        {26, par("MB", "5"), {"{", "MB[5]=1; "}, {"else", "{", "MB[5]=0; "}},
        {27, par("QP", "5"), {"{", "QP[5]=0; "}, {"else", "{", "QP[5]=1; "}},
        {6, par("SB", "5"), {"{", "SB[5]=1; "}, {"else", "{"}},
        {7, par("MB", "6"), {"{", "MB[6]=0; "}, {"else", "{"}},
        {7, par("TM", "12"), {"{", "Teng[12] =0; ", "Tst[12] =0; ", "Tcnt[12] =0; "}, {"else", "{"}},
        {33, par("QP", "8"), {"{", "QP[8]^=1; "}, {"else", "{"}},
    };
    int KId = 10;
    for (const Case& c : cases) {
        el(KId, c.kind, {c.p});
        const compiler::tkosulsonuc r = gen().KontakCompile(KId, 1);
        EXPECT_EQ(r.condition, " 1 ");
        EXPECT_EQ(r.thenLines, c.then) << c.kind;
        EXPECT_EQ(r.elseLines, c.otherwise) << c.kind;
        // As a condition a coil writes nothing.
        EXPECT_EQ(gen().KontakCompile(KId, 0).thenLines, QStringList{"{"});
        ++KId;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(GeneratorTest, CoilUseCheck)
{
    // In generation order; the later element is reported, its lines are still written.
    struct Step { int kind; const char* area; const char* address; int textId; };
    // The steps share one generator, so each result depends on the earlier rows. MB[5] driven
    // twice by kind 26 gives 437, and the same clash on QP gives 438. Kinds 6, 7 and 33 may share
    // MB[7], but a kind 26 after them is refused. Kinds 6 and 33 on a bit already driven by kind
    // 26 or 27 give 439. SB and MW are repeated without an error.
    const Step steps[] = {
        {26, "MB", "5", 0},   {26, "MB", "5", 437}, {27, "QP", "5", 0},  {26, "QP", "5", 438},
        {6, "MB", "7", 0},    {7, "MB", "7", 0},    {33, "MB", "7", 0},  {26, "MB", "7", 437},
        {26, "MB", "8", 0},   {6, "MB", "8", 439},  {33, "QP", "5", 439}, {26, "SB", "5", 0},
        {26, "SB", "5", 0},   {26, "MW", "1", 0},   {26, "MW", "1", 0},  {26, "MB", "1023", 0},
        {26, "MB", "1023", 437},
    };
    int KId = 10;
    QStringList expected;
    for (const Step& s : steps) {
        el(KId, s.kind, {par(s.area, s.address)});
        // The constant-true contact has no operand of its own, so an error can come only from the
        // coil under test.
        statement(QStringLiteral("(_99999_):%1").arg(KId));
        if (s.textId)
            expected << err(*this, 2, KId,
                            text(s.textId, QStringLiteral("%1[%2]->").arg(QString::fromUtf8(s.area), QString::fromUtf8(s.address))));
        ++KId;
    }
    EXPECT_EQ(errorTexts(), expected);
    // A second check in mode 0 does not count: only outputs claim bits.
    gen().reset();
    errors.clear();
    // MB[5] was claimed by the first steps, so this passes only because reset() forgets earlier
    // claims.
    el(900, 26, {par("MB", "5")});
    gen().KontakCompile(900, 0);
    gen().KontakCompile(900, 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(GeneratorTest, AConstantAsACoilIsAnError)
{
    el(10, 26, {par("#", "5")});
    // Index 3 is the line after the opening brace, where a working coil has its write. Finding the
    // closing brace there shows that nothing is assigned.
    EXPECT_EQ(statement("(_99999_):10").at(3), "}");
    EXPECT_EQ(errors.count(), 1);
}

// ---- loading from the project ---------------------------------------------------------

class GeneratorLoadTest : public ProjectTest {};

TEST_F(GeneratorLoadTest, PNumberingFollowsTheParameterRowsDescending)
{
    const core::NewProjectResult np = core::YeniProjeYap(*dm, home.file(QStringLiteral("p.vrp")));
    ASSERT_TRUE(np.created);
    // An equal box: boxes in template order, so the second box is P1.
    const int KId = dm->YeniKyt(np.firstKeyId, 0, 8, 104, 18);
    db::Query rows(dm->D1, QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ? ORDER BY KeyprmtId"));
    rows.open({KId});
    ASSERT_EQ(rows.recordCount(), 2);
    // Rows are sorted ascending while P numbers run the other way: the first row, MI[2], becomes
    // P2 and the second row, the constant 5, becomes P1. The comparison therefore reads MI[2]==5.
    dm->DBParUpdate(KId, rows.rows()[0].value(QStringLiteral("KeyprmtId")).toInt(), QStringLiteral("2"),
                    QStringLiteral("MI"), 1);
    dm->DBParUpdate(KId, rows.rows()[1].value(QStringLiteral("KeyprmtId")).toInt(), QStringLiteral("5"),
                    QStringLiteral("#"), 1);
    // A timer reset reads the timer prefix of the shipped catalogue.
    const int reset = dm->YeniKyt(np.firstKeyId, 0, 7, 176, 18);
    db::Query r2(dm->D1, QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ?"));
    r2.open({reset});
    dm->DBParUpdate(reset, r2.rows()[0].value(QStringLiteral("KeyprmtId")).toInt(), QStringLiteral("3"),
                    QStringLiteral("TM"), 7);

    compiler::BuildLists lists;
    compiler::BuildFlags flags;
    compiler::BuildErrorList errors;
    ElementCodeGenerator gen(lists, flags, errors, &dm->language);
    // Elements are loaded after the parameter updates, since the generator works from what this
    // call read from the database.
    gen.setElements(compiler::loadGeneratorElements(dm->D1, dm->s1));
    gen.KosulCompile(QStringLiteral("((_%1_)):%2").arg(KId).arg(reset));
    EXPECT_EQ(lists.statements, (QStringList{" ", "if (( (MI[2]==5) ))", "{", "Teng[3] =0; ", "Tst[3] =0; ",
                                             "Tcnt[3] =0; ", "}", "else", "{", "};"}));
    EXPECT_TRUE(errors.empty());
}

} // namespace
