/*
 * Each call runs its own statements on the borrowed connection and keeps nothing in memory, so a
 * caller sees whatever the tables hold at that moment. The keys from lists() lead to rows(), whose
 * rowids in turn identify the rows for setRow() and deleteRow(). WATCHID ties a row to its list.
 */
#include "plc/WatchListStore.h"

#include "core/ProjectSchema.h"

namespace plc {

QList<WatchList> WatchListStore::lists()
{
    QList<WatchList> out;
    db::Query q = db_.query(QStringLiteral("SELECT WATHCKEY, WATCHNAME FROM WATCHLIST ORDER BY WATHCKEY"));
    q.open();
    for (const db::Row& r : q.rows())
        out.push_back({r.asInteger(QStringLiteral("WATHCKEY")), r.asString(QStringLiteral("WATCHNAME"))});
    return out;
}

int WatchListStore::addList()
{
    // With two lists present the new one is named "Link3". The returned key, not the name,
    // identifies the list.
    const int count = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM WATCHLIST")).toInt();
    return int(db_.insert(core::schema::kWatchList, {QStringLiteral("WATCHNAME")},
                          {QStringLiteral("Link") + QString::number(count + 1)}));
}

bool WatchListStore::deleteList(int key)
{
    // Counts all lists, whichever key was passed, so a project that has a list keeps at least one.
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM WATCHLIST")).toInt() <= 1)
        return false;
    // Both deletes are committed together, so a list does not go while its rows stay behind.
    db::Transaction t(db_);
    db_.exec(QStringLiteral("DELETE FROM WATCHOPRS WHERE WATCHID = ?"), {key});
    db_.exec(QStringLiteral("DELETE FROM WATCHLIST WHERE WATHCKEY = ?"), {key});
    t.commit();
    return true;
}

void WatchListStore::renameList(int key, const QString& name)
{
    db_.exec(QStringLiteral("UPDATE WATCHLIST SET WATCHNAME = ? WHERE WATHCKEY = ?"), {name, key});
}

QList<WatchRow> WatchListStore::rows(int key)
{
    QList<WatchRow> out;
    db::Query q = db_.query(QStringLiteral("SELECT rowid, OPRKEY, ADRES FROM WATCHOPRS WHERE WATCHID = ? ORDER BY rowid"));
    q.open({key});
    for (const db::Row& r : q.rows()) {
        WatchRow w;
        w.rowid = r.asInt64(QStringLiteral("rowid"));
        // A null area reads as 0, but a null address stays unset, which keeps an empty cell
        // distinct from address 0.
        w.area = r.isNull(QStringLiteral("OPRKEY")) ? 0 : r.asInteger(QStringLiteral("OPRKEY"));
        if (!r.isNull(QStringLiteral("ADRES")))
            w.address = r.asInteger(QStringLiteral("ADRES"));
        out.push_back(w);
    }
    return out;
}

qint64 WatchListStore::addRow(int key, const std::optional<WatchRow>& current)
{
    const int area = current ? current->area : 0;
    // A current row at address 7 gives 8; one with an empty address gives 0 + 1 = 1.
    const int address = current ? current->address.value_or(0) + 1 : 1;
    return db_.insert(core::schema::kWatchOprs, {QStringLiteral("OPRKEY"), QStringLiteral("ADRES"), QStringLiteral("WATCHID")},
                      {area, address, key});
}

void WatchListStore::deleteRow(qint64 rowid)
{
    db_.exec(QStringLiteral("DELETE FROM WATCHOPRS WHERE rowid = ?"), {rowid});
}

void WatchListStore::setRow(qint64 rowid, int area, std::optional<int> address)
{
    // The empty QVariant stands for a missing address, the counterpart of the null check in
    // rows().
    db_.exec(QStringLiteral("UPDATE WATCHOPRS SET OPRKEY = ?, ADRES = ? WHERE rowid = ?"),
             {area, address ? QVariant(*address) : QVariant(), rowid});
}

QString WatchListStore::label(int area, int address)
{
    // When several rows match, the lowest rowid wins, so the answer is repeatable.
    return db_
        .scalar(QStringLiteral("SELECT DESCRIPTION FROM OPRDESCLISTE WHERE OPRTIPID = ? AND CPUMODEL = '1' AND ADRES = ? "
                               "ORDER BY rowid LIMIT 1"),
                {area, address})
        .toString();
}

QString WatchListStore::anyModelLabel(int area, int address)
{
    return db_
        .scalar(QStringLiteral("SELECT DESCRIPTION FROM OPRDESCLISTE WHERE OPRTIPID = ? AND ADRES = ? ORDER BY rowid LIMIT 1"),
                {area, address})
        .toString();
}

} // namespace plc
