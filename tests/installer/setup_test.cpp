#include "InstallerFixture.h"

#include "installer/common/Guarded.h"
#include "installer/common/Launcher.h"
#include "installer/setup/TForm1.h"
#include "platform/process/ProcessSnapshot.h"
#include "platform/registry/Registry.h"
#include "platform/shell/DesktopIntegration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace installertest;
using platform::Hive;

namespace {

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pkg = account.path("pkg");
        prompts = scriptedPrompts();
    }

    void make(const QList<FileSpec>& files = smallPackageFiles()) { makeSmallPackage(pkg, files); }

    std::unique_ptr<setup::TForm1> window(std::optional<int> language = 2, bool elevated = false)
    {
        setup::Options o;
        o.packageFolder = pkg;
        o.folders = account.folders();
        // This folder does not exist unless a test makes it, so programs really running on the
        // machine have no effect on the result.
        o.procRoot = account.path("proc");
        o.language = language;
        // Passed in as an option, so the tests behave the same whether or not they are run as
        // root.
        o.elevated = elevated;
        o.packagePassword = kPassword;
        o.languagePassword = kLanguagePassword;
        auto w = std::make_unique<setup::TForm1>(o, launcher, *prompts, registry);
        w->show(); // the first showing sets the window up
        return w;
    }

    // Insisting on visibility checks the current page as well, since the buttons of the other
    // pages are hidden. A failed check ends only this helper, not the test that called it.
    void click(setup::TForm1& w, const char* name)
    {
        auto* b = w.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Language, welcome, user information, then the installing page.
    void startInstalling(setup::TForm1& w)
    {
        click(w, "btnDilOnay");
        ASSERT_EQ(w.currentPage(), 1);
        click(w, "btnIleri1");
        ASSERT_EQ(w.currentPage(), 2);
        click(w, "btnIleri2");
        w.timer()->stop(); // the test ticks the step machine itself
    }

    // Ticks until the installing page is left or a tick fails.
    int tickToEnd(setup::TForm1& w, int limit = 200)
    {
        int ticks = 0;
        // The limit guards against a run that neither ends nor fails. The small package has 20
        // units of progress, far below 200.
        while (w.currentPage() == 3 && ticks < limit) {
            // Progress is remembered before the tick because a failing row does not advance it.
            const int before = w.run()->progress();
            w.Yukle();
            // Stopped after each tick so that no timer event adds a step between two calls of the
            // test.
            w.timer()->stop();
            ++ticks;
            // A lack of progress alone does not end the loop; a failure text must be set as well.
            if (w.currentPage() == 3 && w.run()->progress() == before && !w.run()->failure().isEmpty())
                break;
        }
        return ticks;
    }

    static int validate(const QString& file)
    {
        QProcess p;
        // The path is handed over as one argument without a shell, so names with a space such as
        // "Uninstall App.desktop" work. Exit code 0 means a valid entry.
        p.start(QStringLiteral("desktop-file-validate"), {file});
        p.waitForFinished(10000);
        EXPECT_TRUE(p.readAllStandardOutput().trimmed().isEmpty() || p.exitCode() == 0);
        return p.exitCode();
    }

    // Declared first so that the environment already points into the temporary folder when the
    // registry is constructed, and is given back only after the other members are gone.
    TempAccount account;
    QString pkg;
    platform::Registry registry;
    installer::RecordingLauncher launcher;
    std::unique_ptr<platform::ScriptedPrompts> prompts;
};

