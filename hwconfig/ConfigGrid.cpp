/*
 * Puts a table under the control of page callbacks: a delegate asks canEdit and choices before it
 * opens an editor, then hands the finished text to commit, so with a commit step set the edit
 * itself does not write the cell. Fills from code and clicks on a check box raise the same
 * itemChanged signal; the filling_ flag and the state kept under kCheckRole tell them apart. Row 0
 * is the header, so data rows count from 1. After setCell or setCheck, updateFlags has to run
 * before the flags match canEdit again; setDataRows runs it itself.
 */
#include "hwconfig/ConfigGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace hwconfig {

namespace {

constexpr int kCheckRole = Qt::UserRole + 1;   // the state the grid last set or reported

class ConfigDelegate : public QStyledItemDelegate {
public:
    explicit ConfigDelegate(ConfigGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // canEdit is asked again here because the item flags may be older than the page's present
        // answer. With no canEdit set, no cell opens an editor.
        if (index.row() == 0 || index.column() == grid_->checkColumn || !grid_->canEdit ||
            !grid_->canEdit(index.row(), index.column()))
            return nullptr;   // the check column is clicked, never typed into
        const QStringList list = grid_->choices ? grid_->choices(index.row(), index.column()) : QStringList();
        if (!list.isEmpty()) {
            auto* box = new QComboBox(parent);
            box->setObjectName(QStringLiteral("cellChoices"));
            box->addItems(list);
            return box;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        editor->setObjectName(QStringLiteral("cellEditor"));
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // A text missing from the list selects the first choice. setModelData compares with
            // the cell's text, so finishing such an editor counts as an edit to that first choice.
            const int i = box->findText(index.data().toString());
            box->setCurrentIndex(i < 0 ? 0 : i);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QString value;
        if (auto* box = qobject_cast<QComboBox*>(editor))
            value = box->currentText();
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            value = line->text();
        else
            return;
        if (value == index.data().toString())
            return;   // nothing changed
        if (grid_->commit) {
            // Accepted edits are shown by the page's refill; a refused one leaves the cell.
            grid_->commit(index.row(), index.column(), value);
            return;
        }
        model->setData(index, value);
    }

private:
    ConfigGrid* grid_;
};

} // namespace

ConfigGrid::ConfigGrid(const QString& name, int columns, QWidget* parent) : QTableWidget(1, columns, parent)
{
    setObjectName(name);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setItemDelegate(new ConfigDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < columns; ++c)
        itemAt(0, c);
    // itemChanged also fires for texts, flags and fills, so everything but a user's click on a
    // data row's box is filtered out first.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != checkColumn || item->row() == 0 || !(item->flags() & Qt::ItemIsUserCheckable))
            return;
        const int now = item->checkState() == Qt::Checked ? 1 : 0;
        if (item->data(kCheckRole).toInt() == now)
            return;   // a text change, not the box
        // The new state is stored before the callback runs. This setData raises itemChanged again,
        // and the nested call stops at the comparison above because both states now agree.
        item->setData(kCheckRole, now);
        if (checkToggled)
            checkToggled(item->row(), now == 1);
    });
}

// Creates a missing item on first use, so callers need no null test. Header items get their bold,
// centred, read-only look here.
QTableWidgetItem* ConfigGrid::itemAt(int row, int column)
{
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        // The old flag is put back rather than cleared: setDataRows calls this in the middle of a
        // fill, and clearing it would let the remaining changes pass as user clicks.
        const bool filling = filling_;
        filling_ = true;
        it = new QTableWidgetItem;
        if (row == 0) {
            it->setFlags(Qt::ItemIsEnabled);
            QFont f = it->font();
            f.setBold(true);
            it->setFont(f);
            it->setTextAlignment(Qt::AlignCenter);
            it->setBackground(palette().button());
        }
        setItem(row, column, it);
        filling_ = filling;
    }
    return it;
}

void ConfigGrid::setHeaders(const QStringList& texts)
{
    for (int c = 0; c < texts.size() && c < columnCount(); ++c)
        itemAt(0, c)->setText(texts[c]);
}

// Both ends are included: first 2 and last 4 give a span of 3 columns.
void ConfigGrid::mergeHeader(int first, int last) { setSpan(0, first, 1, last - first + 1); }

void ConfigGrid::setDataRows(const std::vector<QStringList>& rows)
{
    filling_ = true;
    setRowCount(1 + int(rows.size()));
    // List entry r goes to grid row r + 1. A list shorter than the grid gives empty texts for the
    // missing columns, which also wipes old texts there.
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < columnCount(); ++c)
            itemAt(r + 1, c)->setText(rows[r].value(c));
    filling_ = false;
    updateFlags();
    resizeColumnsToContents();
}

// Grows the grid when the row lies beyond its end. A new cell keeps Qt's default flags until
// updateFlags runs.
void ConfigGrid::setCell(int row, int column, const QString& text)
{
    filling_ = true;
    if (row >= rowCount())
        setRowCount(row + 1);
    itemAt(row, column)->setText(text);
    filling_ = false;
}

QString ConfigGrid::cell(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

// Ignores the header, rows outside the grid and a grid without a check column. It enables a box it
// shows, so a box that canEdit forbids is disabled again by the next updateFlags.
void ConfigGrid::setCheck(int row, int state)
{
    if (checkColumn < 0 || row <= 0 || row >= rowCount())
        return;
    filling_ = true;
    QTableWidgetItem* it = itemAt(row, checkColumn);
    if (state < 0) {
        it->setData(Qt::CheckStateRole, QVariant());
        it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
    } else {
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        it->setCheckState(state == 1 ? Qt::Checked : Qt::Unchecked);
    }
    it->setData(kCheckRole, state);
    filling_ = false;
}

int ConfigGrid::check(int row) const
{
    const QTableWidgetItem* it = item(row, checkColumn);
    if (!it || !(it->flags() & Qt::ItemIsUserCheckable))
        return -1;
    return it->checkState() == Qt::Checked ? 1 : 0;
}

// Rebuilds the flags of the data cells from canEdit, keeping just the checkable flag from before,
// since setCheck decides that one.
void ConfigGrid::updateFlags()
{
    filling_ = true;
    for (int r = 1; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem* it = itemAt(r, c);
            Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (it->flags() & Qt::ItemIsUserCheckable)
                f |= Qt::ItemIsUserCheckable;
            if (c != checkColumn && canEdit && canEdit(r, c))
                f |= Qt::ItemIsEditable;
            // A check cell is not edited by typing, so a refusal by canEdit has to disable it to
            // stop clicks on the box.
            if (c == checkColumn && (f & Qt::ItemIsUserCheckable) && canEdit && !canEdit(r, c))
                f &= ~Qt::ItemIsEnabled;
            it->setFlags(f);
        }
    filling_ = false;
}

} // namespace hwconfig
