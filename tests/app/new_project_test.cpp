// A new project's database: tables, operand rows, properties row, first subprogram.

#include "ProjectFixture.h"
#include "app/TForm1.h"
#include "core/NewProject.h"
#include "core/ProjectSchema.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/settings/SettingKeys.h"

#include <QFile>

namespace {

// Builds new project databases in the working copy and reads the rows back with SQL. Most tests
// call create(), which runs core::YeniProjeYap with a fixed time; the last two go through TForm1
// to cover its prompts and the shared state. Operand rows come from the catalogue's oprliste
// table, so a test that changes the catalogue must do so before creating. Creation fills the
// operand rows, the properties row, a watch tab and a first subprogram with its label, and calls
// the editor hooks along the way.
class NewProjectTest : public testsupport::ProjectTest {
protected:
    // The file name without its suffix becomes Projead, here "Pump station" with its space kept.
    QString projectFile() const { return home.file(QStringLiteral("projects/Pump station.vrp")); }

    // The default is a set of empty hooks, so creation has to complete with no editor attached.
    core::NewProjectResult create(const core::NewProjectEditorHooks& hooks = {})
    {
        return core::YeniProjeYap(*dm, projectFile(), hooks, kNow);
    }

    // Operand types authored for a test, replacing the shipped ones.
    void setOperandTypes(const QList<std::tuple<QString, int, bool, int>>& rows)
    {
        db::Database c = catalogue();
        // The shipped types go first, so the rows passed in are the whole list. Their order
        // matters: they are inserted one by one, and the project lists its operands in the same
        // order.
        c.exec(QStringLiteral("DELETE FROM oprliste"));
        for (const auto& [opr, count, system, key] : rows)
            c.insert(QStringLiteral("oprliste"),
                     {QStringLiteral("CPUMODEL"), QStringLiteral("OPRAD"), QStringLiteral("ADET"), QStringLiteral("SISTEMDEN"),
                      QStringLiteral("KEYID")},
                     {QStringLiteral("1"), opr, count, system, key});
    }

    // Passed in place of the current time, so the date columns can be compared exactly.
    const QDateTime kNow = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0));
};

TEST_F(NewProjectTest, TablesAndColumnsInOrder)
{
    ASSERT_TRUE(create().created);
    db::Database project = db::Database::open(product.workingCopyPath(), QStringLiteral("korupe"));
    const QStringList expected = {
        "KontakLayout: KId KTipID Kx Ky KPageNo KnetNo",
        "KontakParList: KeyKontId KeyprmtId Opr Adres Oprid AdresStr KPageNo",
        "Layerlist: KeyID LayerInterrptNo Layerindex LayerAd",
        "NetworkList: NetID NetNo NetLayerNo NetCaption NetNotes NetHeight",
        "ProjeData: OlusturTarih Notlar Revizyon PassWord SonRevizyonTarih Projead Yazan NetBoy DistRevizyonNo UploadEnable",
        "OPRDESCLISTE: CPUMODEL OPR ADRES DESCRIPTION OPRID OPRTIPID USED POWERON MODULIDSRT",
        "WATCHLIST: WATHCKEY WATCHNAME",
        "WATCHOPRS: OPRKEY ADRES WATCHID",
        "MODULLER: MODULID SLOTNO",
    };
    // Each table becomes one line of the form "name: columns", so a single comparison catches a
    // missing, extra, renamed or reordered table or column.
    QStringList actual;
    for (const QString& table : project.tables()) {
        QStringList names;
        for (const db::Column& c : project.columns(table))
            names << c.name;
        actual << table + QStringLiteral(": ") + names.join(QLatin1Char(' '));
    }
    EXPECT_EQ(actual, expected);
}

