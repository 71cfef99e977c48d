/*
 * Reads and writes the package database: open and create return a PackageDatabase holding the
 * connection, and the readers turn table rows into plain structs. The names in tableNames and
 * columnNames decide what open demands of a file, so they have to agree with createSchema and with
 * the columns the readers fetch. A failed open is put into words by unreadablePackageMessage. The
 * setters and mainData work on the same row of anadata, the one with the lowest rowid.
 */
#include "installer/common/PackageDatabase.h"

#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace installer {

QString packagePassword(const platform::Settings& settings)
{
    return settings.text(QString::fromLatin1(platform::keys::kPackagePassword));
}

// The settings are constructed anew on each call, so nothing is cached between calls.
QString packagePassword()
{
    const platform::Settings settings;
    return packagePassword(settings);
}

// open checks these names in this order, so the first one absent is the one reported. A table
// added here also needs its entry in columnNames, or its columns go unchecked.
QStringList PackageDatabase::tableNames()
{
    return {QStringLiteral("dosyalar"), QStringLiteral("anadata"), QStringLiteral("Dizinler"),
            QStringLiteral("ikonlar"), QStringLiteral("diller"), QStringLiteral("ifadeler")};
}

void PackageDatabase::createSchema(db::Database& d)
{
    using db::parseColumn;
    // Turns pairs of column name and type text into the column list createTable takes, so each
    // table below reads as one line of its layout.
    auto cols = [](std::initializer_list<std::pair<const char*, const char*>> list) {
        QList<db::Column> out;
        for (const auto& [name, type] : list)
            out << parseColumn(QLatin1String(name), QLatin1String(type));
        return out;
    };
    // One transaction spans the six tables, so they are committed together.
    db::Transaction tx(d);
    d.createTable(QStringLiteral("dosyalar"), cols({{"Dosyano", "AutoIncKey"}, {"DosyaAd", "Text(512)"},
        {"OrjPath", "Text(512)"}, {"HedefPath", "Text(512)"}, {"HedefLocation", "Integer"}, {"DilNo", "Integer"},
        {"RunAtfinish", "Integer"}, {"OverWrite", "Integer"}}));
    d.createTable(QStringLiteral("anadata"), cols({{"ProgFilesPath", "Text(255)"}, {"AppDataPath", "Text(255)"},
        {"StartMenuPath", "Text(255)"}, {"SeciliDil", "Integer"}, {"Uninstall", "Integer"}}));
    d.createTable(QStringLiteral("Dizinler"), cols({{"DizinAd", "Text(512)"}, {"TargetPath", "Integer"},
        {"Uzunluk", "Integer"}}));
    d.createTable(QStringLiteral("ikonlar"), cols({{"ikonad", "Text(512)"}, {"dosyano", "Integer"},
        {"ikonresimyer", "Text(512)"}, {"kokpath", "Integer"}, {"ekpath", "Text(512)"}, {"Dilno", "Integer"}}));
    d.createTable(QStringLiteral("diller"), cols({{"ID_Dil", "AutoIncKey"}, {"Dilad", "Text(255)"}, {"Dilno", "Integer"}}));
    d.createTable(QStringLiteral("ifadeler"), cols({{"DilNo", "Integer"}, {"ifade", "Text(1024)"}, {"ifadeNo", "Integer"}}));
    tx.commit();
}

QStringList PackageDatabase::columnNames(const QString& table)
{
    // Built once, on the first call. diller has a third column, Dilno, in createSchema that is not
    // listed here, because languages does not read it; a package without that column still opens.
    static const QHash<QString, QStringList> columns = {
        {QStringLiteral("dosyalar"), {QStringLiteral("Dosyano"), QStringLiteral("DosyaAd"), QStringLiteral("OrjPath"),
                                      QStringLiteral("HedefPath"), QStringLiteral("HedefLocation"), QStringLiteral("DilNo"),
                                      QStringLiteral("RunAtfinish"), QStringLiteral("OverWrite")}},
        {QStringLiteral("anadata"), {QStringLiteral("ProgFilesPath"), QStringLiteral("AppDataPath"),
                                     QStringLiteral("StartMenuPath"), QStringLiteral("SeciliDil"), QStringLiteral("Uninstall")}},
        {QStringLiteral("Dizinler"), {QStringLiteral("DizinAd"), QStringLiteral("TargetPath"), QStringLiteral("Uzunluk")}},
        {QStringLiteral("ikonlar"), {QStringLiteral("ikonad"), QStringLiteral("dosyano"), QStringLiteral("ikonresimyer"),
                                     QStringLiteral("kokpath"), QStringLiteral("ekpath"), QStringLiteral("Dilno")}},
        {QStringLiteral("diller"), {QStringLiteral("ID_Dil"), QStringLiteral("Dilad")}},
        {QStringLiteral("ifadeler"), {QStringLiteral("DilNo"), QStringLiteral("ifade"), QStringLiteral("ifadeNo")}},
    };
    // An unknown table gives an empty list, which makes the column loop in open do nothing for it.
    return columns.value(table);
}