TEST_F(SetupTest, InstallsFilesLinksTypeAndEntryAndRecordsTheLanguage)
{
    make();
    // The bytes are kept to compare at the end, which proves that the language was written to the
    // installed copy and not to the source package.
    const QByteArray sourcePackage = readFile(pkg + "/Davazov.vpk");
    auto w = window(1);
    EXPECT_EQ(w->windowTitle(), "TaloSoft PLC Software Setup");
    EXPECT_EQ(w->findChild<QComboBox*>("ComboBox1")->currentIndex(), 0);
    // Phrase 2 of language 1, so the window already shows the texts of the language it was given.
    EXPECT_EQ(w->findChild<QPushButton*>("btnDilOnay")->text(), "T-2");
    startInstalling(*w);
    ASSERT_EQ(w->currentPage(), 3);
    // Five folder rows, nine file rows, three link rows and the three roots, 20 in all. Rows that
    // install nothing, such as the one for root 4, are counted too.
    EXPECT_EQ(w->findChild<QProgressBar*>("ProgressBar1")->maximum(), 5 + 9 + 3 + 3);
    tickToEnd(*w);
    ASSERT_EQ(w->currentPage(), 4) << prompts->shown().join("|").toStdString();
    EXPECT_EQ(w->findChild<QProgressBar*>("ProgressBar1")->value(), 20); // language-2 rows move it too

    const QString r1 = account.root1(), r2 = account.root2(), r3 = account.root3();
    // An empty mode means that only existence is checked, as for the databases, whose mode the
    // fixture does not set.
    struct Expect { QString path; QFile::Permissions mode; };
    for (const Expect& e : {Expect{r2 + "/uninstall", kExecutable}, Expect{r2 + "/bin/app", kExecutable},
                            Expect{r2 + "/Davazov.vpk", QFile::Permissions()}, Expect{r1 + "/data/a.txt", kPlain},
                            Expect{r1 + "/data/sub/b.txt", kPlain}, Expect{r1 + "/data/tr.txt", kPlain},
                            Expect{r1 + "/Database/lng.qwe", QFile::Permissions()},
                            Expect{r1 + "/Database/lng2.qwe", QFile::Permissions()}}) {
        EXPECT_TRUE(QFileInfo(e.path).isFile()) << e.path.toStdString();
        if (e.mode) {
            EXPECT_EQ(modeBits(QFile::permissions(e.path)), modeBits(e.mode)) << e.path.toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(r1 + "/data/en.txt")); // language 2 only
    EXPECT_EQ(readFile(r2 + "/bin/app"), "content of app");

    // The launchers, each a valid desktop entry.
    const QString appLink = r3 + "/App.desktop";
    const QByteArray app = readFile(appLink);
    // The App link names file row 3, so its command is the installed program, quoted against
    // spaces, and its working folder is the one that holds it.
    EXPECT_TRUE(app.contains(("Exec=\"" + r2 + "/bin/app\"\n").toUtf8())) << app.toStdString();
    EXPECT_TRUE(app.contains(("Path=" + r2 + "/bin\n").toUtf8()));
    EXPECT_TRUE(app.contains(("Icon=" + r2 + "/app.svg\n").toUtf8()));
    // The icons folder of the package is dropped; both pictures lie directly in root 2, where the
    // launchers look for them.
    EXPECT_TRUE(QFileInfo(r2 + "/app.svg").isFile());
    EXPECT_TRUE(QFileInfo(r2 + "/uninstall.svg").isFile());
    const QString opener = account.dataHome() + "/applications/talosoft.desktop";
    for (const QString& f : {appLink, r3 + "/Uninstall App.desktop", opener})
        EXPECT_EQ(validate(f), 0) << f.toStdString();
    // Unlike the menu launcher, the entry that opens projects takes the file to open as %f.
    EXPECT_TRUE(readFile(opener).contains(("Exec=\"" + r2 + "/bin/app\" %f\n").toUtf8()));
    EXPECT_TRUE(readFile(opener).contains("MimeType=application/x-talosoft-project;"));
    EXPECT_FALSE(QFileInfo::exists(r1 + "/desk")); // root 4 makes nothing
    EXPECT_FALSE(QFileInfo::exists(platform::specialFolder(platform::shellfolder::kDesktop) + "/Desk.desktop"));

    // The type: *.vrp in the MIME database the update tool wrote, and the default opener.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        EXPECT_TRUE(readFile(account.dataHome() + "/mime/globs2").contains("application/x-talosoft-project:*.vrp"));
    }
    EXPECT_EQ(platform::defaultApplication("application/x-talosoft-project"), "talosoft.desktop");

    // The registry stand-in.
    const QString key = installer::kUninstallKey;
    EXPECT_EQ(registry.readString(Hive::LocalMachine, key, "DisplayName"), "TaloSoft Editor program");
    EXPECT_EQ(registry.readString(Hive::LocalMachine, key, "UninstallString"), r2 + "/uninstall");
    // Phrases 23 and 24 in the chosen language; the latter serves as both publisher and contact.
    EXPECT_EQ(registry.readString(Hive::LocalMachine, key, "Comments"), "T-23");
    EXPECT_EQ(registry.readString(Hive::LocalMachine, key, "Publisher"), "T-24");
    EXPECT_EQ(registry.readString(Hive::LocalMachine, key, "Contact"), "T-24");
    // An empty value name reads the default value of a key. The extension leads to "vrpfile", and
    // the keys below that name give the icon and the open command, where "%1" stands for the file.
    EXPECT_EQ(registry.readString(Hive::ClassesRoot, ".vrp", {}), "vrpfile");
    EXPECT_EQ(registry.readString(Hive::ClassesRoot, "vrpfile\\DefaultIcon", {}), r2 + "/bin/app,0");
    EXPECT_EQ(registry.readString(Hive::ClassesRoot, "vrpfile\\shell\\open\\command", {}), r2 + "/bin/app \"%1\"");

    // The installed package holds the language; the source is as shipped.
    installer::PackageDatabase installed = installer::PackageDatabase::open(r2 + "/Davazov.vpk", kPassword);
    EXPECT_EQ(installed.mainData().SeciliDil, 1);
    EXPECT_EQ(installed.mainData().Uninstall, 0);
    // Closed before the finish button is clicked, so the test holds no connection to the installed
    // package during the last step.
    installed.close();

    auto* run = w->findChild<QCheckBox*>("CheckBox1");
    ASSERT_TRUE(run->isVisibleTo(w.get()));
    run->setChecked(true);
    click(*w, "btnBitir4");
    EXPECT_TRUE(w->ended());
    // The installed language databases were made with 2 and change to 1 only with the finish,
    // while the package's own copy keeps 2.
    EXPECT_EQ(defLng(r1 + "/Database/lng.qwe"), 1);
    EXPECT_EQ(defLng(r1 + "/Database/lng2.qwe"), 1);
    EXPECT_EQ(defLng(pkg + "/Database/lng.qwe"), 2);
    // An ASSERT because the next lines index the list, which would be out of range if nothing had
    // been started.
    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].program, r2 + "/bin/app");
    EXPECT_EQ(launcher.starts[0].workingDir, r2 + "/bin");
    EXPECT_EQ(readFile(pkg + "/Davazov.vpk"), sourcePackage);
    EXPECT_EQ(prompts->failures(), QStringList());
}

