// Element insertion from the palette and at the cursor, the parameter entry of the boxes and
// the usage counters.

#include "InsertionFixture.h"

#include <QTextDocumentFragment>

using ladder::ElementShape;
using ladder::TSCDKontak;
using ladder::TSCDDikBag;

namespace {

// Reads the parameter rows back from the table, so the tests compare what was stored with what the
// shapes on the canvas hold.
class ElementInsertionTest : public testsupport::InsertionTest {
protected:
    // Oprid stays a QVariant so that a row without one can be told from a row with 0: its text is
    // empty.
    struct Param {
        QString Opr, AdresStr;
        int Adres;
        QVariant Oprid;
    };
    // Ordered by KeyprmtId, so that index i of the result is the row of box i of the element.
    std::vector<Param> params(int KId)
    {
        db::Query q(dm->D1, QStringLiteral("SELECT Opr, AdresStr, Adres, Oprid FROM KontakParList WHERE KeyKontId = ? "
                                           "ORDER BY KeyprmtId"));
        q.open({KId});
        std::vector<Param> out;
        for (const db::Row& r : q.rows())
            out.push_back({r.asString(QStringLiteral("Opr")), r.asString(QStringLiteral("AdresStr")),
                           r.asInteger(QStringLiteral("Adres")), r.value(QStringLiteral("Oprid"))});
        return out;
    }
};

} // namespace

// Each case goes the whole way: queue the dialog answers, draw, then compare the layout row, the
// parameter rows, the shape's boxes and the editor's state. The elements stay on the canvas, so
// the cases use different cells and the last check counts all four.
TEST_F(ElementInsertionTest, EachKindOfElementIsStoredWithOneParameterRowPerTemplate)
{
    struct Case {
        const char* name;
        int kid;
        QPointF click;
        QList<std::pair<QString, QString>> answers; // one per dialog, in box order
        QPoint stored;                               // Kx, Ky after the drop
        QStringList rows;                            // "Opr AdresStr Adres Oprid" per template
    };
    const Case cases[] = {
        {"one-cell contact", 1, cell(2), {{"IP", "5"}}, {cellX(2), 18}, {"IP 5 5 4"}},
        {"two-cell box, boxes asked", 4, cell(4), {{"MI", "1"}, {"MW", "2"}, {"#", "-2.5"}}, {cellX(4), 18},
         {"MI 1 1 1", "MW 2 2 11", "# -2.5 0 999"}},
        {"two-cell list-style box, nothing asked", 36, cell(0, 1), {}, {cellX(0), 120}, {"?? ?? 0 "}},
        {"vertical link", 5, QPointF(460, 60), {}, {462, 70}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answers must be queued before the draw, since the dialogs open while the draw is
        // still running.
        for (const auto& [area, address] : c.answers)
            dialog.answer(area, address);
        const int before = elementRows();
        // Cleared before each draw, so that the check at the end of the loop shows this insertion
        // set it and not an earlier one.
        state.projectModified = false;

        draw(c.kid, c.click);

        ASSERT_EQ(elementRows(), before + 1);
        const int KId = lastKId();
        EXPECT_EQ(count(QStringLiteral("SELECT KTipID FROM KontakLayout WHERE KId = ?"), {KId}), c.kid);
        EXPECT_EQ(count(QStringLiteral("SELECT KPageNo FROM KontakLayout WHERE KId = ?"), {KId}), mainKey);
        EXPECT_EQ(count(QStringLiteral("SELECT Kx FROM KontakLayout WHERE KId = ?"), {KId}), c.stored.x());
        EXPECT_EQ(ky(KId), c.stored.y());
        QStringList rows;
        for (const Param& p : params(KId))
            rows << QStringLiteral("%1 %2 %3 %4").arg(p.Opr, p.AdresStr).arg(p.Adres).arg(p.Oprid.toString());
        EXPECT_EQ(rows, c.rows);

        canvas::Shape* s = shapeOfKId(0, KId);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Left(), c.stored.x());
        EXPECT_EQ(s->Top(), c.stored.y());
        // The link is no ElementShape, so it passes by the box checks; for the others the boxes on
        // the canvas must agree with the stored rows.
        if (ElementShape* e = ladder::asElement(s)) {
            ASSERT_EQ(e->ParSayisi(), c.rows.size());
            // The first two words of the expected row are Opr and AdresStr: "MI 1 1 1" is compared
            // as "MI 1".
            for (int i = 0; i < e->ParSayisi(); ++i)
                EXPECT_EQ(e->box(i).Opr.str() + QLatin1Char(' ') + e->box(i).AdresStr.str(),
                          c.rows[i].section(QLatin1Char(' '), 0, 1));
        }
        // An answer left in the queue would mean that fewer dialogs opened than the element has
        // boxes to ask.
        EXPECT_TRUE(dialog.answers.empty());
        EXPECT_FALSE(editor->awaitingParameters);
        EXPECT_FALSE(view.inNewShapeMode());
        EXPECT_TRUE(state.projectModified);
    }
    // The captions of the dialogs are the boxes' texts; new operands are offered as "??".
    ASSERT_EQ(dialog.inputs.size(), 4u);
    EXPECT_EQ(dialog.captions[0], text(2200));
    EXPECT_EQ(dialog.inputs[0].Opr, QStringLiteral("??"));
    EXPECT_EQ(dialog.inputs[0].OPS, QStringLiteral("IP:QP:MB:SB:TM:CN:"));
    // Only the stored rows matter: a reload shows the same.
    ASSERT_TRUE(reload());
    EXPECT_EQ(elementShapes(), 4);
}

