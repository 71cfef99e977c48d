#pragma once
// The removal as a step machine, one unit of work per call of Yukle(): a shortcut row, a
// file row, a folder row (longest first), a root folder, then the uninstall entry, the
// project-file type and what setup made around them, once it is empty. Every path is
// checked as setup checks it; a row that fails the check is left alone. Deletes that fail (a missing file, a folder that still holds a user's file)
// are ignored.

#include "installer/common/PackageDatabase.h"
#include "installer/common/PackageRules.h"

namespace platform { class Registry; }

namespace installer {

class UninstallRun {
public:
    enum class Status { Running, Done };

    UninstallRun(PackageDatabase& package, const ShellFolders& folders, platform::Registry& registry);

    int AktifDil = 2;
    int AdimNo = 0;
    int SatirSayaci = 0;
    bool IptalIstendi = false;

    int progressMaximum();
    int progress() const { return progress_; }
    void start();
    Status Yukle();

    // Deletes <folder>/<name>.desktop; the target and the icon are not used.
    static bool ShortCutSil(const QString& target, const QString& icon, const QString& name, const QString& folder);
    // Deletes the uninstall entry.
    void regsil();
    // Removes the project-file type setup registered, when it still names this installation.
    void removeFileType();

    const Roots& roots() const { return roots_; }

private:
    void loadRows();
    PackageDatabase& package_;
    platform::Registry& registry_;
    Roots roots_;
    QList<FolderRow> folders_;
    QList<FileRow> files_;
    QList<LinkRow> links_;
    QStringList traces_;   // what setup made beyond the package's rows
    bool loaded_ = false;
    int progress_ = 0;
};

// The first start from the program folder: the package database and the uninstaller are
// copied into a fresh private folder, `Uninstall` 1 is set in the copy only, and the copy is
// started. The installed package database is never written.
struct FirstStartResult {
    bool ok = false;
    QString message;   // the failure shown to the user
    QString folder;    // the private folder
};

} // namespace installer