TEST_F(SetupTest, OverWriteOneKeepsAnExistingTargetAndZeroReplacesIt)
{
    QList<FileSpec> files = smallPackageFiles();
    files[3].overwrite = 1; // a.txt
    make(files);
    // Both targets exist before the run, but only the row of a.txt has the flag, so one test shows
    // both outcomes.
    writeFile(account.root1() + "/data/a.txt", "the user's", kPlain);
    writeFile(account.root1() + "/data/sub/b.txt", "old", kPlain);
    auto w = window(2);
    startInstalling(*w);
    tickToEnd(*w);
    ASSERT_EQ(w->currentPage(), 4);
    EXPECT_EQ(readFile(account.root1() + "/data/a.txt"), "the user's");
    EXPECT_EQ(readFile(account.root1() + "/data/sub/b.txt"), "content of b.txt");
    EXPECT_TRUE(QFileInfo::exists(account.root1() + "/data/en.txt"));
    EXPECT_FALSE(QFileInfo::exists(account.root1() + "/data/tr.txt"));

    // Unticked, the finish starts nothing.
    w->findChild<QCheckBox*>("CheckBox1")->setChecked(false);
    click(*w, "btnBitir4");
    EXPECT_TRUE(w->ended());
    EXPECT_TRUE(launcher.starts.isEmpty());
}

