// Subprogram files on real files: what the export writes, what the import adds, the flags
// and counters after it, and files that add nothing.

#include "EditorFixture.h"
#include "core/OperandAreas.h"
#include "core/ProjectLifecycle.h"
#include "core/ProjectSchema.h"
#include "ladder/SubprogramExchange.h"
#include "platform/clock/Clock.h"

#include "CraftedFiles.h"
#include "core/VerifiedCopy.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTreeWidget>

#include <sys/stat.h>

using ladder::LadderEditor;
using ladder::SubprogramExchange;

namespace {

// The project commands' view of the editor, as the main window gives it.
class EditorLifecycleView : public core::LifecycleView {
public:
    // Keeps a reference, so the editor has to outlive this view.
    explicit EditorLifecycleView(LadderEditor& e) : editor(e) {}
    LadderEditor& editor;
    // Answers true whatever setProjectLoaded was told, so the commands treat the editor as holding
    // a project throughout.
    bool projectLoaded() const override { return true; }
    void setProjectLoaded(bool) override {}
    // This and clearEditor are the two callbacks that reach the editor; the others do nothing, as
    // these tests have no caption, recent list or progress display to update.
    bool loadProject() override { return editor.projeyukle(); }
    void clearEditor() override { editor.clear(); }
    void showFileLocation(const QString&) override {}
    void setCaption(const QString&) override {}
    void recentListChanged() override {}
    void enterRecent(const QString&) override {}
    void showProgress(const QString&) override {}
    void hideProgress() override {}
    void selectFirstSubprogram() override {}
    void showHardwareConfiguration() override {}
};

// Sets up a project with one contact in the main program and a subprogram "Pump" of three
// elements. The exchange works on the same database and editor as the tests and uses the lifecycle
// for its save step, so flags, files, rows and shapes can all be compared after a command.
class SubprogramExchangeTest : public testsupport::EditorTest {
protected:
    platform::FixedClock clock;
    // The view, the lifecycle and the exchange are declared in order of dependence. Members are
    // destroyed in reverse, so the exchange goes before the lifecycle it was built with, and the
    // lifecycle before its view and clock.
    std::unique_ptr<EditorLifecycleView> lifecycleView;
    std::unique_ptr<core::ProjectLifecycle> lifecycle;
    std::unique_ptr<SubprogramExchange> exchange;
    QString projectFile;
    int subKey = 0;
    // The KIds of Pump's elements in the order they were placed: the box, the contact, the e-mail.
    std::vector<int> subKIds;

    void SetUp() override
    {
        EditorTest::SetUp();
        lifecycleView = std::make_unique<EditorLifecycleView>(*editor);
        lifecycle = std::make_unique<core::ProjectLifecycle>(*dm, prompts, clock, *lifecycleView);
        exchange = std::make_unique<SubprogramExchange>(*dm, *editor, *lifecycle, prompts, *help);
        // Only the path is set here. The file does not exist until a save step writes it, which
        // lets the tests use its existence as proof of a save.
        projectFile = home.file(QStringLiteral("p.vrp"));
        state.projectPath = projectFile;

        // This contact and the box below both use MI 5, so its counter starts at 2.
        placed(mainKey, 2, 32, 18, {{"MI", "5"}});
        subKey = addSubprogramRow(QStringLiteral("Pump"), 1);
        subKIds.push_back(placed(subKey, 4, 32, 18, {{"MI", "5"}, {"MW", "7"}, {"#", "12"}}));
        subKIds.push_back(placed(subKey, 2, 176, 18, {{"MB", "3"}}));
        subKIds.push_back(placed(subKey, 72, 32, 426));   // e-mail: placeholder operands
        ASSERT_TRUE(reload());
        // Set after the reload, so that a test can see the save step of an export clear it.
        state.projectModified = true;
    }