// An empty `column` selects the wording for a whole missing table. The two parts are also kept
// separately, so that unreadablePackageMessage can build its own sentence in each language instead
// of reusing this text.
MissingPart::MissingPart(const QString& path, const QString& table, const QString& column)
    : db::Error(column.isEmpty()
                    ? QStringLiteral("%1 is no installation package: the table %2 is missing").arg(path, table)
                    : QStringLiteral("%1 is no installation package: the table %2 has no column %3").arg(path, table, column),
                path),
      table_(table), column_(column)
{
}

// Picks the reason from the most specific to the most general: a missing part, no file, a wrong
// key or foreign file, damage, then the error's own text. The order matters, since the later tests
// look at the file and the cause and would hide which table or column was absent.
QString unreadablePackageMessage(const QString& path, const db::Error& error)
{
    QString turkish, english;
    if (const auto* missing = dynamic_cast<const MissingPart*>(&error)) {
        if (missing->column().isEmpty()) {
            turkish = QStringLiteral("%1 tablosu yok.").arg(missing->table());
            english = QStringLiteral("the table %1 is missing.").arg(missing->table());
        } else {
            turkish = QStringLiteral("%1 tablosunda %2 sütunu yok.").arg(missing->table(), missing->column());
            english = QStringLiteral("the table %1 has no column %2.").arg(missing->table(), missing->column());
        }
    } else if (!QFileInfo(path).isFile()) {
        turkish = QStringLiteral("dosya bulunamadı.");
        english = QStringLiteral("the file is missing.");
    } else if (error.cause() == db::Error::Cause::NotADatabase || QFileInfo(path).size() == 0) {
        // An empty file lands here whatever cause the error carries, as a size of 0 means there is
        // no database in it.
        turkish = QStringLiteral("dosya başka bir parolayla şifrelenmiş ya da bir veritabanı değil.");
        english = QStringLiteral("the file is keyed with another password, or it is no database.");
    } else if (error.cause() == db::Error::Cause::Damaged) {
        turkish = QStringLiteral("dosya bozuk.");
        english = QStringLiteral("the file is damaged.");
    } else {
        // No translation exists for other causes, so the same text stands in both halves of the
        // message.
        turkish = english = error.message();
    }
    const QString file = QDir::toNativeSeparators(path);
    // The three values are filled in by one call to arg, which replaces all markers in a single
    // pass. With chained calls, a file name containing "%2" would itself be taken for a marker. %1
    // appears twice and gets the file both times.
    return QStringLiteral("Kurulum paketi okunamıyor: %1\nNeden: %2\n\nThe installation package cannot be read: %1\n"
                          "Reason: %3")
        .arg(file, turkish, english);
}

// Checks run from cheap to costly: tables and columns first, then the pass over the whole file.
// The caller gets an object only when all of them succeed.
PackageDatabase PackageDatabase::open(const QString& path, const QString& password)
{
    PackageDatabase p(db::Database::open(path, password));
    for (const QString& t : tableNames()) {
        if (!p.db_.hasTable(t))
            throw MissingPart(path, t, {});
        for (const QString& c : columnNames(t))
            if (!p.db_.hasColumn(t, c))
                throw MissingPart(path, t, c);
    }
    // Every page read once, so a damaged file is refused here and not half way through a run.
    const QString check = p.db_.scalar(QStringLiteral("PRAGMA quick_check")).toString();
    // quick_check answers with the text "ok" for a sound file; other text describes the problem
    // and is carried in the error.
    if (check != QLatin1String("ok"))
        throw db::Error(QStringLiteral("Cannot open %1: the database file is damaged (%2)").arg(path, check), path,
                        db::Error::Cause::Damaged);
    return p;
}

PackageDatabase PackageDatabase::create(const QString& path, const QString& password)
{
    PackageDatabase p(db::Database::create(path, password));
    createSchema(p.db_);
    // The row exists from the start, with empty texts and zeros, so mainData and the setters find
    // one in a new package.
    p.db_.exec(QStringLiteral("INSERT INTO anadata (ProgFilesPath, AppDataPath, StartMenuPath, SeciliDil, Uninstall) "
                              "VALUES ('', '', '', 0, 0)"));
    return p;
}

QList<FileRow> PackageDatabase::files()
{
    // `SELECT *` does not give the rowid by itself, so it is asked for under the name rid, which
    // the loop reads back.
    db::Query q = db_.query(QStringLiteral("SELECT rowid AS rid, * FROM dosyalar ORDER BY rowid"));
    q.open();
    QList<FileRow> out;
    for (const db::Row& r : q.rows()) {
        FileRow f;
        f.rowId = r.asInt64(QStringLiteral("rid"));
        f.Dosyano = r.asInteger(QStringLiteral("Dosyano"));
        f.DosyaAd = r.asString(QStringLiteral("DosyaAd"));
        f.OrjPath = r.asString(QStringLiteral("OrjPath"));
        f.HedefPath = r.asString(QStringLiteral("HedefPath"));
        f.HedefLocation = r.asInteger(QStringLiteral("HedefLocation"));
        f.DilNo = r.asInteger(QStringLiteral("DilNo"));
        f.RunAtfinish = r.asInteger(QStringLiteral("RunAtfinish"));
        f.OverWrite = r.asInteger(QStringLiteral("OverWrite"));
        out << f;
    }
    return out;
}