TEST_F(SetupTest, CancelStopsAfterTheCurrentRowAndNoGoesOnWithTheNext)
{
    make();
    auto w = window(2);
    startInstalling(*w);
    // Three roots, five folder rows, then two file rows.
    for (int i = 0; i < 10; ++i)
        w->Yukle();
    w->timer()->stop();
    // Step 2 handles the file rows. Ten ticks minus three roots and five folders leave two rows
    // done, uninstall and the package, so the counter stands at app, the third.
    ASSERT_EQ(w->run()->AdimNo, 2);
    ASSERT_EQ(w->run()->SatirSayaci, 2);
    click(*w, "btnIptal3");
    EXPECT_EQ(w->currentPage(), 5);
    EXPECT_TRUE(w->run()->IptalIstendi);
    EXPECT_FALSE(w->timer()->isActive());
    w->Yukle(); // a tick that was already queued does nothing
    EXPECT_EQ(w->run()->SatirSayaci, 2);
    // The third row was next in line, and its missing file shows that the late tick copied
    // nothing.
    EXPECT_FALSE(QFileInfo::exists(account.root2() + "/bin/app"));

    click(*w, "btnHayir5");
    EXPECT_EQ(w->currentPage(), 3);
    EXPECT_TRUE(w->timer()->isActive());
    // Going back to the installing page starts the timer again, so it is stopped and the single
    // tick below comes from the test.
    w->timer()->stop();
    w->Yukle();
    // One more tick copies exactly the row that was waiting: nothing is skipped or done twice.
    EXPECT_EQ(w->run()->SatirSayaci, 3);
    EXPECT_TRUE(QFileInfo::exists(account.root2() + "/bin/app"));
    tickToEnd(*w);
    EXPECT_EQ(w->currentPage(), 4);
    EXPECT_EQ(w->run()->progress(), 20);

    // Yes on the question leaves the run on the aborted page.
    auto w2 = window(2);
    click(*w2, "btnDilOnay");
    // Cancelling before the installation asks the same question, and No leads back to the page it
    // was asked from, here 1 instead of 3.
    click(*w2, "btnIptal1");
    EXPECT_EQ(w2->currentPage(), 5);
    click(*w2, "btnHayir5");
    EXPECT_EQ(w2->currentPage(), 1);
    click(*w2, "btnIptal1");
    click(*w2, "btnEvet5");
    EXPECT_EQ(w2->currentPage(), 6);
    click(*w2, "btnBitir6");
    EXPECT_TRUE(w2->ended());
    EXPECT_TRUE(launcher.starts.isEmpty());
}

TEST_F(SetupTest, AFailedCopyStopsWithoutAdvancingAndIsRetried)
{
    make();
    const QString a = pkg + "/data/a.txt";
    const QByteArray content = readFile(a);
    // Removed after the package is built, so the row is still there but its source is missing.
    QFile::remove(a);
    auto w = window(2);
    startInstalling(*w);
    // One failed copy shows four messages in this order: the general one, the source, the target,
    // and the final notice.
    prompts->expectMessage(QString::fromUtf8("Bazı dosyalar kopyalamıyor"));
    prompts->expectMessage("Dosya :" + a);
    prompts->expectMessage("Hedef :" + account.root1() + "/data/a.txt");
    prompts->expectMessage(QString::fromUtf8("TaloSoft yüklenemedi!"));
    tickToEnd(*w);
    EXPECT_EQ(prompts->remaining(), 0);
    ASSERT_EQ(w->currentPage(), 3);
    EXPECT_EQ(w->run()->AdimNo, 2);
    // Rows 0 to 2 were copied. The counter still stands at a.txt, which is what makes a retry
    // possible.
    EXPECT_EQ(w->run()->SatirSayaci, 3);
    EXPECT_FALSE(w->timer()->isActive());

    writeFile(a, content, kPlain);
    // Cancel followed by No is the way to resume: it returns to the installing page and tries the
    // failed row again, now with its source back.
    click(*w, "btnIptal3");
    click(*w, "btnHayir5");
    w->timer()->stop();
    tickToEnd(*w);
    EXPECT_EQ(w->currentPage(), 4);
    EXPECT_EQ(readFile(account.root1() + "/data/a.txt"), content);
}

