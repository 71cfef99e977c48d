// The load of a project into the editor: shapes on their layers, boxes from templates and
// parameter rows, page height, end state, the upgrades of older files and a failed load.

#include "EditorFixture.h"

using ladder::TSCDDikBag;
using ladder::TSCDKontak;
using ladder::TSCDKontakShort;
using ladder::TSCDNetwork;

namespace {

class ProjectLoadTest : public testsupport::EditorTest {
protected:
    // Rebuilds a table without some of its columns, as an older file has it.
    void dropColumns(const QString& table, const QStringList& drop)
    {
        QStringList keep;
        for (const db::Column& c : dm->D1.columns(table))
            if (!drop.contains(c.name))
                keep << c.name;
        // CREATE TABLE AS copies rows and column names but no keys, defaults or indexes, so the
        // rebuilt table is plainer than the one it replaces. The rename frees the name old_copy
        // again, which lets the helper run for one table after another.
        dm->D1.exec(QStringLiteral("CREATE TABLE old_copy AS SELECT %1 FROM %2").arg(keep.join(QLatin1Char(',')), table));
        dm->D1.exec(QStringLiteral("DROP TABLE %1").arg(table));
        dm->D1.exec(QStringLiteral("ALTER TABLE old_copy RENAME TO %1").arg(table));
    }
};

} // namespace

TEST_F(ProjectLoadTest, EveryElementRowGetsItsShapeOnItsSubprogramsLayer)
{
    const int second = addSubprogramRow(QStringLiteral("Second"), 1);
    // kid is the instruction number; the key of the placed element is kept apart in kids. Empty
    // bounds mean that the position is not checked.
    struct Row {
        int key, kid, x, y;
        int type;   // 0: no shape
        canvas::Bounds bounds;
    };
    // Cells lie 72 apart across, from 32, and 102 apart down, from 18: a contact at 40,25 goes
    // back to 32,18. A contact is 70 wide and a box 140, so the box at 104 ends at 244. An x of -1
    // or 901 drops a contact and 901 drops a box, while a vertical link at 901 still gets its
    // shape.
    const std::vector<Row> rows = {
        {mainKey, 2, 40, 25, TSCDKontakShort::Type, {32, 18, 102, 118}},   // snapped onto its cell
        {mainKey, 4, 104, 120, TSCDKontak::Type, {104, 120, 244, 220}},
        {mainKey, 5, 102, 70, TSCDDikBag::Type, {102, 70, 104, 172}},
        {mainKey, 2, 901, 18, 0, {}},
        {mainKey, 2, -1, 18, 0, {}},
        {mainKey, 4, 901, 18, 0, {}},
        {mainKey, 5, 901, 70, TSCDDikBag::Type, {}},
        {mainKey, 67, 32, 222, 0, {}},    // hidden instruction
        {mainKey, 199, 32, 222, 0, {}},   // not in the catalogue
        {second, 2, 32, 18, TSCDKontakShort::Type, {32, 18, 102, 118}},
        {second, 4, 176, 18, TSCDKontak::Type, {176, 18, 316, 118}},
        {second, 5, 174, 70, TSCDDikBag::Type, {174, 70, 176, 172}},
        {9999, 2, 32, 18, 0, {}},         // of no subprogram
    };
    std::vector<int> kids;
    for (const Row& r : rows)
        kids.push_back(element(r.key, r.kid, r.x, r.y, 7));
    dm->D1.exec(QStringLiteral("UPDATE ProjeData SET NetBoy = 1500"));

    ASSERT_TRUE(reload());
    EXPECT_EQ(view.layerCount(), 3);
    EXPECT_EQ(layer(1)->keyId(), second);
    EXPECT_FALSE(layer(1)->isVisible());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const Row& r = rows[i];
        const int index = r.key == second ? 1 : 0;
        canvas::Shape* s = shapeOfKId(index, kids[i]);
        if (r.type == 0) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->type(), r.type);
        if (r.bounds.Right != 0)
            EXPECT_EQ(s->bounds(), r.bounds);
        if (const ladder::ElementShape* e = ladder::asElement(s)) {
            EXPECT_EQ(e->KTipID, r.kid);
            EXPECT_EQ(e->KnetNo, 7);
        } else {
            EXPECT_EQ(static_cast<TSCDDikBag*>(s)->KnetNo, 7);
        }
    }
    // Pictures and the catalogue's box kind.
    auto* contact = static_cast<TSCDKontakShort*>(shapeOfKId(0, kids[0]));
    EXPECT_EQ(contact->ResimNo, ladder::ImageLists::mapped(pictures.oneCellMap, 2));
    auto* box = static_cast<TSCDKontak*>(shapeOfKId(0, kids[1]));
    EXPECT_EQ(box->ResimNo, ladder::ImageLists::mapped(pictures.twoCellMap, 4));
    EXPECT_EQ(box->FB_tip, 0);
    EXPECT_EQ(editor->pageHeight(), 1500);
    EXPECT_EQ(editor->railOf(1)->Bottom(), 1500);
    // The total counts every element row, also those that get no shape: 13 rows give the show
    // entry at index 0, step 13 at index 13 and the hide last.
    EXPECT_EQ(progress.first(), QStringLiteral("show %1 %2").arg(text(243)).arg(rows.size()));
    EXPECT_EQ(progress.at(int(rows.size())), QStringLiteral("step %1").arg(rows.size()));
    EXPECT_EQ(progress.last(), QStringLiteral("hide"));
}

