/*
 * Works out where each package row's file, folder, shortcut or icon comes from and goes to, and
 * copies files into place. Row texts are joined to a folder by underRoot, which returns either a
 * path inside that folder or an error text, and the target folders come from Roots. checkPackage
 * runs the same path functions over all rows, so it reports the errors the individual calls would
 * give. In rows, root 4 means the entry is to be skipped.
 */
#include "installer/common/PackageRules.h"

#include "platform/shell/DesktopIntegration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace installer {

ShellFolders ShellFolders::fromSystem()
{
    using namespace platform::shellfolder;
    // The values are matched to the members by position, so this order has to follow the
    // declaration of ShellFolders.
    return {platform::specialFolder(kAppData), platform::specialFolder(kProgramFiles),
            platform::specialFolder(kStartMenuPrograms), platform::specialFolder(kDesktop)};
}

Roots::Roots(const ShellFolders& folders, const MainData& names)
    : folders_(folders), names_(names)
{
}

namespace {

// A product folder name: one path component.
bool goodName(const QString& name)
{
    // Backslashes are converted first, so "Talo\Soft" counts as two components and is refused just
    // as "Talo/Soft" is.
    const QString n = slashed(name);
    return !n.isEmpty() && !n.contains(QLatin1Char('/')) && n != QLatin1String(".") && n != QLatin1String("..");
}

QString join(const QString& folder, const QString& name)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

} // namespace

// An empty result means no usable root: a number outside 1 to 3, an unknown system folder or a bad
// product name. underRoot turns it into an error, so callers can pass it on untested.
QString Roots::root(int n) const
{
    QString folder, name;
    switch (n) {
    case 1: folder = folders_.appData; name = names_.AppDataPath; break;
    case 2: folder = folders_.programFiles; name = names_.ProgFilesPath; break;
    case 3: folder = folders_.startMenu; name = names_.StartMenuPath; break;
    default: return {};
    }
    if (folder.isEmpty() || !goodName(name))
        return {};
    return join(folder, slashed(name));
}

