/*
 * Builds database files from tab-separated text files. Data lines pass through splitCells(), which
 * undoes the escapes; table cells then go through typed(), which converts them to their column's
 * type, and writeTable() stores the finished rows. Language texts take their own path, from
 * readTextFolder() to writeTexts(). buildAll() makes three files with buildFile(), which also
 * records version and digest, while buildPackage() writes one plain set of tables. Bad input
 * throws DataError, and because a database is built under a temporary name, the one already in
 * place stays until its successor is complete.
 */
#include "mkdb/DataFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <map>

namespace mkdb {

namespace {

// The result keeps blank and comment lines, so that index + 1 is the line number used in messages.
// Both line endings work, as a trailing '\r' is cut; a final newline yields one empty last line,
// which skipped() filters out.
QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("%1: cannot read the file").arg(path));
    const QString text = QString::fromUtf8(f.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

// '#' marks a comment only in the first column. A line holding nothing but tabs counts as blank,
// so a row of empty cells needs at least one \N to be kept.
bool skipped(const QString& line)
{
    return line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'));
}

QString where(const QString& path, int line)
{
    return QStringLiteral("%1:%2").arg(QFileInfo(path).fileName()).arg(line);
}

// Converts one cell; at names the place for messages. Null stays null for every type. An empty
// cell stays an empty string in Text and Memo columns and becomes null in the other types handled
// below.
QVariant typed(const QVariant& cell, const db::Column& column, const QString& baseDir, const QString& generatedDir,
               const QString& at)
{
    if (cell.isNull())
        return QVariant();
    const QString s = cell.toString();
    using T = db::ColumnType;
    switch (column.type) {
    case T::Text:
    case T::Memo:
        if (column.type == T::Text && column.size > 0 && s.size() > column.size)
            throw DataError(QStringLiteral("%1: %2 is longer than %3 characters").arg(at, column.name).arg(column.size));
        return s;
    case T::Integer:
    case T::AutoInc: {
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        const qlonglong v = s.toLongLong(&ok);
        if (!ok)
            throw DataError(QStringLiteral("%1: %2 is not a whole number: '%3'").arg(at, column.name, s));
        return v;
    }
    case T::Float: {
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok)
            throw DataError(QStringLiteral("%1: %2 is not a number: '%3'").arg(at, column.name, s));
        return v;
    }
    case T::Logical: {
        if (s.isEmpty())
            return QVariant();
        const QString l = s.toLower();
        if (l == QLatin1String("1") || l == QLatin1String("true"))
            return 1;
        if (l == QLatin1String("0") || l == QLatin1String("false"))
            return 0;
        throw DataError(QStringLiteral("%1: %2 is not a logical value: '%3'").arg(at, column.name, s));
    }
    case T::DateTime: {
        if (s.isEmpty())
            return QVariant();
        const QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        if (!dt.isValid())
            throw DataError(QStringLiteral("%1: %2 is not a date and time (yyyy-MM-ddTHH:mm:ss): '%3'").arg(at, column.name, s));
        return db::dateTimeText(dt);
    }
    case T::Blob: {
        if (s.isEmpty())
            return QVariant();
        if (s.startsWith(QLatin1String("@file:")) || s.startsWith(QLatin1String("@gen:"))) {
            const bool generated = s.startsWith(QLatin1String("@gen:"));
            if (generated && generatedDir.isEmpty())
                throw DataError(QStringLiteral("%1: @gen: needs the folder of generated files").arg(at));
            // The cuts of 5 and 6 characters remove "@gen:" and "@file:". A @file: path is
            // relative to the folder of the table file, a @gen: path to the folder of generated
            // files.
            const QString file = generated ? QDir(generatedDir).filePath(s.mid(5)) : QDir(baseDir).filePath(s.mid(6));
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                throw DataError(QStringLiteral("%1: cannot read %2").arg(at, file));
            return f.readAll();
        }
        if (s.startsWith(QLatin1String("@hex:"))) {
            const QByteArray hex = s.mid(5).toLatin1();
            const QByteArray bytes = QByteArray::fromHex(hex);
            // fromHex() skips characters that are not hex digits instead of failing, so the bytes
            // are turned back and compared. "AB CD" differs from its round trip "abcd", and an odd
            // count fails too: "ABC" comes back as "0abc".
            if (bytes.toHex() != hex.toLower())
                throw DataError(QStringLiteral("%1: %2 is not hexadecimal").arg(at, column.name));
            return bytes;
        }
        throw DataError(QStringLiteral("%1: a blob cell is @file:path, @gen:path or @hex:digits").arg(at));
    }
    }
    return s;
}

// Doubling inner quotes keeps the name one SQL identifier: a"b becomes "a""b".
QString quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

// Splits at real tabs first, so a tab or newline inside a cell must be written \t or \n. \N as the
// whole cell is null, whereas \\N is the text \N. A backslash before another character, or at the
// end, is kept as it stands.
QVariantList splitCells(const QString& line)
{
    QVariantList cells;
    for (const QString& raw : line.split(QLatin1Char('\t'))) {
        if (raw == QLatin1String("\\N")) {
            cells << QVariant();
            continue;
        }
        QString out;
        out.reserve(raw.size());
        for (int i = 0; i < raw.size(); ++i) {
            const QChar c = raw.at(i);
            if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
                const QChar n = raw.at(i + 1);
                if (n == QLatin1Char('t')) { out += QLatin1Char('\t'); ++i; continue; }
                if (n == QLatin1Char('n')) { out += QLatin1Char('\n'); ++i; continue; }
                if (n == QLatin1Char('\\')) { out += QLatin1Char('\\'); ++i; continue; }
            }
            out += c;
        }
        cells << out;
    }
    return cells;
}

