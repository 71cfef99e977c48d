/*
 * Wraps SQLite, with an optional cipher key, behind connections, transactions, result sets and an
 * editable table cursor. Connections to the same file with the same password share one Handle
 * through a process-wide registry, and so share its transaction depth and queued callbacks. SQL
 * goes through Statement, which turns engine errors into Error exceptions. Transactions are nested
 * savepoints; callbacks given to afterCommit wait until the outermost one commits. Query reads its
 * whole result into memory, while Table keeps a list of rowids and loads one row at a time,
 * buffering edits until post.
 */
#include "platform/db/Database.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <mutex>

namespace db {

namespace {

// Cipher parameters are pinned so that the files stay readable by later engine versions.
constexpr int kKdfIterations = 64000;
// applyKey and compactTo set this and kKdfIterations alike, so a compacted copy can be opened with
// its password through openFile. SQLCipher cannot read a file under settings other than those it
// was written with.
constexpr int kCipherPageSize = 1024;
// One row per numbered non-key column: table, column and the last number given. tables() leaves
// this table out of its list.
const char* const kAutoIncTable = "_autoinc";

// Doubles embedded quotes, so a"b becomes "a""b" and the name cannot end early. Identifiers cannot
// be bound as parameters, so names placed in SQL text pass through here.
QString quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// For text that has to stand inside the SQL itself, as in a trigger body, where SQLite allows no
// bound parameters. The text it's becomes 'it''s'.
QString literal(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Used in error texts; a memory database has an empty path and would otherwise show as nothing.
QString displayName(const QString& path)
{
    return path.isEmpty() ? QStringLiteral("(memory)") : QDir::toNativeSeparators(path);
}

// Backs the UNICASE collation. SQLite's own NOCASE folds ASCII letters only, while this compares
// whole Unicode text without case. The lengths are byte counts of UTF-8 data that need not end in
// a zero.
int unicaseCompare(void*, int n1, const void* s1, int n2, const void* s2)
{
    const QString a = QString::fromUtf8(static_cast<const char*>(s1), n1);
    const QString b = QString::fromUtf8(static_cast<const char*>(s2), n2);
    return a.compare(b, Qt::CaseInsensitive);
}

} // namespace

// One open sqlite handle, shared by every connection to the same file and password.
class Handle {
public:
    // Owned here and closed by the destructor.
    sqlite3* db = nullptr;
    QString path;          // canonical path; empty for memory databases
    QString password;
    // Also numbers the savepoints: with depth 1 the next transaction opens sp2.
    int depth = 0;         // open transaction levels
    int failAfter = -1;    // test fault: statements still to run before one fails; -1 none
    // Callbacks waiting for a commit, one list per open level with the innermost at the back. Its
    // size equals depth; Transaction changes both together.
    std::vector<std::vector<std::function<void()>>> pending;

    ~Handle();
    [[noreturn]] void fail(const QString& what) const;
    // SQLITE_DONE and SQLITE_ROW pass too, being the normal results of a step. Call it straight
    // after the engine call, since fail() reads the connection's latest error.
    void check(int rc, const QString& what) const
    {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            fail(what);
    }
};

namespace {

// The mutex guards these two containers, not the handles they lead to. Weak pointers let a file
// close as soon as its last connection goes. It is a multimap because one path can be open under
// different passwords, each with its own Handle.
struct Registry {
    std::mutex mutex;
    std::multimap<QString, std::weak_ptr<Handle>> handles;
    QHash<QString, int> keyedOpens; // key derivations by canonical path
};

// The local static is built on first use, and C++ guarantees that this happens once even with
// several threads.
Registry& registry()
{
    static Registry r;
    return r;
}

// A prepared statement that finalizes itself.
class Statement {
public:
    // Keeps a reference to the handle and compiles the statement. On failure it throws, and SQLite
    // leaves stmt_ null in that case, so there is nothing to finalize.
    Statement(const std::shared_ptr<Handle>& h, const QString& sql) : h_(h)
    {
        // With failAfter at 2, two statements pass (2 to 1, 1 to 0) and the third throws. That
        // last decrement leaves -1, which switches the fault off again. At -1 the first test stops
        // the decrement, so the counter does not run further down.
        if (h_->failAfter >= 0 && h_->failAfter-- == 0)
            throw Error(QStringLiteral("Statement failed (%1): database or disk is full [%2]")
                            .arg(sql.simplified(), displayName(h_->path)),
                        h_->path);
        const QByteArray text = sql.toUtf8();
        // The tail pointer is null, so just the first statement in the text is compiled; SQL after
        // its semicolon is not run.
        const int rc = sqlite3_prepare_v2(h_->db, text.constData(), text.size(), &stmt_, nullptr);
        if (rc != SQLITE_OK)
            h_->fail(QStringLiteral("Statement rejected (%1)").arg(sql.simplified()));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Positions follow the list: item 0 goes to parameter 1. The count is checked first because
    // SQLite would quietly treat an unbound parameter as NULL.
    void bind(const QVariantList& params)
    {
        const int expected = sqlite3_bind_parameter_count(stmt_);
        if (expected != params.size())
            throw Error(QStringLiteral("Statement expects %1 parameters, %2 given (%3)")
                            .arg(expected).arg(params.size())
                            .arg(QString::fromUtf8(sqlite3_sql(stmt_)).simplified()),
                        h_->path);
        for (int i = 0; i < params.size(); ++i)
            bindOne(i + 1, params.at(i));
    }

    // Steps once: true while a row is available.
    bool step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // fail() never returns, so no return value is needed on this path.
        h_->fail(QStringLiteral("Statement failed (%1)")
                     .arg(QString::fromUtf8(sqlite3_sql(stmt_)).simplified()));
    }

    // Ready to be bound and stepped again.
    void reset() { sqlite3_reset(stmt_); }
    // For copyTable, which moves engine values directly between two statements.
    sqlite3_stmt* raw() const { return stmt_; }

    int columnCount() const { return sqlite3_column_count(stmt_); }
    QString columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(stmt_, i)); }

    // The type follows the stored value, not the declared column type, so one column can give
    // different variant types in different rows. SQL NULL becomes an invalid QVariant, for which
    // isNull() is true.
    QVariant column(int i) const
    {
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_column_int64(stmt_, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, i));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                              sqlite3_column_bytes(stmt_, i)));
        case SQLITE_BLOB: {
            const void* data = sqlite3_column_blob(stmt_, i);
            return QVariant(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, i)));
        }
        default:
            return QVariant();
        }
    }

