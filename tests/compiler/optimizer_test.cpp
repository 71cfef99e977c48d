/*
 * Checks the text pass that shortens generated C by joining neighbouring if/else statements with
 * the same condition. The two line helpers, one comparing text without blanks and one stripping
 * redundant parentheses, are tested first, since the whole-program tests depend on the text they
 * produce. Those later tests build their input from statement() and program(), run Coptimize over
 * the list of lines, and compare the complete result, so a changed blank or a moved line fails
 * them.
 */
#include "BuildFixture.h"
#include "compiler/BuildErrors.h"
#include "compiler/ConditionOptimizer.h"

#include <gtest/gtest.h>

using namespace compiler;

namespace {

TEST(CompareBosluksuz, IgnoresOnlyBlanks)
{
    // Only the space character is ignored: case still counts, and so does a tab. A text of blanks
    // alone equals an empty one.
    struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"if ((_1_)&&(_2_))", "if ( (_1_) && (_2_) )", true},
        {"MB[1]", "mb[1]", false},
        {"a\tb", "a b", false},
        {"", "   ", true},
        {"", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareBosluksuz(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.equal) << c.a << " | " << c.b;
}

TEST(Ayikla, CleansOneLine)
{
    // A removed parenthesis leaves a blank behind, which is why the expected texts hold double and
    // trailing spaces. In the first row both "&&( 1 )" terms go, leaving "if ((IP[1]==1))", and
    // then the outer pair turns into blanks. A leading "( 1 )" stays, and so does a pair that
    // encloses a whole "||" expression.
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"if ((IP[1]==1)&&( 1 )&&( 1 ))", "if  (IP[1]==1) "},
        {"if (( 1 )&&(IP[1]==1))", "if (( 1 )&&(IP[1]==1))"},
        {"(( x ))", " ( x ) "},
        {"()", "  "},
        {"if (f()&&(x))", "if (f()&&(x))"},        // a call keeps its parentheses
        {"if ((a)||(b))", "if ((a)||(b))"},
        {"if (((a)||(b)))", "if  ((a)||(b)) "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ayikla(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Builds one statement in the line layout the pass recognises: a blank line, the condition, and
// braces on lines of their own. It closes with "};", whereas a merged group closes with "}", so
// the last line tells the two apart.
QStringList statement(const QString& condition, const QStringList& then, const QStringList& otherwise)
{
    return QStringList{" ", "if " + condition, "{"} + then + QStringList{"}", "else", "{"} + otherwise
           + QStringList{"};"};
}

QStringList program(const QStringList& statements)
{
    // The if line ahead of the marker would shrink to "if  (a) " if it were cleaned, so an exact
    // comparison also shows that the prologue is left alone.
    return QStringList{"int x;", "if ((a)&&( 1 ))", kOptimizeStart} + statements
           + QStringList{kConstantSection, "if(*(osapi->Tick)!=(*sontick))", "{", " x++;", "}",
                         "if(*(osapi->Tick)!=(*sontick))", "{", " osapi->ModbusTCPStop();", "}", "SB[0]=0;"};
}

TEST(Coptimize, MergesStatementsOfOneConditionInOrder)
{
    // The first three conditions differ in text but agree once cleaned and compared without
    // blanks. The fourth reads another input and ends the group.
    const QStringList in = program(statement("((IP[1]==1)&&( 1 ))", {"  QP[1]=1; "}, {"  QP[1]=0; "})
                                   + statement("( (IP[1]==1) )", {"  QP[2]=1; "}, {"  QP[2]=0; "})
                                   + statement("((IP[1]==1))", {"  QP[3]=1; "}, {"  QP[3]=0; "})
                                   + statement("((IP[2]==1))", {"  QP[4]=1; "}, {"  QP[4]=0; "}));
    const QStringList expected =
        program(QStringList{" ", "if  (IP[1]==1) ", "{", "  QP[1]=1; ", "  QP[2]=1; ", "  QP[3]=1; ", "}", "else",
                            "{", "  QP[1]=0; ", "  QP[2]=0; ", "  QP[3]=0; ", "}"}
                + statement(" (IP[2]==1) ", {"  QP[4]=1; "}, {"  QP[4]=0; "}));
    EXPECT_EQ(Coptimize(in), expected);
}

// Statements that must come out as they went in (with their condition lines cleaned).
TEST(Coptimize, LeavesAloneWhatAMergeCouldChange)
{
    // Each case has a reason to stay split. In body_writes_the_condition, MB[1] starts at 1 and
    // the first body clears it, so the second statement must take its else branch and set QP[1] to
    // 0; merged, it would set 1. Two declarations of v would clash in one block.
    struct Case {
        const char* name;
        QStringList statements;
    } cases[] = {
        {"a_b_a", statement("(MB[1])", {"  QP[1]=1; "}, {"  QP[1]=0; "})
                      + statement("(MB[2])", {"  QP[2]=1; "}, {"  QP[2]=0; "})
                      + statement("(MB[1])", {"  QP[3]=1; "}, {"  QP[3]=0; "})},
        {"body_writes_the_condition", statement("(MB[1]==1)", {"  MB[1]=0; "}, {"  ;"})
                                          + statement("(MB[1]==1)", {"  QP[1]=1; "}, {"  QP[1]=0; "})},
        {"else_writes_the_condition", statement("(MB[1]==1)", {"  QP[2]=1; "}, {"  MB[1]=1; "})
                                          + statement("(MB[1]==1)", {"  QP[1]=1; "}, {"  QP[1]=0; "})},
        {"subprogram_call_before", statement("(IP[1]==1)", {"  if(!setjmp(buf)) goto FBNUM2;"}, {"  ;"})
                                       + statement("(IP[1]==1)", {"  QP[1]=1; "}, {"  QP[1]=0; "})},
        {"newer_subprogram_call_before", statement("(IP[1]==1)", {"        FBNUM2(0);"}, {"  ;"})
                                             + statement("(IP[1]==1)", {"  QP[1]=1; "}, {"  QP[1]=0; "})},
        {"newer_subprogram_call_after", statement("(IP[1]==1)", {"  QP[1]=1; "}, {"  QP[1]=0; "})
                                            + statement("(IP[1]==1)", {"        FBNUM2(0);"}, {"  ;"})},
        {"older_subprogram_call_after", statement("(IP[1]==1)", {"  QP[1]=1; "}, {"  QP[1]=0; "})
                                            + statement("(IP[1]==1)", {"      if(!setjmp(buf))", "        goto FBNUM2;"},
                                                        {"  ;"})},
        {"declarations_of_their_own", statement("(IP[1]==1)", {"  int v = 1;", "  MI[1]=v;"}, {"  ;"})
                                          + statement("(IP[1]==1)", {"  int v = 2;", "  MI[2]=v;"}, {"  ;"})},
        {"user_text_at_column_one", statement("(IP[1]==1)", {"   if (1){", "MI[1]=5;", "}", "   }"}, {"  ;"})
                                        + statement("(IP[1]==1)", {"  QP[1]=1; "}, {"  QP[1]=0; "})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Coptimize(program(c.statements)), program(c.statements)) << c.name;
}

TEST(Coptimize, TouchesNothingOutsideTheRungStatements)
{
    // Before the marker, after "//Sabit Bolum" and between statements, lines stay as they
    // are: the two tick blocks of the constant section are not merged either.
    const QStringList in = program(QStringList{"  SB[10]= osapi->REMXConnected;", "{", "}"});
    EXPECT_EQ(Coptimize(in), in);
    // A text without the marker is copied.
    const QStringList plain{"if ((a)&&( 1 ))", " ", "if ((a))", "{", "}"};
    // Even the removable "&&( 1 )" survives here, so without the marker not even the cleaning of
    // condition lines takes place.
    EXPECT_EQ(Coptimize(plain), plain);
}

TEST(Coptimize, AGroupThatReachesTheLastLineStaysUnmerged)
{
    // program() is left out on purpose, so the second statement's "};" is the very last line and
    // nothing follows to end the group.
    const QStringList in = QStringList{kOptimizeStart} + statement("(IP[1])", {"  QP[1]=1; "}, {"  ;"})
                           + statement("(IP[1])", {"  QP[2]=1; "}, {"  ;"});
    EXPECT_EQ(Coptimize(in), in);
}

} // namespace
