// The project commands through the main window: new, save, open from the recent list.

#include "CraftedFiles.h"
#include "WindowFixture.h"
#include "app/TForm1.h"
#include "core/RecentList.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/clock/Clock.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/shell/Shell.h"

#include "core/ProjectSchema.h"
#include "core/VerifiedCopy.h"
#include "platform/settings/SettingKeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>

#include <unistd.h>

#include <functional>
#include <QTabWidget>
#include <QTreeWidget>

using platform::Prompts;

namespace {

// The helpers queue the prompts a command will raise and then run it, so a test queues only the
// prompts of its own step. Tests tell projects apart by their element count, their digest or the
// window title.
class LifecycleWindowTest : public testsupport::WindowTest {
protected:
    // Raised by the hook each time the window asks for the hardware configuration.
    int hardware = 0;

    void SetUp() override
    {
        WindowTest::SetUp();
        form->hooks.hardwareConfiguration = [this] { ++hardware; };
    }

    // A new project as `name` in the test's folder. Its path.
    QString newProject(const char* name)
    {
        // No save question is queued here, so the project that is open at the call must have no
        // unsaved work.
        const QString path = home.file(QString::fromLatin1(name));
        prompts.expectSaveFile(path);
        form->ActYeniProjeExecute();
        return path;
    }
    // The project saved into its file.
    void save()
    {
        // Text 445 is the message of a save that succeeded. A save meant to fail queues its own
        // message and does not use this helper.
        prompts.expectMessage(text(445));
        form->ActSaveExecute();
    }
    // A new project saved as `name` in the test's folder, with one contact on its main page.
    // Its path.
    QString savedWithOneContact(const char* name)
    {
        // The single contact is the mark of this project: a count of 1 later on shows that its
        // data came back.
        const QString path = newProject(name);
        dm->YeniKyt(form->PanEkran->layer(0)->keyId(), 0, 2, 32, 18);
        save();
        return path;
    }
    // The project file name of a case: its name with underscores for the spaces.
    static QString fileNameOf(const char* caseName)
    {
        // For example "random bytes" becomes "random_bytes.vrp", so a case's trace and its file on
        // disk are easy to match.
        return QString::fromLatin1(caseName).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".vrp");
    }
};

} // namespace

// Makes and saves one project, replaces it with an empty one and returns to the first through the
// recent list. Mixer is saved before Other is created, and Other is left unmodified, so neither
// change of project raises the save question.
TEST_F(LifecycleWindowTest, NewSaveCloseAndReopenFromTheList)
{
    const QString path = home.file(QStringLiteral("Mixer.vrp"));
    prompts.expectSaveFile(path);
    form->frame().Yeniproje1->trigger();
    EXPECT_EQ(hardware, 1);
    EXPECT_TRUE(form->frame().AdvOfficePager1->isTabEnabled(MainFrame::EditorPage));
    EXPECT_EQ(form->PanEkran->layerCount(), 2) << "the main program and the spare layer";
    EXPECT_EQ(form->windowTitle(), text(217) + path);

    dm->YeniKyt(form->PanEkran->layer(0)->keyId(), 0, 2, 32, 18);
    EXPECT_TRUE(state.projectModified);
    prompts.expectMessage(text(445));
    form->frame().Kaydet1->trigger();
    EXPECT_FALSE(state.projectModified);

    // Another new project, then the first one again from the start page's list.
    newProject("Other.vrp");
    // Zero elements prove that the first project has left the working copy. Without this, the
    // count of 1 after the reopening would prove nothing.
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt(), 0);
    core::RecentList list(dm->s1);
    const int slot = list.slotFor(path);
    // Slot 0 means that the path is not in the list.
    ASSERT_NE(slot, 0);
    // The start page's links carry the slot number as text, so the click is played by passing that
    // number.
    form->HTMLabel1AnchorClick(QString::number(slot));
    EXPECT_EQ(state.projectPath, path);
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt(), 1);
    EXPECT_EQ(form->PanEkran->layerCount(), 2);
    EXPECT_FALSE(state.projectModified);
    // Opening moves the entry to the front, ahead of the project that was created later.
    EXPECT_EQ(list.entries().front().Path, path);
}