TEST_F(SetupTest, AFolderThatCannotBeMadeStopsWithItsNameAndResumes)
{
    make();
    // A plain file with the folder's name makes the creation fail, whatever rights the user has.
    writeFile(account.root1() + "/data", "a file where the folder goes", kPlain);
    auto w = window(2);
    startInstalling(*w);
    prompts->expectMessage("The folder cannot be made: " + account.root1() + "/data");
    tickToEnd(*w);
    ASSERT_EQ(w->currentPage(), 3);
    // Step 1 handles the folder rows, so no file has been copied yet.
    EXPECT_EQ(w->run()->AdimNo, 1);
    QFile::remove(account.root1() + "/data");
    click(*w, "btnIptal3");
    click(*w, "btnHayir5");
    w->timer()->stop();
    tickToEnd(*w);
    EXPECT_EQ(w->currentPage(), 4);
    // Lies two folders below the root, so both the folder that failed and the one after it were
    // made on resuming.
    EXPECT_TRUE(QFileInfo(account.root1() + "/data/sub/b.txt").isFile());
}

TEST_F(SetupTest, APackageWithABadPathIsRefusedBeforeAnythingIsMade)
{
    // One path that climbs at once, one absolute path, and one that climbs only after entering a
    // folder.
    for (const QString& bad : {QStringLiteral("../x"), QStringLiteral("/etc"), QStringLiteral("a/../../x")}) {
        QDir(pkg).removeRecursively();
        QList<FileSpec> files = smallPackageFiles();
        // Index 4 in the list is b.txt, which the database numbers 5, as the message must say.
        files[4].hedef = bad;
        make(files);
        auto w = window(2);
        // The pages are clicked here one by one because startInstalling would stop the timer and
        // so hide whether it had been started.
        click(*w, "btnDilOnay");
        click(*w, "btnIleri1");
        prompts->expectMessage("file row 5 (b.txt)");
        click(*w, "btnIleri2");
        EXPECT_EQ(w->currentPage(), 2) << bad.toStdString();
        // The bad row comes fifth, so a missing root shows that the rows are checked before the
        // first folder is made.
        EXPECT_FALSE(QFileInfo::exists(account.root1())) << bad.toStdString();
        EXPECT_FALSE(w->timer()->isActive());
    }
    EXPECT_EQ(prompts->remaining(), 0);
}

