/*
 * Checks the uninstaller window and its removal run against a small package installed in a
 * temporary account. A test usually calls install(), then firstStart(), which copies the
 * uninstaller to a private folder, then copyWindow() on that folder, and finally clicks through
 * the pages while tickToEnd() performs the removal. The launcher only records starts, so the copy
 * is a second window in the same process. Timers are stopped and their handlers called directly,
 * which makes the number of removed rows exact.
 */
#include "InstallerFixture.h"

#include "installer/common/Launcher.h"
#include "installer/common/Registration.h"
#include "installer/setup/SetupRun.h"
#include "installer/uninstall/TForm1.h"
#include "platform/registry/Registry.h"
#include "platform/shell/DesktopIntegration.h"

#include <QLabel>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace installertest;
using platform::Hive;

namespace {

// One account, registry, launcher and prompts object serve all windows of a test, so
// launcher.starts and the shown prompts add up over its calls. The order is fixed: firstStart()
// needs an installed product, and copyWindow() needs the folder that firstStart() returns.
class UninstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pkg = account.path("pkg");
        prompts = scriptedPrompts();
    }

    // Builds the package anew and runs SetupRun without the setup window, for at most 100 steps. A
    // run still unfinished then, or one that failed, is reported with its failure text. The
    // assertion leaves only this function, not the calling test.
    void install(int language)
    {
        makeSmallPackage(pkg);
        installer::PackageDatabase p = installer::PackageDatabase::open(pkg + "/Davazov.vpk", kPassword);
        installer::SetupRun run(p, account.folders(), pkg, registry);
        run.AktifDil = language;
        run.PackagePassword = kPassword;
        run.start();
        installer::SetupRun::Status s = installer::SetupRun::Status::Running;
        for (int i = 0; i < 100 && s == installer::SetupRun::Status::Running; ++i)
            s = run.Yukle();
        ASSERT_EQ(s, installer::SetupRun::Status::Done) << run.failure().join("|").toStdString();
        p.close();
    }

    // The folder decides which stage the window plays: the installed program folder for the first
    // start, the private folder for the copy. With an unreadable package the returned window has
    // already ended.
    std::unique_ptr<uninstall::TForm1> window(const QString& folder)
    {
        uninstall::Options o;
        o.packageFolder = folder;
        o.programFile = folder + "/uninstall";
        o.folders = account.folders();
        o.packagePassword = kPassword;
        auto w = std::make_unique<uninstall::TForm1>(o, launcher, *prompts, registry);
        w->show();
        return w;
    }

    // The first start from the program folder; returns the private folder of the copy.
    QString firstStart()
    {
        // The one-second delay is checked but not waited for, since the handler is called
        // directly. The window is gone when this returns, yet the private folder stays, because
        // the copy still has to run from it.
        auto w = window(account.root2());
        EXPECT_EQ(w->currentPage(), 1);
        EXPECT_TRUE(w->startTimer()->isActive());
        EXPECT_EQ(w->startTimer()->interval(), 1000);
        w->Timer1Timer();
        EXPECT_TRUE(w->ended());
        return w->CT;
    }

    // The timer is stopped first so that its handler runs exactly once. With a readable package
    // the window then stands on the confirmation page, page 0.
    std::unique_ptr<uninstall::TForm1> copyWindow(const QString& ct)
    {
        auto w = window(ct);
        w->startTimer()->stop();
        w->Timer1Timer();
        return w;
    }

    void click(QWidget& w, const char* name)
    {
        auto* b = w.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Runs removal steps only while page 3 is showing, so it does nothing on another page and
    // stops as soon as the page changes. The limit of 200 is well above the 20 steps of the small
    // package; callers check the final page themselves.
    void tickToEnd(uninstall::TForm1& w)
    {
        for (int i = 0; i < 200 && w.currentPage() == 3; ++i) {
            w.Yukle();
            w.stepTimer()->stop();
        }
    }

    // Changes the language choice in the given package file and closes it again, so that a window
    // opened afterwards reads the new value.
    static void setSeciliDil(const QString& package, const QVariant& value)
    {
        installer::PackageDatabase p = installer::PackageDatabase::open(package, kPassword);
        p.database().exec("UPDATE anadata SET SeciliDil = ?", {value});
        p.close();
    }

    TempAccount account;
    // Only named in SetUp; install() fills it, and some tests delete it between installations.
    QString pkg;
    platform::Registry registry;
    installer::RecordingLauncher launcher;
    std::unique_ptr<platform::ScriptedPrompts> prompts;
};