// No file answer is queued: after Cancel the command has to stop before its open dialog, with the
// unsaved contact still in the working copy.
TEST_F(LifecycleWindowTest, CancelledSaveQuestionKeepsTheProject)
{
    newProject("Keep.vrp");
    dm->YeniKyt(form->PanEkran->layer(0)->keyId(), 0, 2, 32, 18);
    prompts.expectQuestion(text(443), Prompts::Answer::Cancel);
    form->frame().Projeac1->trigger();
    EXPECT_TRUE(form->frame().AdvOfficePager1->isTabEnabled(MainFrame::EditorPage));
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt(), 1);
}

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because the ASSERT macros need that. A failure ends the helper but not the test
// that called it. The file is flushed and closed when f goes out of scope.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A linear congruential generator: the same seed gives the same bytes, so a failing case can be
// repeated.
QByteArray noise(int size, quint32 seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) {
        // The unsigned product wraps modulo 2^32, which is well defined. Bits 16 to 23 are taken
        // because the low bits of such a generator repeat after short periods. With seed 7 the
        // first state is 3429651764 and the first byte 0x6c.
        seed = seed * 1103515245u + 12345u;
        b[i] = char(seed >> 16);
    }
    return b;
}

} // namespace

// Opens one damaged file after another and compares digests taken just before and just after each
// attempt. The refusal has to name the chosen file and the reason, and neither that file nor the
// working copy may change.
TEST_F(LifecycleWindowTest, DamagedFilesAreNamedAndLeaveTheWorkingCopyAsItWas)
{
    const QString good = savedWithOneContact("Good.vrp");
    const QByteArray goodBytes = fileBytes(good);
    const QString workingCopy = product.workingCopyPath();

    // The name serves as trace and file name, make writes the damaged file at the path it is
    // given, and reason is the number of the text that must end the message.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        int reason;
    };
    const QString password = dm->projectPassword();
    // Three reasons are told apart: 2431 for an empty file, 2432 for content that is not a project
    // under the right key, 2433 for a file cut short. The header case joins the 16 bytes of the
    // SQLite signature, its final zero included, to 8176 bytes of noise, which gives 8192 bytes
    // like the random case.
    const Case cases[] = {
        {"empty", [](const QString& p) { writeBytes(p, {}); }, 2431},
        {"random bytes", [](const QString& p) { writeBytes(p, noise(8192, 7)); }, 2432},
        {"database header with garbage",
         [](const QString& p) { writeBytes(p, QByteArray("SQLite format 3", 16) + noise(8176, 11)); }, 2432},
        {"unencrypted",
         [](const QString& p) {
             db::Database d = db::Database::create(p, QString());
             core::schema::createProjectTables(d);
         },
         2432},
        {"another key",
         [](const QString& p) {
             // The tables are those of a project, so the key is the one thing wrong with this
             // file.
             db::Database d = db::Database::create(p, QStringLiteral("not-the-project-key"));
             core::schema::createProjectTables(d);
         },
         2432},
        {"right key without project tables",
         [&](const QString& p) {
             // This file opens with the project key. It is the check for the project's tables that
             // has to refuse it.
             db::Database d = db::Database::create(p, password);
             core::schema::createSubprogramFileTables(d);
         },
         2432},
        {"first half of a good file", [&](const QString& p) { writeBytes(p, goodBytes.left(goodBytes.size() / 2)); }, 2433},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString damaged = home.file(fileNameOf(c.name));
        c.make(damaged);
        // Taken after the file is made and before the command runs, so any write by the command
        // shows as a different digest.
        const QString before = core::MD5(damaged);
        const QString workingBefore = core::MD5(workingCopy);
        prompts.expectOpenFile(damaged);
        prompts.expectMessage(damaged);
        form->frame().Projeac1->trigger();
        // The queued expectation names the path. The whole text is looked at here: the general
        // sentence 2430 first, the reason last, and no mention of the working copy's file name.
        const QString shown = prompts.shown().last();
        EXPECT_TRUE(shown.startsWith(text(2430))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(text(c.reason))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("temp.pet")));
        EXPECT_EQ(core::MD5(damaged), before) << "the chosen file is only read";
        EXPECT_EQ(core::MD5(workingCopy), workingBefore) << "the working copy is kept";
        // A refused open still closes the project in the window: title, path and editor page are
        // cleared, while the files stay as they were.
        EXPECT_TRUE(form->windowTitle().isEmpty()) << form->windowTitle().toStdString();
        EXPECT_TRUE(state.projectPath.isEmpty());
        EXPECT_FALSE(form->frame().AdvOfficePager1->isTabEnabled(MainFrame::EditorPage));
    }

    // The last work is still there to reopen, and the good project opens afterwards.
    form->Sonallanprojeyia1Click();
    // Reopening the working copy brings back the one contact, after all the refused files.
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt(), 1);
    prompts.expectOpenFile(good);
    form->frame().Projeac1->trigger();
    EXPECT_TRUE(form->frame().AdvOfficePager1->isTabEnabled(MainFrame::EditorPage));
    EXPECT_EQ(form->windowTitle(), text(217) + good);
    // Opening the good project reads its file without rewriting it.
    EXPECT_EQ(fileBytes(good), goodBytes);
}

