// The e-mail, C macro and serial message editors on a real project: the rows they create,
// what OK and Cancel store, the limits that keep a dialog open, the colouring and counts, the
// message table's editing rules and the message variables' rows and counters.

#include "InsertionFixture.h"
#include "core/CodePage1254.h"
#include "core/HexText.h"
#include "ladder/Clipboard.h"
#include "ladder/HelpPanel.h"
#include "ladder/InstructionTexts.h"
#include "ladder/MessageStore.h"
#include "ladder/MessageTable.h"
#include "ladder/Tfrm_EmailSend.h"
#include "ladder/Tfrm_Formul.h"
#include "ladder/Tfrm_message.h"

#include <QAction>
#include <QComboBox>
#include <QToolBar>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

using ladder::EmailEditor;
using ladder::MessageTable;
using ladder::TSCDKontak;

namespace {

// Each test makes one element, hands it to an editor and reads the tables afterwards through these
// helpers, so it is the stored rows that are checked and not just the dialog's own state.
class InstructionEditorTest : public testsupport::InsertionTest {
protected:
    // The rows are created first and the reload builds the shape from them. The cast gives null if
    // the shape is missing or of another class, so callers assert it. Rows count from 0 here: row
    // 1 lies at 120.
    TSCDKontak* element(int kid, int row = 0)
    {
        const int KId = dm->YeniKyt(mainKey, 0, kid, 104, 18 + 102 * row);
        EXPECT_TRUE(reload());
        return dynamic_cast<TSCDKontak*>(shapeOfKId(0, KId));
    }
    // "USED:DESCRIPTION" of the element's text rows, in storage order; NULL OPR shows as "NULL".
    QStringList textRows(int KId, int adres = 99999)
    {
        // USED does not count uses in these rows: it numbers an element's texts, as 1, 2 and 3 for
        // the e-mail or the line number for a message. Ordering by rowid makes a row inserted
        // twice or out of turn show up.
        db::Query q(dm->D1, QStringLiteral("SELECT OPR, USED, DESCRIPTION FROM OPRDESCLISTE WHERE ADRES = ? "
                                           "AND OPRTIPID = ? ORDER BY rowid"));
        q.open({adres, KId});
        QStringList out;
        for (const db::Row& r : q.rows())
            out << (r.isNull(QStringLiteral("OPR")) ? QStringLiteral("NULL:") : QString())
                       + r.asString(QStringLiteral("USED")) + QLatin1Char(':') + r.asString(QStringLiteral("DESCRIPTION"));
        return out;
    }
    // Reads the usage count from the first row of the operand under CPUMODEL '1'. A row whose USED
    // is NULL reads as 0.
    int counter(const QString& area, int address)
    {
        return count(QStringLiteral("SELECT coalesce(USED, 0) FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND OPR = ? "
                                    "AND ADRES = ? ORDER BY rowid LIMIT 1"),
                     {area, address});
    }
};

// ---- e-mail -----------------------------------------------------------------------------------

TEST(EmailEditorRules, RoomAndLimits)
{
    // Two limits apply to the stored text with its line ends, and the tighter one counts: 251
    // minus the characters, and 255 minus the UTF-8 bytes. 248 letters give 1 by characters; 126
    // two-byte letters are 252 + 2 = 254 bytes and give 1 by bytes. An empty text gets no line
    // end, hence 251.
    EXPECT_EQ(EmailEditor::karhesapla(QString(248, 'a')), 1);   // 248 + CR LF = 250 characters
    EXPECT_EQ(EmailEditor::karhesapla(QString(249, 'a')), 0);   // 251 characters: not "4 left"
    EXPECT_EQ(EmailEditor::karhesapla(QString()), 251);
    EXPECT_EQ(EmailEditor::karhesapla(QString(126, QChar(0x011F))), 1); // 254 bytes in 128 characters
    EXPECT_EQ(EmailEditor::karhesapla(QString(100, QChar(0x011F))), 53); // two bytes each: 202 bytes
    struct Case {
        QString text;
        bool fits;
    };
    // A line break costs two characters and so does the end of the text: 100 + 2 + 146 + 2 = 250,
    // which just fits.
    const Case cases[] = {
        {QString(248, 'a'), true},                          // 250 characters stored
        {QString(249, 'a'), false},                         // 251: the row would cut it
        {QString(100, 'a') + "\n" + QString(146, 'b'), true},
        {QString(126, QChar(0x011F)), true},                // 254 bytes
        {QString(127, QChar(0x011F)), false},               // 256 bytes
    };
    // The count shown and the decision must agree: a text fits exactly when at least 1 is left.
    // For 127 two-byte letters the count is 255 - 256 = -1.
    for (const Case& c : cases) {
        EXPECT_EQ(EmailEditor::messageFits(c.text), c.fits) << c.text.size();
        EXPECT_EQ(EmailEditor::karhesapla(c.text) >= 1, c.fits) << c.text.size();
    }
}

// The first span resets the whole text to black, so the ones after it are laid over it. Area codes
// come next, then the bracket contents: 12 is a number and green, x is not and red.
TEST(EmailEditorRules, ColourSpans)
{
    const auto spans = EmailEditor::spans(QStringLiteral("Level MI[12] and MW[x]"));
    const QColor black(Qt::black), green(Qt::darkGreen), red(Qt::red);
    const std::vector<ladder::TextSpan> expected = {
        {0, 22, false, black}, {6, 2, true, black}, {17, 2, true, black}, {9, 2, true, green}, {20, 1, true, red}};
    EXPECT_EQ(spans, expected);
    // A code or a bracket at position 0 is not coloured.
    const auto start = EmailEditor::spans(QStringLiteral("MI[3]"));
    // The code at position 0 is skipped, but its address is still coloured, since that bracket
    // stands at position 2.
    EXPECT_EQ(start, (std::vector<ladder::TextSpan>{{0, 5, false, black}, {3, 1, true, green}}));
}

// The three text rows come into being with prepare and not with OK, so even a cancelled first
// visit leaves them. A later prepare has to find them again and not add three more.
TEST_F(InstructionEditorTest, EmailRowsOkCancelAndLimits)
{
    TSCDKontak* e = element(72);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ParSayisi(), 0); // the shipped catalogue gives the e-mail no boxes
    ladder::Tfrm_EmailSend form(*dm, prompts);
    form.prepare(*e);
    EXPECT_EQ(textRows(e->KId), (QStringList{"1:", "2:", "3:"}));
    EXPECT_EQ(form.recipientEdit()->maxLength(), 250);
    EXPECT_EQ(form.countLabel()->text(), text(777) + "251)"); // the row keeps 250 characters
    form.reject();
    form.prepare(*e);
    EXPECT_EQ(textRows(e->KId).size(), 3); // created once only

