/*
 * Removes an installation in stages: shortcuts, files, package folders, root folders, and last the
 * registry entries and the file type. AdimNo holds the stage and SatirSayaci the row within it, so
 * a caller can pause between two calls of Yukle() and go on at the same place. The rows are held
 * in memory from the first use on. Folders come after files because rmdir removes only an empty
 * folder.
 */
#include "installer/uninstall/UninstallRun.h"

#include "installer/common/Registration.h"
#include "installer/common/SetupTraces.h"
#include "platform/registry/Registry.h"
#include "platform/shell/DesktopIntegration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace installer {

UninstallRun::UninstallRun(PackageDatabase& package, const ShellFolders& folders, platform::Registry& registry)
    : package_(package), registry_(registry), roots_(folders, package.mainData())
{
}

// Reads everything once, so the progress maximum and the steps work on the same rows. The traces
// are read here, before regsil() deletes the uninstall key.
void UninstallRun::loadRows()
{
    if (loaded_)
        return;
    folders_ = package_.folders(true);
    files_ = package_.files();
    links_ = package_.links();
    traces_ = SetupTraces::read(registry_);
    loaded_ = true;
}

int UninstallRun::progressMaximum()
{
    loadRows();
    // The 3 stands for the root folders of stage 3: 4 links, 10 files and 2 folders give 19. The
    // closing registry work is not counted.
    return int(folders_.size() + files_.size() + links_.size()) + 3;
}

void UninstallRun::start()
{
    loadRows();
    AdimNo = 0;
    SatirSayaci = 0;
    IptalIstendi = false;
    progress_ = 0;
}

UninstallRun::Status UninstallRun::Yukle()
{
    loadRows();
    // Passes over finished and empty stages without using up a call. With no links, the first call
    // moves from stage 0 to stage 1 and handles the first file row at once.
    for (;;) {
        const int rows = AdimNo == 0 ? int(links_.size()) : AdimNo == 1 ? int(files_.size())
                       : AdimNo == 2 ? int(folders_.size()) : AdimNo == 3 ? 3 : 0;
        if (AdimNo >= 4) {
            if (AdimNo == 4) {
                regsil();
                removeFileType();
                // What setup made around the product folders, now that it is empty.
                removeTraces(traces_);
                // Stage 5 marks the closing work as done, so a further call returns Done without
                // repeating it.
                AdimNo = 5;
            }
            return Status::Done;
        }
        if (SatirSayaci >= rows) {
            ++AdimNo;
            SatirSayaci = 0;
            continue;
        }
        break;
    }

    switch (AdimNo) {
    case 0: {
        const LinkRow& row = links_.at(SatirSayaci);
        if (ofLanguage(row.Dilno, AktifDil)) {
            // The icon copy has its own path check and is deleted even when the shortcut's folder
            // is skipped or fails its check.
            const RowPath icon = iconCopyOf(roots_, row);
            if (icon.ok())
                QFile::remove(icon.path);
            bool skip = false;
            const RowPath folder = linkFolderOf(roots_, row, &skip);
            const RowPath file = linkFileOf(roots_, row);
            if (!skip && folder.ok() && file.ok())
                ShortCutSil({}, {}, row.ikonad, folder.path);
        }
        break;
    }
    case 1: {
        const FileRow& row = files_.at(SatirSayaci);
        const RowPath target = targetOf(roots_, row);
        if (ofLanguage(row.DilNo, AktifDil) && target.ok() && !QFileInfo(target.path).isDir())
            QFile::remove(target.path);
        break;
    }
    case 2: {
        bool skip = false;
        const RowPath folder = folderOf(roots_, folders_.at(SatirSayaci), &skip);
        if (!skip && folder.ok())
            QDir().rmdir(folder.path);
        break;
    }
    case 3: {
        // Stage 3 runs SatirSayaci from 0 to 2, which selects roots 1 to 3. An empty root is
        // passed over.
        const QString root = roots_.root(SatirSayaci + 1);
        if (!root.isEmpty())
            QDir().rmdir(root);
        break;
    }
    }
    // Advances for skipped rows and failed deletes too, so the progress reaches its maximum and no
    // row is tried twice.
    ++SatirSayaci;
    ++progress_;
    return Status::Running;
}

bool UninstallRun::ShortCutSil(const QString&, const QString&, const QString& name, const QString& folder)
{
    return QFile::remove(QDir(folder).filePath(name + QStringLiteral(".desktop")));
}

void UninstallRun::regsil()
{
    registry_.deleteKey(platform::Hive::LocalMachine, kUninstallKey);
}

// Relies on files_, so the rows must be loaded first; with no rows no program matches and the type
// stays registered.
void UninstallRun::removeFileType()
{
    using platform::Hive;
    // The program setup registered as the opener: the run-at-finish row's target.
    QStringList programs;
    for (const FileRow& f : files_) {
        const RowPath target = targetOf(roots_, f);
        if (f.RunAtfinish == 1 && target.ok())
            programs << target.path;
    }
    const QString type = ProjectFileType::extension() + QStringLiteral("file");
    const QString command = registry_.readString(Hive::ClassesRoot, type + QStringLiteral("\\shell\\open\\command"), {});
    // The whole command must match, for example /opt/demo/app "%1" for the target /opt/demo/app.
    // An empty command matches no program, because each candidate ends in the quoted %1.
    const bool ours = std::any_of(programs.begin(), programs.end(),
                                  [&](const QString& p) { return command == p + QStringLiteral(" \"%1\""); });
    if (!ours)
        return; // another installation owns the type now
    registry_.deleteKey(Hive::ClassesRoot, QLatin1Char('.') + ProjectFileType::extension());
    registry_.deleteKey(Hive::ClassesRoot, type);

    platform::FileAssociation a;
    a.extension = ProjectFileType::extension();
    a.mimeType = ProjectFileType::mimeType();
    a.opener = ProjectFileType::opener();
    a.packageName = ProjectFileType::packageName();
    // The association record holds one icon file name, so unregistering runs once for each of the
    // two icon formats.
    for (const QString& suffix : QStringList{QStringLiteral("svg"), QStringLiteral("png")}) {
        a.iconFile = QStringLiteral("icon.") + suffix;
        platform::unregisterFileAssociation(a);
    }
    platform::notifyAssociationsChanged();
}

} // namespace installer
