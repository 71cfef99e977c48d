#pragma once
// One running program per user and per working copy.
//
// A start is refused when two or more processes of this user run the program (this one
// among them), and also when another process holds the lock file of the working copy, so
// that a copy of the program under another file name never edits the same working copy.
// The lock is held until the object is destroyed; a lock left behind by a program that
// ended without releasing it (a crash) is taken over, so the crash recovery can run.

#include <QString>

#include <functional>
#include <memory>

class QLockFile;

namespace platform { class Prompts; }

namespace core {

inline constexpr const char* kProgramName = "talosoft";
inline const QString kAlreadyRunning = QStringLiteral("Program is already running..");

// The number of processes of this user whose executable is called `exeName`.
int ProgramAdetVer(const QString& exeName);

// The lock file beside the working copy.
QString workingCopyLockPath(const QString& workingCopyPath);

class SingleInstance {
public:
    using Counter = std::function<int()>;
    // `counter` counts the running programs (default: ProgramAdetVer("talosoft")).
    explicit SingleInstance(QString lockPath, Counter counter = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this is the only instance: the lock is then held. Otherwise shows
    // "Program is already running.." and returns false; the program ends.
    bool acquire(platform::Prompts& prompts);
    bool holdsLock() const;
    // Releases the lock (at a clean end; the destructor does it too).
    void release();

private:
    QString lockPath_;
    Counter counter_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace core
