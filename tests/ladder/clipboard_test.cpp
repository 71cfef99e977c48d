// Copy, paste and delete of elements: the rows they write and remove, the usage counters
// against a fresh recount, the refusals that leave everything as it was.

#include "InsertionFixture.h"
#include "ladder/Clipboard.h"

#include <QGraphicsItem>
#include <QGraphicsScene>

using ladder::ClipboardCommands;
using ladder::TSCDDikBag;
using ladder::TSCDKontak;
using ladder::TSCDKontakShort;

namespace {

// Sets up stored elements, runs the clipboard commands on them and compares the tables with what
// is expected. New rows are found by key: a test notes lastKId() before a paste and lists the rows
// above it. The counters are checked by recounting the parameter rows, not against the commands'
// own arithmetic.
class ClipboardTest : public testsupport::InsertionTest {
protected:
    std::unique_ptr<ClipboardCommands> clip;
    int repaints = 0;

    void SetUp() override
    {
        InsertionTest::SetUp();
        // The base SetUp must have run, since the data module, editor and help object are
        // dereferenced here.
        clip = std::make_unique<ClipboardCommands>(*dm, *editor, prompts, *help);
        clip->repaint = [this] { ++repaints; };
    }

    // An element stored with its operands and their counters, as the editor leaves it.
    int placed(int key, int kid, int x, int y, const std::vector<std::pair<QString, QString>>& operands = {})
    {
        // Also creates the parameter rows of the instruction, which the query below reads back to
        // fill in the operands.
        const int KId = dm->YeniKyt(key, 0, kid, x, y);
        db::Query q(dm->D1, QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ? ORDER BY KeyprmtId"));
        q.open({KId});
        // Stops at the shorter of the two lists: operands beyond the instruction's parameters are
        // dropped, and parameters without an operand stay as they were created.
        for (size_t i = 0; i < operands.size() && i < q.rows().size(); ++i) {
            const auto& [opr, adres] = operands[i];
            const core::OperandArea* area = core::operandArea(opr);
            dm->DBParUpdate(KId, q.rows()[i].asInteger(QStringLiteral("KeyprmtId")), adres, opr,
                            opr == QStringLiteral("#") ? 999 : (area ? area->typeId : 0));
            // Goes together with the update above: a parameter row written without raising its
            // counter would show up in counterMismatches().
            dm->usedset(opr, adres, 1);
        }
        return KId;
    }

    // Needs the shapes on the layer, so tests reload after placed() and before this. A failed
    // ASSERT here leaves this helper alone; the calling test goes on.
    void select(const std::vector<int>& kids, int layerIndex = 0)
    {
        view.unselectAll();
        for (int k : kids) {
            canvas::Shape* s = shapeOfKId(layerIndex, k);
            ASSERT_NE(s, nullptr) << k;
            view.addToSelection(s);
        }
    }

    // The rows of the elements above a key: "KTipID Kx Ky KPageNo KnetNo".
    QStringList layoutAbove(int KId)
    {
        // Sorted by key, so the lines come in the order in which the elements were written.
        db::Query q(dm->D1, QStringLiteral("SELECT KTipID, Kx, Ky, KPageNo, KnetNo FROM KontakLayout WHERE KId > ? ORDER BY KId"));
        q.open({KId});
        QStringList out;
        for (const db::Row& r : q.rows())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(r.asInteger(QStringLiteral("KTipID")))
                       .arg(r.asInteger(QStringLiteral("Kx")))
                       .arg(r.asInteger(QStringLiteral("Ky")))
                       .arg(r.asInteger(QStringLiteral("KPageNo")))
                       .arg(r.asInteger(QStringLiteral("KnetNo")));
        return out;
    }

    // The parameter rows of the elements above a key: "Opr AdresStr Oprid KeyprmtId KPageNo Adres".
    QStringList paramsAbove(int KId)
    {
        // Key 99999 is left out because it is not an element's own key: the variables of serial
        // message boxes are stored under it, and it would pass any "greater than" test on real
        // keys.
        db::Query q(dm->D1, QStringLiteral("SELECT Opr, AdresStr, Oprid, KeyprmtId, KPageNo, Adres FROM KontakParList WHERE "
                                           "KeyKontId > ? AND KeyKontId <> 99999 ORDER BY KeyKontId, KeyprmtId"));
        q.open({KId});
        QStringList out;
        for (const db::Row& r : q.rows())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(r.asString(QStringLiteral("Opr")), r.asString(QStringLiteral("AdresStr")))
                       .arg(r.asInteger(QStringLiteral("Oprid")))
                       .arg(r.asInteger(QStringLiteral("KeyprmtId")))
                       .arg(r.asInteger(QStringLiteral("KPageNo")))
                       .arg(r.isNull(QStringLiteral("Adres")) ? QStringLiteral("NULL") : r.asString(QStringLiteral("Adres")));
        return out;
    }

    // Operands whose counter differs from the number of parameter rows naming them (rows
    // of e-mail and C macro boxes never count).
    int counterMismatches()
    {
        // For duplicated descriptions the row with the lowest rowid is compared, the same one
        // used() reads. ADRES is cast because AdresStr holds text. With IP 5 named by two
        // parameter rows, USED must be 2; otherwise the operand adds one to the result.
        return count(QStringLiteral(
            "SELECT count(*) FROM OPRDESCLISTE o WHERE o.CPUMODEL = '1' AND o.rowid = (SELECT min(x.rowid) FROM "
            "OPRDESCLISTE x WHERE x.CPUMODEL = '1' AND x.OPR = o.OPR AND x.ADRES = o.ADRES) AND coalesce(o.USED, 0) <> "
            "(SELECT count(*) FROM KontakParList p WHERE p.Opr = o.OPR AND p.AdresStr = CAST(o.ADRES AS TEXT) AND "
            "p.KeyKontId NOT IN (SELECT KId FROM KontakLayout WHERE KTipID IN (72, 75)))"));
    }
    int usedTotal() { return count(QStringLiteral("SELECT coalesce(sum(USED), 0) FROM OPRDESCLISTE")); }
};

} // namespace

// The top left corner of the copied group is the anchor: a paste moves it to the cursor's cell and
// shifts the other elements by the same amount.
TEST_F(ClipboardTest, PasteKeepsOffsetsAndCopiesRowsIntoTheSameAndAnotherSubprogram)
{
    const int contact = placed(mainKey, 1, 104, 18, {{"IP", "5"}});
    const int link = placed(mainKey, 5, 174, 70);
    const int box = placed(mainKey, 4, 320, 18, {{"MI", "5"}, {"#", "12"}, {"MI", "6"}});
    // Added before the reload so that the second subprogram has its layer when the test switches
    // to it.
    const int sub = addSubprogramRow(QStringLiteral("Sub"), 1);
    ASSERT_TRUE(reload());
    const int before = lastKId();

    select({contact, link, box});
    clip->ActCopyExecute();
    ASSERT_EQ(clip->clipboard.entries.size(), 3u);
    // The two minima may come from different entries; here the contact supplies both.
    EXPECT_EQ(clip->clipboard.minLeft, 104);
    EXPECT_EQ(clip->clipboard.minTop, 18);

    // The shift is 248 - 104 = 144 across and 222 - 18 = 204 down. The contact goes to (248, 222),
    // the link from (174, 70) to (318, 274) and the box from (320, 18) to (464, 222).
    editor->AnaScrollPozisyonla(253, 230); // cell (248, 222)
    state.projectModified = false;
    clip->ActPasteExecute();
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(state.projectModified);
    EXPECT_EQ(view.selectionCount(), 0);
    const QString k = QString::number(mainKey);
    const QString net = QString::number(mainLabel);
    EXPECT_EQ(layoutAbove(before), (QStringList{"1 248 222 " + k + " " + net, "5 318 274 " + k + " " + net,
                                                "4 464 222 " + k + " " + net}));
    // The link adds no line. The box keeps its parameter ids 3, 4 and 5, and the "#" operand its
    // type id 999.
    EXPECT_EQ(paramsAbove(before), (QStringList{"IP 5 4 1 " + k + " NULL", "MI 5 1 3 " + k + " NULL",
                                                "# 12 999 4 " + k + " NULL", "MI 6 1 5 " + k + " NULL"}));
    // One for the original and one for the copy.
    EXPECT_EQ(used(QStringLiteral("IP"), 5), 2);
    EXPECT_EQ(used(QStringLiteral("MI"), 5), 2);
    EXPECT_EQ(counterMismatches(), 0);

    // The shapes carry the new keys, the boxes their templates and described operands.
    auto* pastedBox = dynamic_cast<TSCDKontak*>(shapeOfKId(0, before + 3));
    // The new keys follow one another in copy order: before + 1 is the contact, before + 2 the
    // link, before + 3 the box.
    ASSERT_NE(pastedBox, nullptr);
    EXPECT_EQ(pastedBox->Right(), 464 + 140);
    ASSERT_EQ(pastedBox->ParSayisi(), 3);
    EXPECT_EQ(pastedBox->box(0).pid, 3);
    EXPECT_EQ(pastedBox->box(0).par_inout_tip, 1);
    EXPECT_EQ(pastedBox->box(1).Opr, QStringLiteral("#"));
    EXPECT_EQ(pastedBox->box(1).AdresStr, QStringLiteral("12"));
    auto* pastedContact = dynamic_cast<TSCDKontakShort*>(shapeOfKId(0, before + 1));
    ASSERT_NE(pastedContact, nullptr);
    EXPECT_EQ(pastedContact->box(0).partip, 1); // one-cell elements get every template field too
    EXPECT_EQ(pastedContact->box(0).OPS, QStringLiteral("IP:QP:MB:SB:TM:CN:"));
    ASSERT_NE(shapeOfKId(0, before + 2), nullptr);
    // The pasted link keeps its length of one row pitch, 102.
    EXPECT_EQ(shapeOfKId(0, before + 2)->Bottom(), 274 + 102);
    EXPECT_FALSE(editor->addingByCode);

    // Into another subprogram: its key in both tables, shapes on its layer only.
    editor->switchToLayer(1, false);
    // The cursor is now on cell (32, 18), so the group moves 72 to the left: 104 becomes 32, 174
    // becomes 102 and 320 becomes 248.
    editor->AnaScrollPozisyonla(37, 30);
    const int mid = lastKId();
    // Uses the clipboard of the first copy again; a paste does not use it up.
    clip->ActPasteExecute();
    const QString s = QString::number(sub);
    // Looked up by layer, because addSubprogramRow gives back the subprogram's key and not that of
    // its label.
    const QString subNet = QString::number(
        count(QStringLiteral("SELECT NetID FROM NetworkList WHERE NetLayerNo = ?"), {sub}));
    EXPECT_EQ(layoutAbove(mid), (QStringList{"1 32 18 " + s + " " + subNet, "5 102 70 " + s + " " + subNet,
                                             "4 248 18 " + s + " " + subNet}));
    EXPECT_EQ(paramsAbove(mid).size(), 4);
    // The page number must be that of the target subprogram; a row still carrying the source's key
    // would belong to the wrong page.
    for (const QString& row : paramsAbove(mid))
        EXPECT_TRUE(row.endsWith(" " + s + " NULL")) << row.toStdString();
    EXPECT_NE(shapeOfKId(1, mid + 1), nullptr);
    EXPECT_EQ(shapeOfKId(0, mid + 1), nullptr);
    EXPECT_EQ(used(QStringLiteral("IP"), 5), 3);
    EXPECT_EQ(counterMismatches(), 0);

    // A reload shows what was pasted as it was pasted.
    ASSERT_TRUE(reload());
    // Looked up again by key, since the pointers taken before the reload may no longer be valid.
    auto* reloaded = dynamic_cast<TSCDKontak*>(shapeOfKId(0, before + 3));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->Left(), 464);
    EXPECT_EQ(reloaded->box(2).AdresStr, QStringLiteral("6"));
}