TEST_F(ProjectLoadTest, BoxesComeFromTemplatesAndParameterRows)
{
    const int box = element(mainKey, 4, 104, 18);
    dm->DBParUpdate(box, 3, QStringLiteral("12"), QStringLiteral("MI"), 1);
    // Thirteen digits do not fit a 32-bit integer, so the address must come through as text. Its
    // Aciklama stays empty, as checked below.
    dm->DBParUpdate(box, 4, QStringLiteral("1234567890123"), QStringLiteral("#"), 999);
    // The third box's parameter row is missing (a damaged file).
    dm->D1.exec(QStringLiteral("DELETE FROM KontakParList WHERE KeyKontId = ? AND KeyprmtId = 5"), {box});
    // This is 20 characters longer than what a box keeps: the load cuts the description at 100.
    dm->D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET DESCRIPTION = ? WHERE OPR = 'MI' AND ADRES = 12"),
                {QString(120, QLatin1Char('d'))});
    ASSERT_TRUE(reload());

    auto* b = static_cast<TSCDKontak*>(shapeOfKId(0, box));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->ParSayisi(), 3);
    // partip, left, top and OPS are not set by this test and come from the template; Opr, Oprid
    // and AdresStr come from the row updated above.
    const ladder::TKontakParametre& first = b->Parametreler[0];
    EXPECT_EQ(first.pid, 3);
    EXPECT_EQ(first.partip, 2);
    EXPECT_EQ(first.left, 88);
    EXPECT_EQ(first.top, 1);
    EXPECT_EQ(first.OPS, QStringLiteral("MI:MW:SI:TV:MF:"));
    EXPECT_EQ(first.aciklama_id, 2201);
    EXPECT_EQ(first.par_inout_tip, 1);
    EXPECT_EQ(first.Opr.str(), QStringLiteral("MI"));
    EXPECT_EQ(first.Oprid, 1);
    EXPECT_EQ(first.AdresStr.str(), QStringLiteral("12"));
    EXPECT_EQ(first.Aciklama.str(), QString(100, QLatin1Char('d')));
    EXPECT_FALSE(first.Secili);
    EXPECT_TRUE(first.LinkDeger.isEmpty());
    EXPECT_EQ(b->Parametreler[1].AdresStr.str(), QStringLiteral("1234567890123"));
    EXPECT_EQ(b->Parametreler[1].Aciklama.str(), QString());
    EXPECT_EQ(b->Parametreler[2].pid, 5);
    EXPECT_EQ(b->Parametreler[2].Opr.str(), QStringLiteral("??"));
    EXPECT_EQ(b->Parametreler[2].AdresStr.str(), QStringLiteral("??"));
    EXPECT_EQ(b->Parametreler[2].Oprid, 0);
}

