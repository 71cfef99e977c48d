// The check of files from outside in the checker program: what the program makes passes,
// anything else in a schema, a broken index, a crash or a check that runs too long refuses
// the file.

#include "CraftedFiles.h"
#include "TempHome.h"
#include "core/ProjectFileCheck.h"
#include "core/ProjectSchema.h"
#include "core/ShippedData.h"
#include "platform/db/Database.h"

#include <QFileInfo>

using core::FileKind;
using core::ProjectFileProblem;

namespace {

class ProjectFileCheckTest : public testsupport::HomeTest {
protected:
    const QString password = core::defaultPasswordFor(core::KeyKind::Project);
};

const char* kindName(FileKind kind) { return kind == FileKind::Project ? "project" : "subprogram file"; }

} // namespace

TEST_F(ProjectFileCheckTest, WhatTheProgramWritesPasses)
{
    ASSERT_TRUE(QFileInfo(core::fileCheckProgram()).isExecutable()) << core::fileCheckProgram().toStdString();
    for (const FileKind kind : {FileKind::Project, FileKind::Subprogram}) {
        SCOPED_TRACE(kindName(kind));
        const QString path = home.file(QStringLiteral("sound-%1").arg(int(kind)));
        testsupport::writeCraftedFile(path, password, kind, {"sound", {}, ProjectFileProblem::None});
        EXPECT_EQ(core::checkFileInChild(path, password, kind), ProjectFileProblem::None);
        EXPECT_EQ(core::checkProjectFile(path, password, kind), ProjectFileProblem::None);
    }
    // A project passes as a subprogram file (it holds both tables), not the other way round.
    const QString sub = home.file(QStringLiteral("sound-1"));
    EXPECT_EQ(core::checkFileInChild(sub, password, FileKind::Project), ProjectFileProblem::NotAProject);
    EXPECT_EQ(core::checkFileInChild(home.file(QStringLiteral("sound-0")), password, FileKind::Subprogram),
              ProjectFileProblem::None);

    // The index the hardware window adds to an older project, in its own words.
    const QString rack = home.file(QStringLiteral("rack.vrp"));
    {
        db::Database d = db::Database::create(rack, password);
        core::schema::createProjectTables(d);
        d.exec(QStringLiteral("DROP INDEX ix_OPRDESCLISTE_OPR_USED"));
        d.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_OPRDESCLISTE_OPR_USED ON OPRDESCLISTE (OPR, USED)"));
    }
    EXPECT_EQ(core::checkFileInChild(rack, password, FileKind::Project), ProjectFileProblem::None);

    // An older project, before the upgrades added their columns, and one upgraded since.
    const QString old = home.file(QStringLiteral("old.vrp"));
    {
        db::Database d = db::Database::create(old, password);
        core::schema::createProjectTables(d);
        d.exec(QStringLiteral("PRAGMA writable_schema = 1"));
        for (const char* table : {"ProjeData", "KontakParList"}) {
            QList<db::Column> columns = core::schema::projectTable(QString::fromLatin1(table)).columns;
            columns.removeLast();
            columns.removeLast();
            d.exec(QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE name = ?"),
                   {db::createTableStatement(QString::fromLatin1(table), columns), QString::fromLatin1(table)});
        }
        d.exec(QStringLiteral("PRAGMA writable_schema = 0"));
    }
    EXPECT_EQ(core::checkFileInChild(old, password, FileKind::Project), ProjectFileProblem::None);
    {
        db::Database d = db::Database::open(old, password);
        d.addColumn(QStringLiteral("ProjeData"), QStringLiteral("UploadEnable"), db::ColumnType::Integer);
        d.addColumn(QStringLiteral("ProjeData"), QStringLiteral("DistRevizyonNo"), db::ColumnType::Integer);
        d.addColumn(QStringLiteral("KontakParList"), QStringLiteral("AdresStr"), db::ColumnType::Text, 255);
    }
    EXPECT_EQ(core::checkFileInChild(old, password, FileKind::Project), ProjectFileProblem::None);
}

TEST_F(ProjectFileCheckTest, CraftedFilesAreRefusedWithoutHarmToTheProgram)
{
    for (const FileKind kind : {FileKind::Project, FileKind::Subprogram}) {
        for (const testsupport::CraftedFile& c : testsupport::craftedFiles()) {
            SCOPED_TRACE(std::string(kindName(kind)) + ": " + c.name);
            const QString path = home.file(QStringLiteral("crafted-%1-%2").arg(int(kind)).arg(QString::fromLatin1(c.name)));
            testsupport::writeCraftedFile(path, password, kind, c);
            EXPECT_EQ(core::checkFileInChild(path, password, kind), c.problem);
        }
    }
    // Other keys, no file, a folder.
    const QString sound = home.file(QStringLiteral("sound.vrp"));
    testsupport::writeCraftedFile(sound, password, FileKind::Project, {"sound", {}, ProjectFileProblem::None});
    EXPECT_EQ(core::checkFileInChild(sound, QStringLiteral("another key"), FileKind::Project), ProjectFileProblem::NotAProject);
    EXPECT_EQ(core::checkFileInChild(home.file(QStringLiteral("missing")), password, FileKind::Project),
              ProjectFileProblem::Unreadable);
    EXPECT_EQ(core::checkFileInChild(home.path(), password, FileKind::Project), ProjectFileProblem::Unreadable);
}

TEST_F(ProjectFileCheckTest, ACheckThatRunsTooLongRefusesTheFile)
{
    const QString path = home.file(QStringLiteral("big.vrp"));
    {
        db::Database d = db::Database::create(path, password);
        core::schema::createProjectTables(d);
        db::Transaction tx(d);
        for (int i = 0; i < 20000; ++i)
            d.exec(QStringLiteral("INSERT INTO OPRDESCLISTE (OPR, ADRES, DESCRIPTION) VALUES ('MB', ?, ?)"),
                   {i, QString(100, QLatin1Char('d'))});
        tx.commit();
    }
    EXPECT_EQ(core::checkFileInChild(path, password, FileKind::Project, 1), ProjectFileProblem::Damaged);
    EXPECT_EQ(core::checkFileInChild(path, password, FileKind::Project), ProjectFileProblem::None);
}