// The whole group is tested before anything is written, so one entry that does not fit stops the
// others too. Collisions show message 566; leaving the page is refused without a message.
TEST_F(ClipboardTest, APasteThatDoesNotFitIsRefusedAndChangesNothing)
{
    const int contact = placed(mainKey, 1, 104, 18, {{"IP", "5"}});
    const int box = placed(mainKey, 4, 248, 18, {{"MI", "5"}});
    placed(mainKey, 1, 536, 426); // an element in the way, row 4 cell 7
    // Row 6 starts at 6 * 102 = 612. An element in row 5 has its top at 528 and is 100 high, so
    // its lower end at 628 runs into this label.
    dm->DBNetworkekle(612, mainKey, 2, QStringLiteral("Band")); // the label heading row 6
    ASSERT_TRUE(reload());

    struct Case {
        const char* what;
        std::vector<int> copied;
        QPoint cursor;       // a page point the cursor is put on
        bool message;        // 566 shown
    };
    // In the third case the cursor's cell is (392, 426), a shift of 288 across: the contact fits
    // there, but the box moves from 248 to 536, onto the element in the way. In the fifth the box
    // would start at 608, the last column, and has no second cell.
    const std::vector<Case> cases = {
        {"onto the copied elements themselves", {contact}, {109, 30}, true},
        {"the second cell of the box onto an element", {box}, {469, 430}, true},
        {"the first entry fits, the second does not", {contact, box}, {397, 430}, true},
        {"onto a row whose bottom holds the next label", {contact}, {37, 540}, true},
        {"a box from the last cell", {box}, {613, 30}, false},
        {"past the page's bottom", {contact}, {37, 950}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> kids = c.copied;
        select(kids);
        clip->KompnentCopy();
        editor->AnaScrollPozisyonla(c.cursor.x(), c.cursor.y());
        // Taken after the copy and the cursor move, so that a difference can come from the paste
        // alone.
        const int rows = elementRows(), pars = parameterRows(), usedBefore = usedTotal(), shapes = elementShapes();
        state.projectModified = false;
        if (c.message)
            prompts.expectMessage(text(566));
        EXPECT_FALSE(clip->KompnentPaste());
        EXPECT_EQ(elementRows(), rows);
        EXPECT_EQ(parameterRows(), pars);
        EXPECT_EQ(usedTotal(), usedBefore);
        EXPECT_EQ(elementShapes(), shapes);
        EXPECT_FALSE(state.projectModified);
        // Shows that message 566 really appeared in the cases that queued it.
        EXPECT_EQ(prompts.remaining(), 0);
    }

    // A box fits from cell 7.
    select({box});
    clip->KompnentCopy();
    // The cell at 536 is the last but one, so the box ends at 676 in the last column.
    editor->AnaScrollPozisyonla(541, 30);
    EXPECT_TRUE(clip->KompnentPaste());
}

// A serial message box owns rows that do not carry its key in the usual column: its text and
// format name it in OPRTIPID, its variable in Adres. Deleting the box has to find those as well,
// and lower the counter of the variable.
TEST_F(ClipboardTest, DeleteTakesEveryRowAndLowersEveryCountedOperand)
{
    const int contact = placed(mainKey, 1, 104, 18, {{"IP", "5"}});
    const int other = placed(mainKey, 1, 32, 18, {{"IP", "5"}});
    const int link = placed(mainKey, 5, 174, 70);
    const int message = placed(mainKey, 80, 320, 18, {{"#", "1"}, {"MI", "7"}});
    const int email = placed(mainKey, 1, 32, 120); // stands in for an e-mail box below
    // The serial message box's text, format and variable rows; the variable counted MI 8.
    dm->D1.exec(QStringLiteral("INSERT INTO OPRDESCLISTE (CPUMODEL, OPR, ADRES, DESCRIPTION, OPRTIPID) VALUES "
                               "('5001', 'TXT', 99999, 'Hello', ?), ('5001', 'FMT', 99998, '%d', ?)"),
                {message, message});
    // Written under the shared key 99999, with the box's own key in Adres.
    dm->D1.exec(QStringLiteral("INSERT INTO KontakParList (KeyKontId, KeyprmtId, Opr, AdresStr, Adres, Oprid, KPageNo) "
                               "VALUES (99999, 0, 'MI', '8', ?, 1, 5001)"),
                {message});
    // The direct insert above bypasses the counting, so the counter is raised by hand to match the
    // row.
    dm->usedset(QStringLiteral("MI"), QStringLiteral("8"), 1);
    // An e-mail box's boxes hold MI 1023 without counting it; MI 1023 is used elsewhere.
    dm->D1.exec(QStringLiteral("UPDATE KontakLayout SET KTipID = 72 WHERE KId = ?"), {email});
    // Adds the operand without raising a counter, which is right for type 72; counterMismatches()
    // leaves such boxes out.
    dm->D1.exec(QStringLiteral("INSERT INTO KontakParList (KeyKontId, KeyprmtId, Opr, AdresStr, Oprid, KPageNo) "
                               "VALUES (?, 0, 'MI', '1023', 1, ?)"),
                {email, mainKey});
    // The element that does count MI 1023, bringing its counter to 1.
    placed(mainKey, 4, 392, 426, {{"MI", "1023"}});
    ASSERT_TRUE(reload());
    // Checks the hand-written rows first, so that a later mismatch points to the delete and not to
    // the setup.
    ASSERT_EQ(used(QStringLiteral("MI"), 8), 1);
    ASSERT_EQ(counterMismatches(), 0);

    select({contact, link, message});
    view.addToSelection(editor->labelAt(100, 5)); // a label changes nothing
    state.projectModified = false;
    clip->ActDeleteExecute();
    EXPECT_TRUE(state.projectModified);
    for (int k : {contact, link, message}) {
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE KId = ?"), {k}), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId = ?"), {k}), 0);
        EXPECT_EQ(shapeOfKId(0, k), nullptr);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM OPRDESCLISTE WHERE ADRES IN (99998, 99999) AND OPRTIPID = ?"),
                    {message}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId = 99999")), 0);
    // Two contacts named IP 5 and one of them is gone, so the counter drops from 2 to 1 and not to
    // 0.
    EXPECT_EQ(used(QStringLiteral("IP"), 5), 1);
    EXPECT_EQ(used(QStringLiteral("MI"), 7), 0);
    EXPECT_EQ(used(QStringLiteral("MI"), 8), 0);
    EXPECT_NE(shapeOfKId(0, other), nullptr);
    EXPECT_EQ(editor->labelAt(100, 5) != nullptr, true);
    EXPECT_EQ(counterMismatches(), 0);

    // Deleting the e-mail box leaves MI 1023 counted for the box that really uses it.
    select({email});
    clip->KompnentDelete();
    // Lowering the counter for the e-mail box's row would give 0 here, although the other box
    // still uses the operand.
    EXPECT_EQ(used(QStringLiteral("MI"), 1023), 1);
    EXPECT_EQ(counterMismatches(), 0);
}