TEST_F(SetupTest, ARunningTaloSoftOfThisUserHoldsTheInstallation)
{
    make();
    const QString proc = account.path("proc");
    writeFile(proc + "/100/comm", "bash\n");
    // Process 100 is called bash but its exe link ends in TaloSoft, so it must be found by its
    // program; 200 and 400 are found by name, in either case. The link's target need not exist.
    // 300 matches neither way, and self is not a process number.
    QFile::link("/opt/x/TaloSoft", proc + "/100/exe");
    writeFile(proc + "/200/comm", "talosoft\n");
    writeFile(proc + "/300/comm", "bash\n");
    writeFile(proc + "/self/comm", "talosoft\n");
    writeFile(proc + "/400/comm", "TaloSoft\n");
    // Another user's TaloSoft does not hold this user's installation.
    const bool otherUser = ::chown(QFile::encodeName(proc + "/400").constData(), platform::currentUserId() + 1000, -1) == 0;
    auto w = window(2);
    // Processes 100 and 200 count in both cases. 400 drops out only if its owner could be changed,
    // which normally takes root rights; otherwise the count is 3.
    EXPECT_EQ(w->ProsesSay("talosoft"), otherUser ? 2 : 3);
    click(*w, "btnDilOnay");
    EXPECT_EQ(w->currentPage(), 7);
    QDir(proc + "/100").removeRecursively();
    click(*w, "btnTekrar7");
    // Process 200 still holds the installation, so trying again stays on the waiting page.
    EXPECT_EQ(w->currentPage(), 7);
    QDir(proc + "/200").removeRecursively();
    // If 400 still belongs to this user it counts as well and has to go before the setup can move
    // on.
    if (!otherUser)
        QDir(proc + "/400").removeRecursively();
    click(*w, "btnTekrar7");
    EXPECT_EQ(w->currentPage(), 1);
}

TEST_F(SetupTest, RunAsRootNeverStartsTheProgram)
{
    make();
    auto w = window(2, true);
    startInstalling(*w);
    tickToEnd(*w);
    ASSERT_EQ(w->currentPage(), 4);
    // As root the choice to run the program is not even offered, and the finish below starts
    // nothing.
    EXPECT_FALSE(w->findChild<QCheckBox*>("CheckBox1")->isVisibleTo(w.get()));
    click(*w, "btnBitir4");
    EXPECT_TRUE(launcher.starts.isEmpty());
    EXPECT_EQ(defLng(account.root1() + "/Database/lng.qwe"), 2);
}

TEST_F(SetupTest, TheRunAtFinishTargetIsTheRowsOwn)
{
    QList<FileSpec> files = smallPackageFiles();
    // The run flag moves from app in root 2 to a.txt in root 1, so a path put together from a
    // fixed root or folder would be wrong.
    files[2].run = 0;
    files[3].run = 1; // a.txt in root 1
    make(files);
    auto w = window(2);
    startInstalling(*w);
    tickToEnd(*w);
    ASSERT_EQ(w->currentPage(), 4);
    EXPECT_EQ(w->run()->CalistirYolu, account.root1() + "/data/a.txt");
    // The open command for the file type follows the same row and does not stay with bin/app.
    EXPECT_EQ(registry.readString(Hive::ClassesRoot, "vrpfile\\shell\\open\\command", {}),
              account.root1() + "/data/a.txt \"%1\"");
}

// A package that cannot be read: one message naming the file and why, in Turkish and in
// English, no page, and nothing written anywhere in the account.
TEST_F(SetupTest, AnUnreadablePackageEndsWithOneMessageBeforeAnyPage)
{
    struct Case { const char* name; std::function<void(const QString&)> spoil; const char* why; };
    const Case cases[] = {
        {"missing", [](const QString& file) { QFile::remove(file); }, "missing"},
        {"no database", [](const QString& file) { writeFile(file, "not a database at all"); }, "no database"},
        {"keyed otherwise", keyOtherwise, "another password"},
        {"damaged", damageTheMiddle, "damaged"},
        {"lacking a table", [](const QString& file) {
             db::Database d = db::Database::open(file, kPassword);
             d.exec("DROP TABLE ikonlar");
         }, "ikonlar"},
        {"lacking a column", [](const QString& file) { dropColumn(file, "dosyalar", "HedefLocation"); }, "HedefLocation"},
    };
    for (const Case& c : cases) {
        QDir(pkg).removeRecursively();
        make();
        const QString file = pkg + "/Davazov.vpk";
        c.spoil(file);
        const QStringList before = fileList(account.path());
        const qsizetype shownBefore = prompts->shown().size();
        prompts->expectMessage(c.why);
        auto w = window(2);
        EXPECT_TRUE(w->ended()) << c.name;
        EXPECT_FALSE(w->isVisible()) << c.name;
        ASSERT_EQ(prompts->shown().size(), shownBefore + 1) << c.name;
        const QString shown = prompts->shown().constLast();
        EXPECT_TRUE(shown.contains(file) && shown.contains("Kurulum paketi okunamıyor")
                    && shown.contains("The installation package cannot be read"))
            << shown.toStdString();
        EXPECT_EQ(fileList(account.path()), before) << c.name;
        // The start that main() makes before showing anything gives the same answer.
        EXPECT_FALSE(w->start());
    }
    EXPECT_EQ(prompts->remaining(), 0);
}

