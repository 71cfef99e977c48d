/*
 * Works out the per-user folder and the shipped folder, and derives the paths inside the first.
 * The path methods only join text onto the cleaned root, so they answer whether or not anything
 * exists there; ensure() makes the folders that files can then be created in.
 */
#include "core/ProductFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace core {

QString ProductFolder::defaultRoot()
{
    const QString home = qEnvironmentVariable("TALOSOFT_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("talosoft"));
}

QString ProductFolder::defaultShippedFolder()
{
    const QString program = QCoreApplication::applicationDirPath();
    const QString share = QDir::cleanPath(program + QStringLiteral("/../share/talosoft"));
    // The catalogue file marks the right folder: for a program in /opt/x/bin,
    // /opt/x/share/talosoft is tried before /opt/x/bin itself.
    if (QFileInfo::exists(share + QStringLiteral("/Database/bsd.str")))
        return share;
    if (QFileInfo::exists(program + QStringLiteral("/Database/bsd.str")))
        return program;
    return share;
}

ProductFolder::ProductFolder(const QString& root) : root_(QDir::cleanPath(root)) {}

QString ProductFolder::databaseDir() const { return root_ + QStringLiteral("/Database"); }
QString ProductFolder::compLibDir() const { return root_ + QStringLiteral("/comp_lib"); }
QString ProductFolder::compSimDir() const { return root_ + QStringLiteral("/comp_sim"); }
QString ProductFolder::workingCopyPath() const { return databaseDir() + QStringLiteral("/temp.pet"); }
QString ProductFolder::cataloguePath() const { return databaseDir() + QStringLiteral("/bsd.str"); }
QString ProductFolder::languagePath() const { return databaseDir() + QStringLiteral("/lng.qwe"); }
QString ProductFolder::language2Path() const { return databaseDir() + QStringLiteral("/lng2.qwe"); }
QString ProductFolder::plcListPath() const { return databaseDir() + QStringLiteral("/pdv.str"); }

bool ProductFolder::ensure() const
{
    QDir d;
    // mkpath also succeeds for a folder that already exists, so repeated calls are harmless; the
    // first failure skips the rest.
    return d.mkpath(databaseDir()) && d.mkpath(compLibDir()) && d.mkpath(compSimDir());
}

} // namespace core