    form.recipientEdit()->setText("a@b.c");
    form.subjectEdit()->setText(QString::fromUtf8("Sıcaklık"));
    form.messageEdit()->setPlainText("Level MI[12]\nend");
    // "Level MI[12]" has 12 characters and "end" has 3; with two for each line end that makes 19,
    // and 251 - 19 = 232.
    EXPECT_EQ(form.countLabel()->text(), text(777) + "232)"); // 19 characters with the line ends
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Every line is stored with CR LF, the last one too. Reading the text back must drop that
    // final line end, or each opening would add an empty line.
    EXPECT_EQ(textRows(e->KId), (QStringList{"1:a@b.c", QString::fromUtf8("2:Sıcaklık"), "3:Level MI[12]\r\nend\r\n"}));
    EXPECT_TRUE(state.projectModified);

    // Reopening shows the stored texts without an extra line.
    form.prepare(*e);
    EXPECT_EQ(form.messageEdit()->toPlainText(), "Level MI[12]\nend");

    // Over the limit: the dialog stays open, nothing is written.
    form.setResult(0);
    // The result is reset just above because the earlier accept left it at Accepted, which would
    // hide whether this one was refused. 127 two-byte letters exceed the byte limit, though they
    // are only 129 characters.
    form.messageEdit()->setPlainText(QString(127, QChar(0x011F)));
    prompts.expectMessage(text(3150));
    form.accept();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(textRows(e->KId).last(), "3:Level MI[12]\r\nend\r\n");
    // The refused text stays in the dialog for the user to shorten; the stored row still holds the
    // previous message.
    EXPECT_EQ(form.messageEdit()->toPlainText(), QString(127, QChar(0x011F)));
    form.reject();
}

// The box is set up on the shape and in the table under the same pid, 4242. Preparing the editor
// must change both to the placeholder MI 1023, the operand Find leaves out for an e-mail;
// correcting one side would leave canvas and table apart.
TEST_F(InstructionEditorTest, OlderBoxesForcedToThePlaceholder)
{
    TSCDKontak* e = element(72);
    ASSERT_TRUE(e);
    // An older project's e-mail element with one box.
    e->setParSayisi(1);
    e->box(0).pid = 4242;
    e->box(0).Opr = QStringLiteral("MW");
    e->box(0).AdresStr = QStringLiteral("5");
    dm->D1.insert(QStringLiteral("KontakParList"), {"KeyKontId", "KeyprmtId", "Opr", "AdresStr", "Oprid"},
                  {e->KId, 4242, QString("MW"), QString("5"), 11});
    ladder::Tfrm_EmailSend form(*dm, prompts);
    form.prepare(*e);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId = ? AND Opr = 'MI' AND "
                                   "AdresStr = '1023' AND Oprid = 7"),
                    {e->KId}),
              1);
    EXPECT_EQ(e->box(0).Opr, QStringLiteral("MI"));
    form.reject();
}

// ---- C macro ----------------------------------------------------------------------------------

TEST(CMacroRules, CountAndHighlighting)
{
    // The macro's room starts at 250, one less than the e-mail's. Two lines of ten cost 10 + 2 +
    // 10 + 2 = 24 and leave 226; 249 characters with their line end are 251 and give -1.
    EXPECT_EQ(ladder::CMacroEditor::count(QString(10, 'a') + "\n" + QString(10, 'b')), 226);
    EXPECT_EQ(ladder::CMacroEditor::count(QString()), 250);
    EXPECT_EQ(ladder::CMacroEditor::count(QString(249, 'x')), -1);

    // The comment opens in the first line and closes in the second. The state of a block carries
    // that over: 1 means a comment is still open at its end, 0 that none is.
    QTextDocument doc(QStringLiteral("int a; /* one\ntwo */ b = 1;\nc;"));
    ladder::CHighlighter h(&doc);
    // A highlighter newly put on a document does its first pass later, from the event loop. The
    // test runs no loop, so the pass is made here.
    h.rehighlight();
    const QTextBlock first = doc.firstBlock(), second = first.next(), third = second.next();
    EXPECT_EQ(first.userState(), 1);
    EXPECT_EQ(second.userState(), 0);
    EXPECT_EQ(third.userState(), 0);
    // The colours are not in the text but in the formats of the block's layout, so the lambda
    // searches those for an italic range that covers the position.
    auto commented = [&](const QTextBlock& b, int position) {
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            if (position >= r.start && position < r.start + r.length && r.format.fontItalic())
                return true;
        return false;
    };
    EXPECT_FALSE(commented(first, 0));
    EXPECT_TRUE(commented(first, 8));
    EXPECT_TRUE(commented(second, 0));
    EXPECT_TRUE(commented(second, 4));
    // In the second line the closing mark takes positions 4 and 5, and position 7 is the b behind
    // it, where normal formatting must resume.
    EXPECT_FALSE(commented(second, 7));
}

