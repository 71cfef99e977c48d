/*
 * Keeps registry-style keys and values in INI files, one per hive, inside a root folder. Key paths
 * are first brought to one form by group(), and valueKey() adds the value's name to make the
 * QSettings key. Each operation opens the hive's file anew, so the object itself holds only the
 * root. The writing methods sync before they report success.
 */
#include "platform/registry/Registry.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

namespace {

// The name under which a key's default value is kept.
const QString kDefaultValueName = QStringLiteral("(Default)");

QString group(const QString& key)
{
    QString g = key;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // One pass is not enough for longer runs: "///" first becomes "//" and needs another round.
    while (g.contains(QStringLiteral("//")))
        g.replace(QStringLiteral("//"), QStringLiteral("/"));
    while (g.startsWith(QLatin1Char('/')))
        g.remove(0, 1);
    while (g.endsWith(QLatin1Char('/')))
        g.chop(1);
    return g;
}

// An empty name means the default value: key Software\App gives Software/App/(Default).
QString valueKey(const QString& key, const QString& name)
{
    return group(key) + QLatin1Char('/') + (name.isEmpty() ? kDefaultValueName : name);
}

} // namespace

// A root given here wins over the environment variable, which wins over the user's configuration
// folder.
Registry::Registry(const QString& root)
    : root_(root.isEmpty() ? defaultRoot() : root)
{
}

QString Registry::defaultRoot()
{
    const QString env = qEnvironmentVariable("TALOSOFT_REGISTRY_ROOT");
    if (!env.isEmpty())
        return env;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("talosoft-registry"));
}

QString Registry::hiveName(Hive hive)
{
    switch (hive) {
    case Hive::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case Hive::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case Hive::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    }
    return {};
}

QString Registry::hiveFile(Hive hive) const
{
    return QDir(root_).filePath(hiveName(hive) + QStringLiteral(".ini"));
}

bool Registry::writeString(Hive hive, const QString& key, const QString& name, const QString& value)
{
    // A key of nothing but separators counts as empty and is refused. The folder is created first,
    // since the hive's file is written into it.
    if (group(key).isEmpty() || !QDir().mkpath(root_))
        return false;
    QSettings s(hiveFile(hive), QSettings::IniFormat);
    s.setValue(valueKey(key, name), value);
    // Writes the change out now, so that status() reports on the write itself.
    s.sync();
    return s.status() == QSettings::NoError;
}

QString Registry::readString(Hive hive, const QString& key, const QString& name, const QString& fallback) const
{
    const QSettings s(hiveFile(hive), QSettings::IniFormat);
    return s.value(valueKey(key, name), fallback).toString();
}

bool Registry::valueExists(Hive hive, const QString& key, const QString& name) const
{
    const QSettings s(hiveFile(hive), QSettings::IniFormat);
    return s.contains(valueKey(key, name));
}

bool Registry::keyExists(Hive hive, const QString& key) const
{
    QSettings s(hiveFile(hive), QSettings::IniFormat);
    s.beginGroup(group(key));
    // A key has no entry of its own: it exists only while it holds a value or a subkey.
    return !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
}

QStringList Registry::valueNames(Hive hive, const QString& key) const
{
    QSettings s(hiveFile(hive), QSettings::IniFormat);
    s.beginGroup(group(key));
    QStringList names = s.childKeys();
    // The stored default name turns back into the empty name, which readString and valueExists
    // accept for the same value.
    for (QString& n : names)
        if (n == kDefaultValueName)
            n.clear();
    return names;
}

bool Registry::deleteKey(Hive hive, const QString& key)
{
    // This guard matters: QSettings::remove with an empty key removes everything in the current
    // group, here the whole hive.
    if (group(key).isEmpty())
        return false;
    // Without a file there is nothing to delete, which counts as success.
    if (!QFile::exists(hiveFile(hive)))
        return true;
    QSettings s(hiveFile(hive), QSettings::IniFormat);
    // Removes the subkeys along with the key's own values.
    s.remove(group(key));
    s.sync();
    return s.status() == QSettings::NoError && !keyExists(hive, key);
}

} // namespace platform
