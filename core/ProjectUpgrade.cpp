#include "core/ProjectUpgrade.h"

#include "core/ProjectSchema.h"
#include "core/TDM1.h"

namespace core {

namespace {

using db::ColumnType;

// Adds the column when the table lacks it; true when it was added.
bool addMissing(db::Database& d, const QString& table, const QString& column, ColumnType type, int size,
                UpgradeResult& result)
{
    // A missing table reads as a missing column here; adding to it then fails, which is
    // the failure the caller reports.
    if (d.hasColumn(table, column))
        return false;
    d.addColumn(table, column, type, size);
    result.added << table + QLatin1Char('.') + column;
    return true;
}

void upgradeProjectData(db::Database& d, UpgradeResult& result)
{
    const bool revisionAdded = addMissing(d, schema::kProjeData, QStringLiteral("DistRevizyonNo"), ColumnType::Integer, 0, result);
    const bool uploadAdded = addMissing(d, schema::kProjeData, QStringLiteral("UploadEnable"), ColumnType::Integer, 0, result);

    // A file without a format revision predates revision 10's rules; restamping it as the
    // current revision would make the build emit its filter values ten times too large.
    // An existing revision and an existing upload choice are kept.
    const QString revision = revisionAdded ? QStringLiteral("?") : QStringLiteral("coalesce(DistRevizyonNo, ?)");
    const QString upload = uploadAdded ? QStringLiteral("?") : QStringLiteral("coalesce(UploadEnable, ?)");
    d.exec(QStringLiteral("UPDATE ProjeData SET DistRevizyonNo = %1, UploadEnable = %2 "
                          "WHERE rowid = (SELECT min(rowid) FROM ProjeData)")
               .arg(revision, upload),
           {schema::kOldFormatRevision, 1});
}

void upgradeParameterColumns(db::Database& d, UpgradeResult& result)
{
    const bool pageAdded = addMissing(d, schema::kKontakParList, QStringLiteral("KPageNo"), ColumnType::Integer, 0, result);
    const bool textAdded = addMissing(d, schema::kKontakParList, QStringLiteral("AdresStr"), ColumnType::Text, 255, result);
    if (!pageAdded && !textAdded)
        return;

    QStringList sets;
    if (pageAdded)
        sets << QStringLiteral("KPageNo = ?");
    if (textAdded)
        sets << QStringLiteral("AdresStr = CAST(Adres AS TEXT)");
    const QString update = QStringLiteral("UPDATE KontakParList SET %1 WHERE KeyKontId = ?").arg(sets.join(QStringLiteral(", ")));

    // Elements in row order; parameter rows without an element keep NULL.
    db::Query layout(d, QStringLiteral("SELECT KId, KPageNo FROM KontakLayout ORDER BY rowid"));
    layout.open();
    db::Query set(d, update);
    for (const db::Row& row : layout.rows()) {
        QVariantList params;
        if (pageAdded)
            params << row.value(QStringLiteral("KPageNo"));
        params << row.value(QStringLiteral("KId"));
        set.exec(params);
    }
}

} // namespace

UpgradeResult VersiyonDuzelt(db::Database& workingCopy, const QString& mode)
{
    UpgradeResult result;
    if (mode != QLatin1String("1") && mode != QLatin1String("2"))
        return result;
    try {
        db::Transaction tx(workingCopy);
        if (mode == QLatin1String("1"))
            upgradeProjectData(workingCopy, result);
        else
            upgradeParameterColumns(workingCopy, result);
        tx.commit();
    } catch (const db::Error& e) {
        result.ok = false;
        result.added.clear();
        result.error = e.message();
    }
    return result;
}

UpgradeResult VersiyonDuzelt(TDM1& dm, const QString& mode)
{
    if (mode == QLatin1String("1"))
        dm.disconnectProjectPreview();
    UpgradeResult result = VersiyonDuzelt(dm.D1, mode);
    if (!result.ok) {
        dm.disconnectWorkingCopy();
        return result;
    }
    if (mode == QLatin1String("2")) {
        dm.ABSQ_KonPars.setSql(QStringLiteral("SELECT * FROM KontakParList ORDER BY rowid"));
        dm.ABSQ_KonPars.open();
    }
    return result;
}

} // namespace core