// The macro has a single text row, made by prepare like those of the e-mail. Cancel leaves that
// row unchanged but not the project flag, which typing has already set.
TEST_F(InstructionEditorTest, CMacroRowsOkCancelAndLimit)
{
    TSCDKontak* e = element(75);
    ASSERT_TRUE(e);
    ladder::Tfrm_Formul form(*dm, prompts);
    form.prepare(*e);
    EXPECT_EQ(form.windowTitle(), "C Macro");
    EXPECT_EQ(textRows(e->KId), QStringList{"1:"});
    EXPECT_EQ(form.countLabel()->text(), text(776) + "250");
    EXPECT_EQ(form.editor()->lineWrapMode(), QPlainTextEdit::NoWrap);

    state.projectModified = false;
    // Shown first because the characters are sent to the editor as real key events and not set as
    // its text.
    form.show();
    QTest::keyClicks(form.editor(), "MI[3]=1;");
    form.reject();
    EXPECT_TRUE(state.projectModified);
    EXPECT_EQ(textRows(e->KId), QStringList{"1:"});

    form.prepare(*e);
    form.editor()->setPlainText(QString(10, 'a') + "\n" + QString(10, 'b'));
    EXPECT_EQ(form.countLabel()->text(), text(776) + "226");
    form.accept();
    EXPECT_EQ(textRows(e->KId), QStringList{"1:" + QString(10, 'a') + "\r\n" + QString(10, 'b') + "\r\n"});
    form.prepare(*e);
    EXPECT_EQ(form.editor()->toPlainText(), QString(10, 'a') + "\n" + QString(10, 'b'));

    form.setResult(0);
    // 249 characters look short enough for 250, but the line end brings them to 251.
    form.editor()->setPlainText(QString(249, 'x'));
    prompts.expectMessage(text(3151));
    form.accept();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(textRows(e->KId).size(), 1);
    EXPECT_TRUE(textRows(e->KId).first().startsWith("1:aaaaaaaaaa"));
    form.reject();
}

TEST(StoredText, CrLfRoundTrip)
{
    // Each line gets its CR LF, while an empty text stays empty. On the way back exactly one final
    // line end is removed, so "a" followed by two of them keeps one: an empty last line the user
    // typed is not lost.
    EXPECT_EQ(ladder::toStoredText("a\nb"), "a\r\nb\r\n");
    EXPECT_EQ(ladder::toStoredText(""), "");
    EXPECT_EQ(ladder::fromStoredText("a\r\nb\r\n"), "a\nb");
    EXPECT_EQ(ladder::fromStoredText("a\r\n\r\n"), "a\n");
    EXPECT_EQ(ladder::fromStoredText(ladder::toStoredText("x\n\ny")), "x\n\ny");
}

TEST(HelpPanel, PlacedBesideAndCentred)
{
    // Dialog, gap and panel are centred as one block: 400 + 10 + 200 = 610, and (1000 - 610) / 2 =
    // 195. The height is that of the taller one, the panel: (800 - 320) / 2 = 240 for both.
    const ladder::HelpPanelPlacement p = ladder::helpPanelPlacement(QSize(400, 300), QSize(200, 320), QRect(0, 0, 1000, 800));
    EXPECT_EQ(p.dialog, QPoint(195, 240));
    EXPECT_EQ(p.panel, QPoint(605, 240)); // 10 px right of the dialog
}

// ---- the message table ------------------------------------------------------------------------

QString row(const MessageTable& t, int line)
{
    // Writes a line so that the kinds of cell can be told apart: "." is an empty cell, a blank is
    // a cell holding a blank, and text longer than one character stands in angle brackets, such as
    // a code <0D> or a variable <01  _>.
    QString out;
    for (int c = 1; c <= t.columnCount(); ++c) {
        const QString cell = t.cell(line, c);
        out += cell.isEmpty() ? QStringLiteral(".") : cell.size() == 1 ? cell : QLatin1Char('<') + cell + QLatin1Char('>');
    }
    return out;
}

TEST(MessageTableRules, TypingDeletingAndColumns)
{
    MessageTable t;
    // Nothing stored and no column count still gives something to type in: one line of ten empty
    // cells, which are saved as blanks.
    t.load({}, 0);
    EXPECT_EQ(t.lineCount(), 1);
    EXPECT_EQ(t.columnCount(), 10);
    EXPECT_EQ(t.storedLines(), QStringList{QString(10, ' ')});

    struct Case {
        const char* start;  // the line (10 columns), "." for empty
        int column;
        bool overwrite;
        const char* keys;   // characters; '<' Backspace, '>' Delete
        const char* result;
        int caret;
    };
    // Backspace and Delete both take out the cell at the caret and pull the rest left; Backspace
    // then also moves the caret back, but not before column 1. In column 10 the caret cannot
    // advance, so after X and Y only the Y is left.
    const Case cases[] = {
        {"..........", 1, false, "AB", "AB........", 3},
        {"..........", 1, true, "AB", "AB........", 3},
        {"ABC.......", 1, false, "X", "XABC......", 2},
        {"ABC.......", 1, true, "X", "XBC.......", 2},
        {"ABCDEFGHIJ", 1, false, "X", "XABCDEFGHI", 2},   // the last cell drops
        {"ABC.......", 10, false, "XY", "ABC......Y", 10}, // the last column stays
        {"ABC.......", 3, false, "<", "AB........", 2},
        {"ABC.......", 1, false, "<", "BC........", 1},    // never into the number column
        {"ABC.......", 2, false, ">", "AC........", 2},
    };
    for (const Case& c : cases) {
        QStringList line{QString::fromLatin1(c.start).replace('.', ' ')};
        t.load(line, 10);
        // Loaded blanks are real characters in their cells. They are emptied here so that each
        // case starts with the empty cells its dots stand for.
        for (int k = 1; k <= 10; ++k)
            if (t.cell(1, k) == " ")
                t.setCell(1, k, QString());
        t.column = c.column;
        t.overwrite = c.overwrite;
        for (const char* k = c.keys; *k; ++k) {
            if (*k == '<')
                t.backspace();
            else if (*k == '>')
                t.deleteKey();
            else
                t.type(QLatin1Char(*k));
        }
        EXPECT_EQ(row(t, 1), QString::fromLatin1(c.result)) << c.start << " " << c.keys;
        EXPECT_EQ(t.column, c.caret) << c.start << " " << c.keys;
    }

    // A variable in the last cell: insert mode does not shift; keys on a variable cell.
    t.load({"AB"}, 5);
    // The numbers are variable, line, column and width, so the variable fills cells 4 and 5, up to
    // the last column.
    t.drawVariables({{1, 1, 4, 2}});
    EXPECT_EQ(row(t, 1), "AB.<01  _><01  _>");
    t.column = 1;
    // Shifting would push part of the variable off the line, so the X replaces the A although
    // insert mode is on.
    t.type('X');
    EXPECT_EQ(row(t, 1), "XB.<01  _><01  _>");
    t.column = 4;
    EXPECT_FALSE(t.type('Y'));
    // On a variable cell the two keys change nothing themselves: they return the variable's
    // number, which lets the editor ask before deleting it.
    EXPECT_EQ(t.backspace(), 1);
    EXPECT_EQ(t.deleteKey(), 1);
    EXPECT_FALSE(t.removeColumn()); // a variable reaches the last column
    // With an eleventh column the variable no longer touches the edge, so the column just added
    // can be taken away again.
    EXPECT_TRUE(t.addColumn());
    EXPECT_TRUE(t.removeColumn());
    EXPECT_EQ(t.variablePositions().value(1), std::make_pair(1, 4));
    EXPECT_EQ(t.Startver(1, 1), 4);
    EXPECT_EQ(t.Startver(2, 1), 0);
    // A character outside code page 1254 is refused.
    t.column = 2;
    // The text is stored in code page 1254, so a character it lacks could not be kept. The ğ is in
    // it and is accepted.
    EXPECT_FALSE(t.type(QChar(0x4E2D)));
    EXPECT_TRUE(t.type(QChar(0x011F))); // ğ

    // Columns stop at 250, lines at 99; one line always stays.
    t.load({QString(250, 'a')}, 250);
    EXPECT_FALSE(t.addColumn());
    EXPECT_EQ(t.columnCount(), 250);
    EXPECT_FALSE(t.deleteLine());
    // 98 insertions on top of the first line make 99, and the next one must fail.
    for (int i = 1; i < 99; ++i)
        EXPECT_TRUE(t.insertLine());
    EXPECT_FALSE(t.insertLine());
}

