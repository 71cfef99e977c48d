// Older project files brought to the current columns: each old column set alone and
// together, and files that cannot be upgraded.

#include "ProjectFixture.h"
#include "app/TForm1.h"
#include "core/ProjectSchema.h"
#include "core/ProjectUpgrade.h"
#include "platform/prompts/ScriptedPrompts.h"

namespace {

using core::schema::projectTables;

struct OldFile {
    QStringList missingColumns;   // "Table.Column"
    QString missingTable;
    int distRevizyonNo = 10;      // stored when the column exists
    int uploadEnable = 0;
};

class ProjectUpgradeTest : public testsupport::ProjectTest {
protected:
    // A working copy with the old column set, a properties row, two elements with
    // parameter rows, an orphan parameter row and a message-variable row.
    void writeOldFile(const OldFile& old)
    {
        {
            db::Database d = db::Database::create(product.workingCopyPath(), QStringLiteral("korupe"));
            for (const core::schema::TableDef& t : projectTables()) {
                if (t.name == old.missingTable)
                    continue;
                QList<db::Column> columns;
                for (const db::Column& c : t.columns)
                    if (!old.missingColumns.contains(t.name + QLatin1Char('.') + c.name))
                        columns << c;
                d.createTable(t.name, columns);
            }
            auto insert = [&](const QString& table, const QStringList& names, const QVariantList& values) {
                if (!d.hasTable(table))
                    return;
                QStringList n;
                QVariantList v;
                for (int i = 0; i < names.size(); ++i)
                    if (d.hasColumn(table, names.at(i))) {
                        n << names.at(i);
                        v << values.at(i);
                    }
                d.insert(table, n, v);
            };
            insert("ProjeData", {"Projead", "NetBoy", "DistRevizyonNo", "UploadEnable"},
                   {"old", 1000, old.distRevizyonNo, old.uploadEnable});
            insert("KontakLayout", {"KId", "KTipID", "KPageNo"}, {5, 1, 1});
            insert("KontakLayout", {"KId", "KTipID", "KPageNo"}, {7, 1, 2});
            const QStringList par = {"KeyKontId", "KeyprmtId", "Opr", "Adres", "AdresStr", "KPageNo"};
            insert("KontakParList", par, {5, 1, "MI", 12, "12", 77});
            insert("KontakParList", par, {5, 2, "MB", 3, "3", 77});
            insert("KontakParList", par, {7, 1, "QP", 1023, "1023", 77});
            insert("KontakParList", par, {9, 1, "MI", 4, "4", 77});         // its element is gone
            insert("KontakParList", par, {99999, 0, "MI", 7, "7", 5001});   // a message variable
        }
        dm->connectWorkingCopy();
        dm->connectProjectPreview();
    }

