// The project commands on real files: new, save, close, open, reopen, save as, the save
// question, damaged copies and the recent-project slots.

#include "FakeLifecycleView.h"
#include "ProjectFixture.h"
#include "core/ProjectLifecycle.h"
#include "core/RecentList.h"
#include "platform/clock/Clock.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

using core::ProjectLifecycle;
using platform::Prompts;

namespace {


// Drives the project commands on real files, with scripted answers to the dialogs, a fixed clock
// and a fake window. A project is edited in a working copy, the database dm->D1; a save copies
// that file to state.projectPath and an open copies it back, so equal MD5 sums of the two mean a
// complete copy. The catalogue, dm->s1, holds the recent-project slots. Each dialog must be queued
// before the command that raises it, and one left unused fails the test at teardown.
QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// `life` is declared last, so it is destroyed before the prompts, clock and view that it was built
// with.
class LifecycleTest : public testsupport::ProjectTest {
protected:
    platform::ScriptedPrompts prompts;
    platform::FixedClock clock{QDateTime(QDate(2026, 12, 21), QTime(10, 0))};
    testsupport::FakeLifecycleView view;
    std::unique_ptr<ProjectLifecycle> life;

    void SetUp() override
    {
        // The base SetUp has to come first, because dm is dereferenced below when the lifecycle
        // object is made.
        ProjectTest::SetUp();
        // Turns a prompt failure into a test failure at the moment it happens. ADD_FAILURE is not
        // fatal, so the test goes on and may report more.
        prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        life = std::make_unique<ProjectLifecycle>(*dm, prompts, clock, view);
    }
    // Catches the opposite case to the failure handler: a dialog that the test expected but no
    // command opened.
    void TearDown() override { EXPECT_EQ(prompts.remaining(), 0); }

    // Looks up the expected message by its id in the loaded language, so the tests do not depend
    // on the wording.
    QString text(int id) { return dm->language.caption(core::TXT(id)); }

    // New project at `path` (the save dialog answered), one element added, saved.
    void newProject(const QString& path)
    {
        // Nothing is written to `path` here; tests that need the file on disk save it themselves.
        // The ASSERT below leaves only this helper when it fails, not the test that called it.
        prompts.expectSaveFile(path);
        life->ActYeniProjeExecute();
        ASSERT_TRUE(view.loaded);
    }
    // Adds one row to KontakLayout, the table that elements() counts, and marks the project as
    // modified. Repeated calls with these same arguments add further rows.
    void addElement() { dm->YeniKyt(1, 0, 2, 32, 18); }
    // Counts in the working copy through D1, so the connection must be open.
    int elements() { return dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt(); }
};

} // namespace

// The base name ends at the last dot of the file name, so "x.tar.vrp" gives "x.tar". Without a dot
// there the result is empty, not the whole name, and a dot in a folder does not count:
// "/p/a.b/project" gives an empty string.
TEST(DosyaAdVer, BaseNames)
{
    EXPECT_EQ(core::DosyaAdVer(QStringLiteral("/p/x.vrp")), QStringLiteral("x"));
    EXPECT_EQ(core::DosyaAdVer(QStringLiteral("/p/a.b/project")), QString());
    EXPECT_EQ(core::DosyaAdVer(QStringLiteral("/p/x.tar.vrp")), QStringLiteral("x.tar"));
    EXPECT_EQ(core::DosyaAdVer(QStringLiteral("x")), QString());
}

TEST_F(LifecycleTest, NewEditSaveCloseOpenRoundTrip)
{
    const QString path = home.file(QStringLiteral("Line 1.vrp"));
    newProject(home.file(QStringLiteral("Line 1")));   // the extension is added
    EXPECT_EQ(state.projectPath, path);
    EXPECT_EQ(view.hardware, 1) << "the hardware window follows a new project";
    EXPECT_FALSE(QFile::exists(path)) << "a new project is written only by the first save";
    EXPECT_EQ(view.caption, text(217) + path);

    addElement();
    EXPECT_TRUE(state.projectModified);
    prompts.expectMessage(text(445));
    EXPECT_TRUE(life->ActSaveExecute());
    EXPECT_FALSE(state.projectModified);
    // Equal sums also fix the order inside a save: the new revision has to be in the working copy
    // before it is copied, or the two files would differ.
    EXPECT_EQ(core::MD5(path), core::MD5(product.workingCopyPath()));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ProjeData WHERE Revizyon = '2'")), 1);

    // Unmodified: copied and verified again, the revision stays.
    prompts.expectMessage(text(445));
    EXPECT_TRUE(life->ActSaveExecute());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ProjeData WHERE Revizyon = '2'")), 1);

    life->Sistem_Kapat();
    EXPECT_FALSE(dm->D1.isOpen());
    EXPECT_FALSE(view.loaded);

    // No save question is queued, because the save above left the project unmodified. A question
    // here would fail the test.
    prompts.expectOpenFile(path);
    life->ActProjeAcExecute();
    ASSERT_TRUE(view.loaded);
    EXPECT_EQ(elements(), 1) << "the rows are back";
    EXPECT_FALSE(state.projectModified);
    EXPECT_EQ(view.recent.last(), path);
}

