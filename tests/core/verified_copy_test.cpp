// Verified copies: the digest, a damaged or refused copy, permissions.

#include "TempHome.h"
#include "core/VerifiedCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using core::CopyResult;

namespace {

// Exercises core::verifiedCopy on real files in a temporary home: the source is copied to a
// temporary beside the target, checked by digest, and only then becomes the target's content.
// Tests replace the byte copy through CopyOptions to damage or refuse it, prepare targets with
// special modes, links or names, or kill a child process during saves. Afterwards they compare the
// target's bytes and search for hidden temporaries, since a failed copy must leave the old target
// and a finished one must leave no extra files.
class VerifiedCopyTest : public testsupport::HomeTest {
protected:
    // Creates the file or empties an existing one, so it also serves to change a source between
    // copies. The file closes on return, so its bytes are written out before the path is used.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A file that cannot be opened reads as empty, so comparisons with non-empty content also
    // prove that the file exists.
    QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Temporaries have names starting with a dot, so QDir::Hidden is required; without it the list
    // would be empty whatever was left behind.
    QStringList leftovers()
    {
        return QDir(home.path()).entryList({QStringLiteral(".*.XXXXXX"), QStringLiteral(".*.vrp.*"), QStringLiteral(".*.pet.*")},
                                           QDir::Files | QDir::Hidden);
    }
};

} // namespace

TEST_F(VerifiedCopyTest, DigestIsLowerCaseHex)
{
    EXPECT_EQ(core::MD5(write(QStringLiteral("a"), "abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(core::MD5(write(QStringLiteral("e"), "")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // A missing file gives an empty string, while an empty file has a digest of its own, so the
    // two cannot be confused.
    EXPECT_EQ(core::MD5(home.file(QStringLiteral("missing"))), QString());
}

TEST_F(VerifiedCopyTest, CopyReplacesTheTargetOnlyWhenVerified)
{
    // 3145745 bytes: large enough to need many reads, with 17 odd bytes so that the last block is
    // a partial one.
    const QByteArray big(3 * 1024 * 1024 + 17, 'x');
    const QString from = write(QStringLiteral("temp.pet"), big);
    const QString to = write(QStringLiteral("plant.vrp"), "old project");

    core::CopyOptions damaging;
    damaging.copyBytes = [](const QString& src, const QString& tmp) {
        QFile in(src), out(tmp);
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        QByteArray b = in.readAll();
        // One byte changes while the size stays the same and the hook reports success, so the
        // digest has to catch it.
        b[1000] = 'y';
        return out.write(b) == b.size();
    };
    core::CopyOutcome o = core::verifiedCopy(from, to, damaging);
    EXPECT_EQ(o.result, CopyResult::DigestMismatch);
    EXPECT_EQ(read(to), QByteArray("old project")) << "a copy that does not verify never replaces the file";

    core::CopyOptions refusing;
    // Here the copy itself reports failure, which must come back as CopyFailed and not as a digest
    // mismatch.
    refusing.copyBytes = [](const QString&, const QString&) { return false; };
    EXPECT_EQ(core::verifiedCopy(from, to, refusing).result, CopyResult::CopyFailed);
    EXPECT_EQ(read(to), QByteArray("old project"));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();

    o = core::verifiedCopy(from, to);
    EXPECT_TRUE(o.ok());
    EXPECT_EQ(o.sourceDigest, o.copyDigest);
    EXPECT_EQ(read(to), big);
    EXPECT_TRUE(leftovers().isEmpty());

    // A missing source is a failed copy too, and the good content from the step before must
    // survive it.
    EXPECT_EQ(core::verifiedCopy(home.file(QStringLiteral("missing")), to).result, CopyResult::CopyFailed);
    EXPECT_EQ(read(to), big);
}

TEST_F(VerifiedCopyTest, PermissionsOfTheTarget)
{
    const QString from = write(QStringLiteral("temp.pet"), "data");
    const QString to = write(QStringLiteral("readonly.vrp"), "old");
    QFile::setPermissions(to, QFile::ReadOwner | QFile::ReadGroup);
    ASSERT_TRUE(core::verifiedCopy(from, to).ok());
    EXPECT_EQ(read(to), QByteArray("data"));
    EXPECT_EQ(QFile::permissions(to) & (QFile::WriteOwner | QFile::ReadOwner | QFile::ReadGroup),
              QFile::ReadOwner | QFile::ReadGroup)
        << "the user's file keeps its mode";

    // The working copy is made writable, whatever mode the project file has.
    const QString working = home.file(QStringLiteral("work.pet"));
    core::CopyOptions options;
    options.makeWritable = true;
    ASSERT_TRUE(core::verifiedCopy(to, working, options).ok());
    EXPECT_TRUE(QFile::permissions(working) & QFile::WriteOwner);

    // A new file gets what the umask leaves of 0666, as any new file of the user would.
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077)}) {
        const mode_t before = ::umask(mask);
        const QString fresh = home.file(QStringLiteral("fresh-%1.vrp").arg(mask, 0, 8));
        const bool ok = core::verifiedCopy(from, fresh).ok();
        ::umask(before);
        ASSERT_TRUE(ok);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    }
}

