#pragma once
// Keyed files written with the right password by someone else: a project or subprogram
// file whose schema holds something the program never makes. Anyone can write such a file
// with the engine's shell; these do it through the database layer.

#include "core/ProjectFileCheck.h"
#include "core/ProjectSchema.h"
#include "platform/db/Database.h"

#include <QString>

#include <functional>
#include <vector>

namespace testsupport {

struct CraftedFile {
    const char* name;
    // Extra statements on a sound file of the kind; run with the schema writable.
    std::function<void(db::Database&)> craft;
    core::ProjectFileProblem problem;   // what the check finds
};

inline void writableSchema(db::Database& d, const QString& sql)
{
    d.exec(QStringLiteral("PRAGMA writable_schema = 1"));
    d.exec(sql);
    d.exec(QStringLiteral("PRAGMA writable_schema = 0"));
}

// The cases, for a project file and for a subprogram file alike.
inline std::vector<CraftedFile> craftedFiles()
{
    using P = core::ProjectFileProblem;
    return {
        {"trigger",
         [](db::Database& d) {
             d.exec(QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON KontakLayout BEGIN "
                                   "DELETE FROM KontakLayout WHERE rowid <> NEW.rowid; END"));
         },
         P::NotAProject},
        {"view", [](db::Database& d) { d.exec(QStringLiteral("CREATE VIEW everything AS SELECT * FROM KontakLayout")); },
         P::NotAProject},
        {"virtual table", [](db::Database& d) { d.exec(QStringLiteral("CREATE VIRTUAL TABLE words USING fts3(w)")); },
         P::NotAProject},
        {"extra table", [](db::Database& d) { d.exec(QStringLiteral("CREATE TABLE Extra (a INTEGER)")); }, P::NotAProject},
        {"index on another column",
         [](db::Database& d) {
             d.exec(QStringLiteral("DROP INDEX ix_KontakLayout_KId"));
             d.exec(QStringLiteral("CREATE INDEX ix_KontakLayout_KId ON KontakLayout (Kx)"));
         },
         P::NotAProject},
        {"partial index under the program's name",
         [](db::Database& d) {
             d.exec(QStringLiteral("DROP INDEX ix_KontakLayout_KId"));
             d.exec(QStringLiteral("CREATE INDEX ix_KontakLayout_KId ON KontakLayout (KId) WHERE KId > 0"));
         },
         P::NotAProject},
        {"table with a constraint of its own",
         [](db::Database& d) {
             writableSchema(d, QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE \"KontakParList\" "
                                              "(\"KeyKontId\" INTEGER DEFAULT (zeroblob(100000000)), \"KeyprmtId\" INTEGER, "
                                              "\"Opr\" VARCHAR(255), \"Adres\" INTEGER, \"Oprid\" INTEGER, "
                                              "\"AdresStr\" VARCHAR(255), \"KPageNo\" INTEGER)' WHERE name = 'KontakParList'"));
         },
         P::NotAProject},
        {"create table as select",
         [](db::Database& d) {
             writableSchema(d, QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE KontakLayout AS SELECT 1 AS KId' "
                                              "WHERE name = 'KontakLayout'"));
         },
         P::Damaged},
        {"schema row that does not parse",
         [](db::Database& d) {
             writableSchema(d, QStringLiteral("INSERT INTO sqlite_master VALUES ('table', 'Broken', 'Broken', 0, "
                                              "'CREATE TABLE Broken (')"));
         },
         P::Damaged},
        {"table of ours under a name in other letters",
         [](db::Database& d) {
             writableSchema(d, QStringLiteral("UPDATE sqlite_master SET name = 'kontaklayout', tbl_name = 'kontaklayout', "
                                              "sql = replace(sql, '\"KontakLayout\"', '\"kontaklayout\"') "
                                              "WHERE name = 'KontakLayout'"));
         },
         P::NotAProject},
        {"table of ours with a column more",
         [](db::Database& d) { d.exec(QStringLiteral("ALTER TABLE KontakLayout ADD COLUMN Extra BLOB")); },
         P::NotAProject},
        {"table of ours twice, in other letters",
         [](db::Database& d) {
             writableSchema(d, QStringLiteral("INSERT INTO sqlite_master SELECT type, 'KONTAKLAYOUT', 'KONTAKLAYOUT', rootpage, "
                                              "replace(sql, '\"KontakLayout\"', '\"KONTAKLAYOUT\"') FROM sqlite_master "
                                              "WHERE name = 'KontakLayout'"));
         },
         P::Damaged},
        {"index that no longer matches its table",
         [](db::Database& d) {
             // Each of the two lookup indexes now names the other's pages.
             const int a = d.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'ix_KontakLayout_KId'")).toInt();
             const int b =
                 d.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'ix_KontakParList_KeyKontId'")).toInt();
             writableSchema(d, QStringLiteral("UPDATE sqlite_master SET rootpage = CASE name WHEN 'ix_KontakLayout_KId' THEN %1 "
                                              "ELSE %2 END WHERE name IN ('ix_KontakLayout_KId', 'ix_KontakParList_KeyKontId')")
                                   .arg(b)
                                   .arg(a));
         },
         P::Damaged},
    };
}

// A sound file of the kind with a few rows, keyed with `password`, then crafted.
inline void writeCraftedFile(const QString& path, const QString& password, core::FileKind kind, const CraftedFile& c)
{
    {
        db::Database d = db::Database::create(path, password);
        if (kind == core::FileKind::Project)
            core::schema::createProjectTables(d);
        else
            core::schema::createSubprogramFileTables(d);
        for (int i = 0; i < 20; ++i) {
            d.exec(QStringLiteral("INSERT INTO KontakLayout (KTipID, Kx, Ky, KPageNo, KnetNo) VALUES (2, ?, 18, 1, 0)"),
                   {32 + 72 * (i % 9)});
            d.exec(QStringLiteral("INSERT INTO KontakParList (KeyKontId, KeyprmtId, Opr, Adres, Oprid, AdresStr, KPageNo) "
                                  "VALUES (?, 1, 'MI', ?, 7, ?, 1)"),
                   {1000 + i, i, QString::number(i)});
        }
        if (c.craft)
            c.craft(d);
    }
}

} // namespace testsupport