TEST_F(NewProjectTest, ShippedOperandTypesGiveOneRowPerAddress)
{
    ASSERT_TRUE(create().created);
    // The order is part of the expectation, since the position gives the type key: MI is 1, IP is
    // 4 and MW is 11.
    const QList<std::pair<QString, int>> areas = {{"MI", 1024}, {"MF", 1024}, {"QP", 1024}, {"IP", 1024},
                                                  {"MB", 1024}, {"SB", 128},  {"TM", 128},  {"TV", 128},
                                                  {"SI", 256},  {"CN", 128},  {"MW", 512}};
    int total = 0;
    for (int i = 0; i < areas.size(); ++i) {
        const auto& [opr, n] = areas.at(i);
        const int key = i + 1;
        SCOPED_TRACE(opr.toStdString());
        // The count and the two limits belong together: addresses start at 0, so SI with 256 rows
        // runs from 0 to 255.
        EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE WHERE OPR = ? AND OPRTIPID = ? AND CPUMODEL = '1' "
                        "AND USED = 0 AND DESCRIPTION = ''",
                        {opr, key}),
                  n);
        EXPECT_EQ(count("SELECT min(ADRES) FROM OPRDESCLISTE WHERE OPR = ?", {opr}), 0);
        EXPECT_EQ(count("SELECT max(ADRES) FROM OPRDESCLISTE WHERE OPR = ?", {opr}), n - 1);
        total += n;
    }
    EXPECT_EQ(total, 6400);
    // Comparing with the unfiltered count shows that no rows exist outside the listed areas. Five
    // areas of 1024 give 5120, four of 128 give 512, and 256 and 512 bring the sum to 6400.
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE"), total);
    // Power-on value 10 on the input rows only.
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE WHERE POWERON = '10' AND OPRTIPID = 4"), 1024);
    // The same number without the type filter means that no other type has a power-on value.
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE WHERE POWERON IS NOT NULL"), 1024);
    // Rows numbered by the engine, in row order.
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE WHERE OPRID = rowid"), total);
    // MODULIDSRT joins the type key and the address with a dash, so key 11 and address 511 give
    // 11-511.
    EXPECT_EQ(dm->D1.scalar("SELECT MODULIDSRT FROM OPRDESCLISTE WHERE OPR = 'MW' AND ADRES = 511").toString(), "11-511");
}

TEST_F(NewProjectTest, AuthoredOperandTypes)
{
    // Each entry holds the name, row count, system flag and key. CC carries key 4 under another
    // name, which shows that the power-on value depends on the key and not on the text IP.
    setOperandTypes({{"AA", 0, false, 1}, {"BB", 5, true, 2}, {"CC", 3, false, 4}, {"DD", 1024, false, 12}});
    ASSERT_TRUE(create().created);
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE WHERE OPR = 'AA'"), 0);   // ADET 0
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE WHERE OPR = 'BB'"), 0);   // system area
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE WHERE OPR = 'CC' AND POWERON = '10'"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE WHERE OPR = 'DD' AND POWERON IS NULL"), 1024);
    EXPECT_EQ(dm->D1.scalar("SELECT MODULIDSRT FROM OPRDESCLISTE WHERE OPR = 'DD' AND ADRES = 1023").toString(), "12-1023");
    // Types in catalogue order, addresses ascending within each.
    db::Query q(dm->D1, "SELECT OPR, ADRES FROM OPRDESCLISTE ORDER BY rowid");
    q.open();
    // Only CC and DD produce rows, 3 + 1024 = 1027. Rows 0 to 2 are therefore CC, and row 3 is
    // address 0 of DD.
    ASSERT_EQ(q.recordCount(), 1027);
    EXPECT_EQ(q.rows().at(0).asString("OPR"), "CC");
    EXPECT_EQ(q.rows().at(2).asInteger("ADRES"), 2);
    EXPECT_EQ(q.rows().at(3).asString("OPR"), "DD");
    EXPECT_EQ(q.rows().at(3).asInteger("ADRES"), 0);
}