TEST_F(LifecycleTest, RevisionCounter)
{
    newProject(home.file(QStringLiteral("r.vrp")));
    // The revision is stored as text. A number is counted up, so "7" becomes "8", while "abc" and
    // an empty text count as 0 and become "1".
    struct Case { const char* stored; const char* expected; } cases[] = {{"7", "8"}, {"abc", "1"}, {"", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        dm->D1.exec(QStringLiteral("UPDATE ProjeData SET Revizyon = ?"), {QString::fromLatin1(c.stored)});
        // Set by hand because the direct UPDATE does not go through the editing code, and a save
        // of an unmodified project leaves the revision as it is.
        state.projectModified = true;
        prompts.expectMessage(text(445));
        life->ActSaveExecute();
        EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT Revizyon FROM ProjeData")).toString(), QLatin1String(c.expected));
        EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT SonRevizyonTarih FROM ProjeData")).toString(),
                  QStringLiteral("2026-12-21T10:00:00"));
    }
}

// asksave() tells its caller how to go on: 1 means continue without a save, because nothing was
// modified or the answer was No; 2 means the project was saved; 0 means stop, after Cancel or
// after a save that failed. No leaves the project modified, which is why the next call asks again
// without a new edit.
TEST_F(LifecycleTest, SaveQuestionAnswers)
{
    newProject(home.file(QStringLiteral("q.vrp")));
    EXPECT_EQ(life->asksave(), 1) << "nothing to save: no question";

    addElement();
    prompts.expectQuestion(text(443), Prompts::Answer::No);
    EXPECT_EQ(life->asksave(), 1);
    prompts.expectQuestion(text(443), Prompts::Answer::Cancel);
    EXPECT_EQ(life->asksave(), 0);
    prompts.expectQuestion(text(443), Prompts::Answer::Yes);
    prompts.expectMessage(text(445));
    EXPECT_EQ(life->asksave(), 2);
    EXPECT_FALSE(state.projectModified);

    // Cancel keeps the project in New, Open and Reopen.
    addElement();
    const int before = elements();
    prompts.expectQuestion(text(443), Prompts::Answer::Cancel);
    life->ActYeniProjeExecute();
    prompts.expectQuestion(text(443), Prompts::Answer::Cancel);
    life->ActProjeAcExecute();
    prompts.expectQuestion(text(443), Prompts::Answer::Cancel);
    // The third command behind the same question. Had any of the three gone on after Cancel, the
    // row count or the modified flag checked next could have changed.
    life->Sonallanprojeyia1Click();
    EXPECT_EQ(elements(), before);
    EXPECT_TRUE(state.projectModified);

    // A save that fails is not a "saved": the caller must stop.
    life->copyOptions.copyBytes = [](const QString&, const QString&) { return false; };
    prompts.expectQuestion(text(443), Prompts::Answer::Yes);
    prompts.expectMessage(text(786));
    EXPECT_EQ(life->asksave(), 0);
    EXPECT_TRUE(state.projectModified);
}

TEST_F(LifecycleTest, DamagedCopiesChangeNothingOnDisk)
{
    const QString path = home.file(QStringLiteral("d.vrp"));
    newProject(path);
    prompts.expectMessage(text(445));
    life->ActSaveExecute();
    const QByteArray saved = bytes(path);

    // A copy with one wrong byte in the middle. XOR with 0x55 changes any byte, for example 0x00
    // to 0x55, while the size stays the same and the function still reports success. The damage
    // can therefore be noticed only by comparing contents.
    auto damage = [](const QString& src, const QString& tmp) {
        QFile in(src), out(tmp);
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        QByteArray b = in.readAll();
        b[b.size() / 2] = char(b[b.size() / 2] ^ 0x55);
        return out.write(b) == b.size();
    };

    // At save: 786, the file on disk unchanged, the project still modified and editable.
    addElement();
    life->copyOptions.copyBytes = damage;
    prompts.expectMessage(text(786));
    EXPECT_FALSE(life->ActSaveExecute());
    EXPECT_EQ(bytes(path), saved);
    EXPECT_TRUE(state.projectModified);
    addElement();
    // The project was saved empty, so the two rows are the one added before the failed save and
    // the one added after it. The first shows that no work was lost, the second that D1 accepts
    // writes again.
    EXPECT_EQ(elements(), 2) << "the working copy is connected again";

    // At open: 796, no project, and the path is cleared so no save reaches the file.
    prompts.expectQuestion(text(443), Prompts::Answer::No);
    prompts.expectOpenFile(path);
    prompts.expectMessage(text(796));
    life->ActProjeAcExecute();
    EXPECT_FALSE(view.loaded);
    EXPECT_TRUE(state.projectPath.isEmpty());
    EXPECT_EQ(bytes(path), saved);
}

