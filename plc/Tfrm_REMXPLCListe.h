#pragma once
// The remote PLC list editor: a table over the PLC list (name, MAC, password, notes, date added),
// newest first, with Add, Delete and Close. Every accepted cell is stored at once; a refused one
// keeps the old value. The password column shows dots only and is edited masked.

#include "plc/PlcList.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

class QToolButton;

namespace core {
class Language;
}
namespace platform {
class Prompts;
}

namespace plc {

class RemxListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Mac, Password, Notes, Added, ColumnCount };
    static constexpr const char* kMask = "\u2022\u2022\u2022";

    explicit RemxListModel(PlcList& list, QObject* parent = nullptr);
    void reload();
    qint64 kidAt(int row) const { return rows_[size_t(row)].KId; }
    void setHeaders(const QStringList& headers) { headers_ = headers; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    PlcList& list_;
    std::vector<PlcList::Row> rows_;
    QStringList headers_;
};

// Password cells are edited in a masked line.
class RemxListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The table, able to store the cell being typed before the rows change.
class RemxListView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    void commitEditing();
};

class Tfrm_REMXPLCListe : public QDialog {
    Q_OBJECT
public:
    Tfrm_REMXPLCListe(PlcList& list, const core::Language& language, platform::Prompts& prompts,
                      QString defaultPassword, QWidget* parent = nullptr);

    void FormShow();
    void AddClick();
    void DeleteClick();

    RemxListView* AdvDBGrid1 = nullptr;
    QToolButton* AddButton = nullptr;      // 705
    QToolButton* DeleteButton = nullptr;   // 706
    QToolButton* CloseButton = nullptr;    // 412
    RemxListModel& model() { return *model_; }
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

private:
    PlcList& list_;
    const core::Language& language_;
    platform::Prompts& prompts_;
    QString defaultPassword_;
    RemxListModel* model_ = nullptr;
    bool captionsSet_ = false;
};

} // namespace plc
