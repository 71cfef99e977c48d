#include "core/VerifiedCopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

constexpr qint64 kChunk = 1 << 20;

QString digestOf(QFile& f)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&f))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// Copies and takes the source's digest from the same reads.
bool plainCopy(const QString& from, const QString& temporary, QString* sourceDigest)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    QFile in(from);
    QFile out(temporary);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray buffer;
    while (!in.atEnd()) {
        buffer = in.read(kChunk);
        if (buffer.isEmpty() && in.error() != QFile::NoError)
            return false;
        hash.addData(buffer);
        if (out.write(buffer) != buffer.size())
            return false;
    }
    *sourceDigest = QString::fromLatin1(hash.result().toHex());
    if (!out.flush())
        return false;
    // The copy reaches the disk before it may replace anything.
    return ::fsync(out.handle()) == 0;
}

// The longest file name the folder takes, in bytes.
qint64 nameLimit(const QString& folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? limit : 255;
}

// ".<name>." with the name cut (at a character boundary) so that six more characters fit
// the folder's limit.
QByteArray temporaryPrefix(const QString& target)
{
    const QFileInfo info(target);
    const qint64 room = nameLimit(info.absolutePath()) - 8;   // the two dots and XXXXXX
    QString name = info.fileName();
    while (!name.isEmpty() && QFile::encodeName(name).size() > room)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    return "." + QFile::encodeName(name) + ".";
}

// The mode a new file gets from the umask, as open(2) would give it. The kernel tells the
// umask without changing it; setting it to read it back is the fallback.
mode_t newFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(0666 & ~mask);
            }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

// A temporary file of the template's name (its XXXXXX replaced), made exclusively with the
// given mode, so no moment exists in which it has another; removed again unless kept.
struct TemporaryCopy {
    QString path;

    TemporaryCopy(const QString& pattern, mode_t mode)
    {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        const QString stem = pattern.left(pattern.size() - 6);
        for (int attempt = 0; attempt < 100; ++attempt) {
            QString name = stem;
            for (int i = 0; i < 6; ++i)
                name += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
            const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return;
            }
            // The umask may have taken bits the target has.
            ::fchmod(fd, mode);
            ::close(fd);
            path = name;
            return;
        }
    }
    ~TemporaryCopy()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
    void keep() { path.clear(); }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;
};

} // namespace

QString copyTarget(const QString& to)
{
    const QFileInfo info(to);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A link to a file that is not there yet: the file is made where the link points.
    return QFileInfo(info.symLinkTarget()).absoluteFilePath();
}

QString temporaryTemplate(const QString& target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QLatin1Char('/') + QFile::decodeName(temporaryPrefix(target)) + QStringLiteral("XXXXXX");
}

void removeStaleTemporaries(const QString& target)
{
    const QFileInfo info(target);
    const QByteArray prefix = temporaryPrefix(target);
    const QDir folder(info.absolutePath());
    const uint uid = ::getuid();
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray name = QFile::encodeName(f.fileName());
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix) || f.isSymLink() || f.ownerId() != uid)
            continue;
        bool random = true;
        for (char c : name.mid(prefix.size()))
            random = random && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        if (random)
            QFile::remove(f.absoluteFilePath());
    }
}

QString MD5(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return digestOf(f);
}

CopyOutcome verifiedCopy(const QString& from, const QString& requested, const CopyOptions& options)
{
    CopyOutcome outcome;
    if (!QFileInfo(from).isFile()) {
        outcome.error = QStringLiteral("Cannot read %1").arg(QDir::toNativeSeparators(from));
        return outcome;
    }
    const QString to = copyTarget(requested);
    const QFileInfo target(to);
    removeStaleTemporaries(to);
    // The mode bits themselves: Qt's view adds what the current user may do anyway. The
    // temporary copy has its final mode from its creation on, so that one a kill leaves
    // behind is a file like the target, not one nobody may read.
    struct stat st {};
    const bool exists = ::stat(QFile::encodeName(to).constData(), &st) == 0 && S_ISREG(st.st_mode);
    mode_t mode = exists ? mode_t(st.st_mode & 07777) : newFileMode();
    if (options.makeWritable)
        mode |= S_IWUSR;
    // The copy is written through the owner's right to write; a read-only target gets its
    // own mode back just before the rename.
    TemporaryCopy temporary(temporaryTemplate(to), mode | S_IRUSR | S_IWUSR);
    if (temporary.path.isEmpty()) {
        outcome.error = QStringLiteral("Cannot write in %1").arg(QDir::toNativeSeparators(target.absolutePath()));
        return outcome;
    }
    const QString temporaryPath = temporary.path;
    bool copied;
    if (options.copyBytes) {
        outcome.sourceDigest = MD5(from);
        copied = !outcome.sourceDigest.isEmpty() && options.copyBytes(from, temporaryPath);
    } else {
        copied = plainCopy(from, temporaryPath, &outcome.sourceDigest);
    }
    if (!copied) {
        outcome.error = QStringLiteral("Cannot copy %1 to %2").arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
        return outcome;
    }
    if (options.copyWritten)
        options.copyWritten(temporaryPath);
    outcome.copyDigest = MD5(temporaryPath);
    if (outcome.copyDigest != outcome.sourceDigest) {
        outcome.result = CopyResult::DigestMismatch;
        outcome.error = QStringLiteral("The copy of %1 differs from the file").arg(QDir::toNativeSeparators(from));
        return outcome;
    }
    if (options.acceptCopy && !options.acceptCopy(temporaryPath)) {
        outcome.result = CopyResult::Refused;
        outcome.error = QStringLiteral("%1 was not taken").arg(QDir::toNativeSeparators(from));
        return outcome;
    }
    if (options.dropJournals)
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(to + QLatin1String(suffix));
    // Every target is replaced by a rename, so a stop leaves it old or new and whole. A
    // target with other hard links leaves them naming the previous file.
    if (exists && st.st_nlink > 1)
        outcome.otherLinks = int(st.st_nlink) - 1;
    ::chmod(QFile::encodeName(temporaryPath).constData(), mode);
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(to).constData()) != 0) {
        outcome.error = QStringLiteral("Cannot replace %1").arg(QDir::toNativeSeparators(to));
        return outcome;
    }
    temporary.keep();
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    outcome.result = CopyResult::Ok;
    return outcome;
}

} // namespace core
