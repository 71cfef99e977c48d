#pragma once
// The recent-project list: the fixed slots of Projeliste in the system catalogue, newest
// first, and the rich text of the start page built from them.

#include "core/Language.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace core {

struct RecentSlot {
    int No = 0;
    QString ProjeAd;
    QString Path;
    QString Yazan;
    QDateTime SonOpenTarih;
    QDateTime RevTarih;
};

class RecentList {
public:
    explicit RecentList(db::Database catalogue) : catalogue_(std::move(catalogue)) {}

    // Every slot, the most recently opened first; slots never opened come last.
    std::vector<RecentSlot> entries();
    // The slot with that number, or nullopt.
    std::optional<RecentSlot> slot(int no);

    // The slot a project goes into: the one holding its path, or else the least recently
    // opened one. 0 when the list has no slots.
    int slotFor(const QString& path);

    // Enters a project: its slot gets the path, the file's base name, now, and the author
    // and revision date of the project.
    void enter(const QString& path, const QString& author, const QDateTime& revised, const QDateTime& now);
    // Marks a slot as opened now.
    void touch(int no, const QDateTime& now);
    // Copies the project's name, author and revision date into the slot holding its path;
    // false when no slot holds it.
    bool updateProject(const QString& path, const QString& name, const QString& author, const QDateTime& revised);

private:
    db::Database catalogue_;
};

// The rich text of the start page's list (links are the slot numbers). Names, paths and
// authors are escaped.
QString recentListHtml(const std::vector<RecentSlot>& entries, const Language& language);

// "dd MMM yyyy hh:mm:ss" for the list; empty for a slot never revised.
QString recentDateText(const QDateTime& t);

} // namespace core
