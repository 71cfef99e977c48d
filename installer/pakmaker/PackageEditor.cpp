/*
 * Turns files, folders and icons picked below one editor folder into rows of the package database,
 * and can rebuild the file and folder rows of a whole package in one go. Each picked path first
 * goes through relative(), which rejects what lies outside the editor folder and yields the part
 * stored as the source path. Adding a folder scans it with dirdok and writes a row per file and
 * per folder found. stagePackage drives the same editor inside one transaction, then links the
 * start program and the shortcuts to the rows just written, so those steps must come last.
 */
#include "installer/pakmaker/PackageEditor.h"

#include "installer/common/PackageRules.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace pakmaker {

// The mask filters folder names as well as file names, so a folder that does not match is not
// descended into; "*" takes in the whole tree. The results are appended to `lists`, which is not
// cleared first. `folder` must end in "/" because names are appended to it directly.
void dirdok(const QString& folder, const QString& mask, ScanLists& lists)
{
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList({mask}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                                | QDir::System, QDir::Name);
    for (const QFileInfo& e : entries) {
        // Links are tested first because isDir() and isFile() follow them; a link to a parent
        // folder would otherwise make the recursion run in circles.
        if (e.isSymLink() || e.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (!(e.permissions() & QFileDevice::WriteOwner))
            continue; // read-only
        if (e.isDir()) {
            const QString path = folder + e.fileName();
            // The folder is listed before its contents, so a parent precedes its children in the
            // list.
            lists.folders << path;
            dirdok(path + QLatin1Char('/'), mask, lists);
        } else if (e.isFile()) {
            lists.files << folder + e.fileName();
        }
        // sockets, pipes and devices are skipped
    }
}

// The package is held by reference and must outlive the editor. The folder is made absolute and
// cleaned once, so that relative() can compare it part by part.
PackageEditor::PackageEditor(installer::PackageDatabase& package, const QString& editorFolder)
    : package_(package), editorFolder_(QDir::cleanPath(QFileInfo(editorFolder).absoluteFilePath()))
{
}

// `relativePath` may be null when only the yes or no matters, and it is left untouched when the
// result is false. Relative input is resolved against the current directory, and links are not
// resolved.
bool PackageEditor::relative(const QString& path, QString* relativePath) const
{
    const QString p = QDir::cleanPath(QFileInfo(installer::slashed(path)).absoluteFilePath());
    const QStringList base = editorFolder_.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Whole components are compared, not a string prefix: with the editor folder /w/ed, the path
    // /w/edit/a has "edit" against "ed" and is refused, while /w/ed/a gives "a".
    if (parts.size() < base.size() || parts.mid(0, base.size()) != base)
        return false;
    if (relativePath)
        *relativePath = parts.mid(base.size()).join(QLatin1Char('/'));
    return true;
}

QString PackageEditor::outside(const QString& path) const
{
    return QStringLiteral("%1 is not inside the editor folder %2: pick files and folders of the package folder.")
        .arg(path, editorFolder_);
}

namespace {

// "" for the editor folder itself, else "/" + the relative folder.
QString orjPath(const QString& relativeFolder)
{
    return relativeFolder.isEmpty() ? QString() : QStringLiteral("/") + relativeFolder;
}

void insertFile(installer::PackageDatabase& p, const QString& name, const QString& orj, const QVariant& hedef, int root)
{
    // The two zeros at the end are DilNo, where 0 stands for every language, and RunAtfinish,
    // which stays off until stagePackage sets it. A null `hedef` leaves HedefPath NULL, for a file
    // that goes straight into its root.
    p.database().insert(QStringLiteral("dosyalar"),
                        {QStringLiteral("DosyaAd"), QStringLiteral("OrjPath"), QStringLiteral("HedefPath"),
                         QStringLiteral("HedefLocation"), QStringLiteral("DilNo"), QStringLiteral("RunAtfinish")},
                        {name, orj, hedef, root, 0, 0});
}

void insertFolder(installer::PackageDatabase& p, const QString& name, int root)
{
    p.database().insert(QStringLiteral("Dizinler"),
                        {QStringLiteral("DizinAd"), QStringLiteral("TargetPath"), QStringLiteral("Uzunluk")},
                        {name, root, int(name.size())});
}

} // namespace

// A file in a subfolder keeps that folder only in OrjPath: "docs/a.txt" is stored as name "a.txt"
// with OrjPath "/docs", and its target is the root itself. An empty `rel` means the editor folder
// was picked, which is refused like an outside path.
QString PackageEditor::addFile(const QString& file, int root)
{
    QString rel;
    if (!relative(file, &rel) || rel.isEmpty())
        return outside(file);
    const installer::ObjeAdladr parts = installer::DosyaAdParcala(rel);
    insertFile(package_, parts.name, orjPath(parts.folder), QVariant(), root);
    return {};
}

QString PackageEditor::addFolder(const QString& folder, int root)
{
    QString rel;
    if (!relative(folder, &rel) || rel.isEmpty())
        return outside(folder);
    // Rebuilt from the cleaned relative path, so that f has no trailing separator and the last "/"
    // found below is the one before the folder's own name.
    const QString f = editorFolder_ + QLatin1Char('/') + rel;
    ScanLists lists;
    dirdok(f + QLatin1Char('/'), QStringLiteral("*"), lists);
    // From k on, a path names F's own folder and what lies below it.
    const int k = f.lastIndexOf(QLatin1Char('/')) + 1;
    // The scan is finished before the transaction starts, and the commit is reached only when
    // every insert has succeeded.
    db::Transaction tx(package_.database());
    for (const QString& file : lists.files) {
        const installer::ObjeAdladr parts = installer::DosyaAdParcala(file);
        QString fileRel;
        relative(parts.folder, &fileRel);
        // The source path counts from the editor folder, the target path from the picked folder.
        // With the editor folder /w/ed and the pick /w/ed/share/icons, the file
        // /w/ed/share/icons/x/a.png gets OrjPath "/share/icons/x" and HedefPath "icons/x".
        insertFile(package_, parts.name, orjPath(fileRel), parts.folder.mid(k), root);
    }
    // The picked folder has no entry in the scan lists, so it gets its row here, ahead of its
    // subfolders.
    insertFolder(package_, f.mid(k), root);
    for (const QString& sub : lists.folders)
        insertFolder(package_, sub.mid(k), root);
    tx.commit();
    return {};
}

QString PackageEditor::addShortcut(const QString& icon)
{
    QString rel;
    if (!relative(icon, &rel) || rel.isEmpty())
        return outside(icon);
    // The shortcut starts in root 3, the start menu, for every language; its name and file number
    // are not set here.
    package_.database().insert(QStringLiteral("ikonlar"),
                               {QStringLiteral("ikonresimyer"), QStringLiteral("kokpath"), QStringLiteral("Dilno")},
                               {QStringLiteral("/") + rel, 3, 0});
    return {};
}

void PackageEditor::addLanguage()
{
    package_.database().insert(QStringLiteral("diller"), {QStringLiteral("Dilad")}, {QStringLiteral("???")});
}

void PackageEditor::addPhrase(int language)
{
    package_.database().insert(QStringLiteral("ifadeler"), {QStringLiteral("DilNo"), QStringLiteral("ifade")},
                               {language, QStringLiteral("???")});
}

// The old rows are deleted and the new ones written in a single transaction; every throw below
// leaves before its commit. Rows of other tables are kept, apart from the file number of each
// shortcut, which is looked up afresh at the end.
void stagePackage(const QString& packageFolder, const QString& password)
{
    const QString folder = QDir::cleanPath(QFileInfo(packageFolder).absoluteFilePath());
    installer::PackageDatabase package =
        installer::PackageDatabase::open(QDir(folder).filePath(installer::kPackageFileName), password);
    db::Database& d = package.database();
    db::Transaction tx(d);
    d.exec(QStringLiteral("DELETE FROM dosyalar"));
    d.exec(QStringLiteral("DELETE FROM Dizinler"));
    // SQLite creates this table only when an AUTOINCREMENT table exists, hence the check. Removing
    // the entry lets the numbering of the emptied table start over.
    if (d.hasTable(QStringLiteral("sqlite_sequence")))
        d.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'dosyalar'"));
    PackageEditor editor(package, folder);
    // The editor reports a refused path as a message; here it becomes an exception, so that
    // staging stops at the first one.
    auto must = [](const QString& error) {
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
    };
    for (const QString& name : QStringList{QStringLiteral("uninstall"), installer::kPackageFileName}) {
        const QString path = QDir(folder).filePath(name);
        if (!QFileInfo(path).isFile())
            throw std::runtime_error(QStringLiteral("%1 is missing").arg(path).toStdString());
        must(editor.addFile(path, 2));
    }
    for (const auto& [name, root] : {std::pair{"bin", 2}, std::pair{"share", 2}, std::pair{"Database", 1}}) {
        const QString path = QDir(folder).filePath(QLatin1String(name));
        if (!QFileInfo(path).isDir())
            throw std::runtime_error(QStringLiteral("%1 is missing").arg(path).toStdString());
        must(editor.addFolder(path, root));
    }
    // Matches the HedefPath that addFolder wrote for files directly in bin; a file of that name in
    // a subfolder such as bin/x has HedefPath "bin/x" and is not marked.
    d.exec(QStringLiteral("UPDATE dosyalar SET RunAtfinish = 1 WHERE DosyaAd = 'talosoft' AND HedefPath = 'bin'"));
    for (const installer::LinkRow& link : package.links()) {
        // The icon's file name without its last extension names the program:
        // "/share/icons/talosoft.png" gives "talosoft".
        const QString program = QFileInfo(installer::DosyaAdParcala(link.ikonresimyer).name).completeBaseName();
        // Several files may share the name; the lowest Dosyano is taken so that the choice does
        // not vary. No match gives an invalid value, which ends the staging.
        const QVariant number = d.scalar(
            QStringLiteral("SELECT Dosyano FROM dosyalar WHERE DosyaAd = ? AND HedefLocation = 2 ORDER BY Dosyano LIMIT 1"),
            {program});
        if (!number.isValid())
            throw std::runtime_error(QStringLiteral("no file %1 for the shortcut %2").arg(program, link.ikonad).toStdString());
        d.exec(QStringLiteral("UPDATE ikonlar SET dosyano = ? WHERE rowid = ?"), {number, link.rowId});
    }
    tx.commit();
}

} // namespace pakmaker
