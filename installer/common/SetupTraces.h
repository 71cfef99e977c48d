#pragma once
// What setup made that was not there before it ran: folders above and beside the product
// folders (~/.local/opt, the desktop's data folders), the registry stand-in's files, the
// desktop's settings file and the caches its tools generated. Setup keeps the list in its
// uninstall entry; uninstall takes these away once they are empty, and nothing else.

#include <QString>
#include <QStringList>

namespace platform { class Registry; }

namespace installer {

// The value of the uninstall entry that holds the list, one path a line.
inline const QString kTracesValue = QStringLiteral("SetupTraces");

class SetupTraces {
public:
    // Notes `path` and every folder above it that does not exist yet; called before the
    // path is made.
    void noteNew(const QString& path);
    // The same for the folder that will hold the file `path` (the file itself is a row's).
    void noteNewFolderOf(const QString& path);
    // Entries below `folder` (recursively) and `folder` itself when it exists, to compare
    // after a tool ran there.
    static QStringList entries(const QString& folder);
    // Notes what `entries(folder)` now has beyond `before`.
    void noteNewEntries(const QString& folder, const QStringList& before);

    QStringList paths() const { return paths_; }
    void merge(const QStringList& paths);

    // The list in the uninstall entry, and back.
    static QStringList read(const platform::Registry& registry);
    void write(platform::Registry& registry) const;

private:
    QStringList paths_;
};

// Takes away what the list names, deepest first: a folder when it is empty; a file when it
// holds no entry (an INI file of section headers only: the registry stand-in and the
// desktop's mimeapps.list after their keys went), or when it is a cache that the desktop's
// tools generated in a folder setup made and that no longer holds what the cache is built
// from. Returns the paths that were taken away.
QStringList removeTraces(const QStringList& paths);

} // namespace installer
