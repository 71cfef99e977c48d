// Network labels of the ladder editor and the vertical shift that opens a row for them.

#include "core/ProjectSchema.h"
#include "core/TDM1.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderGrid.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/prompts/Prompts.h"

#include <QTreeWidget>

using core::TXT;

namespace ladder {

namespace {

const QColor kLabelPen(192, 192, 192);
const QColor kLabelBrush(255, 255, 0);
// Measured from the label's Left, so that the picture starts to the right of the power rail.
constexpr int kLabelPictureX = RailWidth + 5;
// Type given to a link added by SatirAc() when the link it continues has no type of its own.
constexpr int kVerticalLinkKid = 5;

} // namespace

// Searches the active layer only and returns the first label in shape order that contains the
// point.
TSCDNetwork* LadderEditor::labelAt(double x, double y) const
{
    const canvas::Layer* layer = canvas_.activeLayer();
    if (!layer)
        return nullptr;
    const QPointF p(x, y);
    for (canvas::Shape* s : layer->shapes())
        if (s->type() == TSCDNetwork::Type && s->contains(p))
            return static_cast<TSCDNetwork*>(s);
    return nullptr;
}

// Makes the shape only; the NetworkList row is the caller's business. Returns nullptr when no
// layer has the key, which is checked before the label is allocated.
TSCDNetwork* LadderEditor::Networkekle(int y, int keyId, const QString& caption, int ordinal, int netId)
{
    const int index = layerOfKey(keyId);
    if (index < 0)
        return nullptr;
    auto* label = new TSCDNetwork;
    label->NetID = netId;
    label->NetNo = ordinal;
    label->ResimX = kLabelPictureX;
    label->NetCaption = caption;
    label->setPen(QPen(kLabelPen, 1));
    label->setBrush(kLabelBrush);
    label->setBounds(1, y, canvas_.pageWidth() + 1, y + LabelHeight);
    addShapeByCode(canvas_.layer(index), label);
    return label;
}

// Covers the labels of all layers in one pass, so the ordinals run from 0 across the layers by
// height and do not restart for each layer.
void LadderEditor::NetworkInit()
{
    db::Query rows(dm_.D1, QStringLiteral("SELECT NetID, NetLayerNo, NetCaption, NetHeight FROM NetworkList "
                                          "WHERE NetNo <> 0 ORDER BY NetHeight, rowid"));
    rows.open();
    int ordinal = 0;
    for (const db::Row& r : rows.rows())
        Networkekle(r.asInteger(QStringLiteral("NetHeight")), r.asInteger(QStringLiteral("NetLayerNo")),
                    r.asString(QStringLiteral("NetCaption")), ordinal++, r.asInteger(QStringLiteral("NetID")));
}

// The network at a height is that of the last label at or above it. With label 4 at 100 and label
// 7 at 400, y 250 gives 4, y 400 gives 7 and y 50 gives 0.
int LadderEditor::NetNoVer(int layerIndex, int y)
{
    if (layerIndex < 0 || layerIndex >= canvas_.layerCount() || !dm_.D1.isOpen())
        return 0;
    db::Query rows(dm_.D1, QStringLiteral("SELECT NetID, NetHeight FROM NetworkList WHERE NetLayerNo = ? AND NetNo <> 0 "
                                          "ORDER BY NetHeight, rowid"));
    rows.open({canvas_.layer(layerIndex)->keyId()});
    int result = 0;
    for (const db::Row& r : rows.rows()) {
        if (r.asInteger(QStringLiteral("NetHeight")) > y)
            break;
        result = r.asInteger(QStringLiteral("NetID"));
    }
    return result;
}

// The shape is deleted last, so a database error leaves the label on the canvas. After a normal
// return from a valid layer the caller's pointer is dead.
void LadderEditor::NetworkSil(TSCDNetwork* shape, int layerIndex, int netId)
{
    if (layerIndex < 0 || layerIndex >= canvas_.layerCount())
        return;
    db::Database& d = dm_.D1;
    {
        db::Transaction tx(d);
        d.exec(QStringLiteral("DELETE FROM NetworkList WHERE NetLayerNo = ? AND NetID = ? AND ") +
                   core::schema::kNotChecksumRow,
               {canvas_.layer(layerIndex)->keyId(), netId});
        // The modified flag waits for the commit and is set only if a row was really deleted.
        if (d.changes() > 0)
            d.afterCommit([this] { dm_.state().projectModified = true; });
        tx.commit();
    }
    delete shape;
}

// The list of moved shapes can be dropped because shiftRows() puts them back itself when it fails.
void LadderEditor::AraAc(int y, int dy)
{
    MovedShapes moved;
    shiftRows(y, dy, moved);
}

// Moves the elements, vertical links and labels of the active layer whose top is at y or lower,
// and writes their new tops. The old bounds are appended to moved, so that a caller whose later
// step fails can still undo the shift with restore().
void LadderEditor::shiftRows(int y, int dy, MovedShapes& moved)
{
    canvas::Layer* layer = canvas_.activeLayer();
    if (!layer)
        return;
    const int key = layer->keyId();
    canvas_.unselectAll();
    canvas_.beginUpdate();
    // Ends the update on every way out, exceptions included.
    struct EndUpdate {
        canvas::DrawingCanvas& c;
        ~EndUpdate() { c.endUpdate(); }
    } end{canvas_};

    db::Database& d = dm_.D1;
    // On failure only the shapes moved by this call are put back; entries the caller already had
    // stay.
    const size_t first = moved.size();
    try {
        db::Transaction tx(d);
        // The inner select limits the update to one row, the first by rowid, should a KId occur
        // more than once.
        db::Query setKy(d, QStringLiteral("UPDATE KontakLayout SET Ky = ? WHERE rowid = "
                                          "(SELECT rowid FROM KontakLayout WHERE KId = ? ORDER BY rowid LIMIT 1)"));
        bool elementMoved = false;
        for (canvas::Shape* s : layer->shapes()) {
            // -1 marks a shape that is neither element nor vertical link. Such shapes stay where
            // they are unless they are labels.
            int kid = -1;
            if (const ElementShape* e = asElement(s))
                kid = e->KId;
            else if (s->type() == TSCDDikBag::Type)
                kid = static_cast<const TSCDDikBag*>(s)->KId;
            const bool label = s->type() == TSCDNetwork::Type;
            if ((kid < 0 && !label) || qRound(s->Top()) < y)
                continue;
            // Recorded before the shape is moved and before its row is written, so a failed write
            // is undone for this shape too.
            moved.emplace_back(s, s->bounds());
            s->setBounds(s->Left(), s->Top() + dy, s->Right(), s->Bottom() + dy);
            if (label) {
                const auto* n = static_cast<const TSCDNetwork*>(s);
                dm_.DBNetWorkUpdate(n->NetID, key, qRound(s->Top()), n->NetCaption, QString(""));
            } else {
                setKy.exec({qRound(s->Top()), kid});
                elementMoved = elementMoved || setKy.changes() > 0;
            }
        }
        if (elementMoved)
            d.afterCommit([this] { dm_.state().projectModified = true; });
        tx.commit();
    } catch (...) {
        // The transaction covers the database only; the shapes have to be moved back by hand.
        restore(moved, first);
        throw;
    }
}

// Works back from the end and leaves the first `from` entries alone, both in the list and on the
// canvas.
void LadderEditor::restore(MovedShapes& moved, size_t from)
{
    while (moved.size() > from) {
        moved.back().first->setBounds(moved.back().second);
        moved.pop_back();
    }
}

// Opens an empty row at y: shifts what lies below, continues the vertical links across the gap,
// makes the page one row higher and runs alsoWrite. All database writes share one transaction. On
// an exception shapes and page height go back and the exception is passed on.
void LadderEditor::SatirAc(int y, const std::function<void()>& alsoWrite)
{
    canvas::Layer* layer = canvas_.activeLayer();
    if (!layer)
        return;
    // The vertical links that run from the row above into the row at y.
    struct Crossing {
        int x, top, kid;
    };
    // A link that crosses y starts above it, so shiftRows() leaves it in place while its lower
    // neighbour moves away. Each one noted here gets a new link one row further down to close that
    // gap.
    std::vector<Crossing> crossing;
    for (canvas::Shape* s : layer->shapes())
        if (s->type() == TSCDDikBag::Type && qRound(s->Top()) < y && qRound(s->Bottom()) > y)
            crossing.push_back({qRound(s->Left()), qRound(s->Top()), static_cast<TSCDDikBag*>(s)->KTipID});

    const int pageBefore = pageHeight();
    MovedShapes moved;
    std::vector<TSCDDikBag*> added;
    try {
        db::Transaction tx(dm_.D1);
        shiftRows(y, RowPitch, moved);
        for (const Crossing& c : crossing) {
            const QPoint p = Talg(QPoint(c.x, c.top + RowPitch), SnapKind::Link);
            auto* link = new TSCDDikBag;
            // Listed before the database calls, so that the handler can delete the link if one of
            // them throws.
            added.push_back(link);
            link->KTipID = c.kid > 0 ? c.kid : kVerticalLinkKid;
            // Asked after the shift, when the label heights in NetworkList are already the new
            // ones.
            link->KnetNo = NetNoVer(canvas_.activeLayerIndex(), p.y());
            link->KId = dm_.YeniKyt(layer->keyId(), link->KnetNo, link->KTipID, p.x(), p.y());
            link->setBounds(p.x(), p.y(), p.x() + Gap, p.y() + RowPitch);
            link->EskiKonum = link->bounds();
        }
        setPageHeight(pageBefore + RowPitch);
        LaerBoyFormatla();
        // Runs inside the transaction, so what the caller writes is committed together with the
        // shift.
        if (alsoWrite)
            alsoWrite();
        tx.commit();
    } catch (...) {
        // These links have not been added to the layer yet and still belong to this method.
        for (TSCDDikBag* l : added)
            delete l;
        restore(moved, 0);
        setPageHeight(pageBefore);
        fitRails();
        throw;
    }
    // The links reach the layer only after the commit, so a failure never has to take them off the
    // canvas.
    for (TSCDDikBag* l : added)
        addShapeByCode(layer, l);
}

void LadderEditor::Act_Network_ekleExecute()
{
    if (refused(1010))
        return;
    // A hook that is not set does not block the command.
    if ((hooks.simulationButtonDown && hooks.simulationButtonDown()) ||
        (hooks.editorPageEnabled && !hooks.editorPageEnabled()) || !ready())
        return;
    // The position from before the row is opened; the cursor is put back there after the tree
    // update and only then moved down.
    const double left = AnaScroll->Left();
    const double top = AnaScroll->Top();
    const int slot = Talg(QPoint(qRound(left), qRound(top)), SnapKind::Label).y();
    if (labelAt(101, slot + 2))
        return;   // the row has its label already, or the cursor is on a label
    // Cancel and an empty answer both end here without a label.
    const QString caption = prompts_.inputText(text(TXT(215)), text(TXT(216))).value_or(QString());
    if (caption.isEmpty())
        return;

    const int key = activeKey();
    // Filled by the function handed to SatirAc(), so the label's row and the shifted rows are
    // saved together or not at all.
    int netId = 0;
    try {
        // Open the row from the top of the cursor's row, whatever the cursor's form: a link
        // cursor's top lies in the middle of the row.
        SatirAc(slot + LabelOffset, [&] { netId = dm_.DBNetworkekle(slot + RowPitch, key, 1, caption); });
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return;
    }
    // The shape follows once the row is stored; after a database error this point is not reached.
    Networkekle(slot + RowPitch, key, caption, 1, netId);
    awaitingParameters = false;

    tree_.setFocus();
    TreeviewUpdate();
    AnaScrollPozisyonla(qRound(left), qRound(top));
    canvas_.repaintRequest();
    // The old row now lies one RowPitch lower, and the cursor follows it by the same distance.
    AnaScroll->setBounds(AnaScroll->Left(), AnaScroll->Top() + RowPitch, AnaScroll->Right(),
                         AnaScroll->Bottom() + RowPitch);
    canvas_.setVerticalPosition(canvas_.verticalPosition() - RowPitch);
}

void LadderEditor::Act_NetworkAdDegisExecute()
{
    if (refused(1012))
        return;
    if ((hooks.simulationButtonDown && hooks.simulationButtonDown()) || !ready())
        return;
    // A label is found only if it covers the height of the cursor's top edge.
    TSCDNetwork* label = labelAt(30, AnaScroll->Top());
    if (!label) {
        prompts_.message(text(TXT(513)));
        canvas_.repaintRequest();
        return;
    }
    // Cancel keeps the old caption; an empty answer empties it.
    const QString caption =
        prompts_.inputText(text(TXT(14)), hint(TXT(14)), label->NetCaption).value_or(label->NetCaption);
    try {
        // Only the caption is new: -1 stands where shiftRows() passes a label's new top.
        dm_.DBNetWorkUpdate(label->NetID, activeKey(), -1, caption, QString(""));
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return;
    }
    // The shape changes after the database has accepted the caption, so after an error both still
    // show the old one.
    label->NetCaption = caption;
    label->refresh();
    TreeviewUpdate();
    canvas_.repaintRequest();
}

void LadderEditor::Act_NetsilExecute()
{
    if (refused(1011))
        return;
    if ((hooks.simulationButtonDown && hooks.simulationButtonDown()) || !ready())
        return;
    TSCDNetwork* label = labelAt(30, AnaScroll->Top());
    if (!label) {
        prompts_.message(text(TXT(512)));
        return;
    }
    if (prompts_.question(text(TXT(369)), platform::Prompts::Buttons::YesNo) == platform::Prompts::Answer::No)
        return;
    // On success the label has been deleted and must not be used below. On a database error it is
    // still on the canvas, and the tree needs no update.
    try {
        NetworkSil(label, canvas_.activeLayerIndex(), label->NetID);
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return;
    }
    TreeviewUpdate();
    canvas_.repaintRequest();
}

} // namespace ladder