    // An element with its operands and their counters, as the editor leaves it.
    int placed(int key, int kid, int x, int y, const std::vector<std::pair<const char*, const char*>>& operands = {})
    {
        const int KId = dm->YeniKyt(key, 0, kid, x, y);
        // Rows are taken in rowid order, the order in which they were stored, which is also the
        // order page() reads them in.
        db::Query q(dm->D1, QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ? ORDER BY rowid"));
        q.open({KId});
        // Operands beyond the last row are ignored, and rows beyond the last operand keep what
        // YeniKyt gave them.
        for (size_t i = 0; i < operands.size() && i < q.rows().size(); ++i) {
            const QString opr = QString::fromLatin1(operands[i].first);
            const QString adres = QString::fromLatin1(operands[i].second);
            // The lookup may give null for a name that is no operand area; the type id is then 0.
            // A "#" operand gets 999 without regard to the area.
            const core::OperandArea* area = core::operandArea(opr);
            dm->DBParUpdate(KId, q.rows()[i].asInteger(QStringLiteral("KeyprmtId")), adres, opr,
                            opr == QStringLiteral("#") ? 999 : (area ? area->typeId : 0));
            // Runs once per operand written, so an element placed without operands, such as the
            // e-mail, counts nothing.
            dm->usedset(opr, adres, 1);
        }
        // Puts MI 1023 straight into all parameter rows of the e-mail and leaves the counter
        // alone. The recount skips this instruction too, so MI 1023 has to stay at 0.
        if (kid == 72)
            dm->D1.exec(QStringLiteral("UPDATE KontakParList SET Opr = 'MI', AdresStr = '1023', Oprid = 7 WHERE KeyKontId = ?"),
                        {KId});
        return KId;
    }

    // Makes a tree node current, as the export takes its subprogram from there. Several nodes can
    // carry the same layer index, so the label flag decides between the label and the first node
    // of another kind.
    void selectNode(int layerIndex, bool label)
    {
        for (int i = 0; i < editor->nodeCount(); ++i) {
            QTreeWidgetItem* n = editor->nodeAt(i);
            const ladder::ZNodeData d = LadderEditor::nodeData(n);
            // Compares two truth values: with label true only a label matches, with label false
            // any kind but a label.
            if (d.index == layerIndex && (d.kind == ladder::ZNodeData::Label) == label) {
                tree.setCurrentItem(n);
                return;
            }
        }
        // FAIL ends this function only. The caller carries on, with the failure recorded.
        FAIL() << "no node";
    }

    // Runs a complete export that is expected to succeed. The path is returned as it was given,
    // without any suffix the command adds, so a caller that passes a bare name has to append
    // ".vsr" itself.
    QString exportTo(const QString& name, int layerIndex = 1, bool label = true)
    {
        const QString path = home.file(name);
        selectNode(layerIndex, label);
        // The answers are queued before the command runs, because it asks for them while it
        // executes.
        prompts.expectSaveFile(path, text(552));
        prompts.expectMessage(text(375));
        exchange->ACTExportExecute();
        return path;
    }

    // Runs a complete import that is expected to succeed: a file is chosen, the new subprogram is
    // named, and a closing message appears.
    void importFrom(const QString& path, const QString& name)
    {
        prompts.expectOpenFile(path, text(553));
        prompts.expectInput(QString(), name);
        prompts.expectMessage(text(376));
        exchange->ACTImportExecute();
    }

    // "KTipID Kx Ky KnetNo | KeyprmtId Opr AdresStr Oprid Adres ..." per element of a page.
    QStringList page(db::Database d, int key)
    {
        // Works on the project as well as on an exported file. The text leaves out KId, so a
        // subprogram and its imported copy compare equal although their elements have different
        // ids; rowid order makes the sequence of elements part of the comparison.
        db::Query els(d, QStringLiteral("SELECT KId, KTipID, Kx, Ky, KnetNo FROM KontakLayout WHERE KPageNo = ? ORDER BY rowid"));
        els.open({key});
        db::Query pars(d, QStringLiteral("SELECT KeyprmtId, Opr, AdresStr, Oprid, Adres, KPageNo FROM KontakParList "
                                         "WHERE KeyKontId = ? ORDER BY rowid"));
        QStringList out;
        for (const db::Row& r : els.rows()) {
            QString line = QStringLiteral("%1 %2 %3 %4 |").arg(r.asString(QStringLiteral("KTipID")), r.asString(QStringLiteral("Kx")),
                                                              r.asString(QStringLiteral("Ky")), r.asString(QStringLiteral("KnetNo")));
            pars.open({r.value(QStringLiteral("KId"))});
            for (const db::Row& p : pars.rows()) {
                // A parameter row names its page itself, apart from its element. Checking it here
                // means each page() call also catches rows that kept the page number of their
                // source.
                EXPECT_EQ(p.asInteger(QStringLiteral("KPageNo")), key);
                line += QStringLiteral(" %1:%2:%3:%4:%5").arg(p.asString(QStringLiteral("KeyprmtId")), p.asString(QStringLiteral("Opr")),
                                                               p.asString(QStringLiteral("AdresStr")), p.asString(QStringLiteral("Oprid")),
                                                               p.asString(QStringLiteral("Adres")));
            }
            out << line;
        }
        return out;
    }

    int used(const QString& opr, int adres)
    {
        return count(QStringLiteral("SELECT USED FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND OPR = ? AND ADRES = ?"), {opr, adres});
    }

    // Every operand row's counter equals the number of counted parameter rows that use it.
    void expectCountersRecounted()
    {
        // The subquery recounts the uses from the parameter rows, leaving out elements of
        // instructions 72 and 75. The address is cast to text to match AdresStr, so 5 meets '5',
        // and a null counter is read as 0. A row is listed if either number is above 0, which
        // shows a counter left too high as well as a use that was not counted.
        db::Query q(dm->D1, QStringLiteral(
            "SELECT o.OPR, o.ADRES, coalesce(o.USED, 0) AS USED, "
            "(SELECT count(*) FROM KontakParList p JOIN KontakLayout k ON k.KId = p.KeyKontId "
            " WHERE p.Opr = o.OPR AND p.AdresStr = CAST(o.ADRES AS TEXT) AND k.KTipID NOT IN (72, 75)) AS N "
            "FROM OPRDESCLISTE o WHERE o.CPUMODEL = '1' AND (coalesce(o.USED, 0) > 0 OR N > 0)"));
        q.open();
        // An empty result would let the loop pass without checking anything.
        EXPECT_GT(q.recordCount(), 0);
        for (const db::Row& r : q.rows())
            EXPECT_EQ(r.asInteger(QStringLiteral("USED")), r.asInteger(QStringLiteral("N")))
                << r.asString(QStringLiteral("OPR")).toStdString() << r.asInteger(QStringLiteral("ADRES"));
    }
};

} // namespace

TEST_F(SubprogramExchangeTest, ExportWritesOnlyTheTwoTablesWithTheRowsOfTheLabelsSubprogram)
{
    // Shares the base name with the export but not the suffix, so it shows whether the export
    // touches neighbouring files.
    QFile stray(home.file(QStringLiteral("pump.vs1")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("keep me");
    stray.close();

    const QString path = exportTo(QStringLiteral("pump"));   // the suffix is added
    ASSERT_EQ(path + QStringLiteral(".vsr"), home.file(QStringLiteral("pump.vsr")));
    // The file opens with the project's own password.
    db::Database file = db::Database::open(path + QStringLiteral(".vsr"), dm->projectPassword());
    EXPECT_EQ(file.tables(), (QStringList{QStringLiteral("KontakLayout"), QStringLiteral("KontakParList")}));
    EXPECT_EQ(file.columns(QStringLiteral("KontakLayout")).size(), dm->D1.columns(QStringLiteral("KontakLayout")).size());
    EXPECT_EQ(page(file, subKey), page(dm->D1, subKey));
    // IS NOT also counts rows whose page is null; with <> the comparison would give null and such
    // rows would be missed.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE KPageNo IS NOT ?"), {subKey}).toInt(), 0);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KPageNo IS NOT ?"), {subKey}).toInt(), 0);
    // The file keeps the KIds of the project in their stored order. New ids are given out by the
    // import.
    db::Query kids(file, QStringLiteral("SELECT KId FROM KontakLayout ORDER BY rowid"));
    kids.open();
    ASSERT_EQ(kids.recordCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(kids.rows()[size_t(i)].asInteger(QStringLiteral("KId")), subKIds[size_t(i)]);

    // The save step wrote and verified the project file; an unrelated file stays.
    EXPECT_TRUE(QFile::exists(projectFile));
    // The fixture set this flag, so the save step inside the export is what cleared it.
    EXPECT_FALSE(state.projectModified);
    ASSERT_TRUE(stray.open(QIODevice::ReadOnly));
    EXPECT_EQ(stray.readAll(), QByteArray("keep me"));
    // Looks for leftovers of the write with a dot before the name. Hidden is needed to list dot
    // files at all.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".pump")).size(), 0);
}

TEST_F(SubprogramExchangeTest, AnEmptySubprogramGivesTwoEmptyTablesAndAnExistingFileIsReplaced)
{
    const int empty = addSubprogramRow(QStringLiteral("Empty"), 2);
    ASSERT_TRUE(reload());
    // The first export writes Pump with its three elements and the second writes the empty
    // subprogram to the same path. Finding no rows afterwards shows that the file was replaced and
    // not added to.
    const QString first = exportTo(QStringLiteral("e.vsr"), 1, false);
    const QString path = exportTo(QStringLiteral("e.vsr"), 2, false);
    ASSERT_EQ(first, path);
    db::Database file = db::Database::open(path, dm->projectPassword());
    EXPECT_EQ(file.tables().size(), 2);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt(), 0);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM KontakParList")).toInt(), 0);
    EXPECT_GT(empty, 0);
}

TEST_F(SubprogramExchangeTest, ImportIntoTheSameProjectAddsFreshRowsAndLeavesTheSourceAlone)
{
    const QString path = exportTo(QStringLiteral("pump.vsr"));
    // Read from the project after the export, then compared with both the copy and the original,
    // so a change to either would show.
    const QStringList source = page(dm->D1, subKey);
    // The highest KId of the whole project, not just of the subprogram, since the imported
    // elements have to continue after it.
    const int maxKId = count(QStringLiteral("SELECT max(KId) FROM KontakLayout"));
    importFrom(path, QStringLiteral("Pump 2"));

    const int newKey = count(QStringLiteral("SELECT KeyID FROM Layerlist WHERE LayerAd = 'Pump 2'"));
    ASSERT_GT(newKey, subKey);
    // The main program and Pump hold indexes 0 and 1, so the import is appended at 2.
    EXPECT_EQ(count(QStringLiteral("SELECT Layerindex FROM Layerlist WHERE KeyID = ?"), {newKey}), 2);
    EXPECT_EQ(page(dm->D1, newKey), source);
    EXPECT_EQ(page(dm->D1, subKey), source);
    EXPECT_EQ(count(QStringLiteral("SELECT min(KId) FROM KontakLayout WHERE KPageNo = ?"), {newKey}), maxKId + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NetworkList WHERE NetLayerNo = ?"), {newKey}), 1);
    expectCountersRecounted();
    // One use each by the main program's contact, Pump's box and the imported box.
    EXPECT_EQ(used(QStringLiteral("MI"), 5), 3);
    EXPECT_EQ(used(QStringLiteral("MI"), 1023), 0);   // the e-mail's placeholder counts nothing
    // Reloaded: the new subprogram has its layer and its shapes.
    ASSERT_EQ(view.layerCount(), 4);
    EXPECT_EQ(layer(2)->keyId(), newKey);
    // The first imported element took the next free KId and is found on the new layer, so it was
    // drawn as well as stored.
    EXPECT_NE(shapeOfKId(2, maxKId + 1), nullptr);
    EXPECT_TRUE(state.projectModified);
    // The project has a file since the export's save step, and the import must not undo that.
    EXPECT_FALSE(state.noFile);
}

TEST_F(SubprogramExchangeTest, ImportIntoAnotherProjectAfterCrashRecoveryKeepsTheFlagsAndGrowsThePage)
{
    // Moves the e-mail far down the page, so that importing it needs a taller page than its own
    // row count would suggest.
    dm->D1.exec(QStringLiteral("UPDATE KontakLayout SET Ky = 2058 WHERE KId = ?"), {subKIds[2]});
    const QString path = exportTo(QStringLiteral("pump.vsr"));
    // Has to be read now: the working copy it comes from is replaced below, and only the exported
    // file carries the rows over.
    const QStringList source = page(dm->D1, subKey);

    // Connects the creation of a new project to this test's editor, which loads it, creates its
    // first layer and shows it.
    core::NewProjectEditorHooks hooks;
    hooks.operandFilterAndLoad = [this] { editor->projeyukle(); };
    hooks.createFirstLayer = [this] { return editor->createFirstLayer(); };
    hooks.showFirstSubprogram = [this](int key, int netId) { editor->showFirstSubprogram(key, netId); };
    // The shapes of the old project are removed before its database is disconnected and a new one
    // is made.
    editor->clear();
    dm->disconnectWorkingCopy();
    ASSERT_TRUE(core::YeniProjeYap(*dm, home.file(QStringLiteral("q.vrp")), hooks).created);
    // As after crash recovery: the working copy belongs to no file.
    state.projectPath.clear();
    state.noFile = true;
    state.projectModified = true;

    importFrom(path, QStringLiteral("Pump"));
    const int newKey = count(QStringLiteral("SELECT KeyID FROM Layerlist WHERE LayerAd = 'Pump'"));
    EXPECT_EQ(page(dm->D1, newKey), source);
    expectCountersRecounted();
    EXPECT_TRUE(state.projectModified);
    // Importing does not tie the working copy to a file. With a project that has one the flag
    // stays false, here it stays true.
    EXPECT_TRUE(state.noFile);
    // The lowest element starts at 2058 and 102 is added for its height, so the stored page height
    // becomes 2160.
    EXPECT_EQ(count(QStringLiteral("SELECT NetBoy FROM ProjeData")), 2058 + 102);
    EXPECT_GE(editor->pageHeight(), 2058 + 102);

    // The export's save step has no file to copy to; the export itself goes on.
    const QString again = exportTo(QStringLiteral("again.vsr"));
    EXPECT_TRUE(QFile::exists(again));
    // The exported file does not become the project's file.
    EXPECT_TRUE(state.noFile);
}

TEST_F(SubprogramExchangeTest, FilesThatAreNotSubprogramFilesAddNothing)
{
    // Has the right password but only one of the two tables. Each database is made in its own
    // block, so it is closed before the import reads it.
    const QString noPars = home.file(QStringLiteral("nopars.vsr"));
    {
        db::Database d = db::Database::create(noPars, dm->projectPassword());
        d.createTable(QStringLiteral("KontakLayout"), core::schema::projectTable(QStringLiteral("KontakLayout")).columns);
    }
    // Has both tables but another password. It is reported with the same problem as a file that is
    // no database.
    const QString wrongKey = home.file(QStringLiteral("wrongkey.vsr"));
    {
        db::Database d = db::Database::create(wrongKey, QStringLiteral("other"));
        core::schema::createSubprogramFileTables(d);
    }
    const QString foreign = home.file(QStringLiteral("foreign.vsr"));
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("This is not a database, only some text long enough to look like a page of one.\n");
    }
    const int layers = count(QStringLiteral("SELECT count(*) FROM Layerlist"));
    const int elements = count(QStringLiteral("SELECT count(*) FROM KontakLayout"));
    // A folder and a FIFO that exist are no files: neither is opened.
    const QString folder = home.file(QStringLiteral("folder.vsr"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = home.file(QStringLiteral("fifo.vsr"));
    // Opening a FIFO for reading normally waits for a writer, so an import that tried to open this
    // one would hang instead of failing a check.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // What can be read but has the wrong content is NotAProject. What is no regular file, or does
    // not exist, is Unreadable.
    const std::pair<QString, core::ProjectFileProblem> cases[] = {
        {noPars, core::ProjectFileProblem::NotAProject},   {wrongKey, core::ProjectFileProblem::NotAProject},
        {foreign, core::ProjectFileProblem::NotAProject},  {folder, core::ProjectFileProblem::Unreadable},
        {fifo, core::ProjectFileProblem::Unreadable},      {home.file(QStringLiteral("none.vsr")), core::ProjectFileProblem::Unreadable},
    };
    for (const auto& [path, problem] : cases) {
        SCOPED_TRACE(path.toStdString());
        prompts.expectOpenFile(path);
        prompts.expectMessage(QString(), platform::Prompts::Icon::Error);
        exchange->ACTImportExecute();
        // Compares the whole text with the one built for the same path and problem, so both have
        // to be right.
        EXPECT_EQ(prompts.shown().last(), core::cannotOpenMessage(dm->language, path, problem));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Layerlist")), layers) << path.toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout")), elements);
        EXPECT_EQ(view.layerCount(), 3);
    }
    EXPECT_TRUE(prompts.shown().filter(QStringLiteral("KontakParList")).isEmpty()) << "no engine text";

    // No name: nothing added either.
    const QString path = exportTo(QStringLiteral("pump.vsr"));
    prompts.expectOpenFile(path);
    // Stands for a name prompt that was dismissed. No closing message is queued, as the import
    // ends there.
    prompts.expectInput(QString(), std::nullopt);
    exchange->ACTImportExecute();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Layerlist")), layers);
}

TEST_F(SubprogramExchangeTest, ASaveStepThatDoesNotVerifyShows786AndWritesNoFile)
{
    // Replaces the copying by one that changes the middle byte and still reports success, so only
    // the verification can notice. An exclusive or with 0x55 changes any byte, and the length
    // stays the same.
    lifecycle->copyOptions.copyBytes = [](const QString& from, const QString& to) {
        QFile in(from), out(to);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        QByteArray bytes = in.readAll();
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
        return out.write(bytes) == bytes.size();
    };
    selectNode(1, false);
    // No file choice is queued: the export has to stop after the failed save step and not ask
    // where to write.
    prompts.expectMessage(text(786), platform::Prompts::Icon::Error);
    exchange->ACTExportExecute();
    // The damaged copy must not stay under the project's name, the flag must still mark the work
    // as unsaved, and the working database must be open again for further editing.
    EXPECT_FALSE(QFile::exists(projectFile));
    EXPECT_TRUE(state.projectModified);
    EXPECT_TRUE(dm->D1.isOpen());
    EXPECT_EQ(QDir(home.path()).entryList({QStringLiteral("*.vsr")}, QDir::Files).size(), 0);

    // Refused while the link runs, after the save step.
    lifecycle->copyOptions = {};
    // The default options bring the real copy back, so the refusal now comes from the link alone.
    state.onlineLink = true;
    prompts.expectMessage(text(515));
    exchange->ACTExportExecute();
    prompts.expectMessage(text(515));
    exchange->ACTImportExecute();
    state.onlineLink = false;
}

namespace {

// Every file of a folder by its digest.
QMap<QString, QString> digests(const QString& folder)
{
    // Keyed by file name, so comparing two maps finds added, removed and changed files alike.
    // Hidden files are listed too; subfolders are not entered.
    QMap<QString, QString> out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        out.insert(f.fileName(), core::MD5(f.filePath()));
    return out;
}

} // namespace

TEST_F(SubprogramExchangeTest, CraftedFilesAreRefusedWithTheOneMessageAndChangeNothing)
{
    const QString password = dm->projectPassword();
    const QString workingCopy = dm->product().workingCopyPath();
    const int layers = count(QStringLiteral("SELECT count(*) FROM Layerlist"));
    const int elements = count(QStringLiteral("SELECT count(*) FROM KontakLayout"));
    for (const testsupport::CraftedFile& c : testsupport::craftedFiles()) {
        SCOPED_TRACE(c.name);
        // Blanks in the case name become underscores to form the file name.
        const QString path = home.file(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".vsr");
        testsupport::writeCraftedFile(path, password, core::FileKind::Subprogram, c);
        // Both snapshots are taken after the crafted file is written and just before the import,
        // so a difference can only come from the import.
        const QMap<QString, QString> before = digests(home.path());
        const QMap<QString, QString> productBefore = digests(dm->product().databaseDir());
        prompts.expectOpenFile(path);
        prompts.expectMessage(QString(), platform::Prompts::Icon::Error);
        exchange->ACTImportExecute();
        EXPECT_EQ(prompts.shown().last(), core::cannotOpenMessage(dm->language, path, c.problem));
        EXPECT_EQ(digests(home.path()), before) << "the chosen file and its neighbours are only read";
        EXPECT_EQ(digests(dm->product().databaseDir()), productBefore) << "the working copy is unchanged";
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Layerlist")), layers);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout")), elements);
    }
    // The import's temporary entries start with a dot and may be folders, so both AllEntries and
    // Hidden are needed to find one left behind.
    EXPECT_TRUE(QDir(dm->product().databaseDir()).entryList({QStringLiteral(".import-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    // The work is there to reopen, whole.
    state.projectModified = false;
    // After all the refused files the project still opens with the same number of elements and the
    // same layers.
    lifecycle->Sonallanprojeyia1Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout")), elements);
    EXPECT_EQ(view.layerCount(), 2 + 1);
}

TEST_F(SubprogramExchangeTest, AJournalAndAWalBesideTheFileStayAsTheyAre)
{
    const QString path = exportTo(QStringLiteral("pump.vsr"));
    // What a program that was writing the file left beside it: a journal that looks hot and
    // a log, which a normal open would roll into the file or delete.
    QFile journal(path + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    // Both side files come to 4096 bytes: 8 + 4088 for the journal and 4 + 4092 for the log.
    journal.write(QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(4088, '\x01'));
    journal.close();
    QFile wal(path + QStringLiteral("-wal"));
    ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
    wal.write(QByteArray("\x37\x7f\x06\x82", 4) + QByteArray(4092, '\x02'));
    wal.close();
    // Taken once both side files are closed, so their contents are completely written.
    const QMap<QString, QString> before = digests(home.path());
    const int layers = count(QStringLiteral("SELECT count(*) FROM Layerlist"));
    // What an import stopped by a kill left in the product's folder goes with the next one.
    const QString stale = QDir(dm->product().databaseDir()).filePath(QStringLiteral(".import-a1B2c3"));
    ASSERT_TRUE(QDir().mkpath(stale));
    // Puts a file into the old folder, so clearing it away takes more than removing an empty
    // folder. The temporary QFile closes at the end of the statement.
    QFile(stale + QStringLiteral("/import.vsr")).open(QIODevice::WriteOnly);
    importFrom(path, QStringLiteral("Copy"));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Layerlist")), layers + 1) << "the file itself is read";
    EXPECT_EQ(digests(home.path()).value(QStringLiteral("pump.vsr")), before.value(QStringLiteral("pump.vsr")));
    EXPECT_EQ(digests(home.path()).value(QStringLiteral("pump.vsr-journal")), before.value(QStringLiteral("pump.vsr-journal")));
    EXPECT_EQ(digests(home.path()).value(QStringLiteral("pump.vsr-wal")), before.value(QStringLiteral("pump.vsr-wal")));
    // The three digests above would not reveal an extra file; the count does.
    EXPECT_EQ(before.size(), digests(home.path()).size());
}
