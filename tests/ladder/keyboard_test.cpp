// The keyboard cursor's moves, the Space links, Enter and the type-ahead of instruction
// names with a clock of the test's own.

#include "InsertionFixture.h"
#include "ladder/KeyboardEditing.h"
#include "platform/clock/Clock.h"

using ladder::KeyboardEditing;

namespace {

// Drives KeyboardEditing on a ladder page without a real keyboard, picker or timer. Tests place
// the cursor with cursorAt, pass keys to press or a direction to CursorPozisyonla, then compare
// the cursor rectangle, the KontakLayout rows or the page height. Time passes when a test advances
// clock, and a typed name is completed when a test calls Timer1Timer. Operand answers and expected
// messages are scripted, so they have to be queued before the key or timer call that uses them.
class KeyboardTest : public testsupport::InsertionTest {
protected:
    ladder::NameTable names;
    platform::FixedClock clock;
    // Declared after names and clock, which are passed to its constructor, so it is destroyed
    // before them.
    std::unique_ptr<KeyboardEditing> keys;
    // Height 400 is the step of page up and page down in CursorMoves: 120 + 400 = 520.
    QSize viewSize{800, 400};
    int picks = 0;
    // What the picker hook returns: an index into names, or -1 for a cancelled picker.
    int pickAnswer = -1;
    int timerStarts = 0;

    void SetUp() override
    {
        // Has to run first: dm, editor and editing belong to the base fixture and are dereferenced
        // below.
        InsertionTest::SetUp();
        names[1] = QStringLiteral("NC");
        names[2] = QStringLiteral("NO");
        names[4] = QStringLiteral("ADD");
        keys = std::make_unique<KeyboardEditing>(*dm, *editor, *editing, names, clock, prompts);
        // The hooks capture this and read the members when called, so a test can change viewSize
        // or pickAnswer after set-up.
        keys->hooks.viewSize = [this] { return viewSize; };
        keys->hooks.pickInstruction = [this] {
            ++picks;
            return pickAnswer;
        };
        // Counts restarts without starting anything; the timer's expiry is played by calling
        // Timer1Timer.
        keys->hooks.restartTimer = [this] { ++timerStarts; };
    }

    // Writes the bounds straight into the cursor shape, so a case can start from a place that no
    // move would reach.
    void cursorAt(QRectF r) { editor->AnaScroll->setBounds(r.left(), r.top(), r.right(), r.bottom()); }
    QRectF cursor() const
    {
        const auto* c = editor->AnaScroll;
        return QRectF(QPointF(c->Left(), c->Top()), QPointF(c->Right(), c->Bottom()));
    }
    int elementRows() { return count(QStringLiteral("SELECT count(*) FROM KontakLayout")); }
    // The highest KId is taken as the newest element, so read it straight after an insertion.
    int lastKId() { return count(QStringLiteral("SELECT max(KId) FROM KontakLayout")); }
    void press(int key, Qt::KeyboardModifiers m = {}) { keys->PanEkranKeyDown(key, m); }
};

// Cells are 70 x 100 on a pitch of 72 x 102 from (32, 18): cell 2 of row 1 is at 32 + 2 * 72 =
// 176, 18 + 102 = 120.
QRectF cellRect(int x, int y) { return QRectF(x, y, 70, 100); }
// A link cursor fills the 2 pixel gap left of a cell and runs from the middle of one row to the
// middle of the next: x 102 = 104 - 2, y 70 to 170.
QRectF link(int x, int y) { return QRectF(x, y, 2, 100); }
// A label's band overlaps the end of the row above it: the band at 306 starts before row 2 ends at
// 222 + 100 = 322.
QRectF label(int y) { return QRectF(1, y, 720, 15); }

} // namespace

