/*
 * Takes the package the build staged through setup and removal inside a temporary account, driving
 * the wizard windows by button clicks and by calling their timer handlers directly. Both tests
 * install through installStaged. The first then compares installed files with the staged ones,
 * plays both stages of the uninstaller and expects the account's file list to be what it was
 * before setup. The second runs the program's own startup on the installed folders. Within a test
 * the stages share one account, registry, launcher and prompts object, so each stage finds what
 * the one before it left.
 */
#include "InstallerFixture.h"

#include "installer/common/Launcher.h"
#include "installer/common/Registration.h"
#include "installer/setup/TForm1.h"
#include "installer/uninstall/TForm1.h"
#include "core/ProcessState.h"
#include "core/ProjectFileCheck.h"
#include "core/ProjectSchema.h"
#include "core/ProductFolder.h"
#include "core/ShippedData.h"
#include "core/Startup.h"
#include "core/TDM1.h"
#include "platform/registry/Registry.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace installertest;

namespace {

// A file that cannot be opened gives an empty array, while a real SHA-256 result has 32 bytes, so
// a missing installed file never compares equal to a readable staged one.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// The visibility check ties each click to the page being shown: a button of a page that is not
// showing fails here under its own name. The assertions leave only this function, so the caller
// carries on after a failure.
void click(QWidget& w, const char* name)
{
    auto* b = w.findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isVisible()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// The user's settings key the language databases otherwise than the package ships them.
const QString kUsersOwnPassword = QStringLiteral("the user's own");

// The staged package installed in language 1 through every page of setup, up to its finish.
void installStaged(TempAccount& account, platform::Registry& registry, installer::Launcher& launcher,
                   platform::ScriptedPrompts& prompts, const QString& languagePassword)
{
    setup::Options o;
    o.packageFolder = QStringLiteral(TALO_PACKAGE_DIR);
    o.folders = account.folders();
    o.procRoot = account.path("proc");
    o.language = 1;
    o.packagePassword = kPassword;
    // Both callers pass a key that differs from the shipped one, so setup always runs here with
    // two distinct passwords.
    o.languagePassword = languagePassword;
    o.shippedLanguagePassword = kLanguagePassword;
    setup::TForm1 w(o, launcher, prompts, registry);
    w.show();
    click(w, "btnDilOnay");
    click(w, "btnIleri1");
    click(w, "btnIleri2");
    // The steps are called from the loop below, so the timer is stopped here and after each step;
    // otherwise a tick could run a step outside the loop.
    w.timer()->stop();
    // The limit of 500 steps keeps a setup that never leaves page 3 from hanging the test; the
    // page check after the loop then fails and prints the prompts shown.
    for (int i = 0; i < 500 && w.currentPage() == 3; ++i) {
        w.Yukle();
        w.timer()->stop();
    }
    ASSERT_EQ(w.currentPage(), 4) << prompts.shown().join("|").toStdString();
    click(w, "btnBitir4");
}

} // namespace

// The package the build staged, installed into a temporary account and removed again.
TEST(StagedPackage, InstalledAndRemovedOnce)
{
    const QString pkg = QStringLiteral(TALO_PACKAGE_DIR);
    ASSERT_TRUE(QFileInfo(pkg + "/Davazov.vpk").isFile());
    // Taken before anything opens the package, to show later that neither reading it nor setup
    // changed it.
    const QByteArray shipped = digest(pkg + "/Davazov.vpk");
    TempAccount account;
    platform::Registry registry;
    installer::RecordingLauncher launcher;
    auto prompts = scriptedPrompts();

    {
        installer::PackageDatabase p = installer::PackageDatabase::open(pkg + "/Davazov.vpk", kPassword);
        const installer::MainData main = p.mainData();
        EXPECT_EQ(main.AppDataPath, "talosoft");
        EXPECT_EQ(main.SeciliDil, 0);
        EXPECT_EQ(main.Uninstall, 0);
        EXPECT_EQ(p.phrases(1).size(), 24);
        EXPECT_EQ(p.phrases(2).size(), 24);
        // Each language has 24 phrases, but only 1 to 22 must hold text. A missing number reads as
        // an empty value and fails in the same way as an empty phrase.
        for (int n = 1; n <= 22; ++n)
            EXPECT_FALSE(p.phrases(1).value(n).isEmpty() || p.phrases(2).value(n).isEmpty()) << n;
        EXPECT_EQ(p.languages().size(), 2);
        p.close();
    }

    const QStringList before = fileList(account.path());
    installStaged(account, registry, launcher, *prompts, kUsersOwnPassword);

    const QString r1 = account.root1(), r2 = account.root2(), r3 = account.root3();
    EXPECT_EQ(digest(r2 + "/bin/talosoft"), digest(pkg + "/bin/talosoft"));
    EXPECT_TRUE(QFileInfo(r2 + "/bin/talosoft").isExecutable());
    EXPECT_TRUE(QFileInfo(r2 + "/uninstall").isExecutable());
    // The installed program finds its file checker beside it; without it every open would be
    // refused.
    {
        const QString checker = QFileInfo(r2 + "/bin/talosoft").absolutePath() + "/talosoft-check";
        ASSERT_TRUE(QFileInfo(checker).isExecutable()) << checker.toStdString();
        QTemporaryDir files;
        const QString sound = files.filePath("sound.vrp");
        {
            // The inner scope ends the database object before the checker process reads the file.
            db::Database d = db::Database::create(sound, kLanguagePassword);
            core::schema::createProjectTables(d);
        }
        // The checker reads the path and the password from its standard input, one after the other
        // on separate lines, and closing the write channel marks the end. A crash gives -1, so it
        // cannot pass for exit code 0.
        const auto check = [&](const QString& password) {
            QProcess p;
            p.start(checker, {"--project"});
            p.write(QFile::encodeName(sound) + '\n' + password.toUtf8());
            p.closeWriteChannel();
            EXPECT_TRUE(p.waitForFinished(30000));
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        EXPECT_EQ(check(kLanguagePassword), 0);
        // The same sound file under a wrong password is reported as not being a project at all.
        EXPECT_EQ(check("another key"), core::kCheckExitBase + int(core::ProjectFileProblem::NotAProject));
    }
    EXPECT_TRUE(QFileInfo(r2 + "/share/talosoft/Database/bsd.str").isFile());
    EXPECT_TRUE(QFileInfo(r2 + "/share/talosoft/comp_lib/paket.sh").isFile());
    EXPECT_EQ(defLng(r1 + "/Database/lng.qwe"), 1);
    EXPECT_EQ(defLng(r1 + "/Database/lng2.qwe"), 1);
    EXPECT_EQ(defLng(r2 + "/share/talosoft/Database/lng.qwe"), 2); // the shipped copy stays as shipped
    for (const QString& link : {r3 + "/TaloSoft.desktop", r3 + "/Uninstall TaloSoft.desktop"}) {
        ASSERT_TRUE(QFileInfo(link).isFile()) << link.toStdString();
        // The validator is optional on the build machine; without it only the existence of the
        // entries is checked.
        if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
            QProcess p;
            p.start("desktop-file-validate", {link});
            p.waitForFinished(10000);
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
        }
    }
    // The quotes keep a program path with spaces together as one argument of the Exec line.
    EXPECT_TRUE(readFile(r3 + "/Uninstall TaloSoft.desktop").contains(("Exec=\"" + r2 + "/uninstall\"").toUtf8()));
    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].program, r2 + "/bin/talosoft");
    EXPECT_EQ(digest(pkg + "/Davazov.vpk"), shipped);

    // The uninstall entry's command, started from the program folder, then its copy.
    const QString uninstaller = registry.readString(platform::Hive::LocalMachine, installer::kUninstallKey, "UninstallString");
    ASSERT_EQ(uninstaller, r2 + "/uninstall");
    uninstall::Options u;
    u.packageFolder = r2;
    u.programFile = uninstaller;
    u.folders = account.folders();
    u.packagePassword = kPassword;
    uninstall::TForm1 first(u, launcher, *prompts, registry);
    first.show();
    // The first window only makes the copy and asks the launcher to start it. The launcher records
    // that start as entry 1, after setup's entry 0, and the test then plays the copy by opening a
    // second window on the private folder.
    first.Timer1Timer();
    ASSERT_TRUE(first.ended());
    ASSERT_EQ(launcher.starts.size(), 2);
    u.packageFolder = first.CT;
    u.programFile = launcher.starts[1].program;
    uninstall::TForm1 copy(u, launcher, *prompts, registry);
    copy.show();
    copy.startTimer()->stop();
    copy.Timer1Timer();
    EXPECT_EQ(copy.AktifDil, 1);
    click(copy, "btnEvet0");
    for (int i = 0; i < 500 && copy.currentPage() == 3; ++i) {
        copy.Yukle();
        copy.stepTimer()->stop();
    }
    EXPECT_EQ(copy.currentPage(), 4);
    for (const QString& gone : {r1, r2, r3, first.CT, account.dataHome() + "/applications/talosoft.desktop"})
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    EXPECT_FALSE(registry.keyExists(platform::Hive::LocalMachine, installer::kUninstallKey));
    // The lists are joined into one text so that a failure prints both in full.
    EXPECT_EQ(fileList(account.path()).join("\n").toStdString(), before.join("\n").toStdString());
    EXPECT_EQ(prompts->failures(), QStringList());
}