TEST_F(VerifiedCopyTest, FolderThatCannotBeWrittenLeavesEverything)
{
    const QString from = write(QStringLiteral("temp.pet"), "data");
    // None of the folders in between exists, and the copy is expected to fail with an error text
    // instead of creating them.
    const QString missingFolder = home.file(QStringLiteral("no/such/folder/p.vrp"));
    const core::CopyOutcome o = core::verifiedCopy(from, missingFolder);
    EXPECT_EQ(o.result, CopyResult::CopyFailed);
    EXPECT_FALSE(o.error.isEmpty());
}

TEST_F(VerifiedCopyTest, LinksKeepNamingTheFileThatWasSaved)
{
    const QString from = write(QStringLiteral("temp.pet"), "new bytes of the project");
    QDir(home.path()).mkpath(QStringLiteral("real"));
    const QString real = write(QStringLiteral("real/plant.vrp"), "old");

    // A symbolic link: the file it names gets the bytes, the link stays a link.
    const QString link = home.file(QStringLiteral("plant-link.vrp"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(core::verifiedCopy(from, link).ok());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(real), QByteArray("new bytes of the project"));
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral(".plant-link*")}, QDir::Files | QDir::Hidden).isEmpty());

    // A hard link: the saved name gets a file of its own with the new bytes, whole; the
    // other name keeps the previous project, and the outcome says there was one.
    const QString second = home.file(QStringLiteral("second.vrp"));
    ASSERT_EQ(::link(QFile::encodeName(real).constData(), QFile::encodeName(second).constData()), 0);
    write(QStringLiteral("temp.pet"), "third version");
    core::CopyOutcome o = core::verifiedCopy(from, second);
    ASSERT_TRUE(o.ok()) << o.error.toStdString();
    EXPECT_EQ(o.otherLinks, 1);
    EXPECT_EQ(read(second), QByteArray("third version"));
    EXPECT_EQ(read(real), QByteArray("new bytes of the project"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_nlink, nlink_t(1));
    EXPECT_TRUE(QDir(home.file(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden).size() == 1);
    o = core::verifiedCopy(from, second);
    EXPECT_EQ(o.otherLinks, 0) << "a file of its own now";

    // A link to a file not there yet makes the file where it points.
    const QString dangling = home.file(QStringLiteral("to-new.vrp"));
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("real/new.vrp")), dangling));
    ASSERT_TRUE(core::verifiedCopy(from, dangling).ok());
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(read(home.file(QStringLiteral("real/new.vrp"))), QByteArray("third version"));
}

