#include "core/ProjectChecksum.h"

#include "core/ProjectSchema.h"

namespace core {

namespace {

// The row id of the checksum row, appended when there is none. Found by both keys: a
// subprogram whose key is 1500 has labels with NetLayerNo 1500 as well.
qint64 checksumRow(db::Database& project)
{
    const QVariant id = project.scalar(QStringLiteral("SELECT rowid FROM NetworkList WHERE NetLayerNo = ? AND NetNo = ? "
                                                      "ORDER BY rowid LIMIT 1"),
                                       {schema::kChecksumNetLayerNo, schema::kChecksumNetNo});
    if (id.isValid())
        return id.toLongLong();
    return project.insert(schema::kNetworkList,
                          {QStringLiteral("NetCaption"), QStringLiteral("NetNo"), QStringLiteral("NetLayerNo"),
                           QStringLiteral("NetHeight")},
                          {QString(""), schema::kChecksumNetNo, schema::kChecksumNetLayerNo, 0});
}

} // namespace

QString ProjeChekSumVer(db::Database& project)
{
    db::Transaction tx(project);
    const qint64 row = checksumRow(project);
    const QString text = project.scalar(QStringLiteral("SELECT NetCaption FROM NetworkList WHERE rowid = ?"), {row}).toString();
    tx.commit();
    return text;
}

void ProjeChekSumKaydet(db::Database& project, const QString& checksum)
{
    db::Transaction tx(project);
    const qint64 row = checksumRow(project);
    project.exec(QStringLiteral("UPDATE NetworkList SET NetCaption = ? WHERE rowid = ?"), {checksum, row});
    tx.commit();
}

} // namespace core
