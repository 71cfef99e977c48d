#pragma once
// An editable grid model over one table of a platform/db database: the rows of a select,
// each edit written at once by row id, rows deleted by row id.

#include "platform/db/Database.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace pakmaker {

class PackageTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // `columns` are the table's columns shown, `headers` their captions; `orderBy` a fixed
    // ORDER BY clause of this program ("Dosyano", "ifadeNo DESC"). Columns in `readOnly`
    // cannot be edited.
    PackageTableModel(db::Database database, const QString& table, const QStringList& columns,
                      const QStringList& headers, const QString& orderBy, const QStringList& readOnly = {},
                      QObject* parent = nullptr);

    void refresh();
    QString table() const { return table_; }
    QVariant valueAt(int row, const QString& column) const;
    // The last database error of an edit or delete, for the window to show.
    QString lastError() const { return lastError_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

signals:
    void failed(const QString& message);

private:
    struct Line { qint64 rowId; QVariantList values; };
    db::Database db_;
    QString table_;
    QStringList columns_, headers_, readOnly_;
    QString orderBy_;
    std::vector<Line> lines_;
    QString lastError_;
};

} // namespace pakmaker
