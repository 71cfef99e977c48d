// Golden lines of the data block, conversion and procedure instructions, their running
// numbers per build, and the placement of the procedures in the program.

#include "GeneratorFixture.h"
#include "compiler/ProgramSections.h"

using namespace testsupport;

namespace {

// Joins kind, element number and message with colons, so err(2, 12, "x") gives "2:12:x". The tests
// compare whole lists of these, which pins the number, order and wording of the errors together.
QString err(int kind, int KId, const QString& text) { return QStringLiteral("%1:%2:").arg(kind).arg(KId) + text; }

// The tests rely on two habits of the fixture: family() begins a new build, with running numbers,
// lists and errors back at the start, while elements entered with el() stay until the same number
// is entered again. Several tests therefore enter an element once and compile it in more than one
// build.
class DataTest : public GeneratorTest {
protected:
    QStringList then(int KId)
    {
        // The element is compiled twice, first with 1 for the lines and then with 0 for the
        // condition alone. The tests below count one running number, one procedure and one error
        // for each call of then(), so the pass with 0 must not add any of these.
        const compiler::tkosulsonuc r = gen().KontakCompile(KId, 1);
        EXPECT_EQ(r.condition, " 1 ") << KId;
        EXPECT_EQ(gen().KontakCompile(KId, 0).condition, " 1 ") << KId;
        // Drops the opening brace, the one line that even a refused element leaves here. An empty
        // result therefore means that no instruction line was written.
        return r.thenLines.mid(1);
    }
};

// Checks that these instructions give the same text in all four families. The comparison is exact,
// down to the blanks at the line ends.
TEST_F(DataTest, BlockAndConversionLines)
{
    struct Case {
        const char* name;
        int kind;
        // For most kinds the order follows the editor and not the generated line: in the search P1
        // is the result, P2 the value, P3 the count and P4 the start.
        QList<compiler::TParametre> P; // P1 first
        QStringList then;
    };
    // In the sorts P1 picks the order: 0 gives the > comparison, 1 the <. A count held in an
    // operand is known only at run time, so it is clamped to 0..984; with the start at 40 that
    // ends at 1024. Seconds are split from the largest unit down: 90061 gives 1 day with 3661
    // left, then 1 hour with 61 left, 1 minute and 1 second. In words to bits, bit 3 of the second
    // word, MW[5], lands in MB[32+16+3], which is MB[51]. Sorting bits gives neither lines nor an
    // error.
    const Case cases[] = {
        {"block set", 59, {par("#", "4"), par("MB", "10")}, {"for (int l=0; l<4; l++)", "{", "MB[10+l]=1; ", "}"}},
        {"block clear", 60, {par("#", "3"), par("QP", "1")}, {"for (int l=0; l<3; l++)", "{", "QP[1+l]=0;  ", "}"}},
        {"absolute value", 61, {par("MI", "1"), par("MI", "2")}, {"MI[1]=(MI[2]>=0 ? MI[2] : -MI[2]);"}},
        // A negative constant stays in its parentheses: never "--5".
        {"absolute of a negative constant", 61, {par("MI", "1"), par("#", "-5")}, {"MI[1]=((-5)>=0 ? (-5) : -(-5));"}},
        {"sort words down", 64, {par("#", "0"), par("#", "5"), par("MW", "20")},
         {"#define ushort_lt(a,b) ((*a)>(*b))", "QSORT( unsigned short, &MW[20], 5, ushort_lt );"}},
        {"sort integers up", 64, {par("#", "1"), par("MI", "3"), par("MI", "40")},
         {"#define lngint_lt(a,b) ((*a)<(*b))", "QSORT( int32_t, &MI[40], ((MI[3]) < 0 ? 0 : (MI[3]) > 984 ? 984 : (MI[3])), lngint_lt );"}},
        {"sort bits", 64, {par("#", "1"), par("#", "5"), par("MB", "40")}, {}},
        {"search", 74, {par("MI", "1"), par("#", "7"), par("#", "10"), par("MW", "30")},
         {" int l,snc;", " snc=-1;", " for (l =0; l<10; l++)", "  {", "   if (MW[30+l]==7)", "     {", "      snc=l;",
          "      break;", "     }", "   }", "MI[1]=snc;"}},
        {"seconds", 76, {par("MI", "1"), par("MI", "2"), par("MI", "3"), par("MI", "4"), par("MI", "5")},
         {" {", "  int kalan;", "  MI[4] =MI[5] / 86400;", "  kalan = MI[5] - MI[4] * 86400;", "  MI[3] =kalan / 3600;",
          "  kalan = kalan - MI[3] * 3600;", "  MI[2] = kalan / 60;", "  kalan = kalan - MI[2] * 60;", "  MI[1] = kalan;",
          " }"}},
        {"words to bits", 81, {par("#", "2"), par("MB", "32"), par("MW", "4")},
         {" unsigned int mask = 1;", " for (int MWsay=0; MWsay<2 ; MWsay++)", " {",
          "  for (int Bitsay=0; Bitsay<16 ; Bitsay++)",
          "   MB[32+ MWsay*16 +Bitsay] = ((MW[4+MWsay] & (mask<<Bitsay)) >> Bitsay);", " }"}},
    };
    for (int revision : {280, 550, 777, 250}) {
        int KId = 10;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << revision << " " << c.name);
            // Called for every case and not once per revision, so the error check further down
            // covers only the case named in the trace.
            family(revision);
            el(KId, c.kind, c.P);
            EXPECT_EQ(then(KId), c.then);
            EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
            // A number of its own for each case keeps the elements apart within a revision; the
            // next revision starts again at 10 and overwrites them.
            ++KId;
        }
    }
}