// The marks are sampled inside each dialog, because once the draw returns the dialogs are closed
// and the marks could no longer be told apart.
TEST_F(ElementInsertionTest, TheBoxesOfATwoCellElementAreMarkedOnlyWhileTheirOwnDialogIsOpen)
{
    QList<QList<bool>> marks;
    // The element being entered is the selected shape while its dialogs run. Element 4 is a
    // TSCDKontak, which the static_cast relies on.
    dialog.whileOpen = [&] {
        const auto* box = static_cast<const TSCDKontak*>(view.selectedShape(0));
        QList<bool> m;
        for (int i = 0; i < box->ParSayisi(); ++i)
            m << box->box(i).Secili;
        marks << m;
    };
    // The middle dialog is cancelled. The third must still open, so a cancel ends the question for
    // one box and not for the whole element.
    dialog.answer(QStringLiteral("MI"), QStringLiteral("1"));
    dialog.cancel();
    dialog.answer(QStringLiteral("MI"), QStringLiteral("3"));
    draw(4, cell(0));
    EXPECT_EQ(marks, (QList<QList<bool>>{{true, false, false}, {false, true, false}, {false, false, true}}));
    // The cancelled box keeps its operand; an empty operand would be offered as "??" / "0".
    EXPECT_EQ(params(lastKId())[1].Opr, QStringLiteral("??"));
    EXPECT_EQ(dialog.inputs[1].AdresStr, QStringLiteral("??"));
}

// The help must name the instruction, by its caption and hint under 2000 + 4, and also the box
// asked about, by the caption under the dialog's LabelID.
TEST_F(ElementInsertionTest, EachOperandIsAskedWithTheHelpOfItsInstructionAndBox)
{
    for (int i = 0; i < 3; ++i)
        dialog.answer(QStringLiteral("MI"), QString::number(i + 1));
    draw(4, cell(0));
    ASSERT_EQ(dialog.helps.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The help is HTML, so it is turned into plain text first; markup or escaped characters
        // inside a caption would otherwise defeat the comparison.
        const QString help = QTextDocumentFragment::fromHtml(dialog.helps[i]).toPlainText();
        EXPECT_TRUE(help.contains(dm->language.caption(core::TextId{2004}))) << help.toStdString();
        EXPECT_TRUE(help.contains(dm->language.hint(core::TextId{2004}))) << help.toStdString();
        // Checked first, because a LabelID of 0 would make the next line look up a text that
        // belongs to no box.
        ASSERT_GT(dialog.inputs[i].LabelID, 0);
        EXPECT_TRUE(help.contains(dm->language.caption(core::TextId{dialog.inputs[i].LabelID}))) << help.toStdString();
    }
}

