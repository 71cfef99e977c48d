/*
 * Carries out the row and column commands at the editor's cursor shape. Each one turns the pixel
 * position of the cursor into a row or cell, with Talg where snapping is needed, and then works on
 * the stored rows and the shapes. Opening and closing the space of a row is left to the editor's
 * SatirAc and AraAc, while the column command computes its own moves. Shapes are deleted or
 * shifted here after the commit, so a database error leaves them in place.
 */
#include "ladder/RowsColumns.h"

#include "core/HelpGate.h"
#include "core/ProjectSchema.h"
#include "core/TDM1.h"
#include "ladder/Clipboard.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderGrid.h"
#include "ladder/LadderShapes.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/prompts/Prompts.h"

#include <QHash>

using core::TXT;

namespace ladder {

namespace {

constexpr int kRowHelpTopic = 1025;
// A row whose cells are stored at Ky 100 has its links at Ky 152.
constexpr int kLinkStartOffset = 52; // from a row's cells down to the start of its vertical links
// Upper limit of Kx, itself excluded, in the query for what the column command shifts.
constexpr int kColumnRowsBelow = 700;
// The largest left edge a two-cell box may have after the shift: one that would reach 600 stops
// the whole command. The next limit does the same for one-cell elements and links.
constexpr int kBoxLastLeft = 599;
constexpr int kOneCellLastLeft = 649;

// Gives -1 for a shape that is neither an element nor a vertical link, so callers can leave it out
// by testing for kid >= 0.
int kidOf(const canvas::Shape* s)
{
    if (const ElementShape* e = asElement(s))
        return e->KId;
    if (s->type() == TSCDDikBag::Type)
        return static_cast<const TSCDDikBag*>(s)->KId;
    return -1;
}

} // namespace

RowsColumns::RowsColumns(core::TDM1& dm, LadderEditor& editor, platform::Prompts& prompts, core::HelpGate& help)
    : dm_(dm), editor_(editor), prompts_(prompts), help_(help)
{
}

// The page hook can only refuse; when it is unset or agrees, ready() decides.
bool RowsColumns::noProject() const
{
    return (editor_.hooks.editorPageEnabled && !editor_.hooks.editorPageEnabled()) || !editor_.ready();
}

void RowsColumns::Act_SatrekleExecute()
{
    if (help_.HelpGoster(kRowHelpTopic) || noProject())
        return;
    if (dm_.state().editingRefused()) {
        prompts_.message(dm_.language.caption(TXT(515)));
        return;
    }
    if (editor_.hooks.simulationButtonDown && editor_.hooks.simulationButtonDown())
        return;
    // The width tells the kind of cursor: one as wide as Gap is a link cursor and has its top
    // snapped to the row, others pass their top on as it is.
    const canvas::Shape* cursor = editor_.AnaScroll;
    const int left = qRound(cursor->Left());
    int y = qRound(cursor->Top());
    // A link cursor's top lies in the middle of its row: the row opens above the row, so
    // that the links starting there stay with their row.
    if (qRound(cursor->Right() - cursor->Left()) == Gap)
        y = Talg(QPoint(left, y), SnapKind::OneCell).y();
    try {
        editor_.SatirAc(y);
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return;
    }
    editor_.canvas().repaintRequest();
}

// Finds the row's shapes on the active layer by their present bounds and changes nothing. The list
// has to be taken before other rows move into this place. Without an active layer it is empty.
std::vector<canvas::Shape*> RowsColumns::rowShapes(int rowTop) const
{
    std::vector<canvas::Shape*> out;
    const canvas::Layer* layer = editor_.canvas().activeLayer();
    if (!layer)
        return out;
    // An element counts when it covers the middle line of the row. One that is a pixel off the
    // grid is still found, and one that merely touches the edge of the row is not.
    const int middle = rowTop + RowHeight / 2;
    // Both edges belong to the row, so a link that ends exactly on its top or bottom is included.
    auto inRow = [&](int y) { return y >= rowTop && y <= rowTop + RowHeight; };
    for (canvas::Shape* s : layer->shapes()) {
        if (asElement(s)) {
            if (qRound(s->Top()) <= middle && qRound(s->Bottom()) > middle)
                out.push_back(s);
        } else if (s->type() == TSCDDikBag::Type) {
            // Every vertical link with an end in the row: the ones that start in it and the
            // ones that arrive from the row above.
            if (inRow(qRound(s->Top())) || inRow(qRound(s->Bottom())))
                out.push_back(s);
        }
    }
    return out;
}

void RowsColumns::Act_SatrSilExecute()
{
    if (help_.HelpGoster(kRowHelpTopic) || noProject())
        return;
    if (dm_.state().editingRefused()) {
        prompts_.message(dm_.language.caption(TXT(515)));
        return;
    }
    canvas::Shape* cursor = editor_.AnaScroll;
    const int left = qRound(cursor->Left());
    const int top = qRound(cursor->Top());
    // Snaps a point two pixels right of the cursor's edge. With the edge at 100 the point is 102:
    // a cell that begins at 100 lets the command go on, one that begins at 101 ends it.
    const QPoint cell = Talg(QPoint(left + 2, top), SnapKind::OneCell);
    if (cell.x() > left)
        return; // a link or label cursor
    const int rowTop = cell.y();
    canvas::DrawingCanvas& c = editor_.canvas();
    // Collected before AraAc runs, because afterwards the shapes of the row below may lie here.
    const std::vector<canvas::Shape*> doomed = rowShapes(rowTop);
    try {
        db::Transaction tx(dm_.D1);
        // The same delete as the Del key's, so the counters end as a recount gives them.
        for (const canvas::Shape* s : doomed)
            deleteShapeRows(dm_, s);
        // The negative distance moves what lies below up by one row. It follows the deletes, so
        // the removed elements take no part in the move, and shares their transaction.
        editor_.AraAc(rowTop, -RowPitch);
        tx.commit();
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return;
    }
    // The selection is dropped first, or it could go on pointing to shapes that the loop deletes.
    c.unselectAll();
    for (canvas::Shape* s : doomed)
        delete s;
    c.repaintRequest();
}

// Works in three passes: find the row's elements and links from the cursor on, compute all new
// positions and leave if one lies too far right, then store them and move the shapes. Since the
// limits are tested before the first write, a full row stays as it is.
void RowsColumns::ActSutunAcExecute()
{
    if (noProject())
        return;
    canvas::DrawingCanvas& c = editor_.canvas();
    canvas::Layer* layer = c.activeLayer();
    const canvas::Shape* cursor = editor_.AnaScroll;
    const int x = qRound(cursor->Left());
    int y = qRound(cursor->Top());
    // A cell cursor stands for its row (the fresh cursor is one pixel above the cells).
    const QPoint cell = Talg(QPoint(x + 2, y), SnapKind::OneCell);
    if (cell.x() <= x)
        y = cell.y();

    // Links the stored rows to the shapes of the active layer. When shapes share a KId, the first
    // one found is used.
    QHash<int, canvas::Shape*> byKid;
    for (canvas::Shape* s : layer->shapes())
        if (const int kid = kidOf(s); kid >= 0 && !byKid.contains(kid))
            byKid.insert(kid, s);

    // The two heights are the row's own y for elements and y + kLinkStartOffset for links that
    // start in it. They are compared exactly, so a row stored off these heights does not move.
    db::Query rows(dm_.D1, QStringLiteral("SELECT KId FROM KontakLayout WHERE KPageNo = ? AND Kx < ? AND Kx >= ? "
                                          "AND (Ky = ? OR Ky = ?) ORDER BY Kx DESC, rowid"));
    struct Move {
        canvas::Shape* shape;
        int kid;
        double left, right;
    };
    std::vector<Move> moves;
    try {
        rows.open({editor_.activeKey(), kColumnRowsBelow, x, y, y + kLinkStartOffset});
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return;
    }
    for (const db::Row& r : rows.rows()) {
        const int kid = r.asInteger(QStringLiteral("KId"));
        // A stored row without a shape on the active layer is left out, and its Kx stays as well.
        canvas::Shape* s = byKid.value(kid);
        if (!s)
            continue;
        // The new place is counted from the shape, not from the stored Kx; the rounded result is
        // what gets stored.
        const double newLeft = s->Left() + CellPitch;
        const int L = qRound(newLeft);
        if (s->type() == TSCDKontak::Type) {
            if (L > kBoxLastLeft)
                return; // the row is full: nothing moves
            moves.push_back({s, kid, newLeft, newLeft + 2 * CellWidth});
        } else if (s->type() == TSCDDikBag::Type) {
            if (L > kOneCellLastLeft)
                return;
            moves.push_back({s, kid, newLeft, newLeft + Gap});
        } else {
            if (Talg(QPoint(L, qRound(s->Top())), SnapKind::Link).x() > kOneCellLastLeft)
                return;
            moves.push_back({s, kid, newLeft, newLeft + CellWidth});
        }
    }
    if (moves.empty())
        return;

    c.unselectAll();
    try {
        db::Database& d = dm_.D1;
        db::Transaction tx(d);
        // Changes the first row of a KId only, should several rows carry the same one.
        db::Query setKx(d, QStringLiteral("UPDATE KontakLayout SET Kx = ? WHERE rowid = "
                                          "(SELECT rowid FROM KontakLayout WHERE KId = ? ORDER BY rowid LIMIT 1)"));
        for (const Move& m : moves)
            setKx.exec({qRound(m.left), m.kid});
        // Tied to the commit, so a failed transaction does not mark the project as modified.
        d.afterCommit([this] { dm_.state().projectModified = true; });
        tx.commit();
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return;
    }
    c.beginUpdate();
    for (const Move& m : moves)
        m.shape->setBounds(m.left, m.shape->Top(), m.right, m.shape->Bottom());
    c.endUpdate();
}

} // namespace ladder