// The table takes the file's name without its last extension, and the first line that is not
// skipped is the header of name:Type cells. A row of the wrong length or a cell that does not
// convert throws, so a returned table has one converted value per column in each row.
TableData readTableFile(const QString& path, const QString& generatedDir)
{
    TableData table;
    table.name = QFileInfo(path).completeBaseName();
    const QStringList lines = readLines(path);
    const QString baseDir = QFileInfo(path).absolutePath();
    bool haveHeader = false;
    QSet<QString> names;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (skipped(line))
            continue;
        const QString at = where(path, i + 1);
        const QVariantList cells = splitCells(line);
        if (!haveHeader) {
            for (const QVariant& cell : cells) {
                const QString def = cell.toString();
                const int colon = def.indexOf(QLatin1Char(':'));
                if (colon <= 0)
                    throw DataError(QStringLiteral("%1: header cell '%2' is not name:Type").arg(at, def));
                const QString name = def.left(colon).trimmed();
                // Names are compared in lower case, so ID and id count as the same column.
                if (names.contains(name.toLower()))
                    throw DataError(QStringLiteral("%1: column %2 given twice").arg(at, name));
                names.insert(name.toLower());
                try {
                    table.columns << db::parseColumn(name, def.mid(colon + 1));
                } catch (const db::Error& e) {
                    throw DataError(QStringLiteral("%1: %2").arg(at, e.message()));
                }
            }
            haveHeader = true;
            continue;
        }
        // Checked before the conversion loop, which looks up the columns by cell position.
        if (cells.size() != table.columns.size())
            throw DataError(QStringLiteral("%1: %2 cells, the header has %3 columns").arg(at).arg(cells.size()).arg(table.columns.size()));
        QVariantList row;
        for (int c = 0; c < cells.size(); ++c)
            row << typed(cells.at(c), table.columns.at(c), baseDir, generatedDir, at);
        table.rows.push_back(row);
    }
    if (!haveHeader)
        throw DataError(QStringLiteral("%1: no header line").arg(path));
    return table;
}

// Text files have no header; each data line must have exactly five cells. \N in a caption or hint
// becomes an empty string here, unlike in table files, where it stays null. source is kept for
// messages raised later, in readTextFolder() and writeTexts().
std::vector<TextRow> readTextFile(const QString& path)
{
    std::vector<TextRow> rows;
    const QStringList lines = readLines(path);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (skipped(line))
            continue;
        const QString at = where(path, i + 1);
        const QVariantList cells = splitCells(line);
        if (cells.size() != 5)
            throw DataError(QStringLiteral("%1: a text row has 5 cells (id, Turkish caption and hint, English caption and hint), found %2")
                                .arg(at).arg(cells.size()));
        bool ok = false;
        TextRow r;
        r.id = cells.at(0).toString().trimmed().toInt(&ok);
        if (!ok || r.id < 0)
            throw DataError(QStringLiteral("%1: '%2' is not a text id").arg(at, cells.at(0).toString()));
        r.captionTr = cells.at(1).toString();
        r.hintTr = cells.at(2).toString();
        r.captionEn = cells.at(3).toString();
        r.hintEn = cells.at(4).toString();
        r.source = at;
        rows.push_back(r);
    }
    return rows;
}

