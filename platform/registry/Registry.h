#pragma once
// The few registry keys the programs read and write, kept as INI files: one file per hive
// (HKEY_LOCAL_MACHINE.ini, HKEY_CLASSES_ROOT.ini, HKEY_CURRENT_USER.ini) in the folder
// "talosoft-registry" of the XDG config folder, or in $TALOSOFT_REGISTRY_ROOT when that is
// set (tests point it at a temporary folder).
//
// Key paths are written as in the registry ("SOFTWARE\Vendor\Product", "\" or "/"); a key's
// default value has the empty name. Keys and value names keep their spelling.

#include <QString>
#include <QStringList>

namespace platform {

enum class Hive { LocalMachine, ClassesRoot, CurrentUser };

class Registry {
public:
    // `root` empty: the folder the environment selects (see above).
    explicit Registry(const QString& root = {});

    static QString defaultRoot();
    QString root() const { return root_; }
    QString hiveFile(Hive hive) const;
    static QString hiveName(Hive hive);

    // Writes a text value, creating the key; false when the hive file cannot be written.
    bool writeString(Hive hive, const QString& key, const QString& name, const QString& value);
    // The value, or `fallback` when the key or the value is missing.
    QString readString(Hive hive, const QString& key, const QString& name,
                       const QString& fallback = {}) const;
    bool valueExists(Hive hive, const QString& key, const QString& name) const;
    // Whether the key holds a value or a sub-key.
    bool keyExists(Hive hive, const QString& key) const;
    QStringList valueNames(Hive hive, const QString& key) const;
    // Deletes the key with its values and sub-keys; true when it is gone afterwards.
    bool deleteKey(Hive hive, const QString& key);

private:
    QString root_;
};

} // namespace platform
