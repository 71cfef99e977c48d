// Find: the search over the project tables (rows, caption, cursor target), the results list
// and its jump to an element.

#include "EditorFixture.h"
#include "core/ProjectSchema.h"
#include "ladder/Find.h"

#include <QHeaderView>

using ladder::FindOutcome;
using ladder::FindResultsGrid;
using ladder::Tfrm_find;

namespace {

// Rows are counted from 1 and lie 102 apart, with the first at 18: row 3 gives (3 - 1) * 102 + 18
// = 222.
int rowY(int row) { return (row - 1) * 102 + 18; }

// The helpers write straight into the project tables, and the search finds those rows without a
// reload. A test reloads only when it needs the canvas to know a new subprogram.
class FindTest : public testsupport::EditorTest {
protected:
    // An element without template rows, and one parameter row of it.
    int el(int key, int kid, int x, int row) { return elAt(key, kid, x, rowY(row)); }
    // The subprogram's key goes into KPageNo, which ties the element to its layer. The insert
    // returns a rowid, so KId is read back through it; par and textRow link their rows by KId.
    int elAt(int key, int kid, int x, int y)
    {
        const qint64 r = dm->D1.insert(QStringLiteral("KontakLayout"),
                                       {QStringLiteral("KTipID"), QStringLiteral("Kx"), QStringLiteral("Ky"), QStringLiteral("KPageNo"),
                                        QStringLiteral("KnetNo")},
                                       {kid, x, y, key, 0});
        return dm->D1.scalar(QStringLiteral("SELECT KId FROM KontakLayout WHERE rowid = ?"), {r}).toInt();
    }
    // Oprid is 1 whatever the area and Adres is not written, so a hit on MB or MW here comes from
    // Opr and AdresStr.
    void par(int KId, const QString& opr, const QString& adres, int pid = 1)
    {
        dm->D1.insert(QStringLiteral("KontakParList"),
                      {QStringLiteral("KeyKontId"), QStringLiteral("KeyprmtId"), QStringLiteral("Opr"), QStringLiteral("AdresStr"),
                       QStringLiteral("Oprid"), QStringLiteral("KPageNo")},
                      {KId, pid, opr, adres, 1, 0});
    }
    // A text row has no link column of its own: ADRES holds the marker constant and OPRTIPID the
    // KId of the element that owns the text.
    void textRow(int KId, const QString& text)
    {
        dm->D1.insert(QStringLiteral("OPRDESCLISTE"),
                      {QStringLiteral("OPR"), QStringLiteral("ADRES"), QStringLiteral("OPRTIPID"), QStringLiteral("DESCRIPTION"),
                       QStringLiteral("CPUMODEL")},
                      {QString(""), core::schema::kTextRowAdres, KId, text, QString("0")});
    }
    // By default the search runs with layer 0 on screen and the cursor at 0, above the first row
    // at 18.
    FindOutcome find(const QString& area, const QString& address, int activeLayer = 0, int cursorTop = 0)
    {
        return Tfrm_find::bul(*dm, area, address, activeLayer, cursorTop);
    }
    // Keeps the order of the outcome, so a test can tell the search order from the sorted order of
    // the grid.
    static QStringList rowNumbers(const FindOutcome& o)
    {
        QStringList out;
        for (const auto& h : o.rows)
            out << QString::number(h.row);
        return out;
    }
    QString hint(int kid) { return dm->language.hint(core::TXT(2000 + kid)); }
};

} // namespace

