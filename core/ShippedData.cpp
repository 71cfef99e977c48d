/*
 * Brings the databases and build files of the product folder up to the shipped ones at start,
 * while keeping what was written into the existing copies. For each database in the table,
 * installShippedData checks the copy, compares its version and digest with the shipped file's, and
 * then copies, rekeys, rebuilds or leaves it. A rebuild reads the kept rows into memory, writes
 * them into a fresh keyed copy beside the target and renames that over it, so all handles on the
 * target must be closed first. Build files follow separately and are judged by digests in a
 * manifest. Problems with a single database are collected in the result and do not stop the
 * others.
 */
#include "core/ShippedData.h"

#include "core/SetAside.h"

#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>

#include <optional>
#include <QSettings>

#include <cstdio>

namespace core {

namespace {

// Rename works only within one filesystem; the callers meet this by building the new file beside
// its target, under the target's name plus ".new".
bool replaceFile(const QString& from, const QString& to)
{
    // rename(2) replaces the target in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool copyFresh(const QString& from, const QString& to)
{
    // QFile::copy refuses to overwrite, so a leftover from an interrupted run has to go first.
    QFile::remove(to);
    // The copy inherits the permissions of its source; without the owner's write bit, a read-only
    // shipped file would give a copy that can be neither rekeyed nor filled.
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// A whole table held in memory: position i of each row belongs to columns[i].
struct KeptRows {
    QString table;
    QStringList columns;
    std::vector<QVariantList> rows;
};

// Selected columns of a table's first row only; values[i] belongs to columns[i].
struct KeptFirstRow {
    QString table;
    QStringList columns;
    QVariantList values;
};

// Copies the shipped file to `target`, keyed with the password of the settings.
void copyKeyed(const QString& shipped, const QString& target, const QString& defaultPassword, const QString& password)
{
    if (!copyFresh(shipped, target))
        throw db::Error(QStringLiteral("Cannot copy %1 to %2").arg(shipped, target), target);
    // The shipped file is encrypted with the default password, so it is opened with that one and
    // rekeyed only when the settings hold another.
    if (password != defaultPassword) {
        db::Database d = db::Database::open(target, defaultPassword);
        d.rekey(password);
    }
}

// Hex MD5 of the content, used to notice changes. An unopenable file gives an empty string rather
// than an error.
QString fileDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}

// The build files of comp_lib and comp_sim: a missing file is copied; a file the program
// copied before and nobody changed since is replaced when the shipped one is newer. The
// digests of what was copied are kept in ".shipped" in the folder; a file whose digest is
// not the recorded one was changed by the user and stays as it is.
void copyBuildFiles(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isDir())
        return;
    QDir().mkpath(to);
    const QString manifestPath = QDir(to).filePath(QStringLiteral(".shipped"));
    QSettings manifest(manifestPath, QSettings::IniFormat);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(from).relativeFilePath(file);
        const QString target = QDir(to).filePath(relative);
        const QString shippedDigest = fileDigest(file);
        // QSettings reads a slash in a key as a group separator, so the path is stored as the hex
        // of its UTF-8 bytes: "a/b" becomes "612f62".
        const QString key = QString::fromLatin1(relative.toUtf8().toHex());
        if (QFileInfo::exists(target)) {
            const QString current = fileDigest(target);
            // Two reasons to leave the file: it already equals the shipped one, or its digest is
            // not the recorded one. No version or date is compared, so any differing shipped
            // content replaces an unchanged file.
            if (current == shippedDigest || current != manifest.value(key).toString())
                continue;
            QFile::remove(target);
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (QFile::copy(file, target)) {
            // Carries over execute bits from the shipped file and adds owner write, so the copy
            // can be edited even if the source is read-only.
            QFile::setPermissions(target, QFileInfo(file).permissions() | QFile::WriteOwner);
            // Recorded only after a successful copy, so the manifest does not claim content that
            // was not written.
            manifest.setValue(key, shippedDigest);
        }
    }
    manifest.sync();
}

struct Kept {
    std::vector<KeptRows> rows;
    std::vector<KeptFirstRow> first;
};

// What the program wrote into a product-folder copy; throws Error when it cannot be read.
Kept readKept(const ShippedDatabase& spec, const QString& file, const QString& password)
{
    Kept kept;
    std::vector<KeptRows>& keptRows = kept.rows;
    std::vector<KeptFirstRow>& keptFirst = kept.first;
    {
        db::Database old = db::Database::open(file, password);
        for (const QString& t : spec.keptTables) {
            // An older copy may lack the table; with no entry for it, rebuild leaves the shipped
            // rows of that table in place.
            if (!old.hasTable(t))
                continue;
            // Row order is kept because rebuild inserts the rows in the order they are read here.
            db::Query q(old, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
            q.open();
            KeptRows k{t, {}, {}};
            // The names come from the old file itself, not from the shipped layout; rebuild later
            // drops those the shipped table does not have.
            for (const db::Column& c : old.columns(t))
                k.columns << c.name;
            for (const db::Row& r : q.rows()) {
                QVariantList values;
                for (const QString& c : k.columns)
                    values << r.value(c);
                k.rows.push_back(values);
            }
            keptRows.push_back(k);
        }
        for (const auto& [t, columns] : spec.keptColumns) {
            if (!old.hasTable(t))
                continue;
            db::Query q(old, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid LIMIT 1").arg(t));
            q.open();
            if (q.eof())
                continue;
            KeptFirstRow k{t, {}, {}};
            // A column the old file lacks is left out, so the shipped value survives instead of
            // being overwritten with null.
            for (const QString& c : columns)
                if (q.row().has(c)) {
                    k.columns << c;
                    k.values << q.value(c);
                }
            keptFirst.push_back(k);
        }
    }
    return kept;
}

// The shipped file with the kept rows, in place of `target`.
void rebuild(const QString& shipped, const QString& target, const Kept& kept, const QString& defaultPassword,
             const QString& password)
{
    const std::vector<KeptRows>& keptRows = kept.rows;
    const std::vector<KeptFirstRow>& keptFirst = kept.first;
    // All changes go into this side file; until the rename the target's own content is untouched,
    // so a failure while copying or inserting leaves it as it was.
    const QString fresh = target + QStringLiteral(".new");
    copyKeyed(shipped, fresh, defaultPassword, password);
    {
        db::Database d = db::Database::open(fresh, password);
        db::Transaction tx(d);
        for (const KeptRows& k : keptRows) {
            if (!d.hasTable(k.table))
                continue;
            // Only columns present on both sides are carried over. With old columns A, B, C and
            // shipped columns A, C, index becomes 0, 2 and each row is cut down to its first and
            // third value.
            QStringList columns;
            QList<int> index;
            for (int i = 0; i < k.columns.size(); ++i)
                if (d.hasColumn(k.table, k.columns.at(i))) {
                    columns << k.columns.at(i);
                    index << i;
                }
            // The kept rows replace the shipped ones rather than joining them. This also holds for
            // a table that was kept empty: it ends up empty.
            d.exec(QStringLiteral("DELETE FROM \"%1\"").arg(k.table));
            for (const QVariantList& row : k.rows) {
                QVariantList values;
                for (int i : index)
                    values << row.at(i);
                d.insert(k.table, columns, values);
            }
        }
        for (const KeptFirstRow& k : keptFirst) {
            for (int i = 0; i < k.columns.size(); ++i) {
                if (!d.hasColumn(k.table, k.columns.at(i)))
                    continue;
                // Changes the first row only, one column at a time; a table without rows is left
                // without rows. The rest of the row keeps its shipped values.
                d.exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE rowid = (SELECT min(rowid) FROM \"%1\")")
                           .arg(k.table, k.columns.at(i)),
                       {k.values.at(i)});
            }
        }
        // The commit and the end of this block close the side file before it is renamed.
        tx.commit();
    }
    // A journal of the file that is replaced would be rolled into the new one.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    if (!replaceFile(fresh, target)) {
        QFile::remove(fresh);
        throw db::Error(QStringLiteral("Cannot replace %1").arg(target), target);
    }
}

// The argument readKept runs to its end, and closes the old file, before rebuild starts. If the
// old file cannot be read, it throws here and nothing has been written yet.
void upgrade(const ShippedDatabase& spec, const QString& shipped, const QString& target,
             const QString& defaultPassword, const QString& password)
{
    rebuild(shipped, target, readKept(spec, target, password), defaultPassword, password);
}

} // namespace

// Each entry gives the file name, which password it uses, the tables kept whole, the columns kept
// from a table's first row, and the tables without which a file counts as damaged. Data the
// program writes into one of these files is lost at the next upgrade unless its table or column is
// named here.
const QList<ShippedDatabase>& shippedDatabases()
{
    static const QList<ShippedDatabase> list = {
        {QStringLiteral("bsd.str"), KeyKind::Catalogue, {QStringLiteral("Projeliste")},
         {{QStringLiteral("GenelAyar"), {QStringLiteral("statikip"), QStringLiteral("statikport"), QStringLiteral("crashstatus")}}},
         {QStringLiteral("GenelAyar"), QStringLiteral("Projeliste"), QStringLiteral("KomutSections"), QStringLiteral("kntks"),
          QStringLiteral("prmt"), QStringLiteral("oprliste")}},
        {QStringLiteral("lng.qwe"), KeyKind::Project, {}, {{QStringLiteral("GenelAyar"), {QStringLiteral("DefLng")}}},
         {QStringLiteral("GenelAyar"), QStringLiteral("Lang"), QStringLiteral("Langlist")}},
        {QStringLiteral("lng2.qwe"), KeyKind::Project, {}, {{QStringLiteral("GenelAyar"), {QStringLiteral("DefLng")}}},
         {QStringLiteral("GenelAyar")}},
    };
    return list;
}

// What is wrong with an open database: a missing table or a failed quick check.
QString databaseProblem(db::Database& d, const QString& path, const QStringList& tables)
{
    try {
        for (const QString& t : tables)
            if (!d.hasTable(t))
                return QStringLiteral("%1: table %2 is missing").arg(QDir::toNativeSeparators(path), t);
        // SQLite answers with the single row "ok" when it finds nothing; otherwise the first row
        // describes a problem and becomes part of the message. quick_check skips comparing index
        // content with the tables, which makes it faster than integrity_check.
        const QString check = d.scalar(QStringLiteral("PRAGMA quick_check")).toString();
        if (check != QLatin1String("ok"))
            return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), check);
        return {};
    } catch (const db::Error& e) {
        return e.message();
    }
}

