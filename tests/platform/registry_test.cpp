/*
 * Checks a registry kept in INI files, one file per hive below a root folder. Values are written
 * through one object, read back through it and through a second one on the same folder, and the
 * root is then taken from the environment. The first test builds on its own earlier writes, so the
 * order of its steps matters.
 */
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Hive;
using platform::Registry;

TEST(Registry, ValuesKeysAndHivesInTheirOwnFiles)
{
    QTemporaryDir dir;
    Registry reg(dir.filePath("reg"));
    const QString key = "SOFTWARE\\Vendor\\Product";
    EXPECT_FALSE(reg.keyExists(Hive::LocalMachine, key));
    EXPECT_EQ(reg.readString(Hive::LocalMachine, key, "Name", "none"), "none");
    ASSERT_TRUE(reg.writeString(Hive::LocalMachine, key, "Name", "a \"quoted\" value; with = signs"));
    // A null value name addresses the default value of the key itself.
    ASSERT_TRUE(reg.writeString(Hive::LocalMachine, key + "\\Sub", {}, "default"));
    ASSERT_TRUE(reg.writeString(Hive::ClassesRoot, ".vrp", {}, "vrpfile"));
    // Slashes and backslashes separate key parts alike, and quotes, semicolons and equal signs
    // survive the INI format.
    EXPECT_EQ(reg.readString(Hive::LocalMachine, "SOFTWARE/Vendor/Product", "Name"), "a \"quoted\" value; with = signs");
    EXPECT_EQ(reg.readString(Hive::LocalMachine, key + "\\Sub", {}), "default");
    EXPECT_TRUE(reg.valueExists(Hive::LocalMachine, key, "Name"));
    // The sub-key written above must not show up among the value names of its parent.
    EXPECT_EQ(reg.valueNames(Hive::LocalMachine, key), QStringList{"Name"});
    EXPECT_EQ(reg.readString(Hive::ClassesRoot, ".vrp", {}), "vrpfile");
    EXPECT_FALSE(reg.keyExists(Hive::CurrentUser, ".vrp"));
    EXPECT_TRUE(QFileInfo(dir.filePath("reg/HKEY_LOCAL_MACHINE.ini")).isFile());
    EXPECT_TRUE(QFileInfo(dir.filePath("reg/HKEY_CLASSES_ROOT.ini")).isFile());

    // A second instance reads what the first wrote; deleting a key takes its sub-keys.
    Registry again(dir.filePath("reg"));
    EXPECT_TRUE(again.deleteKey(Hive::LocalMachine, key));
    // The first object sees what the second one deleted, so neither may go on answering from an
    // old copy.
    EXPECT_FALSE(reg.keyExists(Hive::LocalMachine, key));
    EXPECT_FALSE(reg.keyExists(Hive::LocalMachine, key + "\\Sub"));
    EXPECT_EQ(reg.readString(Hive::ClassesRoot, ".vrp", {}), "vrpfile");
    // Deleting a missing key succeeds, since the wanted state is already there.
    EXPECT_TRUE(reg.deleteKey(Hive::CurrentUser, "Missing\\Key"));
    // A lone separator names no key, so there is nowhere to write and the call returns false.
    EXPECT_FALSE(reg.writeString(Hive::LocalMachine, "\\", "x", "y"));
}

TEST(Registry, RootFromTheEnvironment)
{
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("TALOSOFT_REGISTRY_ROOT");
    qputenv("TALOSOFT_REGISTRY_ROOT", dir.path().toUtf8());
    // A new object is made for each check, because the variable has to be set before the object
    // looks up its root.
    EXPECT_EQ(Registry().root(), dir.path());
    EXPECT_EQ(Registry().hiveFile(Hive::CurrentUser), dir.filePath("HKEY_CURRENT_USER.ini"));
    qunsetenv("TALOSOFT_REGISTRY_ROOT");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    // With the variable gone, the root falls back to a folder below XDG_CONFIG_HOME.
    EXPECT_EQ(Registry::defaultRoot(), dir.filePath("config/talosoft-registry"));
    qputenv("XDG_CONFIG_HOME", savedConfig);
    if (!saved.isEmpty())
        qputenv("TALOSOFT_REGISTRY_ROOT", saved);
}
