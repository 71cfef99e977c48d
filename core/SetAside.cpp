/*
 * Moves an unreadable file out of the way by renaming it within its own folder, together with its
 * SQLite side files.
 */
#include "core/SetAside.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace core {

QString setAsideName(const QString& path, const QDateTime& now)
{
    const QString base = path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = base;
    // exists() follows links and is false for a dangling one, hence the second test; a rename onto
    // a taken name could replace what is there.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

QString setAside(const QString& path, const QDateTime& now)
{
    const QString name = setAsideName(path, now);
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(name).constData()) != 0)
        return {};
    // The file's journal belongs to it and goes with it.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            std::rename(QFile::encodeName(path + QLatin1String(suffix)).constData(),
                        QFile::encodeName(name + QLatin1String(suffix)).constData());
    return name;
}

} // namespace core
