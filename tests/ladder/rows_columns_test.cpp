// Row insertion and deletion and column insertion at the keyboard cursor: the stored rows
// and the shapes after each command, and that a failing command changes nothing.

#include "EditorFixture.h"
#include "ladder/RowsColumns.h"

using ladder::RowsColumns;

namespace {

class RowsColumnsTest : public testsupport::EditorTest {
protected:
    std::unique_ptr<RowsColumns> rows;

    void SetUp() override
    {
        EditorTest::SetUp();
        rows = std::make_unique<RowsColumns>(*dm, *editor, prompts, *help);
    }

    // Takes the four edges, not a position with a size, so callers that think in width and height
    // have to add them first.
    void cursorAt(double l, double t, double r, double b) { editor->AnaScroll->setBounds(l, t, r, b); }
    // A cell cursor is 70 wide and 100 high inside a grid of 72 by 102. For example (104, 120)
    // gives the edges 104, 120, 174, 220, which is column 1 of row 1 counting from 0.
    void cellCursor(int x, int y) { cursorAt(x, y, x + 70, y + 100); }

    // "KId:Kx,Ky" of every element row, in KId order, and the same from the shapes.
    QString layout()
    {
        db::Query q(dm->D1, QStringLiteral("SELECT KId, Kx, Ky FROM KontakLayout ORDER BY KId"));
        q.open();
        QStringList out;
        for (const db::Row& r : q.rows())
            out << QStringLiteral("%1:%2,%3").arg(r.asInteger(QStringLiteral("KId"))).arg(r.asInteger(QStringLiteral("Kx")))
                       .arg(r.asInteger(QStringLiteral("Ky")));
        return out.join(QLatin1Char(' '));
    }
    // Goes by the stored KIds, so a row without a shape shows as "none" and breaks the comparison
    // with layout(). A shape left behind after its row was deleted does not appear here; the
    // delete test checks for that with shapeOfKId.
    QString shapesLayout()
    {
        db::Query q(dm->D1, QStringLiteral("SELECT KId FROM KontakLayout ORDER BY KId"));
        q.open();
        QStringList out;
        for (const db::Row& r : q.rows()) {
            const int kid = r.asInteger(QStringLiteral("KId"));
            const canvas::Shape* s = shapeOfKId(0, kid);
            out << (s ? QStringLiteral("%1:%2,%3").arg(kid).arg(qRound(s->Left())).arg(qRound(s->Top()))
                      : QStringLiteral("%1:none").arg(kid));
        }
        return out.join(QLatin1Char(' '));
    }
    // Gives the stored label heights and, on each call, also checks them against the label shapes.
    // The query sorts by number and the shape list as text, so heights in these tests need the
    // same order both ways, as 0, 204, 510 have.
    QString labels()
    {
        db::Query q(dm->D1, QStringLiteral("SELECT NetHeight FROM NetworkList WHERE NetNo <> 0 ORDER BY NetHeight"));
        q.open();
        QStringList out;
        for (const db::Row& r : q.rows())
            out << QString::number(r.asInteger(QStringLiteral("NetHeight")));
        QStringList shapes;
        for (auto* n : shapesOf<ladder::TSCDNetwork>(0))
            shapes << QString::number(qRound(n->Top()));
        shapes.sort();
        EXPECT_EQ(out.join(' '), shapes.join(' '));
        return out.join(QLatin1Char(' '));
    }
    int links() { return count(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE KTipID = 5")); }
    int netBoy() { return count(QStringLiteral("SELECT NetBoy FROM ProjeData")); }

    // Makes every change of an element's position fail inside the database.
    void failPositionUpdates()
    {
        // ABORT undoes just the failing statement and leaves the earlier ones of a transaction in
        // place, so the tests see whether the command itself rolls back. The trigger runs per
        // updated row: inserts and deletes pass, and an update that matches no row does not fail.
        // The text 'stopped' is what the prompts then expect.
        dm->D1.exec(QStringLiteral("CREATE TRIGGER stop_moves BEFORE UPDATE ON KontakLayout "
                                   "BEGIN SELECT RAISE(ABORT, 'stopped'); END"));
    }
};

} // namespace

TEST_F(RowsColumnsTest, InsertRowMovesEverythingFromTheCursorDownAndKeepsLinkedRowsJoined)
{
    const int r0 = element(mainKey, 2, 32, 18);
    const int r1 = element(mainKey, 2, 32, 120);
    const int r2 = element(mainKey, 2, 104, 222);
    const int link12 = element(mainKey, 5, 174, 172); // row 1 to row 2
    const int link23 = element(mainKey, 5, 102, 274); // row 2 to row 3
    // Label heights are multiples of the row pitch: 204 is 2 * 102, the slot of row 2, and 408 is
    // 4 * 102, the slot of row 4.
    dm->DBNetworkekle(204, mainKey, 1, QStringLiteral("Two"));
    dm->DBNetworkekle(408, mainKey, 1, QStringLiteral("Four"));
    dm->D1.exec(QStringLiteral("UPDATE ProjeData SET NetBoy = 1531"));   // taller than a new page, not a row multiple
    ASSERT_TRUE(reload());
    state.projectModified = false;

    struct Case {
        const char* name;
        QRectF cursor;
        QString layoutAfter; // elements r0 r1 r2 link12 link23
        QString labelsAfter;
        int newLinks;        // vertical links added to keep crossing rows joined
    };
    // Elements of row n have their top at 18 + n * 102, so a cursor top of 222 means row 2. There
    // r2 goes from 222 to 324 and link23 from 274 to 376, while link12 stays at 172 and needs one
    // more link to reach across the new row. With the link cursor at 172 the split lies above row
    // 1, where no link crosses, so none is added.
    const Case cases[] = {
        {"cell cursor on row 2: the label in row 2's slot stays", QRectF(104, 222, 70, 100),
         QStringLiteral("%1:32,18 %2:32,120 %3:104,324 %4:174,172 %5:102,376"), QStringLiteral("0 204 510"), 1},
        {"label cursor on row 2's slot: the label moves too", QRectF(1, 204, 720, 15),
         QStringLiteral("%1:32,18 %2:32,120 %3:104,324 %4:174,172 %5:102,376"), QStringLiteral("0 306 510"), 1},
        {"link cursor in row 1: the row opens above row 1", QRectF(174, 172, 2, 100),
         QStringLiteral("%1:32,18 %2:32,222 %3:104,324 %4:174,274 %5:102,376"), QStringLiteral("0 306 510"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int linksBefore = links();
        // Read again for each case because the height is not put back at the end of the loop: it
        // runs 1531, 1633, 1735, 1837.
        const int page = editor->pageHeight();
        const int stored = netBoy();
        // QRectF holds a position and a size, while right() and bottom() give edges: (104, 222,
        // 70, 100) becomes 174 and 322.
        cursorAt(c.cursor.left(), c.cursor.top(), c.cursor.right(), c.cursor.bottom());
        rows->Act_SatrekleExecute();
        // Added links get a higher KId than link23 and so sort behind it. The first five fields
        // are therefore the original elements, and the next check covers the added ones as well.
        EXPECT_EQ(layout().section(' ', 0, 4), c.layoutAfter.arg(r0).arg(r1).arg(r2).arg(link12).arg(link23));
        EXPECT_EQ(shapesLayout(), layout());
        EXPECT_EQ(labels(), c.labelsAfter);
        EXPECT_EQ(links(), linksBefore + c.newLinks);
        EXPECT_EQ(editor->pageHeight(), page + 102);
        EXPECT_EQ(netBoy(), page + 102);
        EXPECT_EQ(netBoy(), stored + 102) << "the stored height grows by one row pitch exactly";
        EXPECT_EQ(qRound(editor->AnaScroll->Top()), qRound(c.cursor.top())); // the cursor stays
        EXPECT_TRUE(state.projectModified);
        // Back to the starting rows for the next case.
        dm->D1.exec(QStringLiteral("DELETE FROM KontakLayout WHERE KId > ?"), {link23});
        // Puts the five elements back under their old KIds, so that the ids captured before the
        // loop stay valid for the next case.
        for (auto [kid, x, y] : {std::tuple{r0, 32, 18}, {r1, 32, 120}, {r2, 104, 222}, {link12, 174, 172},
                                 {link23, 102, 274}})
            dm->KytUpd(kid, mainKey, 0, kid == link12 || kid == link23 ? 5 : 2, x, y);
        // Labels are found by caption because their heights have just changed; the ELSE branch
        // leaves the label at 0 and any others as they are.
        dm->D1.exec(QStringLiteral("UPDATE NetworkList SET NetHeight = CASE WHEN NetCaption = 'Two' THEN 204 "
                                   "WHEN NetCaption = 'Four' THEN 408 ELSE NetHeight END"));
        ASSERT_TRUE(reload());
        state.projectModified = false;
    }
}

TEST_F(RowsColumnsTest, InsertRowIsRefusedWhileLinkedAndIsWholeOrNothing)
{
    element(mainKey, 2, 32, 120);
    element(mainKey, 2, 32, 222);
    ASSERT_TRUE(reload());
    cellCursor(32, 120);
    const QString before = layout();
    const int page = editor->pageHeight();

    state.onlineLink = true;
    prompts.expectMessage(text(515));
    rows->Act_SatrekleExecute();
    EXPECT_EQ(layout(), before);
    state.onlineLink = false;

    // Both elements lie at or below the cursor's row, so the insertion has to update their
    // positions and runs into the trigger.
    failPositionUpdates();
    prompts.expectMessage(QStringLiteral("stopped"));
    rows->Act_SatrekleExecute();
    EXPECT_EQ(layout(), before);
    EXPECT_EQ(shapesLayout(), before);
    EXPECT_EQ(editor->pageHeight(), page);
    // page was read before either attempt, so this shows that the stored height was not left grown
    // by 102 after the failure.
    EXPECT_EQ(netBoy(), page);
}

TEST_F(RowsColumnsTest, DeleteRowRemovesItsElementsAndExactlyTheLinksWithAnEndInIt)
{
    // Row 1 holds a contact on MI 5 and a box; links in several gaps start or end in row 1.
    const int contact = element(mainKey, 2, 32, 120);
    // The counter for MI 5 is raised twice but one parameter row here uses it. Deleting the row
    // must take off that one use and leave 1, not clear the counter.
    dm->DBParUpdate(contact, 2, QStringLiteral("5"), QStringLiteral("MI"), 1);
    dm->usedset(QStringLiteral("MI"), QStringLiteral("5"), 1);
    dm->usedset(QStringLiteral("MI"), QStringLiteral("5"), 1); // also used elsewhere
    const int box = element(mainKey, 4, 176, 120);
    // Texts and message variables are filed under the shared number 99999 and name their box
    // elsewhere: OPRTIPID in this table, Adres in KontakParList. Deleting by the box's own
    // KeyKontId alone would leave them behind.
    dm->D1.exec(QStringLiteral("INSERT INTO OPRDESCLISTE (OPR, ADRES, OPRTIPID, USED, DESCRIPTION) VALUES ('', 99999, ?, 1, 'x')"),
                {box});
    dm->D1.exec(QStringLiteral("INSERT INTO KontakParList (KeyKontId, Adres, KPageNo) VALUES (99999, ?, ?)"), {box, mainKey});
    const int row0 = element(mainKey, 2, 32, 18);
    const int row2 = element(mainKey, 2, 104, 222);
    struct Link {
        int x, top;
        bool deleted;
        int kid = 0;
    };
    // A link is 100 high and runs from the middle of one row to the middle of the next. Top 70
    // ends at 170, inside row 1 (120 to 220), and top 172 starts there, so both go. Top 274 starts
    // in row 2 and survives.
    Link linkCases[] = {
        {102, -32 + 102, true},  // row 0 to row 1 (first gap)
        {390, 70, true},         // row 0 to row 1 (a later gap)
        {606, 172, true},        // row 1 to row 2 (last gap)
        {246, 172, true},        // row 1 to row 2
        {174, 274, false},       // row 2 to row 3: moves up to 172
        {534, 376, false},       // row 3 to row 4: moves up to 274
    };
    for (Link& l : linkCases)
        l.kid = element(mainKey, 5, l.x, l.top);
    dm->DBNetworkekle(204, mainKey, 1, QStringLiteral("Two"));
    ASSERT_TRUE(reload());
    state.projectModified = false;
    const int page = editor->pageHeight();

    // The cursor stands on the empty cell between the contact at 32 and the box at 176: the whole
    // row goes, whatever column the cursor is in.
    cellCursor(104, 120);
    rows->Act_SatrSilExecute();

    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE KId IN (?, ?)"), {contact, box}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId IN (?, ?) OR Adres = ?"),
                    {contact, box, box}),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM OPRDESCLISTE WHERE ADRES = 99999")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT USED FROM OPRDESCLISTE WHERE OPR = 'MI' AND ADRES = 5")), 1);
    for (const Link& l : linkCases) {
        // Packs the position into one number for the failure text: x 102 with top 70 reads 102070.
        SCOPED_TRACE(l.x * 1000 + l.top);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE KId = ?"), {l.kid}), l.deleted ? 0 : 1);
        // The shape must be gone exactly when the row is; shapesLayout() below would not notice a
        // shape without a row.
        EXPECT_EQ(shapeOfKId(0, l.kid) == nullptr, l.deleted);
        if (!l.deleted)
            EXPECT_EQ(ky(l.kid), l.top - 102);
    }
    EXPECT_EQ(ky(row0), 18);
    EXPECT_EQ(ky(row2), 120);
    EXPECT_EQ(shapesLayout(), layout());
    // The label "Two" at 204 belongs to the slot of row 2 and moves up with it to 102.
    EXPECT_EQ(labels(), QStringLiteral("0 102"));
    EXPECT_EQ(editor->pageHeight(), page); // the page does not shrink
    EXPECT_TRUE(state.projectModified);
    EXPECT_EQ(qRound(editor->AnaScroll->Top()), 120);
}

