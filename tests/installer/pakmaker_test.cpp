#include "InstallerFixture.h"

#include "installer/pakmaker/PackageEditor.h"
#include "installer/pakmaker/PackageTableModel.h"
#include "installer/pakmaker/TForm1.h"
#include "installer/pakmaker/TfrmFiles.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>

#include <gtest/gtest.h>

using namespace installertest;

namespace {

// A button of the main window itself, not of the picker (both have a Button1 to Button3).
QPushButton* button(QWidget& window, const char* name)
{
    // findChildren also descends into dialogs owned by the window, so the button's own top-level
    // window decides which one is meant.
    for (QPushButton* b : window.findChildren<QPushButton*>(QLatin1String(name)))
        if (b->window() == &window)
            return b;
    ADD_FAILURE() << name;
    return nullptr;
}

// The editor folder pkg with data/a.txt, data/sub/b.txt, a hidden folder, a read-only file,
// a symbolic link and a named pipe.
class PakmakerTest : public ::testing::Test {
protected:
    // Runs before each test, so a test may change the tree or the package freely.
    void SetUp() override
    {
        pkg = account.path("pkg");
        writeFile(pkg + "/data/a.txt", "a", kPlain);
        writeFile(pkg + "/data/sub/b.txt", "b", kPlain);
        writeFile(pkg + "/data/.hidden/c.txt", "c", kPlain);
        writeFile(pkg + "/data/readonly.txt", "r", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        // The first path is the target and the second the link. Both links point into the same
        // tree, so following them would list a.txt and the contents of sub twice.
        QFile::link(pkg + "/data/a.txt", pkg + "/data/link.txt");
        QFile::link(pkg + "/data/sub", pkg + "/data/linkdir");
        ::mkfifo(QFile::encodeName(pkg + "/data/pipe").constData(), 0644);
        // Lies at the top of the package folder, outside data, so that a pick without a source
        // folder can be tested.
        writeFile(pkg + "/app", "app", kExecutable);
        writeFile(account.path("elsewhere/x.txt"), "x", kPlain);
        writeFile(pkg + "/icons/app.svg", "<svg/>", kPlain);
        // The temporary object is closed at once, which leaves an empty but valid package for the
        // window to open.
        installer::PackageDatabase::create(pkg + "/Davazov.vpk", kPassword).close();
        prompts = scriptedPrompts();
    }

    // The window keeps using the prompts of the fixture, so it must be destroyed before them; as a
    // local of the test it is.
    std::unique_ptr<pakmaker::TForm1> openWindow()
    {
        auto w = std::make_unique<pakmaker::TForm1>(pkg, kPassword, *prompts);
        w->show();
        prompts->expectOpenFile(pkg + "/Davazov.vpk", "Open");
        QTest::mouseClick(button(*w, "Button1"), Qt::LeftButton);
        return w;
    }

    // "Dosya ekle" with the picker driven by `drive`.
    void addWith(pakmaker::TForm1& w, std::function<void(pakmaker::TfrmFiles&)> drive)
    {
        // The runner is replaced on each call and is used while the click below is handled, so a
        // function may capture what lives in the calling test.
        w.setPickerRunner(std::move(drive));
        QTest::mouseClick(button(w, "Button2"), Qt::LeftButton);
    }

    // Gives one string per row in order of insertion, cells joined by "|". A null cell is written
    // as NULL to tell it from an empty text. Table and column names go into the SQL as they are,
    // so pass only fixed names.
    static QStringList rows(pakmaker::TForm1& w, const QString& table, const QStringList& columns)
    {
        db::Query q = w.package().database().query(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(", "), table));
        q.open();
        QStringList out;
        for (const db::Row& r : q.rows()) {
            QStringList cells;
            for (int i = 0; i < r.size(); ++i)
                cells << (r.value(i).isNull() ? QStringLiteral("NULL") : r.value(i).toString());
            out << cells.join("|");
        }
        return out;
    }

