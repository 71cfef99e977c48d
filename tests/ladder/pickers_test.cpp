// The instruction, alternative and subprogram pickers: their type-ahead, their rows and
// what they return.

#include "ProjectFixture.h"
#include "ladder/Pickers.h"

#include <QTableWidget>
#include <QTest>

using ladder::PickerTypeAhead;

// The 400 ms run from the first digit of a burst, not from the last key. With keys at 0, 300 and
// 450, the 3 comes only 150 ms after the 2 but 450 ms after the 1, so it starts a new burst and
// gives row 3 instead of 123.
TEST(PickerTypeAhead, ABurstOfDigitsWithin400MsIsOneRowNumber)
{
    // at is in milliseconds from the start of the case. row is what key() must return for that
    // key, so a burst reports a row after each digit and not once at its end.
    struct Key {
        qint64 at;
        const char* text;
        int row;
    };
    const std::vector<std::pair<const char*, std::vector<Key>>> cases = {
        {"1 and 2 at once", {{0, "1", 1}, {100, "2", 12}}},
        {"1, half a second, 2", {{0, "1", 1}, {500, "2", 2}}},
        {"the burst ends 400 ms after its first key", {{0, "1", 1}, {300, "2", 12}, {450, "3", 3}}},
        {"a letter", {{0, "a", 0}}},
        {"Enter after digits", {{0, "3", 3}, {50, "\r", 0}}},
    };
    for (const auto& [what, keys] : cases) {
        SCOPED_TRACE(what);
        qint64 now = 0;
        // The clock reads now by reference, so moving now moves the picker's time. Each case gets
        // a new picker, or the digits of one case could run into the next.
        PickerTypeAhead t([&now] { return now; });
        for (const Key& k : keys) {
            now = 1000 + k.at;
            EXPECT_EQ(t.key(QString::fromUtf8(k.text)), k.row) << k.text;
        }
    }
}

// A piece counts only once its colon closes it: 12:15 gives 12 alone, as 15 is still open. A piece
// that is no number is skipped without ending the list, so 12:x:15: still yields 15.
TEST(PickerAlternatives, PiecesEndingWithAColonAreTheAlternatives)
{
    const std::vector<std::pair<QString, std::vector<int>>> cases = {
        {"12:15:", {12, 15}}, {"12:15", {12}}, {"12:x:15:", {12, 15}}, {"", {}}, {":", {}}, {"7:", {7}},
    };
    for (const auto& [text, kids] : cases)
        EXPECT_EQ(ladder::parseAlternatives(text), kids) << text.toStdString();
}

namespace {

class PickerTest : public testsupport::ProjectTest {};

QString cell(QTableWidget* g, int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); }

} // namespace

TEST_F(PickerTest, TheInstructionPickerReturnsTheKidOfTheChosenRow)
{
    ladder::TfrmKomutSec picker(*dm);
    std::vector<ladder::PickerRow> rows;
    // Kids are the row number plus 100, so that 112 cannot be mistaken for row 12 when the result
    // is checked.
    for (int i = 0; i < 14; ++i)
        rows.push_back({QString::number(i), QStringLiteral("I%1").arg(i), -1, QStringLiteral("h"), QString::number(100 + i)});
    rows.push_back({}); // a withdrawn instruction's empty row
    picker.setPickerRows(rows, nullptr);
    QTableWidget* g = picker.grid();
    EXPECT_EQ(g->rowCount(), 14);
    EXPECT_TRUE(g->isColumnHidden(3));

    picker.prepare();
    EXPECT_EQ(picker.windowTitle(), dm->language.caption(core::TXT(268)));
    qint64 now = 0;
    picker.typeAhead().setClock([&now] { return now; });
    QTest::keyClicks(g, QStringLiteral("12"));
    EXPECT_EQ(g->currentRow(), 12);
    // A second later the burst is over. 112 shows that Enter takes the kid of the current row
    // first and only then moves the selection to row 0; the other way round the result would be
    // 100.
    now = 1000;
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(picker.result, 112); // the kid, not the row number
    EXPECT_EQ(g->currentRow(), 0); // Enter went through the type-ahead too

    // prepare() has to wipe the last pick, or Escape below would hand back 112.
    picker.prepare();
    EXPECT_EQ(picker.result, -1);
    now = 2000;
    QTest::keyClicks(g, QStringLiteral("99")); // 9, then 99 beyond the last row: the selection stays
    EXPECT_EQ(g->currentRow(), 9);
    now = 3000;
    QTest::keyClick(g, Qt::Key_Escape);
    EXPECT_EQ(picker.result, -1);
}