    // Every table with its columns and rows, to tell whether anything changed.
    QStringList dump()
    {
        QStringList lines;
        for (const QString& t : dm->D1.tables()) {
            QStringList names;
            for (const db::Column& c : dm->D1.columns(t))
                names << c.name;
            lines << t + QStringLiteral(": ") + names.join(QLatin1Char(' '));
            db::Query q(dm->D1, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
            q.open();
            for (const db::Row& r : q.rows()) {
                QStringList values;
                for (int i = 0; i < r.size(); ++i)
                    values << (r.value(i).isNull() ? QStringLiteral("NULL") : r.value(i).toString());
                lines << QStringLiteral("  ") + values.join(QLatin1Char('|'));
            }
        }
        return lines;
    }

    // KPageNo and AdresStr of the parameter rows in row order, "KPageNo/AdresStr".
    QStringList parameterColumns()
    {
        db::Query q(dm->D1, "SELECT KPageNo, AdresStr FROM KontakParList ORDER BY rowid");
        q.open();
        QStringList out;
        for (const db::Row& r : q.rows())
            out << (r.isNull("KPageNo") ? QStringLiteral("NULL") : r.asString("KPageNo")) + QLatin1Char('/') +
                       (r.isNull("AdresStr") ? QStringLiteral("NULL") : r.asString("AdresStr"));
        return out;
    }

    void closeAll()
    {
        dm->disconnectWorkingCopy();
        dm->disconnectProjectPreview();
    }

    platform::ScriptedPrompts prompts;
};

TEST_F(ProjectUpgradeTest, ProjectPropertiesColumns)
{
    struct Case {
        const char* name;
        QStringList missing;
        int storedRevision;
        int storedUpload;
        int revision;
        int upload;
    };
    const Case cases[] = {
        // A file without a revision is older than revision 10: it keeps the older rules.
        {"both missing", {"ProjeData.DistRevizyonNo", "ProjeData.UploadEnable"}, 0, 0, 10, 1},
        {"revision missing", {"ProjeData.DistRevizyonNo"}, 0, 0, 10, 0},
        {"upload missing, revision 10 kept", {"ProjeData.UploadEnable"}, 10, 0, 10, 1},
        {"upload missing, revision 20 kept", {"ProjeData.UploadEnable"}, 20, 0, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeOldFile({c.missing, {}, c.storedRevision, c.storedUpload});
        ASSERT_TRUE(dm->prj_list.isOpen());
        TForm1 form(*dm, state, settings, prompts);
        ASSERT_TRUE(form.VersiyonDuzelt("1"));
        EXPECT_FALSE(dm->prj_list.isOpen());   // the preview is closed first
        db::Query q(dm->D1, "SELECT DistRevizyonNo, UploadEnable, Projead FROM ProjeData");
        q.open();
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.rows().front().asInteger("DistRevizyonNo"), c.revision);
        EXPECT_EQ(q.rows().front().asInteger("UploadEnable"), c.upload);
        EXPECT_EQ(q.rows().front().asString("Projead"), "old");
        // The parameter columns are not mode 1's business.
        EXPECT_EQ(parameterColumns(), (QStringList{"77/12", "77/3", "77/1023", "77/4", "5001/7"}));
        closeAll();
    }
}

TEST_F(ProjectUpgradeTest, ParameterColumns)
{
    struct Case {
        const char* name;
        QStringList missing;
        QStringList after;   // KPageNo/AdresStr of the parameter rows in row order
    };
    const Case cases[] = {
        // Rows get their element's page and the text of their address; rows whose element is
        // gone keep NULL.
        {"both missing", {"KontakParList.KPageNo", "KontakParList.AdresStr"},
         {"1/12", "1/3", "2/1023", "NULL/NULL", "NULL/NULL"}},
        {"page missing", {"KontakParList.KPageNo"}, {"1/12", "1/3", "2/1023", "NULL/4", "NULL/7"}},
        // A file that has the page column but lacks the address text upgrades as well.
        {"address text missing", {"KontakParList.AdresStr"}, {"77/12", "77/3", "77/1023", "77/NULL", "5001/NULL"}},
        {"nothing missing", {}, {"77/12", "77/3", "77/1023", "77/4", "5001/7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeOldFile({c.missing, {}});
        TForm1 form(*dm, state, settings, prompts);
        ASSERT_TRUE(form.VersiyonDuzelt("2"));
        EXPECT_EQ(parameterColumns(), c.after);
        EXPECT_EQ(dm->D1.columns("KontakParList").size(), 7);
        EXPECT_TRUE(dm->ABSQ_KonPars.isOpen());
        EXPECT_EQ(dm->ABSQ_KonPars.recordCount(), 5);
        EXPECT_TRUE(dm->prj_list.isOpen());
        closeAll();
    }
}

TEST_F(ProjectUpgradeTest, FilesThatCannotBeUpgradedStayAsTheyWere)
{
    struct Case {
        const char* name;
        OldFile file;
        QString mode;
    };
    const Case cases[] = {
        {"properties table missing", {{}, "ProjeData"}, "1"},
        {"parameter table missing", {{}, "KontakParList"}, "2"},
        // The columns are added before the elements are read; the missing element table
        // undoes them.
        {"element table missing", {{"KontakParList.KPageNo", "KontakParList.AdresStr"}, "KontakLayout"}, "2"},
    };
    prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeOldFile(c.file);
        const QStringList before = dump();
        {
            // Seen from the core: the reason, and nothing written.
            const core::UpgradeResult r = core::VersiyonDuzelt(dm->D1, c.mode);
            EXPECT_FALSE(r.ok);
            EXPECT_FALSE(r.error.isEmpty());
            EXPECT_TRUE(r.added.isEmpty());
            EXPECT_EQ(dump(), before);
        }
        // Seen from the window: text 607 and the working copy disconnected.
        prompts.expectMessage(dm->textOf(core::TXT(607)).Caption, platform::Prompts::Icon::Error);
        TForm1 form(*dm, state, settings, prompts);
        EXPECT_FALSE(form.VersiyonDuzelt(c.mode));
        EXPECT_EQ(prompts.remaining(), 0);
        EXPECT_FALSE(dm->D1.isOpen());
        dm->connectWorkingCopy();
        EXPECT_EQ(dump(), before);
        closeAll();
    }
}

TEST_F(ProjectUpgradeTest, OtherModesDoNothing)
{
    writeOldFile({{"ProjeData.UploadEnable", "KontakParList.AdresStr"}, {}});
    const QStringList before = dump();
    for (const char* mode : {"", "3", "12", " 1"}) {
        const core::UpgradeResult r = core::VersiyonDuzelt(*dm, mode);
        EXPECT_TRUE(r.ok) << mode;
        EXPECT_EQ(dump(), before) << mode;
    }
}

} // namespace
