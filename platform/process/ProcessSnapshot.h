#pragma once
// The running processes as the kernel lists them under /proc: the id, the owner, the
// executable's path and the command name of each.

#include <QList>
#include <QString>

namespace platform {

struct ProcessEntry {
    qint64 pid = 0;
    uint uid = 0;      // the owner of the process
    QString exe;       // the executable's path; empty when it cannot be read (another user's process)
    QString comm;      // the command name the kernel keeps (at most 15 characters)
    quint64 startTime = 0;   // when it started, in clock ticks after boot; 0 when unknown
};

// One entry per numeric folder of `procRoot`. Processes that end while the folder is
// read are left out.
QList<ProcessEntry> processSnapshot(const QString& procRoot = QStringLiteral("/proc"));

// The user id of this process.
uint currentUserId();

// Whether the process runs a program called `name`: the file name of its executable, or
// when that differs its command name, compared without regard to case. A " (deleted)"
// mark after the path of a replaced executable is ignored.
bool runsProgram(const ProcessEntry& entry, const QString& name);

// The processes of user `uid` that run a program called `name`.
int countProcesses(const QList<ProcessEntry>& snapshot, const QString& name, uint uid);
// The same, but besides process `self` only those that started before it: of programs
// started at the same moment none counts the others.
int countOlderProcesses(const QList<ProcessEntry>& snapshot, const QString& name, uint uid, qint64 self);

// The start time of one process (clock ticks after boot); 0 when it cannot be read.
quint64 processStartTime(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

} // namespace platform
