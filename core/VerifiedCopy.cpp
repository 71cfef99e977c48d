#include "core/VerifiedCopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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

} // namespace

QString MD5(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return digestOf(f);
}

CopyOutcome verifiedCopy(const QString& from, const QString& to, const CopyOptions& options)
{
    CopyOutcome outcome;
    if (!QFileInfo(from).isFile()) {
        outcome.error = QStringLiteral("Cannot read %1").arg(QDir::toNativeSeparators(from));
        return outcome;
    }
    const QFileInfo target(to);
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        outcome.error = QStringLiteral("Cannot write in %1").arg(QDir::toNativeSeparators(target.absolutePath()));
        return outcome;
    }
    const QString temporaryPath = temporary.fileName();
    temporary.close();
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
    // The mode bits themselves: Qt's view adds what the current user may do anyway.
    struct stat st {};
    mode_t mode = ::stat(QFile::encodeName(to).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(0644);
    if (options.makeWritable)
        mode |= S_IWUSR;
    ::chmod(QFile::encodeName(temporaryPath).constData(), mode);
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(to).constData()) != 0) {
        outcome.error = QStringLiteral("Cannot replace %1").arg(QDir::toNativeSeparators(to));
        return outcome;
    }
    temporary.setAutoRemove(false);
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