// Keyed files with something in their schema that the program does not make, through the
// open command: each is refused with the one message, nothing in its folder or the
// product's changes, and the last work comes back through "reopen the working copy".
TEST_F(LifecycleWindowTest, CraftedFilesAreRefusedAndLeaveEveryFileAsItWas)
{
    const QString good = savedWithOneContact("Good.vrp");
    // Maps each file name in the folder, hidden ones included, to its digest. Comparing two maps
    // therefore catches a changed, a removed and an added file, such as a journal left beside a
    // database.
    const auto digests = [](const QString& folder) {
        QMap<QString, QString> out;
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            out.insert(f.fileName(), core::MD5(f.filePath()));
        return out;
    };
    // A folder of its own keeps Good.vrp out of the comparison. The crafted files pile up in it,
    // so each pass also checks those of the passes before.
    const QString folder = home.file(QStringLiteral("from-elsewhere"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const testsupport::CraftedFile& c : testsupport::craftedFiles()) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(folder).filePath(fileNameOf(c.name));
        testsupport::writeCraftedFile(path, dm->projectPassword(), core::FileKind::Project, c);
        const QMap<QString, QString> before = digests(folder);
        const QMap<QString, QString> productBefore = digests(product.databaseDir());
        prompts.expectOpenFile(path);
        prompts.expectMessage(path, Prompts::Icon::Error);
        form->frame().Projeac1->trigger();
        // The expected text is built by the function core provides for it, from the case's own
        // problem, so the message is compared whole and not by its ends.
        EXPECT_EQ(prompts.shown().last(), core::cannotOpenMessage(dm->language, path, c.problem));
        EXPECT_EQ(digests(folder), before) << "the chosen file and its neighbours are only read";
        EXPECT_EQ(digests(product.databaseDir()), productBefore) << "the working copy is kept";
        EXPECT_FALSE(form->frame().AdvOfficePager1->isTabEnabled(MainFrame::EditorPage));
        EXPECT_TRUE(state.projectPath.isEmpty());
    }
    form->Sonallanprojeyia1Click();
    EXPECT_TRUE(form->frame().AdvOfficePager1->isTabEnabled(MainFrame::EditorPage));
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt(), 1);
}

// A save to a file with another hard link: the saved name holds the new project, the other
// name the previous one, and the status log says so.
TEST_F(LifecycleWindowTest, ASaveToAHardLinkedFileSaysTheOtherNamesKeepTheOldProject)
{
    const QString path = newProject("Linked.vrp");
    save();
    const QString other = home.file(QStringLiteral("Other-name.vrp"));
    // A hard link needs an existing file, hence the save before it. Both names then lead to the
    // same data.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    const QByteArray previous = fileBytes(path);
    dm->YeniKyt(form->PanEkran->layer(0)->keyId(), 0, 2, 32, 18);
    save();
    // Writing into the existing file would have changed both names. The old bytes under the other
    // name show that the save put a new file in place of the saved name.
    EXPECT_EQ(fileBytes(other), previous);
    EXPECT_EQ(core::MD5(path), core::MD5(product.workingCopyPath()));
    const QString log = form->frame().Memo1->toPlainText();
    EXPECT_TRUE(log.contains(text(5026).arg(path))) << log.toStdString();

    // Saved again, the file has no other name: nothing more is said.
    save();
    // The count covers the whole log, so 1 means that the line of the earlier save is still the
    // only one.
    EXPECT_EQ(form->frame().Memo1->toPlainText().count(text(5026).arg(path)), 1);
}