// A control character has no glyph, so its cell shows two hex digits while the stored line holds
// the character itself. The two forms must convert into each other without loss.
TEST(MessageTableRules, SpecialCharactersCopyAndStoring)
{
    MessageTable t;
    t.load({QStringLiteral("AB")}, 6);
    t.column = 3;
    EXPECT_TRUE(t.setSpecial(13));
    EXPECT_EQ(t.cell(1, 3), "0D");
    // 0 and 256 are the values just outside the accepted range of 1 to 255.
    EXPECT_FALSE(t.setSpecial(0));
    EXPECT_FALSE(t.setSpecial(256));
    t.column = 4;
    EXPECT_TRUE(t.setSpecial(0xFE));
    EXPECT_EQ(t.cell(1, 4), QString(QChar(0x015F))); // ş in code page 1254
    // Two letters, the CR, the ş and two blanks make up the six columns: the code 0D takes two
    // characters in its cell but one in the stored line.
    EXPECT_EQ(t.storedLines(), QStringList{QStringLiteral("AB\r") + QChar(0x015F) + "  "});
    // Reloading shows the control character as its code again.
    MessageTable again;
    again.load(t.storedLines(), 6);
    EXPECT_EQ(again.cell(1, 3), "0D");

    // Paste after clear pastes what was last copied.
    t.copy(1, 2);
    // Clearing must not touch the copy buffer. The paste after it puts A and B into cells 5 and 6,
    // and cell 1 stays empty.
    t.clear(1, 2);
    EXPECT_EQ(t.copyBuffer(), (QStringList{"A", "B"}));
    t.column = 5;
    t.paste();
    EXPECT_EQ(t.cell(1, 5), "A");
    EXPECT_EQ(t.cell(1, 6), "B");
    EXPECT_EQ(t.cell(1, 1), "");

    // A variable cell, or a pasted copy of one, is stored as a blank.
    EXPECT_EQ(core::hextointd("01  _") & 0xFF, 0u);
    // The text of a variable cell is longer than one character, as a code's is, but it must not be
    // read as hex: it becomes a blank and not a character with the value 0.
    EXPECT_EQ(MessageTable::storedCharacter("01  _"), QLatin1Char(' '));
    EXPECT_EQ(MessageTable::storedCharacter("1F"), QChar(31));
    EXPECT_EQ(MessageTable::storedCharacter(""), QLatin1Char(' '));
}

TEST(MessageTableRules, BytesWithoutACharacterKeepTheirCode)
{
    // The code page has no character for these bytes: the cell shows the code, the stored
    // line keeps the byte and the controller gets it, never "?".
    for (int code : {129, 141, 142, 143, 144, 157, 158}) {
        // Each byte goes full circle: entered as a number, shown as its hex code, stored, turned
        // back into the byte for the controller, then loaded into a second table that must show
        // and store the same.
        MessageTable t;
        t.load({QStringLiteral("   ")}, 3);
        t.column = 2;
        ASSERT_TRUE(t.setSpecial(code)) << code;
        EXPECT_EQ(t.cell(1, 2), QString::number(code, 16).toUpper()) << code;
        const QString stored = t.storedLines().value(0);
        ASSERT_EQ(stored.size(), 3);
        EXPECT_EQ(core::toCp1254(stored[1]), std::optional<unsigned char>(static_cast<unsigned char>(code))) << code;
        MessageTable again;
        again.load(t.storedLines(), 3);
        EXPECT_EQ(again.cell(1, 2), t.cell(1, 2)) << code;
        EXPECT_EQ(again.storedLines(), t.storedLines()) << code;
    }
    // Their neighbours are characters of the code page and stay characters.
    MessageTable t;
    t.load({}, 2);
    // 128 lies right beside 129 but does have a character, the euro sign, so the cell shows that
    // and not "80".
    ASSERT_TRUE(t.setSpecial(128));
    EXPECT_EQ(t.cell(1, 1), QString(QChar(0x20AC)));
}

