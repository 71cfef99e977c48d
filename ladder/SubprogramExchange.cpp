#include "ladder/SubprogramExchange.h"

#include "core/HelpGate.h"
#include "core/ProjectLifecycle.h"
#include "core/ProjectSchema.h"
#include "core/TDM1.h"
#include "ladder/Clipboard.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderGrid.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/prompts/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTreeWidget>

#include <filesystem>
#include <unistd.h>
#include <system_error>

using core::TXT;

namespace ladder {

namespace {

// readSubprogramFile takes the values by their position in this list, 1 for KTipID up to 4 for
// KnetNo, so a change of order has to be made there too.
const QStringList kElementColumns = {QStringLiteral("KId"), QStringLiteral("KTipID"), QStringLiteral("Kx"),
                                     QStringLiteral("Ky"), QStringLiteral("KnetNo")};
const QStringList kParameterColumns = {QStringLiteral("KeyKontId"), QStringLiteral("KeyprmtId"), QStringLiteral("Opr"),
                                       QStringLiteral("Adres"), QStringLiteral("Oprid"), QStringLiteral("AdresStr")};

// The columns of a schema table that the working copy has, in schema order.
QStringList sharedColumns(db::Database& d, const QString& table)
{
    QStringList out;
    for (const QString& c : core::schema::projectTable(table).columnNames())
        if (d.hasColumn(table, c))
            out << c;
    return out;
}

// Copies the rows of one page in rowid order. The same column list serves the SELECT and the
// INSERT, so value i meets mark i, and the target table must have each of these columns. Names are
// put into the SQL as text because they cannot be bound; the values are bound.
void copyRows(db::Database& from, db::Database& to, const QString& table, int keyId)
{
    const QStringList columns = sharedColumns(from, table);
    db::Query rows(from, QStringLiteral("SELECT %1 FROM %2 WHERE KPageNo = ? ORDER BY rowid").arg(columns.join(u','), table));
    rows.open({keyId});
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db::Query insert(to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), marks.join(u',')));
    for (const db::Row& r : rows.rows()) {
        QVariantList values;
        for (int i = 0; i < columns.size(); ++i)
            values << r.value(i);
        insert.exec(values);
    }
}

} // namespace

// Writes the file under a temporary name and renames it at the end, so an earlier file at path
// stays whole until the new one is complete. A failure removes the temporary file and goes on to
// the caller.
void writeSubprogramFile(core::TDM1& dm, int keyId, const QString& path)
{
    const QFileInfo target(path);
    // Placed in the folder of the target, since a rename can replace a file in one step only
    // within one file system.
    QTemporaryFile temporary(target.absoluteDir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".XXXXXX")));
    // After the rename this is the exported file and has to outlive the object; on failure the
    // catch below removes it.
    temporary.setAutoRemove(false);
    if (!temporary.open())
        throw db::Error(temporary.errorString(), path);
    const QString temporaryPath = temporary.fileName();
    temporary.close();
    try {
        dm.createSubprogramFile(temporaryPath);
        {
            db::Transaction tx(dm.dsub);
            for (const QString& table : core::schema::subprogramFileTables())
                copyRows(dm.D1, dm.dsub, table, keyId);
            tx.commit();
        }
        // The connection is closed before the rename, so the file is finished and no longer in use
        // under its old name.
        dm.disconnectSubprogramFile();
        std::error_code error;
        // Replaces an existing target, which QFile::rename would refuse to do.
        std::filesystem::rename(QFile::encodeName(temporaryPath).toStdString(), QFile::encodeName(path).toStdString(), error);
        if (error)
            throw db::Error(QString::fromStdString(error.message()), path);
    } catch (...) {
        // A failed rename arrives here with the connection already closed, so the disconnect has
        // to bear a second call.
        dm.disconnectSubprogramFile();
        QFile::remove(temporaryPath);
        // SQLite keeps its rollback journal beside the database under this name, and a broken
        // write can leave it behind.
        QFile::remove(temporaryPath + QStringLiteral("-journal"));
        throw;
    }
}