TEST_F(LifecycleWindowTest, RecentListOpenOfAChangedCopyReportsOnce)
{
    const QString path = newProject("Listed.vrp");
    save();
    // Replaces the byte copy with one that damages the middle byte and still reports success, so
    // the comparison of the copy with its source has to find the change.
    form->lifecycle().copyOptions.copyBytes = [](const QString& from, const QString& to) {
        QByteArray b = fileBytes(from);
        // XOR with a value other than zero changes any byte, 0x00 to 0x5a for example, and the
        // file keeps its size.
        b[b.size() / 2] = char(b[b.size() / 2] ^ 0x5a);
        writeBytes(to, b);
        return true;
    };
    prompts.expectMessage(text(796));
    form->HTMLabel1AnchorClick(QString::number(core::RecentList(dm->s1).slotFor(path)));
    // Looks through everything shown, so a second report from the window on top of the one from
    // the open would be counted.
    EXPECT_EQ(prompts.shown().filter(text(796)).count(), 1) << prompts.shown().join(" | ").toStdString();
    EXPECT_TRUE(form->windowTitle().isEmpty());
    EXPECT_TRUE(state.projectPath.isEmpty());
}

TEST_F(LifecycleWindowTest, PropertiesShowWhatTheFileHoldsAfterEverySave)
{
    const QString path = newProject("Props.vrp");
    // The first save of a new project gives revision 2, and each save after it adds one.
    for (int saved : {2, 3, 4}) {
        SCOPED_TRACE(saved);
        // The minute equals the revision, so 08:03:00 belongs to revision 3 and a time left over
        // from an earlier save is noticed.
        clock.set(QDateTime(QDate(2026, 12, 22), QTime(8, saved, 0)));
        dm->YeniKyt(form->PanEkran->layer(0)->keyId(), 0, 2, 32, 18);
        prompts.expectMessage(text(445));
        form->frame().Kaydet1->trigger();
        // Read from the project file through a separate connection, then compared with the fields
        // on screen. It is closed before the next pass saves over the file.
        db::Database file = db::Database::open(path, dm->projectPassword());
        EXPECT_EQ(file.scalar(QStringLiteral("SELECT Revizyon FROM ProjeData")).toString(), QString::number(saved));
        file.close();
        EXPECT_EQ(form->frame().revisionField->text(), QString::number(saved));
        EXPECT_EQ(form->frame().revisedField->text(), QStringLiteral("22.12.2026 08:0%1:00").arg(saved));
        EXPECT_EQ(form->frame().fileLocation->text(), path);
    }
    // A load shows the file's values too.
    prompts.expectOpenFile(path);
    form->ActProjeAcExecute();
    // Loading shows the stored revision and does not raise it.
    EXPECT_EQ(form->frame().revisionField->text(), QStringLiteral("4"));
}

TEST_F(LifecycleWindowTest, NewProjectOverAnExistingFileIsAskedOnce)
{
    const QString path = home.file(QStringLiteral("Taken.vrp"));
    // The content does not matter, it is enough that the file exists.
    writeBytes(path, "old");
    prompts.expectSaveFile(path);
    prompts.expectQuestion(text(218), Prompts::Answer::Ok);
    form->ActYeniProjeExecute();
    // Calling back() on an empty list is undefined, so the test stops here if no dialog was
    // recorded.
    ASSERT_FALSE(prompts.fileDialogs().empty());
    EXPECT_EQ(prompts.fileDialogs().back().overwrite, Prompts::Overwrite::DontConfirm)
        << "the dialog must not ask before text 218 does";
    EXPECT_EQ(form->windowTitle(), text(217) + path);

    // Save as has no question of its own: its dialog asks.
    prompts.expectSaveFile(home.file(QStringLiteral("Copy.vrp")));
    prompts.expectMessage(text(445));
    form->ActFarkliKaydetExecute();
    EXPECT_EQ(prompts.fileDialogs().back().overwrite, Prompts::Overwrite::Confirm);
}