QString slashed(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

RowPath underRoot(const QString& root, const QStringList& parts, const QString& what)
{
    if (root.isEmpty())
        return {{}, QStringLiteral("%1: no root folder").arg(what)};
    QString joined = root;
    for (const QString& raw : parts) {
        // "\" is the package's separator, so a part that begins with it only doubles the
        // separator of the join and names the same file; "/" at the start is an absolute
        // path of this system.
        if (raw.startsWith(QLatin1Char('/')))
            return {{}, QStringLiteral("%1: the absolute path \"%2\"").arg(what, raw)};
        const QString part = slashed(raw);
        // Whole components are compared, so "a..b" is accepted while "a/../b" and "a\..\b" are
        // refused.
        if (part.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            return {{}, QStringLiteral("%1: \"..\" in \"%2\"").arg(what, raw)};
        joined += QLatin1Char('/') + part;
    }
    const QString cleaned = QDir::cleanPath(joined);
    const QString base = QDir::cleanPath(root);
    // The added "/" keeps a sibling out: for the base "/opt/app", the path "/opt/app2/x" starts
    // with the base's text but does not lie in it.
    if (cleaned != base && !cleaned.startsWith(base + QLatin1Char('/')))
        return {{}, QStringLiteral("%1: the path leaves %2").arg(what, base)};
    return {cleaned, {}};
}

RowPath sourceOf(const QString& packageFolder, const FileRow& row)
{
    const QString what = QStringLiteral("file row %1 (%2)").arg(row.Dosyano).arg(row.DosyaAd);
    QString orj = slashed(row.OrjPath);
    // underRoot refuses a leading "/", but OrjPath is relative to the package folder, so leading
    // separators are dropped. With the folder "/pkg", "\files\" and "a.exe" give
    // "/pkg/files/a.exe".
    while (orj.startsWith(QLatin1Char('/')))
        orj.remove(0, 1);
    return underRoot(packageFolder, {orj, row.DosyaAd}, what);
}

RowPath targetOf(const Roots& roots, const FileRow& row)
{
    const QString what = QStringLiteral("file row %1 (%2)").arg(row.Dosyano).arg(row.DosyaAd);
    if (row.HedefLocation < 1 || row.HedefLocation > 3)
        return {{}, QStringLiteral("%1: the root %2 is not 1, 2 or 3").arg(what).arg(row.HedefLocation)};
    if (slashed(row.DosyaAd).isEmpty() || slashed(row.DosyaAd).endsWith(QLatin1Char('/')))
        return {{}, QStringLiteral("%1: no file name").arg(what)};
    RowPath p = underRoot(roots.root(row.HedefLocation), {row.HedefPath, row.DosyaAd}, what);
    // A name such as "." with an empty HedefPath cleans away and leaves the root itself, which
    // cannot be a file's target.
    if (p.ok() && p.path == QDir::cleanPath(roots.root(row.HedefLocation)))
        return {{}, QStringLiteral("%1: no file name").arg(what)};
    return p;
}

// Root 4 gives an empty result without an error text, so the caller must look at `skip` before
// judging the path. `skip` is set on every call and may be null.
RowPath folderOf(const Roots& roots, const FolderRow& row, bool* skip)
{
    const QString what = QStringLiteral("folder row %1").arg(row.DizinAd);
    if (skip)
        *skip = row.TargetPath == 4;
    if (row.TargetPath == 4)
        return {};
    if (row.TargetPath < 1 || row.TargetPath > 3)
        return {{}, QStringLiteral("%1: the root %2 is not 1 to 4").arg(what).arg(row.TargetPath)};
    RowPath p = underRoot(roots.root(row.TargetPath), {row.DizinAd}, what);
    if (p.ok() && p.path == QDir::cleanPath(roots.root(row.TargetPath)))
        return {{}, QStringLiteral("%1: no folder name").arg(what)};
    return p;
}

RowPath linkFolderOf(const Roots& roots, const LinkRow& row, bool* skip)
{
    const QString what = QStringLiteral("shortcut row %1").arg(row.ikonad);
    if (skip)
        *skip = row.kokpath == 4;
    if (row.kokpath == 4)
        return {};
    if (row.kokpath < 1 || row.kokpath > 3)
        return {{}, QStringLiteral("%1: the root %2 is not 1 to 4").arg(what).arg(row.kokpath)};
    // An empty ekpath is allowed here, unlike an empty folder name in folderOf: the shortcut then
    // goes directly into the root.
    return underRoot(roots.root(row.kokpath), {row.ekpath}, what);
}

RowPath linkFileOf(const Roots& roots, const LinkRow& row, bool* skip)
{
    const RowPath folder = linkFolderOf(roots, row, skip);
    if (!folder.ok())
        return folder;
    const QString what = QStringLiteral("shortcut row %1").arg(row.ikonad);
    // The name is tested before the suffix is added; afterwards an empty name would pass as
    // ".desktop".
    if (!goodName(row.ikonad))
        return {{}, QStringLiteral("%1: the name is no file name").arg(what)};
    return underRoot(folder.path, {row.ikonad + QStringLiteral(".desktop")}, what);
}

RowPath iconSourceOf(const QString& packageFolder, const LinkRow& row)
{
    QString icon = slashed(row.ikonresimyer);
    while (icon.startsWith(QLatin1Char('/')))
        icon.remove(0, 1);
    // A row without an icon gives neither path nor error, so callers have to test the error text
    // to tell it from a bad one.
    if (icon.isEmpty())
        return {};
    return underRoot(packageFolder, {icon}, QStringLiteral("shortcut row %1").arg(row.ikonad));
}

// Only the file name is kept, and the copy goes directly into root 2: "icons\app.ico" becomes
// "app.ico" there. A path ending in a separator has no name and is an error.
RowPath iconCopyOf(const Roots& roots, const LinkRow& row)
{
    const QString name = DosyaAdParcala(row.ikonresimyer).name;
    if (slashed(row.ikonresimyer).isEmpty())
        return {};
    if (!goodName(name))
        return {{}, QStringLiteral("shortcut row %1: the icon has no file name").arg(row.ikonad)};
    return underRoot(roots.root(2), {name}, QStringLiteral("shortcut row %1").arg(row.ikonad));
}

QString uninstallerOf(const Roots& roots)
{
    const QString r = roots.root(2);
    // Without this test a missing root would yield "/uninstall", a path at the top of the file
    // system.
    return r.isEmpty() ? QString() : r + QStringLiteral("/uninstall");
}

// Collects every problem instead of stopping at the first; an empty list means none was found.
QStringList checkPackage(PackageDatabase& package, const Roots& roots, const QString& packageFolder)
{
    QStringList errors;
    for (int n = 1; n <= 3; ++n)
        if (roots.root(n).isEmpty())
            errors << QStringLiteral("root %1: no folder (check the product folder names of anadata)").arg(n);
    const QList<FileRow> files = package.files();
    for (const FileRow& f : files) {
        for (const RowPath& p : {sourceOf(packageFolder, f), targetOf(roots, f)})
            if (!p.ok())
                errors << p.error;
    }
    for (const FolderRow& d : package.folders()) {
        bool skip = false;
        const RowPath p = folderOf(roots, d, &skip);
        if (!skip && !p.ok())
            errors << p.error;
    }
    for (const LinkRow& l : package.links()) {
        bool skip = false;
        const RowPath p = linkFileOf(roots, l, &skip);
        if (!skip && !p.ok())
            errors << p.error;
        for (const RowPath& i : {iconSourceOf(packageFolder, l), iconCopyOf(roots, l)})
            if (!i.error.isEmpty())
                errors << i.error;
        // A shortcut must point to an existing file row by its Dosyano; skipped shortcuts are
        // exempt, though their icons are still checked above.
        const bool named = std::any_of(files.begin(), files.end(), [&](const FileRow& f) { return f.Dosyano == l.dosyano; });
        if (!skip && !named)
            errors << QStringLiteral("shortcut row %1: no file row %2").arg(l.ikonad).arg(l.dosyano);
    }
    // One cause can be reported twice: with root 2 missing, a shortcut there and its icon copy
    // both give "no root folder" for the same row.
    errors.removeDuplicates();
    return errors;
}

SpecialRow specialRow(const QString& DosyaAd)
{
    if (DosyaAd.compare(QLatin1String("Lng.qwe"), Qt::CaseInsensitive) == 0)
        return SpecialRow::Language1;
    if (DosyaAd.compare(QLatin1String("Lng2.qwe"), Qt::CaseInsensitive) == 0)
        return SpecialRow::Language2;
    if (DosyaAd.compare(QLatin1String("DAvazov.vpk"), Qt::CaseInsensitive) == 0)
        return SpecialRow::Package;
    return SpecialRow::None;
}

ObjeAdladr DosyaAdParcala(const QString& path)
{
    const QString p = slashed(path);
    const int cut = p.lastIndexOf(QLatin1Char('/'));
    ObjeAdladr o;
    o.name = cut < 0 ? p : p.mid(cut + 1);
    o.folder = cut < 0 ? QString() : p.left(cut);
    // The last three characters are taken without looking for a dot: "app.ico" gives "ico", but
    // "a.so" gives ".so".
    o.extension = o.name.right(3);
    return o;
}

int languageOf(const QLocale& locale)
{
    return locale.language() == QLocale::Turkish ? 1 : 2;
}

int systemLanguage()
{
    return languageOf(QLocale::system());
}

// The copy is made under a temporary name beside the target, so a failed copy leaves the existing
// target untouched. `error` may be null.
bool copyFileKeepingMode(const QString& source, const QString& target, QString* error)
{
    const QFileInfo src(source);
    if (!src.isFile()) {
        if (error)
            *error = QStringLiteral("%1 is missing").arg(source);
        return false;
    }
    const QString temporary = target + QStringLiteral(".talosoft-new");
    // QFile::copy does not overwrite, so a leftover from an earlier run would make it fail.
    QFile::remove(temporary);
    QFile in(source);
    if (!in.copy(temporary)) {
        if (error)
            *error = in.errorString();
        QFile::remove(temporary);
        return false;
    }
    QFile::setPermissions(temporary, src.permissions());
    // QFile::rename refuses an existing target too, so the old file has to go first.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        if (error)
            *error = QStringLiteral("%1 cannot be replaced").arg(target);
        QFile::remove(temporary);
        return false;
    }
    if (!QFile::rename(temporary, target)) {
        if (error)
            *error = QStringLiteral("%1 cannot be written").arg(target);
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace installer
