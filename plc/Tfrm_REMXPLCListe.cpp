/*
 * Edits the stored list of remote controllers in a table, with buttons to add and delete rows. The
 * model works on its own rows read from PlcList; an accepted cell edit goes to the list first and
 * then into those rows, while adding and deleting change the list and reload the model. A reload
 * discards an open cell editor, so both actions first commit what is being typed. FormShow() must
 * run before the dialog is used, since it sets the captions and loads the rows.
 */
#include "plc/Tfrm_REMXPLCListe.h"

#include "plc/Tfrm_REMXPLCler.h"
#include "core/Language.h"
#include "core/Texts.h"
#include "platform/prompts/Prompts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace plc {

using core::TXT;

namespace {

// setData() indexes this array with the column number, so the order must follow the model's
// columns. Added has no name here and is refused before the lookup.
const char* const kColumnNames[] = {"PLCAD", "MACadr", "PW", "PLCNOTLAR"};

RemxColumn checkOf(int column)
{
    switch (column) {
    case RemxListModel::Name: return RemxColumn::Name;
    case RemxListModel::Mac: return RemxColumn::Mac;
    case RemxListModel::Password: return RemxColumn::Password;
    // Only Notes gets here from setData(), which has already turned Added away.
    default: return RemxColumn::Notes;
    }
}

} // namespace

RemxListModel::RemxListModel(PlcList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list)
{
}

void RemxListModel::reload()
{
    // The reset tells the views that all indexes are void: selection, current cell and open editor
    // are lost, so callers commit before it and select again after it.
    beginResetModel();
    rows_ = list_.rows();
    endResetModel();
}

// The table is flat: a valid parent is a cell, and cells have no children.
int RemxListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int RemxListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant RemxListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const PlcList::Row& r = rows_[size_t(index.row())];
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Name: return r.name;
    case Mac: return r.mac;
    // The display role gives the same mask for every row, so it does not even show whether a
    // password is set.
    case Password:
        // Never shown in clear; the masked editor starts empty and is typed anew.
        return role == Qt::DisplayRole ? QVariant(QString::fromUtf8(kMask)) : QVariant(QString());
    case Notes: return r.notes;
    case Added: return r.added.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return {};
}

QVariant RemxListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Until FormShow() has set the headers, the base class supplies plain section numbers.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < headers_.size())
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RemxListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Added is the one column that cannot be edited.
    if (index.isValid() && index.column() != Added)
        f |= Qt::ItemIsEditable;
    return f;
}

// Stores one edited cell. The text is validated before anything changes, so a refusal leaves both
// the list and the shown row as they were. Returning false also tells the caller that nothing was
// stored.
bool RemxListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() >= Added || index.row() >= int(rows_.size()))
        return false;
    const QString text = value.toString();
    if (!remxCellAccepted(checkOf(index.column()), text))
        return false;   // refused: the stored value stays
    PlcList::Row& r = rows_[size_t(index.row())];
    // The record is addressed by its KId rather than its row number, so the write does not depend
    // on the order of the rows.
    list_.setColumn(r.KId, QString::fromLatin1(kColumnNames[index.column()]), text);
    // The shown row is patched instead of reloaded; a reset here would drop the selection and void
    // the index that dataChanged needs.
    switch (index.column()) {
    case Name: r.name = text; break;
    case Mac: r.mac = text; break;
    case Password: r.password = text; break;
    case Notes: r.notes = text; break;
    }
    emit dataChanged(index, index);
    return true;
}

QWidget* RemxListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Hides the characters while a password is typed; the mask from data() covers only the cell at
    // rest.
    if (index.column() == RemxListModel::Password) {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setEchoMode(QLineEdit::Password);
    }
    return editor;
}

