#include "core/SingleInstance.h"

#include "platform/process/ProcessSnapshot.h"
#include "platform/prompts/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace core {

int ProgramAdetVer(const QString& exeName)
{
    return platform::countProcesses(platform::processSnapshot(), exeName, platform::currentUserId());
}

QString workingCopyLockPath(const QString& workingCopyPath) { return workingCopyPath + QStringLiteral(".lock"); }

SingleInstance::SingleInstance(QString lockPath, Counter counter)
    : lockPath_(std::move(lockPath)), counter_(std::move(counter))
{
    if (!counter_)
        counter_ = [] { return ProgramAdetVer(QString::fromLatin1(kProgramName)); };
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire(platform::Prompts& prompts)
{
    if (holdsLock())
        return true;
    bool refused = counter_() >= 2;
    if (!refused) {
        QDir().mkpath(QFileInfo(lockPath_).absolutePath());
        auto lock = std::make_unique<QLockFile>(lockPath_);
        // Never stale by age: the program holds it for its whole run. A lock whose process
        // has ended (or whose process id now belongs to another program) is taken over.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0))
            lock_ = std::move(lock);
        else
            refused = lock->error() == QLockFile::LockFailedError;
        // A folder where no lock can be written (permissions) does not stop the program:
        // the process count still guards it.
    }
    if (refused)
        prompts.message(kAlreadyRunning, platform::Prompts::Icon::Warning);
    return !refused;
}

bool SingleInstance::holdsLock() const { return lock_ && lock_->isLocked(); }

void SingleInstance::release() { lock_.reset(); }

} // namespace core