TEST_F(RowsColumnsTest, DeleteRowDoesNothingOnALinkOrLabelCursorAndIsWholeOrNothing)
{
    const int contact = element(mainKey, 2, 32, 120);
    dm->DBParUpdate(contact, 2, QStringLiteral("5"), QStringLiteral("MI"), 1);
    dm->usedset(QStringLiteral("MI"), QStringLiteral("5"), 1);
    element(mainKey, 5, 102, 172);
    // Lies below the row to be deleted, so the later failing run has a position to update. Without
    // it no row would be left to move and the trigger would not fire.
    element(mainKey, 2, 32, 222);
    ASSERT_TRUE(reload());
    const QString before = layout();

    // This link starts in row 1 and the label slot at 102 belongs to row 1, so a command that
    // worked out a row from either cursor would delete the contact.
    cursorAt(102, 172, 104, 272);
    rows->Act_SatrSilExecute();
    EXPECT_EQ(layout(), before);
    cursorAt(1, 102, 721, 117);
    rows->Act_SatrSilExecute();
    EXPECT_EQ(layout(), before);

    state.simulation = true;
    cellCursor(32, 120);
    prompts.expectMessage(text(515));
    rows->Act_SatrSilExecute();
    EXPECT_EQ(layout(), before);
    state.simulation = false;

    // The shift fails after the deletions: the deleted rows and the counters come back.
    failPositionUpdates();
    prompts.expectMessage(QStringLiteral("stopped"));
    rows->Act_SatrSilExecute();
    EXPECT_EQ(layout(), before);
    EXPECT_EQ(shapesLayout(), before);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId = ?"), {contact}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT USED FROM OPRDESCLISTE WHERE OPR = 'MI' AND ADRES = 5")), 1);
}

