// First start and later starts: the shipped database files in the product folder.

#include "TempHome.h"
#include "core/ProductFolder.h"
#include "core/ShippedData.h"
#include "core/VerifiedCopy.h"
#include "platform/db/Database.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>

using core::ProductFolder;

namespace {

// Checks core::installShippedData, which brings the database and build files of a shipped folder
// into the product folder. A run copies what is missing, rebuilds a copy that is older or lacks a
// needed table, and sets an unreadable copy aside before replacing it; its InstallResult names the
// files under copied, upgraded, setAside or damagedShipped. The tests run it once for a sound
// starting state, change one side and run it again. Those that alter shipped files work on the
// private folder from shippedCopy, so the build's own files stay as they are. The constants here
// open the catalogue and the language files as shipped.
const QString kCatalogue = QStringLiteral("529164zk");
const QString kProject = QStringLiteral("korupe");

class ShippedDataTest : public testsupport::HomeTest {
protected:
    // Members are initialised after the HomeTest base and before SetUp runs, and defaultRoot() is
    // asked at that moment. The test home has to be in place by then.
    ProductFolder product{ProductFolder::defaultRoot()};
    platform::Settings settings;

    // A copy of the build's shipped folder that a test may change.
    QString shippedCopy()
    {
        const QString dir = home.file(QStringLiteral("shipped"));
        QDir().mkpath(dir + QStringLiteral("/Database"));
        // QFile::copy neither makes folders nor replaces an existing file, so Database is made
        // first and a second call within one test would fail. Only the databases are copied; a
        // test that needs build files puts its own into comp_lib.
        for (const QString& f : {QStringLiteral("bsd.str"), QStringLiteral("lng.qwe"), QStringLiteral("lng2.qwe")})
            EXPECT_TRUE(QFile::copy(testsupport::shippedFolder() + QStringLiteral("/Database/") + f,
                                    dir + QStringLiteral("/Database/") + f));
        return dir;
    }

    // Sets the version that decides which side is newer, on a shipped file or on an installed copy
    // alike. The database handle ends with this method, before the caller runs the install.
    static void setVersion(const QString& file, const QString& password, int version, const QString& digest)
    {
        db::Database d = db::Database::open(file, password);
        d.exec(QStringLiteral("UPDATE ShippedData SET Version = ?, Digest = ?"), {version, digest});
    }
};

} // namespace

TEST_F(ShippedDataTest, ProductFolderFollowsTalosoftHome)
{
    EXPECT_EQ(product.root(), home.file(QStringLiteral("home")));
    EXPECT_EQ(product.workingCopyPath(), home.file(QStringLiteral("home/Database/temp.pet")));
    EXPECT_EQ(product.cataloguePath(), home.file(QStringLiteral("home/Database/bsd.str")));
    EXPECT_TRUE(product.compLibDir().endsWith(QLatin1String("/comp_lib")));
}

TEST_F(ShippedDataTest, FirstStartCopiesMissingFilesOnce)
{
    const core::InstallResult first = core::installShippedData(testsupport::shippedFolder(), product, settings);
    EXPECT_TRUE(first.errors.isEmpty()) << first.errors.join(QLatin1Char('\n')).toStdString();
    // The list comparison includes the order, so the files have to be handled in this sequence.
    EXPECT_EQ(first.copied, (QStringList{QStringLiteral("bsd.str"), QStringLiteral("lng.qwe"), QStringLiteral("lng2.qwe")}));
    EXPECT_TRUE(QDir(product.compLibDir()).exists());
    EXPECT_NO_THROW(db::Database::open(product.cataloguePath(), kCatalogue));
    EXPECT_NO_THROW(db::Database::open(product.languagePath(), kProject));

    // Another run with nothing changed must neither copy nor rebuild, since the install runs at
    // each start.
    const core::InstallResult second = core::installShippedData(testsupport::shippedFolder(), product, settings);
    EXPECT_TRUE(second.copied.isEmpty());
    EXPECT_TRUE(second.upgraded.isEmpty());
}