private:
    // Chooses the SQLite storage class from the variant's type. The index starts at 1, as SQLite
    // counts parameters.
    void bindOne(int index, const QVariant& v)
    {
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(stmt_, index);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                // Booleans are stored as 0 or 1; toBool() reads them back.
                rc = sqlite3_bind_int(stmt_, index, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(stmt_, index, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite take its own copy. The byte array is local to this
                // case and is gone before the statement is stepped; the text cases below need the
                // same.
                rc = sqlite3_bind_blob(stmt_, index, b.constData(), b.size(), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDateTime: {
                // Dates are stored as text in the one format that parseDateTime tries first.
                const QByteArray t = dateTimeText(v.toDateTime()).toUtf8();
                rc = sqlite3_bind_text(stmt_, index, t.constData(), t.size(), SQLITE_TRANSIENT);
                break;
            }
            // Strings arrive here, as does each type not named above, in whatever form
            // QVariant::toString gives it.
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt_, index, t.constData(), t.size(), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        h_->check(rc, QStringLiteral("Cannot bind parameter %1").arg(index));
    }

    // Holds the connection open while the statement lives. The destructor body finalizes stmt_
    // before this member is released, so the handle is not closed under a live statement.
    std::shared_ptr<Handle> h_;
    sqlite3_stmt* stmt_ = nullptr;
};

void run(const std::shared_ptr<Handle>& h, const QString& sql, const QVariantList& params = {})
{
    Statement st(h, sql);
    st.bind(params);
    while (st.step()) {
    }
}

// First column of the first row. With no row the result is an invalid QVariant, which toInt()
// turns into 0, as the count checks below would expect.
QVariant scalarOf(const std::shared_ptr<Handle>& h, const QString& sql, const QVariantList& params = {})
{
    Statement st(h, sql);
    st.bind(params);
    if (st.step())
        return st.column(0);
    return QVariant();
}

// Lets callers use the result without a null test: a closed connection becomes an Error here.
std::shared_ptr<Handle> requireHandle(const std::shared_ptr<Handle>& h)
{
    if (!h)
        throw Error(QStringLiteral("The database connection is closed"));
    return h;
}

// Must run before anything reads or writes a page, as the key and both settings take effect when
// the first page is processed. Setting a key does not test it: a wrong password shows at the first
// read, which is why openFile follows with a query.
void applyKey(const std::shared_ptr<Handle>& h, const QString& password)
{
    // No password means a plain, unencrypted file.
    if (password.isEmpty())
        return;
    const QByteArray key = password.toUtf8();
    h->check(sqlite3_key(h->db, key.constData(), key.size()), QStringLiteral("Cannot set the key"));
    run(h, QStringLiteral("PRAGMA kdf_iter = %1").arg(kKdfIterations));
    run(h, QStringLiteral("PRAGMA cipher_page_size = %1").arg(kCipherPageSize));
}

// Needed on each new handle, because collations belong to a connection and not to the file.
// Without it the case-insensitive search in Table::locate would fail for an unknown collation.
void prepareHandle(const std::shared_ptr<Handle>& h)
{
    sqlite3_extended_result_codes(h->db, 0);
    sqlite3_create_collation_v2(h->db, "UNICASE", SQLITE_UTF8, nullptr, unicaseCompare, nullptr);
}

// Can be repeated on the same database. The pair of table and column is the key, which the INSERT
// OR IGNORE in addAutoIncTrigger relies on.
void ensureAutoIncTable(const std::shared_ptr<Handle>& h)
{
    run(h, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tbl TEXT NOT NULL, col TEXT NOT NULL, "
                          "last INTEGER NOT NULL, PRIMARY KEY (tbl, col))")
               .arg(QLatin1String(kAutoIncTable)));
}

// An AutoInc column that is not the table's key: the layer keeps the last number given
// per column in its own table, and a trigger fills a row appended without a value.
void addAutoIncTrigger(const std::shared_ptr<Handle>& h, const QString& table, const QString& column)
{
    ensureAutoIncTable(h);
    // The counter starts at 0, so the first number given is 1. An existing row for this column is
    // kept with its number.
    run(h, QStringLiteral("INSERT OR IGNORE INTO %1 (tbl, col, last) VALUES (?, ?, 0)").arg(QLatin1String(kAutoIncTable)),
        {table, column});
    // The condition becomes part of the trigger text, where parameters are not allowed, so both
    // names go in as literals.
    const QString where = QStringLiteral("tbl = %1 AND col = %2").arg(literal(table), literal(column));
    const QString c = quoted(column);
    // The first UPDATE moves the counter and the second fills the row. With last at 5, a row
    // without a value raises last to 6 and receives 6; a row given 9 raises last to 9; a row given
    // 3 changes neither. NEW keeps the values as inserted, so the second UPDATE can still tell
    // that none was given. The order matters: swapped, the row would get the old number.
    const QString sql = QStringLiteral(
        "CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN "
        "UPDATE %3 SET last = CASE WHEN NEW.%4 IS NULL THEN last + 1 "
        "WHEN NEW.%4 > last THEN NEW.%4 ELSE last END WHERE %5; "
        "UPDATE %2 SET %4 = (SELECT last FROM %3 WHERE %5) WHERE rowid = NEW.rowid AND NEW.%4 IS NULL; "
        "END")
        .arg(quoted(QStringLiteral("_ai_%1_%2").arg(table, column)), quoted(table),
             QLatin1String(kAutoIncTable), c, where);
    run(h, sql);
}

// The SQL type written to the file, which columnFromDeclared turns back into a Column. The words
// are chosen to be told apart on reading: AUTOINC, for instance, marks a column numbered by the
// trigger instead of by SQLite.
QString declaredType(const Column& c)
{
    switch (c.type) {
    case ColumnType::Integer: return QStringLiteral("INTEGER");
    case ColumnType::AutoInc: return c.key ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                                           : QStringLiteral("AUTOINC");
    // A size of 0 or less becomes 255 and is read back as 255. SQLite does not enforce the length;
    // it is kept as information for the reader.
    case ColumnType::Text: return QStringLiteral("VARCHAR(%1)").arg(c.size > 0 ? c.size : 255);
    case ColumnType::Float: return QStringLiteral("REAL");
    case ColumnType::Logical: return QStringLiteral("BOOLEAN");
    case ColumnType::Memo: return QStringLiteral("TEXT");
    case ColumnType::Blob: return QStringLiteral("BLOB");
    case ColumnType::DateTime: return QStringLiteral("DATETIME");
    }
    return QStringLiteral("INTEGER");
}

// The reverse of declaredType, with a few synonyms. VARCHAR(40) gives Text with size 40. A type it
// does not know, such as BIGINT, stays Integer and raises no error.
Column columnFromDeclared(const QString& name, const QString& declared, bool pk)
{
    const QString t = declared.trimmed().toUpper();
    Column c{name, ColumnType::Integer, 0, false};
    static const QRegularExpression sized(QStringLiteral("^(VAR)?CHAR\\s*\\((\\d+)\\)$"));
    const auto m = sized.match(t);
    // An INTEGER primary key is an alias of the rowid in SQLite, so it is reported as the table's
    // automatic key.
    if (t == QLatin1String("INTEGER") && pk) {
        c.type = ColumnType::AutoInc;
        c.key = true;
    } else if (t == QLatin1String("AUTOINC")) {
        c.type = ColumnType::AutoInc;
    } else if (m.hasMatch()) {
        c.type = ColumnType::Text;
        // Group 1 is the optional VAR, so the size is group 2.
        c.size = m.captured(2).toInt();
    } else if (t == QLatin1String("REAL") || t == QLatin1String("FLOAT") || t == QLatin1String("DOUBLE")) {
        c.type = ColumnType::Float;
    } else if (t == QLatin1String("BOOLEAN") || t == QLatin1String("LOGICAL")) {
        c.type = ColumnType::Logical;
    } else if (t == QLatin1String("TEXT") || t == QLatin1String("MEMO")) {
        c.type = ColumnType::Memo;
    } else if (t == QLatin1String("BLOB")) {
        c.type = ColumnType::Blob;
    } else if (t == QLatin1String("DATETIME")) {
        c.type = ColumnType::DateTime;
    }
    return c;
}

// Zero means equal; outside the text comparison the sign carries no order. Two nulls match, and a
// null never matches a value.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    if (a.isNull() || b.isNull())
        return (a.isNull() && b.isNull()) ? 0 : 1;
    const bool textA = a.typeId() == QMetaType::QString;
    const bool textB = b.typeId() == QMetaType::QString;
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA);
    const double dbl = b.toDouble(&okB);
    // Compares as numbers unless both sides are text. The integer 1 equals the text "01", but the
    // texts "1" and "01" differ. If either side is no number, both are compared as text.
    if (okA && okB && !(textA && textB))
        return da == dbl ? 0 : 1;
    return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

