// The database layer on real keyed files in a temporary folder.

#include "TempHome.h"
#include "platform/db/Database.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <functional>

using db::Column;
using db::ColumnType;
using db::Database;

namespace {

// Shared by the tests as the key that opens the sample. Tests that want a refusal pass a different
// string, so changing this value needs no other edits as long as it stays different from those.
const QString kPassword = QStringLiteral("korupe");

// Gives an empty array when the file can't be opened, so a missing file compares equal before and
// after a call. A file of 0 bytes still gives the 16-byte MD5 of no data, so the two cases stay
// distinct.
QByteArray fileDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

// Fixture for the tests below: names come from path() inside the temporary home, and makeSample()
// leaves a closed, keyed file that a test then opens itself. Counts and Ids expected later depend
// on the two rows it writes.
class DbTest : public testsupport::HomeTest {
protected:
    // Without an argument this is the sample's own path, so a test can call makeSample() and later
    // refer to the same file as path().
    QString path(const QString& name = QStringLiteral("t.db")) const { return home.file(name); }

    // A keyed file with one table of every column kind and two rows.
    QString makeSample()
    {
        Database d = Database::create(path(), kPassword);
        d.createTable(QStringLiteral("Items"),
                      {{QStringLiteral("Id"), ColumnType::AutoInc, 0, true},
                       {QStringLiteral("Name"), ColumnType::Text, 255},
                       {QStringLiteral("Count"), ColumnType::Integer},
                       {QStringLiteral("Ratio"), ColumnType::Float},
                       {QStringLiteral("Flag"), ColumnType::Logical},
                       {QStringLiteral("Notes"), ColumnType::Memo},
                       {QStringLiteral("Data"), ColumnType::Blob},
                       {QStringLiteral("Stamp"), ColumnType::DateTime}});
        // The two rows get Id 1 and 2, and the columns not listed stay NULL. Later tests count on
        // this: the next Id is 3, and Count is set in both rows, so `Count IS NULL` picks out rows
        // added afterwards.
        d.insert(QStringLiteral("Items"), {QStringLiteral("Name"), QStringLiteral("Count")}, {QStringLiteral("a"), 1});
        d.insert(QStringLiteral("Items"), {QStringLiteral("Name"), QStringLiteral("Count")}, {QStringLiteral("b"), 2});
        // d is destroyed on return, so the caller starts with no connection to the file. Tests
        // that call create() on this path rely on that, because creating over an open file throws.
        return path();
    }
};

} // namespace