TEST_F(LifecycleWindowTest, FileDialogsStartWhereTheUserWorks)
{
    const QString work = home.file(QStringLiteral("work"));
    const QString other = home.file(QStringLiteral("other"));
    QDir().mkpath(work);
    QDir().mkpath(other);
    const QString lastKey = QString::fromLatin1(platform::keys::kLastFileFolder);
    // Opens the dialog, cancels it and returns the folder it started in, so a probe loads no
    // project.
    auto startFolder = [&] {
        prompts.expectOpenFile(QString());
        form->ActProjeAcExecute();
        return prompts.fileDialogs().back().folder;
    };

    // The order tested here is the open project's folder, then the last folder used if it still
    // exists, then the home folder.
    EXPECT_EQ(startFolder(), QDir::homePath()) << "nothing known yet";
    EXPECT_NE(startFolder(), QCoreApplication::applicationDirPath());
    settings.setValue(lastKey, home.file(QStringLiteral("gone")));
    EXPECT_EQ(startFolder(), QDir::homePath()) << "a last folder that is gone is passed over";
    settings.setValue(lastKey, other);
    EXPECT_EQ(startFolder(), other) << "the last folder used";

    // A project in `work`: its folder wins, and choosing it made it the last folder.
    prompts.expectSaveFile(work + QStringLiteral("/p.vrp"));
    form->ActYeniProjeExecute();
    // This dialog opened before the project existed, so it started in the last folder. The choice
    // made in it then moved the stored folder to work.
    EXPECT_EQ(prompts.fileDialogs().back().folder, other);
    EXPECT_EQ(settings.text(lastKey), work);
    // Set back so that the two candidates differ. With both at work, the next check could not tell
    // which of them was used.
    settings.setValue(lastKey, other);
    EXPECT_EQ(startFolder(), work) << "the open project's folder";
}

TEST_F(LifecycleWindowTest, ASaveWithAFullCatalogueIsReportedAndTheWindowGoesOn)
{
    const QString path = home.file(QStringLiteral("Full.vrp"));
    prompts.expectSaveFile(path);
    form->frame().Yeniproje1->trigger();
    dm->YeniKyt(form->PanEkran->layer(0)->keyId(), 0, 2, 32, 18);
    prompts.expectMessage(text(445));
    form->frame().Kaydet1->trigger();
    // Digests of both files after a good save are the state that the failing save has to leave
    // behind.
    const QString saved = core::MD5(path);
    const QString catalogue = core::MD5(product.cataloguePath());

    dm->YeniKyt(form->PanEkran->layer(0)->keyId(), 0, 2, 104, 18);
    // Makes a statement on the catalogue database fail. Nothing is reset before the second try,
    // which succeeds.
    dm->s1.failStatement(0);   // the recent list's slot cannot be written
    prompts.expectMessage(text(786) + QStringLiteral("\n"), Prompts::Icon::Error);
    form->frame().Kaydet1->trigger();
    // The failure lies in the catalogue, yet the project file must not be replaced either: both
    // files keep their earlier digests.
    EXPECT_EQ(core::MD5(path), saved) << "the project file is as it was";
    EXPECT_EQ(core::MD5(product.cataloguePath()), catalogue);
    // The work still counts as unsaved, so it can be saved again once the cause is gone.
    EXPECT_TRUE(state.projectModified);
    EXPECT_TRUE(form->frame().AdvOfficePager1->isTabEnabled(MainFrame::EditorPage));

    prompts.expectMessage(text(445));
    form->frame().Kaydet1->trigger();
    EXPECT_EQ(core::MD5(path), core::MD5(product.workingCopyPath()));
    EXPECT_FALSE(state.projectModified);
}

// Export and import dialogs follow the open project's folder as well. Both are cancelled, since
// only their starting folder is of interest.
TEST_F(LifecycleWindowTest, SubprogramFileDialogsStartWhereTheUserWorks)
{
    const QString work = home.file(QStringLiteral("work"));
    QDir().mkpath(work);
    prompts.expectSaveFile(work + QStringLiteral("/p.vrp"));
    form->ActYeniProjeExecute();
    // The main program's entry is made current first, so that there is something to export.
    form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(0));
    prompts.expectSaveFile(QString());   // cancelled
    form->ACTExportExecute();
    EXPECT_EQ(prompts.fileDialogs().back().folder, work);
    prompts.expectOpenFile(QString());
    form->ACTImportExecute();
    EXPECT_EQ(prompts.fileDialogs().back().folder, work);
    EXPECT_NE(prompts.fileDialogs().back().folder, QCoreApplication::applicationDirPath());
}
