#include "core/ProjectFileCheck.h"

#include "core/Language.h"
#include "core/ProjectSchema.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <algorithm>

#include <cstdio>
#include <unistd.h>

namespace core {

namespace {

// One object of a file's schema as the engine lists it.
struct SchemaObject {
    QString type, name, table;
    QVariant sql;
};

QList<SchemaObject> schemaObjects(db::Database& d)
{
    db::Query q(d, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"));
    q.open();
    QList<SchemaObject> out;
    for (const db::Row& r : q.rows())
        out.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3)});
    return out;
}

// What an index does, whatever words made it: its table, whether it is unique or partial,
// and its key columns in order with their sort order and collation. Empty when the engine
// does not know the index.
QString indexShape(db::Database& d, const QString& name, const QString& table)
{
    QString shape;
    db::Query list(d, QStringLiteral("PRAGMA index_list(\"%1\")").arg(QString(table).replace(u'"', QStringLiteral("\"\""))));
    list.open();
    for (const db::Row& r : list.rows())
        if (r.value(1).toString() == name)
            shape = QStringLiteral("%1 unique=%2 origin=%3 partial=%4:")
                        .arg(table, r.value(2).toString(), r.value(3).toString(), r.value(4).toString());
    if (shape.isEmpty())
        return shape;
    db::Query columns(d, QStringLiteral("PRAGMA index_xinfo(\"%1\")").arg(QString(name).replace(u'"', QStringLiteral("\"\""))));
    columns.open();
    for (const db::Row& r : columns.rows())
        if (r.value(5).toInt() == 1)   // key columns; the row id follows them in every index
            shape += QStringLiteral(" %1/%2/%3/%4").arg(r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                                                        r.value(4).toString());
    return shape;
}

// The objects the program itself makes besides the project tables: the lookup indexes, the
// layer's AutoInc bookkeeping and its triggers, the engine's own sqlite_sequence. Taken
// from a project made in memory, so they are exactly what a file of this program holds.
const QHash<QString, SchemaObject>& ownObjects()
{
    static const QHash<QString, SchemaObject> objects = [] {
        QHash<QString, SchemaObject> out;
        db::Database reference = db::Database::memory();
        schema::createProjectTables(reference);
        QStringList projectNames;
        for (const schema::TableDef& t : schema::projectTables())
            projectNames << t.name;
        for (SchemaObject o : schemaObjects(reference)) {
            if (o.type == QLatin1String("table") && projectNames.contains(o.name))
                continue;
            // An index is told by what it does: the hardware window makes one of them with
            // other words than the layer does.
            if (o.type == QLatin1String("index"))
                o.sql = indexShape(reference, o.name, o.table);
            out.insert(o.name.toLower(), o);
        }
        return out;
    }();
    return objects;
}

// A project table as the program writes it: the schema's columns, any of them (an older
// file lacks those the upgrades add), in the order the file has them, declared as the
// layer declares them and nothing else.
bool isOwnTable(db::Database& d, const SchemaObject& o, const schema::TableDef& def)
{
    QList<db::Column> columns;
    try {
        db::Query pragma(d, QStringLiteral("PRAGMA table_info(\"%1\")").arg(def.name));
        pragma.open();
        for (const db::Row& r : pragma.rows()) {
            const QString name = r.value(1).toString();
            auto it = std::find_if(def.columns.begin(), def.columns.end(),
                                   [&](const db::Column& c) { return c.name == name; });
            if (it == def.columns.end())
                return false;
            columns.append(*it);
        }
    } catch (const db::Error&) {
        return false;
    }
    return !columns.isEmpty() && o.sql.toString() == db::createTableStatement(def.name, columns);
}