TEST_F(LifecycleTest, SaveIntoAMissingFolderFails)
{
    // The folder "gone" does not exist, yet the new project succeeds, since its path is only
    // remembered at this point. The missing folder matters at the first save.
    newProject(home.file(QStringLiteral("gone/p.vrp")));
    prompts.expectMessage(text(786));
    EXPECT_FALSE(life->ActSaveExecute());
    // A failed save must leave the working copy connected, or the user could neither go on editing
    // nor save elsewhere.
    EXPECT_TRUE(dm->D1.isOpen());
}

TEST_F(LifecycleTest, SaveAsOfACrashRecoveredProject)
{
    newProject(home.file(QStringLiteral("first.vrp")));
    state.noFile = true;   // as crash recovery leaves it
    state.projectPath.clear();
    addElement();
    const QString second = home.file(QStringLiteral("second.vrp"));
    prompts.expectSaveFile(second);
    prompts.expectMessage(text(445));
    // With noFile set, a save has no file to write to and asks for a name, hence the queued save
    // dialog. Success clears noFile and stores the path, so the next save needs only its final
    // message.
    EXPECT_TRUE(life->ActSaveExecute()) << "save runs save as";
    EXPECT_FALSE(state.noFile);
    EXPECT_EQ(state.projectPath, second);
    addElement();
    prompts.expectMessage(text(445));
    EXPECT_TRUE(life->ActSaveExecute()) << "then saves in place";
    EXPECT_EQ(core::MD5(second), core::MD5(product.workingCopyPath()));

    // With the online link active, save as is refused with a message before any file name is asked
    // for: no save dialog is queued, so opening one would fail the test.
    state.onlineLink = true;
    prompts.expectMessage(text(515));
    EXPECT_FALSE(life->ActFarkliKaydetExecute());
    state.onlineLink = false;
}

TEST_F(LifecycleTest, ReopenWithoutAFileIsSavedThroughSaveAs)
{
    newProject(home.file(QStringLiteral("w.vrp")));
    addElement();
    state.projectPath.clear();   // a start with no project
    prompts.expectQuestion(text(443), Prompts::Answer::No);
    // With an empty path there is no file to copy from, so the working copy is opened as it
    // stands. The added row is still there even though the question was answered No, because edits
    // go straight into the working copy.
    life->Sonallanprojeyia1Click();
    EXPECT_TRUE(view.loaded);
    EXPECT_EQ(elements(), 1) << "the working copy as it is on disk";
    EXPECT_TRUE(state.noFile);
    // noFile sends the save through save as. An empty path stands for a cancelled dialog, and the
    // save then has to report false.
    prompts.expectSaveFile(QString());   // cancelled
    EXPECT_FALSE(life->ActSaveExecute());
}

TEST_F(LifecycleTest, RecentSlotKeepsTheAuthor)
{
    const QString path = home.file(QStringLiteral("a.vrp"));
    newProject(path);
    // The author is written straight to the working copy. The fake view puts nothing in the
    // catalogue when a project is entered, so the slot checked below is filled by the project
    // commands themselves.
    dm->D1.exec(QStringLiteral("UPDATE ProjeData SET Yazan = 'Ayşe'"));
    prompts.expectMessage(text(445));
    life->ActSaveExecute();
    core::RecentList list(dm->s1);
    const auto slot = list.slot(list.slotFor(path));
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->Path, path);
    EXPECT_EQ(slot->ProjeAd, QStringLiteral("a"));
    EXPECT_EQ(slot->Yazan, QStringLiteral("Ayşe"));
    // Exact equality holds because the clock is fixed.
    EXPECT_EQ(slot->RevTarih, clock.now());
}

