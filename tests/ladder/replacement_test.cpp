// Replacing an element's instruction by one of its alternatives.

#include "InsertionFixture.h"
#include "ladder/Clipboard.h"
#include "ladder/Replacement.h"

using ladder::TSCDKontak;
using ladder::TSCDKontakShort;

namespace {

// Gives a preset answer in place of a user and records the kid of each call, so a test can tell
// whether the command got as far as asking. The default of -1 is the value the cancelled case
// uses.
struct FakeAlternativePicker : ladder::AlternativePicker {
    int answer = -1;
    std::vector<int> asked;
    int pickAlternative(int kid) override
    {
        asked.push_back(kid);
        return answer;
    }
};

// Adds the replace command to the insertion fixture, wired to the fake picker and a repaint
// counter, so a test sees what was stored, what was asked and whether a redraw was requested.
class ReplacementTest : public testsupport::InsertionTest {
protected:
    FakeAlternativePicker picker;
    std::unique_ptr<ladder::InstructionReplacement> replace;
    int repaints = 0;

    void SetUp() override
    {
        // Has to run first, because dm and editor come from the base fixture and are dereferenced
        // in the next statement.
        InsertionTest::SetUp();
        replace = std::make_unique<ladder::InstructionReplacement>(*dm, *editor, prompts, picker);
        replace->repaint = [this] { ++repaints; };
    }

    // Creates an element and fills its parameter rows by position: operand i goes to the row with
    // the i-th lowest KeyprmtId. Pass no more operands than the instruction has rows, since the
    // rows are indexed by operand.
    int placed(int kid, int x, int y, const std::vector<std::pair<QString, QString>>& operands)
    {
        const int KId = dm->YeniKyt(mainKey, 0, kid, x, y);
        db::Query q(dm->D1, QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ? ORDER BY KeyprmtId"));
        q.open({KId});
        for (size_t i = 0; i < operands.size(); ++i) {
            // A pair holds Opr first and AdresStr second, while DBParUpdate takes the address
            // first. A "#" operand gets Oprid 999, all others get 1.
            dm->DBParUpdate(KId, q.rows()[i].asInteger(QStringLiteral("KeyprmtId")), operands[i].second,
                            operands[i].first, operands[i].first == QStringLiteral("#") ? 999 : 1);
            // Counts one use per operand, so the counters start at 1 and a replacement that
            // counted again or released them would show.
            dm->usedset(operands[i].first, operands[i].second, 1);
        }
        return KId;
    }

    // "KeyprmtId Opr AdresStr Oprid" per parameter row, by KeyprmtId.
    QStringList rowsOf(int KId)
    {
        db::Query q(dm->D1, QStringLiteral("SELECT KeyprmtId, Opr, AdresStr, Oprid FROM KontakParList WHERE KeyKontId = ? "
                                           "ORDER BY KeyprmtId"));
        q.open({KId});
        QStringList out;
        for (const db::Row& r : q.rows())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(r.asInteger(QStringLiteral("KeyprmtId")))
                       .arg(r.asString(QStringLiteral("Opr")), r.asString(QStringLiteral("AdresStr")))
                       .arg(r.asInteger(QStringLiteral("Oprid")));
        return out;
    }
    // Reads the stored instruction; the KTipID of the shape on the canvas is checked separately.
    int kTipOf(int KId) { return count(QStringLiteral("SELECT KTipID FROM KontakLayout WHERE KId = ?"), {KId}); }
};

} // namespace

TEST_F(ReplacementTest, AnElementTakesTheAlternativeAndKeepsItsOperands)
{
    const int box = placed(4, 104, 18, {{"MI", "5"}, {"#", "12"}, {"MI", "6"}});
    const int contact = placed(1, 32, 120, {{"IP", "5"}});
    ASSERT_TRUE(reload());

    // ADD (templates 3, 4, 5) becomes MUL (23, 24, 25).
    view.selectOnly(shapeOfKId(0, box));
    picker.answer = 15;
    // Cleared so that the check below proves the command itself set the flag.
    state.projectModified = false;
    replace->ActReplaceKomutExecute();
    EXPECT_EQ(picker.asked, std::vector<int>{4});
    // The template ids change by position, 3 to 23, 4 to 24 and 5 to 25, while Opr, AdresStr and
    // Oprid stay with their row.
    EXPECT_EQ(rowsOf(box), (QStringList{"23 MI 5 1", "24 # 12 999", "25 MI 6 1"}));
    EXPECT_EQ(kTipOf(box), 15);
    EXPECT_TRUE(state.projectModified);
    EXPECT_EQ(used(QStringLiteral("MI"), 5), 1);
    EXPECT_EQ(used(QStringLiteral("MI"), 6), 1);
    // Looked up again by KId instead of kept from before the command, so the check does not depend
    // on whether the shape was changed in place or rebuilt.
    auto* b = dynamic_cast<TSCDKontak*>(shapeOfKId(0, box));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->KTipID, 15);
    EXPECT_EQ(b->ResimNo, editor->instruction(15)->twoCellPicture);
    EXPECT_EQ(b->box(1).pid, 24);
    EXPECT_EQ(b->box(1).aciklama_id, 2209);
    EXPECT_EQ(b->box(2).AdresStr, QStringLiteral("6"));
    EXPECT_EQ(b->Left(), 104);
    EXPECT_EQ(repaints, 1);

