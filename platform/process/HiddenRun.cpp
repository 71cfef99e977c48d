/*
 * Starts a program with all three standard streams on the null device and blocks until it ends or
 * its time runs out. Each early return leaves exitCode at -1.
 */
#include "platform/process/HiddenRun.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace platform {

RunResult runHidden(const QString& program, const QStringList& arguments, const QString& workingDir,
                    int timeoutMs)
{
    RunResult r;
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    // One deadline covers both waits: if starting takes 200 of 5000 ms, 4800 remain for the run.
    const QDeadlineTimer deadline(timeoutMs);
    p.start();
    if (!p.waitForStarted(int(deadline.remainingTime())))
        return r;
    r.started = true;
    if (!p.waitForFinished(int(deadline.remainingTime()))) {
        r.timedOut = true;
        p.kill();
        // Collecting the killed program can add up to a second beyond timeoutMs.
        p.waitForFinished(1000);
        return r;
    }
    if (p.exitStatus() == QProcess::CrashExit) {
        r.crashed = true;
        return r;
    }
    r.exitCode = p.exitCode();
    return r;
}

} // namespace platform