TEST(MessageTableRules, Widths)
{
    // The room for a text is that of the longest choice: OFF needs 3, RUNNING needs 7.
    EXPECT_EQ(ladder::bitTextWidth("OFF", "ON"), 3);
    EXPECT_EQ(ladder::textListWidth({"IDLE", "RUNNING"}), 7);
    struct Case {
        const char* code;
        int width;
    };
    // format, digits before, digits after, fill, sign
    const Case cases[] = {{"03000", 4}, {"03200", 7}, {"03202", 6}, {"05122", 7}, {"13002", 3}, {"03010", 4}};
    for (const Case& c : cases)
        EXPECT_EQ(ladder::numberWidth(c.code), c.width) << c.code;
}

// ---- message variables and the editor ---------------------------------------------------------

TEST_F(InstructionEditorTest, MessageVariablesRenumberAndCount)
{
    TSCDKontak* e = element(80);
    ASSERT_TRUE(e);
    ladder::MessageStore store(*dm, e->KId);
    // Only the fields set here matter to the tests: the area, the address as text and the Oprid
    // stored with it.
    auto operand = [](const char* area, const char* address, int id) {
        ladder::TOprData d;
        d.Opr = QString::fromLatin1(area);
        d.AdresStr = QString::fromLatin1(address);
        d.Oprid = id;
        return d;
    };
    ladder::MessageVariableFormat bit;
    bit.off = "OFF";
    bit.on = "ON";
    ladder::MessageVariableFormat list;
    list.entries = {"IDLE", "RUNNING", ""};
    ladder::MessageVariableFormat number;
    number.code = "03121";
    state.projectModified = false;
    // The arguments are number, kind, operand, line, column and format, and the result is the
    // width: 3 for OFF, 7 for RUNNING, and 6 for 03121, which is 3 + 1 digits, the point and the
    // sign.
    EXPECT_EQ(store.saveVariable(1, 0, operand("MB", "3", 5), 1, 1, bit), 3);
    EXPECT_EQ(store.saveVariable(2, 2, operand("MI", "4", 1), 1, 5, list), 7);
    EXPECT_EQ(store.saveVariable(3, 1, operand("MI", "4", 1), 2, 1, number), 6);
    EXPECT_TRUE(state.projectModified);
    EXPECT_EQ(counter("MB", 3), 1);
    // Two variables use MI 4, and each counts once.
    EXPECT_EQ(counter("MI", 4), 2);
    EXPECT_EQ(store.format(2).entries, (QStringList{"IDLE", "RUNNING", ""}));

    // Changing a variable's operand moves the counters.
    store.saveVariable(1, 0, operand("MB", "7", 5), 1, 1, bit);
    // Saving over an existing number must release its old operand, or MB 3 would keep a use that
    // no variable accounts for.
    EXPECT_EQ(counter("MB", 3), 0);
    EXPECT_EQ(counter("MB", 7), 1);

    state.projectModified = false;
    // Numbers have no gaps: after 1 is deleted, the list moves from 2 to 1 and the number from 3
    // to 2. Their kinds and formats must move with them.
    store.deleteVariable(1);
    EXPECT_TRUE(state.projectModified);
    const QList<ladder::MessageVariableRow> left = store.variables();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].number, 1);
    EXPECT_EQ(left[0].kind, 2);
    EXPECT_EQ(left[1].number, 2);
    EXPECT_EQ(left[1].kind, 1);
    EXPECT_EQ(store.format(1).entries, (QStringList{"IDLE", "RUNNING", ""}));
    EXPECT_EQ(store.format(2).code, "03121");
    // Format rows carry 5000 + number in CPUMODEL. With two variables left nothing may remain
    // under 5003, or a later third variable would find old formats.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM OPRDESCLISTE WHERE ADRES = 99998 AND OPRTIPID = ? AND "
                                   "CPUMODEL = '5003'"),
                    {e->KId}),
              0);
    // The counters equal a recount of the variables.
    EXPECT_EQ(counter("MB", 7), 0);
    EXPECT_EQ(counter("MI", 4), 2);
    // Variable rows are kept under the common KeyKontId 99999 with the element's KId in Adres, and
    // their KPageNo is also 5000 + number, so the highest is now 5002.
    EXPECT_EQ(count(QStringLiteral("SELECT KPageNo FROM KontakParList WHERE KeyKontId = 99999 AND Adres = ? "
                                   "ORDER BY KPageNo DESC LIMIT 1"),
                    {e->KId}),
              5002);

    // Deleting the element takes its variables' counts away as well.
    ladder::deleteShapeRows(*dm, e);
    // These rows are not linked to the element by KeyKontId as its boxes are, so deleting it has
    // to remove them and lower their counters separately.
    EXPECT_EQ(counter("MI", 4), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId = 99999")), 0);
}