    // NC becomes NO.
    view.selectOnly(shapeOfKId(0, contact));
    picker.answer = 2;
    replace->ActReplaceKomutExecute();
    EXPECT_EQ(rowsOf(contact), QStringList{"2 IP 5 1"});
    auto* c = dynamic_cast<TSCDKontakShort*>(shapeOfKId(0, contact));
    EXPECT_EQ(c->ResimNo, editor->instruction(2)->oneCellPicture);
    EXPECT_EQ(used(QStringLiteral("IP"), 5), 1);

    // A reload shows the replaced element the same.
    ASSERT_TRUE(reload());
    EXPECT_EQ(static_cast<TSCDKontak*>(shapeOfKId(0, box))->box(0).pid, 23);
}

TEST_F(ReplacementTest, RefusalsChangeNothing)
{
    const int contact = placed(1, 32, 18, {{"IP", "5"}});
    const int other = placed(1, 104, 18, {{"IP", "6"}});
    ASSERT_TRUE(reload());
    // Taken once before the loop: each case must leave exactly these rows, so no case builds on
    // the one before.
    const QStringList rows = rowsOf(contact);

    // One refusal. The asked field tells where it happens: 0 means the command stopped at the
    // selection, 1 means it asked and then rejected the answer.
    struct Case {
        const char* what;
        std::vector<int> selected;
        int answer;
        int asked;   // picker calls expected
    };
    const std::vector<Case> cases = {
        {"cancelled", {contact}, -1, 1},
        {"nothing selected", {}, 2, 0},
        {"two selected", {contact, other}, 2, 0},
        {"another element size", {contact}, 4, 1},
        {"another template count", {contact}, 8, 1},
        {"not in the visible catalogue", {contact}, 9999, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.unselectAll();
        for (int k : c.selected)
            view.addToSelection(shapeOfKId(0, k));
        picker.asked.clear();
        picker.answer = c.answer;
        // The flag and the counter are reset for each case, so a change made by one case cannot be
        // taken for the next one's.
        state.projectModified = false;
        repaints = 0;
        replace->ActReplaceKomutExecute();
        EXPECT_EQ(int(picker.asked.size()), c.asked);
        EXPECT_EQ(rowsOf(contact), rows);
        EXPECT_EQ(kTipOf(contact), 1);
        EXPECT_EQ(static_cast<TSCDKontakShort*>(shapeOfKId(0, contact))->KTipID, 1);
        EXPECT_FALSE(state.projectModified);
        EXPECT_EQ(repaints, 0);
    }

    // Refused while linked.
    view.selectOnly(shapeOfKId(0, contact));
    // The single selection would be accepted otherwise, so an empty asked list shows that the link
    // is checked before the picker is consulted.
    state.onlineLink = true;
    prompts.expectMessage(text(515));
    picker.asked.clear();
    replace->ActReplaceKomutExecute();
    EXPECT_TRUE(picker.asked.empty());
    state.onlineLink = false;

    // With its row gone only the shape changes.
    dm->D1.exec(QStringLiteral("DELETE FROM KontakLayout WHERE KId = ?"), {contact});
    picker.answer = 2;
    replace->ActReplaceKomutExecute();
    auto* c = static_cast<TSCDKontakShort*>(shapeOfKId(0, contact));
    EXPECT_EQ(c->KTipID, 2);
    EXPECT_EQ(c->ResimNo, editor->instruction(2)->oneCellPicture);
    // The parameter rows outlive the deleted layout row and keep their old template, although the
    // shape now shows instruction 2.
    EXPECT_EQ(rowsOf(contact), rows);
}

TEST_F(ReplacementTest, APasteAfterTheSourceWasReplacedIsTheInstructionThatWasCopied)
{
    const int contact = placed(1, 32, 18, {{"IP", "5"}});                      // NC, template 1
    const int box = placed(4, 176, 18, {{"MI", "5"}, {"#", "12"}, {"MI", "6"}}); // ADD, templates 3..5
    ASSERT_TRUE(reload());
    ladder::ClipboardCommands clip(*dm, *editor, prompts, *help);

    // The source is the KId of an element on the page, while copied and replacement are
    // instruction numbers.
    struct Case {
        const char* name;
        int source, copied, replacement;
        QStringList rows; // of the pasted element
        bool twoCell;
    };
    const Case cases[] = {
        {"normally closed contact replaced by normally open", contact, 1, 2, {"1 IP 5 1"}, false},
        {"ADD replaced by MUL", box, 4, 15, {"3 MI 5 1", "4 # 12 999", "5 MI 6 1"}, true},
    };
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.selectOnly(shapeOfKId(0, c.source));
        // The copy has to come before the replacement. The paste must then give the template ids
        // of the copied instruction, 3, 4, 5 for ADD, and not the 23, 24, 25 its source holds by
        // that time.
        clip.KompnentCopy();
        picker.answer = c.replacement;
        replace->ActReplaceKomutExecute();
        // Without a replacement that really took place, the checks on the paste would pass for the
        // wrong reason.
        ASSERT_EQ(kTipOf(c.source), c.replacement);

        // The y value is 102 * 1 + 30 = 132 for the first case and 102 * 2 + 30 = 234 for the
        // second, so the pastes do not aim at the same place.
        editor->AnaScrollPozisyonla(37, 102 * row++ + 30);
        const int before = lastKId();
        ASSERT_TRUE(clip.KompnentPaste());
        const int pasted = lastKId();
        ASSERT_EQ(pasted, before + 1);
        EXPECT_EQ(kTipOf(pasted), c.copied);
        EXPECT_EQ(rowsOf(pasted), c.rows);
        // Drawn as stored, now and after a reload.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "pasted" : "reloaded");
            const ladder::ElementShape* e = ladder::asElement(shapeOfKId(0, pasted));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->KTipID, c.copied);
            const ladder::InstructionInfo* info = editor->instruction(c.copied);
            EXPECT_EQ(e->ResimNo, c.twoCell ? info->twoCellPicture : info->oneCellPicture);
            ASSERT_EQ(e->ParSayisi(), c.rows.size());
            // The id of box i must equal the first field of stored row i, for example 3 from "3 MI
            // 5 1".
            for (int i = 0; i < e->ParSayisi(); ++i)
                EXPECT_EQ(QString::number(e->box(i).pid), c.rows[i].section(QLatin1Char(' '), 0, 0));
            if (pass == 0)
                ASSERT_TRUE(reload());
        }
    }
}
