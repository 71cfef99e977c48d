#include "core/ProjectLifecycle.h"

#include "core/ProjectSchema.h"
#include "core/RecentList.h"
#include "core/TDM1.h"
#include "platform/clock/Clock.h"
#include "platform/prompts/Prompts.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace core {

using platform::Prompts;

QString DosyaAdVer(const QString& path)
{
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : last.left(dot);
}

ProjectLifecycle::ProjectLifecycle(TDM1& dm, Prompts& prompts, platform::Clock& clock, LifecycleView& view)
    : dm_(dm), prompts_(prompts), clock_(clock), view_(view)
{
}

QString ProjectLifecycle::caption(const QString& path) const { return dm_.language.caption(TXT(217)) + path; }

int ProjectLifecycle::asksave()
{
    if (!dm_.state().projectModified || !view_.projectLoaded())
        return 1;
    switch (prompts_.question(dm_.language.caption(TXT(443)), Prompts::Buttons::YesNoCancel, Prompts::Icon::Question,
                              dm_.language.caption(TXT(212)))) {
    case Prompts::Answer::No:
        return 1;
    case Prompts::Answer::Yes:
        // Only a verified save lets the caller go on and discard the working copy.
        return ActSaveExecute() ? 2 : 0;
    default:
        return 0;
    }
}

void ProjectLifecycle::Sistem_Kapat()
{
    dm_.state().projectModified = false;
    view_.clearEditor();
    dm_.disconnectWorkingCopy();
    view_.setProjectLoaded(false);
}

void ProjectLifecycle::closeConnections()
{
    dm_.disconnectWorkingCopy();
    dm_.disconnectCreation();
    dm_.disconnectProjectPreview();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProjectLifecycle::reconnect()
{
    try {
        dm_.connectWorkingCopy();
        dm_.connectProjectPreview();
    } catch (const db::Error& e) {
        prompts_.message(e.message(), Prompts::Icon::Error);
    }
}

void ProjectLifecycle::ActYeniProjeExecute()
{
    if (asksave() == 0)
        return;
    if (YeniProjeYap())
        view_.showHardwareConfiguration();
}

bool ProjectLifecycle::YeniProjeYap()
{
    QString path = prompts_.saveFileName(dm_.language.caption(TXT(552)), QString(), kProjectFilter);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".vrp");
    if (QFileInfo::exists(path) &&
        prompts_.question(dm_.language.caption(TXT(218)), Prompts::Buttons::OkCancel, Prompts::Icon::Question,
                          dm_.language.caption(TXT(212))) != Prompts::Answer::Ok)
        return false;

    ProcessState& state = dm_.state();
    const QString previous = state.projectPath;
    Sistem_Kapat();
    dm_.disconnectProjectPreview();
    view_.showProgress(dm_.language.caption(TXT(219)));
    view_.showFileLocation(path);
    state.projectPath = path;
    state.newProject = true;
    const NewProjectResult result = core::YeniProjeYap(dm_, path, newProjectHooks, clock_.now());
    state.newProject = false;
    if (!result.created) {
        view_.hideProgress();
        state.projectPath = previous;
        view_.showFileLocation(previous);
        prompts_.message(result.error, Prompts::Icon::Error);
        return false;
    }
    view_.setCaption(caption(path));
    state.projectFormatRevision = schema::kFormatRevision;
    view_.selectFirstSubprogram();
    view_.setProjectLoaded(true);
    view_.hideProgress();
    state.noFile = false;
    state.projectModified = false;
    return true;
}

ProjectLifecycle::OpenResult ProjectLifecycle::openFile(const QString& path)
{
    ProcessState& state = dm_.state();
    closeConnections();
    Sistem_Kapat();
    state.projectPath = path;
    CopyOptions options = copyOptions;
    options.makeWritable = true;   // the program edits the working copy
    const CopyOutcome copy = verifiedCopy(path, dm_.product().workingCopyPath(), options);
    if (!copy.ok()) {
        // No project is open now; a later save must not reach the file that failed.
        state.projectPath.clear();
        if (copy.result == CopyResult::DigestMismatch) {
            prompts_.message(dm_.language.caption(TXT(796)), Prompts::Icon::Error);
            return OpenResult::DigestMismatch;
        }
        return OpenResult::CopyFailed;
    }
    try {
        dm_.connectWorkingCopy();
    } catch (const db::Error& e) {
        state.projectPath.clear();
        prompts_.message(e.message(), Prompts::Icon::Error);
        return OpenResult::LoadFailed;
    }
    if (!view_.loadProject()) {
        state.projectPath.clear();
        return OpenResult::LoadFailed;
    }
    state.noFile = false;
    state.projectModified = false;
    view_.showFileLocation(path);
    view_.setCaption(caption(path));
    view_.enterRecent(path);
    return OpenResult::Opened;
}