TEST_F(InstructionEditorTest, MessageEditorStoresLinesAndBoxes)
{
    TSCDKontak* e = element(80);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->ParSayisi(), 3);
    // The callback asks for an operand. Forms below that choose no port, line or variable operand
    // are given an empty one.
    ladder::Tfrm_message form(*dm, prompts, [this](const ladder::TOprData& d) { return editing->InpBoxAc(d); });
    form.prepare(*e);
    EXPECT_EQ(form.table().lineCount(), 1);
    EXPECT_EQ(form.table().columnCount(), 10);
    EXPECT_EQ(form.modeLabel()->text(), text(3159));
    // The Insert key switches between the two modes and the label follows: 3159 for insert, 3160
    // for overwrite. The second press returns to insert.
    form.key(Qt::Key_Insert, {});
    EXPECT_EQ(form.modeLabel()->text(), text(3160));
    form.key(Qt::Key_Insert, {});

    // A variable in the middle; text after it survives a save and reload.
    ladder::MessageVariableFormat bit;
    bit.off = "OFF";
    bit.on = "ON";
    ladder::TOprData mb;
    mb.Opr = "MB";
    mb.AdresStr = "3";
    mb.Oprid = 5;
    // Stored directly and not through the open form, whose table therefore has to be refreshed by
    // the next call. At column 3 with width 3 the variable fills cells 3 to 5.
    ladder::MessageStore(*dm, e->KId).saveVariable(1, 0, mb, 1, 3, bit);
    form.nola();
    form.key(Qt::Key_Insert, {}); // overwrite
    for (const char* c : {"A", "B"})
        form.key(0, QString::fromLatin1(c));
    EXPECT_EQ(row(form.table(), 1), "AB<01  _><01  _><01  _>.....");
    EXPECT_EQ(form.table().column, 3);
    // The caret has arrived on the variable after A and B, and typing there must neither overwrite
    // nor shift anything.
    form.key(0, "X"); // nothing on a variable cell
    EXPECT_EQ(row(form.table(), 1), "AB<01  _><01  _><01  _>.....");
    form.table().column = 6;
    form.key(0, "Z");
    form.key(0, "Y");
    EXPECT_EQ(row(form.table(), 1), "AB<01  _><01  _><01  _>ZY...");
    // Inserting before the variable moves it, and its row follows at once.
    form.key(Qt::Key_Insert, {}); // insert
    form.table().column = 1;
    // The Q shifts the line by one, the variable included, and the last empty cell drops out.
    form.key(0, "Q");
    EXPECT_EQ(row(form.table(), 1), "QAB<01  _><01  _><01  _>ZY..");
    // The new place is the editor's until OK.
    EXPECT_EQ(ladder::MessageStore(*dm, e->KId).variable(1)->column, 3);
    // Until OK the new column 4 exists only in the form's places, while the table still says 3.
    // This is what lets Cancel restore the message.
    EXPECT_EQ(form.places().value(0).column, 4);
    // The answers are queued one at a time, each just before the call that opens its dialog.
    dialog.answer("#", "2");
    form.choosePort();
    dialog.answer("MW", "9");
    form.chooseLine();
    form.accept();
    EXPECT_EQ(ladder::MessageStore(*dm, e->KId).variable(1)->column, 4);
    // The variable's cells are saved as three blanks, so the text behind it keeps its column when
    // the message is loaded again.
    EXPECT_EQ(textRows(e->KId), QStringList{"1:QAB   ZY  "});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId = ? AND Opr = 'MW' AND AdresStr = '9'"),
                    {e->KId}),
              1);
    EXPECT_EQ(counter("MW", 9), 1);
    // The box nobody was asked about holds the constant 10, which here equals the ten columns of
    // the one line.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId = ? AND Opr = '#' AND AdresStr = '10'"),
                    {e->KId}),
              1);

    ladder::Tfrm_message again(*dm, prompts, {});
    again.prepare(*e);
    // The last two cells were empty before and are blanks now, because a saved line is filled up
    // to its full width.
    EXPECT_EQ(row(again.table(), 1), "QAB<01  _><01  _><01  _>ZY  ");
    EXPECT_EQ(again.portField()->text(), "2");
    EXPECT_EQ(again.lineField()->text(), "MW 9");

    // Backspace on the variable asks, then deletes it at once.
    again.table().column = 5;
    prompts.expectQuestion(QString::fromUtf8("Değişken silinecektir"), platform::Prompts::Answer::Yes);
    again.key(Qt::Key_Backspace, {});
    // Unlike a moved place, a deletion from the keyboard is written before OK: the row and the
    // counter are gone although the form is closed with reject.
    EXPECT_EQ(ladder::MessageStore(*dm, e->KId).variableCount(), 0);
    EXPECT_EQ(counter("MB", 3), 0);
    // The three cells are emptied and not closed up, so ZY stays in its columns.
    EXPECT_EQ(row(again.table(), 1), "QAB...ZY  ");
    again.reject();

    // The special character dialog.
    ladder::Tfrm_message third(*dm, prompts, {});
    third.prepare(*e);
    third.table().column = 1;
    prompts.expectInput(QString::fromUtf8("ASCII değerini giriniz"), QStringLiteral("13"));
    third.specialCharacter();
    EXPECT_EQ(third.table().cell(1, 1), "0D");
    // 300 lies outside 1 to 255, so the user is told and the cell is not set.
    prompts.expectInput(QString::fromUtf8("ASCII değerini giriniz"), QStringLiteral("300"));
    prompts.expectMessage(QString::fromUtf8("Değer 1..255 arasında olmalıdır!"));
    third.specialCharacter();
    third.reject();
}

} // namespace