namespace {

// The rows of a copy the checker has passed.
SubprogramFileRows readCheckedCopy(core::TDM1& dm, const QString& copy)
{
    dm.connectSubprogramFile(copy);
    db::Query layout(dm.dsub, QStringLiteral("SELECT %1 FROM KontakLayout ORDER BY rowid").arg(kElementColumns.join(u',')));
    layout.open();
    db::Query parameters(dm.dsub,
                         QStringLiteral("SELECT %1 FROM KontakParList ORDER BY rowid").arg(kParameterColumns.join(u',')));
    parameters.open();

    SubprogramFileRows out;
    QHash<int, std::vector<SubprogramFileRows::Parameter>> byElement;
    for (const db::Row& r : parameters.rows())
        byElement[r.asInteger(QStringLiteral("KeyKontId"))].push_back(
            {r.value(1), r.value(2), r.value(3), r.value(4), r.value(5)});
    for (const db::Row& r : layout.rows()) {
        SubprogramFileRows::Element e;
        e.KId = r.asInteger(QStringLiteral("KId"));
        e.KTipID = r.value(1);
        e.Kx = r.value(2);
        e.Ky = r.value(3);
        e.KnetNo = r.value(4);
        // Two rows with one KId both get its parameters, as the rows of the file say.
        e.parameters = byElement.value(e.KId);
        out.elements.push_back(std::move(e));
    }
    return out;
}

// The private folders of imports that a kill stopped: only folders of this user with the
// import's name, never through a link.
void removeStaleImportFolders(const QString& databaseDir)
{
    static const QRegularExpression name(QStringLiteral("^\\.import-[A-Za-z0-9]{6}$"));
    const uint uid = ::getuid();
    for (const QFileInfo& f : QDir(databaseDir).entryInfoList({QStringLiteral(".import-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!f.isSymLink() && f.ownerId() == uid && name.match(f.fileName()).hasMatch())
            QDir(f.absoluteFilePath()).removeRecursively();
}

} // namespace

SubprogramFileRows readSubprogramFile(core::TDM1& dm, const QString& path)
{
    using core::ProjectFileProblem;
    removeStaleImportFolders(dm.product().databaseDir());
    QTemporaryDir folder(QDir(dm.product().databaseDir()).filePath(QStringLiteral(".import-XXXXXX")));
    if (!folder.isValid())
        throw SubprogramFileRefused(ProjectFileProblem::CopyFailed);
    const QString copy = folder.filePath(QStringLiteral("import.vsr"));
    ProjectFileProblem problem = ProjectFileProblem::None;
    const core::CopyOutcome copied =
        core::copyCheckedFile(path, copy, dm.projectPassword(), core::FileKind::Subprogram, {}, &problem);
    if (!copied.ok()) {
        switch (copied.result) {
        case core::CopyResult::Refused: throw SubprogramFileRefused(problem);
        case core::CopyResult::DigestMismatch: throw SubprogramFileRefused(ProjectFileProblem::DigestMismatch);
        default: throw SubprogramFileRefused(ProjectFileProblem::CopyFailed);
        }
    }
    struct Disconnect {
        core::TDM1& dm;
        ~Disconnect() { dm.disconnectSubprogramFile(); }
    } disconnect{dm};
    try {
        return readCheckedCopy(dm, copy);
    } catch (const db::Error&) {
        throw SubprogramFileRefused(ProjectFileProblem::Damaged);
    }
}

// Stores the rows under page keyId and returns the greatest Ky, which is the lowest place on the
// page, or -1 when there are no elements. The KIds of the file are not taken over, so the same
// file can be imported twice without a clash.
int appendSubprogramRows(core::TDM1& dm, int keyId, const SubprogramFileRows& rows)
{
    db::Database& d = dm.D1;
    // The import already holds a transaction on D1 when it calls this, so this one is nested in
    // it.
    db::Transaction tx(d);
    db::Query element(d, QStringLiteral("INSERT INTO KontakLayout (KTipID, Kx, Ky, KnetNo, KPageNo) VALUES (?, ?, ?, ?, ?)"));
    db::Query newKId(d, QStringLiteral("SELECT KId FROM KontakLayout WHERE rowid = ?"));
    db::Query parameter(d, QStringLiteral("INSERT INTO KontakParList (KeyKontId, KeyprmtId, Opr, Adres, Oprid, AdresStr, "
                                          "KPageNo) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    int lowest = -1;
    for (const SubprogramFileRows::Element& e : rows.elements) {
        element.exec({e.KTipID, e.Kx, e.Ky, e.KnetNo, keyId});
        // The INSERT leaves KId to the database; it is read back by rowid because the parameter
        // rows need it as their key.
        newKId.open({d.lastInsertRowId()});
        const int KId = newKId.row().asInteger(QStringLiteral("KId"));
        const bool counted = countsOperands(e.KTipID.toInt());
        for (const SubprogramFileRows::Parameter& p : e.parameters) {
            parameter.exec({KId, p.KeyprmtId, p.Opr, p.Adres, p.Oprid, p.AdresStr, keyId});
            // The usage counter of the operand rises by one per parameter, in the same transaction
            // as the row it counts.
            if (counted)
                dm.usedset(p.Opr.toString(), p.AdresStr.toString(), 1);
        }
        lowest = std::max(lowest, e.Ky.toInt());
    }
    tx.commit();
    return lowest;
}

// ---- Commands ------------------------------------------------------------------------------

SubprogramExchange::SubprogramExchange(core::TDM1& dm, LadderEditor& editor, core::ProjectLifecycle& lifecycle,
                                       platform::Prompts& prompts, core::HelpGate& help)
    : dm_(dm), editor_(editor), lifecycle_(lifecycle), prompts_(prompts), help_(help)
{
}

// Without the hook, an open project database stands for an enabled page.
bool SubprogramExchange::editorPageEnabled() const
{
    return editor_.hooks.editorPageEnabled ? editor_.hooks.editorPageEnabled() : dm_.D1.isOpen();
}

void SubprogramExchange::ACTExportExecute()
{
    if (help_.HelpGoster(1003) || !editorPageEnabled())
        return;
    if (lifecycle_.exportSaveStep() == core::ProjectLifecycle::ExportSave::DigestMismatch)
        return;   // 786 was shown: the project file may now differ from the work
    if (dm_.state().editingRefused()) {
        prompts_.message(dm_.language.caption(TXT(515)));
        return;
    }
    QTreeWidgetItem* node = editor_.TreeView1().currentItem();
    if (!node || !dm_.D1.isOpen())
        return;
    // A label node belongs to its subprogram.
    const QVariant key = dm_.D1.scalar(QStringLiteral("SELECT KeyID FROM Layerlist WHERE Layerindex = ? ORDER BY rowid LIMIT 1"),
                                       {LadderEditor::nodeData(node).index});
    if (!key.isValid())
        return;
    QString path = prompts_.saveFileName(dm_.language.caption(TXT(552)), lifecycle_.dialogFolder(), kSubprogramFilter);
    if (path.isEmpty())
        return;
    lifecycle_.rememberDialogFolder(path);
    if (QFileInfo(path).suffix().isEmpty())
        path += core::schema::kSubprogramExtension;
    try {
        writeSubprogramFile(dm_, key.toInt(), path);
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return;
    }
    prompts_.message(dm_.language.caption(TXT(375)));
}

void SubprogramExchange::reload(bool modified, bool noFile)
{
    // The close and the load clear both flags; the work in the working copy keeps them even
    // when the reload stops half way, so that the next close still asks to save it.
    struct KeepFlags {
        core::ProcessState& state;
        bool modified, noFile;
        ~KeepFlags()
        {
            state.projectModified = modified;
            state.noFile = noFile;
        }
    } keep{dm_.state(), modified, noFile};
    lifecycle_.reloadWorkingCopy();
}

void SubprogramExchange::ACTImportExecute()
{
    if (help_.HelpGoster(1002))
        return;
    if (dm_.state().editingRefused()) {
        prompts_.message(dm_.language.caption(TXT(515)));
        return;
    }
    if (!editor_.ready())
        return;
    const QString path = prompts_.openFileName(dm_.language.caption(TXT(553)), lifecycle_.dialogFolder(), kSubprogramFilter);
    if (path.isEmpty())
        return;
    lifecycle_.rememberDialogFolder(path);
    SubprogramFileRows rows;
    try {
        rows = readSubprogramFile(dm_, path);
    } catch (const SubprogramFileRefused& refused) {
        prompts_.message(core::cannotOpenMessage(dm_.language, path, refused.problem), platform::Prompts::Icon::Error);
        return;
    }

    core::ProcessState& state = dm_.state();
    const bool modified = state.projectModified;
    const bool noFile = state.noFile;
    try {
        db::Transaction tx(dm_.D1);
        const int index = editor_.Layerekle();
        if (index < 0)
            return;   // no name: nothing added
        const int keyId = editor_.canvas().layer(index)->keyId();
        const int lowest = appendSubprogramRows(dm_, keyId, rows);
        if (lowest >= 0)
            dm_.D1.exec(QStringLiteral("UPDATE ProjeData SET NetBoy = ? WHERE rowid = (SELECT min(rowid) FROM ProjeData) "
                                       "AND coalesce(NetBoy, 0) < ?"),
                        {lowest + RowPitch, lowest + RowPitch});
        tx.commit();
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        // Nothing was added; the view is rebuilt from the rows as they are.
        reload(modified, noFile);
        return;
    }
    // The new subprogram lives only in the working copy.
    state.projectModified = true;
    reload(true, noFile);
    prompts_.message(dm_.language.caption(TXT(376)));
}

} // namespace ladder
