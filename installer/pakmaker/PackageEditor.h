#pragma once
// The package editor's logic: the folder scan (dirdok) and the rows it turns picked files,
// folders and icons into, with paths relative to the editor folder.

#include "installer/common/PackageDatabase.h"

#include <QString>
#include <QStringList>

namespace pakmaker {

// The scan lists: full paths of files and of folders, in pre-order.
struct ScanLists {
    QStringList files;
    QStringList folders;
};

// Scans `folder` (ending in "/") recursively with the name filter `mask`. Regular files and
// folders count; hidden entries (a leading "."), read-only ones (no owner-write bit),
// symbolic links and special files are skipped together with their contents.
void dirdok(const QString& folder, const QString& mask, ScanLists& lists);

// The picker's result: a file or a folder, and the root (1 AppData, 2 Progfiles).
struct PickResult {
    QString file;
    QString folder;
    int root = 1;
    bool empty() const { return file.isEmpty() && folder.isEmpty(); }
};

class PackageEditor {
public:
    PackageEditor(installer::PackageDatabase& package, const QString& editorFolder);

    QString editorFolder() const { return editorFolder_; }

    // The path of `path` below the editor folder with "/" between parts ("" for the folder
    // itself); false when the path lies outside it (compared by path components).
    bool relative(const QString& path, QString* relativePath) const;

    // Each returns the message for the user, or empty when the rows were added.
    QString addFile(const QString& file, int root);
    QString addFolder(const QString& folder, int root);
    QString addShortcut(const QString& icon);
    void addLanguage();
    void addPhrase(int language);

private:
    QString outside(const QString& path) const;
    installer::PackageDatabase& package_;
    QString editorFolder_;
};

// Fills the file and folder rows of the package in `packageFolder` from what lies there:
// uninstall and the package database in root 2, the folders bin and share in root 2,
// Database in root 1; marks bin/talosoft as the program to run at the end, and points each
// shortcut at the root-2 file its icon is named after. Throws db::Error or std::runtime_error.
void stagePackage(const QString& packageFolder, const QString& password);

} // namespace pakmaker