// One contact in cell 2 and a second network label at row 2 are the obstacles. Every refused draw
// must leave the three counts as they were and the editor out of both waiting states.
TEST_F(ElementInsertionTest, ARefusedShapeLeavesNoRowNoShapeAndNoDialog)
{
    dialog.answer(QStringLiteral("IP"), QStringLiteral("1"));
    draw(1, cell(2));
    const int second = dm->DBNetworkekle(204, mainKey, 2, QStringLiteral("Second"));
    ASSERT_GT(second, 0);
    ASSERT_TRUE(reload());
    // Taken after the reload, so the counts already include the contact and whatever the new
    // network label added.
    const int rows = elementRows(), pars = parameterRows(), shapes = elementShapes();

    struct Case {
        const char* name;
        int kid;
        QPointF click;
        // Occupied cells and the right edge are refused silently; the places that clash with a
        // network label bring message 5310.
        bool told; // the user is told why
    };
    // The box is two cells wide: drawn in cell 1 it also needs cell 2, where the contact stands,
    // so a free first cell is not enough.
    const Case cases[] = {
        {"occupied cell", 1, cell(2), false},
        {"second cell of a box occupied", 4, cell(1), false},
        {"beyond the last column (snapped x 680)", 1, QPointF(690, 60), false},
        {"a label in the lower part of the row", 1, cell(3, 1), true},
        {"a box on the row above a label", 4, cell(5, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expectation is set only for the cases with a message; remaining() being 0 after the
        // draw then shows that the message really came.
        if (c.told)
            prompts.expectMessage(text(5310));
        draw(c.kid, c.click);
        EXPECT_EQ(prompts.remaining(), 0);
        EXPECT_EQ(elementRows(), rows);
        EXPECT_EQ(parameterRows(), pars);
        EXPECT_EQ(elementShapes(), shapes);
        EXPECT_FALSE(editor->awaitingParameters);
        EXPECT_FALSE(view.inNewShapeMode());
    }
    // The one dialog is that of the contact placed at the start, so no refused draw got as far as
    // asking.
    EXPECT_EQ(dialog.inputs.size(), 1u);
}

// The refusal comes after the rows exist here, so the new element's layout row, parameter rows and
// shape have to be taken away again, leaving the contact's alone.
TEST_F(ElementInsertionTest, ARefusedFirstDropRemovesTheNewElementAndALaterClickAsksNothing)
{
    dialog.answer(QStringLiteral("IP"), QStringLiteral("1"));
    draw(1, cell(2));
    const int rows = elementRows(), pars = parameterRows(), shapes = elementShapes();

    // Drawn from a free cell and released on the occupied one: stored at the press, then
    // refused by the drop.
    draw(4, cell(0), cell(2));
    EXPECT_EQ(elementRows(), rows);
    EXPECT_EQ(parameterRows(), pars);
    EXPECT_EQ(elementShapes(), shapes);
    EXPECT_FALSE(editor->awaitingParameters);

    // A plain click on the element that is there asks nothing (the dialog would fail).
    click(cell(2));
    EXPECT_EQ(dialog.inputs.size(), 1u);
}

// A counter belongs to one operand, so changing IP 5 to IP 6 must lower one and raise the other.
// Looking at the new operand alone would miss a count left behind on the old one.
TEST_F(ElementInsertionTest, UsageCountersFollowInsertionReEditAndCancel)
{
    dialog.answer(QStringLiteral("IP"), QStringLiteral("5"));
    draw(1, cell(1));
    const int KId = lastKId();
    EXPECT_EQ(used(QStringLiteral("IP"), 5), 1);

    // A double click on the box asks that box again, as it is.
    const QPointF box(cellX(1) + 20, 18 + 10);
    dialog.answer(QStringLiteral("IP"), QStringLiteral("6"));
    state.projectModified = false;
    doubleClick(box);
    EXPECT_EQ(dialog.inputs.back().Opr, QStringLiteral("IP"));
    EXPECT_EQ(dialog.inputs.back().AdresStr, QStringLiteral("5"));
    EXPECT_EQ(used(QStringLiteral("IP"), 5), 0);
    EXPECT_EQ(used(QStringLiteral("IP"), 6), 1);
    const Param p = params(KId)[0];
    EXPECT_EQ(p.AdresStr, QStringLiteral("6"));
    EXPECT_EQ(p.Adres, 6);
    // The area is still IP, so Oprid stays 4 while AdresStr and Adres both follow the new address.
    EXPECT_EQ(p.Oprid.toInt(), 4);
    EXPECT_TRUE(state.projectModified);

    // Cancelled: nothing changes, the counter neither.
    dialog.cancel();
    doubleClick(box);
    EXPECT_EQ(used(QStringLiteral("IP"), 6), 1);
    EXPECT_EQ(params(KId)[0].AdresStr, QStringLiteral("6"));

    // A double click beside the boxes asks nothing.
    doubleClick(cell(1));
    // Three dialogs in all: the insertion, the change to 6 and the cancelled one. The double click
    // beside the box adds none.
    EXPECT_EQ(dialog.inputs.size(), 3u);
}

// The same insertion without the mouse: the cursor position decides the cell, and KomutYukle takes
// the number of the element.
TEST_F(ElementInsertionTest, KeyboardInsertionAtTheCursor)
{
    // The cursor is deliberately off the grid: cellX(3) + 5 and 130 must be stored as cellX(3) and
    // 120, the start of that cell in row 2.
    editor->AnaScrollPozisyonla(cellX(3) + 5, 130);
    dialog.answer(QStringLiteral("QP"), QStringLiteral("010"));
    editing->KomutYukle(26);
    int KId = lastKId();
    EXPECT_EQ(count(QStringLiteral("SELECT Kx FROM KontakLayout WHERE KId = ?"), {KId}), cellX(3));
    EXPECT_EQ(ky(KId), 120);
    ASSERT_NE(shapeOfKId(0, KId), nullptr);
    EXPECT_EQ(shapeOfKId(0, KId)->Right(), cellX(3) + 70);
    EXPECT_EQ(params(KId)[0].AdresStr, QStringLiteral("010")); // the dialog's text is stored as given

    // A list-style box opens its list with a row per box; its boxes stay as they are.
    std::vector<ladder::FBParamRow> listed;
    // For a list-style box the hook is called with all rows at once, in place of one dialog per
    // box. Its first box must be marked by the time the hook runs.
    editing->hooks.FBParams = [&](TSCDKontak& e, const std::vector<ladder::FBParamRow>& rows) {
        listed = rows;
        EXPECT_TRUE(e.box(0).Secili);
    };
    editor->AnaScrollPozisyonla(cellX(0) + 5, 230);
    editing->KomutYukle(36);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].direction, QStringLiteral("In"));
    EXPECT_EQ(listed[0].Opr, QStringLiteral("??"));
    EXPECT_EQ(listed[0].caption, text(2229));

    // A link asks nothing.
    editor->AnaScrollPozisyonla(cellX(5) + 5, 30);
    editing->KomutYukle(5);
    KId = lastKId();
    ASSERT_NE(shapeOfKId(0, KId), nullptr);
    EXPECT_EQ(shapeOfKId(0, KId)->type(), TSCDDikBag::Type);
    // The flag must be down again even after an element that opens no dialog to finish the
    // insertion.
    EXPECT_FALSE(editor->addingByCode);

    // Refused while the link runs.
    state.onlineLink = true;
    // Counted before the call, so the check shows that the refusal comes before any row is
    // written.
    const int rows = elementRows();
    prompts.expectMessage(text(515));
    editing->KomutYukle(1);
    EXPECT_EQ(elementRows(), rows);
}

