// The data module's row operations, the usage counters and the project-modified flag.

#include "ProjectFixture.h"
#include "core/NewProject.h"
#include "core/ProjectChecksum.h"

#include <functional>

namespace {

// Drives the data module dm on a freshly made project and reads the stored rows back with SQL. The
// fixture creates the project with three parameter templates for instruction 9050; the tests then
// add elements, fill their parameters, count operand use and edit network labels. YeniKyt returns
// the element id that ties an element row to its parameter rows, and DBParUpdate and
// kontakidusedset find their rows by that id. The last two tests check which operations raise
// state.projectModified and when a post of the project properties reaches the recent list.
QVariantList values(const db::Row& row)
{
    QVariantList v;
    for (int i = 0; i < row.size(); ++i)
        v << row.value(i);
    return v;
}

class RowOperationsTest : public testsupport::ProjectTest {
protected:
    void SetUp() override
    {
        testsupport::ProjectTest::SetUp();
        // Sorted by id the templates would read 30, 31, 32. The tests count on the stored order:
        // index 1 of parameters() is template 30 because it was given second here.
        addTemplates(9050, {31, 30, 32});   // stored order is not pid order
        const core::NewProjectResult r = core::YeniProjeYap(*dm, home.file("p/Test.vrp"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // project that was not created.
        ASSERT_TRUE(r.created) << r.error.toStdString();
    }

    // Takes USED from the first matching row by rowid, so a later duplicate of the same key is not
    // seen. Model "1" selects the operand row; rows of another model can share its OPR and ADRES.
    int used(const QString& opr, int adres, const QString& model = QStringLiteral("1"))
    {
        return count("SELECT USED FROM OPRDESCLISTE WHERE OPR = ? AND ADRES = ? AND CPUMODEL = ? ORDER BY rowid LIMIT 1",
                     {opr, adres, model});
    }

    // Parameter rows of an element in row order: "KeyprmtId Opr AdresStr Adres Oprid KPageNo".
    QStringList parameters(int kid)
    {
        // Without the ORDER BY, SQL promises no order, and the tests that pick a row by its index
        // could look at the wrong template.
        db::Query q(dm->D1, "SELECT * FROM KontakParList WHERE KeyKontId = ? ORDER BY rowid");
        q.open({kid});
        QStringList out;
        // NULL is spelled out so that an Oprid that was never assigned differs from one that is 0
        // or empty.
        for (const db::Row& r : q.rows())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(r.asString("KeyprmtId"), r.asString("Opr"), r.asString("AdresStr"), r.asString("Adres"),
                            r.isNull("Oprid") ? QStringLiteral("NULL") : r.asString("Oprid"), r.asString("KPageNo"));
        return out;
    }
};

TEST_F(RowOperationsTest, YeniKytAppendsTheElementAndOneParameterRowPerTemplate)
{
    // The arguments end up in KPageNo, KnetNo, KTipID, Kx and Ky, in that order, as the checks
    // below confirm.
    const int kid = dm->YeniKyt(1, 4, 9050, 104, 120);
    EXPECT_EQ(kid, 1);
    db::Query q(dm->D1, "SELECT * FROM KontakLayout WHERE KId = ?");
    q.open({kid});
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.rows().front().asInteger("KTipID"), 9050);
    EXPECT_EQ(q.rows().front().asInteger("Kx"), 104);
    EXPECT_EQ(q.rows().front().asInteger("Ky"), 120);
    EXPECT_EQ(q.rows().front().asInteger("KPageNo"), 1);
    EXPECT_EQ(q.rows().front().asInteger("KnetNo"), 4);
    EXPECT_EQ(parameters(kid), (QStringList{"31 ?? ?? 0 NULL 1", "30 ?? ?? 0 NULL 1", "32 ?? ?? 0 NULL 1"}));

    // An instruction without templates: the element only.
    const int bare = dm->YeniKyt(1, 0, 9077, 32, 18);
    EXPECT_EQ(bare, 2);
    EXPECT_TRUE(parameters(bare).isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM KontakParList"), 3);
}

TEST_F(RowOperationsTest, ElementIdsAreNeverReusedAndExplicitIdsAreKept)
{
    EXPECT_EQ(dm->YeniKyt(1, 0, 9077, 0, 0), 1);
    EXPECT_EQ(dm->YeniKyt(1, 0, 9077, 0, 0), 2);
    dm->KytSil(2);
    // The highest id, 2, was just deleted, so max(KId) + 1 over the remaining rows would hand out
    // 2 again. KytSil leaves parameter rows behind, and an element given the old id would find
    // them as its own.
    EXPECT_EQ(dm->YeniKyt(1, 0, 9077, 0, 0), 3);
    // Ids written as they are, as a project read back from a controller does.
    dm->D1.insert("KontakLayout", {"KId", "KTipID"}, {40, 77});
    // KId is not unique in the table: a second row with id 40 is accepted. The next generated id
    // goes past the highest one written, 40 + 1 = 41, and does not carry on from 3.
    dm->D1.insert("KontakLayout", {"KId", "KTipID"}, {40, 78});
    EXPECT_EQ(count("SELECT count(*) FROM KontakLayout WHERE KId = 40"), 2);
    EXPECT_EQ(dm->YeniKyt(1, 0, 9077, 0, 0), 41);
}

TEST_F(RowOperationsTest, KytSilAndKytUpdTouchOnlyTheElementRow)
{
    const int a = dm->YeniKyt(1, 0, 9050, 32, 18);
    const int b = dm->YeniKyt(1, 0, 9050, 104, 18);
    // The values after the id are page, network, instruction, x and y, the same order in which the
    // query below reads them.
    dm->KytUpd(b, 2, 7, 51, 176, 120);
    db::Query q(dm->D1, "SELECT KPageNo, KnetNo, KTipID, Kx, Ky FROM KontakLayout WHERE KId = ?");
    q.open({b});
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(values(q.rows().front()), (QVariantList{2, 7, 51, 176, 120}));
    dm->KytSil(a);
    EXPECT_EQ(count("SELECT count(*) FROM KontakLayout"), 1);
    EXPECT_EQ(parameters(a).size(), 3);   // the caller removes them
}

TEST_F(RowOperationsTest, DBParUpdateStoresTheOperandAndItsNumber)
{
    const int kid = dm->YeniKyt(1, 0, 9050, 32, 18);
    // Adres is the text read as one whole number, sign included. Anything left over makes it 0, so
    // "12a" does not give 12 and "1.5" does not give 1; 99999999999 is too large for a 32-bit int
    // and gives 0 too. The text is stored as typed, so an Adres of 0 alone does not tell a real 0
    // from text that is no number.
    const struct {
        const char* text;
        int adres;
    } cases[] = {{"12", 12}, {"-3", -3}, {"??", 0}, {"1.5", 0}, {"", 0}, {"12a", 0}, {"99999999999", 0}};
    for (const auto& c : cases) {
        dm->DBParUpdate(kid, 30, c.text, "MI", 1);
        EXPECT_EQ(parameters(kid).at(1), QStringLiteral("30 MI %1 %2 1 1").arg(QLatin1String(c.text)).arg(c.adres))
            << c.text;
    }
    EXPECT_EQ(parameters(kid).at(0), "31 ?? ?? 0 NULL 1");
    EXPECT_EQ(parameters(kid).at(2), "32 ?? ?? 0 NULL 1");
}

TEST_F(RowOperationsTest, UsedsetCountsOnTheOperandRowOnly)
{
    // A module settings row on the same operand, ahead of it in row order, keeps its slot
    // number in USED; a second operand row with the same key comes later.
    dm->D1.exec("DELETE FROM OPRDESCLISTE WHERE OPR = 'MI' AND ADRES = 12");
    // The first row has model 2 and USED 3, the next is the operand row, the last its duplicate. A
    // count that matched OPR and ADRES alone would disturb the 3, and one not limited to a single
    // row would change both model 1 rows.
    dm->D1.insert("OPRDESCLISTE", {"CPUMODEL", "OPR", "ADRES", "USED"}, {"2", "MI", 12, 3});
    dm->D1.insert("OPRDESCLISTE", {"CPUMODEL", "OPR", "ADRES", "USED"}, {"1", "MI", 12, 0});
    dm->D1.insert("OPRDESCLISTE", {"CPUMODEL", "OPR", "ADRES", "USED"}, {"1", "MI", 12, 0});
    // The steps share one counter, so their order matters: mode 1 adds one and mode 0 takes one
    // off, giving 1, 2, 1, 0 and then 0 again. The later add brings it back to 1, and the
    // constants, unfilled or malformed addresses and the lower-case "mi" after it must leave that
    // 1 alone.
    const struct {
        const char* opr;
        const char* adres;
        int mode;
        int after;   // USED of the operand row MI 12
    } steps[] = {
        {"MI", "12", 1, 1}, {"MI", "12", 1, 2}, {"MI", "12", 0, 1}, {"MI", "12", 0, 0},
        {"MI", "12", 0, 0},   // never below 0
        {"MI", "12", 2, 0},   // other modes change nothing
        {"MI", "12", 1, 1},  {"#", "12", 1, 1},  {"??", "12", 1, 1}, {"MI", "??", 1, 1}, {"", "12", 1, 1},
        {"MI", "", 1, 1},    {"MI", "1.5", 1, 1}, {"MI", "x", 1, 1}, {"mi", "12", 1, 1},
    };
    state.projectModified = false;
    for (const auto& s : steps) {
        dm->usedset(s.opr, s.adres, s.mode);
        EXPECT_EQ(used("MI", 12), s.after) << s.opr << " " << s.adres << " mode " << s.mode;
    }
    EXPECT_EQ(used("MI", 12, "2"), 3);
    EXPECT_EQ(count("SELECT USED FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND OPR = 'MI' AND ADRES = 12 "
                    "ORDER BY rowid DESC LIMIT 1"),
              0);
    // The sum covers all model 1 rows, so a refused step that had counted on some other operand
    // would show here.
    EXPECT_EQ(count("SELECT sum(USED) FROM OPRDESCLISTE WHERE CPUMODEL = '1'"), 1);
    EXPECT_FALSE(state.projectModified);
}

TEST_F(RowOperationsTest, KontakidusedsetCountsEveryValidParameterOfTheElement)
{
    const int kid = dm->YeniKyt(1, 0, 9050, 32, 18);
    dm->DBParUpdate(kid, 31, "12", "MI", 1);
    dm->DBParUpdate(kid, 30, "5", "#", 999);   // a constant
    // template 32 stays "??"
    const int other = dm->YeniKyt(1, 0, 9050, 104, 18);
    dm->DBParUpdate(other, 31, "12", "MI", 1);

    // Of the three parameters only MI 12 counts: "#" marks a constant and the third is unfilled.
    // The sum over the table is therefore 1.
    dm->kontakidusedset(kid, 1);
    EXPECT_EQ(used("MI", 12), 1);
    EXPECT_EQ(used("MI", 5), 0);
    EXPECT_EQ(count("SELECT sum(USED) FROM OPRDESCLISTE"), 1);
    dm->kontakidusedset(other, 1);
    EXPECT_EQ(used("MI", 12), 2);
    dm->kontakidusedset(kid, 0);
    // Nothing records which element was counted: 2 - 1 - 1 = 0, so the second removal of kid takes
    // away the use added for other. Callers have to pair each add with one removal.
    dm->kontakidusedset(kid, 0);
    EXPECT_EQ(used("MI", 12), 0);
}

TEST_F(RowOperationsTest, NetworkLabels)
{
    const int id = dm->DBNetworkekle(204, 1, 1, "Pumps");
    EXPECT_EQ(id, 2);   // the first label of the new project is 1
    EXPECT_EQ(count("SELECT count(*) FROM NetworkList WHERE NetID = ? AND NetNotes IS NULL AND NetHeight = 204", {id}), 1);

    dm->DBNetWorkUpdate(id, 3, -1, "Valves", "note");   // -1 keeps the height
    db::Query q(dm->D1, "SELECT NetLayerNo, NetHeight, NetCaption, NetNotes FROM NetworkList WHERE NetID = ?");
    q.open({id});
    EXPECT_EQ(values(q.rows().front()), (QVariantList{3, 204, "Valves", "note"}));
    // A height other than -1 replaces the stored one, here 204 by 306, and an empty note
    // overwrites the earlier "note" instead of being skipped.
    dm->DBNetWorkUpdate(id, 3, 306, "Valves", "");
    q.open({id});
    EXPECT_EQ(values(q.rows().front()), (QVariantList{3, 306, "Valves", ""}));
    // The first label is untouched.
    EXPECT_EQ(dm->D1.scalar("SELECT NetCaption FROM NetworkList WHERE NetID = 1").toString(), "Program start");
}

TEST_F(RowOperationsTest, ModifiedFlagRules)
{
    const int kid = dm->YeniKyt(1, 0, 9050, 32, 18);
    dm->DBParUpdate(kid, 31, "12", "MI", 1);
    // The cases below share one project and run in order. KytSil gets an element of its own, so
    // kid is still there for the later cases.
    const int doomed = dm->YeniKyt(1, 0, 9077, 0, 0);
    // Writes to elements, parameters, labels, subprograms and operands raise the flag. Usage
    // counts, project properties, checksums, updates that match no row and work that is rolled
    // back do not.
    const struct {
        const char* name;
        std::function<void()> run;
        bool sets;
    } cases[] = {
        {"DBParUpdate", [&] { dm->DBParUpdate(kid, 30, "4", "MB", 5); }, true},
        {"DBNetWorkUpdate", [&] { dm->DBNetWorkUpdate(1, 1, -1, "Start", ""); }, true},
        {"DBNetworkekle", [&] { dm->DBNetworkekle(102, 1, 1, "Label"); }, true},
        {"YeniKyt", [&] { dm->YeniKyt(1, 0, 9050, 104, 18); }, true},
        {"KytUpd", [&] { dm->KytUpd(kid, 1, 0, 50, 176, 18); }, true},
        {"KytSil", [&] { dm->KytSil(doomed); }, true},
        {"element table post",
         [&] {
             // The elements were written by YeniKyt and not through this table object, so it is
             // refreshed before it moves to a row and edits it.
             dm->ABST_Layout.refresh();
             dm->ABST_Layout.first();
             dm->ABST_Layout.edit();
             dm->ABST_Layout.setValue("Kx", 248);
             dm->ABST_Layout.post();
         },
         true},
        {"subprogram table post",
         [&] {
             dm->ABST_Layers.append();
             dm->ABST_Layers.setValue("LayerAd", "Second");
             dm->ABST_Layers.setValue("Layerindex", 1);
             dm->ABST_Layers.post();
         },
         true},
        {"operand table post", [&] { dm->ABSQ_OPRDescListeAfterPost(); }, true},
        {"usedset", [&] { dm->usedset("MI", "12", 1); }, false},
        {"kontakidusedset", [&] { dm->kontakidusedset(kid, 1); }, false},
        {"project properties post",
         [&] {
             dm->ABST_ProjeTablo.open();
             dm->ABST_ProjeTablo.edit();
             dm->ABST_ProjeTablo.setValue("Projead", "Renamed");
             dm->ABST_ProjeTablo.post();
         },
         false},
        {"checksum read", [&] { core::ProjeChekSumVer(dm->D1); }, false},
        {"checksum store", [&] { core::ProjeChekSumKaydet(dm->D1, "0A1B2C3D"); }, false},
        {"key matching no row", [&] { dm->DBParUpdate(4711, 1, "1", "MI", 1); dm->KytUpd(4711, 1, 0, 1, 0, 0); }, false},
        {"rolled back",
         [&] {
             // DBNetworkekle raises the flag when its row stays, as an earlier case shows. After a
             // rollback the flag has to be down along with the row.
             db::Transaction tx(dm->D1);
             dm->DBNetworkekle(102, 1, 1, "Undone");
             tx.rollback();
         },
         false},
    };
    for (const auto& c : cases) {
        // Cleared before each case, or one that expects false would see the flag raised by the
        // case before it.
        state.projectModified = false;
        c.run();
        EXPECT_EQ(state.projectModified, c.sets) << c.name;
    }
    EXPECT_EQ(count("SELECT count(*) FROM NetworkList WHERE NetCaption = 'Undone'"), 0);
}

TEST_F(RowOperationsTest, ProjectPropertiesPostUpdatesTheRecentListRowOfTheProject)
{
    {
        // This handle goes out of scope before the data module writes to the same table.
        db::Database c = catalogue();
        c.exec("UPDATE Projeliste SET Path = ?, ProjeAd = 'a' WHERE No = 1", {"/p/Pump.vrp"});
        c.exec("UPDATE Projeliste SET Path = ?, ProjeAd = 'b' WHERE No = 2", {"/p/pump.vrp"});
    }
    state.projectPath = "/p/Pump.vrp";
    int rebuilt = 0;
    // Counts the notifications: one post gives one call, although three fields changed.
    dm->recentListChanged = [&] { ++rebuilt; };
    const QDateTime revised(QDate(2024, 6, 1), QTime(8, 0, 0));
    dm->ABST_ProjeTablo.open();
    dm->ABST_ProjeTablo.edit();
    dm->ABST_ProjeTablo.setValue("Projead", "Pump station");
    dm->ABST_ProjeTablo.setValue("Yazan", "Ayşe");
    dm->ABST_ProjeTablo.setValue("SonRevizyonTarih", revised);
    dm->ABST_ProjeTablo.post();
    EXPECT_EQ(rebuilt, 1);
    db::Query q(dm->s1, "SELECT No, ProjeAd, Yazan, RevTarih FROM Projeliste WHERE No IN (1, 2) ORDER BY No");
    q.open();
    EXPECT_EQ(q.rows().at(0).asString("ProjeAd"), "Pump station");
    EXPECT_EQ(q.rows().at(0).asString("Yazan"), "Ayşe");
    EXPECT_EQ(q.rows().at(0).asDateTime("RevTarih"), revised);
    // Another file on this system, although its name differs only in case.
    EXPECT_EQ(q.rows().at(1).asString("ProjeAd"), "b");

    // A project that is not in the list changes nothing.
    state.projectPath = "/p/Other.vrp";
    dm->ABST_ProjeTablo.edit();
    dm->ABST_ProjeTablo.setValue("Projead", "Other");
    dm->ABST_ProjeTablo.post();
    EXPECT_EQ(rebuilt, 1);
}

} // namespace
