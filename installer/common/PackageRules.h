#pragma once
// The rules the three installer tools share: the root folders, the paths of a package's
// rows (with "/" as the separator; "\" in a package is read as "/"), the check that keeps
// every path under its root, path splitting and the special rows.

#include "installer/common/PackageDatabase.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace installer {

// The shell folders the roots stand on (26, 38, 2 and 0).
struct ShellFolders {
    QString appData;       // root 1
    QString programFiles;  // root 2
    QString startMenu;     // root 3
    QString desktop;       // root 4
    // The folders of the user who runs the program.
    static ShellFolders fromSystem();
};

// The root folders R(1) to R(3): shell folder + "/" + the product folder name of anadata.
class Roots {
public:
    Roots() = default;
    Roots(const ShellFolders& folders, const MainData& names);

    // R(n) for n 1 to 3; empty for every other n (root 4 makes nothing).
    QString root(int n) const;
    const ShellFolders& folders() const { return folders_; }

private:
    ShellFolders folders_;
    MainData names_;
};

// A path built from a row, or why the row was refused.
struct RowPath {
    QString path;      // cleaned, absolute
    QString error;     // empty when the path is good
    bool ok() const { return error.isEmpty() && !path.isEmpty(); }
};

// "\" read as "/".
QString slashed(const QString& path);

// Joins `root` and relative parts with "/" and cleans the result, so a doubled or leading
// "\" reads as one separator. A part that begins with "/" (absolute) or holds a ".."
// component, or a result outside `root`, is refused.
// `what` names the row for the message.
RowPath underRoot(const QString& root, const QStringList& parts, const QString& what);

// The package-folder side: package folder + OrjPath + "/" + DosyaAd; OrjPath may begin
// with a separator.
RowPath sourceOf(const QString& packageFolder, const FileRow& row);
// R(HedefLocation) + "/" + HedefPath + "/" + DosyaAd; roots 1 to 3 only.
RowPath targetOf(const Roots& roots, const FileRow& row);
// R(TargetPath) + "/" + DizinAd; `skip` is set for root 4 (nothing to make).
RowPath folderOf(const Roots& roots, const FolderRow& row, bool* skip = nullptr);
// The link folder R(kokpath) [+ "/" + ekpath]; `skip` is set for root 4.
RowPath linkFolderOf(const Roots& roots, const LinkRow& row, bool* skip = nullptr);
// The link file: link folder + "/" + ikonad + ".desktop".
RowPath linkFileOf(const Roots& roots, const LinkRow& row, bool* skip = nullptr);
// The icon in the package: package folder + ikonresimyer; empty path when the row has none.
RowPath iconSourceOf(const QString& packageFolder, const LinkRow& row);
// The icon copy R(2) + "/" + the icon's file name; empty path when the row has none.
RowPath iconCopyOf(const Roots& roots, const LinkRow& row);
// R(2) + "/uninstall".
QString uninstallerOf(const Roots& roots);

// Every row of the package checked; the messages name the rows. Empty: the package is good.
QStringList checkPackage(PackageDatabase& package, const Roots& roots, const QString& packageFolder);

// Whether a row's language is `language` or 0 (every language).
inline bool ofLanguage(int rowLanguage, int language) { return rowLanguage == 0 || rowLanguage == language; }

// The special rows, matched without regard to case.
enum class SpecialRow { None, Language1, Language2, Package };
SpecialRow specialRow(const QString& DosyaAd);

// The parts of a path split at its last separator.
struct ObjeAdladr {
    QString name;       // after the last separator
    QString folder;     // before it; empty without separator
    QString extension;  // the last three characters of the name
    QString spare;      // left empty
};
ObjeAdladr DosyaAdParcala(const QString& path);

// The wizards' texts of one language (LangVer).
class Phrases {
public:
    Phrases() = default;
    explicit Phrases(QHash<int, QString> texts) : texts_(std::move(texts)) {}
    // The phrase, or "" when the language has none with that number.
    QString LangVer(int phrase) const { return texts_.value(phrase); }

private:
    QHash<int, QString> texts_;
};

// The language of a locale: 1 Turkish, 2 every other; systemLanguage() for the system's.
int languageOf(const QLocale& locale);
int systemLanguage();

// Copies a file keeping the source's mode bits; replaces an existing target through a
// temporary file, so a failed copy leaves it as it was.
bool copyFileKeepingMode(const QString& source, const QString& target, QString* error = nullptr);

} // namespace installer