// Three elements give five boxes: two contacts on MB 12, then a box with MI 1, the constant 12 and
// MB 12. The constant has the same address text as the operand, so only the area keeps the
// description off it.
TEST_F(ElementInsertionTest, AChangedDescriptionReachesEveryBoxOfThatOperandButNoConstant)
{
    dialog.answer(QStringLiteral("MB"), QStringLiteral("12"));
    draw(1, cell(0));
    dialog.answer(QStringLiteral("MB"), QStringLiteral("12"));
    draw(2, cell(1));
    dialog.answer(QStringLiteral("MI"), QStringLiteral("1"));
    dialog.answer(QStringLiteral("#"), QStringLiteral("12"));
    dialog.answer(QStringLiteral("MB"), QStringLiteral("12"));
    draw(4, cell(3));

    editing->Etiket_tazele(QStringLiteral("MB"), QStringLiteral("12"), QStringLiteral("Pump on"));
    QStringList descriptions;
    // Walks the shapes in canvas order and the boxes in box order, which is the order of the
    // expected list.
    for (canvas::Shape* s : layer(0)->shapes())
        if (ElementShape* e = ladder::asElement(s))
            for (int i = 0; i < e->ParSayisi(); ++i)
                descriptions << e->box(i).Opr.str() + QLatin1Char(':') + e->box(i).Aciklama.str();
    EXPECT_EQ(descriptions, (QStringList{QStringLiteral("MB:Pump on"), QStringLiteral("MB:Pump on"), QStringLiteral("MI:"),
                                         QStringLiteral("#:"), QStringLiteral("MB:Pump on")}));
}