TEST_F(SetupTest, ThePagesShowNoTabs)
{
    make();
    auto w = window(2);
    auto* pages = w->findChild<QTabWidget*>("PageControl1");
    EXPECT_FALSE(pages->tabBar()->isVisible());
    for (int n = 0; n < pages->count(); ++n)
        EXPECT_TRUE(pages->tabText(n).isEmpty()) << n;
    click(*w, "btnDilOnay");
    EXPECT_EQ(w->currentPage(), 1);
    EXPECT_FALSE(pages->tabBar()->isVisible());
}

// The package's rows may begin their target folder, folder row or link sub-folder with the
// separator: the doubled separator names the same place.
TEST_F(SetupTest, LeadingSeparatorsInTargetsInstallTheSameFiles)
{
    QList<FileSpec> files = smallPackageFiles();
    files[2].hedef = "\\bin";
    files[4].hedef = "\\data\\sub";
    make(files);
    {
        db::Database d = db::Database::open(pkg + "/Davazov.vpk", kPassword);
        d.exec("UPDATE Dizinler SET DizinAd = '\\' || DizinAd WHERE DizinAd IN ('data', 'bin')");
        d.exec("UPDATE ikonlar SET ekpath = '\\Tools' WHERE ikonad = 'App'");
    }
    auto w = window(2);
    startInstalling(*w);
    ASSERT_EQ(w->currentPage(), 3) << prompts->shown().join("|").toStdString();
    tickToEnd(*w);
    ASSERT_EQ(w->currentPage(), 4) << prompts->shown().join("|").toStdString();
    EXPECT_TRUE(QFileInfo(account.root2() + "/bin/app").isFile());
    EXPECT_TRUE(QFileInfo(account.root1() + "/data/sub/b.txt").isFile());
    EXPECT_TRUE(QFileInfo(account.root3() + "/Tools/App.desktop").isFile());
    EXPECT_EQ(w->run()->CalistirYolu, account.root2() + "/bin/app");
}

// A database error in a handler is shown and the wizard goes on where it was; what escapes a
// handler all the same is shown by the application object instead of ending the program.
TEST_F(SetupTest, ADatabaseErrorInAHandlerIsShownAndTheWizardGoesOn)
{
    make();
    auto w = window(2);
    click(*w, "btnDilOnay");
    click(*w, "btnIleri1");
    {
        // The package loses a table while the wizard has it open.
        db::Database d = db::Database::open(pkg + "/Davazov.vpk", kPassword);
        d.exec("DROP TABLE ikonlar");
    }
    prompts->expectMessage("ikonlar");
    click(*w, "btnIleri2");
    EXPECT_EQ(w->currentPage(), 2);
    EXPECT_FALSE(w->timer()->isActive());
    click(*w, "btnIptal2");
    click(*w, "btnEvet5");
    click(*w, "btnBitir6");
    EXPECT_TRUE(w->ended());

    prompts->expectMessage("no such table: gone");
    EXPECT_FALSE(installer::runGuarded(prompts.get(), [] {
        throw db::Error("no such table: gone");
        return true;
    }));
    EXPECT_TRUE(installer::runGuarded(prompts.get(), [] { return true; }));
    EXPECT_EQ(prompts->remaining(), 0);
}

} // namespace