namespace {

// A message of two lines with a bit-text variable on each, stored through the editor.
class MessageEditorTest : public InstructionEditorTest {
protected:
    // Set in SetUp; the tests in this class make no further reload, so the same element serves all
    // of them.
    TSCDKontak* e = nullptr;
    void SetUp() override
    {
        InstructionEditorTest::SetUp();
        e = element(80);
        ASSERT_TRUE(e);
        ladder::Tfrm_message form(*dm, prompts, {});
        form.prepare(*e);
        // Saving the form with a second line gives the message two lines, which the texts and
        // variables stored below then fill.
        form.insertLine();
        form.accept();
        ladder::MessageStore store(*dm, e->KId);
        store.storeLines({"AB   ZY   ", "CD        "});
        ladder::MessageVariableFormat bit;
        bit.off = "OFF";
        bit.on = "ON";
        store.saveVariable(1, 0, operand("MB", "3", 5), 1, 3, bit);
        // Two variables share MB 4 on the same line, so its counter starts at 2 and deletions can
        // be told from recounts.
        store.saveVariable(2, 0, operand("MB", "4", 5), 2, 4, bit);
        store.saveVariable(3, 0, operand("MB", "4", 5), 2, 8, bit);
    }
    static ladder::TOprData operand(const char* area, const char* address, int id)
    {
        ladder::TOprData d;
        d.Opr = QString::fromLatin1(area);
        d.AdresStr = QString::fromLatin1(address);
        d.Oprid = id;
        return d;
    }
    // "number:line/column/width" of every stored variable, with its format rows' place.
    QStringList stored()
    {
        QStringList out;
        for (const ladder::MessageVariableRow& v : ladder::MessageStore(*dm, e->KId).variables()) {
            const QString place = QStringLiteral("%1%2%3").arg(v.line, 2, 10, QLatin1Char('0')).arg(v.column, 3, 10, QLatin1Char('0')).arg(v.width, 3, 10, QLatin1Char('0'));
            // The rows are looked up by number and place together, so formats left behind at an
            // old place count as 0. A bit text has two, for OFF and ON, hence the "f2" in the
            // expectations.
            const int formats = count(QStringLiteral("SELECT count(*) FROM OPRDESCLISTE WHERE ADRES = 99998 AND OPRTIPID = ? "
                                                     "AND CPUMODEL = ? AND MODULIDSRT = ?"),
                                      {e->KId, QString::number(5000 + v.number), place});
            out << QStringLiteral("%1:%2/%3/%4 f%5").arg(v.number).arg(v.line).arg(v.column).arg(v.width).arg(formats);
        }
        return out;
    }
    // The usage counter of MB n equals the number of variables on it.
    void countersMatchVariables()
    {
        // Compares each counter with a fresh count of the variables, so a use added or released
        // twice shows up whatever the test did before.
        for (int address : {3, 4}) {
            int uses = 0;
            for (const ladder::MessageVariableRow& v : ladder::MessageStore(*dm, e->KId).variables())
                uses += v.area == "MB" && v.AdresStr == QString::number(address) ? 1 : 0;
            EXPECT_EQ(counter("MB", address), uses) << "MB " << address;
        }
    }
};

TEST_F(MessageEditorTest, CancelKeepsTheStoredMessageAndOkStoresThePlaces)
{
    const QStringList linesBefore = textRows(e->KId);
    const QStringList variablesBefore = stored();
    ASSERT_EQ(variablesBefore, (QStringList{"1:1/3/3 f2", "2:2/4/3 f2", "3:2/8/3 f2"}));
    // The cancelled pass comes first: it must leave the starting state untouched, and the second
    // pass then makes the same edits from there and confirms them.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        ladder::Tfrm_message form(*dm, prompts, {});
        form.prepare(*e);
        EXPECT_EQ(row(form.table(), 1), "AB<01  _><01  _><01  _>ZY   ");
        // Inserting two characters before the variable shifts it; Backspace on line 2 pulls
        // its variables left.
        form.table().line = 1;
        form.table().column = 1;
        form.key(0, "Q");
        form.key(0, "R");
        form.table().line = 2;
        form.table().column = 3;
        form.key(Qt::Key_Backspace, {});
        EXPECT_EQ(row(form.table(), 1), "QRAB<01  _><01  _><01  _>ZY ");
        EXPECT_EQ(stored(), variablesBefore); // nothing stored yet
        if (!ok) {
            form.reject();
            EXPECT_EQ(textRows(e->KId), linesBefore);
            EXPECT_EQ(stored(), variablesBefore);
            // Reopened: the characters the user kept are where they were, not under a variable.
            ladder::Tfrm_message again(*dm, prompts, {});
            again.prepare(*e);
            EXPECT_EQ(row(again.table(), 1), "AB<01  _><01  _><01  _>ZY   ");
            again.reject();
            continue;
        }
        form.accept();
        EXPECT_EQ(textRows(e->KId), (QStringList{"1:QRAB   ZY ", "2:CD        "}));
        // The format rows must have followed: with a stale place they would be counted as f0.
        EXPECT_EQ(stored(), (QStringList{"1:1/5/3 f2", "2:2/3/3 f2", "3:2/7/3 f2"}));
        ladder::Tfrm_message again(*dm, prompts, {});
        again.prepare(*e);
        EXPECT_EQ(row(again.table(), 1), "QRAB<01  _><01  _><01  _>ZY ");
        again.reject();
    }
    countersMatchVariables();
}

TEST_F(MessageEditorTest, ToolButtonsSpeakTheLanguageAndTheFixedWordsStay)
{
    ladder::Tfrm_message form(*dm, prompts, {});
    QStringList turkish;
    for (int language : {1, 2}) {
        // The form is built once and prepared again for each language, so the captions have to be
        // set in prepare and not just when the form is made.
        dm->language.select(dm->lng, language);
        form.prepare(*e);
        QStringList shown;
        for (QAction* a : form.tools()->actions())
            shown << a->text();
        ASSERT_EQ(shown.size(), 9);
        // The nine buttons take their texts in order from 3164 to 3172.
        for (int i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], text(3164 + i));
        if (language == 1)
            turkish = shown;
        form.reject();
    }
    EXPECT_EQ(turkish.value(0), QString::fromUtf8("Kopyala"));
    EXPECT_EQ(form.tools()->actions().value(0)->text(), QStringLiteral("Copy"));
    // The title is checked while the second language is selected, so it is one of the words that
    // do not change.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ASCII Protokol send"));
}

TEST_F(MessageEditorTest, ADeletedLineTakesItsVariablesWithIt)
{
    // Cancel: the line and its variables stay.
    {
        ladder::Tfrm_message form(*dm, prompts, {});
        form.prepare(*e);
        form.table().line = 1;
        form.deleteLine();
        EXPECT_EQ(form.table().lineCount(), 1);
        // The remaining variables have moved up but still show their numbers 2 and 3; they are
        // renumbered when the message is stored and not while it is edited.
        EXPECT_EQ(row(form.table(), 1), "CD <02  _><02  _><02  _> <03  _><03  _><03  _>");
        form.reject();
        EXPECT_EQ(stored(), (QStringList{"1:1/3/3 f2", "2:2/4/3 f2", "3:2/8/3 f2"}));
        countersMatchVariables();
    }
    // OK: variable 1 and its formats are gone, the others move up a line and close up.
    {
        ladder::Tfrm_message form(*dm, prompts, {});
        form.prepare(*e);
        form.table().line = 1;
        form.deleteLine();
        form.accept();
    }
    EXPECT_EQ(textRows(e->KId).size(), 1);
    EXPECT_EQ(stored(), (QStringList{"1:1/4/3 f2", "2:1/8/3 f2"}));
    // Two variables with two format rows each make 4; a leftover of the deleted one would raise
    // the count.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM OPRDESCLISTE WHERE ADRES = 99998 AND OPRTIPID = ?"), {e->KId}), 4);
    countersMatchVariables();

    // The last line, with both variables on it: none is left on a missing line.
    {
        ladder::Tfrm_message form(*dm, prompts, {});
        form.prepare(*e);
        form.insertLine(); // an empty line 2 below it
        form.table().line = 1;
        form.deleteLine();
        EXPECT_EQ(row(form.table(), 1), "..........");
        form.accept();
    }
    EXPECT_EQ(stored(), QStringList());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM OPRDESCLISTE WHERE ADRES = 99998 AND OPRTIPID = ?"), {e->KId}), 0);
    countersMatchVariables();
}

} // namespace