TEST_F(PickerTest, TheAlternativePickerListsTheAlternativesOnly)
{
    ladder::TfrmAltKomutSec picker(*dm, nullptr);
    QTableWidget* g = picker.grid();
    picker.prepare(1); // NC: "2:24:25:"
    EXPECT_EQ(picker.result, -1);
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(cell(g, 0, 3), QStringLiteral("2"));
    EXPECT_EQ(cell(g, 2, 3), QStringLiteral("25"));
    EXPECT_EQ(cell(g, 1, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(g, 0, 2), dm->language.hint(core::TXT(2002)));
    picker.typeAhead().setClock([] { return 0; });
    g->setCurrentCell(1, 0);
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(picker.result, 24);

    // A double click picks as well.
    picker.prepare(1);
    g->setCurrentCell(2, 0);
    emit g->cellDoubleClicked(2, 0);
    EXPECT_EQ(picker.result, 25);

    // komutekle: a number of a catalogue row only.
    picker.komutekle(QStringLiteral("x"));
    picker.komutekle(QStringLiteral("99999"));
    picker.prepare(1);
    EXPECT_EQ(g->rowCount(), 3);

    // No alternatives: nothing to pick, Esc gives -1.
    picker.prepare(72);
    // The grid keeps one row even when there is nothing to list, so Enter and a double click do
    // reach a row and must leave the result at -1. alternatives() tells the empty case, the row
    // count does not.
    EXPECT_EQ(g->rowCount(), 1);
    QTest::keyClick(g, Qt::Key_Return);
    emit g->cellDoubleClicked(0, 0);
    EXPECT_EQ(picker.result, -1);
    EXPECT_TRUE(picker.alternatives().isEmpty());
    QTest::keyClick(g, Qt::Key_Escape);
    EXPECT_EQ(picker.result, -1);
}

TEST(SubprogramPicker, OkDoubleClickAndCancel)
{
    ladder::TForm3 picker;
    const std::vector<std::pair<int, QString>> rows = {{0, "Main"}, {1, "A"}, {2, "B"}};
    picker.prepare(rows);
    EXPECT_EQ(picker.grid()->rowCount(), 3);
    EXPECT_EQ(picker.grid()->item(2, 1)->text(), QStringLiteral("B"));
    // OK without a chosen row gives 0, so prepare() leaves the first row as the choice. The result
    // is text in this picker, not a number.
    picker.okClicked();
    EXPECT_EQ(picker.result, QStringLiteral("0"));

    picker.prepare(rows);
    picker.rowDoubleClicked(0);
    EXPECT_EQ(picker.result, QStringLiteral("-1"));
    picker.rowDoubleClicked(2);
    EXPECT_EQ(picker.result, QStringLiteral("2"));

    picker.prepare(rows);
    picker.grid()->setCurrentCell(1, 0);
    picker.cancelClicked();
    EXPECT_EQ(picker.result, QStringLiteral("-1"));
}

TEST_F(PickerTest, TheInstructionPickerShowsWholeNamesInEveryLanguage)
{
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        dm->language.select(dm->lng, language);
        std::vector<ladder::PickerRow> rows;
        db::Query q(dm->s1, QStringLiteral("SELECT kid, Adid FROM kntks WHERE KSection <> 999 ORDER BY rowid"));
        q.open();
        for (const db::Row& r : q.rows())
            rows.push_back({QString::number(rows.size()), dm->language.LangVer(r.asInteger(QStringLiteral("Adid"))).Caption, -1,
                            QString(), r.asString(QStringLiteral("kid"))});
        rows.push_back({QString::number(rows.size()), QStringLiteral("A made-up instruction with a very long name indeed"), -1,
                        QString(), QStringLiteral("999")});
        ladder::TfrmKomutSec picker(*dm);
        picker.setPickerRows(rows, nullptr);
        QTableWidget* g = picker.grid();
        const QFontMetrics metrics(g->font());
        const int nameColumn = g->columnWidth(1);
        for (int row = 0; row < g->rowCount(); ++row) {
            const QString name = cell(g, row, 1);
            // The column needs the text width plus 4 pixels. elidedText() returns the name
            // unchanged only if it fits, so the second check asks Qt itself whether dots would
            // appear.
            EXPECT_GE(nameColumn, metrics.horizontalAdvance(name) + 4) << name.toStdString();
            EXPECT_EQ(metrics.elidedText(name, Qt::ElideRight, nameColumn - 4), name);
        }
        // A wide column is no use if the list or the window cuts it off, so each must hold what
        // lies inside it.
        EXPECT_GE(g->width(), g->columnWidth(0) + nameColumn + g->columnWidth(2)) << "the list shows the whole column";
        EXPECT_GE(picker.width(), g->width());
    }
}
