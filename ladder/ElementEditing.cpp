/*
 * Places, moves and edits ladder elements, keeping each shape in step with its database row. A
 * drawn shape passes through PanEkranEndNewShape, which tests its place, PanEkranInsertShape,
 * which stores a row and makes it pending, and PanEkranMouseUp, which snaps it to a cell or
 * discards it. For an existing element the press records what was grabbed and where it stood,
 * moves change only the bounds, and the release writes the row or puts the shape back. KomutYukle
 * inserts in one go, with addingByCode keeping the drawing path out of it. Operands are asked for
 * through askBox or a dialog from hooks.
 */
#include "ladder/ElementEditing.h"

#include "ladder/ParameterTemplates.h"

#include "core/ProjectSchema.h"
#include "core/TDM1.h"
#include "ladder/CellTests.h"
#include "ladder/HelpPanel.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderGrid.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/prompts/Prompts.h"

#include <algorithm>

using core::TXT;

namespace ladder {

namespace {

// Size of the clickable area of a parameter box, measured from its left and top inside the
// element. Both edges belong to it: a box with left 10 takes x from 10 to 62.
constexpr int kBoxWidth = 52;
constexpr int kBoxHeight = 28;
constexpr int kGrabRight = 70; // a press this far right of a box's Left grabs its second cell

// The four tests answer false for null, so a handler can pass on an empty selection as it is.
bool isLink(const canvas::Shape* s) { return s && s->type() == TSCDDikBag::Type; }
bool isOneCell(const canvas::Shape* s) { return s && s->type() == TSCDKontakShort::Type; }
bool isTwoCell(const canvas::Shape* s) { return s && s->type() == TSCDKontak::Type; }
bool isLabel(const canvas::Shape* s) { return s && s->type() == TSCDNetwork::Type; }

} // namespace

ElementEditing::ElementEditing(core::TDM1& dm, LadderEditor& editor, const PaletteChoice& choice,
                               platform::Prompts& prompts)
    : dm_(dm), editor_(editor), canvas_(editor.canvas()), choice_(choice), prompts_(prompts)
{
}

// Read from the state at every call, so a link or simulation started between two mouse events is
// noticed.
bool ElementEditing::running() const { return dm_.state().editingRefused(); }
int ElementEditing::activeIndex() const { return canvas_.activeLayerIndex(); }
// The flag is tested along with the pointer: a pending_ left over with awaitingParameters off does
// not count.
bool ElementEditing::isPending(const canvas::Shape* s) const { return editor_.awaitingParameters && s && s == pending_; }

// Gives an element one box per template with no operand entered. It changes the shape only; the
// parameter rows are not touched.
void ElementEditing::loadTemplates(ElementShape& element)
{
    const std::vector<ParTemplate> list = readTemplates(dm_.s1, element.KTipID);
    element.setParSayisi(int(list.size()));
    for (int i = 0; i < element.ParSayisi(); ++i) {
        TKontakParametre& b = element.box(i);
        applyTemplate(b, list[size_t(i)]);
        // These follow applyTemplate so that nothing of an earlier operand survives in a reused
        // box.
        b.Opr = core::schema::kNotEntered;
        b.AdresStr = core::schema::kNotEntered;
        b.Oprid = 0;
        b.Aciklama = QString();
        b.LinkDeger = QString();
        b.Secili = false;
    }
    element.refresh();
}

// ---- Insertion ----------------------------------------------------------------------------

bool ElementEditing::PanEkranEndNewShape(canvas::Shape* shape)
{
    // The palette selection is cleared before any test, so a refused shape clears it too.
    if (hooks.clearPaletteSelection)
        hooks.clearPaletteSelection();
    canvas::Layer* layer = canvas_.activeLayer();
    if (!shape || !layer || !editor_.ready())
        return false;
    const int L = qRound(shape->Left());
    const int T = qRound(shape->Top());
    const CellProbe probe = CellProbe::of(*layer, editor_.AnaScroll);
    // The test runs on the snapped corner, but the shape keeps L and T: the snapping itself
    // happens at the drop in PanEkranMouseUp.
    auto place = [&](SnapKind snap, AreaKind area) {
        const QPoint p = Talg(QPoint(L, T), snap);
        return columnAccepted(p.x()) && !alankontrol(probe, p, area);
    };
    if (isOneCell(shape)) {
        if (!place(SnapKind::OneCell, AreaKind::OneCell)) {
            // Speaks up only when a label below is the reason; other refusals stay silent.
            tellAboveLabel(QPoint(L, T));
            return false;
        }
        auto* e = static_cast<TSCDKontakShort*>(shape);
        e->setBounds(L, T, L, T + RowHeight); // no width until the drop puts it on its cell
        e->ResimNo = choice_.ResimNo;
        e->KTipID = choice_.kid;
        return true;
    }
    if (isTwoCell(shape)) {
        if (!place(SnapKind::TwoCell, AreaKind::TwoCell)) {
            tellAboveLabel(QPoint(L, T));
            return false;
        }
        auto* e = static_cast<TSCDKontak*>(shape);
        e->setBounds(L, T, L + 2 * CellWidth, T + RowHeight);
        e->ResimNo = choice_.ResimNo;
        e->KTipID = choice_.kid;
        return true;
    }
    if (isLink(shape)) {
        if (!place(SnapKind::Link, AreaKind::Link))
            return false;
        auto* l = static_cast<TSCDDikBag*>(shape);
        l->setBounds(L, T, L + 1, T + RowHeight);
        l->KTipID = choice_.kid;
        return true;
    }
    return false; // the palette draws nothing else
}

void ElementEditing::PanEkranInsertShape(canvas::Shape* shape)
{
    // Shapes added by KomutYukle or a paste bring their own rows; going on would store a second
    // row for each.
    if (editor_.addingByCode)
        return;
    // Other shapes take no part in the drop, so a pending state from before is given up.
    if (!isOneCell(shape) && !isTwoCell(shape) && !isLink(shape)) {
        editor_.awaitingParameters = false;
        pending_ = nullptr;
        return;
    }
    // From here the drop of this mouse-up places the element, or removes it again.
    editor_.awaitingParameters = true;
    pending_ = shape;
    const int L = qRound(shape->Left());
    const int T = qRound(shape->Top());
    if (!columnAccepted(Talg(QPoint(L, T), SnapKind::OneCell).x()))
        return; // no row: the drop removes the shape
    try {
        // The row is stored at the unsnapped L and T for now; the drop overwrites place and
        // network through KytUpd.
        const int net = editor_.NetNoVer(activeIndex(), T);
        const int KId = dm_.YeniKyt(editor_.activeKey(), net, choice_.kid, L, T);
        if (ElementShape* e = asElement(shape)) {
            // A KId other than 0 marks the shape as stored. If YeniKyt throws, it stays 0 and the
            // release discards the shape.
            e->KId = KId;
            e->KnetNo = net;
            e->KTipID = choice_.kid;
            if (isTwoCell(shape))
                static_cast<TSCDKontak*>(shape)->FB_tip = choice_.FB_tip;
            loadTemplates(*e);
        } else {
            auto* l = static_cast<TSCDDikBag*>(shape);
            l->KId = KId;
            l->KnetNo = net;
        }
    } catch (const db::Error& err) {
        prompts_.message(err.message(), platform::Prompts::Icon::Error);
    }
}

// Explains a refused place. The point is snapped as one cell whatever the shape was, and the
// answer is true only when the message was shown; a place refused for another reason gives false.
bool ElementEditing::tellAboveLabel(QPoint p)
{
    const canvas::Layer* layer = canvas_.activeLayer();
    if (!layer)
        return false;
    const QPoint cell = Talg(p, SnapKind::OneCell);
    if (!columnAccepted(cell.x()) || !aboveLabel(CellProbe::of(*layer, editor_.AnaScroll), cell))
        return false;
    prompts_.message(dm_.language.caption(TXT(5310)));
    return true;
}

// Removes a drawn element that found no place, together with its row. With nothing pending it only
// resets the state. No usage counter is lowered, because operands are first asked for after the
// drop, when pending_ has already been cleared.
void ElementEditing::discardPending()
{
    canvas::Shape* s = pending_;
    // Reset before the shape is deleted, so no pointer to it is left behind.
    pending_ = nullptr;
    editor_.awaitingParameters = false;
    if (!s)
        return;
    int KId = 0;
    if (const ElementShape* e = asElement(s))
        KId = e->KId;
    else if (isLink(s))
        KId = static_cast<TSCDDikBag*>(s)->KId;
    // KId 0 means that no row was stored. A failing delete is reported, yet the shape leaves the
    // canvas all the same.
    if (KId != 0) {
        try {
            db::Transaction tx(dm_.D1);
            dm_.D1.exec(QStringLiteral("DELETE FROM KontakParList WHERE KeyKontId = ?"), {KId});
            dm_.KytSil(KId);
            tx.commit();
        } catch (const db::Error& err) {
            prompts_.message(err.message(), platform::Prompts::Icon::Error);
        }
    }
    delete s;
}

// Inserts an instruction at the keyboard cursor without drawing: the row is stored first, the
// shape then joins the layer, and the operands are asked for last.
void ElementEditing::KomutYukle(int kid)
{
    if (running()) {
        prompts_.message(dm_.language.caption(TXT(515)));
        return;
    }
    canvas::Layer* layer = canvas_.activeLayer();
    const InstructionInfo* info = editor_.instruction(kid);
    if (!info || !layer || !editor_.ready())
        return;
    // Puts the former value of the flag back on every way out, exceptions included. The flag makes
    // PanEkranInsertShape ignore the shapes added here.
    struct AddingByCode {
        LadderEditor& e;
        bool was;
        ~AddingByCode() { e.addingByCode = was; }
    } adding{editor_, editor_.addingByCode};
    // Set after the guard has noted the old value; the other way round the flag would stay on.
    editor_.addingByCode = true;

    const QPoint cursor(qRound(editor_.AnaScroll->Left()), qRound(editor_.AnaScroll->Top()));
    const int key = editor_.activeKey();
    try {
        // KBoy chooses the shape: 1 a one-cell element, 0 a two-cell box, 2 a vertical link. Any
        // other value adds nothing.
        if (info->KBoy == 1 || info->KBoy == 0) {
            const bool twoCell = info->KBoy == 0;
            const SnapKind snap = twoCell ? SnapKind::TwoCell : SnapKind::OneCell;
            const QPoint p = Talg(cursor, snap);
            const int net = editor_.NetNoVer(activeIndex(), p.y());
            ElementShape* e = nullptr;
            if (twoCell) {
                auto* box = new TSCDKontak;
                box->FB_tip = info->FB_tip;
                box->ResimNo = info->twoCellPicture;
                e = box;
            } else {
                e = new TSCDKontakShort;
                e->ResimNo = info->oneCellPicture;
            }
            e->KTipID = kid;
            e->KId = dm_.YeniKyt(key, net, kid, p.x(), p.y());
            e->KnetNo = net;
            // KTipID must be set by now, as it selects the templates.
            loadTemplates(*e);
            e->setBounds(p.x(), p.y(), p.x() + (twoCell ? 2 * CellWidth : CellWidth), p.y() + RowHeight);
            layer->addShape(e);
            // Comes last because each answer is stored by KId, and the box being asked for is
            // marked on the canvas.
            Kontak_Parametrelerini_iste(*e);
        } else if (info->KBoy == 2) {
            auto* link = new TSCDDikBag;
            link->KTipID = kid;
            const QPoint p = Talg(cursor, SnapKind::Link);
            link->KnetNo = editor_.NetNoVer(activeIndex(), p.y());
            link->setBounds(p.x(), p.y(), p.x() + Gap, p.y() + RowPitch);
            link->KId = dm_.YeniKyt(key, link->KnetNo, kid, p.x(), p.y());
            layer->addShape(link);
        }
    } catch (const db::Error& err) {
        prompts_.message(err.message(), platform::Prompts::Icon::Error);
    }
}

// Without a dialog the input comes back as it was offered. With one, only the operand, its
// description and its id are taken from the answer; OPS and LabelID stay those of the input.
TOprData ElementEditing::InpBoxAc(const TOprData& input)
{
    if (!dialog_)
        return input;
    const QString caption = dm_.language.LangVer(input.LabelID).Caption;
    const TOprData answer = dialog_->ask(input, caption);
    TOprData out = input;
    out.AdresStr = answer.AdresStr;
    out.Opr = answer.Opr;
    out.Aciklama = answer.Aciklama;
    out.Oprid = answer.Oprid;
    return out;
}

// Asks for the operand of box i and stores it: mark the box, ask, copy the answer into the box,
// then adjust the counters and update the row. A db::Error goes up to the calling handler, which
// reports it.
void ElementEditing::askBox(ElementShape& element, int i, bool offerDefaults)
{
    TKontakParametre& b = element.box(i);
    TOprData in;
    in.OPS = b.OPS;
    in.Opr = b.Opr;
    in.AdresStr = b.AdresStr;
    // Only an empty field is replaced, and only in the copy handed to the dialog. A double click
    // passes false and shows the fields as they are.
    if (offerDefaults) {
        if (in.Opr.isEmpty())
            in.Opr = core::schema::kNotEntered;
        if (in.AdresStr.isEmpty())
            in.AdresStr = QStringLiteral("0");
    }
    in.Aciklama = b.Aciklama;
    in.Oprid = b.Oprid;
    in.LabelID = b.aciklama_id;

    // Noted before the answer overwrites the box; the old operand is needed to lower its counter.
    const QString oldOpr = b.Opr;
    const QString oldAdres = b.AdresStr;
    b.Secili = true;
    element.refresh();
    if (dialog_)
        dialog_->setHelp(instructionHelp(dm_.language, element.KTipID, b.aciklama_id));
    const TOprData out = InpBoxAc(in);
    b.Secili = false;
    b.AdresStr = out.AdresStr;
    b.Opr = out.Opr;
    b.Aciklama = out.Aciklama;
    b.Oprid = out.Oprid;
    element.refresh();

    // Keeps counters and row together: either both follow the new operand or neither does.
    db::Transaction tx(dm_.D1);
    // An operand given back unchanged (a cancel) keeps its counter as it is.
    if (oldOpr != b.Opr.str() || oldAdres != b.AdresStr.str()) {
        // Changing address 5 to 7 in the same area lowers the counter of 5 and raises that of 7.
        dm_.usedset(oldOpr, oldAdres, 0);
        dm_.usedset(b.Opr, b.AdresStr, 1);
    }
    // Runs for an unchanged operand too. The row is found by KId and pid, so the box's pid has to
    // match the stored KeyprmtId.
    dm_.DBParUpdate(element.KId, b.pid, b.AdresStr, b.Opr, b.Oprid);
    tx.commit();
}

// Asks for an element's operands box by box. A two-cell box with FB_tip 1 goes to its list dialog
// as a whole, and one with an FB_tip other than 0 and 1 asks nothing.
void ElementEditing::Kontak_Parametrelerini_iste(ElementShape& element)
{
    if (isTwoCell(&element)) {
        auto& box = static_cast<TSCDKontak&>(element);
        if (box.FB_tip == 1) {
            listDialog(box);
            return;
        }
        if (box.FB_tip != 0)
            return;
    }
    // The boxes follow the templates; their operands are the element's parameter rows.
    const std::vector<ParTemplate> list = readTemplates(dm_.s1, element.KTipID);
    // Each box finds its row by the template's pid, not by position, so a missing row does not
    // shift the boxes after it. If a key occurs twice, the row with the lower rowid is used.
    db::Query rows(dm_.D1, QStringLiteral("SELECT Opr, AdresStr, Oprid FROM KontakParList WHERE KeyKontId = ? AND "
                                          "KeyprmtId = ? ORDER BY rowid LIMIT 1"));
    element.setParSayisi(int(list.size()));
    try {
        for (int i = 0; i < element.ParSayisi(); ++i) {
            const ParTemplate& t = list[size_t(i)];
            TKontakParametre& b = element.box(i);
            applyTemplate(b, t);
            b.LinkDeger = QString();
            rows.open({element.KId, t.pid});
            if (!rows.eof()) {
                b.Opr = rows.row().asString(QStringLiteral("Opr"));
                b.AdresStr = rows.row().asString(QStringLiteral("AdresStr"));
                b.Oprid = rows.row().asInteger(QStringLiteral("Oprid"));
            }
            // Every answer is committed on its own, so an error at the third box ends the
            // questions but leaves the first two stored.
            askBox(element, i, true);
        }
    } catch (const db::Error& err) {
        prompts_.message(err.message(), platform::Prompts::Icon::Error);
    }
    // Set after an error as well, because earlier boxes may already be stored.
    dm_.state().projectModified = true;
}

// After a drop, a box with FB_tip 1 just gets its empty parameter boxes; its dialog opens on a
// double click.
void ElementEditing::FB_Parametrelerini_iste(TSCDKontak& element) { loadTemplates(element); }

std::vector<FBParamRow> ElementEditing::fbParamRows(const TSCDKontak& element) const
{
    // The operands come from the boxes on the shape, not from the parameter rows.
    std::vector<FBParamRow> rows;
    for (int i = 0; i < element.ParSayisi(); ++i) {
        const TKontakParametre& b = element.box(i);
        // par_inout_tip 0 and 2 are listed as In, any other value as Out.
        const bool in = b.par_inout_tip == 0 || b.par_inout_tip == 2;
        rows.push_back(FBParamRow{in ? QStringLiteral("In") : QStringLiteral("Out"), b.Opr, b.AdresStr,
                                  dm_.language.LangVer(b.aciklama_id).Caption});
    }
    return rows;
}

// Opens one dialog for the whole element and marks all its boxes meanwhile. The instruction number
// picks the hook; one that is not set is skipped, and the marks still go off.
void ElementEditing::listDialog(TSCDKontak& element)
{
    const std::vector<FBParamRow> rows = fbParamRows(element);
    for (int i = 0; i < element.ParSayisi(); ++i)
        element.box(i).Secili = true;
    element.refresh();
    switch (element.KTipID) {
    case 72:
        if (hooks.EmailSend)
            hooks.EmailSend(element);
        break;
    case 75:
        if (hooks.Formul)
            hooks.Formul(element);
        break;
    case 80:
        if (hooks.Message)
            hooks.Message(element);
        break;
    default:
        if (hooks.FBParams)
            hooks.FBParams(element, rows);
        break;
    }
    // The count is read again, so the loop fits the boxes even if the dialog changed their number.
    for (int i = 0; i < element.ParSayisi(); ++i)
        element.box(i).Secili = false;
    element.refresh();
}

// Writes a new description into each box showing that operand, on all layers and not just the
// active one. Constants are left out, and nothing is stored in the database.
void ElementEditing::Etiket_tazele(const QString& area, const QString& address, const QString& description)
{
    if (area == core::schema::kConstantOpr)
        return;
    for (int l = 0; l < canvas_.layerCount(); ++l)
        for (canvas::Shape* s : canvas_.layer(l)->shapes()) {
            ElementShape* e = asElement(s);
            if (!e)
                continue;
            for (int i = 0; i < e->ParSayisi(); ++i) {
                TKontakParametre& b = e->box(i);
                if (b.Opr == area && b.AdresStr == address) {
                    b.Aciklama = description;
                    e->refresh();
                }
            }
        }
}

void ElementEditing::tablotazele()
{
    editor_.blinkCursor();
    canvas_.repaintRequest();
}

// ---- Mouse --------------------------------------------------------------------------------

void ElementEditing::PanEkranMouseDown(const canvas::MouseEvent& event)
{
    // While the link or the simulation runs, a press still moves the cursor and can open the value
    // editor, but it starts no drag.
    const bool online = running();
    if (online)
        canvas_.cancelAction();
    // The canvas's key actions are on only while at most one shape is selected.
    canvas_.setKeyActions(canvas_.selectionCount() <= 1);
    grabbed_ = nullptr;
    // PanEkranDblClick leaves this mark; the press that follows is swallowed once and grabs
    // nothing.
    if (doubleClickMark_) {
        doubleClickMark_ = false;
        drag_ = false;
        return;
    }
    const QPoint p = clampClickToPage(event.page);
    mousePoint_ = p;
    drag_ = !online;
    canvas_.setViewCursor(Qt::PointingHandCursor);

    // grabbedRight_ has to go off for a new box: left on from an earlier grab, it would shift the
    // drop point 70 to the left in PanEkranMouseUp.
    if (canvas_.inNewShapeMode()) {
        // A shape is being drawn: the old selection is neither grabbed nor moved.
        grabbedRight_ = false;
    } else if (canvas_.selectionCount() > 0) {
        canvas::Shape* first = canvas_.selectedShape(0);
        // Uses the raw page point, because the clamped p could fall on a shape that the press
        // itself missed.
        const bool onIt = first->contains(event.page);
        if (ElementShape* e = asElement(first)) {
            canvas_.bringSelectionToFront();
            // Kept so that a refused drop can put the element back.
            e->EskiKonum = e->bounds();
            // A press 90 right of Left is beyond 70, so the second cell is held; moves then
            // subtract 70 and snap by a point 20 from Left, as if the first cell were held.
            if (isTwoCell(first))
                grabbedRight_ = p.x() - qRound(e->Left()) > kGrabRight;
            // A press elsewhere leaves grabbed_ null, and the selected element does not follow the
            // pointer.
            if (onIt)
                grabbed_ = first;
        } else if (isLink(first)) {
            canvas_.bringSelectionToFront();
            static_cast<TSCDDikBag*>(first)->EskiKonum = first->bounds();
            if (onIt)
                grabbed_ = first;
        } else if (isLabel(first)) {
            // The cursor goes onto the label, so that a double click renames this label.
            editor_.AnaScrollPozisyonla(p.x(), p.y());
            canvas_.cancelAction();
            return;
        }
    }
    editor_.AnaScrollPozisyonla(p.x(), p.y());
    // Offline the press ends here; the rest looks for the operand whose value is to be edited.
    if (!online || !editor_.AnaScroll)
        return;

    ValueEditRequest request;
    request.overLink = hooks.linkButtonDown && hooks.linkButtonDown();
    // The cursor has just been moved to the pressed cell, so a point 5 inside its corner finds the
    // element there.
    ElementShape* e = asElement(canvas_.shapeAt(QPointF(editor_.AnaScroll->Left() + 5, editor_.AnaScroll->Top() + 5)));
    if (!e)
        return;
    const int lx = p.x() - qRound(e->Left());
    const int ly = p.y() - qRound(e->Top());
    for (int i = 0; i < e->ParSayisi(); ++i) {
        const TKontakParametre& b = e->box(i);
        // lx and ly count from the element's corner, as the box's left and top do. The first box
        // hit decides; later ones are not looked at.
        if (lx < b.left || lx > b.left + kBoxWidth || ly < b.top || ly > b.top + kBoxHeight)
            continue;
        if (b.Oprid == core::schema::kConstantOprid)
            return;
        bool number = false;
        // Only a whole decimal number passes: 12 is accepted, while 12.3 or text ends the search.
        const int address = b.AdresStr.str().toInt(&number, 10);
        if (!number)
            return; // an operand not entered has no value to edit
        request.LinkDeger = b.LinkDeger;
        request.Opr = b.Opr;
        request.Oprid = b.Oprid;
        request.address = address;
        request.partip = b.partip;
        if (hooks.valueEditor)
            hooks.valueEditor(request);
        return;
    }
}

// Drags the grabbed shape from one free place to the next. Only the bounds change here; network
// and row are written at the release.
void ElementEditing::PanEkranMouseMove(const canvas::MouseEvent& event)
{
    if (running())
        return;
    // Set ahead of the other tests: the release uses it to tell a drag from a plain click on an
    // element, which stores nothing.
    moved_ = true;
    if (!drag_ || canvas_.inNewShapeMode() || canvas_.selectionCount() != 1 || !canvas_.activeLayer())
        return;
    canvas::Shape* s = canvas_.selectedShape(0);
    if (s != grabbed_)
        return; // only the shape the press landed on follows the pointer
    const CellProbe probe = CellProbe::of(*canvas_.activeLayer(), editor_.AnaScroll);
    const int width = qRound(canvas_.pageWidth());
    QPoint p = clampClickToPage(event.page);
    // All points must be free. The first that is not sets its own cursor, and the shape stays
    // where it last fitted.
    auto freeAt = [&](std::initializer_list<QPoint> points) {
        for (const QPoint& q : points) {
            const DropTest t = TestNokta(probe, q.x(), q.y(), s);
            if (!t.free) {
                canvas_.setViewCursor(t.cursor);
                return false;
            }
        }
        canvas_.setViewCursor(Qt::PointingHandCursor);
        return true;
    };
    if (isLink(s)) {
        // Capping x before the snap holds the shape back when the pointer is near the right edge
        // of the page.
        const QPoint q = Talg(QPoint(std::min(p.x(), width - 2 * CellWidth), p.y()), SnapKind::Link);
        const int x = q.x(), y = q.y();
        // The points reach down to y + 100 because a link spans from one row into the next.
        if (freeAt({{x, y}, {x, y + 45}, {x, y + 45}, {x, y + 100}}))
            s->setBounds(x, y, x + Gap, y + RowPitch);
    } else if (isTwoCell(s)) {
        // Takes the grab offset out before snapping; otherwise a box held by its second cell could
        // jump to the right.
        if (grabbedRight_)
            p.rx() -= kGrabRight;
        const QPoint q = Talg(QPoint(std::min(p.x(), width - 2 * CellWidth), p.y()), SnapKind::TwoCell);
        const int x = q.x(), y = q.y();
        // The same points are tested in PanEkranMouseUp, so the preview and the drop of a box
        // follow one rule. A change here belongs there too.
        if (freeAt({{x + 5, y}, {x + 5, y + 95}, {x + 70, y + 101}, {x + 70, y - 1}}))
            s->setBounds(x, y, x + 2 * CellWidth, y + RowHeight);
    } else if (isOneCell(s)) {
        const QPoint q = Talg(QPoint(std::min(p.x(), width - CellWidth), p.y()), SnapKind::OneCell);
        const int x = q.x(), y = q.y();
        if (freeAt({{x + 5, y}, {x + 5, y + 95}}))
            s->setBounds(x, y, x + CellWidth, y + RowHeight);
    }
}

// Ends a press: it places a drawn element, stores a moved one, or takes either back. Plain clicks
// come through here too, and the drag state is reset at the end for the next press.
void ElementEditing::PanEkranMouseUp(const canvas::MouseEvent& event)
{
    QPoint p = clampClickToPage(event.page);
    const int width = qRound(canvas_.pageWidth());
    canvas::Layer* layer = canvas_.activeLayer();
    if (canvas_.selectionCount() == 0) {
        canvas_.cancelAction();
    } else if (canvas_.selectionCount() == 1 && layer) {
        canvas::Shape* s = canvas_.selectedShape(0);
        // Decided before the branches, since they clear pending_.
        const bool fresh = isPending(s);
        // Only a drawn element or the shape the press landed on is placed by this release.
        const bool placing = fresh || s == grabbed_;
        const CellProbe probe = CellProbe::of(*layer, editor_.AnaScroll);
        auto freeAt = [&](std::initializer_list<QPoint> points) {
            for (const QPoint& q : points)
                if (!TestNokta(probe, q.x(), q.y(), s).free)
                    return false;
            return true;
        };
        int KId = 0;
        if (const ElementShape* e = asElement(s))
            KId = e->KId;
        else if (isLink(s))
            KId = static_cast<TSCDDikBag*>(s)->KId;
        try {
            // Has to come first: an element without a row would otherwise reach a placing branch
            // and update a row that does not exist.
            if (fresh && KId == 0) {
                discardPending(); // it could not be stored
            } else if (!placing) {
                // Selected by a rubber band, not pressed: nothing moves, nothing is stored.
            } else if (isOneCell(s) && drag_ && (moved_ || fresh)) {
                auto* e = static_cast<TSCDKontakShort*>(s);
                p.setX(std::min(p.x(), width - CellWidth));
                const QPoint q = Talg(p, SnapKind::OneCell);
                const int x = q.x(), y = q.y();
                // Besides being free, the cell must start left of width - CellWidth; a cell
                // starting exactly there is refused.
                if (freeAt({{x + 5, y}, {x + 5, y + 95}}) && x < width - CellWidth) {
                    e->setBounds(x, y, x + CellWidth, y + RowHeight);
                    // The network follows from the new height, so a move to another row can change
                    // KnetNo. It is set before KytUpd, which stores it.
                    e->KnetNo = editor_.NetNoVer(activeIndex(), y);
                    dm_.KytUpd(e->KId, editor_.activeKey(), e->KnetNo, e->KTipID, x, y);
                    if (fresh) {
                        // Cleared before the questions: the element now counts as placed, so the
                        // discard at the end of this method leaves it alone even when the
                        // questions fail or are cancelled.
                        pending_ = nullptr;
                        editor_.awaitingParameters = false;
                        Kontak_Parametrelerini_iste(*e);
                    }
                } else {
                    // Tests the snapped cell. Afterwards a drawn element is removed with its row,
                    // while a moved one returns to EskiKonum.
                    tellAboveLabel(QPoint(x, y));
                    if (fresh)
                        discardPending();
                    else
                        e->setBounds(e->EskiKonum);
                }
            } else if (isTwoCell(s) && drag_ && (moved_ || fresh)) {
                auto* e = static_cast<TSCDKontak*>(s);
                if (grabbedRight_)
                    p.rx() -= kGrabRight;
                p.setX(std::min(p.x(), width - 2 * CellWidth));
                const QPoint q = Talg(p, SnapKind::TwoCell);
                const int x = q.x(), y = q.y();
                if (freeAt({{x + 5, y}, {x + 5, y + 95}, {x + 70, y + 101}, {x + 70, y - 1}})) {
                    e->setBounds(x, y, x + 2 * CellWidth, y + RowHeight);
                    e->KnetNo = editor_.NetNoVer(activeIndex(), y);
                    dm_.KytUpd(e->KId, editor_.activeKey(), e->KnetNo, e->KTipID, x, y);
                    if (fresh) {
                        pending_ = nullptr;
                        editor_.awaitingParameters = false;
                        // FB_tip 0 asks for the operands box by box, 1 only loads empty boxes, and
                        // other values do neither.
                        if (e->FB_tip == 0)
                            Kontak_Parametrelerini_iste(*e);
                        else if (e->FB_tip == 1)
                            FB_Parametrelerini_iste(*e);
                    }
                } else {
                    tellAboveLabel(QPoint(x, y));
                    if (fresh)
                        discardPending();
                    else
                        e->setBounds(e->EskiKonum);
                }
            } else if (isLink(s) && !running()) {
                // A link is placed again at every release while it is the only selection,
                // a click included; never while the link or the simulation runs.
                auto* l = static_cast<TSCDDikBag*>(s);
                const QPoint q = Talg(p, SnapKind::Link);
                const int x = q.x(), y = q.y();
                if (freeAt({{x, y}, {x, y + 45}, {x, y + 45}, {x, y + 100}})) {
                    l->setBounds(x, y, x + Gap, y + RowPitch);
                    l->KnetNo = editor_.NetNoVer(activeIndex(), y);
                    dm_.KytUpd(l->KId, editor_.activeKey(), l->KnetNo, l->KTipID, x, y);
                    if (fresh)
                        pending_ = nullptr;
                    // A link has no operands to ask for, so it is finished once placed.
                    editor_.awaitingParameters = false;
                } else if (fresh) {
                    discardPending();
                } else {
                    l->setBounds(l->EskiKonum);
                }
            }
        } catch (const db::Error& err) {
            // A drawn element whose row could not be updated is still pending at this point and is
            // discarded below.
            prompts_.message(err.message(), platform::Prompts::Icon::Error);
        }
    }
    // A drawn element that this release did not place has no cell: it goes.
    if (editor_.awaitingParameters && pending_)
        discardPending();
    // Reset whether or not something was discarded, so the next release does not take an old shape
    // for a fresh one.
    editor_.awaitingParameters = false;
    pending_ = nullptr;

    canvas_.setViewCursor(Qt::ArrowCursor);
    // p carries the grab shift and the right limit applied above, so for a dragged box held by its
    // second cell the cursor goes to the first.
    editor_.AnaScrollPozisyonla(p.x(), p.y());
    moved_ = false;
    canvas_.cancelAction();
    tablotazele();
    drag_ = false;
    grabbed_ = nullptr;
}

// Asks for each box under the point, with no defaults filled in. The loop goes on after a hit, so
// overlapping boxes are asked for one after the other.
void ElementEditing::editBoxesAt(ElementShape& element, QPoint page)
{
    const int lx = page.x() - qRound(element.Left());
    const int ly = page.y() - qRound(element.Top());
    for (int i = 0; i < element.ParSayisi(); ++i) {
        const TKontakParametre& b = element.box(i);
        if (lx >= b.left && lx <= b.left + kBoxWidth && ly >= b.top && ly <= b.top + kBoxHeight)
            askBox(element, i, false);
    }
}

void ElementEditing::PanEkranDblClick(const canvas::MouseEvent& event)
{
    canvas::Shape* first = canvas_.selectionCount() > 0 ? canvas_.selectedShape(0) : nullptr;
    // A label is handled ahead of the running test; the other shapes are edited only while neither
    // link nor simulation runs.
    if (isLabel(first)) {
        canvas_.cancelAction();
        editor_.Act_NetworkAdDegisExecute();
        return;
    }
    if (running()) {
        canvas_.cancelAction();
        return;
    }
    // Makes the next PanEkranMouseDown ignore its press once, so a double click does not begin a
    // drag.
    doubleClickMark_ = true;
    try {
        if (isTwoCell(first))
            dm_.ABST_LayoutAfterPost(); // the element row counts as stored again
        if (ElementShape* e = asElement(first)) {
            // FB_tip 1 opens the list dialog for the whole box; 0, like a one-cell element, edits
            // just the parameter box under the point. Other values open nothing.
            const bool list = isTwoCell(first) && static_cast<TSCDKontak*>(first)->FB_tip == 1;
            if (list)
                listDialog(*static_cast<TSCDKontak*>(first));
            else if (!isTwoCell(first) || static_cast<TSCDKontak*>(first)->FB_tip == 0)
                editBoxesAt(*e, clampClickToPage(event.page));
        }
    } catch (const db::Error& err) {
        prompts_.message(err.message(), platform::Prompts::Icon::Error);
    }
    tablotazele();
    drag_ = false;
    grabbed_ = nullptr;
}

} // namespace ladder