TEST_F(ProjectLoadTest, DescriptionOfAnOperand)
{
    dm->D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET DESCRIPTION = 'Motor on' WHERE OPR = 'MB' AND ADRES = 12"));
    // Only plain digits count as an address, so a blank or a sign in front gives no text, and
    // neither does 99999999999, which is beyond 32 bits. The area with quotes has to be compared
    // as one value: pasted into the SQL it would turn into a condition that other rows meet as
    // well.
    struct Case {
        const char* area;
        const char* address;
        const char* expected;
    } cases[] = {
        {"MB", "12", "Motor on"}, {"MB", "??", ""},  {"MB", "12a", ""}, {"MB", " 12", ""},
        {"MB", "-12", ""},        {"MB", "", ""},    {"MI", "12", ""},  {"MB' OR '1'='1", "12", ""},
        {"MB", "99999999999", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor->DescVer(QLatin1String(c.area), QLatin1String(c.address)), QLatin1String(c.expected))
            << c.area << " " << c.address;
}

TEST_F(ProjectLoadTest, PageHeightIsAtLeastAThousand)
{
    // 1000 is the floor: 600 is raised to it and 1500 is kept. The empty QVariant binds NULL,
    // which gives 1000 too, so a project without a height still loads.
    struct Case {
        QVariant netBoy;
        int page;
    } cases[] = {{600, 1000}, {1500, 1500}, {1000, 1000}, {QVariant(), 1000}};
    for (const Case& c : cases) {
        dm->D1.exec(QStringLiteral("UPDATE ProjeData SET NetBoy = ?"), {c.netBoy});
        ASSERT_TRUE(reload());
        EXPECT_EQ(editor->pageHeight(), c.page) << c.netBoy.toString().toStdString();
        EXPECT_EQ(editor->railOf(0)->Bottom(), c.page);
    }
}

TEST_F(ProjectLoadTest, EndState)
{
    dm->D1.exec(QStringLiteral("UPDATE ProjeData SET DistRevizyonNo = 15, UploadEnable = 0"));
    element(mainKey, 2, 32, 18);
    // Each flag starts at the opposite of what the load must leave behind, or a load that does not
    // touch it would pass.
    state.projectModified = true;
    state.noFile = true;
    editor->awaitingParameters = true;
    view.setVerticalPosition(0);
    ASSERT_TRUE(reload());
    ASSERT_EQ(view.selectionCount(), 1);
    // The cursor is the only selected shape and the last in its layer, so it has to come after the
    // contact placed above.
    EXPECT_EQ(view.selectedShape(0), editor->AnaScroll);
    EXPECT_EQ(layer(0)->shapes().back(), editor->AnaScroll);
    EXPECT_FALSE(view.isUpdating());
    EXPECT_FALSE(editor->addingByCode);
    EXPECT_FALSE(editor->awaitingParameters);
    EXPECT_FALSE(state.projectModified);
    EXPECT_FALSE(state.noFile);
    EXPECT_EQ(state.projectFormatRevision, 15);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(uploadTicked, false);

    dm->D1.exec(QStringLiteral("UPDATE ProjeData SET UploadEnable = 1"));
    // The file still says 15, but a new project takes 20 instead. The load also clears the flag,
    // so it holds for one load.
    state.newProject = true;
    ASSERT_TRUE(reload());
    EXPECT_EQ(uploadTicked, true);
    EXPECT_EQ(state.projectFormatRevision, 20);
    EXPECT_FALSE(state.newProject);
}

TEST_F(ProjectLoadTest, AnEmptyProjectShowsRailsLabelsAndCursor)
{
    addSubprogramRow(QStringLiteral("Second"), 1);
    ASSERT_TRUE(reload());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(editor->railOf(i), nullptr);
        EXPECT_EQ(shapesOf<TSCDNetwork>(i).size(), 1u);
    }
    EXPECT_EQ(layer(0)->shapeCount(), 4);   // rail, rail bar, label, cursor
    // The extra layer is made without rail or label, and it has no entry in the tree, which lists
    // the two subprograms only.
    EXPECT_EQ(layer(2)->shapeCount(), 0);
    EXPECT_EQ(tree.topLevelItemCount(), 2);
}