TEST_F(NewProjectTest, PropertiesWatchTabSubprogramAndLabel)
{
    // Must be set before create(), which copies it into the PassWord column of the new project.
    settings.setValue(platform::keys::kDefaultUploadPassword, "4711");
    // The state starts with values that a fresh project must not have, so the checks at the end
    // prove that creation resets them.
    state.projectModified = true;
    state.noFile = true;
    state.projectFormatRevision = 10;
    const core::NewProjectResult r = create();
    ASSERT_TRUE(r.created) << r.error.toStdString();

    db::Query p(dm->D1, "SELECT * FROM ProjeData");
    p.open();
    ASSERT_EQ(p.recordCount(), 1);
    const db::Row& row = p.rows().front();
    EXPECT_EQ(row.asDateTime("OlusturTarih"), kNow);
    EXPECT_EQ(row.asDateTime("SonRevizyonTarih"), kNow);
    EXPECT_EQ(row.asString("Projead"), "Pump station");
    EXPECT_EQ(row.asString("Revizyon"), "1");
    EXPECT_EQ(row.asInteger("NetBoy"), 1000);
    EXPECT_EQ(row.asString("PassWord"), "4711");
    EXPECT_EQ(row.asInteger("DistRevizyonNo"), 20);
    EXPECT_EQ(row.asInteger("UploadEnable"), 1);
    EXPECT_EQ(row.asString("Notlar"), "");
    EXPECT_EQ(row.asString("Yazan"), "");

    EXPECT_EQ(count("SELECT count(*) FROM WATCHLIST"), 1);
    EXPECT_EQ(dm->D1.scalar("SELECT WATCHNAME FROM WATCHLIST WHERE WATHCKEY = 1").toString(), "Link1");

    // The first subprogram is named by text 234.
    db::Query l(dm->D1, "SELECT * FROM Layerlist");
    l.open();
    ASSERT_EQ(l.recordCount(), 1);
    EXPECT_EQ(l.rows().front().asInteger("KeyID"), 1);
    // The result hands back the key of the Layerlist row, so a caller can find the first
    // subprogram without a query.
    EXPECT_EQ(r.firstKeyId, 1);
    EXPECT_EQ(l.rows().front().asInteger("Layerindex"), 0);
    EXPECT_FALSE(dm->textOf(core::TXT(234)).Caption.isEmpty());
    EXPECT_EQ(l.rows().front().asString("LayerAd"), dm->textOf(core::TXT(234)).Caption);
    EXPECT_TRUE(l.rows().front().isNull("LayerInterrptNo"));

    db::Query n(dm->D1, "SELECT * FROM NetworkList");
    n.open();
    ASSERT_EQ(n.recordCount(), 1);   // no checksum row yet
    const db::Row& label = n.rows().front();
    EXPECT_EQ(label.asString("NetCaption"), "Program start");
    EXPECT_EQ(label.asInteger("NetNo"), 1);
    // This is the same number as the subprogram's KeyID above, while Layerindex counts from 0.
    EXPECT_EQ(label.asInteger("NetLayerNo"), 1);
    EXPECT_EQ(label.asInteger("NetHeight"), 0);
    EXPECT_TRUE(label.isNull("NetNotes"));

    for (const char* empty : {"KontakLayout", "KontakParList", "WATCHOPRS", "MODULLER"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(empty))), 0) << empty;

    EXPECT_EQ(state.projectPath, projectFile());
    EXPECT_FALSE(state.projectModified);
    EXPECT_FALSE(state.noFile);
    EXPECT_FALSE(state.newProject);
    EXPECT_EQ(state.projectFormatRevision, 20);
    // The project file itself is written by the first save only.
    EXPECT_FALSE(QFile::exists(projectFile()));
}

TEST_F(NewProjectTest, EmptyText234GivesNoSubprogram)
{
    {
        // The inner block closes this connection before the texts are read again.
        db::Database lng = db::Database::open(product.languagePath(), QStringLiteral("korupe"));
        lng.exec("UPDATE Lang SET Caption = '' WHERE LabelID = 234");
    }
    dm->connectStartup();   // the current-language query rereads the texts
    const core::NewProjectResult r = create();
    ASSERT_TRUE(r.created);
    // -1 means that no subprogram was made. That is not a failure: created stays true and the
    // properties row is still written, but the label is left out together with the subprogram.
    EXPECT_EQ(r.firstKeyId, -1);
    EXPECT_EQ(count("SELECT count(*) FROM Layerlist"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM NetworkList"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ProjeData"), 1);
}

