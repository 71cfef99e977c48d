#pragma once
// One running program per user and per working copy.
//
// A start is refused when a process of this user that started earlier runs the program,
// and also when another process holds the lock file of the working copy, so that a copy of
// the program under another file name never edits the same working copy. Programs started
// at the same moment do not count each other: the lock decides alone between them.
//
// The lock is a kernel lock (flock) on Database/temp.pet.lock, held until the object is
// destroyed; it ends with its process, so a lock file left by a crash or a power cut,
// whatever it holds, never blocks a start. The file names the holder (process id, program,
// host), written to disk when the lock is taken. Where the file system has no such locks,
// the content decides: a lock file that does not name a live process of this user running
// the program it names, other than this one, is stale and taken over.

#include <QString>

#include <QByteArray>

#include <functional>
#include <optional>

namespace platform { class Prompts; }

namespace core {

inline constexpr const char* kProgramName = "talosoft";
inline const QString kAlreadyRunning = QStringLiteral("Program is already running..");

// The number of processes of this user whose executable is called `exeName`.
int ProgramAdetVer(const QString& exeName);

// The lock file beside the working copy.
QString workingCopyLockPath(const QString& workingCopyPath);

// Whether the content of a lock file names no holder: empty or unreadable, a process that
// has ended, one of another user, this process itself (ids repeat in a fresh process
// namespace), or a process that now runs another program. `processOf` gives the owner and
// program of a live process, nullopt for none.
struct LockHolder {
    uint uid = 0;
    QString exe;
    QString comm;
};
bool staleLockContent(const QByteArray& content, qint64 self, uint uid,
                      const std::function<std::optional<LockHolder>(qint64 pid)>& processOf);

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
    // 1: locked; 0: another holds it; -1: no lock could be made here.
    int takeLock();

    QString lockPath_;
    Counter counter_;
    int fd_ = -1;
};

} // namespace core
