/*
 * Copies, pastes and deletes the selected ladder elements, keeping the drawn shapes and the
 * project rows in step. A copy stores keys and picture data but no parameter rows; the paste looks
 * the rows up by key, shifts them by the distance from the copied group's corner to the keyboard
 * cursor, checks the places, writes the rows and only then hands the new shapes to the layer. A
 * delete keeps the same order, rows first and shapes after the commit, so a database error leaves
 * the canvas unchanged. The three actions put the help and running checks in front; the methods
 * behind them do not repeat them.
 */
#include "ladder/Clipboard.h"

#include "core/HelpGate.h"
#include "core/OperandAreas.h"
#include "core/ProjectSchema.h"
#include "core/TDM1.h"
#include "core/Texts.h"
#include "ladder/CellTests.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderGrid.h"
#include "ladder/LadderShapes.h"
#include "ladder/ParameterTemplates.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/prompts/Prompts.h"

#include <QtGlobal>

#include <algorithm>
#include <memory>

namespace ladder {

using core::TXT;

namespace {

// Instruction numbers whose operands stay out of the usage counters; listDialog sends the same 72
// and 75 to dialogs of their own.
constexpr int kEmailKid = 72;
constexpr int kCMacroKid = 75;

// One parameter row of the source element. KeyprmtId is replaced on the way to the new row when a
// template exists for its position.
struct ParRow {
    QString Opr;
    QString AdresStr;
    int Oprid = 0;
    int KeyprmtId = 0;
};

// A copied element whose row still exists, with the place it goes to.
struct Target {
    // Points into clipboard.entries, so the clipboard must not change while targets are in use.
    const ClipboardEntry* entry = nullptr;
    // First the stored place plus the offset, later overwritten with the snapped corner that goes
    // into the row.
    QPoint p;
};

// Keeps the smaller value, with -999 standing for none yet: 150, then 75, then 225 leaves 75.
// Without the special case -999 would stay the smallest for good.
void fold(double& smallest, double value)
{
    if (smallest == -999 || smallest > value)
        smallest = value;
}

// Counts a copied operand only when it names an operand row: an area and a plain address.
bool countable(const ParRow& r)
{
    // The address has to parse as well, so a row with an area but no plain number raises no
    // counter.
    return r.Opr != core::schema::kConstantOpr && r.Opr != core::schema::kNotEntered &&
           core::plainDecimalAddress(r.AdresStr).has_value();
}

} // namespace

bool countsOperands(int kid) { return kid != kEmailKid && kid != kCMacroKid; }

ClipboardCommands::ClipboardCommands(core::TDM1& dm, LadderEditor& editor, platform::Prompts& prompts,
                                     core::HelpGate& help)
    : dm_(dm), editor_(editor), prompts_(prompts), help_(help)
{
}

// The help gate goes first: when it takes the action, the answer is true without a message.
// Otherwise a running link or simulation is answered with caption 515.
bool ClipboardCommands::refused(int helpTopic)
{
    if (help_.HelpGoster(helpTopic))
        return true;
    if (dm_.state().editingRefused()) {
        prompts_.message(dm_.language.caption(TXT(515)));
        return true;
    }
    return false;
}

void ClipboardCommands::ActCopyExecute()
{
    if (refused(1022))
        return;
    KompnentCopy();
}

void ClipboardCommands::ActPasteExecute()
{
    if (refused(1022))
        return;
    KompnentPaste();
    if (repaint)
        repaint();
}

void ClipboardCommands::ActDeleteExecute()
{
    if (refused(1023))
        return;
    KompnentDelete();
}

// Entries keep the position of their shape in the selection. A shape that is neither element nor
// link keeps key -999 and is left out of the corner, so a selected label cannot shift the paste.
void ClipboardCommands::KompnentCopy()
{
    canvas::DrawingCanvas& canvas = editor_.canvas();
    clipboard.clear();
    clipboard.entries.resize(size_t(canvas.selectionCount()));
    for (int i = 0; i < canvas.selectionCount(); ++i) {
        canvas::Shape* s = canvas.selectedShape(i);
        ClipboardEntry& e = clipboard.entries[size_t(i)];
        e.key = -999;
        if (ElementShape* el = asElement(s)) {
            e.key = el->KId;
            e.kind = s->type() == TSCDKontak::Type ? ClipboardEntry::Box : ClipboardEntry::OneCell;
            // The picture and, for a box, FB_tip are kept because the paste builds the new shape
            // from the entry; it reads only places and parameters from the database.
            e.picture = el->ResimNo;
            e.KTipID = el->KTipID;
            e.KnetNo = el->KnetNo;
            e.ParSayisi = el->ParSayisi();
            if (e.kind == ClipboardEntry::Box)
                e.FB_tip = static_cast<TSCDKontak*>(s)->FB_tip;
        } else if (s && s->type() == TSCDDikBag::Type) {
            auto* l = static_cast<TSCDDikBag*>(s);
            e.key = l->KId;
            e.kind = ClipboardEntry::Link;
            e.KTipID = l->KTipID;
            e.KnetNo = l->KnetNo;
        } else {
            continue;
        }
        // Reached only for elements and links, because the last branch continues with the next
        // shape.
        fold(clipboard.minLeft, s->Left());
        fold(clipboard.minTop, s->Top());
    }
}

bool ClipboardCommands::KompnentPaste()
{
    canvas::DrawingCanvas& canvas = editor_.canvas();
    canvas::Layer* layer = canvas.activeLayer();
    if (!layer || !editor_.ready() || !dm_.D1.isOpen())
        return false;

    // The copied rows as they are stored now; a row deleted since the copy is skipped.
    const int cursorLeft = qRound(editor_.AnaScroll->Left());
    const int cursorTop = qRound(editor_.AnaScroll->Top());
    // One offset for all targets keeps the group's layout: with minLeft 150 and the cursor at 300,
    // dx is 150 and an element stored at Kx 225 aims at 375. minLeft and minTop date from the
    // copy, while Kx and Ky are read now.
    const int dx = cursorLeft - qRound(clipboard.minLeft);
    const int dy = cursorTop - qRound(clipboard.minTop);
    std::vector<Target> targets;
    {
        db::Query row(dm_.D1, QStringLiteral("SELECT Kx, Ky FROM KontakLayout WHERE KId = ? ORDER BY rowid LIMIT 1"));
        for (const ClipboardEntry& e : clipboard.entries) {
            if (e.key == -999)
                continue;
            row.open({e.key});
            if (row.eof())
                continue;
            const db::Row& r = row.row();
            targets.push_back(Target{&e, QPoint(r.asInteger(QStringLiteral("Kx")) + dx, r.asInteger(QStringLiteral("Ky")) + dy)});
        }
    }

    // Pass 1: every target is checked before anything is written.
    const CellProbe probe = CellProbe::of(*layer, editor_.AnaScroll);
    const int page = editor_.pageHeight();
    for (Target& t : targets) {
        // The entry's kind picks snap, area test and height together. SnapKind and AreaKind are
        // numbered apart, so both are named instead of being converted from one another.
        SnapKind snap = SnapKind::OneCell;
        AreaKind area = AreaKind::OneCell;
        int height = RowHeight;
        if (t.entry->kind == ClipboardEntry::Box) {
            snap = SnapKind::TwoCell;
            area = AreaKind::TwoCell;
        } else if (t.entry->kind == ClipboardEntry::Link) {
            snap = SnapKind::Link;
            area = AreaKind::Link;
            height = RowPitch;
        }
        // Snapping comes before the checks and replaces t.p, so pass 2 stores the very corner that
        // was tested.
        t.p = Talg(t.p, snap);
        // Both cells of a box must be columns of the page.
        const int lastX = t.entry->kind == ClipboardEntry::Box ? t.p.x() + CellPitch : t.p.x();
        // A place off the page refuses the paste without a message; an occupied one is reported. A
        // single bad target stops the whole group.
        if (!columnAccepted(lastX) || t.p.x() < 0 || t.p.y() < 0 || t.p.y() + height > page)
            return false;
        if (alankontrol(probe, t.p, area)) {
            prompts_.message(dm_.language.caption(TXT(566)));
            return false;
        }
    }
    // Empty when nothing was copied, when only labels were, or when the source rows are all gone.
    if (targets.empty())
        return false;

    // Pass 2: rows in one transaction, shapes added once it is committed.
    const int key = editor_.activeKey();
    const int layerIndex = canvas.activeLayerIndex();
    // The shapes stay owned here until the commit; after an error they are destroyed with the
    // vector and the layer never sees them.
    std::vector<std::unique_ptr<canvas::Shape>> shapes;
    try {
        db::Transaction tx(dm_.D1);
        // The order by KeyprmtId is what lets row i meet template i further down.
        db::Query pars(dm_.D1, QStringLiteral("SELECT Opr, AdresStr, Oprid, KeyprmtId FROM KontakParList WHERE "
                                              "KeyKontId = ? ORDER BY KeyprmtId, rowid"));
        const QStringList layoutColumns = {QStringLiteral("KTipID"), QStringLiteral("Kx"), QStringLiteral("Ky"),
                                           QStringLiteral("KPageNo"), QStringLiteral("KnetNo")};
        const QStringList parColumns = {QStringLiteral("KeyKontId"), QStringLiteral("Opr"), QStringLiteral("AdresStr"),
                                        QStringLiteral("Oprid"), QStringLiteral("KeyprmtId"), QStringLiteral("KPageNo")};
        for (const Target& t : targets) {
            const ClipboardEntry& e = *t.entry;
            // The element is pasted as the instruction that was copied, with that
            // instruction's picture, row and parameter keys, even when its source has been
            // turned into another instruction since the copy.
            const int kid = e.KTipID;
            // The network comes from the new height on the page, not from the copied KnetNo, since
            // the paste may land in another network.
            const int net = editor_.NetNoVer(layerIndex, t.p.y());
            const qint64 rowid = dm_.D1.insert(core::schema::kKontakLayout, layoutColumns,
                                               {kid, t.p.x(), t.p.y(), key, net});
            // insert returns a rowid, while parameter rows and shapes refer to the element by KId,
            // so the KId is read back.
            const int KId = dm_.D1.scalar(QStringLiteral("SELECT KId FROM KontakLayout WHERE rowid = ?"), {rowid}).toInt();
            // A link gets no parameter rows, so it is finished once its row and shape exist.
            if (e.kind == ClipboardEntry::Link) {
                auto link = std::make_unique<TSCDDikBag>();
                link->KId = KId;
                link->KTipID = kid;
                link->KnetNo = net;
                link->setBounds(t.p.x(), t.p.y(), t.p.x() + Gap, t.p.y() + RowPitch);
                shapes.push_back(std::move(link));
                continue;
            }
            // The source rows are gathered first because the loop below inserts into the same
            // table.
            std::vector<ParRow> rows;
            pars.open({e.key});
            for (const db::Row& r : pars.rows())
                rows.push_back(ParRow{r.asString(QStringLiteral("Opr")), r.asString(QStringLiteral("AdresStr")),
                                      r.asInteger(QStringLiteral("Oprid")), r.asInteger(QStringLiteral("KeyprmtId"))});
            // With two templates, pid 40 and 41, and three rows, the first two rows take 40 and
            // 41. All three are still inserted, though only two get a box on the shape.
            const std::vector<ParTemplate> templates = readTemplates(dm_.s1, kid);
            // Row i goes with template i; a row beyond the templates keeps its key.
            for (size_t i = 0; i < rows.size() && i < templates.size(); ++i)
                rows[i].KeyprmtId = templates[i].pid;
            const bool counted = countsOperands(kid);
            for (const ParRow& r : rows) {
                dm_.D1.insert(core::schema::kKontakParList, parColumns,
                              {KId, r.Opr, r.AdresStr, r.Oprid, r.KeyprmtId, key});
                // Raises the counter that deleteShapeRows lowers again; both go by countsOperands,
                // or the counts would drift apart.
                if (counted && countable(r))
                    dm_.usedset(r.Opr, r.AdresStr, 1);
            }
            std::unique_ptr<ElementShape> el;
            int width = CellWidth;
            if (e.kind == ClipboardEntry::Box) {
                auto box = std::make_unique<TSCDKontak>();
                box->FB_tip = e.FB_tip;
                el = std::move(box);
                width = 2 * CellWidth;
            } else {
                el = std::make_unique<TSCDKontakShort>();
            }
            el->KId = KId;
            el->ResimNo = e.picture;
            el->KTipID = kid;
            el->KnetNo = net;
            // A damaged element with more rows than templates fills only what the shape holds.
            const int n = std::min({int(rows.size()), int(templates.size()), el->boxCapacity()});
            el->setParSayisi(n);
            for (int i = 0; i < n; ++i) {
                const ParRow& r = rows[size_t(i)];
                TKontakParametre& b = el->box(i);
                fillBox(b, templates[size_t(i)], r.Opr, r.Oprid, r.AdresStr, editor_.DescVer(r.Opr, r.AdresStr));
                // Set after fillBox so that the box carries the key its row was stored with;
                // askBox later updates the row by KId and this pid.
                b.pid = r.KeyprmtId;
            }
            el->setBounds(t.p.x(), t.p.y(), t.p.x() + width, t.p.y() + RowHeight);
            shapes.push_back(std::move(el));
        }
        tx.commit();
    } catch (const db::Error& err) {
        prompts_.message(err.message(), platform::Prompts::Icon::Error);
        return false;
    }

    // While the flag is set, PanEkranInsertShape ignores added shapes; without it each would be
    // taken for a freshly drawn one and get a second row. The former value is put back rather than
    // false, so a caller that had set it keeps it.
    const bool wasByCode = editor_.addingByCode;
    editor_.addingByCode = true;
    canvas.beginUpdate();
    // The layer takes over each pointer, and release leaves nothing for the vector to destroy.
    for (std::unique_ptr<canvas::Shape>& s : shapes)
        layer->addShape(s.release());
    canvas.endUpdate();
    canvas.unselectAll();
    editor_.addingByCode = wasByCode;
    dm_.state().projectModified = true;
    return true;
}

// Works from the inside out: counters, parameter rows, a box's texts and variables, and the
// element row last.
bool deleteShapeRows(core::TDM1& dm, const canvas::Shape* s)
{
    if (const ElementShape* el = asElement(s)) {
        const int KId = el->KId;
        // The counters go down while the parameter rows still exist: only the KId is passed, and
        // those rows hold the operands.
        if (countsOperands(el->KTipID))
            dm.kontakidusedset(KId, 0);
        dm.D1.exec(QStringLiteral("DELETE FROM KontakParList WHERE KeyKontId = ?"), {KId});
        if (s->type() == TSCDKontak::Type) {
            // Texts belong to a box through OPRTIPID, which holds its KId.
            dm.D1.exec(QStringLiteral("DELETE FROM OPRDESCLISTE WHERE ADRES IN (?, ?) AND OPRTIPID = ?"),
                       {core::schema::kTextRowAdres, core::schema::kFormatRowAdres, KId});
            // The message variables counted their operands when they were defined.
            db::Query vars(dm.D1, QStringLiteral("SELECT Opr, AdresStr FROM KontakParList WHERE KeyKontId = ? "
                                                 "AND Adres = ? ORDER BY rowid"));
            // Variables are parameter rows filed under one shared KeyKontId with the owner's KId
            // in Adres, so the delete by KeyKontId above did not reach them.
            vars.open({core::schema::kVariableKontId, KId});
            for (const db::Row& r : vars.rows())
                dm.usedset(r.asString(QStringLiteral("Opr")).left(2), r.asString(QStringLiteral("AdresStr")), 0); // area(2) line column width
            // Follows the loop, which needs these rows to know the counters to lower.
            dm.D1.exec(QStringLiteral("DELETE FROM KontakParList WHERE KeyKontId = ? AND Adres = ?"),
                       {core::schema::kVariableKontId, KId});
        }
        dm.KytSil(KId);
        return true;
    }
    if (s && s->type() == TSCDDikBag::Type) {
        dm.KytSil(static_cast<const TSCDDikBag*>(s)->KId);
        return true;
    }
    return false;
}

void ClipboardCommands::KompnentDelete()
{
    canvas::DrawingCanvas& canvas = editor_.canvas();
    if (!dm_.D1.isOpen())
        return;
    // A copy of the selection, since deleting shapes below may change the canvas's own list.
    const std::vector<canvas::Shape*> selection = canvas.selection();
    // Collects just the shapes whose rows were removed, so a selected label stays on the canvas.
    std::vector<canvas::Shape*> gone;
    try {
        db::Transaction tx(dm_.D1);
        for (auto it = selection.rbegin(); it != selection.rend(); ++it)
            if (deleteShapeRows(dm_, *it))
                gone.push_back(*it);
        tx.commit();
    } catch (const db::Error& err) {
        prompts_.message(err.message(), platform::Prompts::Icon::Error);
        return; // rows and shapes as they were
    }
    canvas.beginUpdate();
    for (canvas::Shape* s : gone)
        delete s;
    canvas.endUpdate();
}

} // namespace ladder
