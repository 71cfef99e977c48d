/*
 * Reads and writes settings through a QSettings INI store, guarded by a fixed table of keys and
 * defaults. Access by key first looks the key up in that table, and only then touches the store.
 * The typed getters all go through value(), which falls back to the table's default when nothing
 * usable is stored. Changes go to the store and reach the file when QSettings synchronises, which
 * sync() forces.
 */
#include "platform/settings/Settings.h"

#include "platform/settings/SettingKeys.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>
#include <vector>

namespace platform {

namespace {

struct KnownSetting {
    const char* key;
    QVariant defaultValue;
};

// Every setting with its default. A key is listed once.
const std::vector<KnownSetting>& table()
{
    // Built on the first call and constant afterwards, so the pointers and references that find
    // and known hand out stay valid. The type of each default matters: value() converts stored
    // text to it, so a number must be written here as a number, not as a string.
    static const std::vector<KnownSetting> settings = {
        {keys::kProjectPassword, QString("korupe")},
        {keys::kCataloguePassword, QString("529164zk")},
        {keys::kDefaultUploadPassword, QString("9052")},
        {keys::kVersionFileUrl, QString()},
        {keys::kConnectionProbeUrl, QString()},
        {keys::kVersionCheckTimeoutMs, 2000},
        {keys::kBuildScriptTimeoutMs, 60000},
        {keys::kSimulatorSharedMemoryName, QString("/VORN_SIM_SHMEM")},
        {keys::kSimulatorStartTimeoutMs, 3000},
        {keys::kSimulatorStopGraceMs, 1000},
        {keys::kLastFileFolder, QString()},
        {keys::kPackagePassword, QString("529164zk")},
        {keys::kPlcCommandPort, 23},
        {keys::kPlcDownloadPort, 61163},
        {keys::kPlcDiscoveryPort, 3802},
        {keys::kPlcDiscoveryBroadcast, QString("255.255.255.255")},
        {keys::kPlcDiscoveryLocalAddresses, QString()},
        {keys::kPlcDiscoveryTickMs, 100},
        {keys::kPlcConnectTimeoutMs, 6000},
        {keys::kPlcReadTimeoutMs, 6000},
        {keys::kPlcGreetingWaitMs, 100},
        {keys::kPlcRunPollWaitMs, 100},
        {keys::kPlcShortWaitMs, 10},
        {keys::kPlcUploadWaitMs, 500},
        {keys::kPlcOldFirmwareRebootWaitMs, 10000},
        {keys::kPlcNewFirmwareRebootWaitMs, 1000},
        {keys::kPlcPickerFirmwareWaitMs, 100},
        {keys::kPlcDownloadReplyTimeoutMs, 60000},
        {keys::kRemoteServiceUrl, QString()},
        {keys::kRemoteTimeoutMs, 10000},
        {keys::kRemoteUploadTimeoutMsPerMiB, 60000},
    };
    return settings;
}

const KnownSetting* find(const QString& key)
{
    for (const KnownSetting& setting : table()) {
        if (key == QLatin1String(setting.key))
            return &setting;
    }
    return nullptr;
}

// The table entry of `key`; throws on a key that is not in the table.
const KnownSetting& known(const QString& key)
{
    if (const KnownSetting* setting = find(key))
        return *setting;
    throw std::invalid_argument("unknown setting \"" + key.toStdString() + "\"");
}

const QString kFileName = QStringLiteral("talosoft.conf");

} // namespace

Settings::Settings()
    : Settings(defaultFilePath())
{
}

Settings::Settings(const QString& filePath)
    : store_(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

// These are defaulted here because the header only declares QSettings, and unique_ptr needs the
// complete type to delete it. A moved-from Settings has no store and can only be destroyed or
// assigned to.
Settings::~Settings() = default;
Settings::Settings(Settings&&) noexcept = default;
Settings& Settings::operator=(Settings&&) noexcept = default;

QString Settings::defaultFilePath()
{
    const QString home = qEnvironmentVariable("TALOSOFT_HOME");
    if (!home.isEmpty())
        return QDir(home).filePath(kFileName);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(kFileName);
}

QString Settings::filePath() const
{
    return store_->fileName();
}

QVariant Settings::value(const QString& key) const
{
    // Looked up before the store is read, so an unknown key throws even if the file happens to
    // contain it.
    const KnownSetting& setting = known(key);
    QVariant stored = store_->value(key);
    if (!stored.isValid())
        return setting.defaultValue;
    // The INI file keeps text; give the value back with the type of its default.
    const QMetaType type = setting.defaultValue.metaType();
    // With a default of 2000, a stored "2500" becomes the number 2500, while "abc" cannot be
    // converted and gives 2000. A failed convert does not keep the stored value, so the default is
    // returned instead.
    if (stored.metaType() != type && !stored.convert(type))
        return setting.defaultValue;
    return stored;
}

QString Settings::text(const QString& key) const
{
    return value(key).toString();
}

int Settings::integer(const QString& key) const
{
    // The fallback for unusable text happens in value() and depends on a numeric default. For a
    // key whose default is text, toInt gives 0 when the text is no number.
    return value(key).toInt();
}

bool Settings::flag(const QString& key) const
{
    return value(key).toBool();
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    // Called only for its exception, which keeps an unknown key from being written.
    known(key);
    store_->setValue(key, value);
}

void Settings::reset(const QString& key)
{
    known(key);
    // Removes the entry instead of storing the default, so the key follows the table if its
    // default changes later.
    store_->remove(key);
}

QVariant Settings::defaultValue(const QString& key)
{
    return known(key).defaultValue;
}

QStringList Settings::keys()
{
    QStringList names;
    for (const KnownSetting& setting : table())
        names << QString::fromLatin1(setting.key);
    return names;
}

bool Settings::isKnown(const QString& key)
{
    // Uses find, not known, so that an unknown key gives false instead of an exception.
    return find(key) != nullptr;
}

bool Settings::sync()
{
    // QSettings::sync returns nothing, so the outcome has to be read from status() afterwards.
    store_->sync();
    return store_->status() == QSettings::NoError;
}

} // namespace platform