std::vector<TextRow> readTextFolder(const QString& folder)
{
    std::vector<TextRow> all;
    std::map<int, QString> seen;
    const QStringList files = QDir(folder).entryList({QStringLiteral("texts-*.tsv")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        for (const TextRow& r : readTextFile(QDir(folder).filePath(f))) {
            // emplace() leaves an existing entry alone, so it->second still names the place where
            // the id was first given.
            auto [it, fresh] = seen.emplace(r.id, r.source);
            if (!fresh)
                throw DataError(QStringLiteral("%1: text id %2 is already given at %3").arg(r.source).arg(r.id).arg(it->second));
            all.push_back(r);
        }
    }
    return all;
}

// Table and rows go into one transaction, and commit() is reached only if each insert got through
// without throwing. Values are bound to the ? marks; names cannot be bound, hence quoted().
void writeTable(db::Database& database, const TableData& table)
{
    db::Transaction tx(database);
    database.createTable(table.name, table.columns);
    QStringList names, marks;
    for (const db::Column& c : table.columns) {
        names << quoted(c.name);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoted(table.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    for (const QVariantList& row : table.rows)
        database.exec(sql, row);
    tx.commit();
}

// Each text becomes two rows: language 1 takes the Turkish pair, language 2 the English one, so
// 100 texts make 200 rows. Description has no source cell and stays empty.
void writeTexts(db::Database& database, const std::vector<TextRow>& texts)
{
    TableData lang;
    lang.name = QStringLiteral("Lang");
    lang.columns = {
        db::parseColumn(QStringLiteral("LabelID"), QStringLiteral("Integer")),
        db::parseColumn(QStringLiteral("LangID"), QStringLiteral("Integer")),
        db::parseColumn(QStringLiteral("Caption"), QStringLiteral("Text(255)")),
        db::parseColumn(QStringLiteral("Description"), QStringLiteral("Text(2550)")),
        db::parseColumn(QStringLiteral("Hint"), QStringLiteral("Text(255)")),
    };
    for (int language : {1, 2})
        for (const TextRow& t : texts) {
            const QString caption = language == 1 ? t.captionTr : t.captionEn;
            const QString hint = language == 1 ? t.hintTr : t.hintEn;
            // These rows do not pass through typed(), so the limit of the Text(255) columns is
            // checked here, before the table is created.
            if (caption.size() > 255 || hint.size() > 255)
                throw DataError(QStringLiteral("%1: a caption or hint is longer than 255 characters").arg(t.source));
            lang.rows.push_back({t.id, language, caption, QString(), hint});
        }
    writeTable(database, lang);
    database.createIndex(QStringLiteral("Lang_LangID_LabelID"), QStringLiteral("Lang"),
                         {QStringLiteral("LangID"), QStringLiteral("LabelID")});
}

// Adds a table of one row. The digest buildFile() passes is MD5 in hex, 32 of the 64 characters
// allowed.
void writeShippedData(db::Database& database, int version, const QString& digest)
{
    TableData t;
    t.name = QStringLiteral("ShippedData");
    t.columns = {db::parseColumn(QStringLiteral("Version"), QStringLiteral("Integer")),
                 db::parseColumn(QStringLiteral("Digest"), QStringLiteral("Text(64)"))};
    t.rows.push_back({version, digest});
    writeTable(database, t);
}

namespace {

// Running MD5 over what goes into a database, fed in a fixed order because the order changes the
// result. addFile() takes a source file's name and bytes, addTable() the converted values, so that
// the content behind @file: and @gen: cells counts as well.
class Digest {
public:
    void addFile(const QString& path)
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            hash_.addData(QFileInfo(path).fileName().toUtf8());
            hash_.addData(f.readAll());
        }
    }
    void addTable(const TableData& t)
    {
        hash_.addData(t.name.toUtf8());
        for (const db::Column& c : t.columns)
            hash_.addData((c.name + db::typeText(c)).toUtf8());
        for (const QVariantList& row : t.rows)
            for (const QVariant& v : row) {
                // Null is hashed as \N to keep it apart from an empty string, and blobs as raw
                // bytes. The tab after each value separates the cells, so "ab", "c" differs from
                // "a", "bc".
                hash_.addData(v.isNull() ? QByteArray("\\N") : (v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8()));
                hash_.addData("\t");
            }
    }
    QString hex() { return QString::fromLatin1(hash_.result().toHex()); }

private:
    QCryptographicHash hash_{QCryptographicHash::Md5};
};

// Only the first line that is neither blank nor a comment is looked at. Anything but a whole
// number above 0 there, or no such line, throws.
int readVersion(const QString& dataFolder)
{
    const QStringList lines = readLines(QDir(dataFolder).filePath(QStringLiteral("VERSION")));
    for (const QString& l : lines) {
        if (skipped(l))
            continue;
        bool ok = false;
        const int v = l.trimmed().toInt(&ok);
        if (ok && v > 0)
            return v;
        break;
    }
    throw DataError(QStringLiteral("%1/VERSION: the first line must be a whole number above 0").arg(dataFolder));
}

// Full paths sorted by name, so tables are created and hashed in the same order on every run.
QStringList tableFiles(const QString& folder)
{
    QStringList out;
    for (const QString& f : QDir(folder).entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name))
        out << QDir(folder).filePath(f);
    return out;
}

// Writes one database file under a temporary name and moves it into place when complete.
template <typename Fill>
void buildFile(const QString& outFolder, const QString& fileName, const QString& password, int version, Fill fill)
{
    const QString target = QDir(outFolder).filePath(fileName);
    const QString temp = target + QStringLiteral(".building");
    Digest digest;
    QString hex;
    {
        db::Database database = db::Database::create(temp, password);
        fill(database, digest);
        // The digest is taken before ShippedData is added, so it covers the data alone: raising
        // only the version leaves it unchanged.
        hex = digest.hex();
        writeShippedData(database, version, hex);
        database.close();
    }
    // QFile::rename() refuses to overwrite, so the old file has to go first. The result is not
    // checked: there may be no old file, and one that cannot be removed makes the rename fail.
    QFile::remove(target);
    if (!QFile::rename(temp, target))
        throw DataError(QStringLiteral("cannot move %1 into place").arg(target));
    // The same version and digest in plain text beside the file: the program reads them
    // without deriving the file's key.
    QFile plain(target + QStringLiteral(".version"));
    if (!plain.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || plain.write(QStringLiteral("%1\t%2\n").arg(version).arg(hex).toUtf8()) < 0 || !plain.flush())
        throw DataError(QStringLiteral("cannot write %1").arg(plain.fileName()));
}

} // namespace