TEST_F(UninstallTest, TheFirstStartCopiesItselfAndStartsTheCopyRemovingNothing)
{
    install(2);
    // Kept to show that the mark for the second stage goes into the copy alone and the installed
    // package stays byte for byte the same.
    const QByteArray installed = readFile(account.root2() + "/Davazov.vpk");
    const QString ct = firstStart();
    ASSERT_FALSE(ct.isEmpty());
    EXPECT_TRUE(ct.startsWith(account.path("run") + "/"));
    // Only the owner may read, write or enter the private folder, which is mode 0700.
    EXPECT_EQ(modeBits(QFile::permissions(ct)), modeBits(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(readFile(account.root2() + "/Davazov.vpk"), installed);
    EXPECT_EQ(readFile(ct + "/uninstall"), readFile(account.root2() + "/uninstall"));
    EXPECT_EQ(modeBits(QFile::permissions(ct + "/uninstall")), modeBits(kExecutable));
    installer::PackageDatabase copy = installer::PackageDatabase::open(ct + "/Davazov.vpk", kPassword);
    // This value tells the copy's package from the staged kind: setup ships 0, and the first start
    // writes 1 into its copy.
    EXPECT_EQ(copy.mainData().Uninstall, 1);
    copy.close();
    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].program, ct + "/uninstall");
    EXPECT_EQ(launcher.starts[0].workingDir, ct);
    EXPECT_TRUE(QFileInfo(account.root2() + "/bin/app").isFile());
    EXPECT_TRUE(QFileInfo(account.root3() + "/App.desktop").isFile());

    // Each start makes a folder of its own.
    EXPECT_NE(firstStart(), ct);
}

TEST_F(UninstallTest, TheCopyRemovesWhatSetupMadeAndKeepsUserFiles)
{
    install(2);
    writeFile(account.root1() + "/data/user.txt", "mine", kPlain);
    writeFile(account.path("home/.local/opt/beside.txt"), "beside R(2)", kPlain);
    QFile::remove(account.root1() + "/data/a.txt"); // a missing file is no error
    const QString ct = firstStart();
    auto w = copyWindow(ct);
    EXPECT_EQ(w->windowTitle(), "TaloSoft Setup");
    ASSERT_EQ(w->currentPage(), 0);
    EXPECT_EQ(w->findChild<QLabel*>("Label1")->text(), "E-18");
    click(*w, "btnEvet0");
    ASSERT_EQ(w->currentPage(), 3);
    // The maximum is the sum of the rows of all four steps, 5 + 9 + 3 + 3 = 20. The bar still
    // reaches 20 although a.txt was deleted beforehand, so a row whose file is missing counts as
    // done.
    EXPECT_EQ(w->findChild<QProgressBar*>("ProgressBar1")->maximum(), 5 + 9 + 3 + 3);
    tickToEnd(*w);
    ASSERT_EQ(w->currentPage(), 4);
    EXPECT_EQ(w->findChild<QProgressBar*>("ProgressBar1")->value(), 20);

    EXPECT_FALSE(QFileInfo::exists(account.root2()));
    EXPECT_FALSE(QFileInfo::exists(account.root3()));
    EXPECT_TRUE(QFileInfo(account.root1() + "/data/user.txt").isFile());
    EXPECT_FALSE(QFileInfo::exists(account.root1() + "/data/sub"));    // deepest first
    EXPECT_FALSE(QFileInfo::exists(account.root1() + "/data/b.txt"));
    EXPECT_FALSE(QFileInfo::exists(account.root1() + "/Database"));
    // This file is the user's and lies beside the product folder, so the folder holding both has
    // to survive as well.
    EXPECT_TRUE(QFileInfo(account.path("home/.local/opt/beside.txt")).isFile());
    EXPECT_FALSE(registry.keyExists(Hive::LocalMachine, installer::kUninstallKey));
    EXPECT_FALSE(registry.keyExists(Hive::ClassesRoot, ".vrp"));
    EXPECT_FALSE(registry.keyExists(Hive::ClassesRoot, "vrpfile"));
    const QString data = account.dataHome();
    EXPECT_FALSE(QFileInfo::exists(data + "/mime/packages/talosoft-vrp.xml"));
    EXPECT_FALSE(QFileInfo::exists(data + "/applications/talosoft.desktop"));
    EXPECT_FALSE(QFileInfo::exists(data + "/icons/hicolor/scalable/mimetypes/application-x-talosoft-project.svg"));
    EXPECT_TRUE(platform::defaultApplication("application/x-talosoft-project").isEmpty());
    EXPECT_FALSE(readFile(data + "/mime/globs2").contains("talosoft"));
    EXPECT_FALSE(QFileInfo::exists(ct)); // its own private folder last

    click(*w, "btnBitir4");
    EXPECT_TRUE(w->ended());
    EXPECT_EQ(prompts->failures(), QStringList());
}