// Two MI 5 parameters lie in rows 3 and 1 and one text naming MI[5] in row 2. MI 6 and MW 5 each
// differ in one part of the operand and must not count.
TEST_F(FindTest, ParametersAndTextsAreListedSortedByRowWithTheCaption)
{
    par(el(mainKey, 2, 32, 3), "MI", "5");
    par(el(mainKey, 2, 104, 1), "MI", "5");
    par(el(mainKey, 2, 176, 1), "MI", "6");
    par(el(mainKey, 2, 248, 1), "MW", "5");
    const int mail = el(mainKey, 72, 32, 2);
    par(mail, "MI", "1023");   // the e-mail's placeholder is no use of MI 1023
    textRow(mail, "Tank MI[5] too high");

    const FindOutcome o = find("MI", "5");
    EXPECT_EQ(o.parameterHits, 2);
    EXPECT_EQ(o.textHits, 1);
    // The number in the caption counts the parameter hits: it is 2 here although three rows are
    // listed, the third being the text hit.
    EXPECT_EQ(o.caption, "MI[5" + text(771) + "2");
    EXPECT_EQ(rowNumbers(o), (QStringList{"3", "1", "2"}));   // search order

    FindResultsGrid grid;
    grid.MesajInit(dm->language);
    for (const auto& h : o.rows)
        grid.MesajEkle(h.LayerAd, QString::number(h.row), h.hint, "F", QString::number(h.Kx), QString::number(h.Ky),
                       QString::number(h.Layerindex));
    ASSERT_EQ(grid.rowCount(), 3);
    QStringList shown;
    // The rows went in as 3, 1, 2 and must come out as 1, 2, 3, so the grid does the sorting and
    // not the search.
    for (int r = 0; r < 3; ++r)
        shown << grid.text(r, 1) + ":" + grid.text(r, 2) + ":" + grid.text(r, 0);
    const QString main = dm->language.caption(core::TXT(234));
    EXPECT_EQ(shown, (QStringList{"1:" + hint(2) + ":" + main, "2:" + hint(72) + ":" + main, "3:" + hint(2) + ":" + main}));
    EXPECT_EQ(grid.headerText(0), text(246));
    EXPECT_EQ(grid.headerText(2), text(244));
    EXPECT_EQ(grid.columnWidth(1), 100);
    for (int c = 3; c < 7; ++c)
        EXPECT_TRUE(grid.isColumnHidden(c));

    const FindOutcome placeholder = find("MI", "1023");
    EXPECT_FALSE(placeholder.found());
}

TEST_F(FindTest, AddressesAreReadAsNumbersForParametersAndAsTypedForTexts)
{
    const int a = el(mainKey, 2, 32, 1);
    par(a, "MI", "5");
    par(el(mainKey, 2, 104, 2), "MI", "0");
    const int mail = el(mainKey, 72, 32, 4);
    textRow(mail, "value MI[5]");
    textRow(el(mainKey, 72, 32, 5), "value MI[05]");
    textRow(el(mainKey, 72, 32, 6), "value 100% MI[%]");

    // The outcome lists parameter hits before text hits, so skipping the first "parameters" rows
    // leaves the rows of the texts.
    struct Case {
        const char* address;
        int parameters;
        QStringList texts;   // the rows of the text hits
    };
    // "X" reads as 0 and hits the MI 0 parameter, but no text holds MI[X]. "%" also reads as 0,
    // and must find the literal MI[%] in row 6 and not all three texts, as an unescaped LIKE
    // pattern would.
    const Case cases[] = {
        {"05", 1, {"5"}},        // parameters as 5, texts as MI[05]
        {"5", 1, {"4"}},
        {"X", 1, {}},            // not a number: address 0
        {"_", 1, {}},            // no wildcard: MI[_] matches no MI[5]
        {"%", 1, {"6"}},
    };
    for (const Case& c : cases) {
        const FindOutcome o = find("MI", c.address);
        EXPECT_EQ(o.parameterHits, c.parameters) << c.address;
        QStringList texts = rowNumbers(o).mid(c.parameters);
        EXPECT_EQ(texts, c.texts) << c.address;
        EXPECT_EQ(o.textHits, c.texts.size()) << c.address;
    }
    // The caption shows the address as it was read, 0, and not the X that was typed.
    EXPECT_TRUE(find("MI", "X").caption.startsWith("MI[0"));
}

