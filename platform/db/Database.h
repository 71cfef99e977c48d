#pragma once
// The embedded database layer: keyed single-file databases over SQLCipher.
//
// A Database is a connection. Connections to the same file with the same password share
// one open handle (key derivation costs tens of milliseconds per open); the handle closes
// when the last connection that uses it is closed. Tables are iterated in row order
// (rowid), the order in which rows were appended. All outside text reaches SQL only as
// bound parameters.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace db {

class Handle;

// A failure of the database layer. `what()` carries the full message, `file()` the file
// concerned (empty for in-memory databases).
class Error : public std::runtime_error {
public:
    // What the engine said went wrong, where it matters to a caller.
    enum class Cause { Other, NotADatabase, Damaged };

    Error(const QString& message, const QString& file = {}, Cause cause = Cause::Other);
    QString message() const { return message_; }
    QString file() const { return file_; }
    // NotADatabase: the bytes do not open as a database with the password given (another
    // key, no key, no database at all). Damaged: they do, but the database is broken.
    Cause cause() const { return cause_; }

private:
    QString message_;
    QString file_;
    Cause cause_ = Cause::Other;
};

enum class ColumnType { Integer, AutoInc, Text, Float, Logical, Memo, Blob, DateTime };

struct Column {
    QString name;
    ColumnType type = ColumnType::Integer;
    int size = 0;        // Text(n): n; 0 for the other types
    bool key = false;    // AutoInc only: the column is the table's key (alias of the row id)
};

// The statement createTable runs for a table of these columns, as the engine then keeps it
// in the schema (a column added later is appended to it in the same form).
QString createTableStatement(const QString& name, const QList<Column>& columns);

// Parses a type as the shipped data files and the schema write it: "Integer", "AutoInc",
// "Text(20)", "Float", "Logical", "Memo", "Blob", "DateTime". Throws Error on anything else.
Column parseColumn(const QString& name, const QString& typeText);
QString typeText(const Column& column);

// ISO-8601 text for DateTime columns.
QString dateTimeText(const QDateTime& value);
QDateTime parseDateTime(const QVariant& value);

// One fetched row: column names in result order and their values.
class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> names, QVariantList values)
        : names_(std::move(names)), values_(std::move(values)) {}

    int indexOf(const QString& column) const;   // case-insensitive; -1 when absent
    bool has(const QString& column) const { return indexOf(column) >= 0; }
    QVariant value(const QString& column) const; // throws Error for an unknown column
    QVariant value(int index) const { return values_.value(index); }
    int size() const { return int(values_.size()); }
    QStringList names() const { return names_ ? *names_ : QStringList(); }

    bool isNull(const QString& column) const;
    int asInteger(const QString& column) const;
    qint64 asInt64(const QString& column) const;
    QString asString(const QString& column) const;
    double asFloat(const QString& column) const;
    bool asBool(const QString& column) const;
    QByteArray asBlob(const QString& column) const;
    QDateTime asDateTime(const QString& column) const;

private:
    std::shared_ptr<const QStringList> names_;
    QVariantList values_;
};

class Database;

// A statement with bound parameters. open() runs it and fetches every result row; the
// cursor then walks them. exec() runs a statement that returns no rows.
class Query {
public:
    explicit Query(Database db, const QString& sql = {});

    void setSql(const QString& sql);
    QString sql() const { return sql_; }
    void bind(const QVariantList& params) { params_ = params; }
    void addBind(const QVariant& value) { params_.append(value); }

    void open();                 // runs the statement and fetches the rows
    void open(const QVariantList& params) { bind(params); open(); }
    void exec();                 // runs a statement without result rows
    void exec(const QVariantList& params) { bind(params); exec(); }
    void close();

    bool isOpen() const { return open_; }
    int recordCount() const { return int(rows_.size()); }
    bool eof() const { return pos_ >= int(rows_.size()); }
    bool bof() const { return pos_ <= 0; }
    void first() { pos_ = 0; }
    void next() { if (pos_ < int(rows_.size())) ++pos_; }
    void last() { pos_ = rows_.empty() ? 0 : int(rows_.size()) - 1; }
    int position() const { return pos_; }
    void setPosition(int p) { pos_ = p; }

    // The current row; throws Error when there is none.
    const Row& row() const;
    QVariant value(const QString& column) const { return row().value(column); }
    const std::vector<Row>& rows() const { return rows_; }

    // Moves to the first row (from the start) whose columns equal the values; the columns
    // must be in the result. Text compares exactly, or ignoring case when asked.
    bool locate(const QStringList& columns, const QVariantList& values, bool caseInsensitive = false);

    int changes() const { return changes_; }

private:
    std::shared_ptr<Handle> handle_;
    QString sql_;
    QVariantList params_;
    std::vector<Row> rows_;
    int pos_ = 0;
    bool open_ = false;
    int changes_ = 0;
};

// A table opened by name: a cursor over its rows in row order with edit and append
// buffers, typed field access and after-post callbacks.
class Table {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using PostCallback = std::function<void(Table&)>;

    Table(Database db, const QString& name);

    QString name() const { return name_; }
    void open();                       // throws Error when the table or a column is missing
    void close();
    void refresh();                    // rereads the rows, keeping the current row where it still exists
    bool isOpen() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    QStringList columns() const { return *columns_; }