TEST_F(ClipboardTest, CopyPasteDeleteCyclesKeepTheCountersEqualToARecount)
{
    const int a = placed(mainKey, 1, 32, 18, {{"IP", "5"}});
    const int b = placed(mainKey, 4, 104, 18, {{"MI", "5"}, {"MI", "5"}, {"??", "??"}});
    const int c = placed(mainKey, 5, 246, 70);
    ASSERT_TRUE(reload());
    select({a, b, c});
    clip->KompnentCopy();
    for (int row : {1, 2, 3}) {
        // Rows 1 to 3 put the cursor at y = 132, 234 and 336, within the cells that start at 120,
        // 222 and 324.
        editor->AnaScrollPozisyonla(37, 102 * row + 30);
        ASSERT_TRUE(clip->KompnentPaste());
        ASSERT_EQ(counterMismatches(), 0) << row;
    }
    // Two parameters in each of four boxes, the original and three copies.
    EXPECT_EQ(used(QStringLiteral("MI"), 5), 8);
    // Delete the originals and one pasted row, then paste from keys that are partly gone.
    const int firstPasted = b + 2;
    select({a, b, firstPasted});
    clip->KompnentDelete();
    EXPECT_EQ(counterMismatches(), 0);
    editor->AnaScrollPozisyonla(37, 102 * 5 + 30);
    const int before = lastKId();
    // The clipboard keeps keys, so elements deleted since the copy are passed over. The anchor is
    // still that of the full group, (32, 18): with the cursor in row 5 at y = 528, the link moves
    // down 510, from 70 to 580, and stays at x = 246.
    ASSERT_TRUE(clip->KompnentPaste()); // only the link is left to paste, offset as copied
    EXPECT_EQ(layoutAbove(before), QStringList{"5 246 580 " + QString::number(mainKey) + " " + QString::number(mainLabel)});
    EXPECT_EQ(counterMismatches(), 0);
}

