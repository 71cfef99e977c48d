/*
 * Keeps a copy of one table's chosen columns in memory and writes each change to the database
 * before touching that copy. Every cached line carries its rowid, which edits and deletes use as
 * the key, so they hit the right row whatever the sort order and even when the table has no number
 * column of its own. Database errors do not leave the model: they are stored in lastError_ and
 * sent out through the failed signal.
 */
#include "installer/pakmaker/PackageTableModel.h"

namespace pakmaker {

namespace {
QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }
} // namespace

PackageTableModel::PackageTableModel(db::Database database, const QString& table, const QStringList& columns,
                                     const QStringList& headers, const QString& orderBy, const QStringList& readOnly,
                                     QObject* parent)
    : QAbstractTableModel(parent), db_(std::move(database)), table_(table), columns_(columns), headers_(headers),
      readOnly_(readOnly), orderBy_(orderBy)
{
    refresh();
}

// Reads the table again inside a model reset, so attached views drop their selection and current
// cell. The rowid is added as the last sort key to keep rows with equal keys in a steady order;
// with no order given it is the only key.
void PackageTableModel::refresh()
{
    beginResetModel();
    lines_.clear();
    QStringList cols;
    for (const QString& c : columns_)
        cols << quoted(c);
    // Table and column names are this program's own; no outside text reaches the statement.
    db::Query q = db_.query(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY %3")
                                .arg(cols.join(QLatin1Char(',')), quoted(table_),
                                     orderBy_.isEmpty() ? QStringLiteral("rowid") : orderBy_ + QStringLiteral(", rowid")));
    try {
        q.open();
        for (const db::Row& r : q.rows()) {
            // Result column 0 is the rowid and goes into the line itself, so result column i ends
            // up as values[i - 1], which matches columns_[i - 1].
            Line l{r.value(0).toLongLong(), {}};
            for (int i = 1; i < r.size(); ++i)
                l.values << r.value(i);
            lines_.push_back(std::move(l));
        }
    } catch (const db::Error& e) {
        lastError_ = e.message();
        emit failed(lastError_);
    }
    endResetModel();
}

// Looks the column up by its database name, not its caption; an unknown column or a row out of
// range gives an invalid QVariant.
QVariant PackageTableModel::valueAt(int row, const QString& column) const
{
    const int c = int(columns_.indexOf(column));
    if (row < 0 || row >= int(lines_.size()) || c < 0)
        return {};
    return lines_.at(row).values.value(c);
}

int PackageTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent must report 0; columnCount does the same.
    return parent.isValid() ? 0 : int(lines_.size());
}

int PackageTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant PackageTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return lines_.at(index.row()).values.value(index.column());
}

QVariant PackageTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return headers_.value(section);
    // Vertical headers show a running number from 1, not the rowid.
    return section + 1;
}

Qt::ItemFlags PackageTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !readOnly_.contains(columns_.value(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

// The database is updated first, so after an error the cell still shows its old value. The row
// keeps its place even when a sort column was edited; the next refresh() puts it in order.
bool PackageTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    Line& line = lines_.at(index.row());
    const QString column = columns_.at(index.column());
    try {
        db_.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(quoted(table_), quoted(column)),
                 {value, line.rowId});
    } catch (const db::Error& e) {
        lastError_ = e.message();
        emit failed(lastError_);
        return false;
    }
    line.values[index.column()] = value;
    emit dataChanged(index, index);
    return true;
}

bool PackageTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > int(lines_.size()))
        return false;
    try {
        // All rows go in one transaction, so a block is removed from the cache only after the
        // whole delete has been committed.
        db::Transaction tx(db_);
        for (int i = row; i < row + count; ++i)
            db_.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(table_)), {lines_.at(i).rowId});
        tx.commit();
    } catch (const db::Error& e) {
        lastError_ = e.message();
        emit failed(lastError_);
        return false;
    }
    // The last row is inclusive: row 3 with count 2 announces rows 3 to 4, while the erase below
    // ends before 5.
    beginRemoveRows(parent, row, row + count - 1);
    lines_.erase(lines_.begin() + row, lines_.begin() + row + count);
    endRemoveRows();
    return true;
}

} // namespace pakmaker