// VERSION is read before any database is started, so a bad one stops the run with the old files
// untouched. The three files are then made one after another; an error in a later one leaves the
// earlier ones already replaced.
void buildAll(const QString& dataFolder, const QString& outFolder, const Passwords& passwords, const QString& generatedDir)
{
    QDir().mkpath(outFolder);
    const int version = readVersion(dataFolder);
    const QString catalogue = QDir(dataFolder).filePath(QStringLiteral("catalogue"));
    const QString lang = QDir(dataFolder).filePath(QStringLiteral("lang"));
    const QString langTables = QDir(lang).filePath(QStringLiteral("tables"));

    buildFile(outFolder, QStringLiteral("bsd.str"), passwords.catalogue, version, [&](db::Database& d, Digest& digest) {
        for (const QString& f : tableFiles(catalogue)) {
            // Read once and used for both digest and table, so the two see the same data, blobs
            // included.
            const TableData t = readTableFile(f, generatedDir);
            digest.addTable(t);
            writeTable(d, t);
        }
    });

    buildFile(outFolder, QStringLiteral("lng.qwe"), passwords.project, version, [&](db::Database& d, Digest& digest) {
        // Uses the pattern and order of readTextFolder(). The two have to stay in step, or the
        // digest would miss texts that are written.
        const QStringList textFiles = QDir(lang).entryList({QStringLiteral("texts-*.tsv")}, QDir::Files, QDir::Name);
        for (const QString& f : textFiles)
            digest.addFile(QDir(lang).filePath(f));
        writeTexts(d, readTextFolder(lang));
        for (const QString& f : tableFiles(langTables)) {
            digest.addFile(f);
            writeTable(d, readTableFile(f));
        }
    });

    // Holds a single data table, which tableFiles() also puts into lng.qwe. A missing source file
    // throws in readTableFile().
    buildFile(outFolder, QStringLiteral("lng2.qwe"), passwords.project, version, [&](db::Database& d, Digest& digest) {
        const QString f = QDir(langTables).filePath(QStringLiteral("GenelAyar.tsv"));
        digest.addFile(f);
        writeTable(d, readTableFile(f));
    });
}

// Follows the steps of buildFile() but writes neither ShippedData nor a .version file. A folder
// without .tsv files yields a database to which no tables are added.
void buildPackage(const QString& tableFolder, const QString& outFile, const QString& password)
{
    QDir().mkpath(QFileInfo(outFile).absolutePath());
    const QString temp = outFile + QStringLiteral(".building");
    {
        db::Database database = db::Database::create(temp, password);
        for (const QString& f : tableFiles(tableFolder))
            writeTable(database, readTableFile(f));
        database.close();
    }
    QFile::remove(outFile);
    if (!QFile::rename(temp, outFile))
        throw DataError(QStringLiteral("cannot move %1 into place").arg(outFile));
}

} // namespace mkdb
