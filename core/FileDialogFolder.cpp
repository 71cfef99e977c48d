/*
 * Chooses the folder a file dialog starts in and stores the one the user last picked from. Both
 * functions use the same settings key, so what rememberFileDialogFolder writes is the second
 * choice of fileDialogFolder.
 */
#include "core/FileDialogFolder.h"

#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace core {

namespace {

QString lastFolderKey() { return QString::fromLatin1(platform::keys::kLastFileFolder); }

bool isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

} // namespace

QString fileDialogFolder(const QString& projectPath, const platform::Settings* settings)
{
    if (!projectPath.isEmpty()) {
        // The project file itself need not exist yet; its folder is what gets tested.
        const QString folder = QFileInfo(projectPath).absolutePath();
        if (isFolder(folder))
            return folder;
    }
    if (settings) {
        const QString last = settings->text(lastFolderKey());
        if (isFolder(last))
            return QFileInfo(last).absoluteFilePath();
    }
    return QDir::homePath();
}

void rememberFileDialogFolder(platform::Settings* settings, const QString& chosenFile)
{
    if (!settings || chosenFile.isEmpty())
        return;
    settings->setValue(lastFolderKey(), QFileInfo(chosenFile).absolutePath());
    settings->sync();
}

} // namespace core
