/*
 * Builds and edits the view of a ladder project: canvas layers with their rails, the project tree,
 * the status label and the keyboard cursor. The commands write the database first and touch layers
 * and tree afterwards, so an error thrown by the database leaves the picture as it was. Layers and
 * tree are read with the same ordering, which lets a node's index serve directly as a layer index.
 * AnaScroll points to a shape that belongs to a layer, so it has to be freed or nulled before that
 * layer goes. Rebuilding the tree destroys its items, so positions rather than item pointers are
 * carried across a rebuild.
 */
#include "ladder/LadderEditor.h"

#include "core/HelpGate.h"
#include "core/ProjectSchema.h"
#include "core/TDM1.h"
#include "ladder/LadderGrid.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/prompts/Prompts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTreeWidget>

using core::TXT;

namespace ladder {

namespace {

const QColor kSilver(192, 192, 192);

// Edits a subprogram node on its bare name; the "<n>" prefix of the caption is never part
// of what is stored.
class NodeNameDelegate : public QStyledItemDelegate {
public:
    NodeNameDelegate(LadderEditor& editor, QObject* parent) : QStyledItemDelegate(parent), editor_(editor) {}

    // The item's text carries the "<n>" prefix, so the editor is filled from the node data
    // instead. The base class takes over when the widget is no line edit or the index has no item.
    void setEditorData(QWidget* w, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(w);
        QTreeWidgetItem* item = editor_.TreeView1().itemFromIndex(index);
        if (line && item)
            line->setText(LadderEditor::nodeData(item).name);
        else
            QStyledItemDelegate::setEditorData(w, index);
    }