    int recordCount() const { return int(rowids_.size()); }
    bool eof() const { return pos_ >= int(rowids_.size()); }
    void first();
    void next();
    void last();
    int position() const { return pos_; }
    qint64 rowId() const;               // row id of the current row

    bool locate(const QStringList& columns, const QVariantList& values, bool caseInsensitive = false);
    bool locate(const QString& column, const QVariant& value, bool caseInsensitive = false) {
        return locate(QStringList{column}, QVariantList{value}, caseInsensitive);
    }

    void append();                     // starts a new row (all NULL)
    void edit();                       // starts editing the current row
    void setValue(const QString& column, const QVariant& value);
    void post();                       // writes the buffer; the new row becomes current
    void cancel();
    void remove();                     // deletes the current row; the next row becomes current

    QVariant value(const QString& column) const;
    bool isNull(const QString& column) const { return value(column).isNull(); }
    int asInteger(const QString& column) const;
    QString asString(const QString& column) const;
    double asFloat(const QString& column) const;
    bool asBool(const QString& column) const;
    QByteArray asBlob(const QString& column) const;
    QDateTime asDateTime(const QString& column) const;

    // Called after every successful post; while a transaction is open the call waits for
    // its commit and is dropped by its rollback.
    void setAfterPost(PostCallback callback) { afterPost_ = std::move(callback); }

private:
    int columnIndex(const QString& column) const;
    void loadCurrent() const;
    void requireRow() const;

    std::shared_ptr<Handle> handle_;
    QString name_;
    std::shared_ptr<QStringList> columns_;
    std::vector<qint64> rowids_;
    int pos_ = 0;
    State state_ = State::Inactive;
    mutable QVariantList current_;
    mutable qint64 currentRowid_ = -1;
    QVariantList buffer_;
    std::vector<bool> touched_;
    PostCallback afterPost_;
};

// A transaction that nests: the outermost level is a transaction, inner levels are
// savepoints. Destroyed without commit() it rolls its level back.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    std::shared_ptr<Handle> handle_;
    bool done_ = false;
};

class Database {
public:
    Database() = default;

    // Opens an existing database file; a missing, empty or foreign file, or a wrong
    // password, throws Error naming the file and leaves the file untouched.
    static Database open(const QString& path, const QString& password);
    // Opens a file only to read it as it lies on the disk: read only, without locks, and a
    // journal beside it is neither read nor rolled back. The connection is its own.
    static Database openUntouched(const QString& path, const QString& password);
    // Creates a new, empty database file, replacing any file (and its journal) at the path.
    static Database create(const QString& path, const QString& password);
    // A private database that lives in memory.
    static Database memory();

    bool isOpen() const { return bool(handle_); }
    QString path() const;
    void close() { handle_.reset(); }

    void exec(const QString& sql, const QVariantList& params = {});
    Query query(const QString& sql) { return Query(*this, sql); }
    Table table(const QString& name) { return Table(*this, name); }
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    bool hasTable(const QString& name);
    QStringList tables();                        // user tables in creation order
    QList<Column> columns(const QString& table); // throws Error when the table is missing
    bool hasColumn(const QString& table, const QString& column);

    void createTable(const QString& name, const QList<Column>& columns);
    void dropTable(const QString& name);
    void addColumn(const QString& table, const Column& column);
    void addColumn(const QString& table, const QString& name, ColumnType type, int size = 0) {
        addColumn(table, Column{name, type, size, false});
    }
    void createIndex(const QString& name, const QString& table, const QStringList& columns);

    // Replaces table `name` of this database by a copy of `from`'s (its columns and its
    // rows in row order), the rows going through one prepared statement in one transaction.
    void copyTable(Database& from, const QString& name, const QString& where = QString());

    // Appends one row given as column -> value; returns its row id.
    qint64 insert(const QString& table, const QStringList& columns, const QVariantList& values);
    qint64 lastInsertRowId();
    int changes();

    // Writes a compacted copy of the whole database into a new keyed file.
    void compactTo(const QString& path, const QString& password);
    void rekey(const QString& password);
    void flush();

    bool inTransaction() const;
    // Runs `fn` now, or, inside a transaction, when the outermost level commits; a rollback
    // of the level it was registered in drops it.
    void afterCommit(std::function<void()> fn);

    // How many times this process has derived a key to open a file with a password (each
    // costs tens of milliseconds), by canonical path; a connection that shares an open
    // handle derives none. For tests and measurements.
    static QHash<QString, int> keyedOpens();
    static int keyedOpenCount();

    // True while some connection of this process holds the file open.
    static bool isFileOpen(const QString& path);

    std::shared_ptr<Handle> handle() const { return handle_; }

    // A fault for tests: after `after` more statements on this file's handle, the next one
    // fails with an Error as a full disk would; the handle then works again.
    void failStatement(int after = 0);

private:
    friend class Query;
    friend class Table;
    friend class Transaction;
    explicit Database(std::shared_ptr<Handle> h) : handle_(std::move(h)) {}
    static Database openFile(const QString& path, const QString& password, bool untouched);
    std::shared_ptr<Handle> handle_;
};

} // namespace db