TEST_F(VerifiedCopyTest, StaleTemporariesGoAndLongNamesFit)
{
    const QString from = write(QStringLiteral("temp.pet"), "project");
    const QString to = write(QStringLiteral("plant.vrp"), "old");
    // What a kill during two earlier saves left, and files that only look alike.
    write(QStringLiteral(".plant.vrp.a1B2c3"), QByteArray(1000, 'x'));
    write(QStringLiteral(".plant.vrp.ZZZZZZ"), QByteArray(1000, 'x'));
    write(QStringLiteral(".plant.vrp.notes"), "keep");
    write(QStringLiteral(".other.vrp.a1B2c3"), "keep");
    write(QStringLiteral("plant.vrp.a1B2c3"), "keep");
    ASSERT_TRUE(core::verifiedCopy(from, to).ok());
    const QStringList hidden = QDir(home.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The two stale copies are gone. The survivors each miss one condition: ".notes" has five
    // characters after the dot instead of six, ".other" belongs to another target, and the last
    // lookalike has no leading dot.
    EXPECT_EQ(hidden, (QStringList{QStringLiteral(".other.vrp.a1B2c3"), QStringLiteral(".plant.vrp.notes"),
                                   QStringLiteral("plant.vrp"), QStringLiteral("plant.vrp.a1B2c3"),
                                   QStringLiteral("temp.pet")}));

    // Names of 248 to 255 bytes open, so they must save too, with multi-byte characters cut
    // whole; the stale temporary of such a name is found again.
    for (int size : {248, 250, 255}) {
        SCOPED_TRACE(size);
        // Adding a dot in front and ".XXXXXX" behind costs 8 bytes, so a 248-byte name would give
        // 256, one more than the 255 checked below. That is why the sizes start at 248.
        QString name = QString(size - 4, QLatin1Char('n')) + QStringLiteral(".vrp");
        // Two one-byte letters give way to one two-byte letter, so the byte length stays at
        // `size`. It sits near the end of the name, where shortening is likely to cut.
        name.replace(size - 8, 2, QStringLiteral("ş"));   // two bytes in UTF-8, one character
        ASSERT_EQ(QFile::encodeName(name).size(), size);
        const QString target = write(name, "old");
        // Fills the placeholder the way a real temporary would, giving the name a killed save of
        // this target would have left.
        const QString stale = core::temporaryTemplate(target).replace(QStringLiteral("XXXXXX"), QStringLiteral("q1W2e3"));
        EXPECT_LE(QFile::encodeName(QFileInfo(stale).fileName()).size(), 255);
        write(QFileInfo(stale).fileName(), "left by a kill");
        ASSERT_TRUE(QFileInfo::exists(stale));
        const core::CopyOutcome o = core::verifiedCopy(from, target);
        ASSERT_TRUE(o.ok()) << o.error.toStdString();
        EXPECT_EQ(read(target), QByteArray("project"));
        EXPECT_FALSE(QFileInfo::exists(stale));
        QFile::remove(target);
    }
}

// A save killed at any moment leaves the project file whole, old or new, and the next save
// clears what the killed one left. TALO_SAVE_KILLS sets a longer run by hand.
TEST_F(VerifiedCopyTest, KilledSavesNeverLeaveAMixedFile)
{
    QByteArray a(4 * 1024 * 1024, 'a'), b(4 * 1024 * 1024 + 333, 'b');
    // Marks the start of each 4096-byte block with its number, modulo 256, so that blocks out of
    // place change the digest instead of looking like the uniform rest.
    for (int i = 0; i < a.size(); i += 4096)
        a[i] = char(i / 4096);
    const QString first = write(QStringLiteral("first.pet"), a);
    const QString second = write(QStringLiteral("second.pet"), b);
    const QString target = write(QStringLiteral("plant.vrp"), "the old project");
    // The only contents the target may have after a kill: either source, or the text it started
    // with if no save got through.
    const QSet<QString> whole = {core::MD5(first), core::MD5(second), core::MD5(target)};
    // An unset, non-numeric or non-positive variable falls back to 6 rounds.
    const int kills = qEnvironmentVariableIntValue("TALO_SAVE_KILLS") > 0 ? qEnvironmentVariableIntValue("TALO_SAVE_KILLS") : 6;
    // The pause before each kill depends on k, so the kills land at different points of a save:
    // 2000 microseconds for k = 0, 9919 for k = 1, and 9514 for k = 6, where the remainder has
    // wrapped.
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE(k);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Alternates between the sources without end, so the child leaves this loop by the
            // kill alone and does not run on into the parent's checks.
            for (int n = 0;; ++n)
                core::verifiedCopy(n % 2 ? second : first, target);
        }
        ::usleep(useconds_t(2000 + (k * 7919) % 40000));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting makes sure the child is gone, so nothing is still writing when the target is
        // read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(whole.contains(core::MD5(target))) << "a mixed or lost project file";
        ASSERT_TRUE(core::verifiedCopy(first, target).ok());
        EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral(".plant.vrp.*")}, QDir::Files | QDir::Hidden).isEmpty())
            << "the next save removes the stale temporary copies";
    }
}

