#pragma once
// Running another program without a window and waiting for it, with a time limit.

#include <QString>
#include <QStringList>

namespace platform {

struct RunResult {
    bool started = false;   // the program could be started
    bool timedOut = false;  // it passed the limit and was killed
    bool crashed = false;   // it ended by a signal
    int exitCode = -1;      // valid when it started, ended within the limit and did not crash

    // Started, ended within the limit and returned 0.
    bool ok() const { return started && !timedOut && !crashed && exitCode == 0; }
};

// Runs `program` with `arguments` in `workingDir` (empty: the current one) and waits up to
// `timeoutMs` for it to end. Its output is discarded. A program that passes the limit is
// killed.
RunResult runHidden(const QString& program, const QStringList& arguments, const QString& workingDir,
                    int timeoutMs);

} // namespace platform