// Both conditions for the cursor are tried: row 9 is listed first and lies below the cursor, but
// in the other subprogram, so it is passed over. The same row must not attract the cursor when it
// stands below all hits of the subprogram on screen.
TEST_F(FindTest, TheCursorGoesToTheFirstListedHitBelowItInTheSubprogramOnScreen)
{
    const int other = addSubprogramRow("Other", 1);
    ASSERT_TRUE(reload());
    par(el(other, 2, 32, 9), "MB", "3");
    par(el(mainKey, 2, 32, 2), "MB", "3");
    par(el(mainKey, 2, 104, 6), "MB", "3");
    par(el(mainKey, 2, 176, 7), "MB", "3");
    // Counted but not listed: off the canvas, a withdrawn instruction, no subprogram.
    par(el(mainKey, 2, 950, 5), "MB", "3");
    par(el(mainKey, 67, 32, 5), "MB", "3");
    par(el(4242, 2, 32, 5), "MB", "3");
    par(9999, "MB", "3");   // no element at all

    // The cursor is at 324. The hits on layer 0 lie at 120, 528 and 630, so the one at 528, row 6
    // with Kx 104, is the first below it.
    const FindOutcome o = find("MB", "3", 0, rowY(4));
    EXPECT_EQ(o.parameterHits, 8);
    EXPECT_EQ(rowNumbers(o), (QStringList{"9", "2", "6", "7"}));
    EXPECT_TRUE(o.caption.endsWith(text(771) + "8"));
    ASSERT_TRUE(o.cursor);
    EXPECT_EQ(*o.cursor, std::pair(104, rowY(6)));
    EXPECT_EQ(o.rows[0].Layerindex, 1);
    EXPECT_EQ(o.rows[0].LayerAd, "Other");

    // Below every hit: the cursor stays.
    EXPECT_FALSE(find("MB", "3", 0, rowY(8)).cursor);
    // Nothing at all.
    const FindOutcome none = find("MB", "4");
    EXPECT_FALSE(none.found());
    EXPECT_TRUE(none.rows.empty());
}

// The arguments are layer name, row, hint, kind, Kx, Ky and layer index. A row added with "F" can
// be jumped to, one with "E" yields no result.
TEST_F(FindTest, AClickOnAResultShowsItsSubprogramWithTheCursorOnTheElement)
{
    const int other = addSubprogramRow("Other", 1);
    ASSERT_TRUE(reload());
    FindResultsGrid grid;
    grid.MesajInit(dm->language);
    grid.MesajEkle("Other", "3", "h", "F", "176", QString::number(rowY(3)), "1");
    grid.MesajEkle("x", "10", "h", "E", "32", "18", "0");   // not a result row
    grid.MesajEkle("gone", "11", "h", "F", "32", "18", "7"); // no such subprogram
    grid.MesajEkle("later", "3", "h", "E", "32", "18", "0"); // after the earlier row of the same number
    EXPECT_EQ(grid.text(0, 1), "3");   // numbers, not texts: 3 before 10 and 11
    EXPECT_EQ(grid.text(1, 0), "later");
    EXPECT_EQ(grid.text(2, 1), "10");
    EXPECT_FALSE(grid.resultAt(-1));
    EXPECT_FALSE(grid.resultAt(2));
    // The grid does not check the layer index: "gone" is a valid result with layer 7, and it is
    // jumpToElement that refuses it and leaves layer 0 active.
    ASSERT_TRUE(grid.resultAt(3));
    EXPECT_FALSE(editor->jumpToElement(grid.resultAt(3)->Layerindex, 32, 18));
    EXPECT_EQ(view.activeLayerIndex(), 0);

    const auto t = grid.resultAt(0);
    ASSERT_TRUE(t);
    // Starts the tree on the main subprogram, so that finding item 1 current below shows the jump
    // moved it.
    tree.setCurrentItem(tree.topLevelItem(0));
    EXPECT_TRUE(editor->jumpToElement(t->Layerindex, t->Kx, t->Ky));
    EXPECT_EQ(view.activeLayerIndex(), 1);
    EXPECT_EQ(layer(1)->keyId(), other);
    EXPECT_EQ(status.text(), QString(17, ' ') + text(214) + "Other");
    ASSERT_NE(editor->AnaScroll, nullptr);
    EXPECT_EQ(editor->AnaScroll->Left(), 176);
    EXPECT_EQ(editor->AnaScroll->Top(), rowY(3));
    // The scroll position is negative: row 3 lies at 222, so the view stands at -222.
    EXPECT_EQ(view.verticalPosition(), -rowY(3));   // the element's row at the top of the view
    // The tree shows the subprogram jumped to.
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(1));
    EXPECT_EQ(ladder::LadderEditor::nodeData(tree.currentItem()).name, QStringLiteral("Other"));
}