// Text counts as true just for 1 and true, in any letter case and with spaces around it, so the
// text 2 is false while the number 2 is true. Null gives false.
bool toBool(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true");
    }
    return v.toLongLong() != 0;
}

// Removes a database file and whatever journal the engine left beside it, so that a new
// file never inherits a stale journal.
void removeDatabaseFiles(const QString& abs)
{
    // Files that do not exist are passed over. The first one that cannot be removed stops the loop
    // with an Error, and files already removed stay removed.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString f = abs + QLatin1String(suffix);
        if (QFileInfo::exists(f) && !QFile::remove(f))
            throw Error(QStringLiteral("Cannot replace the file %1").arg(displayName(f)), abs);
    }
}

} // namespace

// Runs when the last connection, statement or cursor holding the handle lets go. A handle whose
// open failed before it had a connection has nothing to close.
Handle::~Handle()
{
    if (!db)
        return;
    if (sqlite3_close(db) == SQLITE_BUSY) {
        // A statement was left behind; finalize what is still prepared and close.
        while (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr))
            sqlite3_finalize(st);
        // With no statements left, this second close is no longer refused as busy.
        sqlite3_close(db);
    }
}

// Builds the one form of engine error: what was being done, SQLite's message and the file. The
// message is the connection's latest, so no other engine call may come between the failure and
// this one.
void Handle::fail(const QString& what) const
{
    const QString engine = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    // The mask reduces an extended code to its primary one: 267 becomes 11, which is
    // SQLITE_CORRUPT. openFile depends on the cause to tell a damaged file from a wrong password.
    const int code = db ? (sqlite3_errcode(db) & 0xff) : SQLITE_ERROR;
    const Error::Cause cause = code == SQLITE_NOTADB  ? Error::Cause::NotADatabase
                               : code == SQLITE_CORRUPT ? Error::Cause::Damaged
                                                        : Error::Cause::Other;
    throw Error(QStringLiteral("%1: %2 [%3]").arg(what, engine, displayName(path)), path, cause);
}

// ---- Error and helpers --------------------------------------------------------------

Error::Error(const QString& message, const QString& file, Cause cause)
    : std::runtime_error(message.toStdString()), message_(message), file_(file), cause_(cause)
{
}

