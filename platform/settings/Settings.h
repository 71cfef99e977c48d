#pragma once
// The settings service: every setting the programs know, with its default, kept in one
// INI file (talosoft.conf).
//
// The file is "$TALOSOFT_HOME/talosoft.conf" when TALOSOFT_HOME is set and not empty, and
// otherwise "talosoft.conf" in the XDG config folder. A key that is not in the table of
// known settings (SettingKeys.h) is a programming error: every accessor throws
// std::invalid_argument naming the key, so a misspelt key fails at once instead of
// silently reading a default.
//
// Some settings are passwords: their values are never written to the log.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

namespace platform {

class Settings {
public:
    // The settings file chosen by the environment (see above).
    Settings();
    // An explicit settings file.
    explicit Settings(const QString& filePath);
    ~Settings();

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    Settings(Settings&&) noexcept;
    Settings& operator=(Settings&&) noexcept;

    // The file the environment selects: "$TALOSOFT_HOME/talosoft.conf" or
    // "<XDG config folder>/talosoft.conf".
    static QString defaultFilePath();

    QString filePath() const;

    // The stored value, or the default when the file has none. The value has the type of
    // the default (a number stays a number after a round trip through the file).
    QVariant value(const QString& key) const;
    QString text(const QString& key) const;
    // A stored value that is not a number gives the default.
    int integer(const QString& key) const;
    bool flag(const QString& key) const;

    void setValue(const QString& key, const QVariant& value);
    // Forgets the stored value: the key reads its default again.
    void reset(const QString& key);

    // The default of `key`, the same whatever the file holds.
    static QVariant defaultValue(const QString& key);

    // Every known key, in table order.
    static QStringList keys();
    static bool isKnown(const QString& key);

    // Writes pending changes to the file (and reads changes made by others). Returns false
    // when the file cannot be written or is not a valid INI file.
    bool sync();

private:
    std::unique_ptr<QSettings> store_;
};

} // namespace platform
