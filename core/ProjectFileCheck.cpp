/*
 * Decides whether a file can serve as a project, from cheap file tests up to a read of the whole
 * database, and turns the result into a message. copyCheckedProject runs that check on a second
 * thread while verifiedCopy copies, and the two meet in the acceptCopy callback, whose answer
 * decides whether the copy is accepted.
 */
#include "core/ProjectFileCheck.h"

#include "core/Language.h"
#include "core/ProjectSchema.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <future>

namespace core {

ProjectFileProblem fileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return ProjectFileProblem::Unreadable;
    // Only a real open shows whether the user may read the file.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ProjectFileProblem::Unreadable;
    if (f.size() == 0)
        return ProjectFileProblem::Empty;
    return ProjectFileProblem::None;
}

ProjectFileProblem checkProjectFile(const QString& path, const QString& password, bool untouched)
{
    if (const ProjectFileProblem p = fileProblem(path); p != ProjectFileProblem::None)
        return p;
    db::Database d;
    try {
        d = untouched ? db::Database::openUntouched(path, password) : db::Database::open(path, password);
    } catch (const db::Error& e) {
        // The key opened the file, but pages are missing or broken: a damaged project.
        if (e.cause() == db::Error::Cause::Damaged)
            return ProjectFileProblem::Damaged;
        // Another key, no key at all, or bytes that are no database: not ours to open.
        return ProjectFileProblem::NotAProject;
    }
    // The database has opened by now, so an error from here on means damage; only a missing table
    // still means that it is no project.
    try {
        const QStringList tables = d.tables();
        for (const schema::TableDef& t : schema::projectTables())
            if (!tables.contains(t.name, Qt::CaseInsensitive))
                return ProjectFileProblem::NotAProject;
        // Reads every page: a file cut short or overwritten in the middle shows here, not in
        // the middle of the load.
        // Every page once, without pages read twice through a small cache.
        d.exec(QStringLiteral("PRAGMA cache_size = -65536"));
        // A sound database gives exactly one row, "ok"; otherwise the rows describe the faults.
        db::Query check(d, QStringLiteral("PRAGMA quick_check"));
        check.open();
        if (check.recordCount() != 1 || check.rows().front().value(0).toString() != QLatin1String("ok"))
            return ProjectFileProblem::Damaged;
    } catch (const db::Error&) {
        return ProjectFileProblem::Damaged;
    }
    return ProjectFileProblem::None;
}

CopyOutcome copyCheckedProject(const QString& path, const QString& workingCopy, const QString& password,
                               CopyOptions options, ProjectFileProblem* problem)
{
    // Taken before the check starts, so that a change during the check or the copy shows up in the
    // comparison below.
    const QFileInfo before(path);
    const QDateTime modified = before.lastModified();
    const qint64 size = before.size();
    std::future<ProjectFileProblem> check =
        std::async(std::launch::async, [path, password] { return checkProjectFile(path, password, true); });
    options.acceptCopy = [&](const QString& copy) {
        *problem = check.get();
        const QFileInfo after(path);
        if (after.lastModified() != modified || after.size() != size)
            *problem = checkProjectFile(copy, password);
        return *problem == ProjectFileProblem::None;
    };
    CopyOutcome outcome = verifiedCopy(path, workingCopy, options);
    // When the copy ends without asking acceptCopy, the check is still pending and its result goes
    // unused; `problem` then keeps the caller's value.
    if (check.valid())
        check.wait();
    return outcome;
}

QString cannotOpenMessage(const Language& language, const QString& path, ProjectFileProblem problem)
{
    const QString file = QDir::toNativeSeparators(path);
    if (problem == ProjectFileProblem::DigestMismatch)
        return language.caption(TXT(796)) + QLatin1Char('\n') + file;
    // Also the text for any value the switch does not name. NotAProject, for example, gives text
    // 2430, the path and text 2432 on three lines.
    TextId reason = TXT(2433);   // damaged
    switch (problem) {
    case ProjectFileProblem::Unreadable: reason = TXT(2434); break;
    case ProjectFileProblem::Empty: reason = TXT(2431); break;
    case ProjectFileProblem::NotAProject: reason = TXT(2432); break;
    case ProjectFileProblem::CopyFailed: reason = TXT(2435); break;
    default: break;
    }
    return language.caption(TXT(2430)) + QLatin1Char('\n') + file + QLatin1Char('\n') + language.caption(reason);
}

} // namespace core