// Runs one set of checks over four bad inputs: each open must throw an error that carries the
// file, and the disk must look the same afterwards.
TEST_F(DbTest, OpenFailuresNameTheFileAndChangeNothing)
{
    const QString sample = makeSample();
    // Opening for writing and closing at once leaves a file of 0 bytes, which must be refused just
    // like one with foreign content.
    QFile empty(path(QStringLiteral("empty.vrp")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile text(path(QStringLiteral("notes.vrp")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("This is a text file, long enough to look like a database page header. ");
    text.close();

    struct Case {
        const char* name;
        QString file;
        QString password;
    } cases[] = {
        {"wrong password", sample, QStringLiteral("wrong")},
        {"missing file", path(QStringLiteral("missing.vrp")), kPassword},
        {"0-byte file", path(QStringLiteral("empty.vrp")), kPassword},
        {"not a database", path(QStringLiteral("notes.vrp")), kPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both facts are taken before the attempt. For the missing file the digest is empty on
        // both sides, so the existence check is what catches a file created by the failed open.
        const QByteArray before = fileDigest(c.file);
        const bool existed = QFile::exists(c.file);
        try {
            Database::open(c.file, c.password);
            // ADD_FAILURE records the problem without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << "opened";
        } catch (const db::Error& e) {
            // The message needs just the file name, while file() must return the full path exactly
            // as it was passed in.
            EXPECT_TRUE(e.message().contains(QFileInfo(c.file).fileName())) << e.what();
            EXPECT_EQ(e.file(), c.file);
        }
        EXPECT_EQ(QFile::exists(c.file), existed) << "a missing file must not be created";
        EXPECT_EQ(fileDigest(c.file), before);
        EXPECT_FALSE(QFile::exists(c.file + QStringLiteral("-journal")));
    }
}

// Distinguishes two failures by their cause: a wrong key makes the content unrecognisable, while a
// truncated file with the right key is recognised but can't be read through.
TEST_F(DbTest, FailuresTellAForeignFileFromADamagedOne)
{
    const QString big = path(QStringLiteral("big.db"));
    {
        Database d = Database::create(big, kPassword);
        d.exec(QStringLiteral("CREATE TABLE Rows (n INTEGER, t TEXT)"));
        // One transaction around the 2000 inserts spares a separate commit to disk for each row.
        // It is declared after d, so it is destroyed first, and the block's end closes the file
        // before its bytes are read.
        db::Transaction tx(d);
        for (int i = 0; i < 2000; ++i)
            d.exec(QStringLiteral("INSERT INTO Rows VALUES (?, ?)"), {i, QString(60, QLatin1Char('x'))});
        tx.commit();
    }
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    const QString half = path(QStringLiteral("half.db"));
    QFile h(half);
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    // The rows hold 2000 x 60 = 120,000 characters, so the table spans many pages and dropping the
    // second half loses some that the query needs. The start of the file, needed to recognise it,
    // stays.
    h.write(bytes.left(bytes.size() / 2));
    h.close();

    // Returns the cause of the first failure, whether it comes from the open or from the query.
    // The sum has to visit each row, so damage far into the file is reached even when the open
    // itself succeeds. Other is the result when nothing throws.
    auto causeOf = [](const QString& file, const QString& password) {
        try {
            Database d = Database::open(file, password);
            d.scalar(QStringLiteral("SELECT sum(length(t)) FROM Rows"));
        } catch (const db::Error& e) {
            return e.cause();
        }
        return db::Error::Cause::Other;
    };
    EXPECT_EQ(causeOf(big, QStringLiteral("another key")), db::Error::Cause::NotADatabase);
    EXPECT_EQ(causeOf(half, kPassword), db::Error::Cause::Damaged);
    EXPECT_EQ(causeOf(big, kPassword), db::Error::Cause::Other) << "the whole file reads";
}

// Looks at the raw bytes on disk first, then opens the same file with the key to show that the
// content is there.
TEST_F(DbTest, KeyedFileIsUnreadableWithoutTheKey)
{
    const QString sample = makeSample();
    QFile f(sample);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // An unencrypted SQLite file starts with this text and keeps its CREATE TABLE statements
    // readable, so finding either the header or the table name would mean the pages were written
    // in the clear.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("Items"));
    Database d = Database::open(sample, kPassword);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM Items")).toInt(), 2);
}

TEST_F(DbTest, BoundTextKeepsQuotesAndTurkishLetters)
{
    Database d = Database::open(makeSample(), kPassword);
    // Mixes both quote kinds, a statement separator, a comment mark and letters outside ASCII.
    // Pasted into the SQL text it would end the literal early; as a bound value it has to come
    // back unchanged, with the table still present.
    const QString tricky = QStringLiteral("O'Brien \"çığ\"; DROP TABLE Items; -- ĞÜŞİÖÇ ığüşöç");
    d.exec(QStringLiteral("INSERT INTO Items (Name) VALUES (?)"), {tricky});
    db::Query q(d, QStringLiteral("SELECT Name FROM Items WHERE Name = ?"));
    q.open({tricky});
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.row().asString(QStringLiteral("Name")), tricky);
    EXPECT_TRUE(d.hasTable(QStringLiteral("Items")));
    // Connections to an open file share one handle, so the close makes the second read come from
    // the file through a new one.
    d.close();
    Database again = Database::open(path(), kPassword);
    EXPECT_EQ(again.scalar(QStringLiteral("SELECT count(*) FROM Items WHERE Name = ?"), {tricky}).toInt(), 1);
}

// Writes one value of each kind through the table cursor, reads them back from the same row, then
// checks how the column types are reported.
TEST_F(DbTest, TypedFieldsRoundTrip)
{
    Database d = Database::open(makeSample(), kPassword);
    db::Table t = d.table(QStringLiteral("Items"));
    t.open();
    const QDateTime stamp(QDate(2026, 12, 21), QTime(14, 30, 5));
    // The length is given because the data starts with a zero byte, which would end a plain C
    // string: 3 bytes plus the 7 of " binary" make 10.
    const QByteArray blob("\x00\x01\xff binary", 10);
    t.append();
    t.setValue(QStringLiteral("Name"), QStringLiteral("x"));
    t.setValue(QStringLiteral("Count"), -7);
    t.setValue(QStringLiteral("Ratio"), 2.5);
    t.setValue(QStringLiteral("Flag"), true);
    t.setValue(QStringLiteral("Notes"), QStringLiteral("123"));
    t.setValue(QStringLiteral("Data"), blob);
    t.setValue(QStringLiteral("Stamp"), stamp);
    t.post();
    // After post() the cursor stands on the new row, so its generated Id can be read without a
    // search: 1 and 2 are taken, so it is 3.
    EXPECT_EQ(t.asInteger(QStringLiteral("Id")), 3);
    EXPECT_EQ(t.asInteger(QStringLiteral("Count")), -7);
    EXPECT_DOUBLE_EQ(t.asFloat(QStringLiteral("Ratio")), 2.5);
    EXPECT_TRUE(t.asBool(QStringLiteral("Flag")));
    // The value "123" is chosen because it looks like a number: a column that converts such text
    // would hand back an integer here.
    EXPECT_EQ(t.value(QStringLiteral("Notes")).typeId(), QMetaType::QString) << "memo text stays text";
    EXPECT_EQ(t.asBlob(QStringLiteral("Data")), blob);
    EXPECT_EQ(t.asDateTime(QStringLiteral("Stamp")), stamp);
    // Reads the stored form directly, ISO text down to the second with no zone. Other SQL in these
    // tests writes Stamp in this form, so a change of format would affect it.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Stamp FROM Items WHERE Id = 3")).toString(), QStringLiteral("2026-12-21T14:30:05"));
    EXPECT_TRUE(t.isNull(QStringLiteral("Name")) == false);
    EXPECT_THROW(t.value(QStringLiteral("NoSuchColumn")), db::Error);

    QList<Column> cols = d.columns(QStringLiteral("Items"));
    ASSERT_EQ(cols.size(), 8);
    // The indexes follow the column order in makeSample(): 0 is Id, 1 Name, 4 Flag, 5 Notes and 7
    // Stamp. Inserting a column there shifts them.
    EXPECT_EQ(db::typeText(cols[0]), QStringLiteral("AutoIncKey"));
    EXPECT_EQ(db::typeText(cols[1]), QStringLiteral("Text(255)"));
    EXPECT_EQ(db::typeText(cols[4]), QStringLiteral("Logical"));
    EXPECT_EQ(db::typeText(cols[5]), QStringLiteral("Memo"));
    EXPECT_EQ(db::typeText(cols[7]), QStringLiteral("DateTime"));
}

// Follows one cursor through searching, editing and deleting. The steps depend on each other,
// since each successful locate() sets the row that the next step works on.
TEST_F(DbTest, TableCursorLocateEditDelete)
{
    Database d = Database::open(makeSample(), kPassword);
    db::Table t = d.table(QStringLiteral("Items"));
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.asString(QStringLiteral("Name")), QStringLiteral("a"));

    EXPECT_TRUE(t.locate(QStringLiteral("Name"), QStringLiteral("b")));
    EXPECT_EQ(t.asInteger(QStringLiteral("Count")), 2);
    // Matching is case-sensitive by default; the third argument of the next call turns that off.
    EXPECT_FALSE(t.locate(QStringLiteral("Name"), QStringLiteral("B")));
    EXPECT_TRUE(t.locate(QStringLiteral("Name"), QStringLiteral("B"), true));
    EXPECT_TRUE(t.locate({QStringLiteral("Name"), QStringLiteral("Count")}, {QStringLiteral("a"), 1}));
    EXPECT_EQ(t.position(), 0);
    // The columns must match within one row. "a" and 2 both occur in the table, but in different
    // rows, so nothing is found.
    EXPECT_FALSE(t.locate({QStringLiteral("Name"), QStringLiteral("Count")}, {QStringLiteral("a"), 2}));
    // This match also puts the cursor on row "b", which the edit below changes. The failed search
    // for an unknown column in between must not move it.
    EXPECT_TRUE(t.locate(QStringLiteral("Count"), QStringLiteral("2"))) << "numbers given as text still match";
    EXPECT_THROW(t.locate(QStringLiteral("Nope"), 1), db::Error);

    t.edit();
    t.setValue(QStringLiteral("Name"), QStringLiteral("bee"));
    t.post();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Name FROM Items WHERE Count = 2")).toString(), QStringLiteral("bee"));

    // Removing "a" from the front leaves "bee" current without a call to next(). Removing that one
    // too leaves no row, so eof() is true and reading a value throws.
    t.first();
    t.remove();
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.asString(QStringLiteral("Name")), QStringLiteral("bee")) << "the next row becomes current";
    t.remove();
    EXPECT_TRUE(t.eof());
    EXPECT_THROW(t.value(QStringLiteral("Name")), db::Error);
}

// Covers reading a query result in a loop, searching in it, and the errors that open() raises.
TEST_F(DbTest, QueryIteratesInOrderAndLocates)
{
    Database d = Database::open(makeSample(), kPassword);
    db::Query q(d, QStringLiteral("SELECT * FROM Items ORDER BY rowid"));
    q.open();
    QStringList names;
    // The column is called Name in the table and asked for as "name", so the lookup by name has to
    // ignore case.
    for (q.first(); !q.eof(); q.next())
        names << q.row().asString(QStringLiteral("name"));
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(q.locate({QStringLiteral("Count")}, {2}));
    EXPECT_EQ(q.value(QStringLiteral("Name")).toString(), QStringLiteral("b"));
    EXPECT_FALSE(q.locate({QStringLiteral("Count")}, {5}));

    // Constructing the query stands outside the EXPECT_THROW, so the unknown column must be
    // reported by open() and not by the constructor. The same goes for the unbound parameter
    // below.
    db::Query bad(d, QStringLiteral("SELECT Missing FROM Items"));
    EXPECT_THROW(bad.open(), db::Error);
    db::Query params(d, QStringLiteral("SELECT * FROM Items WHERE Count = ?"));
    EXPECT_THROW(params.open(), db::Error) << "a missing parameter is an error, not NULL";
}

// Follows the counters of two tables through deletes, explicit values, a reopen and a compact. The
// tests of each stage use the numbers left by the one before, so a step can't be moved or dropped
// alone.
TEST_F(DbTest, AutoIncNeverReusesValues)
{
    Database d = Database::create(path(), kPassword);
    // Keyed numbers its primary key, while Loose numbers an ordinary column that isn't first. The
    // two kinds must count alike, yet only the second accepts duplicates.
    d.createTable(QStringLiteral("Keyed"), {{QStringLiteral("KId"), ColumnType::AutoInc, 0, true},
                                            {QStringLiteral("V"), ColumnType::Integer}});
    d.createTable(QStringLiteral("Loose"), {{QStringLiteral("V"), ColumnType::Integer},
                                            {QStringLiteral("OPRID"), ColumnType::AutoInc}});
    for (int i = 0; i < 3; ++i) {
        d.insert(QStringLiteral("Keyed"), {QStringLiteral("V")}, {i});
        d.insert(QStringLiteral("Loose"), {QStringLiteral("V")}, {i});
    }
    // Delete the newest rows, then append: the numbers go on after the largest ever given.
    d.exec(QStringLiteral("DELETE FROM Keyed WHERE KId = 3"));
    d.exec(QStringLiteral("DELETE FROM Loose WHERE OPRID = 3"));
    d.insert(QStringLiteral("Keyed"), {QStringLiteral("V")}, {9});
    d.insert(QStringLiteral("Loose"), {QStringLiteral("V")}, {9});
    // The loop gave 1, 2 and 3. With 3 deleted, the largest value left is 2, so a number taken
    // from the remaining rows would be 3 again; 4 shows that the counter is kept separately.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT KId FROM Keyed WHERE V = 9")).toInt(), 4);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT OPRID FROM Loose WHERE V = 9")).toInt(), 4);

    // A column that is not the key stores explicit values as written, duplicates included.
    d.insert(QStringLiteral("Loose"), {QStringLiteral("V"), QStringLiteral("OPRID")}, {10, 0});
    d.insert(QStringLiteral("Loose"), {QStringLiteral("V"), QStringLiteral("OPRID")}, {11, 0});
    d.insert(QStringLiteral("Loose"), {QStringLiteral("V"), QStringLiteral("OPRID")}, {12, 2});
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM Loose WHERE OPRID = 0")).toInt(), 2);
    // One 2 comes from the loop and one from the explicit insert. Neither this nor the zeros move
    // the counter, as they lie below its last value.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM Loose WHERE OPRID = 2")).toInt(), 2);
    d.insert(QStringLiteral("Loose"), {QStringLiteral("V"), QStringLiteral("OPRID")}, {13, 50});
    d.insert(QStringLiteral("Loose"), {QStringLiteral("V")}, {14});
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT OPRID FROM Loose WHERE V = 14")).toInt(), 51)
        << "an explicit value above the last one moves the counter on";

    // The counters live in the file: after a reopen and after a compact they go on.
    d.close();
    Database reopened = Database::open(path(), kPassword);
    // Deletes the newest row first, so the expected 52 can't come from the largest value left,
    // which is 50.
    reopened.exec(QStringLiteral("DELETE FROM Loose WHERE OPRID = 51"));
    reopened.insert(QStringLiteral("Loose"), {QStringLiteral("V")}, {15});
    EXPECT_EQ(reopened.scalar(QStringLiteral("SELECT OPRID FROM Loose WHERE V = 15")).toInt(), 52);
    reopened.compactTo(path(QStringLiteral("compact.db")), QStringLiteral("other"));
    reopened.close();
    Database compacted = Database::open(path(QStringLiteral("compact.db")), QStringLiteral("other"));
    // Again the newest rows go first. What remains peaks at 2 in Keyed and 50 in Loose, so
    // counting from the rows would give 3 and 51. The expected 5 and 53 require the compact to
    // carry the counters over.
    compacted.exec(QStringLiteral("DELETE FROM Keyed WHERE KId = 4"));
    compacted.exec(QStringLiteral("DELETE FROM Loose WHERE OPRID = 52"));
    compacted.insert(QStringLiteral("Keyed"), {QStringLiteral("V")}, {16});
    compacted.insert(QStringLiteral("Loose"), {QStringLiteral("V")}, {16});
    EXPECT_EQ(compacted.scalar(QStringLiteral("SELECT KId FROM Keyed WHERE V = 16")).toInt(), 5);
    EXPECT_EQ(compacted.scalar(QStringLiteral("SELECT OPRID FROM Loose WHERE V = 16")).toInt(), 53);
}

// Adds columns to a table that already holds two rows: plain columns start as NULL, and a counter
// column numbers the rows already there.
TEST_F(DbTest, AddColumnOnTableWithRows)
{
    Database d = Database::open(makeSample(), kPassword);
    EXPECT_FALSE(d.hasColumn(QStringLiteral("Items"), QStringLiteral("KPageNo")));
    d.addColumn(QStringLiteral("Items"), QStringLiteral("KPageNo"), ColumnType::Integer);
    d.addColumn(QStringLiteral("Items"), QStringLiteral("AdresStr"), ColumnType::Text, 255);
    EXPECT_TRUE(d.hasColumn(QStringLiteral("Items"), QStringLiteral("KPageNo")));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM Items WHERE KPageNo IS NULL AND AdresStr IS NULL")).toInt(), 2);
    // A repeated column name and an unknown table are both errors, so callers that may run twice
    // need to ask hasColumn() first.
    EXPECT_THROW(d.addColumn(QStringLiteral("Items"), QStringLiteral("KPageNo"), ColumnType::Integer), db::Error);
    EXPECT_THROW(d.addColumn(QStringLiteral("Nope"), QStringLiteral("X"), ColumnType::Integer), db::Error);

    // A table opened before the change sees the new column after it is opened again.
    db::Table t = d.table(QStringLiteral("Items"));
    t.open();
    EXPECT_TRUE(t.columns().contains(QStringLiteral("AdresStr")));

    // The existing rows become 1 and 2, and the counter continues from there, so the row inserted
    // next gets 3.
    d.addColumn(QStringLiteral("Items"), QStringLiteral("Seq"), ColumnType::AutoInc);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT group_concat(Seq) FROM Items")).toString(), QStringLiteral("1,2"));
    d.insert(QStringLiteral("Items"), {QStringLiteral("Name")}, {QStringLiteral("c")});
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Seq FROM Items WHERE Name = 'c'")).toInt(), 3);
}

// Checks that after-post callbacks share the fate of the rows that triggered them: held until the
// outer commit, dropped with a rollback, and run at once when no transaction is open.
TEST_F(DbTest, NestedTransactionsRollBackRowsAndCallbacks)
{
    Database d = Database::open(makeSample(), kPassword);
    int flagged = 0;
    db::Table t = d.table(QStringLiteral("Items"));
    t.open();
    // The lambda holds flagged by reference, so flagged is declared before the table and outlives
    // it.
    t.setAfterPost([&](db::Table&) { ++flagged; });

    {
        db::Transaction outer(d);
        t.append();
        t.setValue(QStringLiteral("Name"), QStringLiteral("kept"));
        t.post();
        {
            // inner is never committed, so its destructor undoes "dropped" and the callback queued
            // for it, while "kept" and its callback stay with outer.
            db::Transaction inner(d);
            t.append();
            t.setValue(QStringLiteral("Name"), QStringLiteral("dropped"));
            t.post();
            EXPECT_EQ(flagged, 0) << "callbacks wait for the commit";
        } // inner rolls back
        outer.commit();
    }
    // Two posts were made but just one survived, so the count is 1 and not 2.
    EXPECT_EQ(flagged, 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM Items WHERE Name = 'kept'")).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM Items WHERE Name = 'dropped'")).toInt(), 0);

    {
        db::Transaction tx(d);
        t.append();
        t.setValue(QStringLiteral("Name"), QStringLiteral("gone"));
        t.post();
        d.exec(QStringLiteral("DELETE FROM Items WHERE Name = 'a'"));
        tx.rollback();
    }
    EXPECT_EQ(flagged, 1) << "a rolled-back command leaves no flag behind";
    // The three rows are "a", "b" and "kept": the rollback removed "gone" and brought back the
    // deleted "a".
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM Items")).toInt(), 3);
    EXPECT_FALSE(d.inTransaction());

    // Without a transaction the callback runs at once.
    t.refresh();
    t.first();
    t.edit();
    t.setValue(QStringLiteral("Count"), 5);
    t.post();
    EXPECT_EQ(flagged, 2);
}

