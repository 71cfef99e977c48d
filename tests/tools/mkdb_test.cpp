// The shipped-data files: the text format, the refusals, and what the build made of data/.

#include "TempHome.h"
#include "mkdb/DataFiles.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>

namespace {

// Creates the missing folders and replaces an earlier file of that name. The file is flushed and
// closed on return, so the code under test can read it at once. A failed ASSERT leaves only this
// helper, not the calling test.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class MkdbTest : public testsupport::HomeTest {};

} // namespace

TEST(MkdbCells, EscapesAndNull)
{
    // The doubled backslashes reach the parser as single ones, while \t is a real TAB. Five TABs
    // therefore make six cells, the third of them empty.
    const QVariantList cells = mkdb::splitCells(QStringLiteral("a\\tb\t\\N\t\tline\\nnext\tback\\\\slash\t\\x"));
    ASSERT_EQ(cells.size(), 6);
    EXPECT_EQ(cells[0].toString(), QStringLiteral("a\tb"));
    EXPECT_TRUE(cells[1].isNull());
    // An empty cell is an empty text; only \N gives null.
    EXPECT_FALSE(cells[2].isNull());
    EXPECT_EQ(cells[2].toString(), QString());
    EXPECT_EQ(cells[3].toString(), QStringLiteral("line\nnext"));
    EXPECT_EQ(cells[4].toString(), QStringLiteral("back\\slash"));
    EXPECT_EQ(cells[5].toString(), QStringLiteral("\\x")) << "an unknown escape stays as written";
}

TEST_F(MkdbTest, TableFileTypesRows)
{
    const QString file = home.file(QStringLiteral("cat/Sample.tsv"));
    // Placed beside the table file, because @file: names are looked up from the table's own
    // folder.
    write(home.file(QStringLiteral("cat/pic.bin")), QByteArray("\x01\x02", 2));
    // The first row leaves the AutoInc and Integer cells empty and takes its blob from a file. The
    // second has \N as text, an empty date, a hex blob and a negative number.
    write(file, "# comment\n"
                "Id:AutoInc\tName:Text(5)\tOn:Logical\tWhen:DateTime\tPic:Blob\tN:Integer\n"
                "\tabc\t1\t2026-12-21T10:00:00\t@file:pic.bin\t\n"
                "7\t\\N\tfalse\t\t@hex:ff00\t-3\n");
    const mkdb::TableData t = mkdb::readTableFile(file);
    EXPECT_EQ(t.name, QStringLiteral("Sample"));
    ASSERT_EQ(t.rows.size(), 2u);
    // Reading leaves the number open as null; writeTable below lets the database assign it.
    EXPECT_TRUE(t.rows[0][0].isNull()) << "an empty AutoInc cell takes the next number";
    EXPECT_EQ(t.rows[0][2].toInt(), 1);
    EXPECT_EQ(t.rows[0][4].toByteArray(), QByteArray("\x01\x02", 2));
    EXPECT_TRUE(t.rows[0][5].isNull());
    EXPECT_TRUE(t.rows[1][1].isNull());
    // The length is given because the zero byte would otherwise end the literal.
    EXPECT_EQ(t.rows[1][4].toByteArray(), QByteArray("\xff\x00", 2));

    db::Database d = db::Database::memory();
    mkdb::writeTable(d, t);
    db::Query q(d, QStringLiteral("SELECT Id, N FROM Sample ORDER BY rowid"));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    // The open number became 1 in the empty table, while the 7 from the file was kept.
    EXPECT_EQ(q.row().asInteger(QStringLiteral("Id")), 1);
    q.next();
    EXPECT_EQ(q.row().asInteger(QStringLiteral("Id")), 7);
}