TEST_F(UninstallTest, TheChosenLanguageSelectsTheRowsToRemove)
{
    struct Case { QVariant secili; int language; const char* kept; const char* removed; const char* text; };
    // Value 1 selects language 1: the label shows T-18, tr.txt goes and en.txt stays. Both 0 and a
    // missing value select language 2, with E-18 and the files the other way round.
    for (const Case& c : {Case{1, 1, "en.txt", "tr.txt", "T-18"}, Case{0, 2, "tr.txt", "en.txt", "E-18"},
                          Case{QVariant(), 2, "tr.txt", "en.txt", "E-18"}}) {
        // Each case starts from an empty home, because the file one case keeps would otherwise
        // still be there for the next.
        QDir(account.path("home")).removeRecursively();
        QDir(pkg).removeRecursively();
        install(c.language == 1 ? 1 : 2);
        // Both language files present, whichever language was installed.
        writeFile(account.root1() + "/data/tr.txt", "x", kPlain);
        writeFile(account.root1() + "/data/en.txt", "x", kPlain);
        const QString ct = firstStart();
        // Has to come between the two stages: the first start makes the copy of the package, and
        // the copy's window reads the value when it opens.
        setSeciliDil(ct + "/Davazov.vpk", c.secili);
        auto w = copyWindow(ct);
        EXPECT_EQ(w->AktifDil, c.language);
        EXPECT_EQ(w->findChild<QLabel*>("Label1")->text(), c.text);
        click(*w, "btnEvet0");
        tickToEnd(*w);
        EXPECT_EQ(w->currentPage(), 4);
        EXPECT_TRUE(QFileInfo::exists(account.root1() + "/data/" + c.kept)) << c.kept;
        EXPECT_FALSE(QFileInfo::exists(account.root1() + "/data/" + c.removed)) << c.removed;
    }
}