// Two connections to one path use a single handle, and the file counts as open until both are
// closed.
TEST_F(DbTest, ConnectionsToOneFileShareTheHandle)
{
    const QString sample = makeSample();
    Database a = Database::open(sample, kPassword);
    QElapsedTimer timer;
    timer.start();
    Database b = Database::open(sample, kPassword);
    // Deriving a key from a password is slow by design, so a second open that finishes within 20
    // ms points to reuse of the first handle. The limit is wall-clock time, so a heavily loaded
    // machine can affect it.
    EXPECT_LT(timer.elapsed(), 20) << "a second connection to an open file needs no key derivation";
    EXPECT_EQ(a.handle(), b.handle());
    a.exec(QStringLiteral("INSERT INTO Items (Name) VALUES ('shared')"));
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT count(*) FROM Items WHERE Name = 'shared'")).toInt(), 1);
    EXPECT_TRUE(Database::isFileOpen(sample));
    EXPECT_THROW(Database::create(sample, kPassword), db::Error) << "an open file is never replaced";
    a.close();
    EXPECT_TRUE(Database::isFileOpen(sample));
    b.close();
    EXPECT_FALSE(Database::isFileOpen(sample)) << "the file is free once the last connection closes";
    EXPECT_NO_THROW(Database::create(sample, kPassword));
}