// The running number becomes part of the pointer's name, MFS1, MFS2 and so on, so that two
// conversions do not declare the same name. It counts compilations and not elements, and starts
// again with each build.
TEST_F(DataTest, ConversionsAreNumberedPerBuild)
{
    family(280);
    // Kinds 65 and 66 are opposites, with the target in P1 both times: 65 fills MF[3] from MW[10]
    // and MW[11], 66 spreads MF[4] over MW[20] and MW[21].
    el(10, 65, {par("MF", "3"), par("MW", "10")});
    el(11, 66, {par("MW", "20"), par("MF", "4")});
    EXPECT_EQ(then(10), (QStringList{"   // convertstr;", "unsigned short *MFS1=(unsigned short*)&MF[3];",
                                     "MFS1[0] =MW[10];", "MFS1[1] =MW[11];", "    // convertstp;"}));
    EXPECT_EQ(then(11), (QStringList{"   // convertstr;", "unsigned short *MFS2=(unsigned short*)&MF[4];",
                                     "MW[20] =MFS2[0];", "MW[21]=MFS2[1];", "    // convertstp;"}));
    // Element 10 had number 1 before; compiled again in the same build it takes 3, the next free
    // one.
    EXPECT_EQ(then(10).at(1), "unsigned short *MFS3=(unsigned short*)&MF[3];");
    family(280);
    EXPECT_EQ(then(11).at(1), "unsigned short *MFS1=(unsigned short*)&MF[4];");
    // The second word must be a word too.
    el(12, 65, {par("MF", "3"), par("MW", "511")});
    // A pair that starts at 511 would need word 512. Both directions must refuse it, whether the
    // words are read, as in element 12, or written, as here.
    el(13, 66, {par("MW", "511"), par("MF", "4")});
    EXPECT_TRUE(then(12).isEmpty());
    EXPECT_TRUE(then(13).isEmpty());
    EXPECT_EQ(errorTexts(), (QStringList{err(2, 12, text(604)), err(2, 13, text(604))}));
    // Only element 11 has taken a number since the last family() call. The two refused conversions
    // must not use one up, or the numbering would have gaps.
    EXPECT_EQ(gen().instructionState().conversions, 1);
}

