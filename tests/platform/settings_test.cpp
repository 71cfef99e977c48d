/*
 * Checks the settings store: a fixed table of keys with typed defaults, overlaid by an INI file
 * whose place comes from the environment or an explicit path. Reading falls back to the table,
 * writing reaches the file after sync(), and keys outside the table are refused with an exception.
 * The tests mostly write through one object and read through a new one, so that the values are
 * shown to come from the file and not from memory.
 */
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using platform::Settings;
namespace keys = platform::keys;
using testsupport::HomeTest;

namespace {

// Brings in the home member and a redirected environment, so that Settings objects built without a
// path stay inside the temporary home. The alias also gives the tests their own suite name.
class SettingsTest : public HomeTest {};

// The expected values are spelled out here instead of being taken from the table, so a changed
// default has to be changed in both places.
TEST_F(SettingsTest, FreshFileGivesTheDefaultOfEveryKey)
{
    struct Row { const char* key; QVariant expected; };
    const Row rows[] = {
        {keys::kProjectPassword, QString("korupe")},
        {keys::kCataloguePassword, QString("529164zk")},
        {keys::kDefaultUploadPassword, QString("9052")},
        {keys::kVersionFileUrl, QString()},
        {keys::kConnectionProbeUrl, QString()},
        {keys::kVersionCheckTimeoutMs, 2000},
        {keys::kSimulatorSharedMemoryName, QString("/VORN_SIM_SHMEM")},
    };
    Settings settings;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(Settings::keys().contains(QString(row.key)));
        EXPECT_EQ(Settings::defaultValue(row.key), row.expected);
        EXPECT_EQ(settings.value(row.key), row.expected);
        // The text form must work for number settings too: 2000 reads as "2000".
        EXPECT_EQ(settings.text(row.key), row.expected.toString());
    }
    EXPECT_EQ(settings.integer(keys::kVersionCheckTimeoutMs), 2000);
    EXPECT_TRUE(settings.text(keys::kVersionFileUrl).isEmpty());
    // Reading defaults writes nothing.
    EXPECT_FALSE(QFileInfo::exists(settings.filePath()));
}

TEST_F(SettingsTest, TableHasEachKeyOnceWithAValidDefault)
{
    const QStringList all = Settings::keys();
    // A set drops duplicates, so the two sizes are equal only if no key occurs twice.
    EXPECT_EQ(all.size(), QSet<QString>(all.begin(), all.end()).size());
    Settings settings;
    for (const QString& key : all) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(Settings::isKnown(key));
        EXPECT_TRUE(Settings::defaultValue(key).isValid());
        // The single slash matters because the part before it becomes the INI section and the rest
        // the name within it.
        EXPECT_EQ(key.count('/'), 1) << "keys are Group/Name";
    }
}

TEST_F(SettingsTest, WrittenValuesSurviveANewObjectWithTheirType)
{
    {
        // The inner block destroys this object before the next one opens the same file.
        Settings settings;
        // Semicolon and equal sign have a meaning of their own in INI files, so this value shows
        // that they are escaped.
        settings.setValue(keys::kProjectPassword, "s3cret;with=odd chars");
        settings.setValue(keys::kVersionCheckTimeoutMs, 250);
        settings.setValue(keys::kVersionFileUrl, "http://127.0.0.1:4711/uretim/plcdata/RevData.txt");
        ASSERT_TRUE(settings.sync());
    }
    Settings again;
    EXPECT_EQ(again.text(keys::kProjectPassword), "s3cret;with=odd chars");
    EXPECT_EQ(again.integer(keys::kVersionCheckTimeoutMs), 250);
    // The INI file keeps text; the value comes back as the default's type.
    EXPECT_EQ(again.value(keys::kVersionCheckTimeoutMs).metaType(), QMetaType::fromType<int>());
    EXPECT_EQ(again.text(keys::kVersionFileUrl), "http://127.0.0.1:4711/uretim/plcdata/RevData.txt");
    // Keys not written keep their defaults.
    EXPECT_EQ(again.text(keys::kCataloguePassword), "529164zk");

    // Taking a key back removes the stored value instead of writing the default over it, so a new
    // object finds the table's value again.
    again.reset(keys::kProjectPassword);
    ASSERT_TRUE(again.sync());
    EXPECT_EQ(Settings().text(keys::kProjectPassword), "korupe");
}

TEST_F(SettingsTest, FileIsIniGroupedByTheKeysFirstPart)
{
    Settings settings;
    settings.setValue(keys::kSimulatorSharedMemoryName, "/TEST_SHM");
    ASSERT_TRUE(settings.sync());

    // Reads the file with plain QSettings, independent of the class under test, to pin down the
    // layout that other programs and people rely on.
    QSettings ini(settings.filePath(), QSettings::IniFormat);
    ini.beginGroup("Simulator");
    EXPECT_EQ(ini.value("SharedMemoryName").toString(), "/TEST_SHM");
}