TEST_F(ClipboardTest, LabelsOnlyPasteNothingAndEveryActionIsRefusedWhileLinked)
{
    placed(mainKey, 1, 104, 18, {{"IP", "5"}});
    ASSERT_TRUE(reload());
    view.selectOnly(editor->labelAt(100, 5));
    clip->KompnentCopy();
    ASSERT_EQ(clip->clipboard.entries.size(), 1u);
    // A copied label gets the key -999, which matches no stored element, so the paste has nothing
    // to write and reports false.
    EXPECT_EQ(clip->clipboard.entries[0].key, -999);
    editor->AnaScrollPozisyonla(37, 130);
    const int rows = elementRows();
    EXPECT_FALSE(clip->KompnentPaste());
    EXPECT_EQ(elementRows(), rows);

    // Selects a real element, so that the delete below would have something to remove if it were
    // not refused.
    select({lastKId()});
    state.onlineLink = true;
    for (auto action : {&ClipboardCommands::ActCopyExecute, &ClipboardCommands::ActPasteExecute,
                        &ClipboardCommands::ActDeleteExecute}) {
        // Queued afresh for each action, as each one has to show message 515 itself.
        prompts.expectMessage(text(515));
        (clip.get()->*action)();
    }
    EXPECT_EQ(clip->clipboard.entries.size(), 1u);
    EXPECT_EQ(elementRows(), rows);
    // Neither the paste that wrote nothing nor the refused actions may ask for a repaint.
    EXPECT_EQ(repaints, 0);
}