QList<FolderRow> PackageDatabase::folders(bool longestFirst)
{
    // Longest first puts nested folders ahead of their parents when Uzunluk holds the path length,
    // and equal lengths come newest row first. With Uzunluk 12, 5, 12 in rows 1, 2, 3 the result
    // is rows 3, 1, 2. The order rests on the stored number; DizinAd is not measured here.
    db::Query q = db_.query(longestFirst
        ? QStringLiteral("SELECT rowid AS rid, * FROM Dizinler ORDER BY Uzunluk DESC, rowid DESC")
        : QStringLiteral("SELECT rowid AS rid, * FROM Dizinler ORDER BY rowid"));
    q.open();
    QList<FolderRow> out;
    for (const db::Row& r : q.rows())
        out << FolderRow{r.asInt64(QStringLiteral("rid")), r.asString(QStringLiteral("DizinAd")),
                         r.asInteger(QStringLiteral("TargetPath")), r.asInteger(QStringLiteral("Uzunluk"))};
    return out;
}

QList<LinkRow> PackageDatabase::links()
{
    db::Query q = db_.query(QStringLiteral("SELECT rowid AS rid, * FROM ikonlar ORDER BY rowid"));
    q.open();
    QList<LinkRow> out;
    for (const db::Row& r : q.rows()) {
        LinkRow l;
        l.rowId = r.asInt64(QStringLiteral("rid"));
        l.ikonad = r.asString(QStringLiteral("ikonad"));
        l.dosyano = r.asInteger(QStringLiteral("dosyano"));
        l.ikonresimyer = r.asString(QStringLiteral("ikonresimyer"));
        l.kokpath = r.asInteger(QStringLiteral("kokpath"));
        l.ekpath = r.asString(QStringLiteral("ekpath"));
        l.Dilno = r.asInteger(QStringLiteral("Dilno"));
        out << l;
    }
    return out;
}

QList<LanguageRow> PackageDatabase::languages()
{
    db::Query q = db_.query(QStringLiteral("SELECT ID_Dil, Dilad FROM diller ORDER BY ID_Dil"));
    q.open();
    QList<LanguageRow> out;
    for (const db::Row& r : q.rows())
        out << LanguageRow{r.asInteger(QStringLiteral("ID_Dil")), r.asString(QStringLiteral("Dilad"))};
    return out;
}

MainData PackageDatabase::mainData()
{
    db::Query q = db_.query(QStringLiteral("SELECT * FROM anadata ORDER BY rowid LIMIT 1"));
    q.open();
    MainData m;
    // Without a row the struct's defaults are returned: empty texts and zeros.
    if (q.eof())
        return m;
    const db::Row& r = q.row();
    m.ProgFilesPath = r.asString(QStringLiteral("ProgFilesPath"));
    m.AppDataPath = r.asString(QStringLiteral("AppDataPath"));
    m.StartMenuPath = r.asString(QStringLiteral("StartMenuPath"));
    m.SeciliDil = r.asInteger(QStringLiteral("SeciliDil"));
    m.Uninstall = r.asInteger(QStringLiteral("Uninstall"));
    return m;
}

void PackageDatabase::setMainValue(const QString& column, const QVariant& value)
{
    // An UPDATE that matches no row changes nothing and raises no error, so a row is made first if
    // the table is empty.
    if (!db_.scalar(QStringLiteral("SELECT count(*) FROM anadata")).toInt())
        db_.exec(QStringLiteral("INSERT INTO anadata (SeciliDil, Uninstall) VALUES (0, 0)"));
    // `column` is one of this file's own names, never outside text.
    db_.exec(QStringLiteral("UPDATE anadata SET %1 = ? WHERE rowid = (SELECT min(rowid) FROM anadata)").arg(column),
             {value});
}

void PackageDatabase::setSeciliDil(int language) { setMainValue(QStringLiteral("SeciliDil"), language); }
void PackageDatabase::setUninstall(int value) { setMainValue(QStringLiteral("Uninstall"), value); }

QHash<int, QString> PackageDatabase::phrases(int language)
{
    db::Query q = db_.query(QStringLiteral("SELECT ifadeNo, ifade FROM ifadeler WHERE DilNo = ? ORDER BY rowid"));
    q.open({language});
    QHash<int, QString> out;
    for (const db::Row& r : q.rows()) {
        const int n = r.asInteger(QStringLiteral("ifadeNo"));
        // insert would replace an earlier entry, so this test makes the first row win. With rows
        // (5, "Next") and (5, "Back"), phrase 5 is "Next".
        if (!out.contains(n))
            out.insert(n, r.asString(QStringLiteral("ifade")));
    }
    return out;
}

} // namespace installer
