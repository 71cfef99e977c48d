#include "core/SingleInstance.h"

#include "platform/process/ProcessSnapshot.h"
#include "platform/prompts/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

int ProgramAdetVer(const QString& exeName)
{
    return platform::countOlderProcesses(platform::processSnapshot(), exeName, platform::currentUserId(),
                                         qint64(::getpid()));
}

QString workingCopyLockPath(const QString& workingCopyPath) { return workingCopyPath + QStringLiteral(".lock"); }

bool staleLockContent(const QByteArray& content, qint64 self, uint uid,
                      const std::function<std::optional<LockHolder>(qint64 pid)>& processOf)
{
    const QList<QByteArray> lines = content.split('\n');
    bool numeric = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&numeric);
    if (!numeric || pid <= 0 || pid == self)
        return true;
    const std::optional<LockHolder> holder = processOf(pid);
    if (!holder || holder->uid != uid)
        return true;
    const QString program = QString::fromUtf8(lines.value(1).trimmed());
    if (program.isEmpty())
        return false;   // a live process of ours that did not say what it runs
    platform::ProcessEntry entry;
    entry.exe = holder->exe;
    entry.comm = holder->comm;
    return !platform::runsProgram(entry, program);
}

namespace {

std::optional<LockHolder> liveProcess(qint64 pid)
{
    const QString dir = QStringLiteral("/proc/%1").arg(pid);
    const QFileInfo info(dir);
    if (!info.isDir())
        return std::nullopt;
    LockHolder h;
    h.uid = info.ownerId();
    h.exe = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
    QFile comm(dir + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        h.comm = QString::fromLocal8Bit(comm.readAll()).trimmed();
    return h;
}

QByteArray readAll(int fd)
{
    QByteArray out;
    char buffer[512];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0 && out.size() < 4096;)
        out.append(buffer, int(n));
    return out;
}

bool sameFile(int fd, const QString& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

SingleInstance::SingleInstance(QString lockPath, Counter counter)
    : lockPath_(std::move(lockPath)), counter_(std::move(counter))
{
    if (!counter_)
        counter_ = [] { return ProgramAdetVer(QString::fromLatin1(kProgramName)); };
}

SingleInstance::~SingleInstance() { release(); }

int SingleInstance::takeLock()
{
    const QByteArray path = QFile::encodeName(lockPath_);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK) {
                ::close(fd);
                return 0;
            }
            // No kernel locks on this file system: what the file says decides.
            const uint uid = platform::currentUserId();
            if (!staleLockContent(readAll(fd), qint64(::getpid()), uid, liveProcess)) {
                ::close(fd);
                return 0;
            }
        }
        // A holder that ended removes the file after we opened it: lock the file that is
        // there now.
        if (!sameFile(fd, lockPath_)) {
            ::close(fd);
            continue;
        }
        const QByteArray content = QByteArray::number(qint64(::getpid())) + '\n' +
                                   QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) + '\n' +
                                   QSysInfo::machineHostName().toUtf8() + '\n';
        // The holder's name reaches the disk with the lock, so that a power cut right after
        // the start leaves a file that says who held it.
        bool written = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, content.constData(), size_t(content.size()), 0) == content.size();
        written = written && ::fsync(fd) == 0;
        const int dir = ::open(QFile::encodeName(QFileInfo(lockPath_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        (void)written;   // the kernel lock holds even when the name could not be written
        fd_ = fd;
        return 1;
    }
    return -1;
}

bool SingleInstance::acquire(platform::Prompts& prompts)
{
    if (holdsLock())
        return true;
    bool refused = counter_() >= 2;
    if (!refused) {
        QDir().mkpath(QFileInfo(lockPath_).absolutePath());
        // A folder where no lock can be written (permissions) does not stop the program:
        // the process count still guards it.
        refused = takeLock() == 0;
    }
    if (refused)
        prompts.message(kAlreadyRunning, platform::Prompts::Icon::Warning);
    return !refused;
}

bool SingleInstance::holdsLock() const { return fd_ >= 0; }

void SingleInstance::release()
{
    if (fd_ < 0)
        return;
    // Removed while still locked, so that no start locks the name of a file on its way out.
    ::unlink(QFile::encodeName(lockPath_).constData());
    ::close(fd_);
    fd_ = -1;
}

} // namespace core