// The reset names only the counter, yet it must also clear the operand that holds the count. The
// generator learns that operand when it compiles the counter itself, which makes the order of
// compilation matter.
TEST_F(DataTest, CounterReset)
{
    family(280);
    el(10, 58, {par("CN", "5")});
    // MI[50], the second parameter here, is what the reset has to find; element 10 carries no
    // trace of it.
    el(11, 37, {par("CN", "5"), par("MI", "50"), par("#", "10")});
    // Before its counter: refused; after it: the counter and its count cleared.
    EXPECT_TRUE(then(10).isEmpty());
    EXPECT_EQ(errorTexts(), QStringList{err(2, 10, text(507, "CN[5]->"))});
    // Clears only the errors. Calling family() instead would start a new build and lose the
    // counter that the next lines record.
    errors.clear();
    // Compiled directly and without a look at its lines, because only the record it leaves of
    // CN[5] and MI[50] is wanted.
    gen().KontakCompile(11, 1);
    EXPECT_EQ(then(10), (QStringList{"CN[5]=0;", "MI[50]=0;"}));
    EXPECT_TRUE(errors.empty());
    family(280);
    EXPECT_TRUE(then(10).isEmpty()); // a new build forgets the counter
}

// Each case breaks one rule and must give exactly one error. The limits follow from start plus
// length: bits may end at 1024 and words at 512.
TEST_F(DataTest, BlocksAndOrdersOutsideTheirValues)
{
    struct Case {
        const char* name;
        int kind;
        QList<compiler::TParametre> P;
        QString error;
    };
    // The fill at 1020 with 5 bits ends at 1025, three words from 510 end at 513, and 5 words
    // spread from bit 960 need 80 bits and end at 1040. "00" is refused like "0", so the value
    // counts and not the spelling. QP is a valid target for the fills but not for words to bits,
    // and the fill count must be a constant.
    const Case cases[] = {
        {"fill of 0", 59, {par("#", "0"), par("MB", "10")}, text(456, "Fill Set[10]->")},
        {"fill of 00", 60, {par("#", "00"), par("MB", "10")}, text(456, "Fill Set[10]->")},
        {"fill of -2", 60, {par("#", "-2"), par("MB", "10")}, text(456, "Fill Set[10]->")},
        {"fill past the area", 59, {par("#", "5"), par("MB", "1020")}, text(604)},
        {"fill with an operand count", 59, {par("MI", "5"), par("MB", "10")}, text(3112)},
        {"sort order 2", 64, {par("#", "2"), par("#", "5"), par("MW", "20")}, text(3109)},
        {"words past MW", 81, {par("#", "3"), par("MB", "0"), par("MW", "510")}, text(604)},
        {"bits past MB", 81, {par("#", "5"), par("MB", "960"), par("MW", "0")}, text(604)},
        {"words to bits of QP", 81, {par("#", "1"), par("QP", "0"), par("MW", "0")}, text(604)},
        {"absolute into a constant", 61, {par("#", "1"), par("MI", "2")}, text(604)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        family(280);
        el(10, c.kind, c.P);
        // Looks at the raw lines instead of using then(), which pins that the opening brace stays
        // when the instruction itself is refused.
        EXPECT_EQ(gen().KontakCompile(10, 1).thenLines, QStringList{"{"});
        EXPECT_EQ(errorTexts(), QStringList{err(2, 10, c.error)});
    }
    // The last bits and words of their areas pass.
    family(280);
    // 1020 plus 4 is exactly 1024. One bit more is refused in the table above, so the two cases
    // together fix the limit from both sides.
    el(10, 59, {par("#", "4"), par("MB", "1020")});
    // Reaches both limits at once: 2 words give 32 bits, 992 plus 32 is 1024, and 510 plus 2 is
    // 512.
    el(11, 81, {par("#", "2"), par("MB", "992"), par("MW", "510")});
    EXPECT_FALSE(then(10).isEmpty());
    EXPECT_FALSE(then(11).isEmpty());
    EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
}

// Each use of the filter gets an instance number from 0 to 31 as the last argument of its call.
// The arguments do not follow the parameters: P4 comes first, then P3, then P2.
TEST_F(DataTest, AverageFilter)
{
    const QList<compiler::TParametre> P = {par("MI", "1"), par("#", "10"), par("#", "4"), par("MI", "2")};
    for (int revision : {550, 777}) {
        SCOPED_TRACE(revision);
        family(revision);
        el(10, 100, P);
        // These 31 calls take the instances 0 to 30 and leave one free. Their lines are not
        // compared, but an error in any of them fails the check for an empty error list below.
        for (int i = 0; i < 31; ++i)
            then(10);
        EXPECT_EQ(then(10), QStringList{"MI[1]= AvgFilter(MI[2],4,10,31);"}); // the 32nd
        EXPECT_TRUE(errors.empty());
        // The 33rd use finds no instance left: no line is written and the limit is reported.
        EXPECT_TRUE(then(10).isEmpty());
        EXPECT_EQ(errorTexts(), QStringList{err(2, 10, QString::fromUtf8("Filtre fonksiyonu en fazla 32 adet kullanılabilir!"))});
        // A new build gives the instances back, so the same element starts at 0 again.
        family(revision);
        EXPECT_EQ(then(10), QStringList{"MI[1]= AvgFilter(MI[2],4,10,0);"});
    }
    // The older family has no filter: refused, and no instance is used.
    family(300);
    el(10, 100, P);
    EXPECT_TRUE(then(10).isEmpty());
    EXPECT_EQ(errorTexts(), QStringList{err(2, 10, text(3110))});
    EXPECT_EQ(gen().instructionState().averageFilters, 0);
}

// ---- procedures ------------------------------------------------------------------------

TEST_F(DataTest, SevenSegmentDisplays)
{
    // P1 first bit, P2 digits, P3 base, P4 value.
    el(10, 62, {par("QP", "8"), par("#", "2"), par("#", "1"), par("MI", "4")});
    // Differs from element 10 in every parameter, so the second procedure shows that nothing is
    // carried over from the first. Base 0 divides by powers of 10, base 1 by powers of 16.
    el(11, 62, {par("MB", "0"), par("#", "3"), par("#", "0"), par("MW", "2")});
    for (int revision : {280, 550}) {
        SCOPED_TRACE(revision);
        family(revision);
        // The element itself becomes only a call; the work sits in a numbered procedure that is
        // collected in lists.subroutines and placed in the program later.
        EXPECT_EQ(then(10), QStringList{"SEVSEGMENT1(/*fnk*/);"});
        EXPECT_EQ(then(11), QStringList{"SEVSEGMENT2(/*fnk*/);"});
        EXPECT_TRUE(errors.empty());
        const QStringList& code = lists.subroutines;
        // One end marker per element. The ASSERT also stops the test before the positions below
        // are used on a list of another shape.
        ASSERT_EQ(code.count("//----Sevensegmetn fonk sonu"), 2);
        const int second = int(code.indexOf("void SEVSEGMENT2()"));
        EXPECT_EQ(code.mid(0, 24), (QStringList{"//****************************Procedure sevensegment",
                                                "void SEVSEGMENT1()", "{", "int DigitNumber[5] ;", "int DigitImage[16] ;",
                                                "int sonuc,topcikar,kalansay,digitno,digsay,bolen;", "int mask1 = 0x01;",
                                                "DigitImage[0]=63;", "DigitImage[1]=6;", "DigitImage[2]=91;",
                                                "DigitImage[3]=79;", "DigitImage[4]=102;", "DigitImage[5]=109;",
                                                "DigitImage[6]=125;", "DigitImage[7]=7;", "DigitImage[8]=127;",
                                                "DigitImage[9]=103;", "DigitImage[10]=119;", "DigitImage[11]=124;",
                                                "DigitImage[12]=57;", "DigitImage[13]=94;", "DigitImage[14]=121;",
                                                "DigitImage[15]=113;", "char ipsnc1;"}));
        // The digits are taken from the highest down. With MI[4] = 43 and base 16, digit 1 is 43 /
        // 16 = 2, topcikar becomes 32, and the remaining 11 is digit 0. Digit 1 then fills the
        // seven bits from QP[15]. A digit outside 0 to 15 has no image and switches its bits off:
        // 300 gives 18 for digit 1, which stays dark, and 12 for digit 0.
        EXPECT_EQ(code.mid(24, second - 1 - 24),
                  (QStringList{"topcikar=0;", "kalansay = MI[4];", "for (digsay=(2-1); digsay>=0; digsay--)", "{",
                               " bolen =1; ", " for (int ldng=0; ldng<digsay; ldng++)", " {", "   bolen =bolen * 16; ",
                               " }", " sonuc = kalansay / bolen; ", " topcikar = topcikar + sonuc * bolen;",
                               " kalansay = MI[4] - topcikar;", " digitno =digsay; ", " DigitNumber[digitno] = sonuc;",
                               " for (int lbit=0; lbit<7; lbit++)", " {",
                               "   ipsnc1 = (DigitNumber[digitno] < 0 || DigitNumber[digitno] > 15) ? 0 : "
                               "(( DigitImage[DigitNumber[digitno]] & (mask1<<lbit)) >> lbit);",
                               "   if (ipsnc1)", "   {", "QP[8+digsay*7+lbit] =1;", "   }", "   else", "   {",
                               "QP[8+digsay*7+lbit] =0;", "   } ", "  }", "}", "}", "//----Sevensegmetn fonk sonu"}));
        EXPECT_TRUE(code.contains("   bolen =bolen * 10; "));
        EXPECT_TRUE(code.contains("MB[0+digsay*7+lbit] =1;"));
    }
    // The simulator has no display; a bad digit count or base is refused.
    family(777);
    EXPECT_TRUE(then(10).isEmpty());
    EXPECT_TRUE(lists.subroutines.isEmpty());
    // The skipped element must not take a procedure number either.
    EXPECT_EQ(gen().instructionState().sevenSegments, 0);
    family(280);
    el(12, 62, {par("QP", "8"), par("#", "6"), par("#", "1"), par("MI", "4")});
    el(13, 62, {par("QP", "8"), par("#", "2"), par("#", "2"), par("MI", "4")});
    // Each digit takes 7 bits, so 4 digits from bit 1000 would end at 1028, past 1024. Elements 12
    // and 13 fail earlier on their settings, with 6 digits and base 2.
    el(14, 62, {par("QP", "1000"), par("#", "4"), par("#", "0"), par("MI", "4")});
    for (int KId : {12, 13, 14})
        EXPECT_TRUE(then(KId).isEmpty());
    EXPECT_TRUE(lists.subroutines.isEmpty());
    EXPECT_EQ(errorTexts(), (QStringList{err(2, 12, text(467)), err(2, 13, text(467)), err(2, 14, text(604))}));
    family(250);
    EXPECT_TRUE(then(10).isEmpty());
    EXPECT_EQ(errorTexts(), QStringList{err(2, 10, text(3110))});
}

TEST_F(DataTest, SegmentBytes)
{
    // P1 not used, P2 first byte, P3 digits, P4 base, P5 value.
    el(10, 63, {par("#", "0"), par("MW", "40"), par("#", "2"), par("#", "0"), par("MI", "6")});
    family(550);
    EXPECT_EQ(then(10), QStringList{"ETC1(/*fnk*/);"});
    const QStringList& code = lists.subroutines;
    ASSERT_GE(code.size(), 24);
    EXPECT_EQ(code.mid(0, 8), (QStringList{"//****************************Procedure ETC", "void ETC1()", "{",
                                           " int DigitNumber[5] ;", " int DigitImage[16] ;",
                                           " int sonuc,topcikar,kalansay,digitno,digsay,bolen;", " int mask2 = 0x01;",
                                           " DigitImage[0]=245;"}));
    // The word is set to 0 before the image bits are ORed in; without that, bits of the previous
    // value would stay lit. With MI[6] = 47, digit 1 is 4 and goes to MW[41], digit 0 is 7 and
    // goes to MW[40].
    EXPECT_EQ(code.mid(23), (QStringList{" char ipsnc2;", " topcikar=0;", " kalansay = MI[6];",
                                         " for (digsay=(2-1); digsay>=0; digsay--)", "  {", "  bolen =1; ",
                                         "  for (int ldng=0; ldng<digsay; ldng++)", "   {", "   bolen =bolen * 10; ",
                                         "   }", "  MW[40+digsay]=0;", "  sonuc = kalansay / bolen; ",
                                         "  topcikar = topcikar + sonuc * bolen;", "  kalansay = MI[6] - topcikar;",
                                         "  digitno =digsay; ", "  DigitNumber[digitno] = sonuc;",
                                         "  for (int lbit=0; lbit<8; lbit++)", "   {",
                                         "   ipsnc2 = (DigitNumber[digitno] < 0 || DigitNumber[digitno] > 15) ? 0 : "
                                         "(( DigitImage[DigitNumber[digitno]] & (mask2<<lbit)) >> lbit);",
                                         "   if (ipsnc2)", "    {", "     MW[40+digsay] |=(1<<lbit);", "    }", "   }",
                                         "  }", " }", "//ETC FONK END"}));
    EXPECT_EQ(code[22], " DigitImage[15]=120;");
    EXPECT_TRUE(errors.empty());
    // Three digits from word 510 would need word 512.
    el(11, 63, {par("#", "0"), par("MW", "510"), par("#", "3"), par("#", "0"), par("MI", "6")});
    EXPECT_TRUE(then(11).isEmpty());
    EXPECT_EQ(errorTexts(), QStringList{err(2, 11, text(604))});
}

TEST_F(DataTest, AsciiToInteger)
{
    // P1 result, P2 digits, P3 byte offset, P4 first word.
    el(10, 78, {par("MI", "1"), par("#", "4"), par("#", "1"), par("MW", "100")});
    el(11, 78, {par("MI", "2"), par("#", "2"), par("#", "0"), par("MW", "200")});
    family(280);
    // In this family the procedure is a label in the same function. The caller puts its arguments
    // into shared variables, stores the address of its own return label in ladderpoint and jumps;
    // the result is waiting in Sonucint when it comes back.
    EXPECT_EQ(then(10), (QStringList{"  {;", "  DigitAdet=4;", "  VektorStart=100;", "  ByteStart=1;",
                                     " ladderpoint=&&FBasctointDevam0; ", " goto FBasctoint;", " FBasctointDevam0: ",
                                     "  MI[1]=Sonucint;", "  };"}));
    // A copy and not a reference, so that the list can be compared with its earlier state after
    // the second conversion.
    const QStringList procedure = lists.subroutines;
    // Each call needs its own return label, since a label may occur only once in a function. The
    // numbers start at 0.
    EXPECT_EQ(then(11).at(4), " ladderpoint=&&FBasctointDevam1; ");
    EXPECT_EQ(lists.subroutines, procedure); // written once
    // The first digit gets the largest weight. For the text "1234" it is 49 - 48 = 1 times
    // carpan[3], which is 1000, then come 200, 30 and 4. The closing jump through ladderpoint
    // returns to whichever caller stored its label last.
    EXPECT_EQ(procedure, (QStringList{"//******************Procedure ASC to INT", "FBasctoint :", " {",
                                      " unsigned int carpan[9]; ", " char digit[11]; ", " unsigned char say; ",
                                      " carpan[0]=1; ", " carpan[1]=10; ", " carpan[2]=100; ", " carpan[3]=1000; ",
                                      " carpan[4]=10000; ", " carpan[5]=100000; ", " carpan[6]=1000000; ",
                                      " carpan[7]=10000000; ", " carpan[8]=100000000; ",
                                      " unsigned char *d1 = (unsigned char *)&MW[VektorStart];", " digit[0] = *(d1+ByteStart); ",
                                      " for (say=1; say<DigitAdet ; say++) ", "  digit[say] = *(++(d1)+ByteStart);   ",
                                      " Sonucint=0; ", " for (say=0; say<DigitAdet ; say++) ",
                                      "   Sonucint = Sonucint + carpan[DigitAdet-1-say] * (digit[say] - 48);   ", "  }",
                                      " goto *ladderpoint;"}));
    // Every call counts, although the procedure is written once. A nonzero count is what makes the
    // older placement add its frame.
    EXPECT_EQ(flags.asciiToIntegerCount, 2);
    family(550);
    // Here the procedure is an ordinary function, with no labels or shared variables. Its
    // arguments are the byte offset, the first word and the digits, that is P3, P4 and P2.
    EXPECT_EQ(then(10), QStringList{"  MI[1]=FBasctoint(1,100,4);"});
    EXPECT_EQ(lists.subroutines.mid(0, 3), (QStringList{"//******************Procedure ASC to INT",
                                                        "int FBasctoint(char ByteStart, unsigned short VektorStart, char DigitAdet)",
                                                        " {"}));
    EXPECT_EQ(lists.subroutines.mid(19), (QStringList{" int Sonucint=0; ", " for (say=0; say<DigitAdet ; say++) ",
                                                      "   Sonucint = Sonucint + carpan[DigitAdet-1-say] * (digit[say] - 48);   ",
                                                      " return Sonucint;", "  }"}));
    EXPECT_EQ(flags.asciiToIntegerCount, 1);
    EXPECT_TRUE(errors.empty());
    // Ten digits are reported and still written; the simulator writes nothing.
    el(12, 78, {par("MI", "1"), par("#", "10"), par("#", "0"), par("MW", "100")});
    family(550);
    EXPECT_EQ(then(12), QStringList{"  MI[1]=FBasctoint(0,100,10);"});
    EXPECT_EQ(errorTexts(), QStringList{err(2, 12, text(646))});
    for (int revision : {777, 250}) {
        family(revision);
        EXPECT_TRUE(then(10).isEmpty());
        EXPECT_TRUE(lists.subroutines.isEmpty());
        EXPECT_EQ(flags.asciiToIntegerCount, 0);
    }
    // Holds only the errors of the last build, revision 250, because family() cleared those of the
    // simulator.
    EXPECT_EQ(errorTexts(), QStringList{err(2, 10, text(3110))});
    // The digits must lie inside the memory words.
    el(13, 78, {par("MI", "1"), par("#", "3"), par("#", "0"), par("MW", "511")});
    family(280);
    EXPECT_TRUE(then(13).isEmpty());
    EXPECT_EQ(errorTexts(), QStringList{err(2, 13, text(604))});
}

TEST_F(DataTest, ProceduresPlacedForEachFamily)
{
    // Local lists and flags keep the placement independent of the generator: the two functions
    // edit a finished program in place and report success as their result.
    compiler::BuildLists l;
    compiler::BuildFlags f;
    l.subroutines = QStringList{"void P1()", "{", "}"};
    // Older family: right after the anchor, framed when an ASCII conversion is used.
    const QStringList older = {"a", "struct tm  tm1;", "b", "struct tm  tm1;"};
    QStringList out = older;
    ASSERT_TRUE(compiler::KomutAltProgramlarEkle(out, l, f));
    EXPECT_EQ(out, (QStringList{"a", "struct tm  tm1;", "void P1()", "{", "}", "b", "struct tm  tm1;"}));
    // The frame declares the variables the callers share with the procedure and jumps over the
    // procedures, which would otherwise run whenever control reached them from above. The lone
    // semicolon gives the label a statement to stand on.
    f.asciiToIntegerCount = 1;
    out = older;
    ASSERT_TRUE(compiler::KomutAltProgramlarEkle(out, l, f));
    EXPECT_EQ(out, (QStringList{"a", "struct tm  tm1;", " char ByteStart;", " unsigned short VektorStart;",
                                " char DigitAdet;", " int Sonucint;", " void *ladderpoint = NULL;", " goto PassSubRoutine;",
                                "void P1()", "{", "}", "PassSubRoutine:", " ;", "b", "struct tm  tm1;"}));
    // Newer family: in front of the subprogram functions, which may call the procedures.
    QStringList newer = {"map", "//****************************Procedure Start", "void FBNUM1()", "{", "}",
                         "int app_proc(void){", "}"};
    ASSERT_TRUE(compiler::KomutAltProgramlarEkleNewPLC(newer, l));
    EXPECT_EQ(newer, (QStringList{"map", "void P1()", "{", "}", "//****************************Procedure Start",
                                  "void FBNUM1()", "{", "}", "int app_proc(void){", "}"}));
    // Without subprogram functions there is no start line to find, so app_proc is the place to
    // insert before.
    newer = {"map", "int app_proc(void){", "}"};
    ASSERT_TRUE(compiler::KomutAltProgramlarEkleNewPLC(newer, l));
    EXPECT_EQ(newer, (QStringList{"map", "void P1()", "{", "}", "int app_proc(void){", "}"}));
    // With nothing to place, the call still succeeds and leaves the six lines as they are.
    l.subroutines.clear();
    ASSERT_TRUE(compiler::KomutAltProgramlarEkleNewPLC(newer, l));
    EXPECT_EQ(newer.size(), 6);
}

} // namespace
