// The keys a warm start derives: every database file of the product folder once, the
// shipped files none (their data version is read from the plain file beside them).

#include "ProjectFixture.h"
#include "core/ShippedData.h"
#include "core/Startup.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTemporaryDir>

namespace {

class StartupKeysTest : public testsupport::ProjectTest {
protected:
    platform::ScriptedPrompts prompts;
    QTemporaryDir programDir;

    core::StartupEnvironment environment()
    {
        core::StartupEnvironment env;
        env.programFolder = programDir.path();
        env.shippedFolder = testsupport::shippedFolder();
        env.countInstances = [] { return 1; };
        env.findExecutable = [](const QString&) { return QString(); };
        env.network.interfaceUp = [] { return false; };
        env.network.hostAddresses = [] { return QList<QHostAddress>(); };
        return env;
    }
    // The key derivations of Proginit on a fresh data module, by file.
    QHash<QString, int> warmStart()
    {
        dm.reset(); // the fixture's connections go: the start opens every file itself
        core::TDM1 fresh(product, settings, state);
        const QHash<QString, int> before = db::Database::keyedOpens();
        const QString folder = QDir::currentPath();
        core::Startup s(fresh, prompts, environment());
        EXPECT_TRUE(s.Proginit());
        QDir::setCurrent(folder);
        EXPECT_TRUE(fresh.s1.isOpen() && fresh.lng.isOpen());
        QHash<QString, int> during = db::Database::keyedOpens();
        for (auto it = before.begin(); it != before.end(); ++it)
            during[it.key()] -= it.value();
        return during;
    }
};

TEST_F(StartupKeysTest, AWarmStartDerivesEveryKeyOnce)
{
    const QHash<QString, int> keys = warmStart();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        EXPECT_LE(it.value(), 1) << it.key().toStdString();
    EXPECT_EQ(keys.value(QFileInfo(product.cataloguePath()).canonicalFilePath()), 1);
    EXPECT_EQ(keys.value(QFileInfo(product.languagePath()).canonicalFilePath()), 1);
    const QString shipped = QDir(testsupport::shippedFolder()).canonicalPath();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        if (it.value() > 0)
            EXPECT_FALSE(it.key().startsWith(shipped)) << it.key().toStdString() << " is a shipped file";
}

// Without the plain version file the shipped copy is opened to read its version; the check
// still finds nothing to do and the start goes on.
TEST_F(StartupKeysTest, WithoutTheVersionFileTheShippedFileIsRead)
{
    QTemporaryDir shipped;
    ASSERT_TRUE(QDir().mkpath(shipped.filePath(QStringLiteral("Database"))));
    const QString from = QDir(testsupport::shippedFolder()).filePath(QStringLiteral("Database/bsd.str"));
    const QString to = shipped.filePath(QStringLiteral("Database/bsd.str"));
    ASSERT_TRUE(QFile::copy(from, to));
    core::ShippedVersion plain, stored;
    ASSERT_TRUE(core::readShippedVersionFile(from, plain));
    EXPECT_FALSE(core::readShippedVersionFile(to, stored));
    db::Database d = db::Database::open(from, core::defaultPasswordFor(core::KeyKind::Catalogue));
    stored = core::readShippedVersion(d);
    EXPECT_EQ(plain.version, stored.version) << "the plain file says what the database says";
    EXPECT_EQ(plain.digest, stored.digest);
    d.close();
    const core::InstallResult r = core::installShippedData(shipped.path(), product, settings);
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.upgraded.isEmpty());
}

} // namespace