// A new database must not inherit anything from the old file: neither its tables nor the journal
// lying beside it.
TEST_F(DbTest, CreateReplacesFileAndStaleJournal)
{
    makeSample();
    // SQLite looks for a rollback journal under the database path plus "-journal". One left from
    // the old file would be taken as belonging to the new one.
    QFile journal(path() + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("stale");
    journal.close();
    Database d = Database::create(path(), kPassword);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-journal")));
    EXPECT_TRUE(d.tables().isEmpty());
    d.close();
    // The open fails on a file of 0 bytes, as the first test shows, so create() has to write
    // something even when no table follows.
    EXPECT_NO_THROW(Database::open(path(), kPassword)) << "a new file is a database even before it has a table";
}

TEST_F(DbTest, CompactAndReopenWithTheNewKey)
{
    Database d = Database::open(makeSample(), kPassword);
    // These rows leave Count NULL, so the delete below removes exactly these 200 and keeps "a" and
    // "b". The file has grown by then, which gives the size comparison something to measure.
    for (int i = 0; i < 200; ++i)
        d.insert(QStringLiteral("Items"), {QStringLiteral("Name")}, {QStringLiteral("row %1").arg(i)});
    d.exec(QStringLiteral("DELETE FROM Items WHERE Count IS NULL"));
    d.compactTo(path(QStringLiteral("c.db")), QStringLiteral("529164zk"));
    // The copy has its own key, so the key of the source must not open it.
    EXPECT_THROW(Database::open(path(QStringLiteral("c.db")), kPassword), db::Error);
    Database c = Database::open(path(QStringLiteral("c.db")), QStringLiteral("529164zk"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT group_concat(Name) FROM Items")).toString(), QStringLiteral("a,b"));
    EXPECT_LE(QFileInfo(path(QStringLiteral("c.db"))).size(), QFileInfo(path()).size());

    c.rekey(QStringLiteral("fresh"));
    // Closing first makes the next open use the key on the file itself instead of joining a handle
    // that is already unlocked.
    c.close();
    EXPECT_NO_THROW(Database::open(path(QStringLiteral("c.db")), QStringLiteral("fresh")));
}

// Runs in memory, since the rules for creating, dropping and recreating tables don't depend on a
// file.
TEST_F(DbTest, CreateAndDropTables)
{
    Database d = Database::memory();
    d.createTable(QStringLiteral("A"), {{QStringLiteral("x"), ColumnType::AutoInc}});
    d.createTable(QStringLiteral("B"), {{QStringLiteral("y"), ColumnType::Text, 20}});
    EXPECT_EQ(d.tables(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_THROW(d.createTable(QStringLiteral("A"), {{QStringLiteral("x"), ColumnType::Integer}}), db::Error);
    d.dropTable(QStringLiteral("A"));
    EXPECT_FALSE(d.hasTable(QStringLiteral("A")));
    d.createTable(QStringLiteral("A"), {{QStringLiteral("x"), ColumnType::AutoInc}, {QStringLiteral("v"), ColumnType::Integer}});
    d.insert(QStringLiteral("A"), {QStringLiteral("v")}, {1});
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT x FROM A")).toInt(), 1) << "a dropped table's counter starts over";
    // The temporary table object and its open() are both inside the macro, so this accepts the
    // error from either one.
    EXPECT_THROW(db::Table(d, QStringLiteral("Missing")).open(), db::Error);
}

// First part: openUntouched() must read the sample while a foreign journal lies beside it, and
// leave both files as they are. Second part: a statement made to fail must leave the rows and the
// handle usable.
TEST_F(DbTest, UntouchedOpenReadsTheFileAsItLiesAndTheFaultSwitch)
{
    makeSample();
    // A hot journal of another file beside it: an ordinary open would roll it into this one.
    const QString other = path(QStringLiteral("other.db"));
    QByteArray journal;
    {
        Database d = Database::create(other, kPassword);
        d.exec(QStringLiteral("CREATE TABLE t (x TEXT)"));
        for (int i = 0; i < 100; ++i)
            d.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {QString(100, QLatin1Char('a'))});
        // The transaction is left open on purpose. The journal exists with content while the
        // update is uncommitted, so it has to be read here; the rollback at the end of the block
        // clears it away.
        db::Transaction tx(d);
        d.exec(QStringLiteral("UPDATE t SET x = 'b'"));
        QFile j(other + QStringLiteral("-journal"));
        ASSERT_TRUE(j.open(QIODevice::ReadOnly));
        journal = j.readAll();
    }
    QFile stale(path() + QStringLiteral("-journal"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(journal);
    stale.close();
    // The snapshot is taken with the journal already in place, so the later comparison covers just
    // what openUntouched() and its statements do.
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    {
        Database d = Database::openUntouched(path(), kPassword);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM Items")).toInt(), 2);
        // quick_check walks through the pages, so "ok" covers more of the file than the row count
        // above does.
        EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        EXPECT_THROW(d.exec(QStringLiteral("DELETE FROM Items")), db::Error) << "read only";
        // The handle isn't among the shared ones, so isFileOpen() stays false even while d is in
        // use.
        EXPECT_FALSE(Database::isFileOpen(path())) << "its handle is its own";
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes) << "nothing was rolled into the file";
    EXPECT_EQ(QFileInfo(path() + QStringLiteral("-journal")).size(), journal.size()) << "and its journal is still there";
    EXPECT_THROW(Database::openUntouched(path(), QStringLiteral("other key")), db::Error);

    // The fault switch: the statement after `after` fails once, then the handle works again.
    QFile::remove(path() + QStringLiteral("-journal"));
    Database d = Database::open(path(), kPassword);
    // With 1, one statement still passes and the one after it fails: SELECT 1 succeeds, then the
    // DELETE throws.
    d.failStatement(1);
    EXPECT_NO_THROW(d.scalar(QStringLiteral("SELECT 1")));
    try {
        d.exec(QStringLiteral("DELETE FROM Items"));
        ADD_FAILURE() << "the second statement should fail";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("database or disk is full")));
    }
    // Shows two things at once: the failed DELETE removed nothing, and the handle accepts
    // statements again.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM Items")).toInt(), 2);
}

// A table copied from a keyed file into memory: columns, every value kind and the row order
// as they were, a table of the same name replaced; a missing table leaves the target alone.
TEST_F(DbTest, CopyTableKeepsColumnsValuesAndRowOrder)
{
    Database file = Database::open(makeSample(), kPassword);
    const QByteArray blob("\x00\x01\xff", 3);
    // The doubled quotes are SQL escapes, so Notes holds single ones. Data is bound because it
    // starts with a zero byte. Together with the insert below, this gives one row with a value in
    // each column and one that is mostly NULL.
    file.exec(QStringLiteral("UPDATE Items SET Ratio = 2.5, Flag = 1, Notes = 'çok ''satır''', Data = ?, "
                             "Stamp = '2026-01-02T03:04:05' WHERE Name = 'b'"),
              {blob});
    // Removing the first row leaves a gap, so the source rows start at Id 2 and the copy can't
    // pass by simply renumbering from 1.
    file.exec(QStringLiteral("DELETE FROM Items WHERE Name = 'a'"));
    file.insert(QStringLiteral("Items"), {QStringLiteral("Name")}, {QStringLiteral("c")});
    Database memory = Database::memory();
    // A table of the same name with a different column shows that the copy replaces the definition
    // as well as the rows.
    memory.createTable(QStringLiteral("Items"), {{QStringLiteral("Old"), ColumnType::Integer}});
    memory.copyTable(file, QStringLiteral("Items"));
    EXPECT_EQ(memory.columns(QStringLiteral("Items")).size(), file.columns(QStringLiteral("Items")).size());
    const QString all = QStringLiteral("SELECT * FROM Items ORDER BY rowid");
    db::Query a(file, all), b(memory, all);
    a.open();
    b.open();
    // An ASSERT and not an EXPECT, because the loops below index both rows and a shorter result
    // would be read past its end.
    ASSERT_EQ(b.recordCount(), 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < a.rows()[r].size(); ++c)
            EXPECT_EQ(b.rows()[r].value(c), a.rows()[r].value(c)) << "row " << r << " column " << c;
    EXPECT_EQ(b.rows()[1].value(QStringLiteral("Name")).toString(), QStringLiteral("c"));
    EXPECT_EQ(b.rows()[0].value(QStringLiteral("Data")).toByteArray(), blob);
    EXPECT_THROW(memory.copyTable(file, QStringLiteral("Missing")), db::Error);
    // The failed copy must leave the earlier one intact, so the two rows are still there.
    EXPECT_EQ(memory.scalar(QStringLiteral("SELECT COUNT(*) FROM Items")).toInt(), 2);
}
