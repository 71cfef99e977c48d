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

} // namespace platform