TEST_F(RowsColumnsTest, InsertColumnShiftsTheRestOfTheRowOrNothing)
{
    // Columns are 72 apart from 32 on: 176 is column 2, 392 column 5 and 464 column 6, counting
    // from 0. The box takes two columns, so one shift to the right still fits.
    const int c2 = element(mainKey, 2, 176, 120);
    const int c5 = element(mainKey, 2, 392, 120);
    const int box = element(mainKey, 4, 464, 120);
    const int startsHere = element(mainKey, 5, 318, 172);  // row 1 to row 2, right of the cursor
    const int endsHere = element(mainKey, 5, 318, 70);     // row 0 to row 1: stays
    const int leftOfCursor = element(mainKey, 2, 104, 120);
    const int otherRow = element(mainKey, 2, 176, 222);
    ASSERT_TRUE(reload());
    state.projectModified = false;

    // Linked or simulating: the column insert still works.
    state.onlineLink = true;
    cellCursor(176, 120);
    rows->ActSutunAcExecute();
    state.onlineLink = false;
    EXPECT_EQ(count(QStringLiteral("SELECT Kx FROM KontakLayout WHERE KId = ?"), {box}), 536);
    EXPECT_EQ(count(QStringLiteral("SELECT Kx FROM KontakLayout WHERE KId = ?"), {c5}), 464);
    EXPECT_EQ(count(QStringLiteral("SELECT Kx FROM KontakLayout WHERE KId = ?"), {c2}), 248);
    EXPECT_EQ(count(QStringLiteral("SELECT Kx FROM KontakLayout WHERE KId = ?"), {startsHere}), 390);
    // A link belongs to the row it starts in. This one comes down from row 0 and stays at 318,
    // while the link at the same x that starts in row 1 moves to 390.
    EXPECT_EQ(count(QStringLiteral("SELECT Kx FROM KontakLayout WHERE KId = ?"), {endsHere}), 318);
    EXPECT_EQ(count(QStringLiteral("SELECT Kx FROM KontakLayout WHERE KId = ?"), {leftOfCursor}), 104);
    EXPECT_EQ(count(QStringLiteral("SELECT Kx FROM KontakLayout WHERE KId = ?"), {otherRow}), 176);
    EXPECT_EQ(shapesLayout(), layout());
    EXPECT_EQ(qRound(shapeOfKId(0, box)->Right()), 676);
    EXPECT_TRUE(state.projectModified);

    // The box now fills cells 7 and 8: a second insert moves nothing at all.
    const QString full = layout();
    // The contacts would still have room to move, but the box has none, so the whole shift is
    // refused and not done in part.
    rows->ActSutunAcExecute();
    EXPECT_EQ(layout(), full);
    EXPECT_EQ(shapesLayout(), full);

    // A failing write moves no shape either.
    cellCursor(104, 222);
    failPositionUpdates();
    prompts.expectMessage(QStringLiteral("stopped"));
    rows->ActSutunAcExecute();
    EXPECT_EQ(shapesLayout(), full);
}