// A failure to open is returned as text too, so the caller can use this as a probe for a password:
// an empty result means it opened and passed.
QString databaseProblem(const QString& path, const QString& password, const QStringList& tables)
{
    try {
        db::Database d = db::Database::open(path, password);
        return databaseProblem(d, path, tables);
    } catch (const db::Error& e) {
        return e.message();
    }
}

// Without the table or a row in it, the default-constructed version is returned. The table travels
// inside the shipped file, so a rebuilt copy carries its new version without a separate write.
ShippedVersion readShippedVersion(db::Database& database)
{
    ShippedVersion v;
    if (!database.hasTable(QStringLiteral("ShippedData")))
        return v;
    db::Query q(database, QStringLiteral("SELECT Version, Digest FROM ShippedData ORDER BY rowid LIMIT 1"));
    q.open();
    if (!q.eof()) {
        v.version = q.row().asInteger(QStringLiteral("Version"));
        v.digest = q.row().asString(QStringLiteral("Digest"));
    }
    return v;
}

bool readShippedVersionFile(const QString& databasePath, ShippedVersion& version)
{
    QFile f(databasePath + QStringLiteral(".version"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Expects a number and a digest separated by one tab, such as "7", tab, "ab12". Trimming comes
    // before the split, so a line with nothing after the tab yields one field and is rejected.
    const QStringList fields = QString::fromUtf8(f.readLine(256)).trimmed().split(QLatin1Char('\t'));
    bool ok = false;
    const int v = fields.value(0).toInt(&ok);
    if (fields.size() != 2 || !ok || v <= 0 || fields.at(1).isEmpty())
        return false;
    // Written only once the whole line is accepted; on false the caller's value is unchanged.
    version.version = v;
    version.digest = fields.at(1);
    return true;
}

// The password the product-folder copy should have, as opposed to defaultPasswordFor, which opens
// the shipped file.
QString passwordFor(KeyKind key, const platform::Settings& settings)
{
    return settings.text(QString::fromLatin1(key == KeyKind::Catalogue ? platform::keys::kCataloguePassword
                                                                       : platform::keys::kProjectPassword));
}

QString defaultPasswordFor(KeyKind key)
{
    return platform::Settings::defaultValue(QString::fromLatin1(key == KeyKind::Catalogue ? platform::keys::kCataloguePassword
                                                                                          : platform::keys::kProjectPassword))
        .toString();
}

InstallResult installShippedData(const QString& shippedFolder, const ProductFolder& product, const platform::Settings& settings,
                                 const QDateTime& now)
{
    InstallResult result;
    if (!product.ensure()) {
        result.errors << QStringLiteral("Cannot create the product folder %1").arg(product.root());
        return result;
    }
    for (const ShippedDatabase& spec : shippedDatabases()) {
        const QString shipped = QDir(shippedFolder).filePath(QStringLiteral("Database/") + spec.fileName);
        const QString target = QDir(product.databaseDir()).filePath(spec.fileName);
        const QString defaultPassword = defaultPasswordFor(spec.key);
        const QString password = passwordFor(spec.key, settings);
        try {
            // A missing shipped file is an error only when there is no copy to work with either.
            if (!QFileInfo::exists(shipped)) {
                if (!QFileInfo::exists(target))
                    result.errors << QStringLiteral("Shipped file not found: %1").arg(shipped);
                continue;
            }
            // Nothing is taken from a damaged shipped file; the copy in the product folder
            // stays as it is. It is checked only where something is taken from it, so a start
            // that finds everything up to date opens no shipped file.
            auto shippedSound = [&] {
                const QString problem = databaseProblem(shipped, defaultPassword, spec.requiredTables);
                if (!problem.isEmpty())
                    result.damagedShipped << qMakePair(spec.fileName, problem);
                return problem.isEmpty();
            };
            if (!QFileInfo::exists(target)) {
                if (!shippedSound())
                    continue;
                // Copied and rekeyed under a side name, so an interruption cannot leave a
                // half-written file under the real name, which the next start would take for an
                // existing copy.
                const QString temp = target + QStringLiteral(".new");
                copyKeyed(shipped, temp, defaultPassword, password);
                if (!replaceFile(temp, target))
                    throw db::Error(QStringLiteral("Cannot create %1").arg(target), target);
                result.copied << spec.fileName;
                continue;
            }
            // A file this process has open is checked at the next start. The copy is checked
            // on the handle that then stays open for its use, so its key is derived once.
            const bool inUse = db::Database::isFileOpen(target);
            std::optional<db::Database> opened;
            QString targetProblem;
            if (!inUse) {
                try {
                    opened = db::Database::open(target, password);
                    targetProblem = databaseProblem(*opened, target, spec.requiredTables);
                } catch (const db::Error& e) {
                    targetProblem = e.message();
                }
                // A sound copy still keyed as shipped (an installer put it there) takes the
                // settings' password, keeping everything in it.
                if (!targetProblem.isEmpty() && password != defaultPassword) {
                    // The handle must be gone before the file is opened with the other password
                    // and rekeyed.
                    opened.reset();
                    if (databaseProblem(target, defaultPassword, spec.requiredTables).isEmpty()) {
                        {
                            db::Database d = db::Database::open(target, defaultPassword);
                            d.rekey(password);
                        }
                        opened = db::Database::open(target, password);
                        // Checked again under the new password; a problem found now leads into the
                        // rebuild below.
                        targetProblem = databaseProblem(*opened, target, spec.requiredTables);
                        result.rekeyed << spec.fileName;
                    }
                }
            }
            if (!targetProblem.isEmpty()) {
                opened.reset();
                if (!shippedSound())
                    continue;
                // What the program wrote there is kept when it can be read; a file that
                // cannot be read at all is set aside first, never deleted.
                Kept kept;
                bool readable = true;
                try {
                    // A copy can fail the check and still be readable, for example when a required
                    // table is missing; its rows are then kept. If reading throws, kept stays
                    // empty and the rebuild yields the shipped content alone.
                    kept = readKept(spec, target, password);
                } catch (const db::Error&) {
                    readable = false;
                }
                if (!readable) {
                    const QString aside = setAside(target, now);
                    if (aside.isEmpty())
                        throw db::Error(QStringLiteral("Cannot set aside %1").arg(target), target);
                    result.setAside << qMakePair(spec.fileName, aside);
                }
                rebuild(shipped, target, kept, defaultPassword, password);
                result.upgraded << spec.fileName;
                continue;
            }
            ShippedVersion have, ship;
            // The small version file beside the shipped database spares opening and decrypting it;
            // the database itself is asked only when that file is missing or malformed.
            if (!readShippedVersionFile(shipped, ship)) {
                db::Database s = db::Database::open(shipped, defaultPassword);
                ship = readShippedVersion(s);
            }
            db::Database t = opened ? *opened : db::Database::open(target, password);
            opened.reset();
            have = readShippedVersion(t);
            // With 7 shipped and 6 in the copy, the copy is upgraded; with 7 on both sides, only a
            // differing digest triggers it. A copy at 8 is left alone, so an older installation
            // does not downgrade it.
            const bool newer = ship.version > have.version;
            const bool rebuilt = ship.version == have.version && ship.digest != have.digest;
            if (!newer && !rebuilt) {
                // The open handle is passed on in the result, so the caller need not open the file
                // again.
                result.checked << t;
                continue;
            }
            t.close();
            // Replacing a file under an open handle would leave that handle on the old content, so
            // the upgrade is reported as an error instead. The second test catches handles other
            // than the one just closed.
            if (inUse || db::Database::isFileOpen(target))
                throw db::Error(QStringLiteral("%1 is open and cannot be brought up to date").arg(target), target);
            if (!shippedSound())
                continue;
            upgrade(spec, shipped, target, defaultPassword, password);
            result.upgraded << spec.fileName;
        } catch (const db::Error& e) {
            result.errors << e.message();
        }
    }
    // Runs even when databases reported errors, since the build files do not depend on them.
    copyBuildFiles(QDir(shippedFolder).filePath(QStringLiteral("comp_lib")), product.compLibDir());
    copyBuildFiles(QDir(shippedFolder).filePath(QStringLiteral("comp_sim")), product.compSimDir());
    return result;
}

} // namespace core
