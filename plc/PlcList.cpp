/*
 * Keeps the PLClist table behind one shared database connection and opens, repairs or creates the
 * file only when something has to be stored. PLCPWKaydet(), addRow() and rememberIp() go through
 * ensure(), which leaves an open database holding the table and its SonIP column. The lookups and
 * the editing of existing rows skip ensure(), so they treat a closed database as an empty list and
 * don't create a file. Errors thrown by the database layer pass to the caller, except the ones
 * ensure() answers by starting a new list.
 */
#include "plc/PlcList.h"

#include "core/SetAside.h"

#include <QFileInfo>

namespace plc {

namespace {

// Not in the createTable() list below: ensure() adds it as a separate step, so a table that lacks
// it and a new one end up with the same columns.
const QString kLastIp = QStringLiteral("SonIP");

} // namespace

// The connection is held by reference, so when ensure() opens or creates the file the caller's own
// object changes too. It must outlive this list.
PlcList::PlcList(db::Database& db, QString path, QString password)
    : db_(db), path_(std::move(path)), password_(std::move(password))
{
}

bool PlcList::ensure()
{
    if (!db_.isOpen()) {
        if (QFileInfo::exists(path_)) {
            try {
                db_ = db::Database::open(path_, password_);
                // A failed quick_check is thrown as an error here so that it takes the same path
                // as a file that cannot be opened.
                if (db_.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok"))
                    throw db::Error(QStringLiteral("damaged"), path_, db::Error::Cause::Damaged);
            } catch (const db::Error&) {
                // A file that cannot be read was reported at the start and counted as an
                // empty list; it is set aside (never deleted) and a new list begins.
                db_ = db::Database();
                // The connection is replaced before the file is set aside, so this object no
                // longer holds it. If setting aside fails, the original error is rethrown and
                // create() is not tried over the old file.
                if (core::setAside(path_, QDateTime::currentDateTime()).isEmpty())
                    throw;
                db_ = db::Database::create(path_, password_);
            }
        } else {
            db_ = db::Database::create(path_, password_);
        }
    }
    if (!db_.hasTable(QString::fromLatin1(kTable))) {
        using db::ColumnType;
        db_.createTable(QString::fromLatin1(kTable),
                        {{QStringLiteral("KId"), ColumnType::AutoInc, 0, true},
                         {QStringLiteral("MACadr"), ColumnType::Text, 255},
                         {QStringLiteral("PW"), ColumnType::Text, 255},
                         {QStringLiteral("SonYuklemeTarih"), ColumnType::DateTime},
                         {QStringLiteral("SonYuklenenProjeAd"), ColumnType::Text, 512},
                         {QStringLiteral("PLCAD"), ColumnType::Text, 255},
                         {QStringLiteral("PLCNOTLAR"), ColumnType::Text, 255},
                         {QStringLiteral("EklemeTarih"), ColumnType::DateTime}});
    }
    if (!db_.hasColumn(QString::fromLatin1(kTable), kLastIp))
        db_.addColumn(QString::fromLatin1(kTable), kLastIp, db::ColumnType::Text, 255);
    return true;
}

// MACadr is compared as given, unlike in setPasswordOfMac(). With several rows for one MAC the
// first of the descending order counts.
std::optional<PlcList::Entry> PlcList::find(const QString& mac)
{
    if (!db_.isOpen() || !db_.hasTable(QString::fromLatin1(kTable)))
        return std::nullopt;
    db::Query q = db_.query(QStringLiteral("select * from PLClist where MACadr = ? order by EklemeTarih desc;"));
    q.open({mac});
    if (q.eof())
        return std::nullopt;
    const db::Row& r = q.row();
    Entry e;
    e.password = r.asString(QStringLiteral("PW"));
    e.name = r.asString(QStringLiteral("PLCAD"));
    // ensure() may not have run on this table yet, so the column can be missing; lastIp then stays
    // empty.
    if (r.has(kLastIp))
        e.lastIp = r.asString(kLastIp);
    return e;
}

void PlcList::PLCPWKaydet(const QString& mac, const QString& password, const QDateTime& now)
{
    ensure();
    // The same order as in find(), so the password lands in the row find() reads back, unless two
    // rows share the newest date. Older duplicates keep their password, and EklemeTarih is not
    // touched by the update.
    const QVariant found = db_.scalar(QStringLiteral("select KId from PLClist where MACadr = ? order by EklemeTarih desc;"), {mac});
    if (found.isValid()) {
        db_.exec(QStringLiteral("update PLClist set PW = ? where KId = ?;"), {password, found});
    } else {
        db_.insert(QString::fromLatin1(kTable), {QStringLiteral("MACadr"), QStringLiteral("PW"), QStringLiteral("EklemeTarih")},
                   {mac, password, db::dateTimeText(now)});
    }
}

void PlcList::rememberIp(const QString& mac, const QString& ip)
{
    // Checked before ensure(), which would otherwise create a file just to update no row.
    if (!find(mac))
        return;
    ensure();
    db_.exec(QStringLiteral("update PLClist set SonIP = ? where MACadr = ?;"), {ip, mac});
}

std::vector<PlcList::Row> PlcList::rows()
{
    std::vector<Row> out;
    if (!db_.isOpen() || !db_.hasTable(QString::fromLatin1(kTable)))
        return out;
    // KId breaks ties between rows with an equal EklemeTarih, which keeps the order stable from
    // one call to the next.
    db::Query q = db_.query(QStringLiteral("select * from PLClist order by EklemeTarih desc, KId desc;"));
    q.open();
    for (; !q.eof(); q.next()) {
        const db::Row& r = q.row();
        Row row;
        row.KId = r.value(QStringLiteral("KId")).toLongLong();
        row.mac = r.asString(QStringLiteral("MACadr"));
        row.password = r.asString(QStringLiteral("PW"));
        row.name = r.asString(QStringLiteral("PLCAD"));
        row.notes = r.asString(QStringLiteral("PLCNOTLAR"));
        row.added = r.value(QStringLiteral("EklemeTarih")).toDateTime();
        out.push_back(row);
    }
    return out;
}

bool PlcList::setPasswordOfMac(const QString& mac, const QString& password)
{
    if (!db_.isOpen() || !db_.hasTable(QString::fromLatin1(kTable)))
        return false;
    const QVariant found = db_.scalar(QStringLiteral("select KId from PLClist where upper(MACadr) = upper(?);"), {mac});
    if (!found.isValid())
        return false;
    // Updates all rows that match in any case, where PLCPWKaydet() changes a single row.
    db_.exec(QStringLiteral("update PLClist set PW = ? where upper(MACadr) = upper(?);"), {password, mac});
    return true;
}

qint64 PlcList::addRow(const QString& defaultMac, const QString& password, const QDateTime& now)
{
    ensure();
    // Inserted first, then named after the key it was given.
    const qint64 kid = db_.insert(QString::fromLatin1(kTable),
                                  {QStringLiteral("MACadr"), QStringLiteral("PW"), QStringLiteral("EklemeTarih")},
                                  {defaultMac, password, db::dateTimeText(now)});
    // A second statement, because the key exists only after the insert: key 7 gives the name "PLC
    // 7".
    db_.exec(QStringLiteral("update PLClist set PLCAD = ? where KId = ?;"), {QStringLiteral("PLC %1").arg(kid), kid});
    return kid;
}

void PlcList::setColumn(qint64 kid, const QString& column, const QString& value)
{
    static const QStringList editable = {QStringLiteral("PLCAD"), QStringLiteral("MACadr"), QStringLiteral("PW"),
                                         QStringLiteral("PLCNOTLAR")};
    // The column name is pasted into the SQL text, since a placeholder can bind a value but not a
    // name. This list is what limits it to known columns; another name is ignored without a
    // message.
    if (!editable.contains(column) || !db_.isOpen())
        return;
    db_.exec(QStringLiteral("update PLClist set %1 = ? where KId = ?;").arg(column), {value, kid});
}

void PlcList::removeRow(qint64 kid)
{
    if (!db_.isOpen() || !db_.hasTable(QString::fromLatin1(kTable)))
        return;
    db_.exec(QStringLiteral("delete from PLClist where KId = ?;"), {kid});
}

} // namespace plc