TEST_F(MkdbTest, BadFilesAreRefusedWithFileAndLine)
{
    struct Case {
        const char* name;
        QByteArray text;
        const char* expected;
    } cases[] = {
        {"cell count", "A:Integer\tB:Integer\n1\n", "T.tsv:2"},
        {"not a number", "A:Integer\nx\n", "not a whole number"},
        {"unknown type", "A:Number\n1\n", "Unknown column type"},
        {"header", "A\n1\n", "not name:Type"},
        {"text too long", "A:Text(2)\nabc\n", "longer than 2"},
        {"duplicate column", "A:Integer\tA:Integer\n", "given twice"},
        {"no header", "# only a comment\n", "no header"},
        {"bad date", "A:DateTime\n21.12.2026\n", "not a date"},
    };
    for (const Case& c : cases) {
        // Adds the name of the case to a failure, since all cases share the same lines of code.
        SCOPED_TRACE(c.name);
        const QString file = home.file(QStringLiteral("bad/T.tsv"));
        write(file, c.text);
        try {
            mkdb::readTableFile(file);
            // Reached only when no exception was thrown, meaning the faulty file was read as
            // valid.
            ADD_FAILURE() << "accepted";
        } catch (const mkdb::DataError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.expected))) << e.what();
        }
    }
}

TEST_F(MkdbTest, DuplicateTextIdIsRefused)
{
    // A text line has five cells: the id, then caption and hint for language 1, then the same for
    // language 2.
    write(home.file(QStringLiteral("lang/texts-a.tsv")), "10\tbir\t\tone\t\n");
    write(home.file(QStringLiteral("lang/texts-b.tsv")), "# other file\n10\ton\t\tten\t\n");
    try {
        mkdb::readTextFolder(home.file(QStringLiteral("lang")));
        ADD_FAILURE() << "accepted";
    } catch (const mkdb::DataError& e) {
        const QString m = QString::fromUtf8(e.what());
        EXPECT_TRUE(m.contains(QLatin1String("texts-b.tsv:2")) && m.contains(QLatin1String("texts-a.tsv:1"))) << e.what();
    }
    // Replaces the second file, so the duplicate id is gone and the missing fifth cell is the only
    // fault left.
    write(home.file(QStringLiteral("lang/texts-b.tsv")), "11\ton bir\t\televen\n");
    EXPECT_THROW(mkdb::readTextFolder(home.file(QStringLiteral("lang"))), mkdb::DataError) << "four cells";
}

TEST_F(MkdbTest, BuildAllWritesKeyedFilesWithVersion)
{
    const QString data = home.file(QStringLiteral("data"));
    // The version 3 differs from the VerNo 5 written next, so a mix-up of the two sources would
    // show.
    write(data + QStringLiteral("/VERSION"), "3\n");
    write(data + QStringLiteral("/catalogue/GenelAyar.tsv"), "VerNo:Integer\tcrashstatus:Text(255)\n5\t0\n");
    write(data + QStringLiteral("/lang/texts-app.tsv"), "1\tBaşla\tipucu\tStart\thint\n");
    write(data + QStringLiteral("/lang/tables/GenelAyar.tsv"), "DefLng:Integer\n2\n");
    write(data + QStringLiteral("/lang/tables/Langlist.tsv"), "LangID:Integer\tLangName:Text(255)\n1\tTürkçe\n2\tEnglish\n");
    const QString out = home.file(QStringLiteral("out"));
    // The first key opens bsd.str, the second both language files.
    mkdb::buildAll(data, out, {QStringLiteral("cat"), QStringLiteral("prj")});

    db::Database bsd = db::Database::open(out + QStringLiteral("/bsd.str"), QStringLiteral("cat"));
    EXPECT_EQ(bsd.scalar(QStringLiteral("SELECT VerNo FROM GenelAyar")).toInt(), 5);
    EXPECT_EQ(bsd.scalar(QStringLiteral("SELECT Version FROM ShippedData")).toInt(), 3);
    db::Database lng = db::Database::open(out + QStringLiteral("/lng.qwe"), QStringLiteral("prj"));
    EXPECT_EQ(lng.scalar(QStringLiteral("SELECT Caption FROM Lang WHERE LabelID = 1 AND LangID = 1")).toString(), QStringLiteral("Başla"));
    EXPECT_EQ(lng.scalar(QStringLiteral("SELECT Hint FROM Lang WHERE LabelID = 1 AND LangID = 2")).toString(), QStringLiteral("hint"));
    // The lists are compared in order: Lang comes first, then the tables from lang/tables, and
    // ShippedData last.
    EXPECT_EQ(lng.tables(), (QStringList{QStringLiteral("Lang"), QStringLiteral("GenelAyar"), QStringLiteral("Langlist"), QStringLiteral("ShippedData")}));
    db::Database lng2 = db::Database::open(out + QStringLiteral("/lng2.qwe"), QStringLiteral("prj"));
    // The second language file gets neither the texts nor the language list.
    EXPECT_EQ(lng2.tables(), (QStringList{QStringLiteral("GenelAyar"), QStringLiteral("ShippedData")}));
    // The working name must be gone once the build has succeeded.
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/bsd.str.building")));
}