// NotAProject when the file holds an object the program does not make, or lacks what the
// kind of file needs; None otherwise.
ProjectFileProblem schemaProblem(db::Database& d, FileKind kind)
{
    QStringList tables;
    for (const SchemaObject& o : schemaObjects(d)) {
        if (o.type == QLatin1String("table")) {
            const auto def = std::find_if(schema::projectTables().begin(), schema::projectTables().end(),
                                          [&](const schema::TableDef& t) { return t.name == o.name; });
            if (def != schema::projectTables().end()) {
                if (!isOwnTable(d, o, *def))
                    return ProjectFileProblem::NotAProject;
                tables << o.name;
                continue;
            }
        }
        const auto own = ownObjects().constFind(o.name.toLower());
        if (own == ownObjects().constEnd() || own->type != o.type || own->name != o.name || own->table != o.table)
            return ProjectFileProblem::NotAProject;
        const QVariant sql = o.type == QLatin1String("index") ? QVariant(indexShape(d, o.name, o.table)) : o.sql;
        if (own->sql != sql)
            return ProjectFileProblem::NotAProject;
    }
    if (kind == FileKind::Project) {
        for (const schema::TableDef& t : schema::projectTables())
            if (!tables.contains(t.name))
                return ProjectFileProblem::NotAProject;
        return ProjectFileProblem::None;
    }
    // The columns the import reads.
    const QList<QPair<QString, QStringList>> needed = {
        {schema::kKontakLayout, {QStringLiteral("KId"), QStringLiteral("KTipID"), QStringLiteral("Kx"),
                                 QStringLiteral("Ky"), QStringLiteral("KnetNo")}},
        {schema::kKontakParList, {QStringLiteral("KeyKontId"), QStringLiteral("KeyprmtId"), QStringLiteral("Opr"),
                                  QStringLiteral("Adres"), QStringLiteral("Oprid"), QStringLiteral("AdresStr")}},
    };
    for (const auto& [table, columns] : needed) {
        if (!tables.contains(table))
            return ProjectFileProblem::NotAProject;
        for (const QString& c : columns)
            if (!d.hasColumn(table, c))
                return ProjectFileProblem::NotAProject;
    }
    return ProjectFileProblem::None;
}

QByteArray kindArgument(FileKind kind)
{
    return kind == FileKind::Project ? QByteArrayLiteral("--project") : QByteArrayLiteral("--subprogram");
}

ProjectFileProblem problemOfExit(const QProcess& process)
{
    if (process.exitStatus() != QProcess::NormalExit)
        return ProjectFileProblem::Damaged;   // the engine crashed on the file
    const int code = process.exitCode();
    if (code == 0)
        return ProjectFileProblem::None;
    const int problem = code - kCheckExitBase;
    if (problem > int(ProjectFileProblem::None) && problem <= int(ProjectFileProblem::DigestMismatch))
        return ProjectFileProblem(problem);
    return ProjectFileProblem::Damaged;
}

// A checker started ahead of the copy: it waits for the path and the password.
class ChildCheck {
public:
    explicit ChildCheck(FileKind kind)
    {
        process_.setProgram(fileCheckProgram());
        process_.setArguments({QString::fromLatin1(kindArgument(kind))});
        // The checker writes nothing but a usage line; what it might say goes where ours goes.
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QIODevice::ReadWrite);
    }
    ~ChildCheck()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // Gives the checker its file; the check runs from here on.
    void send(const QString& path, const QString& password)
    {
        if (sent_)
            return;
        sent_ = true;
        if (!process_.waitForStarted(kFileCheckTimeoutMs)) {
            // Every file is refused then; say why where a developer looks.
            qWarning("Cannot start the file checker %s: %s", qPrintable(process_.program()),
                     qPrintable(process_.errorString()));
            return;
        }
        process_.write(QFile::encodeName(path) + '\n' + password.toUtf8());
        process_.closeWriteChannel();
    }
    ProjectFileProblem result(int timeoutMs)
    {
        if (!sent_)
            return ProjectFileProblem::Damaged;
        if (!process_.waitForFinished(timeoutMs)) {
            process_.kill();
            process_.waitForFinished(5000);
            return ProjectFileProblem::Damaged;
        }
        return problemOfExit(process_);
    }
    ProjectFileProblem check(const QString& path, const QString& password, int timeoutMs)
    {
        send(path, password);
        return result(timeoutMs);
    }

private:
    QProcess process_;
    bool sent_ = false;
};

} // namespace

