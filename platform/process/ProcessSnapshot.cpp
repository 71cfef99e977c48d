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

} // namespace

QList<ProcessEntry> processSnapshot(const QString& procRoot)
{
    QList<ProcessEntry> out;
    const QDir root(procRoot);
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool numeric = false;
        const qint64 pid = name.toLongLong(&numeric);
        if (!numeric || pid <= 0)
            continue;
        const QString dir = root.filePath(name);
        const QFileInfo info(dir);
        if (!info.exists())
            continue; // ended meanwhile
        ProcessEntry e;
        e.pid = pid;
        e.uid = info.ownerId();
        e.exe = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
        e.comm = readComm(dir + QStringLiteral("/comm"));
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
    static const QString deleted = QStringLiteral(" (deleted)");
    if (exe.endsWith(deleted))
        exe.chop(deleted.size());
    const QString fileName = exe.mid(exe.lastIndexOf(QLatin1Char('/')) + 1);
    if (!fileName.isEmpty() && fileName.compare(name, Qt::CaseInsensitive) == 0)
        return true;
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

} // namespace platform
