/*
 * Starts programs that run on independently of the caller, and detects root by the effective user
 * id.
 */
#include "installer/common/Launcher.h"

#include <QProcess>

#include <unistd.h>

namespace installer {

bool ProcessLauncher::startDetached(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    return QProcess::startDetached(program, arguments, workingDir);
}

bool runsElevated() { return ::geteuid() == 0; }

} // namespace installer
