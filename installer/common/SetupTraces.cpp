/*
 * Collects the paths that setup brings into being, keeps them as one newline-separated value in
 * the uninstall entry, and takes them away again on request. The noting methods fill a list
 * without duplicates in memory, and noteNewEntries works by comparing a listing taken before a
 * tool ran with one taken after it. write merges that list with what the registry already holds,
 * so a later setup run adds to the stored list instead of replacing it. removeTraces works on the
 * list it is handed and judges each path by its present state on disk.
 */
#include "installer/common/SetupTraces.h"

#include "installer/common/Registration.h"
#include "platform/registry/Registry.h"
#include "platform/shell/DesktopIntegration.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace installer {

void SetupTraces::noteNew(const QString& path)
{
    QString p = QDir::cleanPath(path);
    // Climbs until it meets something that exists. With /home/u present, /home/u/.local/opt notes
    // opt, then .local, and stops. A relative path notes nothing.
    while (!p.isEmpty() && QFileInfo(p).isAbsolute() && !QFileInfo::exists(p) && p != QLatin1String("/")) {
        if (!paths_.contains(p))
            paths_ << p;
        p = QFileInfo(p).absolutePath();
    }
}

void SetupTraces::noteNewFolderOf(const QString& path)
{
    noteNew(QFileInfo(QDir::cleanPath(path)).absolutePath());
}

QStringList SetupTraces::entries(const QString& folder)
{
    QStringList out;
    // A missing folder gives an empty list, so a folder that a tool creates itself later counts as
    // new.
    if (!QFileInfo(folder).isDir())
        return out;
    out << QDir::cleanPath(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir::cleanPath(it.next());
    return out;
}

void SetupTraces::noteNewEntries(const QString& folder, const QStringList& before)
{
    for (const QString& e : entries(folder))
        if (!before.contains(e) && !paths_.contains(e))
            paths_ << e;
}

void SetupTraces::merge(const QStringList& paths)
{
    for (const QString& p : paths)
        if (!p.isEmpty() && !paths_.contains(p))
            paths_ << p;
}

QStringList SetupTraces::read(const platform::Registry& registry)
{
    return registry.readString(platform::Hive::LocalMachine, kUninstallKey, kTracesValue)
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void SetupTraces::write(platform::Registry& registry) const
{
    SetupTraces all;
    all.merge(read(registry));
    all.merge(paths_);
    registry.writeString(platform::Hive::LocalMachine, kUninstallKey, kTracesValue, all.paths_.join(QLatin1Char('\n')));
}

namespace {

// An INI file without a single key: blank lines, comments and section headers only.
bool holdsNoEntry(const QString& file)
{
    QFile f(file);
    // A file that cannot be opened or is larger than 64 KiB counts as holding entries and is kept.
    // An empty file passes the loop and counts as holding none.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024)
        return false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')
            || (line.startsWith('[') && line.endsWith(']')))
            continue;
        return false;
    }
    return true;
}

// The folders whose files the desktop's tools generate, with whether they still hold what
// the files are built from: MIME packages, launcher files.
struct ToolFolder {
    QString folder;
    bool sourcesLeft;
};

QList<ToolFolder> toolFolders()
{
    const QString mime = QDir::cleanPath(QDir(platform::dataHome()).filePath(QStringLiteral("mime")));
    const QString apps = QDir::cleanPath(QDir(platform::dataHome()).filePath(QStringLiteral("applications")));
    const QDir packages(mime + QStringLiteral("/packages"));
    const bool packagesLeft =
        packages.exists() && !packages.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const bool launchersLeft =
        QDirIterator(apps, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories).hasNext();
    return {{mime, packagesLeft}, {apps, launchersLeft}};
}

} // namespace

QStringList removeTraces(const QStringList& paths)
{
    QStringList sorted;
    for (const QString& p : paths) {
        const QString c = QDir::cleanPath(p);
        if (QFileInfo(c).isAbsolute() && c != QLatin1String("/") && !sorted.contains(c))
            sorted << c;
    }
    // Deepest first, so a folder is looked at after what it held.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        // Depth is the number of slashes: /a/b/c has 3 and comes before /a/b with 2.
        const auto da = a.count(QLatin1Char('/')), db = b.count(QLatin1Char('/'));
        return da != db ? da > db : a > b;
    });
    const QList<ToolFolder> tools = toolFolders();
    auto generatedCache = [&](const QString& file) {
        // The added "/" keeps a neighbour such as mime2/x from matching the folder mime.
        for (const ToolFolder& t : tools)
            if (!t.sourcesLeft && sorted.contains(t.folder) && file.startsWith(t.folder + QLatin1Char('/')))
                return true;
        return false;
    };
    QStringList removed;
    for (const QString& p : sorted) {
        const QFileInfo info(p);
        // isDir and isFile follow a link to its target, so links are passed over before either is
        // asked.
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            // rmdir fails on a folder that still holds something, which leaves the folder in place
            // and out of the result.
            if (QDir().rmdir(p))
                removed << p;
        } else if (info.isFile() && (holdsNoEntry(p) || generatedCache(p))) {
            if (QFile::remove(p))
                removed << p;
        }
    }
    return removed;
}

} // namespace installer