TEST_F(UninstallTest, CancelStopsAfterTheCurrentRowAndTheRemovalNeverRunsTwice)
{
    install(2);
    const QString ct = firstStart();
    auto w = copyWindow(ct);
    click(*w, "btnEvet0");
    // Stopped so that exactly two rows are handled by the two direct calls below. The first step
    // deals with the shortcuts, so App.desktop is gone by then while the program itself is
    // untouched.
    w->stepTimer()->stop();
    w->Yukle();
    w->Yukle();
    w->stepTimer()->stop();
    EXPECT_EQ(w->run()->AdimNo, 0);
    EXPECT_EQ(w->run()->SatirSayaci, 2);
    EXPECT_FALSE(QFileInfo::exists(account.root3() + "/App.desktop"));
    EXPECT_TRUE(QFileInfo::exists(account.root2() + "/bin/app"));
    click(*w, "btnIptal3");
    EXPECT_EQ(w->currentPage(), 5);
    EXPECT_FALSE(w->stepTimer()->isActive());
    // A tick arriving while the question is on screen must not remove anything: the row counter
    // stays at 2, and after "no" the next step takes it to 3.
    w->Yukle();
    EXPECT_EQ(w->run()->SatirSayaci, 2);
    click(*w, "btnHayir5");
    EXPECT_EQ(w->currentPage(), 3);
    EXPECT_TRUE(w->stepTimer()->isActive());
    w->stepTimer()->stop();
    w->Yukle();
    EXPECT_EQ(w->run()->SatirSayaci, 3);
    tickToEnd(*w);
    EXPECT_EQ(w->currentPage(), 4);
    // Ending at exactly 20 after the interruption shows that no row was skipped or counted twice.
    EXPECT_EQ(w->run()->progress(), 20);

    // Yes: the aborted page, and what was not yet removed stays.
    install(2);
    const QString ct2 = firstStart();
    auto w2 = copyWindow(ct2);
    click(*w2, "btnEvet0");
    w2->stepTimer()->stop();
    w2->Yukle();
    click(*w2, "btnIptal3");
    click(*w2, "btnEvet5");
    EXPECT_EQ(w2->currentPage(), 6);
    EXPECT_EQ(w2->findChild<QLabel*>("Label7")->text(),
              "The removal was cancelled. Parts of TaloSoft may remain on this computer.");
    // After the abort a further step has no effect, which is why the program file is still there.
    w2->Yukle();
    EXPECT_TRUE(QFileInfo::exists(account.root2() + "/bin/app"));
    click(*w2, "btnBitir6");
    EXPECT_TRUE(w2->ended());
}

TEST_F(UninstallTest, RowsOutsideTheirRootAreNeverDeleted)
{
    install(2);
    // The second product folder lies directly in home/.local/opt, so "../.." from it leads to
    // home/.local, the folder of this file.
    const QString victim = account.path("home/.local/victim.txt");
    writeFile(victim, "not ours", kPlain);
    const QString ct = firstStart();
    {
        installer::PackageDatabase p = installer::PackageDatabase::open(ct + "/Davazov.vpk", kPassword);
        // Added after the first start, in the copy's package, because that is the one the removal
        // reads. The first row climbs out of root 2 to the victim; the second names location 0,
        // which is none of the three roots.
        p.database().exec("INSERT INTO dosyalar (DosyaAd, OrjPath, HedefPath, HedefLocation, DilNo) "
                          "VALUES ('victim.txt', '', '../..', 2, 0), ('victim.txt', '', '', 0, 0)");
        // A folder row that climbs three levels above root 1; Uzunluk is the length of its text, 8
        // characters.
        p.database().exec("INSERT INTO Dizinler (DizinAd, TargetPath, Uzunluk) VALUES ('../../..', 1, 8)");
        p.close();
    }
    auto w = copyWindow(ct);
    click(*w, "btnEvet0");
    tickToEnd(*w);
    // Rows that lead outside are passed over without stopping the run, so the rest of the product
    // is still removed.
    EXPECT_EQ(w->currentPage(), 4);
    EXPECT_TRUE(QFileInfo(victim).isFile());
    EXPECT_FALSE(QFileInfo::exists(account.root2()));
}

