/*
 * Swaps the instruction of the one selected element for the alternative that the picker returns.
 * The checks come first and leave without a change; then the stored rows are rewritten in one
 * transaction, and the shape is altered after the commit, so a database error leaves both as they
 * were. An element without a stored row skips the database part and changes on the canvas alone.
 */
#include "ladder/Replacement.h"

#include "core/TDM1.h"
#include "core/Texts.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderShapes.h"
#include "ladder/ParameterTemplates.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/prompts/Prompts.h"

#include <vector>

namespace ladder {

using core::TXT;

AlternativePicker::~AlternativePicker() = default;

InstructionReplacement::InstructionReplacement(core::TDM1& dm, LadderEditor& editor, platform::Prompts& prompts,
                                               AlternativePicker& picker)
    : dm_(dm), editor_(editor), prompts_(prompts), picker_(picker)
{
}

void InstructionReplacement::ActReplaceKomutExecute()
{
    canvas::DrawingCanvas& canvas = editor_.canvas();
    if (canvas.selectionCount() != 1)
        return;
    if (dm_.state().editingRefused()) {
        prompts_.message(dm_.language.caption(TXT(515)));
        return;
    }
    canvas::Shape* shape = canvas.selectedShape(0);
    if (ElementShape* el = asElement(shape)) {
        const bool box = shape->type() == TSCDKontak::Type;
        const int newKid = picker_.pickAlternative(el->KTipID);
        if (newKid == -1)
            return;
        const InstructionInfo* info = editor_.instruction(newKid);
        // The new instruction must have the size of the old one, since the shape object keeps its
        // class and its bounds.
        if (!info || info->KBoy != (box ? 0 : 1))
            return;
        const bool stored = dm_.D1.isOpen() &&
            dm_.D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE KId = ?"), {el->KId}).toInt() > 0;
        std::vector<ParTemplate> templates;
        struct Row {
            qint64 rowid;
            QString Opr, AdresStr;
            int Oprid;
        };
        std::vector<Row> rows;
        if (stored) {
            templates = readTemplates(dm_.s1, newKid);
            // The order gives each row its position: the first goes to templates[0], the second to
            // templates[1]. Rows keyed 11 and 12 thus move to pids 40 and 41, each with its
            // operand.
            db::Query q(dm_.D1, QStringLiteral("SELECT rowid, Opr, AdresStr, Oprid FROM KontakParList WHERE KeyKontId = ? "
                                               "ORDER BY KeyprmtId, rowid"));
            q.open({el->KId});
            for (const db::Row& r : q.rows())
                rows.push_back(Row{r.asInt64(QStringLiteral("rowid")), r.asString(QStringLiteral("Opr")),
                                   r.asString(QStringLiteral("AdresStr")), r.asInteger(QStringLiteral("Oprid"))});
            // Two rows on one template would lose an operand.
            if (rows.size() != templates.size() || int(rows.size()) > el->boxCapacity())
                return;
            try {
                // Each row by its own identity, so that old and new template ids may overlap.
                db::Transaction tx(dm_.D1);
                for (size_t i = 0; i < rows.size(); ++i)
                    dm_.D1.exec(QStringLiteral("UPDATE KontakParList SET KeyprmtId = ? WHERE rowid = ?"),
                                {templates[i].pid, rows[i].rowid});
                // Stored together with the new parameter keys, so no element is left with the type
                // of one instruction and the template keys of another.
                dm_.D1.exec(QStringLiteral("UPDATE KontakLayout SET KTipID = ? WHERE KId = ?"), {newKid, el->KId});
                tx.commit();
            } catch (const db::Error& err) {
                prompts_.message(err.message(), platform::Prompts::Icon::Error);
                return;
            }
            dm_.state().projectModified = true;
        }
        el->KTipID = newKid;
        el->ResimNo = box ? info->twoCellPicture : info->oneCellPicture;
        if (box)
            static_cast<TSCDKontak*>(shape)->FB_tip = info->FB_tip;
        if (stored) {
            // Pairs rows and templates by the same index as the update above; the equal counts
            // tested before keep both within range.
            el->setParSayisi(int(templates.size()));
            for (size_t i = 0; i < templates.size(); ++i)
                fillBox(el->box(int(i)), templates[i], rows[i].Opr, rows[i].Oprid, rows[i].AdresStr,
                        editor_.DescVer(rows[i].Opr, rows[i].AdresStr));
        }
        el->refresh();
    }
    // Also reached when the selected shape is no element; nothing has changed then.
    if (repaint)
        repaint();
}

} // namespace ladder