// MB 120 and MB 1 share their beginning with MB 12, and MI 12 shares its address, so a match on a
// prefix or on the address alone would refresh too many boxes.
TEST_F(ElementInsertionTest, AChangedDescriptionReachesTheBoxesOfEverySubprogram)
{
    const int sub = addSubprogramRow(QStringLiteral("Sub"), 1);
    struct Placed {
        int key;
        const char* opr;
        const char* address;
        bool refreshed;
    };
    const Placed placed[] = {
        {mainKey, "MB", "12", true},  {sub, "MB", "12", true},  {sub, "MB", "120", false},
        {sub, "MI", "12", false},     {mainKey, "MB", "1", false},
    };
    // x grows by 72 across both subprograms, giving 32, 104, 176, 248 and 320. No two elements
    // share one, so x can identify the shape later.
    int x = 32;
    for (const Placed& p : placed) {
        const int KId = element(p.key, 2, x, 18);
        dm->DBParUpdate(KId, 2, QString::fromLatin1(p.address), QString::fromLatin1(p.opr), 0);
        x += 72;
    }
    // The operands were written to the table after the elements were made; the reload builds the
    // boxes from those rows.
    ASSERT_TRUE(reload());
    ASSERT_EQ(editor->canvas().layerCount(), 3);
    editor->switchToLayer(0, false);   // the other subprogram is not on screen

    // An edit of the description on the operand table page reaches the boxes through the
    // data module.
    dm->operandLabelChanged = [this](const QString& a, const QString& n, const QString& d) { editing->Etiket_tazele(a, n, d); };
    dm->DS_OPRDESUpdateData(QStringLiteral("MB"), 12, QStringLiteral("Pump on"));
    // The callback holds the fixture's pointer and is needed for this one update, so it is taken
    // off at once.
    dm->operandLabelChanged = nullptr;
    int seen = 0;
    x = 32;
    for (const Placed& p : placed) {
        SCOPED_TRACE(std::string(p.opr) + p.address);
        const int layerIndex = p.key == mainKey ? 0 : 1;
        ElementShape* e = nullptr;
        // Left() is rounded because it is compared with the whole-number x that was stored; the
        // layer follows from the key of the subprogram.
        for (canvas::Shape* s : layer(layerIndex)->shapes())
            if (ElementShape* el = ladder::asElement(s); el && qRound(s->Left()) == x)
                e = el;
        x += 72;
        ASSERT_NE(e, nullptr);
        // Comparing two truth values checks both directions: the two MB 12 boxes must have the
        // text and the other three must not.
        EXPECT_EQ(e->box(0).Aciklama.str() == QStringLiteral("Pump on"), p.refreshed);
        ++seen;
    }
    EXPECT_EQ(seen, 5);
}