TEST_F(SettingsTest, HandWrittenFileIsRead)
{
    // A file as a person or an installer writes it, including a time-out that is no number.
    QDir().mkpath(QFileInfo(Settings::defaultFilePath()).path());
    QFile file(Settings::defaultFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write("[Network]\nVersionFileUrl=versions.example.test\nVersionCheckTimeoutMs=soon\n"
               "[Database]\nCataloguePassword=other\n");
    // Closing writes out the buffered text; before that, the Settings object below could find an
    // empty file.
    file.close();

    Settings settings;
    EXPECT_EQ(settings.text(keys::kVersionFileUrl), "versions.example.test");
    // The word "soon" cannot become an int, so the default 2000 takes its place, both here and in
    // the generic value() below. One bad entry does not spoil its neighbours in the file.
    EXPECT_EQ(settings.integer(keys::kVersionCheckTimeoutMs), 2000);
    EXPECT_EQ(settings.value(keys::kVersionCheckTimeoutMs), QVariant(2000));
    EXPECT_EQ(settings.text(keys::kCataloguePassword), "other");
}

TEST_F(SettingsTest, EnvironmentChoosesTheFile)
{
    const QString config = home.file("config");
    // Tells three states apart: a path, a variable set to nothing, and std::nullopt for a variable
    // that is not set. The last two must lead to the same file in the config folder.
    struct Row { const char* name; std::optional<QByteArray> talosoftHome; QString expected; };
    const Row rows[] = {
        {"TALOSOFT_HOME set", home.file("product").toUtf8(), home.file("product/talosoft.conf")},
        {"TALOSOFT_HOME empty", QByteArray(), config + "/talosoft.conf"},
        {"TALOSOFT_HOME unset", std::nullopt, config + "/talosoft.conf"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.talosoftHome)
            qputenv("TALOSOFT_HOME", *row.talosoftHome);
        else
            qunsetenv("TALOSOFT_HOME");
        EXPECT_EQ(Settings::defaultFilePath(), row.expected);
        // Built inside the loop because the file is chosen when the object is made.
        Settings settings;
        EXPECT_EQ(settings.filePath(), row.expected);
    }
}

TEST_F(SettingsTest, WritingCreatesTheProductFolder)
{
    // The product folder does not exist before the first start.
    ASSERT_FALSE(QFileInfo::exists(qEnvironmentVariable("TALOSOFT_HOME")));
    Settings settings;
    settings.setValue(keys::kVersionCheckTimeoutMs, 100);
    ASSERT_TRUE(settings.sync());
    EXPECT_TRUE(QFileInfo::exists(QDir(qEnvironmentVariable("TALOSOFT_HOME")).filePath("talosoft.conf")));
}

TEST_F(SettingsTest, ExplicitPathIsUsedWhateverTheEnvironment)
{
    const QString path = home.file("elsewhere/my.conf");
    {
        Settings settings(path);
        EXPECT_EQ(settings.filePath(), path);
        settings.setValue(keys::kDefaultUploadPassword, "1111");
        ASSERT_TRUE(settings.sync());
    }
    EXPECT_EQ(Settings(path).text(keys::kDefaultUploadPassword), "1111");
    // The value written to the explicit file must not leak into the one the environment chooses,
    // which still gives the default.
    EXPECT_EQ(Settings().text(keys::kDefaultUploadPassword), "9052");
}

// A misspelt key fails loudly instead of quietly returning an empty value. Reading, writing,
// resetting and asking for the default all refuse it; isKnown() is the one call that answers
// without throwing.
TEST_F(SettingsTest, UnknownKeyThrowsNamingTheKey)
{
    Settings settings;
    const QString typos[] = {
        "Database/ProjectPasword",   // misspelt
        "database/projectpassword",  // wrong case
        "ProjectPassword",           // group missing
        "",
    };
    for (const QString& key : typos) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(Settings::isKnown(key));
        // EXPECT_THROW would check the type alone, and the message matters here as well, hence the
        // explicit try.
        try {
            settings.value(key);
            ADD_FAILURE() << "value() accepted an unknown key";
        } catch (const std::invalid_argument& e) {
            // The key is searched with its quotes, which keeps the check meaningful for the empty
            // key: it looks for two quotes in a row, where a bare empty string would be found in
            // any text.
            EXPECT_NE(std::string(e.what()).find('"' + key.toStdString() + '"'), std::string::npos)
                << e.what();
        }
        EXPECT_THROW(settings.text(key), std::invalid_argument);
        EXPECT_THROW(settings.integer(key), std::invalid_argument);
        EXPECT_THROW(settings.flag(key), std::invalid_argument);
        EXPECT_THROW(Settings::defaultValue(key), std::invalid_argument);
        EXPECT_THROW(settings.setValue(key, 1), std::invalid_argument);
        EXPECT_THROW(settings.reset(key), std::invalid_argument);
    }
    // A refused write leaves no trace in the file.
    ASSERT_TRUE(settings.sync());
    // The sync before this had nothing to store, so not even an empty file may appear.
    EXPECT_FALSE(QFileInfo::exists(settings.filePath()));
}

} // namespace