TEST_F(NewProjectTest, EditorHooksRunInTheirPlace)
{
    QStringList calls;
    core::NewProjectEditorHooks hooks;
    // The hook counts rows at the moment it runs, which fixes its place: all 6400 operand rows
    // exist, but the properties row and the power-on values do not yet.
    hooks.operandFilterAndLoad = [&] {
        calls << QStringLiteral("load: operands %1, properties %2, powered %3")
                     .arg(count("SELECT count(*) FROM OPRDESCLISTE"))
                     .arg(count("SELECT count(*) FROM ProjeData"))
                     .arg(count("SELECT count(*) FROM OPRDESCLISTE WHERE POWERON IS NOT NULL"));
    };
    hooks.createFirstLayer = [&] {
        calls << QStringLiteral("layer");
        return 0;
    };
    // Receives the keys of the stored rows, 1 and 1, and not the 0 that the layer hook returned.
    hooks.showFirstSubprogram = [&](int keyId, int netId) { calls << QStringLiteral("show %1 %2").arg(keyId).arg(netId); };
    ASSERT_TRUE(create(hooks).created);
    EXPECT_EQ(calls, (QStringList{"load: operands 6400, properties 0, powered 0", "layer", "show 1 1"}));
}

TEST_F(NewProjectTest, ReplacesAnExistingWorkingCopy)
{
    ASSERT_TRUE(create().created);
    // Marks the old copy. If its rows survived the second creation, NetworkList would hold two
    // rows instead of one.
    dm->DBNetworkekle(102, 1, 1, "old label");
    // The connection is closed before a leftover journal is placed beside the database file.
    dm->disconnectWorkingCopy();
    // SQLite looks for a rollback journal under this name. One left from the old file does not
    // belong to the new database, so it has to go together with the old copy.
    QFile journal(product.workingCopyPath() + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("stale");
    journal.close();

    ASSERT_TRUE(create().created);
    EXPECT_EQ(count("SELECT count(*) FROM NetworkList"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE"), 6400);
    EXPECT_FALSE(QFile::exists(product.workingCopyPath() + QStringLiteral("-journal")));
}

TEST_F(NewProjectTest, CatalogueWithoutOperandTypesFailsWithTheDatabaseMessage)
{
    // Creation reads the operand types from this table, so it now fails in the middle with a
    // database error that names the table.
    catalogue().dropTable(QStringLiteral("oprliste"));
    platform::ScriptedPrompts prompts;
    // Turns any complaint from the scripted prompts into a test failure.
    prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    prompts.expectMessage(QStringLiteral("oprliste"), platform::Prompts::Icon::Error);
    // A recognisable old path, so the check below can tell that a failed creation leaves the
    // current project's path alone.
    state.projectPath = QStringLiteral("/old/project.vrp");
    TForm1 form(*dm, state, settings, prompts);
    EXPECT_FALSE(form.YeniProjeYap(projectFile()));
    // Zero left over means that the queued error message was really shown.
    EXPECT_EQ(prompts.remaining(), 0);
    EXPECT_EQ(state.projectPath, "/old/project.vrp");
    EXPECT_FALSE(state.newProject);
    // Nothing of the failed transaction is left.
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ProjeData"), 0);
}

TEST_F(NewProjectTest, WindowCreatesTheProject)
{
    platform::ScriptedPrompts prompts;
    prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    // Declared after the prompts it refers to, so the window is destroyed before them.
    TForm1 form(*dm, state, settings, prompts);
    EXPECT_EQ(form.objectName(), "Form1");
    // No message is queued, so a successful creation must not show one.
    EXPECT_TRUE(form.YeniProjeYap(projectFile()));
    EXPECT_EQ(count("SELECT count(*) FROM Layerlist"), 1);
}

} // namespace