    TempAccount account;
    QString pkg;
    std::unique_ptr<platform::ScriptedPrompts> prompts;
};

TEST_F(PakmakerTest, DirdokListsFilesAndFoldersInPreOrderAndSkipsTheRest)
{
    pakmaker::ScanLists lists;
    // The folder passed in is not listed itself. Hidden, read-only and linked entries and the pipe
    // are left out, so of the tree only two files and one folder remain.
    pakmaker::dirdok(pkg + "/data/", "*", lists);
    EXPECT_EQ(lists.files, QStringList({pkg + "/data/a.txt", pkg + "/data/sub/b.txt"}));
    EXPECT_EQ(lists.folders, QStringList({pkg + "/data/sub"}));
}

TEST_F(PakmakerTest, AFolderPickAddsItsFilesAndFolders)
{
    auto w = openWindow();
    EXPECT_EQ(w->windowTitle(), "Setup Editor");
    addWith(*w, [this](pakmaker::TfrmFiles& f) {
        f.setFolder(pkg + "/data");
        f.setRoot(1);
        QTest::mouseClick(f.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    });
    const QStringList cols{"DosyaAd", "OrjPath", "HedefPath", "HedefLocation", "DilNo", "RunAtfinish", "OverWrite"};
    // OrjPath starts with "/" and counts from the package folder; HedefPath has no leading
    // separator and counts from the root. OverWrite is not filled in by the editor.
    EXPECT_EQ(rows(*w, "dosyalar", cols),
              QStringList({"a.txt|/data|data|1|0|0|NULL", "b.txt|/data/sub|data/sub|1|0|0|NULL"}));
    // The picked folder gets a row of its own, although the scan does not list it, and it comes
    // before its subfolder. The number is the length of the name: 4 for "data", 8 for "data/sub".
    EXPECT_EQ(rows(*w, "Dizinler", {"DizinAd", "TargetPath", "Uzunluk"}),
              QStringList({"data|1|4", "data/sub|1|8"}));
    EXPECT_EQ(w->model("dosyalar")->rowCount(), 2); // the grid shows the new rows
    EXPECT_EQ(w->model("Dizinler")->rowCount(), 2);
}

TEST_F(PakmakerTest, AFilePickCloseAndAPickOutsideTheFolder)
{
    auto w = openWindow();
    // Button2 takes the selected file, where Button1 takes the whole folder.
    addWith(*w, [](pakmaker::TfrmFiles& f) {
        f.setRoot(2);
        ASSERT_TRUE(f.selectFile("app"));
        QTest::mouseClick(f.findChild<QPushButton*>("Button2"), Qt::LeftButton);
    });
    // For a file at the top of the package folder the source path is an empty text, while the
    // target folder is null.
    EXPECT_EQ(rows(*w, "dosyalar", {"DosyaAd", "OrjPath", "HedefPath", "HedefLocation"}),
              QStringList({"app||NULL|2"}));

    // "Kapat" adds nothing, and the earlier choice is not added again.
    addWith(*w, [](pakmaker::TfrmFiles& f) {
        EXPECT_TRUE(f.result().empty());
        QTest::mouseClick(f.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    });
    EXPECT_EQ(rows(*w, "dosyalar", {"DosyaAd"}).size(), 1);

    // A folder that only shares the editor folder's name as a prefix is outside as well.
    writeFile(account.path("pkg2/y.txt"), "y", kPlain);
    for (const QString& outside : {account.path("elsewhere"), account.path("pkg2")}) {
        // One message is queued per pass, because each refused pick shows its own.
        prompts->expectMessage("is not inside the editor folder");
        addWith(*w, [outside](pakmaker::TfrmFiles& f) {
            f.setFolder(outside);
            QTest::mouseClick(f.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        });
    }
    // Nothing left over proves that both refusals were really shown.
    EXPECT_EQ(prompts->remaining(), 0);
    EXPECT_EQ(rows(*w, "dosyalar", {"DosyaAd"}).size(), 1);
    EXPECT_TRUE(rows(*w, "Dizinler", {"DizinAd"}).isEmpty());
}

TEST_F(PakmakerTest, ShortcutsLanguagesPhrasesAndTheMainRow)
{
    auto w = openWindow();
    prompts->expectOpenFile(pkg + "/icons/app.svg", "ShortCut Ekle");
    QTest::mouseClick(button(*w, "Button4"), Qt::LeftButton);
    EXPECT_EQ(rows(*w, "ikonlar", {"ikonresimyer", "kokpath", "Dilno"}), QStringList({"/icons/app.svg|3|0"}));

    auto* tabs = w->findChild<QTabWidget*>("PageControl1");
    tabs->setCurrentIndex(3);
    QTest::mouseClick(button(*w, "Button5"), Qt::LeftButton);
    QTest::mouseClick(button(*w, "Button5"), Qt::LeftButton);
    EXPECT_EQ(rows(*w, "diller", {"ID_Dil", "Dilad"}), QStringList({"1|???", "2|???"}));

    tabs->setCurrentIndex(4);
    auto* languages = w->findChild<QTableView*>("DBGrid5");
    languages->setCurrentIndex(languages->model()->index(1, 0));
    QTest::mouseClick(button(*w, "Button6"), Qt::LeftButton);
    EXPECT_EQ(rows(*w, "ifadeler", {"DilNo", "ifade"}), QStringList({"2|???"}));

    // Editing in a grid writes at once; the Delete key deletes only after a yes.
    auto* model = w->model("ifadeler");
    ASSERT_TRUE(model->setData(model->index(0, 1), 5));
    EXPECT_EQ(rows(*w, "ifadeler", {"ifadeNo"}), QStringList({"5"}));
    auto* grid = w->findChild<QTableView*>("DBGrid6");
    grid->setFocus();
    grid->selectRow(0);
    prompts->expectQuestion("ifadeler", platform::Prompts::Answer::No);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(rows(*w, "ifadeler", {"ifadeNo"}), QStringList({"5"}));
    EXPECT_EQ(model->rowCount(), 1);
    prompts->expectQuestion("geri alınamaz", platform::Prompts::Answer::Yes);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(rows(*w, "ifadeler", {"ifade"}).isEmpty());
    EXPECT_EQ(prompts->remaining(), 0);

    for (auto [name, value] : {std::pair{"Edit1", "talosoft"}, std::pair{"Edit2", "TaloSoft"}, std::pair{"Edit3", "Menu"}}) {
        auto* edit = w->findChild<QLineEdit*>(name);
        edit->clear();
        QTest::keyClicks(edit, value);
    }
    QTest::mouseClick(button(*w, "Button3"), Qt::LeftButton);
    const installer::MainData main = w->package().mainData();
    EXPECT_EQ(main.AppDataPath, "talosoft");
    EXPECT_EQ(main.ProgFilesPath, "TaloSoft");
    EXPECT_EQ(main.StartMenuPath, "Menu");
}

TEST_F(PakmakerTest, OpeningAFileThatIsNoPackageShowsTheEngineMessage)
{
    writeFile(pkg + "/bad.vpk", "not a database", kPlain);
    pakmaker::TForm1 w(pkg, kPassword, *prompts);
    w.show();
    // Two answers in the order they are needed: the chosen file, then the message about it. The
    // message must name the file.
    prompts->expectOpenFile(pkg + "/bad.vpk");
    prompts->expectMessage("bad.vpk");
    QTest::mouseClick(button(w, "Button1"), Qt::LeftButton);
    // Without an open package there is nothing to add to, so the button stays disabled.
    EXPECT_FALSE(button(w, "Button2")->isEnabled());
    // An empty path stands for a cancelled dialog, for which no message is expected.
    prompts->expectOpenFile({});
    QTest::mouseClick(button(w, "Button1"), Qt::LeftButton);
    EXPECT_EQ(prompts->remaining(), 0);
}

// After a good package, a file that cannot be read leaves nothing open: the buttons and the
// panel follow, and a package lacking a column is one of those files.
TEST_F(PakmakerTest, AFailedOpenAfterAGoodOneLeavesTheButtonsOff)
{
    auto w = openWindow();
    for (const char* name : {"Button2", "Button3", "Button4", "Button5", "Button6"})
        EXPECT_TRUE(button(*w, name)->isEnabled()) << name;
    const QString noColumn = pkg + "/nocolumn.vpk";
    installer::PackageDatabase::create(noColumn, kPassword).close();
    dropColumn(noColumn, "dosyalar", "OverWrite");
    const QStringList before = fileList(pkg);
    const QByteArray file = readFile(noColumn);
    prompts->expectOpenFile(noColumn);
    prompts->expectMessage("OverWrite");
    QTest::mouseClick(button(*w, "Button1"), Qt::LeftButton);
    EXPECT_EQ(fileList(pkg), before);
    EXPECT_EQ(readFile(noColumn), file);
    EXPECT_TRUE(prompts->shown().constLast().contains("The installation package cannot be read"));
    for (const char* name : {"Button2", "Button3", "Button4", "Button5", "Button6"})
        EXPECT_FALSE(button(*w, name)->isEnabled()) << name;
    EXPECT_TRUE(w->findChild<QLineEdit*>("Edit1")->text().isEmpty());
    EXPECT_FALSE(w->package().isOpen());
    EXPECT_EQ(prompts->remaining(), 0);
}

} // namespace