    // The model is not written here: TreeView1Edited stores the name and then sets the item's text
    // with the prefix put back.
    void setModelData(QWidget* w, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(w);
        QTreeWidgetItem* item = editor_.TreeView1().itemFromIndex(index);
        if (line && item)
            editor_.TreeView1Edited(item, line->text());
    }

private:
    LadderEditor& editor_;
};

// caption(2, "Pump") gives "<2>Pump".
QString caption(int n, const QString& name) { return QLatin1Char('<') + QString::number(n) + QLatin1Char('>') + name; }

} // namespace

LadderEditor::LadderEditor(core::TDM1& dm, canvas::DrawingCanvas& canvas, platform::Prompts& prompts,
                           core::HelpGate& help, QTreeWidget& tree, QLabel& statusLabel)
    : dm_(dm), canvas_(canvas), prompts_(prompts), help_(help), tree_(tree), label_(statusLabel)
{
    tree_.setHeaderHidden(true);
    tree_.setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The tree is the delegate's parent and deletes it. The delegate keeps a reference to this
    // editor, so the editor must exist for as long as nodes can be edited.
    tree_.setItemDelegate(new NodeNameDelegate(*this, &tree_));
}

LadderEditor::~LadderEditor() = default;

QString LadderEditor::text(core::TextId id) const { return dm_.language.caption(id); }
QString LadderEditor::hint(core::TextId id) const { return dm_.language.hint(id); }

bool LadderEditor::ready() const { return dm_.D1.isOpen() && AnaScroll && canvas_.activeLayer(); }

// True means the command must stop. Help comes first, so a command that was answered with its help
// topic does not also show message 515.
bool LadderEditor::refused(int helpTopic)
{
    if (help_.HelpGoster(helpTopic))
        return true;
    if (dm_.state().editingRefused()) {
        prompts_.message(text(TXT(515)));
        return true;
    }
    return false;
}

void LadderEditor::addShapeByCode(canvas::Layer* layer, canvas::Shape* shape)
{
    // The earlier value is put back rather than false, so a caller that has already set the flag
    // still finds it set after this call.
    const bool was = addingByCode;
    addingByCode = true;
    layer->addShape(shape);
    addingByCode = was;
}

// ---- Page ----------------------------------------------------------------------------------

int LadderEditor::pageHeight() const { return qRound(canvas_.pageHeight()); }

// Changes only the canvas; rails and the stored NetBoy follow when LaerBoyFormatla is called.
void LadderEditor::setPageHeight(int height) { canvas_.setPageSize(canvas_.pageWidth(), height); }

void LadderEditor::storeNetBoy()
{
    // The page height is a project property: storing it does not make the project modified
    // by itself (the row or label insertion that grew it does).
    dm_.D1.exec(QStringLiteral("UPDATE ProjeData SET NetBoy = ? WHERE rowid = (SELECT min(rowid) FROM ProjeData)"),
                {pageHeight()});
}

void LadderEditor::LaerBoyFormatla()
{
    // The rails are fitted even without an open database; only the storing depends on it.
    fitRails();
    if (dm_.D1.isOpen())
        storeNetBoy();
}

void LadderEditor::fitRails()
{
    const double h = pageHeight();
    // The bound i + 1 leaves out the last layer, the spare, which has no rails yet.
    for (int i = 0; i + 1 < canvas_.layerCount(); ++i) {
        if (TSCSolRec* rail = railOf(i))
            rail->setBounds(rail->Left(), rail->Top(), rail->Right(), h);
        if (RailBar* bar = railBarOf(i))
            bar->setBounds(bar->Left(), bar->Top(), bar->Right(), h);
    }
}

int LadderEditor::marginver() const
{
    // With a control 1014 wide and a page of 800, v is 1000 and the margin (1000 - 800) / 2 = 100.
    // A page as wide as v or wider gets 0.
    const int v = canvas_.width() - 14;
    const int p = qRound(canvas_.pageWidth());
    return p < v ? (v - p) / 2 : 0;
}

// ---- Layers --------------------------------------------------------------------------------

void LadderEditor::LayerInit(int index)
{
    // The layer must exist and have no rails yet, since nothing here looks for earlier ones. Both
    // shapes run the full page height and are locked; the bar starts one pixel right of the rail.
    canvas::Layer* layer = canvas_.layer(index);
    const double h = pageHeight();
    auto* rail = new TSCSolRec;
    rail->setBounds(0, 0, RailWidth, h);
    rail->setBrush(kSilver);
    rail->SatirAralik = RowPitch;
    rail->setLocked(true);
    auto* bar = new RailBar;
    bar->setBounds(RailWidth + 1, 0, RailWidth + 3, h);
    bar->setLocked(true);
    addShapeByCode(layer, rail);
    addShapeByCode(layer, bar);
}

TSCSolRec* LadderEditor::railOf(int index) const
{
    // Any index may be passed: one out of range gives nullptr, just like a layer without a rail.
    if (index < 0 || index >= canvas_.layerCount())
        return nullptr;
    for (canvas::Shape* s : canvas_.layer(index)->shapes())
        if (s->type() == TSCSolRec::Type)
            return static_cast<TSCSolRec*>(s);
    return nullptr;
}

RailBar* LadderEditor::railBarOf(int index) const
{
    if (index < 0 || index >= canvas_.layerCount())
        return nullptr;
    for (canvas::Shape* s : canvas_.layer(index)->shapes())
        if (s->type() == RailBar::Type)
            return static_cast<RailBar*>(s);
    return nullptr;
}

int LadderEditor::layerOfKey(int keyId) const
{
    // The spare carries no subprogram.
    for (int i = 0; i + 1 < canvas_.layerCount(); ++i)
        if (canvas_.layer(i)->keyId() == keyId)
            return i;
    return -1;
}

int LadderEditor::activeKey() const
{
    const canvas::Layer* l = canvas_.activeLayer();
    return l ? l->keyId() : 0;
}

void LadderEditor::clear()
{
    // The cursor goes with its layer, so the pointer is only nulled. Left set, it would make
    // ready() pass and a later freeCursor delete the shape a second time.
    AnaScroll = nullptr;
    canvas_.removeAllLayers();
    tree_.clear();
    label_.clear();
    awaitingParameters = false;
}

void LadderEditor::AllLayerInit()
{
    AnaScroll = nullptr;
    canvas_.removeAllLayers();
    // This one becomes the spare. Each row then adds a layer behind it and fills layer i, so 3
    // rows give 4 layers with index 3 left empty.
    canvas_.addLayer();
    // The rowid settles equal Layerindex values. TreeviewUpdate sorts the same way, and both must
    // stay alike for node and layer indices to match.
    db::Query rows(dm_.D1, QStringLiteral("SELECT KeyID FROM Layerlist ORDER BY Layerindex, rowid"));
    rows.open();
    int i = 0;
    for (const db::Row& r : rows.rows()) {
        canvas_.addLayer();
        canvas::Layer* layer = canvas_.layer(i);
        layer->setKeyId(r.asInteger(QStringLiteral("KeyID")));
        layer->setCursorTop(0);
        layer->setVerticalScroll(0);
        LayerInit(i);
        ++i;
    }
    canvas_.setActiveLayer(0);
    ScrollOluştur(0);
}

int LadderEditor::Layerekle()
{
    // A cancelled prompt and an empty name end the same way, before anything is written.
    const std::optional<QString> answer = prompts_.inputText(text(TXT(13)), hint(TXT(13)));
    const QString name = answer.value_or(QString());
    if (name.isEmpty())
        return -1;

    // The spare becomes the new subprogram's layer.
    const int index = canvas_.layerCount() - 1;
    int keyId = 0;
    int netId = 0;
    {
        // The canvas is changed only after this block, so an exception from the database leaves
        // the layers and the cursor untouched.
        db::Transaction tx(dm_.D1);
        db::Table& layers = dm_.ABST_Layers;
        if (!layers.isOpen())
            layers.open();
        layers.append();
        layers.setValue(QStringLiteral("LayerAd"), name);
        layers.setValue(QStringLiteral("Layerindex"), index);
        layers.post();
        // The key is read after the post, once the row has been stored; the label row and the
        // canvas layer both need it.
        keyId = layers.asInteger(QStringLiteral("KeyID"));
        netId = dm_.DBNetworkekle(0, keyId, 1, core::schema::kFirstLabelCaption);
        tx.commit();
    }

    // Added before the layer at index is filled, because loops such as the one in layerOfKey skip
    // the last layer and would otherwise miss the new subprogram.
    canvas_.addLayer();   // the new spare
    freeCursor();
    canvas_.setActiveLayer(index);
    canvas::Layer* layer = canvas_.layer(index);
    layer->setKeyId(keyId);
    // Zero means no remembered position, so ScrollOluştur below starts the cursor at
    // kFreshCursorTop.
    layer->setCursorTop(0);
    layer->setVerticalScroll(0);
    ScrollOluştur(index);
    LayerInit(index);
    Networkekle(0, keyId, core::schema::kFirstLabelCaption, 1, netId);

    tree_.setFocus();
    TreeviewUpdate();
    // The new subprogram sorts last, so the last node belongs to it. Label nodes carry the
    // subprogram's name too, so the status label is right for either kind.
    QTreeWidgetItem* last = nodeAt(nodeCount() - 1);
    tree_.setCurrentItem(last);
    setStatusLabel(nodeData(last).name);
    ScrollTreeNode(last);
    return index;
}

void LadderEditor::Act_LayerEkleExecute()
{
    if (refused(1000) || !dm_.D1.isOpen())
        return;
    // Layerekle lets database errors through; they are caught here and shown as a message.
    try {
        Layerekle();
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
    }
}

void LadderEditor::Act_LayerSilExecute()
{
    if (refused(1001) || !ready())
        return;
    QTreeWidgetItem* node = tree_.currentItem();
    const bool firstAmongSiblings =
        node && (node->parent() ? node->parent()->indexOfChild(node) == 0 : tree_.indexOfTopLevelItem(node) == 0);
    // A null node gives default data with index 0, which the test below refuses as well. The index
    // test also catches later labels of the main program, which are not first among their
    // siblings.
    const ZNodeData data = nodeData(node);
    // The main program is never deleted, whichever of its nodes is chosen.
    if (!node || firstAmongSiblings || data.index == 0) {
        prompts_.message(text(TXT(511)));
        return;
    }
    if (prompts_.question(QLatin1Char('"') + data.name + text(TXT(211)), platform::Prompts::Buttons::OkCancel) !=
        platform::Prompts::Answer::Ok)
        return;
    // Taken before the rebuild destroys the nodes. With roots at 0, 2 and 4 and one label each,
    // deleting the second subprogram leaves position 2 holding the former third.
    const int position = absoluteIndex(node->parent() ? node->parent() : node);

    try {
        LayerSil(data.index);
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return;
    }

    TreeviewUpdate();
    int target = position;
    // The last subprogram was deleted. In that example position 4 meets only 4 nodes, so the last
    // node, 3, leads to its parent at 2.
    if (target >= nodeCount()) {
        QTreeWidgetItem* last = nodeAt(nodeCount() - 1);
        target = absoluteIndex(last && last->parent() ? last->parent() : last);
    }
    const ZNodeData shown = nodeData(nodeAt(target));
    // Nothing is remembered for the layer left behind, as LayerSil has already freed the cursor.
    switchToLayer(shown.index, false);
    TreeviewUpdate();
    // Fetched again by position, because the rebuild just above replaced every item.
    QTreeWidgetItem* reselected = nodeAt(target);
    tree_.setCurrentItem(reselected);
    setStatusLabel(nodeData(reselected).name);
}

void LadderEditor::LayerSil(int index)
{
    if (index <= 0 || index + 1 >= canvas_.layerCount())
        return;   // the main program and the spare are never deleted
    // Read first, because the rows are found by this key and the layer is gone at the end.
    const int key = canvas_.layer(index)->keyId();
    db::Database& d = dm_.D1;
    {
        db::Transaction tx(d);
        // Used as a subquery by the deletes below, so the KontakLayout rows must stay until those
        // have run. The usage counters are lowered first for the same reason.
        const QString elements = QStringLiteral("SELECT KId FROM KontakLayout WHERE KPageNo = ?");
        db::Query ids(d, elements + QStringLiteral(" ORDER BY rowid"));
        ids.open({key});
        for (const db::Row& r : ids.rows())
            dm_.kontakidusedset(r.asInteger(QStringLiteral("KId")), 0);
        // The texts, message formats and message variables of the elements.
        d.exec(QStringLiteral("DELETE FROM OPRDESCLISTE WHERE ADRES IN (?, ?) AND OPRTIPID IN (%1)").arg(elements),
               {core::schema::kTextRowAdres, core::schema::kFormatRowAdres, key});
        // Variable rows share one fixed KeyKontId and name their element in Adres, so they need a
        // delete of their own.
        d.exec(QStringLiteral("DELETE FROM KontakParList WHERE KeyKontId = ? AND Adres IN (%1)").arg(elements),
               {core::schema::kVariableKontId, key});
        // Parameter rows by their page and by their element, never the variable rows.
        d.exec(QStringLiteral("DELETE FROM KontakParList WHERE KeyKontId <> ? AND (KPageNo = ? OR KeyKontId IN (%1))")
                   .arg(elements),
               {core::schema::kVariableKontId, key, key});
        d.exec(QStringLiteral("DELETE FROM KontakLayout WHERE KPageNo = ?"), {key});
        core::schema::deleteSubprogramLabels(d, key);
        d.exec(QStringLiteral("DELETE FROM Layerlist WHERE KeyID = ?"), {key});
        // The remaining subprograms keep their order and are numbered 0, 1, 2, ...
        db::Query rest(d, QStringLiteral("SELECT rowid FROM Layerlist ORDER BY Layerindex, rowid"));
        rest.open();
        // Indices 0, 2, 3 become 0, 1, 2, the same shift that removeLayer makes on the canvas.
        // Without it, layers and rows would no longer agree.
        db::Query renumber(d, QStringLiteral("UPDATE Layerlist SET Layerindex = ? WHERE rowid = ?"));
        int n = 0;
        for (const db::Row& r : rest.rows())
            renumber.exec({n++, r.value(0)});
        // Registered to run after the commit, so a deletion that fails does not mark the project
        // as modified.
        d.afterCommit([this] { dm_.state().projectModified = true; });
        tx.commit();
    }
    // The cursor may lie on the layer about to be removed; freeing it first keeps AnaScroll from
    // pointing to a deleted shape.
    freeCursor();
    awaitingParameters = false;
    canvas_.removeLayer(index);
    if (dm_.ABST_Layers.isOpen())
        dm_.ABST_Layers.refresh();
}

// ---- Tree ----------------------------------------------------------------------------------

ZNodeData LadderEditor::nodeData(const QTreeWidgetItem* item)
{
    // A null item gives default data that looks like subprogram 0, so callers that act on the
    // result must test the item themselves.
    return item ? item->data(0, Qt::UserRole).value<ZNodeData>() : ZNodeData{};
}

void LadderEditor::TreeviewUpdate()
{
    // Clearing and filling would otherwise emit change signals for half-built nodes. Item pointers
    // held by a caller are invalid after this call.
    const QSignalBlocker block(tree_);
    tree_.clear();
    if (!dm_.D1.isOpen())
        return;
    db::Query layers(dm_.D1, QStringLiteral("SELECT KeyID, LayerAd FROM Layerlist ORDER BY Layerindex, rowid"));
    layers.open();
    // Labels are listed from top to bottom of the page; rows with NetNo 0 get no node.
    db::Query labels(dm_.D1, QStringLiteral("SELECT NetID, NetCaption FROM NetworkList WHERE NetLayerNo = ? AND NetNo <> 0 "
                                            "ORDER BY NetHeight, rowid"));
    int n = 0;
    for (const db::Row& r : layers.rows()) {
        const int key = r.asInteger(QStringLiteral("KeyID"));
        const QString name = r.asString(QStringLiteral("LayerAd"));
        auto* root = new QTreeWidgetItem(&tree_, QStringList{caption(n, name)});
        root->setData(0, Qt::UserRole, QVariant::fromValue(ZNodeData{ZNodeData::Subprogram, n, key, name}));
        root->setFlags(root->flags() | Qt::ItemIsEditable);
        labels.open({key});
        for (const db::Row& l : labels.rows()) {
            auto* child = new QTreeWidgetItem(root, QStringList{l.asString(QStringLiteral("NetCaption"))});
            // The child takes the subprogram's index and name but its own NetID as key, so a click
            // on it can find the layer without asking the parent.
            child->setData(0, Qt::UserRole,
                           QVariant::fromValue(ZNodeData{ZNodeData::Label, n, l.asInteger(QStringLiteral("NetID")), name}));
            child->setFlags(child->flags() & ~Qt::ItemIsEditable);
        }
        ++n;
    }
    tree_.expandAll();
}

// The tree has just two levels, so counting roots and their children is enough.
int LadderEditor::nodeCount() const
{
    int n = 0;
    for (int i = 0; i < tree_.topLevelItemCount(); ++i)
        n += 1 + tree_.topLevelItem(i)->childCount();
    return n;
}

// With two labels under the first root, position 3 becomes 2 after that root and 0 after its
// labels, which is the second root. A position past the end gives nullptr.
QTreeWidgetItem* LadderEditor::nodeAt(int absolute) const
{
    if (absolute < 0)
        return nullptr;
    for (int i = 0; i < tree_.topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tree_.topLevelItem(i);
        if (absolute == 0)
            return root;
        --absolute;
        if (absolute < root->childCount())
            return root->child(absolute);
        absolute -= root->childCount();
    }
    return nullptr;
}

// The inverse of nodeAt, counting in the same order: a root, its labels, then the next root.
int LadderEditor::absoluteIndex(const QTreeWidgetItem* item) const
{
    if (!item)
        return -1;
    int n = 0;
    for (int i = 0; i < tree_.topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tree_.topLevelItem(i);
        if (root == item)
            return n;
        ++n;
        for (int c = 0; c < root->childCount(); ++c, ++n)
            if (root->child(c) == item)
                return n;
    }
    return -1;
}

void LadderEditor::TreeView1Edited(QTreeWidgetItem* item, const QString& name)
{
    ZNodeData data = nodeData(item);
    if (!item || data.kind != ZNodeData::Subprogram || !dm_.D1.isOpen())
        return;
    // The row is written before the node changes, so after a database error the tree still shows
    // the old name.
    try {
        db::Table& layers = dm_.ABST_Layers;
        if (!layers.isOpen())
            layers.open();
        layers.refresh();
        if (layers.locate(QStringLiteral("KeyID"), data.key)) {
            layers.edit();
            layers.setValue(QStringLiteral("LayerAd"), name);
            layers.post();
        }
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return;
    }
    data.name = name;
    {
        // Setting data and text would emit itemChanged for a change that is already stored.
        const QSignalBlocker block(tree_);
        item->setData(0, Qt::UserRole, QVariant::fromValue(data));
        item->setText(0, caption(data.index, name));
        // Each label node holds a copy of the name for the status label, so the copies are renewed
        // along with the root.
        for (int c = 0; c < item->childCount(); ++c) {
            ZNodeData child = nodeData(item->child(c));
            child.name = name;
            item->child(c)->setData(0, Qt::UserRole, QVariant::fromValue(child));
        }
    }
    // The current node may belong to another subprogram than the renamed one, so its own name is
    // shown.
    setStatusLabel(nodeData(tree_.currentItem()).name);
}

void LadderEditor::switchToLayer(int index, bool rememberLeft)
{
    if (index < 0 || index >= canvas_.layerCount())
        return;
    // Must run before the cursor is freed, since its top is what gets remembered. Without
    // rememberLeft the layer keeps the values it had.
    if (rememberLeft && AnaScroll && canvas_.activeLayer()) {
        canvas_.activeLayer()->setCursorTop(AnaScroll->Top());
        canvas_.activeLayer()->setVerticalScroll(canvas_.verticalPosition());
    }
    freeCursor();
    awaitingParameters = false;
    canvas_.setActiveLayer(index);
    ScrollOluştur(index);
}

void LadderEditor::TreeView1MouseUp()
{
    if (help_.HelpGoster(1004))
        return;
    QTreeWidgetItem* node = tree_.currentItem();
    if (!node || !ready())
        return;
    const ZNodeData data = nodeData(node);
    if (data.kind == ZNodeData::Subprogram) {
        // Clicking the subprogram already shown also passes through here: its position is
        // remembered and then restored by ScrollOluştur.
        switchToLayer(data.index, true);
    } else {
        // For a label of the shown subprogram the cursor stays where it is and only the view
        // scrolls.
        if (data.index != canvas_.activeLayerIndex())
            switchToLayer(data.index, false);
        ScrollTreeNode(node);
    }
    setStatusLabel(data.name);
    awaitingParameters = false;
}

void LadderEditor::ScrollTreeNode(const QTreeWidgetItem* item)
{
    const ZNodeData data = nodeData(item);
    if (!item || data.kind != ZNodeData::Label || !item->parent() || !dm_.D1.isOpen())
        return;
    // The height is read afresh because the node data does not hold it.
    const QVariant height = dm_.D1.scalar(
        QStringLiteral("SELECT NetHeight FROM NetworkList WHERE NetLayerNo = ? AND NetID = ? ORDER BY rowid LIMIT 1"),
        {nodeData(item->parent()).key, data.key});
    // Scroll positions are negative downwards: a label at 340 gives -340. When no row matches, the
    // view stays put.
    if (height.isValid())
        canvas_.setVerticalPosition(-height.toInt());
}

void LadderEditor::setStatusLabel(const QString& name)
{
    label_.setText(QString(17, QLatin1Char(' ')) + text(TXT(214)) + name);
}

// ---- Keyboard cursor -----------------------------------------------------------------------

void LadderEditor::freeCursor()
{
    // Deleting a null pointer does nothing, so calling this twice in a row does no harm.
    delete AnaScroll;
    AnaScroll = nullptr;
}

void LadderEditor::ScrollOluştur(int index)
{
    if (index < 0 || index >= canvas_.layerCount())
        return;
    freeCursor();
    canvas::Layer* layer = canvas_.layer(index);
    auto* cursor = new canvas::Rectangle;
    cursor->setBrush(Qt::NoBrush);
    // A new cursor takes up the current blink state, so changing layers does not upset the
    // alternation.
    cursor->setPen(QPen(Qt::red, 1, cursorDashDot_ ? Qt::DashDotLine : Qt::DashDotDotLine));
    double top = kFreshCursorTop;
    // A top that rounds to 0 counts as none. The remembered scroll is restored only together with
    // a remembered top; otherwise the view is left alone.
    if (qRound(layer->cursorTop()) != 0) {
        top = layer->cursorTop();
        canvas_.setVerticalPosition(layer->verticalScroll());
    }
    // Only the top is remembered, so the cursor returns to the first column.
    cursor->setBounds(XOrigin, top, XOrigin + CellWidth, top + RowHeight);
    addShapeByCode(layer, cursor);
    AnaScroll = cursor;
}

void LadderEditor::AnaScrollPozisyonla(int x, int y)
{
    if (!AnaScroll)
        return;
    // The x is fixed at 30 because a label band counts for its whole row, whatever column was
    // asked for. On a band the cursor covers the page width instead of one cell.
    if (labelAt(30, y)) {
        const QPoint l = Talg(QPoint(1, y), SnapKind::Label);
        AnaScroll->setBounds(l.x(), l.y(), canvas_.pageWidth() + 1, l.y() + LabelHeight);
        return;
    }
    const QPoint c = Talg(QPoint(x, y), SnapKind::OneCell);
    AnaScroll->setBounds(c.x(), c.y(), c.x() + CellWidth, c.y() + RowHeight);
}

void LadderEditor::blinkCursor()
{
    // The flag switches even without a cursor, and ScrollOluştur uses it for the next one.
    cursorDashDot_ = !cursorDashDot_;
    if (AnaScroll) {
        QPen pen = AnaScroll->pen();
        pen.setStyle(cursorDashDot_ ? Qt::DashDotLine : Qt::DashDotDotLine);
        AnaScroll->setPen(pen);
    }
}

// ---- New project ---------------------------------------------------------------------------

int LadderEditor::createFirstLayer()
{
    // The load of the empty project left only the spare; it becomes layer 0.
    if (canvas_.layerCount() == 0)
        canvas_.addLayer();
    // An empty canvas and one holding only the spare both end with two layers: layer 0 to fill and
    // a new spare behind it.
    canvas_.addLayer();
    return 0;
}

void LadderEditor::showFirstSubprogram(int keyId, int netId)
{
    // With fewer than two layers, layer 0 would itself be the spare, which loops such as
    // layerOfKey leave out.
    if (canvas_.layerCount() < 2)
        createFirstLayer();
    canvas::Layer* layer = canvas_.layer(0);
    layer->setKeyId(keyId);
    layer->setCursorTop(0);
    layer->setVerticalScroll(0);
    // Rails are added only when there are none, so a layer that already has them does not get a
    // second pair.
    if (!railOf(0))
        LayerInit(0);
    canvas_.setActiveLayer(0);
    ScrollOluştur(0);
    Networkekle(0, keyId, core::schema::kFirstLabelCaption, 1, netId);
    // The tree is read from the database, so the rows of the subprogram and its label must be
    // stored before this call.
    TreeviewUpdate();
    QTreeWidgetItem* last = nodeAt(nodeCount() - 1);
    tree_.setCurrentItem(last);
    setStatusLabel(nodeData(last).name);
    ScrollTreeNode(last);
}

} // namespace ladder