TEST_F(ClipboardTest, BoxesDrawnOnASubprogramPageAreDeletedAndTheRepaintFindsNothingOfThem)
{
    const int sub = addSubprogramRow(QStringLiteral("Sub"), 1);
    const int kept = placed(sub, 1, 32, 222, {{"IP", "3"}});
    ASSERT_TRUE(reload());
    editor->switchToLayer(1, false);
    canvas::Layer* page = layer(1);
    ASSERT_EQ(view.activeLayer(), page);
    // A fine index, so that a box taken out by a smaller rectangle than the one it was
    // indexed with would stay behind in it.
    page->scene()->setBspTreeDepth(10);

    // A timer and a counter reset, each drawn from the palette and given its operands.
    struct Case {
        const char* name;
        int kid;
        int column;
    };
    const Case cases[] = {{"TON", 30, 2}, {"CTRESET", 58, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int boxes = dm->s1.scalar(QStringLiteral("SELECT count(*) FROM prmt WHERE kid = ?"), {c.kid}).toInt();
        for (int i = 0; i < boxes; ++i)
            dialog.answer(QStringLiteral("MI"), QString::number(40 + i));
        draw(c.kid, cell(c.column));
        const int KId = lastKId();
        canvas::Shape* drawn = shapeOfKId(1, KId);
        ASSERT_NE(drawn, nullptr);
        ASSERT_EQ(drawn->type(), TSCDKontak::Type);
        const QRectF area = drawn->boundingRect();
        // The scene indexes the box where it paints, as a repaint of the view has it do.
        ASSERT_EQ(page->scene()->items(area).count(drawn), 1);
        ASSERT_EQ(counterMismatches(), 0);

        click(cell(c.column));
        ASSERT_EQ(view.selectionCount(), 1);
        ASSERT_EQ(view.selectedShape(0), drawn);
        clip->ActDeleteExecute();

        EXPECT_EQ(shapeOfKId(1, KId), nullptr);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE KId = ?"), {KId}), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId = ?"), {KId}), 0);
        EXPECT_EQ(counterMismatches(), 0);
        // Nothing of the box is left where the scene indexed it, and the page repaints.
        for (QGraphicsItem* item : page->scene()->items(area))
            EXPECT_NE(item->type(), int(TSCDKontak::Type));
        view.viewport()->repaint();
        EXPECT_FALSE(view.grab().isNull());
    }
    EXPECT_NE(shapeOfKId(1, kept), nullptr);
    EXPECT_EQ(used(QStringLiteral("MI"), 40), 0);
}