TEST_F(ShippedDataTest, OtherPasswordsInTheSettingsRekeyTheCopy)
{
    // The passwords have to be in the settings before the install runs, because the copies are
    // rekeyed as they are made. The catalogue takes the first one, the language files the second;
    // the shipped password then no longer opens the copy.
    settings.setValue(QString::fromLatin1(platform::keys::kCataloguePassword), QStringLiteral("site-secret"));
    settings.setValue(QString::fromLatin1(platform::keys::kProjectPassword), QStringLiteral("project-secret"));
    const core::InstallResult r = core::installShippedData(testsupport::shippedFolder(), product, settings);
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_THROW(db::Database::open(product.cataloguePath(), kCatalogue), db::Error);
    EXPECT_NO_THROW(db::Database::open(product.cataloguePath(), QStringLiteral("site-secret")));
    EXPECT_NO_THROW(db::Database::open(product.language2Path(), QStringLiteral("project-secret")));
    // The shipped files themselves stay as they were.
    EXPECT_NO_THROW(db::Database::open(testsupport::shippedFolder() + QStringLiteral("/Database/bsd.str"), kCatalogue));
}

TEST_F(ShippedDataTest, NewerShippedDataReplacesTablesKeepingWhatTheProgramWrote)
{
    const QString shipped = shippedCopy();
    core::installShippedData(shipped, product, settings);
    {
        // Two kinds of change are mixed here. crashstatus, statikip, the recent-list row and
        // DefLng are the program's own data and must survive an upgrade; VerNo = -1 and the
        // deleted oprliste row spoil shipped data and must be put right by it.
        db::Database bsd = db::Database::open(product.cataloguePath(), kCatalogue);
        bsd.exec(QStringLiteral("UPDATE GenelAyar SET crashstatus = '1', statikip = '127.0.0.1', VerNo = -1"));
        bsd.exec(QStringLiteral("UPDATE Projeliste SET ProjeAd = 'kept', Path = '/tmp/kept.vrp' WHERE No = 1"));
        bsd.exec(QStringLiteral("DELETE FROM oprliste WHERE KEYID = 11"));
        db::Database lng = db::Database::open(product.languagePath(), kProject);
        lng.exec(QStringLiteral("UPDATE GenelAyar SET DefLng = 1"));
    }
    // Same version and content: nothing happens.
    EXPECT_TRUE(core::installShippedData(shipped, product, settings).upgraded.isEmpty());

    // A newer shipped catalogue with a new text.
    {
        db::Database ship = db::Database::open(shipped + QStringLiteral("/Database/lng.qwe"), kProject);
        ship.exec(QStringLiteral("INSERT INTO Lang (LabelID, LangID, Caption) VALUES (99001, 2, 'new text')"));
    }
    // Version 1000 makes these two files newer than the installed copies. The new text alone has
    // no such mark, so the version is raised in lng.qwe as well.
    setVersion(shipped + QStringLiteral("/Database/bsd.str"), kCatalogue, 1000, QStringLiteral("x"));
    setVersion(shipped + QStringLiteral("/Database/lng.qwe"), kProject, 1000, QStringLiteral("x"));
    const core::InstallResult r = core::installShippedData(shipped, product, settings);
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(QLatin1Char('\n')).toStdString();
    // lng2.qwe kept its version and is therefore not in the list.
    EXPECT_EQ(r.upgraded, (QStringList{QStringLiteral("bsd.str"), QStringLiteral("lng.qwe")}));

    db::Database bsd = db::Database::open(product.cataloguePath(), kCatalogue);
    // One row was deleted above, so a copy that had not been rebuilt would hold 10.
    EXPECT_EQ(bsd.scalar(QStringLiteral("SELECT count(*) FROM oprliste")).toInt(), 11) << "shipped table restored";
    // GenelAyar is merged by column within the row: VerNo comes from the shipped file, while
    // crashstatus and statikip come from the old copy.
    EXPECT_GT(bsd.scalar(QStringLiteral("SELECT VerNo FROM GenelAyar")).toInt(), 0) << "shipped column replaced";
    EXPECT_EQ(bsd.scalar(QStringLiteral("SELECT crashstatus FROM GenelAyar")).toString(), QStringLiteral("1"));
    EXPECT_EQ(bsd.scalar(QStringLiteral("SELECT statikip FROM GenelAyar")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(bsd.scalar(QStringLiteral("SELECT ProjeAd FROM Projeliste WHERE No = 1")).toString(), QStringLiteral("kept"));
    db::Database lng = db::Database::open(product.languagePath(), kProject);
    EXPECT_EQ(lng.scalar(QStringLiteral("SELECT DefLng FROM GenelAyar")).toInt(), 1);
    EXPECT_EQ(lng.scalar(QStringLiteral("SELECT Caption FROM Lang WHERE LabelID = 99001")).toString(), QStringLiteral("new text"));
    // An upgrade must leave no .new file beside the catalogue.
    EXPECT_FALSE(QFile::exists(product.cataloguePath() + QStringLiteral(".new")));
}

TEST_F(ShippedDataTest, OlderShippedDataLeavesTheCopyAlone)
{
    const QString shipped = shippedCopy();
    core::installShippedData(shipped, product, settings);
    // The digest differs too, so this also shows that a difference in content does not replace a
    // copy whose version is higher.
    setVersion(product.cataloguePath(), kCatalogue, 5000, QStringLiteral("newer"));
    const core::InstallResult r = core::installShippedData(shipped, product, settings);
    EXPECT_TRUE(r.upgraded.isEmpty());
}

TEST_F(ShippedDataTest, UnreadableCopyIsReportedKeptAsideAndReplaced)
{
    core::installShippedData(testsupport::shippedFolder(), product, settings);
    QFile f(product.cataloguePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Plain text is no database at all, so the copy cannot be opened and nothing can be carried
    // over from it. That sets this case apart from a catalogue that merely lacks a table.
    f.write("damaged damaged damaged damaged damaged damaged damaged damaged damaged");
    f.close();
    // Passing the time in makes the name predictable: 26 December 2026, 09:30:05 becomes the
    // suffix 20261226-093005.
    const QDateTime now(QDate(2026, 12, 26), QTime(9, 30, 5));
    const core::InstallResult r = core::installShippedData(testsupport::shippedFolder(), product, settings, now);
    // A damaged copy that could be replaced is reported through setAside and does not count as an
    // error.
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(r.setAside.size(), 1);
    EXPECT_EQ(r.setAside.first().first, QStringLiteral("bsd.str"));
    const QString aside = product.cataloguePath() + QStringLiteral(".damaged-20261226-093005");
    EXPECT_EQ(r.setAside.first().second, aside);
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().startsWith("damaged")) << "a copy that cannot be read is never overwritten";
    // The replacement has to pass the check with the catalogue's required tables; it is not enough
    // that a file exists.
    EXPECT_EQ(core::databaseProblem(product.cataloguePath(), kCatalogue, core::shippedDatabases().first().requiredTables), QString());

    // The same again the same second: the first copy set aside stays, the second gets its own name.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("second damage second damage second damage second damage");
    f.close();
    const core::InstallResult again = core::installShippedData(testsupport::shippedFolder(), product, settings, now);
    ASSERT_EQ(again.setAside.size(), 1);
    EXPECT_EQ(again.setAside.first().second, aside + QStringLiteral("-2"));
    EXPECT_TRUE(QFile::exists(aside));
}

TEST_F(ShippedDataTest, DamagedCopiesAndDamagedShippedFiles)
{
    const QString shipped = shippedCopy();
    core::installShippedData(shipped, product, settings);
    // What the program wrote: a recent-list slot and a setting of the first GenelAyar row.
    {
        db::Database d = db::Database::open(product.cataloguePath(), kCatalogue);
        d.exec(QStringLiteral("UPDATE Projeliste SET Path = '/p/plant.vrp' WHERE rowid = (SELECT min(rowid) FROM Projeliste)"));
        d.exec(QStringLiteral("UPDATE GenelAyar SET statikip = '10.1.2.3'"));
    }
    // A catalogue that opens but lacks a table the program reads is rebuilt, keeping them.
    {
        db::Database d = db::Database::open(product.cataloguePath(), kCatalogue);
        // The version and digest stay as installed, so the missing table alone is what causes the
        // rebuild.
        d.dropTable(QStringLiteral("KomutSections"));
    }
    core::InstallResult r = core::installShippedData(shipped, product, settings);
    EXPECT_TRUE(r.errors.isEmpty());
    EXPECT_TRUE(r.setAside.isEmpty()) << "what the program wrote could be read: nothing to set aside";
    EXPECT_TRUE(r.upgraded.contains(QStringLiteral("bsd.str")));
    {
        db::Database d = db::Database::open(product.cataloguePath(), kCatalogue);
        EXPECT_TRUE(d.hasTable(QStringLiteral("KomutSections")));
        // The path was written to the slot with the lowest rowid; finding it exactly once shows
        // that the rebuild neither lost nor doubled it.
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM Projeliste WHERE Path = '/p/plant.vrp'")).toInt(), 1);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT statikip FROM GenelAyar LIMIT 1")).toString(), QStringLiteral("10.1.2.3"));
    }

    // A damaged shipped file is never copied: not into a new product folder, not over a copy.
    const QString shippedCatalogue = shipped + QStringLiteral("/Database/bsd.str");
    QFile s(shippedCatalogue);
    ASSERT_TRUE(s.open(QIODevice::ReadWrite));
    const qint64 size = s.size();
    // Half of the file remains, so it still exists and is not empty. A check for existence or size
    // zero would accept it.
    ASSERT_TRUE(s.resize(size / 2));
    s.close();
    // A current copy takes nothing from it, so it is not even opened.
    QString before = core::MD5(product.cataloguePath());
    r = core::installShippedData(shipped, product, settings);
    EXPECT_TRUE(r.damagedShipped.isEmpty());
    EXPECT_EQ(core::MD5(product.cataloguePath()), before);
    // A copy that would be rebuilt from it stays as it is.
    {
        db::Database d = db::Database::open(product.cataloguePath(), kCatalogue);
        // With a table gone the copy needs the shipped file again, which now has to be opened and
        // is found damaged.
        d.dropTable(QStringLiteral("KomutSections"));
    }
    before = core::MD5(product.cataloguePath());
    r = core::installShippedData(shipped, product, settings);
    ASSERT_EQ(r.damagedShipped.size(), 1);
    EXPECT_EQ(r.damagedShipped.first().first, QStringLiteral("bsd.str"));
    // The copy lacks KomutSections but still holds the recent list and settings, so it must not
    // change when there is no good source to rebuild it from.
    EXPECT_EQ(core::MD5(product.cataloguePath()), before);

    QFile::remove(product.cataloguePath());
    r = core::installShippedData(shipped, product, settings);
    ASSERT_EQ(r.damagedShipped.size(), 1);
    // With no copy and a damaged source, the install leaves the place empty instead of putting a
    // broken catalogue there.
    EXPECT_FALSE(QFile::exists(product.cataloguePath()));

    // Once the shipped file is good again, the next start has a catalogue.
    QFile::remove(shippedCatalogue);
    // QFile::copy does not overwrite, which is why the damaged file is removed first.
    ASSERT_TRUE(QFile::copy(testsupport::shippedFolder() + QStringLiteral("/Database/bsd.str"), shippedCatalogue));
    r = core::installShippedData(shipped, product, settings);
    EXPECT_TRUE(r.damagedShipped.isEmpty());
    // The catalogue is listed under copied and not under upgraded, because no copy was left to
    // rebuild.
    EXPECT_TRUE(r.copied.contains(QStringLiteral("bsd.str")));
}