TEST_F(UninstallTest, AFailedSelfCopyIsShownAndLeavesTheInstallationAlone)
{
    install(2);
    const QByteArray installed = readFile(account.root2() + "/Davazov.vpk");
    uninstall::Options o;
    o.packageFolder = account.root2();
    o.programFile = account.root2() + "/uninstall";
    o.folders = account.folders();
    o.packagePassword = kPassword;
    // Returns a path that does not exist, so the very first copy, that of the package, fails.
    o.makePrivateFolder = [this] { return account.path("missing/folder"); };
    uninstall::TForm1 w(o, launcher, *prompts, registry);
    w.show();
    // Expected messages are queued before the call that shows them; remaining() at 0 afterwards
    // proves that the message came.
    prompts->expectMessage(account.root2() + "/Davazov.vpk Kopyalanamadı");
    w.Timer1Timer();
    EXPECT_EQ(prompts->remaining(), 0);
    // After a failed copy the window stays open and nothing is started, so there is never a second
    // stage without a complete copy.
    EXPECT_FALSE(w.ended());
    EXPECT_TRUE(launcher.starts.isEmpty());
    EXPECT_EQ(readFile(account.root2() + "/Davazov.vpk"), installed);

    // The package copied, the program not: the private folder goes with what was put there.
    const QString privateFolder = account.path("run/private");
    o.makePrivateFolder = [&] {
        QDir().mkpath(privateFolder);
        return privateFolder;
    };
    // Here the folder exists and the package can be copied, and the failure comes only with the
    // program file.
    o.programFile = account.root2() + "/no such program";
    uninstall::TForm1 w2(o, launcher, *prompts, registry);
    w2.show();
    prompts->expectMessage("no such program Kopyalanamadı");
    w2.Timer1Timer();
    EXPECT_EQ(prompts->remaining(), 0);
    EXPECT_FALSE(QFileInfo::exists(privateFolder));
    EXPECT_TRUE(launcher.starts.isEmpty());
    EXPECT_EQ(readFile(account.root2() + "/Davazov.vpk"), installed);
}

// The copy's private folder goes on every way out: "no" on the confirmation page, a cancel
// answered with yes, the window closed on its confirmation page, and a full removal. After
// setup and a full removal the account holds what it held before setup, the user's files
// only.
TEST_F(UninstallTest, TheTemporaryCopyGoesOnEveryWayOutAndNothingSetupMadeStays)
{
    // The package folder is the input of install() and not something setup made, so it is kept out
    // of both listings.
    QDir(pkg).removeRecursively();
    const QStringList before = fileList(account.path());
    // Each case names a way to leave the copy's window, starting from the confirmation page.
    struct Case { const char* name; std::function<void(uninstall::TForm1&)> leave; };
    const Case cases[] = {
        {"no", [this](uninstall::TForm1& w) { click(w, "btnHayir0"); }},
        {"cancel", [this](uninstall::TForm1& w) {
             click(w, "btnEvet0");
             w.stepTimer()->stop();
             w.Yukle();
             click(w, "btnIptal3");
             click(w, "btnEvet5");
             click(w, "btnBitir6");
         }},
        {"closed", [](uninstall::TForm1& w) { w.close(); }},
        {"full run", [this](uninstall::TForm1& w) {
             click(w, "btnEvet0");
             tickToEnd(w);
             EXPECT_EQ(w.currentPage(), 4);
             click(w, "btnBitir4");
         }},
    };
    // The first three cases leave the product installed in whole or in part, and the next
    // installation goes over it. The full run has to stay last, since the comparison after the
    // loop needs an account with nothing left.
    for (const Case& c : cases) {
        install(2);
        const QString ct = firstStart();
        ASSERT_TRUE(QFileInfo(ct + "/Davazov.vpk").isFile()) << c.name;
        auto w = copyWindow(ct);
        // With the tab bar hidden the user cannot switch pages by a tab and skip the confirmation.
        EXPECT_FALSE(w->findChild<QTabWidget*>("PageControl1")->tabBar()->isVisible()) << c.name;
        c.leave(*w);
        EXPECT_TRUE(w->ended()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(ct)) << c.name;
        QDir(pkg).removeRecursively();
    }
    // The last case removed everything: the account is as it was before setup.
    EXPECT_EQ(fileList(account.path()).join("\n").toStdString(), before.join("\n").toStdString());
    EXPECT_EQ(prompts->failures(), QStringList());
}

