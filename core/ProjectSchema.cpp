#include "core/ProjectSchema.h"

namespace core::schema {

namespace {

using db::Column;
using db::ColumnType;

Column integer(const char* name) { return Column{QString::fromLatin1(name), ColumnType::Integer, 0, false}; }
Column text(const char* name, int size) { return Column{QString::fromLatin1(name), ColumnType::Text, size, false}; }
Column memo(const char* name) { return Column{QString::fromLatin1(name), ColumnType::Memo, 0, false}; }
Column dateTime(const char* name) { return Column{QString::fromLatin1(name), ColumnType::DateTime, 0, false}; }
// The engine numbers the rows; the number is also the row's key (never reused, 1 first).
Column autoIncKey(const char* name) { return Column{QString::fromLatin1(name), ColumnType::AutoInc, 0, true}; }
// The engine numbers a row appended without a value; explicit values, duplicates included,
// are stored as written.
Column autoInc(const char* name) { return Column{QString::fromLatin1(name), ColumnType::AutoInc, 0, false}; }

} // namespace

QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const db::Column& c : columns)
        names << c.name;
    return names;
}

const QList<TableDef>& projectTables()
{
    // KId is not the key: the upload writes element ids explicitly (16-bit values read back
    // from a controller), and such rows must be stored as written. The layer's own counter
    // keeps the numbers given by the engine increasing and never reused.
    static const QList<TableDef> tables = {
        {kKontakLayout, {autoInc("KId"), integer("KTipID"), integer("Kx"), integer("Ky"), integer("KPageNo"),
                         integer("KnetNo")}},
        {kKontakParList, {integer("KeyKontId"), integer("KeyprmtId"), text("Opr", 255), integer("Adres"),
                          integer("Oprid"), text("AdresStr", 255), integer("KPageNo")}},
        {kLayerlist, {autoIncKey("KeyID"), integer("LayerInterrptNo"), integer("Layerindex"), text("LayerAd", 255)}},
        {kNetworkList, {autoIncKey("NetID"), integer("NetNo"), integer("NetLayerNo"), text("NetCaption", 255),
                        text("NetNotes", 255), integer("NetHeight")}},
        {kProjeData, {dateTime("OlusturTarih"), memo("Notlar"), text("Revizyon", 20), text("PassWord", 50),
                      dateTime("SonRevizyonTarih"), text("Projead", 255), text("Yazan", 250), integer("NetBoy"),
                      integer("DistRevizyonNo"), integer("UploadEnable")}},
        {kOprDescListe, {text("CPUMODEL", 20), text("OPR", 20), integer("ADRES"), text("DESCRIPTION", 250),
                         autoInc("OPRID"), integer("OPRTIPID"), integer("USED"), text("POWERON", 20),
                         text("MODULIDSRT", 8)}},
        {kWatchList, {autoIncKey("WATHCKEY"), text("WATCHNAME", 255)}},
        {kWatchOprs, {integer("OPRKEY"), integer("ADRES"), integer("WATCHID")}},
        {kModuller, {integer("MODULID"), integer("SLOTNO")}},
    };
    return tables;
}

const TableDef& projectTable(const QString& name)
{
    for (const TableDef& t : projectTables())
        if (t.name == name)
            return t;
    throw db::Error(QStringLiteral("%1 is not a project table").arg(name));
}

QStringList subprogramFileTables() { return {kKontakLayout, kKontakParList}; }

namespace {

// Lookups by element id, by parameter owner and by operand; indexes add no columns.
void createIndexes(db::Database& database, const QStringList& tables)
{
    if (tables.contains(kKontakLayout))
        database.createIndex(QStringLiteral("ix_KontakLayout_KId"), kKontakLayout, {QStringLiteral("KId")});
    if (tables.contains(kKontakParList))
        database.createIndex(QStringLiteral("ix_KontakParList_KeyKontId"), kKontakParList, {QStringLiteral("KeyKontId")});
    if (tables.contains(kOprDescListe))
        database.createIndex(QStringLiteral("ix_OPRDESCLISTE_OPR_ADRES"), kOprDescListe,
                             {QStringLiteral("OPR"), QStringLiteral("ADRES")});
    if (tables.contains(kOprDescListe))   // the first free operand of an area, in row order
        database.createIndex(QStringLiteral("ix_OPRDESCLISTE_OPR_USED"), kOprDescListe,
                             {QStringLiteral("OPR"), QStringLiteral("USED")});
}

} // namespace

void createProjectTables(db::Database& database)
{
    db::Transaction tx(database);
    QStringList names;
    for (const TableDef& t : projectTables()) {
        database.createTable(t.name, t.columns);
        names << t.name;
        if (t.name == kWatchList)
            database.insert(kWatchList, {QStringLiteral("WATCHNAME")}, {kFirstWatchName});
    }
    createIndexes(database, names);
    tx.commit();
}

void createSubprogramFileTables(db::Database& database)
{
    db::Transaction tx(database);
    for (const QString& name : subprogramFileTables())
        database.createTable(name, projectTable(name).columns);
    createIndexes(database, subprogramFileTables());
    tx.commit();
}

bool isOldFormat(int distRevizyonNo) { return distRevizyonNo <= kOldFormatRevision; }

bool isChecksumRow(int netLayerNo, int netNo)
{
    return netLayerNo == kChecksumNetLayerNo && netNo == kChecksumNetNo;
}

int deleteSubprogramLabels(db::Database& database, int netLayerNo)
{
    db::Query q(database, QStringLiteral("DELETE FROM NetworkList WHERE NetLayerNo = ? AND ") + kNotChecksumRow);
    q.exec({netLayerNo});
    return q.changes();
}

} // namespace core::schema