// Reads the names that typeText writes, plus the synonyms boolean and graphic, in any letter case.
// Text(40) gives size 40. Text without a size is rejected like any unknown name, unlike
// columnFromDeclared, which falls back to Integer.
Column parseColumn(const QString& name, const QString& typeText)
{
    const QString t = typeText.trimmed();
    static const QRegularExpression text(QStringLiteral("^Text\\((\\d+)\\)$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = text.match(t);
    Column c{name, ColumnType::Integer, 0, false};
    if (m.hasMatch()) {
        c.type = ColumnType::Text;
        c.size = m.captured(1).toInt();
        return c;
    }
    const QString u = t.toLower();
    if (u == QLatin1String("integer")) c.type = ColumnType::Integer;
    else if (u == QLatin1String("autoinc")) c.type = ColumnType::AutoInc;
    else if (u == QLatin1String("autoinckey")) { c.type = ColumnType::AutoInc; c.key = true; }
    else if (u == QLatin1String("float")) c.type = ColumnType::Float;
    else if (u == QLatin1String("logical") || u == QLatin1String("boolean")) c.type = ColumnType::Logical;
    else if (u == QLatin1String("memo")) c.type = ColumnType::Memo;
    else if (u == QLatin1String("blob") || u == QLatin1String("graphic")) c.type = ColumnType::Blob;
    else if (u == QLatin1String("datetime")) c.type = ColumnType::DateTime;
    else throw Error(QStringLiteral("Unknown column type '%1' of column %2").arg(typeText, name));
    return c;
}

// Unlike declaredType, this writes the size as it stands, so a size of 0 gives Text(0).
QString typeText(const Column& c)
{
    switch (c.type) {
    case ColumnType::Integer: return QStringLiteral("Integer");
    case ColumnType::AutoInc: return c.key ? QStringLiteral("AutoIncKey") : QStringLiteral("AutoInc");
    case ColumnType::Text: return QStringLiteral("Text(%1)").arg(c.size);
    case ColumnType::Float: return QStringLiteral("Float");
    case ColumnType::Logical: return QStringLiteral("Logical");
    case ColumnType::Memo: return QStringLiteral("Memo");
    case ColumnType::Blob: return QStringLiteral("Blob");
    case ColumnType::DateTime: return QStringLiteral("DateTime");
    }
    return {};
}

// Whole seconds without a zone, for example 2026-01-01T12:00:00; milliseconds are dropped. Fields
// run from year to second at fixed width, so sorting the text sorts by time. An invalid date gives
// a null string.
QString dateTimeText(const QDateTime& value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
}

// Takes a stored text or a ready QDateTime. Null and unreadable text both give an invalid
// QDateTime without an error.
QDateTime parseDateTime(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString s = value.toString();
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // The wider ISO form also accepts text such as a date alone.
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    return dt;
}

// ---- Row ------------------------------------------------------------------------------

int Row::indexOf(const QString& column) const
{
    // A row that did not come from a query has no list of names.
    if (!names_)
        return -1;
    // When two result columns have the same name, the first one is found; an alias in the SQL is
    // needed to reach the other.
    for (int i = 0; i < names_->size(); ++i)
        if (names_->at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown name throws instead of reading as null, so a misspelt column does not pass for an
// empty one.
QVariant Row::value(const QString& column) const
{
    const int i = indexOf(column);
    if (i < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(column));
    return values_.at(i);
}

// The typed getters turn null into 0, false or empty text, so this is the way to tell null from a
// real zero.
bool Row::isNull(const QString& column) const { return value(column).isNull(); }
int Row::asInteger(const QString& column) const { return value(column).toInt(); }
qint64 Row::asInt64(const QString& column) const { return value(column).toLongLong(); }
QString Row::asString(const QString& column) const { return value(column).toString(); }
double Row::asFloat(const QString& column) const { return value(column).toDouble(); }
bool Row::asBool(const QString& column) const { return toBool(value(column)); }
QByteArray Row::asBlob(const QString& column) const { return value(column).toByteArray(); }
QDateTime Row::asDateTime(const QString& column) const { return parseDateTime(value(column)); }

// Gives the CREATE TABLE text alone. For a non-key AutoInc column that is not enough to number
// rows; createTable adds the counter and the trigger.
QString createTableStatement(const QString& name, const QList<Column>& cols)
{
    QStringList defs;
    for (const Column& c : cols)
        defs << quoted(c.name) + QLatin1Char(' ') + declaredType(c);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(name), defs.join(QStringLiteral(", ")));
}

// ---- Database -------------------------------------------------------------------------

Database Database::open(const QString& path, const QString& password) { return openFile(path, password, false); }

Database Database::openUntouched(const QString& path, const QString& password) { return openFile(path, password, true); }

// Untouched opens get a private read-only handle. Others first look for a live handle with the
// same path and password and open a new one when there is none. A new handle enters the registry
// only after a query has proved that its key fits.
Database Database::openFile(const QString& path, const QString& password, bool untouched)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw Error(QStringLiteral("Database file not found: %1").arg(displayName(path)), path);
    // SQLite takes an empty file for a new, empty database, so without this test opening one would
    // succeed.
    if (info.size() == 0)
        throw Error(QStringLiteral("The file is empty, not a database: %1").arg(displayName(path)), path);
    // Resolves links and relative parts, so different spellings of one file lead to the same
    // registry key.
    const QString canonical = info.canonicalFilePath();

    if (untouched) {
        // Read only, no locks, no journal: the bytes of the file as they lie on the disk.
        auto h = std::make_shared<Handle>();
        h->path = canonical;
        h->password = password;
        // Percent-encoding keeps a ? or # in the path from being read as part of the URI; slashes
        // stay as they are.
        const QByteArray uri = "file:" + QUrl::toPercentEncoding(canonical, "/") + "?immutable=1";
        if (sqlite3_open_v2(uri.constData(), &h->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
            h->fail(QStringLiteral("Cannot open the database file"));
        prepareHandle(h);
        try {
            applyKey(h, password);
            // The first read of the file, and so the moment at which a wrong key comes to light.
            scalarOf(h, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (const Error& e) {
            if (e.cause() == Error::Cause::Damaged)
                throw Error(QStringLiteral("Cannot open %1: the database file is damaged").arg(displayName(path)), path, e.cause());
            throw Error(QStringLiteral("Cannot open %1: wrong password, or not a database file").arg(displayName(path)), path,
                        Error::Cause::NotADatabase);
        }
        return Database(h);   // not shared: no other connection gets this handle
    }

    {
        // A match returns the handle already in use, which avoids deriving the key again. The new
        // connection then works inside any transaction that is open on it.
        std::lock_guard<std::mutex> lock(registry().mutex);
        auto range = registry().handles.equal_range(canonical);
        for (auto it = range.first; it != range.second; ++it)
            if (auto h = it->second.lock(); h && h->password == password)
                return Database(h);
    }

    auto h = std::make_shared<Handle>();
    h->path = canonical;
    h->password = password;
    const QByteArray file = canonical.toUtf8();
    // There is no create flag, so opening cannot make a new file.
    int rc = sqlite3_open_v2(file.constData(), &h->db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it has to be closed
        // before the pointer is used again for the read-only attempt.
        sqlite3_close(h->db);
        h->db = nullptr;
        rc = sqlite3_open_v2(file.constData(), &h->db, SQLITE_OPEN_READONLY, nullptr);
        if (rc != SQLITE_OK)
            h->fail(QStringLiteral("Cannot open the database file"));
    }
    prepareHandle(h);
    if (!password.isEmpty()) {
        std::lock_guard<std::mutex> lock(registry().mutex);
        // Counted before the key is tried, so an attempt with a wrong password counts as well.
        ++registry().keyedOpens[canonical];
    }
    try {
        applyKey(h, password);
        scalarOf(h, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const Error& e) {
        if (e.cause() == Error::Cause::Damaged)
            throw Error(QStringLiteral("Cannot open %1: the database file is damaged").arg(displayName(path)), path, e.cause());
        throw Error(QStringLiteral("Cannot open %1: wrong password, or not a database file").arg(displayName(path)), path,
                    Error::Cause::NotADatabase);
    }

    std::lock_guard<std::mutex> lock(registry().mutex);
    // Drops entries whose handles have closed, since nothing removes them at the moment of
    // closing. erase() returns the next entry, which keeps the iterator valid.
    for (auto it = registry().handles.begin(); it != registry().handles.end();)
        it = it->second.expired() ? registry().handles.erase(it) : std::next(it);
    registry().handles.emplace(canonical, h);
    return Database(h);
}

// Replaces whatever stands at the path: an existing database there is deleted with its journals.
// It refuses when the registry shows the file open in this process.
Database Database::create(const QString& path, const QString& password)
{
    const QString abs = QFileInfo(path).absoluteFilePath();
    if (isFileOpen(abs))
        throw Error(QStringLiteral("Cannot create %1: the file is open").arg(displayName(path)), path);
    removeDatabaseFiles(abs);
    // SQLite does not create folders, so the parents are made first.
    QDir().mkpath(QFileInfo(abs).absolutePath());

    auto h = std::make_shared<Handle>();
    h->path = abs;
    h->password = password;
    const QByteArray file = abs.toUtf8();
    if (sqlite3_open_v2(file.constData(), &h->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        h->fail(QStringLiteral("Cannot create the database file"));
    prepareHandle(h);
    applyKey(h, password);
    ensureAutoIncTable(h);   // writes the file's first page, so the new file is a database at once
    // A canonical path exists only once the file does, so it is taken after the first write.
    // openFile looks handles up by this form.
    h->path = QFileInfo(abs).canonicalFilePath();

    std::lock_guard<std::mutex> lock(registry().mutex);
    if (!password.isEmpty())
        ++registry().keyedOpens[h->path];
    registry().handles.emplace(h->path, h);
    return Database(h);
}

// Not registered and without a path, so each call gives a separate database that ends with its
// last connection.
Database Database::memory()
{
    auto h = std::make_shared<Handle>();
    if (sqlite3_open_v2(":memory:", &h->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        h->fail(QStringLiteral("Cannot create a memory database"));
    prepareHandle(h);
    ensureAutoIncTable(h);
    return Database(h);
}

// 0 makes the next statement fail and -1 switches the fault off. It is set on the shared handle,
// so it affects other connections to the same file too.
void Database::failStatement(int after) { requireHandle(handle_)->failAfter = after; }

// Returns a copy taken under the lock, so the caller can read it without holding the mutex.
QHash<QString, int> Database::keyedOpens()
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().keyedOpens;
}

int Database::keyedOpenCount()
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    int n = 0;
    for (const int c : std::as_const(registry().keyedOpens))
        n += c;
    return n;
}

bool Database::isFileOpen(const QString& path)
{
    const QFileInfo info(path);
    // canonicalFilePath() is empty for a file that does not exist, hence the absolute path in that
    // case.
    const QString canonical = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto range = registry().handles.equal_range(canonical);
    // Entries can outlive their handles until the next openFile clears them, so finding one is not
    // enough: it must still be alive.
    for (auto it = range.first; it != range.second; ++it)
        if (!it->second.expired())
            return true;
    return false;
}

QString Database::path() const { return handle_ ? handle_->path : QString(); }

void Database::exec(const QString& sql, const QVariantList& params) { run(requireHandle(handle_), sql, params); }

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    return scalarOf(requireHandle(handle_), sql, params);
}

// Ignores the case of ASCII letters, as SQLite does for table names.
bool Database::hasTable(const QString& name)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  {name}).toInt() > 0;
}

QStringList Database::tables()
{
    // In LIKE the underscore matches any character, so it is escaped: only names that really begin
    // with sqlite_ are left out.
    Statement st(requireHandle(handle_), QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND name <> ? ORDER BY rowid"));
    st.bind({QString::fromLatin1(kAutoIncTable)});
    QStringList names;
    while (st.step())
        names << st.column(0).toString();
    return names;
}

QList<Column> Database::columns(const QString& table)
{
    if (!hasTable(table))
        throw Error(QStringLiteral("Table %1 not found").arg(table), path());
    Statement st(requireHandle(handle_), QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    QList<Column> cols;
    // Fields 1, 2 and 5 of table_info are the name, the declared type and the position in the
    // primary key, which is 0 for a column outside it.
    while (st.step())
        cols << columnFromDeclared(st.column(1).toString(), st.column(2).toString(), st.column(5).toInt() > 0);
    return cols;
}

bool Database::hasColumn(const QString& table, const QString& column)
{
    if (!hasTable(table))
        return false;
    for (const Column& c : columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The table, its counters and its triggers are made in one transaction, so a failure at any of
// them leaves none behind.
void Database::createTable(const QString& name, const QList<Column>& cols)
{
    auto h = requireHandle(handle_);
    if (cols.isEmpty())
        throw Error(QStringLiteral("Table %1 needs at least one column").arg(name), path());
    Transaction tx(*this);
    run(h, createTableStatement(name, cols));
    for (const Column& c : cols)
        if (c.type == ColumnType::AutoInc && !c.key)
            addAutoIncTrigger(h, name, c.name);
    tx.commit();
}

// SQLite drops the triggers along with the table, but the counter rows are this layer's own. If
// left, a new table of the same name would go on from the old numbers.
void Database::dropTable(const QString& name)
{
    auto h = requireHandle(handle_);
    Transaction tx(*this);
    run(h, QStringLiteral("DROP TABLE %1").arg(quoted(name)));
    // A database not made by this layer may have no counter table, and deleting from it would then
    // fail.
    if (scalarOf(h, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"), {QString::fromLatin1(kAutoIncTable)}).toInt())
        run(h, QStringLiteral("DELETE FROM %1 WHERE tbl = ?").arg(QLatin1String(kAutoIncTable)), {name});
    tx.commit();
}

void Database::addColumn(const QString& table, const Column& column)
{
    auto h = requireHandle(handle_);
    // SQLite's ALTER TABLE cannot add a primary key.
    if (column.type == ColumnType::AutoInc && column.key)
        throw Error(QStringLiteral("A key column cannot be added to table %1").arg(table), path());
    Transaction tx(*this);
    run(h, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoted(table), quoted(column.name), declaredType(column)));
    // For rowids 1, 4 and 7 the counts are 1, 2 and 3. The counter is then set to 3, so the next
    // row gets 4.
    if (column.type == ColumnType::AutoInc) {
        // Existing rows get numbers in row order, then the trigger carries on after them.
        run(h, QStringLiteral("UPDATE %1 SET %2 = (SELECT count(*) FROM %1 AS o WHERE o.rowid <= %1.rowid)")
                   .arg(quoted(table), quoted(column.name)));
        addAutoIncTrigger(h, table, column.name);
        run(h, QStringLiteral("UPDATE %1 SET last = (SELECT count(*) FROM %2) WHERE tbl = ? AND col = ?")
                   .arg(QLatin1String(kAutoIncTable), quoted(table)),
            {table, column.name});
    }
    tx.commit();
}

// An index that already has this name is left as it is, even if it covers other columns.
void Database::createIndex(const QString& name, const QString& table, const QStringList& cols)
{
    QStringList q;
    for (const QString& c : cols)
        q << quoted(c);
    exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)").arg(quoted(name), quoted(table), q.join(QLatin1Char(','))));
}

// values must be in the order of cols; a different count is reported by Statement::bind. Returns
// the rowid, which for a table with an automatic key is the key itself.
qint64 Database::insert(const QString& table, const QStringList& cols, const QVariantList& values)
{
    auto h = requireHandle(handle_);
    QStringList names, marks;
    for (const QString& c : cols) {
        names << quoted(c);
        marks << QStringLiteral("?");
    }
    // SQLite has no form of INSERT with an empty column list, so a row without values needs
    // DEFAULT VALUES.
    if (cols.isEmpty())
        run(h, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table)));
    else
        run(h, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
    return sqlite3_last_insert_rowid(h->db);
}

// Replaces the table of that name here with the source's rows, all within one transaction. It is
// rebuilt from the Column list, so indexes, defaults and other constraints are not carried over.
void Database::copyTable(Database& from, const QString& name, const QString& where)
{
    auto h = requireHandle(handle_);
    auto source = requireHandle(from.handle_);
    const QList<Column> cols = from.columns(name);
    Transaction t(*this);
    if (hasTable(name))
        dropTable(name);
    // This also creates the numbering triggers, so copied numbers raise the new counter to the
    // highest of them.
    createTable(name, cols);
    QStringList names, marks;
    for (const Column& c : cols) {
        names << quoted(c.name);
        marks << QStringLiteral("?");
    }
    // `where` is the caller's own condition text, never outside input.
    Statement select(source, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY rowid")
                                 .arg(names.join(QLatin1Char(',')), quoted(name),
                                      where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    Statement insert(h, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoted(name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    const int n = int(cols.size());
    while (select.step()) {
        // Passes the engine's own values across, so each keeps its exact storage type without a
        // detour through QVariant.
        for (int i = 0; i < n; ++i)
            h->check(sqlite3_bind_value(insert.raw(), i + 1, sqlite3_column_value(select.raw(), i)),
                     QStringLiteral("Cannot bind parameter %1").arg(i + 1));
        while (insert.step()) {
        }
        // SQLite refuses to bind to a statement that has been stepped and not reset. Old bindings
        // survive the reset, but the next row overwrites every one.
        insert.reset();
    }
    t.commit();
}

qint64 Database::lastInsertRowId() { return sqlite3_last_insert_rowid(requireHandle(handle_)->db); }
int Database::changes() { return sqlite3_changes(requireHandle(handle_)->db); }

// Writes a fresh copy of the whole database to target, under its own password, and leaves this
// connection on its present file. Anything already at target is deleted first.
void Database::compactTo(const QString& target, const QString& password)
{
    auto h = requireHandle(handle_);
    // SQLite will not detach a database while a transaction is open.
    if (h->depth > 0)
        throw Error(QStringLiteral("Cannot compact inside a transaction"), path());
    const QString abs = QFileInfo(target).absoluteFilePath();
    if (isFileOpen(abs))
        throw Error(QStringLiteral("Cannot compact into %1: the file is open").arg(displayName(abs)), abs);
    removeDatabaseFiles(abs);
    {
        // The connection was opened without the create flag, which an attached file inherits:
        // an empty file is there for it to open.
        QFile empty(abs);
        if (!empty.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("Cannot create %1").arg(displayName(abs)), abs);
    }
    run(h, QStringLiteral("ATTACH DATABASE ? AS compacted KEY ?"), {abs, password});
    try {
        // Must come after ATTACH and before the export, which writes the first page of the new
        // file.
        run(h, QStringLiteral("PRAGMA compacted.kdf_iter = %1").arg(kKdfIterations));
        run(h, QStringLiteral("PRAGMA compacted.cipher_page_size = %1").arg(kCipherPageSize));
        scalarOf(h, QStringLiteral("SELECT sqlcipher_export('compacted')"));
    } catch (...) {
        // Detaching closes the file first; some platforms will not remove one that is open. The
        // original error is then passed on.
        run(h, QStringLiteral("DETACH DATABASE compacted"));
        QFile::remove(abs);
        throw;
    }
    run(h, QStringLiteral("DETACH DATABASE compacted"));
}

void Database::rekey(const QString& password)
{
    auto h = requireHandle(handle_);
    const QByteArray key = password.toUtf8();
    h->check(sqlite3_rekey(h->db, key.constData(), key.size()), QStringLiteral("Cannot change the key"));
    // Set only after the engine has accepted the key. openFile compares this password, so later
    // opens with the new one find this handle.
    h->password = password;
}

void Database::flush()
{
    // Every commit is written through to the file (rollback journal); nothing waits in memory.
    requireHandle(handle_);
}

bool Database::inTransaction() const { return handle_ && handle_->depth > 0; }

// For work that should happen only if the data is kept. Outside a transaction it runs at once;
// inside, it joins the innermost level and is dropped if that level rolls back.
void Database::afterCommit(std::function<void()> fn)
{
    auto h = requireHandle(handle_);
    if (h->depth == 0)
        fn();
    else
        h->pending.back().push_back(std::move(fn));
}

// ---- Transaction ----------------------------------------------------------------------

Transaction::Transaction(Database& db) : handle_(requireHandle(db.handle_))
{
    // The depth goes up only once the savepoint exists, so a failure here leaves the handle as it
    // was. The outermost savepoint also starts the SQLite transaction.
    run(handle_, QStringLiteral("SAVEPOINT sp%1").arg(handle_->depth + 1));
    ++handle_->depth;
    handle_->pending.emplace_back();
}

// A Transaction left without a commit, for example through an exception, is undone here. Errors
// are swallowed because one leaving a destructor would end the program.
Transaction::~Transaction()
{
    if (!done_) {
        try {
            rollback();
        } catch (...) {
        }
    }
}

// Transactions must end in reverse order of their start, since the savepoint name comes from the
// current depth and not from this object.
void Transaction::commit()
{
    if (done_)
        return;
    run(handle_, QStringLiteral("RELEASE sp%1").arg(handle_->depth));
    // Set only after RELEASE has succeeded; if that throws, the destructor still rolls back.
    done_ = true;
    auto mine = std::move(handle_->pending.back());
    handle_->pending.pop_back();
    --handle_->depth;
    // An inner commit is not final, so its callbacks move to the enclosing level. Two callbacks
    // queued at depth 2 join the list of level 1 and run when sp1 is released, or vanish if sp1
    // rolls back.
    if (handle_->depth > 0) {
        auto& outer = handle_->pending.back();
        for (auto& fn : mine)
            outer.push_back(std::move(fn));
    } else {
        // By now the depth is 0 and the list is detached, so a callback may open a transaction of
        // its own. An exception from one skips the rest but no longer undoes the data.
        for (auto& fn : mine)
            fn();
    }
}

void Transaction::rollback()
{
    if (done_)
        return;
    // The bookkeeping is finished before the SQL runs, so an error below cannot lead to a second
    // rollback or leave depth and pending out of step.
    done_ = true;
    const int level = handle_->depth;
    handle_->pending.pop_back();
    --handle_->depth;
    // ROLLBACK TO undoes the changes but keeps the savepoint open, so RELEASE has to follow to
    // remove it.
    run(handle_, QStringLiteral("ROLLBACK TO sp%1").arg(level));
    run(handle_, QStringLiteral("RELEASE sp%1").arg(level));
}

// ---- Query ----------------------------------------------------------------------------

Query::Query(Database db, const QString& sql) : handle_(db.handle_), sql_(sql) {}

// Parameters belong to the old text and are cleared with it.
void Query::setSql(const QString& sql)
{
    close();
    sql_ = sql;
    params_.clear();
}

// Reads every row before returning, so the statement is finished and later writes do not disturb
// the rows. The cost is memory for the whole result.
void Query::open()
{
    auto h = requireHandle(handle_);
    rows_.clear();
    pos_ = 0;
    Statement st(h, sql_);
    st.bind(params_);
    // One list of names is shared by all rows of the result.
    auto names = std::make_shared<QStringList>();
    for (int i = 0; i < st.columnCount(); ++i)
        *names << st.columnName(i);
    while (st.step()) {
        QVariantList values;
        values.reserve(names->size());
        for (int i = 0; i < names->size(); ++i)
            values << st.column(i);
        rows_.emplace_back(names, std::move(values));
    }
    // SQLite does not reset this count for a SELECT; it then still shows the last statement that
    // changed rows.
    changes_ = sqlite3_changes(h->db);
    open_ = true;
}

// Runs without keeping rows; those of an earlier open() stay as they were.
void Query::exec()
{
    auto h = requireHandle(handle_);
    run(h, sql_, params_);
    changes_ = sqlite3_changes(h->db);
}

void Query::close()
{
    rows_.clear();
    pos_ = 0;
    open_ = false;
}

// The reference points into rows_ and is good only until the query is opened or closed again.
const Row& Query::row() const
{
    if (pos_ < 0 || pos_ >= int(rows_.size()))
        throw Error(QStringLiteral("No current row (%1)").arg(sql_.simplified()), handle_ ? handle_->path : QString());
    return rows_.at(pos_);
}

// Searches from the first row, whatever the current position, and moves only on a match. A value
// absent from the end of the list counts as null.
bool Query::locate(const QStringList& columns, const QVariantList& values, bool caseInsensitive)
{
    for (int r = 0; r < int(rows_.size()); ++r) {
        bool match = true;
        for (int c = 0; c < columns.size() && match; ++c)
            match = compareValues(rows_[r].value(columns.at(c)), values.value(c), caseInsensitive) == 0;
        if (match) {
            pos_ = r;
            return true;
        }
    }
    return false;
}

// ---- Table ----------------------------------------------------------------------------

Table::Table(Database db, const QString& name)
    : handle_(db.handle_), name_(name), columns_(std::make_shared<QStringList>())
{
}

// Fixes the column names for as long as the table is open; columns added later are not seen until
// it is opened again.
void Table::open()
{
    auto h = requireHandle(handle_);
    Database d(h);
    if (!d.hasTable(name_))
        throw Error(QStringLiteral("Table %1 not found [%2]").arg(name_, displayName(h->path)), h->path);
    auto names = std::make_shared<QStringList>();
    for (const Column& c : d.columns(name_))
        *names << c.name;
    columns_ = names;
    state_ = State::Browse;
    refresh();
    // refresh() tries to keep the old position, so the start is set after it.
    pos_ = 0;
}

void Table::close()
{
    state_ = State::Inactive;
    rowids_.clear();
    pos_ = 0;
    currentRowid_ = -1;
}

// Reads the rowids again and stays on the same row if it still exists. If not, the index is kept:
// with rowids 2, 5, 9 on row 5, losing 5 leaves 2, 9 and the position moves to 9. An index beyond
// the new end is cut to the size, which means no current row.
void Table::refresh()
{
    auto h = requireHandle(handle_);
    const qint64 keep = (pos_ >= 0 && pos_ < int(rowids_.size())) ? rowids_[pos_] : -1;
    rowids_.clear();
    Statement st(h, QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(quoted(name_)));
    while (st.step())
        rowids_.push_back(st.column(0).toLongLong());
    auto it = std::find(rowids_.begin(), rowids_.end(), keep);
    if (it != rowids_.end())
        pos_ = int(it - rowids_.begin());
    else
        pos_ = std::min<int>(pos_, int(rowids_.size()));
    // No row is cached now, so the next read fetches current values.
    currentRowid_ = -1;
}

void Table::first() { pos_ = 0; }
// Stops one past the last row, the position that stands for the end.
void Table::next() { if (pos_ < int(rowids_.size())) ++pos_; }
void Table::last() { pos_ = rowids_.empty() ? 0 : int(rowids_.size()) - 1; }

qint64 Table::rowId() const
{
    requireRow();
    return rowids_[pos_];
}

// Methods that index rowids_ by position call this first, or are reached only from a state in
// which a row was current.
void Table::requireRow() const
{
    if (state_ == State::Inactive)
        throw Error(QStringLiteral("Table %1 is not open").arg(name_));
    if (pos_ < 0 || pos_ >= int(rowids_.size()))
        throw Error(QStringLiteral("Table %1 has no current row").arg(name_), handle_->path);
}

// Throws for an unknown name, so callers can use the index directly.
int Table::columnIndex(const QString& column) const
{
    for (int i = 0; i < columns_->size(); ++i)
        if (columns_->at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    throw Error(QStringLiteral("Field '%1' not found in table %2").arg(column, name_), handle_ ? handle_->path : QString());
}

// Fetches the current row on first use and keeps it by rowid. Changes made to that row by other
// statements show only after the cache is dropped, as refresh(), post() and remove() do, or after
// another row has been loaded.
void Table::loadCurrent() const
{
    requireRow();
    const qint64 id = rowids_[pos_];
    if (id == currentRowid_)
        return;
    Statement st(handle_, QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoted(name_)));
    st.bind({id});
    current_.clear();
    // If the row has been deleted meanwhile, nulls take its place, so that column indexes still
    // fit.
    if (st.step())
        for (int i = 0; i < st.columnCount(); ++i)
            current_ << st.column(i);
    else
        for (int i = 0; i < columns_->size(); ++i)
            current_ << QVariant();
    currentRowid_ = id;
}

// Searches in the database, not in the cached rowids, and leaves the position alone when no row
// matches.
bool Table::locate(const QStringList& columns, const QVariantList& values, bool caseInsensitive)
{
    if (state_ == State::Inactive)
        throw Error(QStringLiteral("Table %1 is not open").arg(name_));
    QStringList conditions;
    for (const QString& c : columns) {
        // Called for its exception: SQLite may take an unknown name in double quotes as a text
        // value, and the search would then silently find nothing.
        columnIndex(c);
        // IS lets a null value find null fields. The form with = does not, since in SQL nothing
        // equals NULL.
        conditions << (caseInsensitive ? QStringLiteral("%1 = ? COLLATE UNICASE").arg(quoted(c))
                                       : QStringLiteral("%1 IS ?").arg(quoted(c)));
    }
    Statement st(handle_, QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid LIMIT 1")
                              .arg(quoted(name_), conditions.join(QStringLiteral(" AND "))));
    st.bind(values);
    if (!st.step())
        return false;
    const qint64 id = st.column(0).toLongLong();
    // The binary search needs rowids_ in ascending order, which refresh() and post() maintain.
    auto it = std::lower_bound(rowids_.begin(), rowids_.end(), id);
    // The row was added after the list was read, so the list is renewed and searched once more.
    if (it == rowids_.end() || *it != id) {
        refresh();
        it = std::lower_bound(rowids_.begin(), rowids_.end(), id);
        if (it == rowids_.end() || *it != id)
            return false;
    }
    pos_ = int(it - rowids_.begin());
    return true;
}

// The position does not move, so cancel() returns to the row that was current before.
void Table::append()
{
    if (state_ == State::Inactive)
        throw Error(QStringLiteral("Table %1 is not open").arg(name_));
    buffer_ = QVariantList();
    for (int i = 0; i < columns_->size(); ++i)
        buffer_ << QVariant();
    // post() writes touched columns only. An untouched one gets its default or, for an AutoInc
    // column, the number from the trigger.
    touched_.assign(columns_->size(), false);
    state_ = State::Insert;
}

// Works on a copy of the current row, so cancel() has nothing to restore. Without a current row
// loadCurrent() throws and the state does not change.
void Table::edit()
{
    loadCurrent();
    buffer_ = current_;
    touched_.assign(columns_->size(), false);
    state_ = State::Edit;
}

void Table::setValue(const QString& column, const QVariant& value)
{
    if (state_ != State::Edit && state_ != State::Insert)
        throw Error(QStringLiteral("Table %1 is not in edit or insert mode").arg(name_), handle_ ? handle_->path : QString());
    const int i = columnIndex(column);
    buffer_[i] = value;
    touched_[i] = true;
}

// Writes the buffered changes and does nothing outside edit and insert mode. If the statement
// throws, the state and the buffer remain, so the caller can correct a value and post again, or
// cancel.
void Table::post()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    auto h = requireHandle(handle_);
    QStringList names;
    QVariantList values;
    for (int i = 0; i < columns_->size(); ++i)
        if (touched_[i]) {
            names << columns_->at(i);
            values << buffer_[i];
        }
    Database d(h);
    qint64 id;
    if (state_ == State::Insert) {
        id = d.insert(name_, names, values);
        // Puts the new rowid in its sorted place and makes it current. With rowids 1, 2, 5 and new
        // row 6 the position becomes 3.
        auto it = std::lower_bound(rowids_.begin(), rowids_.end(), id);
        it = rowids_.insert(it, id);
        pos_ = int(it - rowids_.begin());
    } else {
        id = rowids_[pos_];
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& n : names)
                sets << quoted(n) + QStringLiteral(" = ?");
            // The rowid goes last, to match the final parameter in the WHERE clause.
            values << id;
            run(h, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(name_), sets.join(QStringLiteral(", "))), values);
        }
    }
    state_ = State::Browse;
    // The stored row may differ from the buffer, for instance by a number from the trigger, so it
    // is read afresh.
    currentRowid_ = -1;
    // Inside a transaction the callback waits for the outermost commit. It holds a pointer to this
    // Table, which must still exist and not have moved by then.
    if (afterPost_)
        d.afterCommit([this] { afterPost_(*this); });
}

void Table::cancel()
{
    if (state_ == State::Edit || state_ == State::Insert)
        state_ = State::Browse;
}

// The position stays, so the following row becomes current. After the last row is removed it
// stands at the end, with no current row.
void Table::remove()
{
    requireRow();
    run(handle_, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(name_)), {rowids_[pos_]});
    rowids_.erase(rowids_.begin() + pos_);
    currentRowid_ = -1;
    state_ = State::Browse;
}

// While editing or appending, this reads the buffer, so values already set are visible before they
// are posted.
QVariant Table::value(const QString& column) const
{
    const int i = columnIndex(column);
    if (state_ == State::Edit || state_ == State::Insert)
        return buffer_.value(i);
    loadCurrent();
    return current_.value(i);
}

int Table::asInteger(const QString& column) const { return value(column).toInt(); }
QString Table::asString(const QString& column) const { return value(column).toString(); }
double Table::asFloat(const QString& column) const { return value(column).toDouble(); }
bool Table::asBool(const QString& column) const { return toBool(value(column)); }
QByteArray Table::asBlob(const QString& column) const { return value(column).toByteArray(); }
QDateTime Table::asDateTime(const QString& column) const { return parseDateTime(value(column)); }

} // namespace db