// The installed program starts from the installed place with another password for the
// language databases in its settings: it brings its product-folder copies (keyed as the
// package ships them, with the language setup recorded) to that password from the shipped
// copies beside it.
TEST(StagedPackage, TheInstalledProgramStartsWithTheSettingsPassword)
{
    TempAccount account;
    platform::Registry registry;
    installer::RecordingLauncher launcher;
    auto prompts = scriptedPrompts();
    installStaged(account, registry, launcher, *prompts, kUsersOwnPassword);
    const QString r1 = account.root1(), r2 = account.root2();
    EXPECT_TRUE(QFileInfo(r2 + "/share/talosoft/Database/lng.qwe").isFile());
    {
        platform::Settings settings(account.path("talosoft.conf"));
        settings.setValue(QString::fromLatin1(platform::keys::kProjectPassword), kUsersOwnPassword);
        const core::ProductFolder product(r1);
        core::ProcessState state;
        core::TDM1 dm(product, settings, state);
        core::StartupEnvironment env;
        env.programFolder = r2 + "/bin";
        // For r2 this gives r2/share/talosoft, because cleanPath folds the "bin/.." away.
        env.shippedFolder = QDir::cleanPath(r2 + "/bin/../share/talosoft"); // as an installed tree finds it
        // Fixed answers for the instance count, the tool search and the network keep the startup
        // independent of the machine running the test.
        env.countInstances = [] { return 1; };
        env.findExecutable = [](const QString&) { return QString(); };
        env.network.interfaceUp = [] { return false; };
        env.network.hostAddresses = [] { return QList<QHostAddress>(); };
        // The working folder belongs to the whole process, so it is put back after Proginit for
        // the tests that follow.
        const QString folder = QDir::currentPath();
        core::Startup start(dm, *prompts, env);
        EXPECT_TRUE(start.Proginit());
        QDir::setCurrent(folder);
        EXPECT_TRUE(dm.lng.isOpen());
        // Setup used the same prompts object, so this covers messages from the installation as
        // well as from the startup.
        EXPECT_EQ(prompts->shown(), QStringList());
    }
    for (const QString& f : {r1 + "/Database/lng.qwe", r1 + "/Database/lng2.qwe"}) {
        db::Database d = db::Database::open(f, kUsersOwnPassword);
        // Opening with the user's password shows the new key; DefLng 1 shows that the recorded
        // language was carried over, since the shipped lng.qwe holds 2.
        EXPECT_EQ(d.scalar("SELECT DefLng FROM GenelAyar ORDER BY rowid LIMIT 1").toInt(), 1) << f.toStdString();
    }
    // The pattern "*.qwe*" also matches names with something after the extension, so an old copy
    // kept beside the new one would raise the count above 3.
    EXPECT_EQ(QDir(r1 + "/Database").entryList({"*.qwe*", "*.str"}, QDir::Files).size(), 3); // nothing set aside
}