// A folder setup made above a product folder stays while it holds something of the user's,
// and so does a desktop settings file that still holds entries.
TEST_F(UninstallTest, WhatSetupMadeStaysWhileItHoldsSomethingElse)
{
    install(2);
    writeFile(account.path("home/.local/opt/beside.txt"), "beside R(2)", kPlain);
    // Opened for appending, so the entries setup wrote stay and the user's association is added
    // after them. The removal has to take out the former and keep the file for the latter.
    QFile mimeapps(account.path("home/.config/mimeapps.list"));
    ASSERT_TRUE(mimeapps.open(QIODevice::Append));
    mimeapps.write("\n[Added Associations]\ntext/plain=editor.desktop;\n");
    mimeapps.close();
    const QString ct = firstStart();
    auto w = copyWindow(ct);
    click(*w, "btnEvet0");
    tickToEnd(*w);
    EXPECT_TRUE(QFileInfo(account.path("home/.local/opt/beside.txt")).isFile());
    EXPECT_TRUE(readFile(account.path("home/.config/mimeapps.list")).contains("editor.desktop"));
    EXPECT_FALSE(QFileInfo::exists(account.root2()));
    // The registry file of this hive, in contrast, holds no entries any more and goes.
    EXPECT_FALSE(QFileInfo::exists(account.path("registry/HKEY_LOCAL_MACHINE.ini")));
}

// A package that cannot be read ends the wizard with one message naming the file and why,
// in both languages, before any page: from the program folder and as the copy.
TEST_F(UninstallTest, AnUnreadablePackageEndsWithOneMessageAndWritesNothing)
{
    install(2);
    // The copy must be made while the package is still readable, as both packages are spoiled in
    // turn below.
    const QString ct = firstStart();
    struct Case { const char* name; std::function<void(const QString&)> spoil; const char* why; };
    const Case cases[] = {
        {"keyed otherwise", keyOtherwise, "another password"},
        {"lacking a column", [](const QString& file) { dropColumn(file, "ikonlar", "ekpath"); }, "ekpath"},
        {"damaged", damageTheMiddle, "damaged"},
    };
    for (const QString& folder : {account.root2(), ct}) {
        const QString file = folder + "/Davazov.vpk";
        const QByteArray good = readFile(file);
        for (const Case& c : cases) {
            c.spoil(file);
            // Listed after the spoiling, so that only changes made by the window itself would
            // show.
            const QStringList before = fileList(account.path());
            const QByteArray spoilt = readFile(file);
            const qsizetype shownBefore = prompts->shown().size();
            prompts->expectMessage(c.why);
            auto w = window(folder);
            EXPECT_TRUE(w->ended()) << c.name;
            // window() has already called show(), yet an ended wizard must stay hidden with its
            // timer idle, so no page appears and no removal can begin.
            EXPECT_FALSE(w->isVisible()) << c.name;
            EXPECT_FALSE(w->startTimer()->isActive()) << c.name;
            ASSERT_EQ(prompts->shown().size(), shownBefore + 1) << c.name;
            const QString shown = prompts->shown().constLast();
            EXPECT_TRUE(shown.contains(file) && shown.contains("okunamıyor") && shown.contains("cannot be read"))
                << shown.toStdString();
            EXPECT_EQ(fileList(account.path()), before) << c.name;
            EXPECT_EQ(readFile(file), spoilt) << c.name;
            // Restores the readable package, so each case spoils a good file and not one already
            // damaged by the case before.
            writeFile(file, good);
        }
    }
    // The single start comes from firstStart() above; the six windows of the loop, two folders
    // with three cases each, added none.
    EXPECT_TRUE(launcher.starts.size() == 1);
    EXPECT_EQ(prompts->remaining(), 0);
}

} // namespace