namespace {

TEST_F(InstructionEditorTest, HelpPanelBesideTheEditorWhileTheSettingIsOn)
{
    TSCDKontak* e = element(75);
    ASSERT_TRUE(e);
    ladder::TForm6 panel;
    ladder::Tfrm_Formul form(*dm, prompts, &panel);
    // The setting is read when the form is prepared, so it has to be in the table before that
    // call.
    dm->s1.exec(QStringLiteral("UPDATE GenelAyar SET ShowHelp = 0"));
    form.prepare(*e);
    EXPECT_FALSE(panel.isVisible());
    form.reject();
    dm->s1.exec(QStringLiteral("UPDATE GenelAyar SET ShowHelp = 1"));
    // The form is shown before it is prepared, because the panel takes its position from the
    // form's position and frame on screen.
    form.show();
    form.prepare(*e);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.pos().x(), form.pos().x() + form.frameSize().width() + ladder::kHelpPanelGap);
    EXPECT_EQ(panel.pos().y(), form.pos().y());
    // It shows the help of the instruction being edited, in the language chosen.
    for (int language : {1, 2}) {
        // Prepared again with the panel already open: its text must change to the new language and
        // not stay as first shown.
        dm->language.select(dm->lng, language);
        form.prepare(*e);
        EXPECT_TRUE(panel.isVisible());
        // The texts of an instruction are found under 2000 plus its number, so element 75 has its
        // caption and hint under 2075.
        EXPECT_TRUE(panel.helpText().contains(text(2075))) << panel.helpText().toStdString();
        EXPECT_TRUE(panel.helpText().contains(dm->language.hint(core::TextId{2075}))) << panel.helpText().toStdString();
    }
    form.reject(); // closing the dialog closes the panel
    EXPECT_FALSE(panel.isVisible());
    // With nothing to say it is not shown, whatever the setting.
    EXPECT_EQ(ladder::instructionHelp(dm->language, 0), QString());
    form.show();
    // The setting is still on here, so it is the empty help text alone that keeps the panel
    // hidden.
    panel.showBeside(*dm, &form, QString());
    EXPECT_FALSE(panel.isVisible());
    form.reject();
}

} // namespace

namespace {

TEST_F(InstructionEditorTest, VariableDialogWritesFormatWidthAndCounters)
{
    TSCDKontak* e = element(80);
    ASSERT_TRUE(e);
    ladder::Tfrm_mesdegisken form(*dm, prompts, [this](const ladder::TOprData& d) { return editing->InpBoxAc(d); });
    form.prepare(e->KId, 1, 2, 5);
    // The page index is also the kind of the variable: 0 for a bit text, 1 for a number, 2 for a
    // text list.
    EXPECT_EQ(form.pages()->currentIndex(), 0);
    EXPECT_EQ(form.operand().Opr, "MI");
    EXPECT_EQ(form.operand().Oprid, 999);
    EXPECT_EQ(form.list()->count(), 4);
    EXPECT_EQ(form.digitsBefore()->maximum(), 9);

    // OK on the defaults would store what the build refuses: nothing is stored.
    prompts.expectMessage(text(3162));
    form.accept();
    // One text is filled in now, but the default operand MI is still there, so the second OK is
    // refused as well.
    form.offText()->setText("OFF");
    prompts.expectMessage(text(3162)); // MI is no area of a bit text
    form.accept();
    EXPECT_EQ(ladder::MessageStore(*dm, e->KId).variableCount(), 0);

    // A text list on MW 6.
    form.pages()->setCurrentIndex(2);
    dialog.answer("MW", "6");
    form.chooseOperand();
    // The areas offered depend on the page: a text list is chosen by a word, so just MI and MW are
    // allowed.
    EXPECT_EQ(dialog.inputs.back().OPS, "MI:MW:");
    form.list()->item(0)->setText("IDLE");
    form.list()->item(1)->setText("RUNNING");
    form.accept();
    ladder::MessageStore store(*dm, e->KId);
    ASSERT_TRUE(store.variable(1));
    EXPECT_EQ(store.variable(1)->width, 7);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId = 99999 AND Adres = ? AND "
                                   "Opr = 'MW02005007' AND AdresStr = '6' AND KPageNo = 5001"),
                    {e->KId}),
              1);
    // All four list positions are stored, the two empty ones too, so that each text comes back at
    // its own position.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM OPRDESCLISTE WHERE ADRES = 99998 AND OPRTIPID = ? AND "
                                   "CPUMODEL = '5001' AND MODULIDSRT = '02005007' AND OPR = ''"),
                    {e->KId}),
              4);
    EXPECT_EQ(counter("MW", 6), 1);

    // Reopened: the list in its positions; made a number on MI 8, the counters move.
    form.prepare(e->KId, 1, 2, 5);
    EXPECT_EQ(form.pages()->currentIndex(), 2);
    EXPECT_EQ(form.list()->item(1)->text(), "RUNNING");
    form.pages()->setCurrentIndex(1);
    dialog.answer("MI", "8");
    form.chooseOperand();
    // Three digits, the point and one digit make 5; sign choice 2 takes no room. The code reads
    // format 0, 3 before, 1 after, fill 0, sign 2.
    form.digitsBefore()->setValue(3);
    form.digitsAfter()->setValue(1);
    form.sign()->setCurrentIndex(2);
    form.accept();
    EXPECT_EQ(store.variable(1)->width, 5);
    EXPECT_EQ(store.format(1).code, "03102");
    // Changing both kind and operand of the same variable releases MW 6 and counts MI 8 once.
    EXPECT_EQ(counter("MW", 6), 0);
    EXPECT_EQ(counter("MI", 8), 1);
}

} // namespace