TEST_F(KeyboardTest, CursorMoves)
{
    element(mainKey, 4, 176, 18);                     // a box on cells 2 and 3 of row 0
    dm->DBNetworkekle(306, mainKey, 1, QStringLiteral("Three"));
    ASSERT_TRUE(reload());
    // The fresh cursor sits at y 17, one pixel above row 0, and the first case below shows that a
    // move puts it on the grid.
    ASSERT_EQ(cursor(), QRectF(32, 17, 70, 100)); // fresh

    struct Case {
        const char* name;
        QRectF from;
        // 1 is right, 2 down, 3 left, 4 up, 10 page up and 11 page down.
        int direction;
        QRectF to;
    };
    // Paging shifts by the view height without snapping to a row, and 120 - 400 is held at 0. The
    // next arrow snaps: y 520 lies in row 4, which starts at 18 + 4 * 102 = 426. A box entered
    // from the left gives a cursor 140 wide, one entered from the right 142.
    const Case cases[] = {
        {"fresh, right", QRectF(32, 17, 70, 100), 1, cellRect(104, 18)},
        {"cell 1, down into the gap", cellRect(104, 18), 2, link(102, 70)},
        {"link, down to the cell right of it", link(102, 70), 2, cellRect(104, 120)},
        {"link, up to the cell right of it", link(102, 70), 4, cellRect(104, 18)},
        {"link, right", link(102, 70), 1, link(174, 70)},
        {"last gap, right: no move", link(606, 70), 1, link(606, 70)},
        {"link, left", link(174, 70), 3, link(102, 70)},
        {"first gap, left: the first cell", link(102, 172), 3, cellRect(32, 120)},
        {"cell 8 wraps", cellRect(608, 120), 1, cellRect(32, 120)},
        {"cell 0, left: no move", cellRect(32, 120), 3, cellRect(32, 120)},
        {"onto a box's first cell covers it", cellRect(104, 18), 1, QRectF(176, 18, 140, 100)},
        {"onto a box's second cell covers it", cellRect(320, 18), 3, QRectF(176, 18, 142, 100)},
        {"right on a box skips both cells", QRectF(176, 18, 140, 100), 1, cellRect(320, 18)},
        {"row 0, up onto Program start", cellRect(104, 18), 4, label(0)},
        {"label, up to cell 0 of row 0", label(0), 4, cellRect(32, 18)},
        {"label, down to its row", label(306), 2, cellRect(32, 324)},
        {"down onto the label band", cellRect(32, 222), 2, label(306)},
        {"up onto the label band", cellRect(176, 324), 4, label(306)},
        {"first cell, down", cellRect(32, 18), 2, cellRect(32, 120)},
        {"first cell, up", cellRect(32, 120), 4, cellRect(32, 18)},
        {"page down by the view height", cellRect(104, 120), 11, cellRect(104, 520)},
        {"page up by the view height", cellRect(104, 520), 10, cellRect(104, 120)},
        {"page up near the top", cellRect(104, 120), 10, QRectF(104, 0, 70, 100)},
        {"an arrow after page down snaps back", QRectF(104, 520, 70, 100), 1, cellRect(176, 426)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cursorAt(c.from);
        keys->CursorPozisyonla(c.direction);
        EXPECT_EQ(cursor(), c.to);
    }
    // None of the moves above may grow the page, not even the page down to y 520.
    EXPECT_EQ(editor->pageHeight(), 1000);
}

TEST_F(KeyboardTest, DownBelowThePageGrowsIt)
{
    // Row 7 starts at 18 + 7 * 102 = 732. The next row ends at 934 and still fits the 1000 high
    // page; the one after it ends at 1036 and does not.
    cursorAt(cellRect(32, 732));
    press(Qt::Key_Down);
    EXPECT_EQ(editor->pageHeight(), 1000);
    EXPECT_EQ(cursor(), cellRect(32, 834));
    press(Qt::Key_Down);
    EXPECT_EQ(cursor(), cellRect(32, 936));
    // The new height is the cursor's top plus one row pitch: 936 + 102 = 1038. The stored height
    // and the rail have to agree with it.
    EXPECT_EQ(editor->pageHeight(), 1038);
    EXPECT_EQ(count(QStringLiteral("SELECT NetBoy FROM ProjeData")), 1038);
    EXPECT_EQ(qRound(editor->railOf(0)->Bottom()), 1038);
    // The view follows the cursor (as far as the page lets it scroll).
    EXPECT_LT(view.verticalPosition(), -500);
}

TEST_F(KeyboardTest, KeepInView)
{
    struct Case {
        QRectF cursor;
        QPoint before, after;
    };
    // Scroll positions are zero or negative, and one cell of margin is kept around the cursor.
    // Right: 750 + 70 - 800 = 20, so -20. Left: 104 - 70 = 34, so -34. Below: 500 + 100 - 400 =
    // 200, so -200. Above: 18 - 100 is negative and held at 0.
    const Case cases[] = {
        {cellRect(104, 120), {0, 0}, {0, 0}},                   // inside
        {QRectF(680, 18, 70, 100), {0, 0}, {-20, 0}},       // beyond the right edge
        {cellRect(104, 18), {-300, 0}, {-34, 0}},               // beyond the left edge
        {cellRect(32, 400), {0, 0}, {0, -200}},                 // below
        {cellRect(32, 18), {0, -500}, {0, 0}},                  // above
        {cellRect(32, 222), {0, -500}, {0, -122}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ladder::keepInView(c.cursor, c.before, QSize(800, 400)), c.after) << c.cursor.top();
}

TEST_F(KeyboardTest, SpaceAddsLinks)
{
    element(mainKey, 4, 320, 120);
    struct Case {
        const char* name;
        QRectF cursor;
        int kid;        // 0: nothing added
        QRectF shape;
    };
    // The order matters, because the cases share one page: each "again" case needs the link added
    // just before it. A vertical link is stored 102 high, not 100 like its cursor, so links in
    // successive rows meet: 172 + 102 = 274.
    const Case cases[] = {
        {"cell: horizontal link", cellRect(104, 120), 3, cellRect(104, 120)},
        {"same cell again: occupied", cellRect(104, 120), 0, {}},
        {"gap: vertical link", link(174, 172), 5, QRectF(174, 172, 2, 102)},
        {"same gap again: occupied", link(174, 172), 0, {}},
        {"box cursor", QRectF(320, 120, 140, 100), 0, {}},
        {"label cursor", label(0), 0, {}},
        {"cell above a label band", cellRect(32, 222), 0, {}},
    };
    // Has to be there before the loop: its band is what refuses the last case, the cell at y 222.
    dm->DBNetworkekle(306, mainKey, 1, QStringLiteral("Three"));
    ASSERT_TRUE(reload());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cursorAt(c.cursor);
        const int rows = elementRows();
        // Cleared in each round, or the flag set by an earlier insertion would satisfy the check
        // below.
        state.projectModified = false;
        press(Qt::Key_Space);
        if (c.kid == 0) {
            EXPECT_EQ(elementRows(), rows);
            continue;
        }
        ASSERT_EQ(elementRows(), rows + 1);
        const int KId = lastKId();
        EXPECT_EQ(count(QStringLiteral("SELECT KTipID FROM KontakLayout WHERE KId = ?"), {KId}), c.kid);
        // A link has no operands, so no parameter rows may be written for it.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId = ?"), {KId}), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT Kx FROM KontakLayout WHERE KId = ?"), {KId}), qRound(c.shape.left()));
        EXPECT_EQ(ky(KId), qRound(c.shape.top()));
        const canvas::Shape* s = shapeOfKId(0, KId);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(QRectF(QPointF(s->Left(), s->Top()), QPointF(s->Right(), s->Bottom())), c.shape);
        // The cast is unchecked, so it is made for kid 3 alone, whose shape is a TSCDKontakShort.
        if (c.kid == 3)
            EXPECT_EQ(static_cast<const ladder::TSCDKontakShort*>(s)->ResimNo, 2);
        EXPECT_TRUE(state.projectModified);
        EXPECT_FALSE(editor->addingByCode);
    }
}

TEST_F(KeyboardTest, EnterAsksTheOperandsOrPicksAnInstructionForAPlaceThatIsFree)
{
    const int neighbour = element(mainKey, 2, 176, 120);
    ASSERT_TRUE(reload());

    struct Case {
        const char* name;
        QRectF cursor;
        int picked;
        bool onlineLink;
        // Kept apart from added to tell a place refused before the picker opens from one refused
        // after the choice, when the element's width is known.
        int pickerShown;
        int added;
    };
    // A box needs two free cells. At 104 its second cell is 176, where the neighbour stands; at
    // 608 it would be 680, past the last column.
    const Case cases[] = {
        {"empty cell, picked NC", cellRect(32, 120), 1, false, 1, 1},
        {"picker cancelled", cellRect(248, 120), -1, false, 1, 0},
        {"box whose second cell is occupied", cellRect(104, 120), 4, false, 1, 0},
        {"box on the last cell: past the page edge", cellRect(608, 222), 4, false, 1, 0},
        {"beyond the last column", QRectF(656, 222, 70, 100), 1, false, 0, 0},
        {"while the link runs", cellRect(248, 222), 1, true, 0, 0},
        {"box that fits", cellRect(464, 222), 4, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cursorAt(c.cursor);
        picks = 0;
        pickAnswer = c.picked;
        state.onlineLink = c.onlineLink;
        const int rows = elementRows();
        // Answers are queued just for insertions that succeed: one operand for instruction 1,
        // three for instruction 4.
        if (c.added && c.picked == 1)
            dialog.answer(QStringLiteral("MI"), QStringLiteral("3"));
        if (c.added && c.picked == 4)
            for (int i = 0; i < 3; ++i)
                dialog.answer(QStringLiteral("MW"), QString::number(i));
        press(Qt::Key_Return);
        EXPECT_EQ(picks, c.pickerShown);
        EXPECT_EQ(elementRows(), rows + c.added);
    }
    state.onlineLink = false;

    // On an element Enter asks its operands.
    cursorAt(cellRect(176, 120));
    dialog.answer(QStringLiteral("MB"), QStringLiteral("9"));
    picks = 0;
    press(Qt::Key_Return);
    EXPECT_EQ(picks, 0);
    // 1 for the NC, 3 for the box and 1 here: no refused case asked for an operand.
    EXPECT_EQ(dialog.inputs.size(), 5u);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId = ? AND Opr = 'MB'"), {neighbour}), 1);
}

TEST_F(KeyboardTest, TypeAheadInsertsTheNamedInstructionWhenThePauseEndsTheName)
{
    element(mainKey, 2, 176, 120);
    ASSERT_TRUE(reload());
    QString shown;
    bool hidden = false;
    // These hooks hold references to locals, so they may be called only while this test body runs.
    keys->hooks.showTypedText = [&](const QString& t) { shown = t; };
    keys->hooks.hideTypedText = [&] { hidden = true; };

    // "N", "O" within the interval, then the timer: NO goes to the empty cell, the cursor
    // moves right.
    cursorAt(cellRect(32, 120));
    press(Qt::Key_N);
    // 400 ms is under the 500 ms that end a name, so both letters stay together.
    clock.advance(400);
    press(Qt::Key_O);
    EXPECT_EQ(shown, QStringLiteral("NO"));
    EXPECT_EQ(timerStarts, 2);
    // Queued before the timer call, since the insertion asks for the operand inside it.
    dialog.answer(QStringLiteral("IP"), QStringLiteral("1"));
    const int rows = elementRows();
    keys->Timer1Timer();
    EXPECT_TRUE(hidden);
    EXPECT_EQ(elementRows(), rows + 1);
    // 2 is the index of "NO" in names.
    EXPECT_EQ(count(QStringLiteral("SELECT KTipID FROM KontakLayout WHERE KId = ?"), {lastKId()}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT Kx FROM KontakLayout WHERE KId = ?"), {lastKId()}), 32);
    EXPECT_EQ(cursor(), cellRect(104, 120));
    EXPECT_TRUE(keys->typeAhead().text().isEmpty());

    // Right from there is cell 2, which is occupied: nothing.
    cursorAt(cellRect(176, 120));
    press(Qt::Key_N);
    press(Qt::Key_C);
    keys->Timer1Timer();
    EXPECT_EQ(elementRows(), rows + 1);
    EXPECT_EQ(cursor(), cellRect(176, 120));

    // A name that matches nothing is dropped.
    cursorAt(cellRect(248, 120));
    press(Qt::Key_X);
    press(Qt::Key_Y);
    keys->Timer1Timer();
    EXPECT_EQ(elementRows(), rows + 1);
    EXPECT_TRUE(keys->typeAhead().text().isEmpty());

    // A pause of 500 ms ends the name: "N" is dropped, "O" starts a new one.
    press(Qt::Key_N);
    // Exactly the limit: a gap of 500 ms already counts as a pause.
    clock.advance(500);
    press(Qt::Key_O);
    EXPECT_EQ(keys->typeAhead().text(), QStringLiteral("O"));
    EXPECT_EQ(elementRows(), rows + 1);
    keys->Timer1Timer();
    EXPECT_EQ(elementRows(), rows + 1);

    // A box typed on the last cell would leave the page.
    cursorAt(cellRect(608, 222));
    // The clock stands still between these keys, so they form the one name "ADD".
    for (int k : {Qt::Key_A, Qt::Key_D, Qt::Key_D})
        press(k);
    keys->Timer1Timer();
    EXPECT_EQ(elementRows(), rows + 1);
}

TEST_F(KeyboardTest, AnElementRefusedOnTheRowAboveALabelSaysWhy)
{
    ASSERT_GT(dm->DBNetworkekle(306, mainKey, 1, QStringLiteral("Third")), 0);
    ASSERT_TRUE(reload());
    const int rows = elementRows();

    // Row 2 ends under the band of the label at 306; row 1 is free.
    cursorAt(cellRect(104, 222));
    pickAnswer = 1;
    // The refusal has to show this message; remaining() at 0 afterwards proves that it came.
    prompts.expectMessage(text(5310));
    press(Qt::Key_Return);
    EXPECT_EQ(prompts.remaining(), 0);
    EXPECT_EQ(elementRows(), rows);

    // The same refusal by the other route: a typed name has to give the same reason as the picker.
    cursorAt(cellRect(248, 222));
    prompts.expectMessage(text(5310));
    for (int key : {Qt::Key_N, Qt::Key_O})
        press(key);
    keys->Timer1Timer();
    EXPECT_EQ(prompts.remaining(), 0);
    EXPECT_EQ(elementRows(), rows);

    // An element one row up goes in.
    cursorAt(cellRect(104, 120));
    dialog.answer(QStringLiteral("MI"), QStringLiteral("3"));
    press(Qt::Key_Return);
    EXPECT_EQ(elementRows(), rows + 1);
}