TEST_F(LifecycleTest, NewProjectOverAnExistingFileAsksFirst)
{
    const QString path = home.file(QStringLiteral("exists.vrp"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    prompts.expectSaveFile(path);
    prompts.expectQuestion(text(218), Prompts::Answer::Cancel);
    // Cancel at the overwrite question must end the command before any state changes: no project
    // loaded, no path remembered, no hardware window.
    life->ActYeniProjeExecute();
    EXPECT_FALSE(view.loaded);
    EXPECT_TRUE(state.projectPath.isEmpty());
    EXPECT_EQ(view.hardware, 0);

    prompts.expectSaveFile(QString());   // dialog cancelled
    EXPECT_FALSE(life->YeniProjeYap());
    EXPECT_EQ(bytes(path), QByteArray("keep me"));
}

TEST_F(LifecycleTest, AJournalLeftByACrashDoesNotReachTheOpenedProject)
{
    const QString path = home.file(QStringLiteral("j.vrp"));
    newProject(path);
    addElement();
    addElement();
    prompts.expectMessage(text(445));
    ASSERT_TRUE(life->ActSaveExecute());

    // A journal of an unfinished transaction, as a kill in the middle of a write leaves it.
    const QString other = home.file(QStringLiteral("other.db"));
    QByteArray journal;
    {
        db::Database d = db::Database::create(other, dm->projectPassword());
        d.exec(QStringLiteral("CREATE TABLE t (x TEXT)"));
        // 200 rows of 100 characters, about 20,000 bytes, give the update below a real amount of
        // old content to put in the journal.
        for (int i = 0; i < 200; ++i)
            d.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {QString(100, QLatin1Char('a'))});
        // The journal is read while this transaction is open, as SQLite keeps a rollback journal
        // only until the transaction ends. It must be read inside this block, before the
        // transaction object goes away.
        db::Transaction tx(d);
        d.exec(QStringLiteral("UPDATE t SET x = 'b'"));
        QFile j(other + QStringLiteral("-journal"));
        ASSERT_TRUE(j.open(QIODevice::ReadOnly));
        journal = j.readAll();
    }
    ASSERT_FALSE(journal.isEmpty());
    const QString workingCopy = product.workingCopyPath();
    // The working copy is closed before the journal is planted, so the file is met by the next
    // open and not by a live connection.
    life->Sistem_Kapat();
    // SQLite treats a file with this name beside a database as an unfinished transaction and may
    // roll its old pages back into the database. The open therefore has to get rid of it before it
    // connects the new working copy.
    QFile stale(workingCopy + QStringLiteral("-journal"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(journal);
    stale.close();

    prompts.expectOpenFile(path);
    life->ActProjeAcExecute();
    ASSERT_TRUE(view.loaded);
    EXPECT_FALSE(QFile::exists(workingCopy + QStringLiteral("-journal")));
    EXPECT_EQ(elements(), 2);
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(core::MD5(path), core::MD5(workingCopy)) << "nothing was rolled into the copy";
}

// What a killed save left beside a project file goes when the file is opened (a save-as
// target may never be saved again); only temporaries of this user, never a link's target.
TEST_F(LifecycleTest, TheOpenRemovesWhatAKilledSaveLeftBesideTheFile)
{
    const QString path = home.file(QStringLiteral("kept.vrp"));
    newProject(path);
    prompts.expectMessage(text(445));
    ASSERT_TRUE(life->ActSaveExecute());
    const auto make = [&](const QString& name, const QByteArray& bytes) {
        QFile f(home.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString leftover = make(QStringLiteral(".kept.vrp.a1B2c3"), QByteArray(5000, 'x'));
    const QString notes = make(QStringLiteral(".kept.vrp.notes"), "keep");
    const QString linkTarget = make(QStringLiteral("linked-target"), "keep");
    const QString link = home.file(QStringLiteral(".kept.vrp.Q1w2E3"));
    ASSERT_TRUE(QFile::link(linkTarget, link));
    const QString foreign = make(QStringLiteral(".kept.vrp.z9Y8x7"), "another user's");
    const bool otherOwner = ::geteuid() == 0 && ::chown(QFile::encodeName(foreign).constData(), 4242, 4242) == 0;

    prompts.expectOpenFile(path);
    life->ActProjeAcExecute();
    ASSERT_TRUE(view.loaded);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(notes));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytes(linkTarget), QByteArray("keep"));
    if (otherOwner)
        EXPECT_TRUE(QFileInfo::exists(foreign));
}

TEST_F(LifecycleTest, DatabaseFaultsAreReportedAndChangeNoFile)
{
    const QString path = home.file(QStringLiteral("faults.vrp"));
    newProject(path);
    addElement();
    prompts.expectMessage(text(445));
    ASSERT_TRUE(life->ActSaveExecute());
    addElement();
    QString saved = core::MD5(path);

    // The save with its n-th statement on the working copy, then on the catalogue, failing
    // as a full disk fails it: 786 with the reason, the file as it was, the work still
    // modified. Counting up until the save no longer reaches the fault.
    for (const char* which : {"working copy", "catalogue"}) {
        // Each round fails one statement further on: step 0 the first, step 1 the second, and so
        // on. The loop ends with the first save that succeeds, so it adapts to however many
        // statements a save runs.
        int step = 0;
        for (;; ++step) {
            SCOPED_TRACE(std::string(which) + " statement " + std::to_string(step));
            db::Database& d = std::string(which) == "working copy" ? dm->D1 : dm->s1;
            d.failStatement(step);
            // Set in every round so that each save takes the full path, including the revision
            // update. The successful save that ends the first series clears the flag before the
            // second series starts.
            state.projectModified = true;
            const int shownBefore = int(prompts.shown().size());
            prompts.expectMessage(QString());   // 445 or 786, looked at below
            const bool ok = life->ActSaveExecute();
            ASSERT_EQ(int(prompts.shown().size()), shownBefore + 1);
            const QString shown = prompts.shown().last();
            // -1 lifts the fault, so that it cannot reach work outside the save being tested.
            if (dm->s1.isOpen())
                dm->s1.failStatement(-1);
            if (ok) {
                EXPECT_EQ(shown, text(445));
                // A successful save writes a new revision and so a different file. The sum is
                // taken again here because the catalogue rounds that follow compare against it.
                saved = core::MD5(path);
                break;
            }
            EXPECT_TRUE(shown.startsWith(text(786) + QLatin1Char('\n'))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QLatin1String("database or disk is full"))) << shown.toStdString();
            EXPECT_EQ(core::MD5(path), saved);
            EXPECT_TRUE(state.projectModified);
            EXPECT_TRUE(view.loaded);
            if (dm->D1.isOpen())
                dm->D1.failStatement(-1);
        }
        // Guards against an empty test: if the fault never fired, the very first save would
        // succeed at step 0 and nothing would have been checked.
        EXPECT_GE(step, 1) << "the fault was reached at least once";
        EXPECT_EQ(core::MD5(path), core::MD5(product.workingCopyPath()));
    }

    // The open with a catalogue that cannot be written: the project is open all the same and
    // the list's failure is reported.
    life->Sistem_Kapat();
    const QString catalogueBefore = core::MD5(product.cataloguePath());
    // Does a window's catalogue work with its first statement set to fail. The error leaves the
    // hook and passes through the view into the open command, which has to report it as a warning
    // and still keep the project open.
    view.onEnterRecent = [this](const QString& p) {
        dm->s1.failStatement(0);
        core::RecentList(dm->s1).enter(p, QString(), clock.now(), clock.now());
    };
    prompts.expectOpenFile(path);
    prompts.expectMessage(text(2440), Prompts::Icon::Warning);
    life->ActProjeAcExecute();
    dm->s1.failStatement(-1);
    EXPECT_TRUE(view.loaded);
    EXPECT_EQ(state.projectPath, path);
    EXPECT_EQ(elements(), 2);
    // The failed entry must not leave a partly written slot behind, so the catalogue file has to
    // be the same byte for byte.
    EXPECT_EQ(core::MD5(product.cataloguePath()), catalogueBefore);
    EXPECT_EQ(core::MD5(path), core::MD5(product.workingCopyPath()));
}

TEST_F(LifecycleTest, ALongProjectNameIsSaved)
{
    // 250 bytes: the name opens, so it must save too.
    const QString name = QString(246, QLatin1Char('p')) + QStringLiteral(".vrp");
    // 246 letters and the 4 of ".vrp" make 250 bytes. Common file systems allow 255 bytes for a
    // name, so a temporary name made by adding more than 5 bytes to this one could not be created.
    ASSERT_EQ(QFile::encodeName(name).size(), 250);
    const QString path = home.file(name);
    newProject(path);
    addElement();
    prompts.expectMessage(text(445));
    ASSERT_TRUE(life->ActSaveExecute());
    EXPECT_EQ(core::MD5(path), core::MD5(product.workingCopyPath()));
    // No temporary file may remain after the save. The Hidden filter is needed because names with
    // a leading dot are hidden on Unix and would otherwise be left out of the list, making the
    // check pass without looking.
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral(".ppp*")}, QDir::Files | QDir::Hidden).isEmpty());
}
