/*
 * Turns a proc-style directory tree into a list of entries and counts those in which a given user
 * runs a given program. The counting functions look only at the list they are passed, so several
 * counts over one snapshot agree even while processes come and go.
 */
#include "platform/process/ProcessSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace platform {

namespace {

QString readComm(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll()).trimmed();
}

// Returns 0 for an unreadable or short line; countOlderProcesses takes that 0 as unknown.
quint64 readStartTime(const QString& statPath)
{
    QFile f(statPath);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The command name in parentheses may hold spaces and parentheses itself.
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    // The list starts at field 3, so field 22 sits at index 22 - 3 = 19.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // Field 22 of the line; the first one after the name is field 3.
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

} // namespace

quint64 processStartTime(qint64 pid, const QString& procRoot)
{
    return readStartTime(QDir(procRoot).filePath(QString::number(pid) + QStringLiteral("/stat")));
}

QList<ProcessEntry> processSnapshot(const QString& procRoot)
{
    QList<ProcessEntry> out;
    const QDir root(procRoot);
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool numeric = false;
        const qint64 pid = name.toLongLong(&numeric);
        // Skips the entries that are not processes, such as "sys" or "self".
        if (!numeric || pid <= 0)
            continue;
        const QString dir = root.filePath(name);
        const QFileInfo info(dir);
        if (!info.exists())
            continue; // ended meanwhile
        ProcessEntry e;
        e.pid = pid;
        e.uid = info.ownerId();
        // Empty when the link may not be read, as for another user's process; comm then still
        // identifies it.
        e.exe = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
        e.comm = readComm(dir + QStringLiteral("/comm"));
        e.startTime = readStartTime(dir + QStringLiteral("/stat"));
        if (e.exe.isEmpty() && e.comm.isEmpty())
            continue; // ended meanwhile, or a kernel thread
        out.append(e);
    }
    return out;
}

uint currentUserId() { return static_cast<uint>(::getuid()); }

bool runsProgram(const ProcessEntry& entry, const QString& name)
{
    if (name.isEmpty())
        return false;
    QString exe = entry.exe;
    // Linux adds this suffix once the running file is removed or replaced: "/opt/app (deleted)"
    // must still match "app".
    static const QString deleted = QStringLiteral(" (deleted)");
    if (exe.endsWith(deleted))
        exe.chop(deleted.size());
    const QString fileName = exe.mid(exe.lastIndexOf(QLatin1Char('/')) + 1);
    if (!fileName.isEmpty() && fileName.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    // The kernel cuts comm to 15 characters, so a longer name can match only through exe.
    return !entry.comm.isEmpty() && entry.comm.compare(name, Qt::CaseInsensitive) == 0;
}

int countProcesses(const QList<ProcessEntry>& snapshot, const QString& name, uint uid)
{
    int n = 0;
    for (const ProcessEntry& e : snapshot)
        if (e.uid == uid && runsProgram(e, name))
            ++n;
    return n;
}

// Counts self too: with starts 100, 200 (self) and 300 the result is 2. An equal start time does
// not count as older.
int countOlderProcesses(const QList<ProcessEntry>& snapshot, const QString& name, uint uid, qint64 self)
{
    // Stays 0 when self is not in the snapshot, and then every matching process counts.
    quint64 selfStart = 0;
    for (const ProcessEntry& e : snapshot)
        if (e.pid == self)
            selfStart = e.startTime;
    int n = 0;
    for (const ProcessEntry& e : snapshot) {
        if (e.uid != uid || !runsProgram(e, name))
            continue;
        // Without a start time to compare, a process counts as older.
        if (e.pid == self || selfStart == 0 || e.startTime == 0 || e.startTime < selfStart)
            ++n;
    }
    return n;
}

} // namespace platform