void ProjectLifecycle::ActProjeAcExecute()
{
    if (asksave() == 0)
        return;
    const QString path = prompts_.openFileName(dm_.language.caption(TXT(553)), QString(), kProjectFilter);
    if (path.isEmpty())
        return;
    openFile(path);
}

void ProjectLifecycle::Sonallanprojeyia1Click()
{
    if (asksave() == 0)
        return;
    ProcessState& state = dm_.state();
    closeConnections();
    try {
        dm_.connectWorkingCopy();
    } catch (const db::Error& e) {
        prompts_.message(e.message(), Prompts::Icon::Error);
        return;
    }
    if (!view_.loadProject())
        return;
    state.projectModified = false;
    // A working copy that belongs to no file is saved through save as.
    state.noFile = state.projectPath.isEmpty();
}

bool ProjectLifecycle::copyToProjectFile(const QString& path)
{
    closeConnections();
    const CopyOutcome copy = verifiedCopy(dm_.product().workingCopyPath(), path, copyOptions);
    if (copy.ok()) {
        prompts_.message(dm_.language.caption(TXT(445)));
        dm_.state().projectModified = false;
    } else {
        prompts_.message(dm_.language.caption(TXT(786)), Prompts::Icon::Error);
    }
    reconnect();
    return copy.ok();
}

bool ProjectLifecycle::ActSaveExecute()
{
    if (!view_.projectLoaded())
        return false;
    ProcessState& state = dm_.state();
    const QDateTime now = clock_.now();
    QString author;
    if (dm_.D1.isOpen() && dm_.D1.hasTable(schema::kProjeData)) {
        db::Query q(dm_.D1, QStringLiteral("SELECT Revizyon, Yazan FROM ProjeData ORDER BY rowid LIMIT 1"));
        q.open();
        if (!q.eof()) {
            author = q.row().asString(QStringLiteral("Yazan"));
            if (state.projectModified) {
                bool numeric = false;
                const int revision = q.row().asString(QStringLiteral("Revizyon")).trimmed().toInt(&numeric);
                dm_.D1.exec(QStringLiteral("UPDATE ProjeData SET SonRevizyonTarih = ?, Revizyon = ? "
                                           "WHERE rowid = (SELECT min(rowid) FROM ProjeData)"),
                            {now, QString::number((numeric ? revision : 0) + 1)});
            }
        }
    }
    if (state.noFile)
        return ActFarkliKaydetExecute();
    if (dm_.s1.isOpen()) {
        // The slot keeps the project's author.
        RecentList(dm_.s1).enter(state.projectPath, author, now, now);
        view_.recentListChanged();
    }
    return copyToProjectFile(state.projectPath);
}

bool ProjectLifecycle::ActFarkliKaydetExecute()
{
    if (!view_.projectLoaded())
        return false;
    ProcessState& state = dm_.state();
    if (state.editingRefused()) {
        prompts_.message(dm_.language.caption(TXT(515)));
        return false;
    }
    QString path = prompts_.saveFileName(dm_.language.caption(TXT(552)), QString(), kProjectFilter);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".vrp");
    state.projectPath = path;
    const bool saved = copyToProjectFile(path);
    view_.showFileLocation(path);
    view_.enterRecent(path);
    view_.setCaption(caption(path));
    state.noFile = false;
    return saved;
}

ProjectLifecycle::ExportSave ProjectLifecycle::exportSaveStep()
{
    ProcessState& state = dm_.state();
    if (state.noFile || state.projectPath.isEmpty())
        return ExportSave::NoFile;
    const QDateTime now = clock_.now();
    if (dm_.s1.isOpen()) {
        QString author;
        if (dm_.D1.isOpen() && dm_.D1.hasTable(schema::kProjeData))
            author = dm_.D1.scalar(QStringLiteral("SELECT Yazan FROM ProjeData ORDER BY rowid LIMIT 1")).toString();
        RecentList(dm_.s1).enter(state.projectPath, author, now, now);
        view_.recentListChanged();
    }
    closeConnections();
    const CopyOutcome copy = verifiedCopy(dm_.product().workingCopyPath(), state.projectPath, copyOptions);
    if (copy.ok())
        state.projectModified = false;
    else
        prompts_.message(dm_.language.caption(TXT(786)), Prompts::Icon::Error);
    reconnect();
    if (copy.ok())
        return ExportSave::Saved;
    return copy.result == CopyResult::DigestMismatch ? ExportSave::DigestMismatch : ExportSave::CopyFailed;
}

} // namespace core