ProjectFileProblem fileProblem(const QString& path)
{
    const QFileInfo info(path);
    // A folder, a FIFO or a device is no file: it is not opened at all.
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

ProjectFileProblem checkProjectFile(const QString& path, const QString& password, FileKind kind)
{
    if (const ProjectFileProblem p = fileProblem(path); p != ProjectFileProblem::None)
        return p;
    db::Database d;
    try {
        d = db::Database::openUntouched(path, password);
    } catch (const db::Error& e) {
        // The key opened the file, but pages are missing or broken: a damaged project.
        if (e.cause() == db::Error::Cause::Damaged)
            return ProjectFileProblem::Damaged;
        // Another key, no key at all, or bytes that are no database: not ours to open.
        return ProjectFileProblem::NotAProject;
    }
    try {
        if (const ProjectFileProblem p = schemaProblem(d, kind); p != ProjectFileProblem::None)
            return p;
        // Every page once, without pages read twice through a small cache; the integrity
        // check also finds an index that no longer matches its table.
        d.exec(QStringLiteral("PRAGMA cache_size = -65536"));
        db::Query check(d, QStringLiteral("PRAGMA integrity_check(1)"));
        check.open();
        if (check.recordCount() != 1 || check.rows().front().value(0).toString() != QLatin1String("ok"))
            return ProjectFileProblem::Damaged;
    } catch (const db::Error&) {
        return ProjectFileProblem::Damaged;
    }
    return ProjectFileProblem::None;
}

QString fileCheckProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("talosoft-check"));
}

ProjectFileProblem checkFileInChild(const QString& path, const QString& password, FileKind kind, int timeoutMs)
{
    if (const ProjectFileProblem p = fileProblem(path); p != ProjectFileProblem::None)
        return p;
    ChildCheck child(kind);
    return child.check(QFileInfo(path).absoluteFilePath(), password, timeoutMs);
}

int fileCheckMain(int argc, char** argv)
{
    FileKind kind;
    if (argc == 2 && qstrcmp(argv[1], "--project") == 0)
        kind = FileKind::Project;
    else if (argc == 2 && qstrcmp(argv[1], "--subprogram") == 0)
        kind = FileKind::Subprogram;
    else {
        std::fputs("usage: talosoft-check --project|--subprogram < path, newline, password\n", stderr);
        return 2;
    }
    QByteArray input;
    char buffer[4096];
    for (ssize_t n; (n = ::read(0, buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            return kCheckExitBase + int(ProjectFileProblem::Damaged);
        input.append(buffer, int(n));
    }
    const int newline = input.indexOf('\n');
    if (newline < 0)
        return 2;
    const QString path = QFile::decodeName(input.left(newline));
    const QString password = QString::fromUtf8(input.mid(newline + 1));
    const ProjectFileProblem problem = checkProjectFile(path, password, kind);
    return problem == ProjectFileProblem::None ? 0 : kCheckExitBase + int(problem);
}

CopyOutcome copyCheckedFile(const QString& path, const QString& target, const QString& password, FileKind kind,
                            CopyOptions options, ProjectFileProblem* problem)
{
    *problem = fileProblem(path);
    if (*problem != ProjectFileProblem::None) {
        CopyOutcome refused;
        refused.result = CopyResult::Refused;
        return refused;
    }
    // The checker starts while the bytes are copied and checks the copy while its digest is
    // taken; a copy that does not verify is never looked at again.
    ChildCheck child(kind);
    options.copyWritten = [&](const QString& copy) { child.send(copy, password); };
    options.acceptCopy = [&](const QString& copy) {
        child.send(copy, password);
        *problem = child.result(kFileCheckTimeoutMs);
        return *problem == ProjectFileProblem::None;
    };
    return verifiedCopy(path, target, options);
}

CopyOutcome copyCheckedProject(const QString& path, const QString& workingCopy, const QString& password,
                               CopyOptions options, ProjectFileProblem* problem)
{
    return copyCheckedFile(path, workingCopy, password, FileKind::Project, std::move(options), problem);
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