TEST_F(RowsColumnsTest, InsertColumnOnAFreshCursorWorksOnTheFirstRow)
{
    const int c0 = element(mainKey, 2, 32, 18);
    ASSERT_TRUE(reload());
    // A fresh cursor is at top 17, one less than the 18 of the elements in row 0, and the command
    // still has to find that row.
    ASSERT_EQ(qRound(editor->AnaScroll->Top()), 17);
    rows->ActSutunAcExecute();
    EXPECT_EQ(count(QStringLiteral("SELECT Kx FROM KontakLayout WHERE KId = ?"), {c0}), 104);
}

TEST_F(RowsColumnsTest, DeleteRowOfTextBoxesLeavesTheCountersAsARecountGivesThem)
{
    // Row 1: an e-mail box and a C macro box whose placeholder boxes hold MI 1023 without
    // counting it, and a serial-message box on MI 7 with a message variable on MI 8.
    const int email = element(mainKey, 72, 32, 120);
    const int macro = element(mainKey, 75, 176, 120);
    const int message = element(mainKey, 80, 320, 120);
    // Written straight into the table without usedset, so these two rows name MI 1023 and its
    // counter stays as it was.
    for (int box : {email, macro})
        dm->D1.exec(QStringLiteral("INSERT INTO KontakParList (KeyKontId, KeyprmtId, Opr, AdresStr, Oprid, KPageNo) "
                                   "VALUES (?, 0, 'MI', '1023', 1, ?)"),
                    {box, mainKey});
    dm->DBParUpdate(message, 208, QStringLiteral("7"), QStringLiteral("MI"), 1);
    dm->usedset(QStringLiteral("MI"), QStringLiteral("7"), 1);
    dm->D1.exec(QStringLiteral("INSERT INTO OPRDESCLISTE (CPUMODEL, OPR, ADRES, DESCRIPTION, OPRTIPID) VALUES "
                               "('5001', 'TXT', 99999, 'Hello', ?), ('5001', 'FMT', 99998, '%d', ?)"),
                {message, message});
    dm->D1.exec(QStringLiteral("INSERT INTO KontakParList (KeyKontId, KeyprmtId, Opr, AdresStr, Adres, Oprid, KPageNo) "
                               "VALUES (99999, 0, 'MI', '8', ?, 1, 5001)"),
                {message});
    // First of two uses of MI 8; the contact in row 2 adds the second. That gives the 2 asserted
    // before the delete and the 1 expected after it.
    dm->usedset(QStringLiteral("MI"), QStringLiteral("8"), 1);
    // Row 2 really uses MI 1023 and MI 8.
    const int keeper = element(mainKey, 4, 32, 222);
    dm->DBParUpdate(keeper, 4, QStringLiteral("1023"), QStringLiteral("MI"), 1);
    dm->usedset(QStringLiteral("MI"), QStringLiteral("1023"), 1);
    const int contact = element(mainKey, 2, 176, 222);
    dm->DBParUpdate(contact, 2, QStringLiteral("8"), QStringLiteral("MI"), 1);
    dm->usedset(QStringLiteral("MI"), QStringLiteral("8"), 1);
    ASSERT_TRUE(reload());

    // Operands whose counter differs from the rows naming them: parameter rows of every
    // element but the e-mail and C macro boxes, and the message variables.
    auto mismatches = [this] {
        return count(QStringLiteral(
            "SELECT count(*) FROM OPRDESCLISTE o WHERE o.CPUMODEL = '1' AND coalesce(o.USED, 0) <> "
            "(SELECT count(*) FROM KontakParList p WHERE p.Opr = o.OPR AND p.AdresStr = CAST(o.ADRES AS TEXT) AND "
            "(p.KeyKontId = 99999 OR p.KeyKontId IN (SELECT KId FROM KontakLayout WHERE KTipID NOT IN (72, 75))))"));
    };
    auto used = [this](int adres) {
        return count(QStringLiteral("SELECT USED FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND OPR = 'MI' AND ADRES = ?"), {adres});
    };
    // The prepared data must agree with its counters first, otherwise a mismatch after the command
    // would prove nothing about the command.
    ASSERT_EQ(mismatches(), 0);
    ASSERT_EQ(used(8), 2);

    cellCursor(32, 120);
    rows->Act_SatrSilExecute();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE KId IN (?, ?, ?)"), {email, macro, message}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId = 99999")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM OPRDESCLISTE WHERE ADRES IN (99998, 99999)")), 0);
    EXPECT_EQ(used(1023), 1) << "the placeholders never counted";
    EXPECT_EQ(used(7), 0);
    EXPECT_EQ(used(8), 1) << "the message variable's count went with it";
    EXPECT_EQ(mismatches(), 0);
    EXPECT_EQ(ky(keeper), 120);
}
