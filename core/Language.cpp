/*
 * Keeps the texts of one language in memory and switches to another. Both load and change end in
 * select, which replaces the whole set, and LangVer then answers without touching the database.
 * The chosen number is stored in two databases, and change writes them in a fixed order.
 */
#include "core/Language.h"

#include <QFileInfo>

namespace core {

namespace {

int firstDefLng(db::Database& d)
{
    return d.scalar(QStringLiteral("SELECT DefLng FROM GenelAyar ORDER BY rowid LIMIT 1")).toInt();
}

bool fileWritable(const QString& path)
{
    const QFileInfo info(path);
    // The permission bits count even for a user whom the system would let write anyway.
    const auto write = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isWritable() && (info.permissions() & write);
}

} // namespace

void Language::load(db::Database& lng) { select(lng, firstDefLng(lng)); }

void Language::select(db::Database& lng, int language)
{
    db::Query q(lng, QStringLiteral("SELECT LabelID, Caption, Hint FROM Lang WHERE LangID = ? ORDER BY rowid"));
    q.open({language});
    QHash<int, LangFade> texts;
    texts.reserve(q.recordCount());
    for (const db::Row& r : q.rows()) {
        const int id = r.asInteger(QStringLiteral("LabelID"));
        if (!texts.contains(id))   // the first row of an id is the one that counts
            texts.insert(id, LangFade{r.asString(QStringLiteral("Caption")), r.asString(QStringLiteral("Hint"))});
    }
    // The members are replaced after the rows have been read, so an error from the query leaves
    // the former texts and number together.
    texts_ = std::move(texts);
    current_ = language;
}

LangFade Language::LangVer(int id) const { return texts_.value(id); }

QStringList Language::languages(db::Database& lng)
{
    db::Query q(lng, QStringLiteral("SELECT LangName FROM Langlist ORDER BY rowid"));
    q.open();
    QStringList names;
    for (const db::Row& r : q.rows())
        names << r.asString(QStringLiteral("LangName"));
    return names;
}

Language::Change Language::change(db::Database& lng, const QString& lng2Path, const QString& password, int language)
{
    if (language == current_)
        return Change::Unchanged;
    // Opened before the write check so that a missing file comes out as db::Error and not as
    // Refused.
    db::Database lng2 = db::Database::open(lng2Path, password);
    if (!fileWritable(lng2Path))
        return Change::Refused;
    try {
        // The subquery limits the update to the row with the lowest rowid, the same one
        // firstDefLng reads at the next start.
        lng2.exec(QStringLiteral("UPDATE GenelAyar SET DefLng = ? WHERE rowid = (SELECT min(rowid) FROM GenelAyar)"), {language});
    } catch (const db::Error&) {
        return Change::Refused;
    }
    lng2.close();
    // Reached once the second file has taken the number, so a Refused result leaves this database
    // untouched.
    lng.exec(QStringLiteral("UPDATE GenelAyar SET DefLng = ? WHERE rowid = (SELECT min(rowid) FROM GenelAyar)"), {language});
    select(lng, language);
    return Change::Changed;
}

} // namespace core
