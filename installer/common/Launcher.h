#pragma once
// Starting a program detached, as the wizards do at their end. Tests use RecordingLauncher
// and start nothing.

#include <QList>
#include <QString>
#include <QStringList>

namespace installer {

class Launcher {
public:
    virtual ~Launcher() = default;
    virtual bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDir) = 0;
};

class ProcessLauncher : public Launcher {
public:
    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDir) override;
};

class RecordingLauncher : public Launcher {
public:
    struct Start { QString program; QStringList arguments; QString workingDir; };
    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDir) override
    {
        starts.append({program, arguments, workingDir});
        return result;
    }
    QList<Start> starts;
    bool result = true;
};

// Whether this process runs as root.
bool runsElevated();

} // namespace installer