TEST_F(ProjectLoadTest, OlderFilesAreUpgradedAndLoad)
{
    const int contact = element(mainKey, 2, 32, 18);
    dm->DBParUpdate(contact, 2, QStringLiteral("7"), QStringLiteral("MB"), 5);
    // Adres is the number column that stays when AdresStr is dropped; the upgrade has to fill the
    // new AdresStr from it.
    dm->D1.exec(QStringLiteral("UPDATE KontakParList SET Adres = 7"));
    // No element has the key 4242, so the upgrade finds no subprogram for this row: KPageNo must
    // stay NULL and the load must still succeed.
    dm->D1.exec(QStringLiteral("INSERT INTO KontakParList (KeyKontId, KeyprmtId, Opr, Adres) VALUES (4242, 2, 'MB', 3)"));
    dm->disconnectWorkingCopy();
    dm->connectWorkingCopy();
    dropColumns(QStringLiteral("ProjeData"), {QStringLiteral("DistRevizyonNo"), QStringLiteral("UploadEnable")});
    dropColumns(QStringLiteral("KontakParList"), {QStringLiteral("KPageNo"), QStringLiteral("AdresStr")});
    dm->disconnectWorkingCopy();
    dm->connectWorkingCopy();

    ASSERT_TRUE(reload());
    EXPECT_TRUE(dm->D1.hasColumn(QStringLiteral("ProjeData"), QStringLiteral("DistRevizyonNo")));
    EXPECT_TRUE(dm->D1.hasColumn(QStringLiteral("ProjeData"), QStringLiteral("UploadEnable")));
    EXPECT_EQ(count(QStringLiteral("SELECT KPageNo FROM KontakParList WHERE KeyKontId = ?"), {contact}), mainKey);
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT AdresStr FROM KontakParList WHERE KeyKontId = ?"), {contact}).toString(),
              QStringLiteral("7"));
    EXPECT_TRUE(dm->D1.scalar(QStringLiteral("SELECT KPageNo FROM KontakParList WHERE KeyKontId = 4242")).isNull());
    auto* c = static_cast<TSCDKontakShort*>(shapeOfKId(0, contact));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Parametreler[0].AdresStr.str(), QStringLiteral("7"));
    // A file without UploadEnable counts as having it switched on.
    EXPECT_EQ(uploadTicked, true);
}

TEST_F(ProjectLoadTest, AFileThatCannotBeLoadedShowsTheFailureAndLeavesNothingHalfBuilt)
{
    struct Case {
        const char* what;
        const char* statement;
    } cases[] = {
        {"no element table", "DROP TABLE KontakLayout"},
        {"no operand table", "DROP TABLE OPRDESCLISTE"},
        {"no parameter table", "DROP TABLE KontakParList"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed load closes the database, so the first case runs on the fixture's project and
        // each later one needs a new file. Its reload also shows that the editor recovers after a
        // failure.
        if (!dm->D1.isOpen()) {
            // A fresh project for the next case.
            core::NewProjectEditorHooks hooks;
            ASSERT_TRUE(core::YeniProjeYap(*dm, home.file(QStringLiteral("q.vrp")), hooks).created);
            ASSERT_TRUE(reload());
        }
        // There must be something to clear away, or the zero counts after the failed load would
        // mean nothing.
        ASSERT_GT(view.layerCount(), 0);
        dm->D1.exec(QLatin1String(c.statement));
        // The reload of a fresh project has already raised loads, so the counters start again
        // here.
        failures = 0;
        loads = 0;
        prompts.expectMessage(text(607), platform::Prompts::Icon::Error);
        EXPECT_FALSE(reload());
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(loads, 0);
        EXPECT_FALSE(dm->D1.isOpen());
        EXPECT_EQ(view.layerCount(), 0);
        EXPECT_EQ(tree.topLevelItemCount(), 0);
        // Left set, the pointer would refer to a shape of a layer that has been removed.
        EXPECT_EQ(editor->AnaScroll, nullptr);
        EXPECT_FALSE(editor->ready());
        EXPECT_FALSE(view.isUpdating());
        EXPECT_FALSE(editor->addingByCode);
        EXPECT_EQ(progress.last(), QStringLiteral("hide"));
        // The commands find no project and do nothing.
        editor->Act_Network_ekleExecute();
        // No check follows these calls: the test passes if none of them trips over the missing
        // layers and cursor.
        editor->Act_LayerSilExecute();
        editor->TreeView1MouseUp();
    }
}