// Stores the text of an open cell editor as if the user had left the cell. commitData() reaches
// setData() before it returns, so the list is up to date when the caller goes on. NoHint closes
// the editor without opening another cell.
void RemxListView::commitEditing()
{
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

Tfrm_REMXPLCListe::Tfrm_REMXPLCListe(PlcList& list, const core::Language& language, platform::Prompts& prompts,
                                     QString defaultPassword, QWidget* parent)
    : QDialog(parent), list_(list), language_(language), prompts_(prompts), defaultPassword_(std::move(defaultPassword))
{
    setObjectName(QStringLiteral("Tfrm_REMXPLCListe"));
    resize(720, 380);
    auto* layout = new QVBoxLayout(this);
    model_ = new RemxListModel(list_, this);
    AdvDBGrid1 = new RemxListView(this);
    AdvDBGrid1->setObjectName(QStringLiteral("AdvDBGrid1"));
    AdvDBGrid1->setModel(model_);
    AdvDBGrid1->setItemDelegate(new RemxListDelegate(AdvDBGrid1));
    AdvDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvDBGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(AdvDBGrid1);
    auto* buttons = new QHBoxLayout;
    auto makeButton = [&](const char* name, int tag) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("textId", tag);
        buttons->addWidget(b);
        return b;
    };
    AddButton = makeButton("AddButton", 705);
    DeleteButton = makeButton("DeleteButton", 706);
    buttons->addStretch();
    CloseButton = makeButton("CloseButton", 412);
    layout->addLayout(buttons);
    connect(AddButton, &QToolButton::clicked, this, [this] { AddClick(); });
    connect(DeleteButton, &QToolButton::clicked, this, [this] { DeleteClick(); });
    // A click on a tool button need not take the focus from the cell editor, so the typed text is
    // stored explicitly before the dialog ends.
    connect(CloseButton, &QToolButton::clicked, this, [this] {
        AdvDBGrid1->commitEditing();
        accept();
    });
}

void Tfrm_REMXPLCListe::FormShow()
{
    // Captions are set on the first showing only, while the rows are read again on every one.
    if (!captionsSet_) {
        captionsSet_ = true;
        setWindowTitle(language_.caption(TXT(707)));
        model_->setHeaders({language_.caption(TXT(687)), language_.caption(TXT(688)), language_.caption(TXT(689)),
                            language_.caption(TXT(690)), language_.caption(TXT(691))});
        const struct { QToolButton* button; core::TextId id; } captions[] = {
            {AddButton, TXT(705)}, {DeleteButton, TXT(706)}, {CloseButton, TXT(412)}};
        for (const auto& c : captions) {
            c.button->setText(language_.caption(c.id));
            c.button->setToolTip(language_.hint(c.id));
        }
    }
    model_->reload();
}

void Tfrm_REMXPLCListe::AddClick()
{
    // The cell being typed is stored first (a refused one keeps its old value).
    AdvDBGrid1->commitEditing();
    const qint64 kid = list_.addRow(QString::fromLatin1(kRemxDefaultMac), defaultPassword_, now());
    model_->reload();
    // Finds the new row by the key addRow() returned, wherever the list has placed it, and makes
    // its name cell current so the user can go on from there.
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (model_->kidAt(r) == kid) {
            AdvDBGrid1->setCurrentIndex(model_->index(r, RemxListModel::Name));
            break;
        }
    }
}

void Tfrm_REMXPLCListe::DeleteClick()
{
    const QModelIndex current = AdvDBGrid1->currentIndex();
    if (!current.isValid())
        return;
    // Stored before the question, so the edit is kept if the user cancels. It does not reset the
    // model, so the index taken above still holds.
    AdvDBGrid1->commitEditing();
    // The key is read before the question opens, so the row deleted is the one that was current at
    // the click.
    const qint64 kid = model_->kidAt(current.row());
    if (prompts_.question(language_.caption(TXT(685)), platform::Prompts::Buttons::OkCancel,
                          platform::Prompts::Icon::Question, language_.caption(TXT(212)))
        != platform::Prompts::Answer::Ok)
        return;
    list_.removeRow(kid);
    model_->reload();
}

} // namespace plc