TEST_F(ShippedDataTest, BuildFilesFollowTheShippedOnesUnlessTheUserChangedThem)
{
    const QString shipped = shippedCopy();
    // ASSERT_TRUE returns from the lambda only, which is why it returns nothing; a failed open
    // marks the test as failed, but the test goes on. The bytes are flushed when f is destroyed,
    // before the install reads them.
    auto put = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // A file that cannot be opened reads as empty, which matches none of the contents expected
    // below.
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    put(shipped + QStringLiteral("/comp_lib/plc.h"), "v1");
    put(shipped + QStringLiteral("/comp_lib/demo.ld"), "ld v1");
    // This run sets the baseline: a later one has to tell whether a copy is still what was
    // installed here.
    core::installShippedData(shipped, product, settings);
    EXPECT_EQ(read(product.compLibDir() + QStringLiteral("/plc.h")), QByteArray("v1"));

    // The user changes the linker script; a later build ships new versions of both files.
    put(product.compLibDir() + QStringLiteral("/demo.ld"), "ld edited by hand");
    put(shipped + QStringLiteral("/comp_lib/plc.h"), "v2");
    put(shipped + QStringLiteral("/comp_lib/demo.ld"), "ld v2");
    // The installed plc.h is still "v1", so "v2" replaces it. demo.ld is no longer the "ld v1"
    // that was installed, so it keeps the user's text although the shipped file changed as well.
    core::installShippedData(shipped, product, settings);
    EXPECT_EQ(read(product.compLibDir() + QStringLiteral("/plc.h")), QByteArray("v2")) << "an untouched copy follows";
    EXPECT_EQ(read(product.compLibDir() + QStringLiteral("/demo.ld")), QByteArray("ld edited by hand"))
        << "a file the user changed is kept";

    // Deleting a file does not count as a user's change to be kept, unlike editing it.
    QFile::remove(product.compLibDir() + QStringLiteral("/plc.h"));
    core::installShippedData(shipped, product, settings);
    EXPECT_EQ(read(product.compLibDir() + QStringLiteral("/plc.h")), QByteArray("v2")) << "a missing file comes back";
}