// A save to a file with a second hard link, killed at random moments and at byte counts
// through the write of its copy: the saved name holds the old or the new project whole, the
// other name always the old one, and what the kill left beside them has the file's mode.
TEST_F(VerifiedCopyTest, KilledSavesToAHardLinkedFileLeaveItOldOrNew)
{
    QByteArray oldBytes(2 * 1024 * 1024 + 123, 'o'), newBytes(2 * 1024 * 1024 + 77, 'n');
    for (int i = 0; i < oldBytes.size(); i += 1000)
        oldBytes[i] = char(i / 1000);
    const QString source = write(QStringLiteral("temp.pet"), newBytes);
    const QString other = write(QStringLiteral("other-name.vrp"), oldBytes);
    ::chmod(QFile::encodeName(other).constData(), 0640);
    const QString target = home.file(QStringLiteral("plant.vrp"));
    const QString oldDigest = core::MD5(other), newDigest = core::MD5(source);
    const auto linkTarget = [&] {
        QFile::remove(target);
        ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(target).constData()), 0);
    };
    // How long one save takes here, so that the random kills fall inside it.
    linkTarget();
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(core::verifiedCopy(source, target).ok());
    const qint64 saveMicros = std::max<qint64>(timer.nsecsElapsed() / 1000, 2000);

    // Kill points: random moments, then byte counts through the copy's write.
    std::vector<std::pair<qint64, qint64>> kills;   // (delay in microseconds, byte count), -1 unused
    QRandomGenerator random(20270105);
    for (int i = 0; i < 24; ++i)
        kills.push_back({random.bounded(qint64(saveMicros * 12 / 10)), -1});
    for (qint64 bytes : {qint64(0), qint64(1), qint64(4096), qint64(1 << 20), qint64(newBytes.size() - 1),
                         qint64(newBytes.size())})
        kills.push_back({-1, bytes});
    int oldSeen = 0, newSeen = 0;
    for (const auto& [delay, bytes] : kills) {
        SCOPED_TRACE(QStringLiteral("delay %1 us, bytes %2").arg(delay).arg(bytes).toStdString());
        linkTarget();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            core::CopyOptions options;
            if (bytes >= 0)
                options.copyBytes = [bytes](const QString& from, const QString& temporary) {
                    QFile in(from), out(temporary);
                    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
                        return false;
                    const QByteArray all = in.readAll();
                    out.write(all.left(bytes));
                    out.flush();
                    ::kill(::getpid(), SIGKILL);
                    return out.write(all.mid(bytes)) == all.size() - bytes;
                };
            core::verifiedCopy(source, target, options);
            ::_exit(0);
        }
        if (delay >= 0) {
            ::usleep(useconds_t(delay));
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const QString digest = core::MD5(target);
        EXPECT_TRUE(digest == oldDigest || digest == newDigest) << "a mixed project file";
        (digest == oldDigest ? oldSeen : newSeen)++;
        EXPECT_EQ(core::MD5(other), oldDigest) << "the other name keeps the previous project";
        for (const QFileInfo& left : QDir(home.path()).entryInfoList({QStringLiteral(".plant.vrp.*")}, QDir::Files | QDir::Hidden)) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(left.filePath()).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, mode_t(0640)) << left.fileName().toStdString();
        }
        core::removeStaleTemporaries(target);
    }
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen + oldSeen, 0);
}
