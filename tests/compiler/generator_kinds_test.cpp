// Golden lines of the box instructions: arithmetic, moves, bit operations, timers, counters
// and the subprogram call.

#include "GeneratorFixture.h"

using namespace testsupport;

namespace {

// Builds an expected entry as kind, element and message, so err(2, 10, ...) starts with "2:10:".
// The message is appended after the placeholders are filled, so a percent sequence inside it stays
// untouched.
QString err(int kind, int KId, const QString& text) { return QStringLiteral("%1:%2:").arg(kind).arg(KId) + text; }

struct LinesCase {
    const char* name;
    int kind;
    QList<compiler::TParametre> P; // P1 first
    QStringList then;              // without the leading "{"
    QStringList otherwise;         // without "else", "{"
    // Has to stay the last member: rows leave it out and get " 1 ", while the shift and rotate
    // rows give the bit test they expect. The comparison is exact, so the surrounding spaces
    // count.
    const char* condition = " 1 ";
};

TEST_F(GeneratorTest, ArithmeticMovesAndBitOperations)
{
    // Operand order differs between instructions. Subtract takes P1 from P2, divide uses P1 as the
    // divisor, and move writes P1 where square root writes P2. Shift conditions test the last bit
    // pushed out of 16: left by 2 drops bits 15 and 14 and tests 1<<14, right by 2 drops bits 0
    // and 1 and tests 1<<1. The fill limit 994 is 1024 - 30, the room left from the destination's
    // start.
    const LinesCase cases[] = {
        {"add", 4, {par("MI", "1"), par("#", "-2"), par("MI", "3")}, {"MI[3]=(-2) + MI[1];"}, {}},
        {"multiply", 15, {par("MF", "1"), par("MF", "2"), par("MF", "3")}, {"MF[3]=MF[2] * MF[1];"}, {}},
        {"subtract", 16, {par("#", "7"), par("MI", "2"), par("MW", "3")}, {"MW[3]=MI[2] - 7;"}, {}},
        {"divide_into_float", 17, {par("MI", "1"), par("MI", "2"), par("MF", "3")},
         {"     if (MI[1] != 0)", "MF[3]= ((float) MI[2] ) / ((float) MI[1]) ;"}, {}},
        {"divide_integer", 17, {par("MI", "1"), par("MI", "2"), par("MI", "3")},
         {"     if (MI[1] != 0)", "MI[3]= MI[2] / MI[1];"}, {}},
        {"increment", 18, {par("MI", "5")}, {"MI[5]++;"}, {}},
        {"decrement", 19, {par("MW", "6")}, {"MW[6]--;"}, {}},
        {"square_root", 22, {par("MF", "1"), par("MF", "2")}, {"MF[2]= Karekok(MF[1]);"}, {}},
        {"move", 23, {par("MI", "7"), par("MI", "8")}, {"MI[7]= MI[8];"}, {}},
        // The sum starts at the address of P2, not at its value.
        {"sum", 20, {par("#", "4"), par("MI", "10"), par("MI", "20")},
         {"MI[20]=0;", "for (int l =10; l<(10 + 4); l++)", "{", "MI[20]+=MI[l];", "}"}, {}},
        {"average", 21, {par("#", "4"), par("MI", "10"), par("MF", "21")},
         {"MF[21]=0;", "for (int l =10; l<(10 + 4); l++)", "{", "MF[21]+=MI[l];", "}", "MF[21] /=4;"}, {}},
        {"block_move", 28, {par("MI", "20"), par("MI", "10"), par("#", "4")},
         {"for (int l =0; l<4 ; l++)", "{", "MI[l+20]=MI[l+10];", "};"}, {}},
        {"block_fill", 29, {par("MI", "30"), par("#", "0"), par("MI", "8")},
         {"for (int l =0; l<MI[8] && l<994 ; l++)", "{", "MI[l+30]=0;", "}"}, {}},
        {"indexed_block_move", 44, {par("MI", "1"), par("MI", "100"), par("MI", "2"), par("MI", "200"), par("#", "3")},
         {"for (int l =0; l<3; l++)", "{", " if ((unsigned)(100+ MI[1] +l) <= 1023u && (unsigned)(200+ MI[2] +l) <= 1023u)",
          "MI[100+ MI[1] +l]=MI[200+ MI[2] +l];", "}"}, {}},
        {"bit_set", 47, {par("#", "3"), par("MW", "1")}, {"MW[1]|=1<<3;"}, {}},
        {"bit_clear", 48, {par("MI", "9"), par("MW", "1")}, {"MW[1]&= ~(1<<MI[9]);"}, {}},
        {"bit_assign", 49, {par("#", "4"), par("SI", "1")}, {"SI[1]|=1<<4;"}, {"SI[1]&= ~(1<<4);"}},
        {"shift_left", 50, {par("#", "2"), par("MW", "1"), par("MW", "2")}, {"MW[2]=MW[1]<< 2;"}, {},
         "MW[1] & (1<<(16-2))"},
        {"shift_right", 51, {par("#", "2"), par("MW", "1"), par("MW", "2")}, {"MW[2]=MW[1]>> 2;"}, {},
         "MW[1] & (1<<(2-1))"},
        {"rotate_left_by_0", 52, {par("#", "0"), par("MW", "1"), par("MW", "2")}, {"MW[2]=(MW[1] << 0) | (MW[1] >> (16-0));"},
         {}, "MW[1] & (1<<(16-0))"},
        {"rotate_right", 53, {par("MI", "3"), par("MW", "1"), par("MW", "2")},
         {"MW[2]=(MW[1] >> MI[3]) | (MW[1] << (16-MI[3]));"}, {}, "MW[1] & (1<<(MI[3]-1))"},
        {"scaling", 43, {par("MF", "1"), par("MI", "2"), par("#", "100"), par("#", "10"), par("#", "0"), par("#", "0")},
         {" {//lineer", "float linm = (0 - 100) / ( (0* 1.0) - 10);", "float linc = 0 - (0* 1.0) * linm;",
          "MF[1]= linm * MI[2] +  linc ;", " }//lineerson"},
         {}},
    };
    int KId = 10;
    for (const LinesCase& c : cases) {
        el(KId, c.kind, c.P);
        // With 1 as second argument the element is compiled as an action and returns its body; the
        // call with 0 below must give the same condition but an empty body.
        const compiler::tkosulsonuc r = gen().KontakCompile(KId, 1);
        EXPECT_EQ(r.condition, QString::fromUtf8(c.condition)) << c.name;
        // The opening brace comes with the result but the closing one does not. That one appears
        // only in the text from statement(), as the timer test shows.
        EXPECT_EQ(r.thenLines, QStringList{"{"} + c.then) << c.name;
        EXPECT_EQ(r.elseLines, (QStringList{"else", "{"} + c.otherwise)) << c.name;
        // As a condition: the same condition and no lines.
        const compiler::tkosulsonuc asCondition = gen().KontakCompile(KId, 0);
        EXPECT_EQ(asCondition.condition, QString::fromUtf8(c.condition)) << c.name;
        EXPECT_EQ(asCondition.thenLines, QStringList{"{"}) << c.name;
        ++KId;
    }
    // Checked once for the whole table: the expectations above do not stop the loop, and a failure
    // here prints the collected messages.
    EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(GeneratorTest, BandControlNumbersItsVariablesPerStatement)
{
    // With these numbers the slope is -100 / -100 = 1 and the offset 0, so the computed value
    // equals MI[4]. For MI[4] = 50, MB[1] turns on below 45 and MB[2] above 55. For MI[4] = 3 the
    // lower limit would be -2 and is raised to 0.
    el(10, 54, {par("MB", "1"), par("MB", "2"), par("#", "5"), par("#", "100"), par("#", "0"), par("MI", "3"),
                par("MI", "4")});
    EXPECT_EQ(gen().KontakCompile(10, 0).thenLines, QStringList{"{"});
    // The part before the colon is the condition, the number after it the element to execute.
    // 99999 stands for a condition that is true and becomes " 1 " in the if line.
    const QStringList lines = statement("((_99999_)):10");
    const QStringList expected{" ", "if (( 1 ))", "{", " {// float işlemi", " float FloatConttrolInput_1;",
                               // the slope in float arithmetic: (0 - 100) / -100 with integers alone would be
                               // right only for spans that are multiples of 100
                               " float flm_1= ((float)0 - 100) / ( 0 - 100);", " float flc_1= 0 - 0 * flm_1 ;",
                               " FloatConttrolInput_1 = flm_1 * MI[4] +  flc_1 ;",
                               " float altsnr=FloatConttrolInput_1 - 5;", " if (altsnr<0) altsnr=0;",
                               " if (MI[3] < altsnr)", " {", " MB[1] =1;", " }", " else", " {", " MB[1] =0;", " };",
                               " if (MI[3] > (FloatConttrolInput_1 + 5))", " {", " MB[2] =1;", " }", " else", " {",
                               " MB[2] =0;", " }", " }// float işlemi end", "}", "else", "{", "};"};
    // Compares the entire statement, including the blank first line, so indexes used with at() in
    // these tests count from that line.
    EXPECT_EQ(lines, expected);
    // The next statement starts the numbering again.
    EXPECT_EQ(statement("((_99999_)):10").at(4), " float FloatConttrolInput_1;");
}

TEST_F(GeneratorTest, NumberSlotsRefuseFractionsAndZeroCounts)
{
    el(10, 47, {par("#", "2.5"), par("MW", "1")});
    el(11, 50, {par("#", "1.5"), par("MW", "1"), par("MW", "2")});
    el(12, 46, {par("#", "0.5"), par("MW", "1")});
    el(13, 21, {par("#", "0"), par("MI", "10"), par("MI", "20")});
    // "1.0" is refused although its value is whole, so a number slot needs the integer spelling.
    // The revision and subprogram count set below would otherwise allow a call of subprogram 1.
    el(14, 36, {par("#", "1.0")});
    flags.revision = 777;
    gen().setSubprogramCount(3);
    for (int KId : {10, 11, 12, 13, 14})
        EXPECT_EQ(gen().KontakCompile(KId, 1).thenLines, QStringList{"{"}) << KId;
    // The zero count of the average has a message of its own, 3605, apart from the 3606 for
    // fractions. Entries are expected in compile order.
    EXPECT_EQ(errorTexts(), (QStringList{err(2, 10, text(3606)), err(2, 11, text(3606)), err(2, 12, text(3606)),
                                         err(2, 13, text(3605)), err(2, 14, text(3606))}));
}

// ---- timers and counters --------------------------------------------------------------

TEST_F(GeneratorTest, TimerLinesAndBlocks)
{
    struct Case { int kind; QStringList then; QStringList otherwise; QStringList block; };
    // Countdown shared by kinds 30, 31 and 32, which differ in the value Tst[5] gets at the end.
    // With MI[1] = 3 the count starts at 3*10 = 30; thirty runs of the block bring it to 0, and
    // the next run clears Teng[5] and changes Tst[5].
    const QStringList down = {"if (Teng[5])", "{", "if (Tcnt[5])", " {", "Tcnt[5]--;", " }", " else", " {", "Teng[5]=0;"};
    // Kinds 30 and 31 load the count only when not already running, otherwise each pass would
    // reload it and it would never run out. Kind 32 has no such guard, so a true condition keeps
    // restarting it. Kind 77 counts up and compares with TOn or TOff by turns; there the constant
    // 10 is the off limit, not a multiplier.
    const Case cases[] = {
        {30,
         {" if ((!Teng[5]) && (!Tst[5]))", " {", " Teng[5]=1;", " Tcnt[5]=MI[1]*10;", " }"},
         {" Tst[5]=0;", " Teng[5]=0;"},
         down + QStringList{"Tst[5]=1;", " }", "}"}},
        {31,
         {" Tst[5]=1;", " Teng[5]=0;"},
         {" if ((!Teng[5]) && (Tst[5]))", " {", " Teng[5]=1;", " Tcnt[5]=MI[1]*10;", " }"},
         down + QStringList{"Tst[5]=0;", " }", "}"}},
        {32,
         {" {", " Teng[5]=1;", " Tst[5]=1;", " Tcnt[5]=MI[1]*10;", " }"},
         {},
         down + QStringList{"Tst[5]=0;", " }", "}"}},
        {77,
         {"   TOn[5]=MI[1];", "  TOff[5]=10;", "  Teng[5]=1;"},
         {"  Teng[5]=0;", "  Tst[5]=0;", "  Tcnt[5]=0;"},
         {"if (Teng[5])", "{", "Tcnt[5]++;", "if (Tst[5])", " {", " if (Tcnt[5]>=TOn[5])", "  {", "  Tst[5]=0;",
          "  Tcnt[5]=0;", "  }", " }", " else", " {", " if (Tcnt[5]>=TOff[5])", "  {", "  Tst[5]=1;", "  Tcnt[5]=0;",
          "  }", " }", "}"}},
    };
    for (const Case& c : cases) {
        // The rows reuse element 10 and timer 5, so state must be cleared between them; a second
        // start of one timer is reported as error 436, as the next test shows.
        lists = {};
        flags = {};
        gen().reset();
        lists.currentTimerLines << "{"; // the block head of the page
        el(10, c.kind, {par("#", "10"), par("MI", "1"), par("TM", "5")});
        const QStringList s = statement("((_99999_)):10");
        EXPECT_EQ(s.at(1), "if (( 1 ))");
        EXPECT_EQ(s.mid(2), (QStringList{"{"} + c.then + QStringList{"}", "else", "{"} + c.otherwise + QStringList{"};"}))
            << c.kind;
        // The block head put into the page's pending lines must come first in the timer list,
        // followed by the block, and the pending lines must end up empty.
        EXPECT_EQ(lists.timerList, QStringList{"{"} + c.block) << c.kind;
        EXPECT_TRUE(lists.currentTimerLines.isEmpty());
        EXPECT_TRUE(flags.timersUsed);
        // Read as a condition, the element gives Tst[5] whichever of the four kinds it is.
        EXPECT_EQ(condition(10), " Tst[5] ");
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(GeneratorTest, TimerUseCheck)
{
    el(10, 30, {par("#", "10"), par("MI", "1"), par("TM", "5")});
    el(11, 31, {par("#", "10"), par("MI", "1"), par("TM", "5")});
    el(12, 7, {par("TM", "5")}); // a reset of the timer output is no timer use
    // 127 is the highest timer number accepted here; element 15 with 128 is refused with 604 at
    // the end of the test.
    el(13, 32, {par("#", "1"), par("#", "1"), par("TM", "127")});
    el(14, 2, {par("TM", "6")});
    el(15, 30, {par("#", "1"), par("#", "1"), par("TM", "128")});
    // The reset, element 12, runs between the two starts of timer 5, so the single expected error
    // shows that it neither counts as a use nor frees the timer.
    for (int KId : {10, 12, 11, 13})
        statement(QStringLiteral("((_99999_)):%1").arg(KId));
    EXPECT_EQ(errorTexts(), QStringList{err(2, 11, text(436, "TV[5]->"))});
    // A timer only as a condition writes no block and leaves the flags alone.
    lists = {};
    // The statements above have set timersUsed, so it must be cleared before checking that
    // conditions leave it alone.
    flags = {};
    el(16, 26, {par("MB", "1")});
    statement("((_10_)&&(_14_)):16");
    EXPECT_TRUE(lists.timerList.isEmpty());
    EXPECT_FALSE(flags.timersUsed);
    errors.clear();
    statement("((_99999_)):15");
    EXPECT_EQ(errorTexts(), QStringList{err(2, 15, text(604))});
}

TEST_F(GeneratorTest, Counters)
{
    // Ceng[3] lets the count step once per rise of the condition; the else branch re-arms it.
    // CN[3] is set on equality: it turns on when MI[50] reaches 10 and goes off again if the next
    // step makes it 11.
    el(10, 37, {par("CN", "3"), par("MI", "50"), par("#", "10")});
    el(11, 38, {par("CN", "3"), par("MI", "51"), par("MI", "52")});
    EXPECT_EQ(condition(10), " CN[3] ");
    EXPECT_EQ(statement("((_99999_)):10").mid(2),
              (QStringList{"{", " if (!Ceng[3])", " {", " MI[50]++;", " Ceng[3]=1;", " if (MI[50]==10)", "  {",
                           "  CN[3]=1; ", "  }", "  else", "  {", "  CN[3]=0; ", "  };", " };", "}", "else", "{",
                           " Ceng[3]=0;", "};"}));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(statement("((_99999_)):11").at(5), " MI[51]--;");
    // A second counter box on CN 3 is reported with kind 1, not 2, and its lines are still
    // written, as the check above shows.
    EXPECT_EQ(errorTexts(), QStringList{err(1, 11, text(428, "CN[3]->"))});
    // The later box replaces the operand remembered for counter 3, MI[50] before; reset() leaves
    // an empty string.
    EXPECT_EQ(gen().counterOperand(3), "MI[51]");
    gen().reset();
    EXPECT_EQ(gen().counterOperand(3), "");
}

// ---- subprogram call ------------------------------------------------------------------

TEST_F(GeneratorTest, SubprogramCallPerFamily)
{
    struct Case { int revision; QStringList then; };
    const Case cases[] = {
        {280, {"      if(!setjmp(buf))", "        goto FBNUM2;"}},
        {777, {"      if(!setjmp(buf))", "        goto FBNUM2;"}},
        {550, {"        FBNUM2(0);"}},
        {250, {}},
        {400, {}},
    };
    el(10, 36, {par("#", "2")});
    gen().setSubprogramCount(3);
    for (const Case& c : cases) {
        flags = {};
        flags.revision = c.revision;
        EXPECT_EQ(gen().KontakCompile(10, 1).thenLines, QStringList{"{"} + c.then) << c.revision;
        EXPECT_EQ(gen().KontakCompile(10, 0).condition, " 1 ");
        // The flag must be set exactly when a call was written, so the two refused revisions leave
        // it off. Two errors are expected in total, so the condition compile above must add none.
        EXPECT_EQ(flags.subprogramUsed[2], !c.then.isEmpty()) << c.revision;
    }
    // Revisions without subprograms refuse the call rather than drop it.
    EXPECT_EQ(errorTexts(), (QStringList{err(2, 10, text(3110)), err(2, 10, text(3110))}));
}

TEST_F(GeneratorTest, SubprogramCallErrors)
{
    flags.revision = 280;
    // The count includes the main page, so with 3 the callable numbers are 1 and 2. That is why 3
    // and 0 are both refused.
    gen().setSubprogramCount(3); // the main page and subprograms 1 and 2
    el(10, 36, {par("#", "3")});
    el(11, 36, {par("#", "0")});
    el(12, 36, {par("#", "-1")});
    el(13, 36, {par("#", "1")});
    // Too large for a 32-bit int; it must give the same 602 as other unknown numbers, not wrap
    // round to a callable one.
    el(14, 36, {par("#", "99999999999")});
    for (int KId : {10, 11, 12, 14})
        EXPECT_EQ(gen().KontakCompile(KId, 1).thenLines, QStringList{"{"}) << KId;
    EXPECT_EQ(errorTexts(), (QStringList{err(2, 10, text(602)), err(2, 11, text(602)), err(2, 12, text(602)),
                                         err(2, 14, text(602))}));
    // Scans the whole array, because a refused number must not mark some other subprogram as used.
    for (size_t n = 0; n < flags.subprogramUsed.size(); ++n)
        EXPECT_FALSE(flags.subprogramUsed[n]) << n;

    // Three calls of one subprogram: three calls, one flag.
    errors.clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(statement("((_99999_)):13").at(4), "        goto FBNUM1;");
    EXPECT_TRUE(flags.subprogramUsed[1]);
    EXPECT_TRUE(errors.empty());

    // Inside a subprogram a call is refused.
    flags.inSubprogram = true;
    // The accepted calls above set flag 1, so it is cleared to make the last check meaningful.
    flags.subprogramUsed = {};
    EXPECT_EQ(gen().KontakCompile(13, 1).thenLines, QStringList{"{"});
    EXPECT_EQ(errorTexts(), QStringList{err(2, 13, text(601))});
    EXPECT_FALSE(flags.subprogramUsed[1]);
}

} // namespace