// What the build made of the repository's data/.
TEST(ShippedCatalogue, OperandAreasAndSettingsRow)
{
    db::Database bsd = db::Database::open(testsupport::shippedFolder() + QStringLiteral("/Database/bsd.str"),
                                          QStringLiteral("529164zk"));
    for (const char* t : {"kntks", "prmt", "KomutSections", "oprliste", "GenelAyar", "Projeliste", "ModulList",
                             "moduloperands", "rootc", "SLDB"})
        EXPECT_TRUE(bsd.hasTable(QLatin1String(t))) << t;

    db::Query q(bsd, QStringLiteral("SELECT * FROM oprliste ORDER BY rowid"));
    q.open();
    // The order is part of the check: the area at index i must have KEYID i + 1, so MI is 1, SI is
    // 9 and MW is 11.
    const char* areas[] = {"MI", "MF", "QP", "IP", "MB", "SB", "TM", "TV", "SI", "CN", "MW"};
    const int counts[] = {1024, 1024, 1024, 1024, 1024, 128, 128, 128, 256, 128, 512};
    // Fatal, since the loop below steps through exactly 11 rows and array entries.
    ASSERT_EQ(q.recordCount(), 11);
    int total = 0;
    for (int i = 0; i < 11; ++i, q.next()) {
        SCOPED_TRACE(areas[i]);
        EXPECT_EQ(q.row().asString(QStringLiteral("OPRAD")), QLatin1String(areas[i]));
        EXPECT_EQ(q.row().asInteger(QStringLiteral("KEYID")), i + 1);
        EXPECT_EQ(q.row().asInteger(QStringLiteral("ADET")), counts[i]);
        EXPECT_FALSE(q.row().asBool(QStringLiteral("SISTEMDEN")));
        EXPECT_TRUE(q.row().asString(QStringLiteral("COnkod")).endsWith(QLatin1Char('[')));
        EXPECT_EQ(q.row().asString(QStringLiteral("CSonkod")), QStringLiteral("]"));
        total += counts[i];
    }
    // Five areas of 1024 make 5120, three of 128 add 384, and 256, 128 and 512 bring the sum to
    // 6400.
    EXPECT_EQ(total, 6400);

    db::Query g(bsd, QStringLiteral("SELECT * FROM GenelAyar ORDER BY rowid"));
    g.open();
    ASSERT_GE(g.recordCount(), 1);
    // Only the presence of the columns is checked here, not their values.
    for (const char* c : {"ComPort", "VerNo", "VerString", "VerTarihString", "FirmwareNo", "newplcfirmware", "ShowHelp",
                          "statikip", "statikport", "crashstatus", "ModDate", "Model", "FirmwareLink"})
        EXPECT_TRUE(g.row().has(QLatin1String(c))) << c;
    EXPECT_GT(bsd.scalar(QStringLiteral("SELECT count(*) FROM Projeliste")).toInt(), 0);
}

// A @gen: name is looked up in the folder given as second argument, not beside the table as with
// @file:.
TEST_F(MkdbTest, GeneratedBlobsComeFromTheGeneratedFolder)
{
    write(home.file(QStringLiteral("gen/pictures/1.png")), QByteArray("PNGDATA"));
    const QString file = home.file(QStringLiteral("cat/SLDB.tsv"));
    write(file, "kid:Integer\tRsm:Blob\n1\t@gen:pictures/1.png\n");
    const mkdb::TableData t = mkdb::readTableFile(file, home.file(QStringLiteral("gen")));
    EXPECT_EQ(t.rows.at(0).at(1).toByteArray(), QByteArray("PNGDATA"));
    // The same file is refused when that folder is left out, so a build cannot silently lose its
    // pictures.
    EXPECT_THROW(mkdb::readTableFile(file), mkdb::DataError) << "no generated folder given";
}
