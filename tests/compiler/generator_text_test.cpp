// The e-mail message formatting, C string text, and the golden lines of the alert, e-mail,
// C macro, serial block send and serial text message instructions per family.

#include "GeneratorFixture.h"
#include "compiler/ConditionOptimizer.h"
#include "compiler/MessageText.h"

#include <QRegularExpression>

using namespace testsupport;

namespace {

using compiler::InstructionText;

// Checks the C text generated for instructions that carry text or send bytes, comparing it with
// fixed lines. Two plain tests cover the helpers that split a message into a format and its
// arguments and that escape bytes for a C literal. The generator tests store elements first,
// choose a revision with family and then read the generated lines through then, so the revision
// has to be set before then is called. Errors, lists and flags live in the fixture and are shared
// by the then calls of a test, so the order of calls and checks matters.
TEST(MesajFormatla, ReferencesAndFaults)
{
    struct Case {
        const char* text;
        const char* format;
        QStringList arguments;
        int error;
    };
    // The last accepted numbers are MI 1023, SB 127 and SI 255; one more gives 560. Arguments
    // collected before a fault stay in the result: SB[127] SB[128] reports 560 and still returns
    // SB[127]. Plain percent signs are doubled because the result is used as a printf format.
    const Case cases[] = {
        {"Level MI[5] and SB[3].", "Level %d and %d.", {"MI[5]", "SB[3]"}, 0},
        {"MI[5]", "%d", {"MI[5]"}, 0},                 // "[" at position 2 is found
        {"[5] x", "[5] x", {}, 0},                     // "[" at position 0 never starts one
        {"a MI[007] b", "a %d b", {"MI[7]"}, 0},       // leading zeros vanish
        {"Tank 80% full, MW[2]%", "Tank 80%% full, %d%%", {"MW[2]"}, 0},
        {"T TM[3] V TV[4]", "T %d V %d", {"Tst[3]", "Tcnt[4]"}, 0},
        {"MF[2]", "%d", {"MF[2]"}, 893},
        {"MI[1024]", "", {}, 560},
        {"MI[1023]", "%d", {"MI[1023]"}, 0},
        {"SB[127] SB[128]", "%d ", {"SB[127]"}, 560},
        {"SI[255] SI[256]", "%d ", {"SI[255]"}, 560},
        {"mi[5]", "", {}, 561},
        {"x[5]", "", {}, 561},
        {"Temperature [C]", "", {}, 562},
        {"MI[x]", "", {}, 562},
        {"MI[-1]", "", {}, 562},
        {"MI[5", "", {}, 564},
        {"MI[[5]", "", {}, 563},
        {"MI[x] then mi[5]", "", {}, 561},             // two faults: the last one stays
        {"mi[5] then MI[1024]", "", {}, 560},
    };
    for (const Case& c : cases) {
        const compiler::FormattedMessage f = compiler::MesajFormatla(QString::fromUtf8(c.text));
        EXPECT_EQ(f.error, c.error) << c.text;
        EXPECT_EQ(f.arguments, c.arguments) << c.text;
        // An 893 result still carries a usable format, with MF[2] turned into %d, so it is
        // compared as well. For the other faults the format column is never looked at, and its
        // text in those rows, such as the one for SB[128], checks nothing.
        if (c.error == 0 || c.error == 893) {
            EXPECT_EQ(f.format, QString::fromUtf8(c.format)) << c.text;
        }
    }
}

TEST(CStringBody, EscapesEverythingUnsafe)
{
    EXPECT_EQ(compiler::cStringBody("A b~"), "A b~");
    EXPECT_EQ(compiler::cStringBody("\r\n\x01"), "\\015\\012\\001");
    // Two question marks in a row can begin a trigraph in C, so the question mark is expected in
    // octal too, next to the quote and the backslash that would end or distort the literal.
    EXPECT_EQ(compiler::cStringBody("\"\\?"), "\\042\\134\\077");
    // C ends an octal escape after three digits, so 254 written as 376 cannot swallow the 1 behind
    // it. The input literal is split for the opposite reason: a hexadecimal escape has no length
    // limit and would read FE1.
    EXPECT_EQ(compiler::cStringBody("\xFE" "1"), "\\3761"); // a digit after an escape stays a digit
}

class TextKinds : public GeneratorTest {
protected:
    // Compiles one element for the revision chosen last and returns its then lines without the
    // first entry. Since mid accepts an empty list, an empty result means either no lines at all
    // or just that first entry.
    QStringList then(int KId)
    {
        // The count is compared with its value before the call, not with zero, because errors of
        // earlier elements in the same test are still in the list.
        const int before = errors.count();
        const compiler::tkosulsonuc r = gen().KontakCompile(KId, 1);
        if (errors.count() == before) { // a refused element gives no condition
            EXPECT_EQ(r.condition, " 1 ") << KId;
        }
        return r.thenLines.mid(1);
    }
    // The texts of a mail element are keyed by number: 1 is the recipient, 2 the subject and 3 the
    // message.
    static QList<InstructionText> mail(const QString& to, const QString& subject, const QString& message)
    {
        return {{1, to}, {2, subject}, {3, message}};
    }
};

TEST_F(TextKinds, AlertPerFamily)
{
    el(1, 71, {par("MI", "3")});
    for (const int revision : {280, 550, 250}) {
        family(revision);
        EXPECT_EQ(then(1), QStringList{" osapi->alert((uint8_t)MI[3]);"}) << revision;
    }
    // Revision 777 gives neither lines nor an error, which differs from a refusal. The same
    // pattern is expected for mail, block send and the serial message.
    family(777);
    EXPECT_TRUE(then(1).isEmpty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(TextKinds, MailOlderFamilyLayout)
{
    textEl(1, 72, {par("MI", "1023")}, mail("a@b", "Hi", "T=MI[5]"));
    family(280);
    const QStringList lines = then(1);
    // The buffer holds 8, then each text behind a two-byte length, low byte first. With a@b and Hi
    // the message length falls on bytes 10 and 11 and the message on byte 12. That leaves 1024 -
    // 12 = 1012 bytes for snprintf, so at most 1011 characters plus the terminator. Because
    // snprintf returns the length it would have needed, s must be cut to 1011 before it is stored
    // as length and size.
    const QStringList expected = {
        " mail_fmt[0] = 84;", " mail_fmt[1] = 61;", " mail_fmt[2] = 37;", " mail_fmt[3] = 100;", " mail_fmt[4] = 0;",
        " osapi->REMXBuffer[0] = 8;", " osapi->REMXBuffer[1] = 3;", " osapi->REMXBuffer[2] = 0;",
        " osapi->REMXBuffer[3] = 97;", " osapi->REMXBuffer[4] = 64;", " osapi->REMXBuffer[5] = 98;",
        " osapi->REMXBuffer[6] = 2;", " osapi->REMXBuffer[7] = 0;", " osapi->REMXBuffer[8] = 72;",
        " osapi->REMXBuffer[9] = 105;",
        "int s = osapi->snprintf(osapi->REMXBuffer + 10 + 2 , 1024 - (10+2), mail_fmt,MI[5]);",
        " if (s < 0) s = 0;", " if (s > 1011) s = 1011;", " osapi->REMXBuffer[10]= s & 0xFF;", " osapi->REMXBuffer[11]=(s >> 8) & 0xFF;", " if (!*MailDelay)", " {",
        "  osapi->REMXSize = 12 + s;", " *MailDelay=30000;", " }", " SI[40]=*MailDelay;"};
    EXPECT_EQ(lines, expected);
    // In the older family the countdown list only copies the delay to SI[40]; the newer family
    // adds lines that count it down.
    EXPECT_EQ(lists.mailCountdown, QStringList{" SI[40]=*MailDelay;"});
    EXPECT_TRUE(flags.SaatGerekli);
    EXPECT_TRUE(errors.empty()) << errorTexts().join('\n').toStdString();
}

TEST_F(TextKinds, MailNewerFamilyTwoElementsOneCountdown)
{
    const QString subject(300, QLatin1Char('s'));
    // A message without references still needs an argument for the call, and SB[0] is passed for
    // it. The format has no placeholder, so the value is not printed.
    textEl(1, 72, {}, mail("a@b", subject, "no values"));
    textEl(2, 72, {}, mail(QString::fromUtf8("ğ@b"), "x", "v MI[1]"));
    family(550);
    const QStringList first = then(1);
    // A 300-byte subject: both length bytes (44, 1).
    EXPECT_TRUE(first.contains(" REMXBuffer[6] = 44;"));
    EXPECT_TRUE(first.contains(" REMXBuffer[7] = 1;"));
    // The message length follows 1 + 2 + 3 + 2 + 300 = 308 bytes, and the text starts two bytes
    // later at 310.
    EXPECT_TRUE(first.contains("int s = LIB_SNPRINTF(REMXBuffer + 308 + 2 , 1024 - (308+2), REMXFrmt,SB[0]);"));
    EXPECT_EQ(first.mid(first.size() - 10),
              (QStringList{" REMXBuffer[309]=(s >> 8) & 0xFF;", " if (!MailDelay)", " {", "  REMXSize = 310 + s;",
                           "  params[0] = (I32)REMXBuffer;", "  params[1] = (I32)REMXSize;",
                           "  DRV_IOCTL(remx, IOCTL_REMX_POSTMAIL, params);", " MailDelay=30000;", " }",
                           " SI[40]=MailDelay;"}));
    const QStringList second = then(2);
    // "ğ" is two bytes: the recipient is 4 bytes long.
    EXPECT_TRUE(second.contains(" REMXBuffer[1] = 4;"));
    EXPECT_TRUE(second.contains(" REMXBuffer[3] = 196;"));
    EXPECT_TRUE(second.contains("int s = LIB_SNPRINTF(REMXBuffer + 10 + 2 , 1024 - (10+2), REMXFrmt,MI[1]);"));
    // Both elements have been compiled by now, yet the decrement stands here once. A second copy
    // would run the shared delay down twice as fast.
    EXPECT_EQ(lists.mailCountdown, (QStringList{" if (MailDelay)", "  MailDelay--;", " SI[40]=MailDelay;"}));
    EXPECT_TRUE(errors.empty()) << errorTexts().join('\n').toStdString();
}

TEST_F(TextKinds, MailFaultsAndOtherRevisions)
{
    textEl(1, 72, {}, mail("a@b", "", "x"));
    textEl(2, 72, {}, mail("a@b", "s", "MF[1]"));
    // The limit counts bytes, not characters: 250 letters of two bytes and 20 of one make 520
    // bytes from only 270 characters.
    textEl(3, 72, {}, mail("a@b", "s", QString(250, QChar(0x011F)) + QString(20, 'x'))); // 520 bytes of format
    // The header alone would take 1 + 2 + 500 + 2 + 520 = 1025 bytes, one more than the buffer,
    // before any message text.
    textEl(4, 72, {}, mail(QString(500, 'r'), QString(520, 's'), "x"));                      // header past 1024
    textEl(5, 72, {}, {});
    textEl(7, 72, {}, mail("a@b", "", "MF[1]")); // a formatting fault and an empty subject
    family(280);
    for (int KId : {1, 2, 3, 4, 5, 7})
        EXPECT_TRUE(then(KId).isEmpty()) << KId;
    // Element 7 has two faults and reports both, the formatting fault first. Elsewhere one element
    // gives one entry, and a missing text counts like an empty subject.
    EXPECT_EQ(errorTexts(), (QStringList{"2:1:" + text(441), "2:2:" + text(893), "2:3:" + text(3152),
                                         "2:4:" + text(3152), "2:5:" + text(441), "2:7:" + text(893),
                                         "2:7:" + text(441)}));
    // A refused mail must leave no trace: neither the flag nor any main code may be set by the six
    // elements above.
    EXPECT_FALSE(flags.SaatGerekli);
    EXPECT_TRUE(lists.mainCode.isEmpty());

    textEl(6, 72, {}, mail("a@b", "s", "m"));
    family(250);
    EXPECT_TRUE(then(6).isEmpty());
    // Revision 250 writes no lines for a valid mail but still raises the flag, so an empty result
    // does not mean that the element had no effect.
    EXPECT_TRUE(flags.SaatGerekli);
    family(777);
    EXPECT_TRUE(then(6).isEmpty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(TextKinds, CMacroOneEntryInEveryBuild)
{
    // The macro text stays one entry with its line breaks inside, and CR LF becomes LF. The
    // closing brace is an entry of its own, so a comment at the end of the text cannot swallow it.
    textEl(1, 75, {par("MI", "1023")}, {{1, "MI[3] = f();\r\nMI[4] = 1;\r\n/* end */"}});
    textEl(2, 75, {}, {});
    for (const int revision : {280, 550, 777, 250}) {
        family(revision);
        EXPECT_EQ(then(1), (QStringList{"   if (1){", "MI[3] = f();\nMI[4] = 1;\n/* end */", "   }"})) << revision;
        EXPECT_EQ(then(2), (QStringList{"   if (1){", "", "   }"}));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(TextKinds, CMacroNeverMergedNorCleaned)
{
    // All three statements have the same condition, which would make them candidates for merging.
    // The macro assigns MB[1], the operand that condition reads: if g returns 0, the third
    // statement has to test the new value and must not set MI[2].
    const QStringList program = {compiler::kOptimizeStart, " ", "if ((MB[1])&&( 1 ))", "{", " MI[1]=1;", "}", "else",
                                 "{", "};", " ", "if ((MB[1])&&( 1 ))", "{", "   if (1){", "  MB[1] = g();", "   }",
                                 "}", "else", "{", "};", " ", "if ((MB[1])&&( 1 ))", "{", " MI[2]=1;", "}", "else",
                                 "{", "};", compiler::kConstantSection};
    // The pattern is anchored to the start of the entry, so the indented if (1) of the macro is
    // not counted among the three.
    const QStringList out = compiler::Coptimize(program);
    // Three statements stay: the macro's is merged with neither neighbour.
    EXPECT_EQ(out.filter(QRegularExpression("^if ")).size(), 3) << out.join('\n').toStdString();
    EXPECT_TRUE(out.contains("  MB[1] = g();"));
}

TEST_F(TextKinds, BlockSendPerFamilyAndRevision)
{
    // The parameters are the byte count, the first operand and the port, where 1 selects RS232 and
    // 2 RS485. Port 3 is there to be refused.
    el(1, 79, {par("#", "10"), par("MW", "4"), par("#", "2")});
    el(2, 79, {par("MI", "1"), par("MB", "7"), par("#", "1")});
    el(3, 79, {par("#", "10"), par("MW", "4"), par("#", "3")});
    family(280);
    // A constant count is written as it is; only a count read from an operand gets the run-time
    // bounds.
    EXPECT_EQ(then(1), (QStringList{" {", "RS485_WRITE(&MW[4],10);", " }"}));
    // A count from an operand is bounded to the bytes from MB 7 to the end of its area.
    EXPECT_EQ(then(2), (QStringList{" {", "RS232_WRITE(&MB[7],((MI[1]) < 0 ? 0 : (MI[1]) > 1017 ? 1017 : (MI[1])));", " }"}));
    family(273);
    EXPECT_EQ(then(1), (QStringList{" {", "osapi->RS485->Send(&MW[4],10);", " }"}));
    EXPECT_EQ(then(2), (QStringList{" {", "osapi->RS232->Send(&MB[7],((MI[1]) < 0 ? 0 : (MI[1]) > 1017 ? 1017 : (MI[1])));", " }"}));
    EXPECT_TRUE(then(3).isEmpty());
    EXPECT_EQ(errorTexts(), QStringList{"2:3:" + text(3153)});
    family(550);
    EXPECT_EQ(then(1), (QStringList{" params[0] = (I32)2;", " params[1] = (I32)&MW[4];", " params[2] = (I32)10;",
                                    " DRV_IOCTL(com, IOCTL_COM_ASCIIWRITE, params);"}));
    family(777);
    EXPECT_TRUE(then(1).isEmpty());
    family(400);
    EXPECT_TRUE(then(1).isEmpty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(TextKinds, SerialMessageSendsTheBytesTheCodePageLeavesUnassigned)
{
    // The editor keeps those bytes as the control characters of their own value.
    QString line = QStringLiteral("A");
    // With the A these seven bytes fill the eight columns exactly, so the expected string has no
    // padding.
    for (char16_t b : {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E})
        line += QChar(b);
    textEl(1, 80, {par("#", "8"), par("MI", "7"), par("#", "1")}, {{1, line}}, {}, {});
    family(280);
    const QStringList lines = then(1);
    // The string table is the third line, after the brace and the buffer, and the size must be
    // checked before it is indexed.
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines[2], "static const char *const Satrlar[] = {\"\", \"A\\201\\215\\216\\217\\220\\235\\236\"};");
    // Octal 077 is the question mark, the usual replacement for a character that cannot be
    // converted.
    EXPECT_FALSE(lines[2].contains(QStringLiteral("\\077")));
}

TEST_F(TextKinds, SerialMessageBlock)
{
    // P1 the columns, P2 the line operand, P3 the port.
    textEl(1, 80, {par("#", "20"), par("MI", "7"), par("#", "1")},
           {{1, QString::fromUtf8("A%\"?\\\rğ")}, {2, "second"}},
           {variable(0, "MB", "3", 1, 10, 3, 1), variable(1, "MI", "4", 2, 1, 5, 2), variable(2, "MW", "5", 2, 8, 7, 3)},
           {format(1, 0, 0, "OFF"), format(1, 1, 0, "ON"), format(2, 0, 0, "01221"), format(3, 0, 1, "IDLE"),
            format(3, 0, 2, "RUNNING")});
    family(280);
    const QStringList lines = then(1);
    // Each line is padded to 20 columns, counted after conversion: the first has 7 characters, so
    // 13 spaces follow. The percent sign is doubled since the line is used as a format. The empty
    // entry 0 lets MI[7] index the table from 1. Columns also count from 1, so column 10 becomes
    // offset 9. The buffer has 21 bytes for the terminator, but only 20 are sent.
    const QStringList expected = {
        " {",
        "char StrGonder[21];",
        "static const char *const Satrlar[] = {\"\", \"A%%\\042\\077\\134\\015\\360             \", \"second              \"};",
        "static const char *const Liste3[] = {\"IDLE\", \"RUNNING\"};",
        "if ((MI[7]) >= 1 && (MI[7]) <= 2 && Satrlar[MI[7]])",
        "{",
        "osapi->snprintf(StrGonder,21, Satrlar[MI[7]]);",
        "if ((MI[7]) == 1)",
        "{",
        "plc_field_text(StrGonder + 9, 3, (MB[3]) ? \"ON\" : \"OFF\");",
        "}",
        "if ((MI[7]) == 2)",
        "{",
        "plc_field_number(StrGonder + 0, 5, (int32_t)(MI[4]), \"01221\");",
        "plc_field_list(StrGonder + 7, 7, (int32_t)(MW[5]), 2, Liste3);",
        "}",
        "osapi->RS232->Send(&StrGonder, 20);",
        "}",
        " }"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(errors.empty()) << errorTexts().join('\n').toStdString();

    family(777);
    EXPECT_TRUE(then(1).isEmpty());
    EXPECT_TRUE(errors.empty());
    // The newer family has no message table: refused like every kind without its code.
    family(550);
    EXPECT_TRUE(then(1).isEmpty());
    EXPECT_EQ(errorTexts(), QStringList{"2:1:" + text(3110)});
}

TEST_F(TextKinds, SerialMessageRefusals)
{
    textEl(1, 80, {par("#", "20"), par("MI", "7"), par("#", "3")}, {});
    textEl(2, 80, {par("#", "251"), par("MI", "7"), par("#", "1")}, {});
    textEl(3, 80, {par("#", "0"), par("MI", "7"), par("#", "2")}, {});
    // The number format contains a letter, which is refused with 3155; the digits-only 01221 of
    // the test above is accepted.
    textEl(4, 80, {par("#", "10"), par("MI", "7"), par("#", "2")}, {{1, "x"}}, {variable(1, "MI", "4", 1, 1, 5, 1)},
           {format(1, 0, 0, "0x221")});
    textEl(5, 80, {par("#", "10"), par("MI", "7"), par("#", "2")}, {{1, "x"}}, {variable(0, "MB", "5000", 1, 1, 3, 1)});
    family(280);
    for (int KId = 1; KId <= 5; ++KId)
        EXPECT_TRUE(then(KId).isEmpty()) << KId;
    // One error per element: a port other than 1 or 2, a width of 251, a width of 0, the bad
    // number format, and an operand number past its area.
    EXPECT_EQ(errorTexts(), (QStringList{"2:1:" + text(3153), "2:2:" + text(3154), "2:3:" + text(3154),
                                         "2:4:" + text(3155), "2:5:" + text(604)}));
}

} // namespace
