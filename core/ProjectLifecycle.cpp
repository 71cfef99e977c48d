#include "core/ProjectLifecycle.h"

#include "core/FileDialogFolder.h"
#include "core/ProjectSchema.h"
#include "core/RecentList.h"
#include "core/TDM1.h"
#include "platform/clock/Clock.h"
#include "platform/prompts/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace core {

using platform::Prompts;

QString DosyaAdVer(const QString& path)
{
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : last.left(dot);
}

ProjectLifecycle::ProjectLifecycle(TDM1& dm, Prompts& prompts, platform::Clock& clock, LifecycleView& view,
                                   platform::Settings* settings)
    : dm_(dm), prompts_(prompts), clock_(clock), view_(view), settings_(settings)
{
}

// Without a project the caption names none (the window shows the program's name).
QString ProjectLifecycle::caption(const QString& path) const
{
    return path.isEmpty() ? QString() : dm_.language.caption(TXT(217)) + path;
}

QString ProjectLifecycle::dialogFolder() const { return fileDialogFolder(dm_.state().projectPath, settings_); }

void ProjectLifecycle::rememberDialogFolder(const QString& chosenFile) { rememberFileDialogFolder(settings_, chosenFile); }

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
    view_.clearEditor();
    dm_.disconnectWorkingCopy();
    view_.setProjectLoaded(false);
    // The window names no project while none is loaded.
    view_.setCaption(caption(QString()));
    view_.showFileLocation(QString());
    // Cleared only once the project is closed: a close that stops half way keeps the save
    // question of the work in the working copy.
    dm_.state().projectModified = false;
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
    // The dialog does not ask about an existing file: text 218 below does, once.
    QString path = prompts_.saveFileName(dm_.language.caption(TXT(552)), dialogFolder(), kProjectFilter,
                                         Prompts::Overwrite::DontConfirm);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".vrp");
    rememberFileDialogFolder(settings_, path);
    if (QFileInfo::exists(path) &&
        prompts_.question(dm_.language.caption(TXT(218)), Prompts::Buttons::OkCancel, Prompts::Icon::Question,
                          dm_.language.caption(TXT(212))) != Prompts::Answer::Ok)
        return false;

    ProcessState& state = dm_.state();
    Sistem_Kapat();
    dm_.disconnectProjectPreview();
    view_.showProgress(dm_.language.caption(TXT(219)));
    view_.showFileLocation(path);
    state.projectPath = path;
    state.newProject = true;
    const NewProjectResult result = core::YeniProjeYap(dm_, path, newProjectHooks, clock_.now());
    state.newProject = false;
    if (!result.created) {
        // The working copy was already replaced: it belongs to no file now, and a later save
        // must not carry it over the project that was open before.
        view_.hideProgress();
        state.projectPath.clear();
        view_.showFileLocation(QString());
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

void ProjectLifecycle::refuseOpen(const QString& path, ProjectFileProblem problem)
{
    dm_.state().projectPath.clear();
    view_.setCaption(caption(QString()));
    view_.showFileLocation(QString());
    prompts_.message(cannotOpenMessage(dm_.language, path, problem), Prompts::Icon::Error);
}

ProjectLifecycle::OpenResult ProjectLifecycle::openFile(const QString& path)
{
    ProcessState& state = dm_.state();
    closeConnections();
    Sistem_Kapat();
    // No project is open from here until the load succeeds; a later save must not reach a
    // file that failed.
    state.projectPath.clear();
    ProjectFileProblem problem = fileProblem(path);
    if (problem != ProjectFileProblem::None) {
        refuseOpen(path, problem);
        return OpenResult::NotAProject;
    }
    // What a killed save to this file left beside it.
    removeStaleTemporaries(copyTarget(path));
    CopyOptions options = copyOptions;
    options.makeWritable = true;   // the program edits the working copy
    // A journal left beside the old working copy by a crash belongs to it, not to the copy
    // that replaces it: the engine would roll it into the new file.
    options.dropJournals = true;
    // The file is checked before its copy replaces the working copy, so a file that is no
    // project leaves the last work where "reopen the working copy" finds it.
    const QString password = dm_.projectPassword();
    const QString workingCopy = dm_.product().workingCopyPath();
    const CopyOutcome copy = copyCheckedProject(path, workingCopy, password, options, &problem);
    if (!copy.ok()) {
        switch (copy.result) {
        case CopyResult::DigestMismatch:
            refuseOpen(path, ProjectFileProblem::DigestMismatch);
            return OpenResult::DigestMismatch;
        case CopyResult::Refused:
            refuseOpen(path, problem);
            return OpenResult::NotAProject;
        default:
            refuseOpen(path, ProjectFileProblem::CopyFailed);
            return OpenResult::CopyFailed;
        }
    }
    state.projectPath = path;
    try {
        dm_.connectWorkingCopy();
    } catch (const db::Error&) {
        dm_.disconnectWorkingCopy();
        refuseOpen(path, ProjectFileProblem::Damaged);
        return OpenResult::LoadFailed;
    }
    if (!loadWorkingCopy()) {
        state.projectPath.clear();
        view_.setCaption(caption(QString()));
        view_.showFileLocation(QString());
        return OpenResult::LoadFailed;
    }
    state.noFile = false;
    state.projectModified = false;
    view_.showFileLocation(path);
    view_.setCaption(caption(path));
    enterRecent(path);
    return OpenResult::Opened;
}

bool ProjectLifecycle::loadWorkingCopy()
{
    try {
        return view_.loadProject();
    } catch (const db::Error& e) {
        view_.clearEditor();
        view_.setProjectLoaded(false);
        prompts_.message(dm_.language.caption(TXT(607)) + QLatin1Char('\n') + e.message(), Prompts::Icon::Error);
        return false;
    }
}

void ProjectLifecycle::enterRecent(const QString& path)
{
    try {
        view_.enterRecent(path);
    } catch (const db::Error& e) {
        // The project itself is open (or saved); only the list in the catalogue is behind.
        prompts_.message(dm_.language.caption(TXT(2440)) + QLatin1Char('\n') + e.message(), Prompts::Icon::Warning);
    }
}

void ProjectLifecycle::ActProjeAcExecute()
{
    if (asksave() == 0)
        return;
    const QString path = prompts_.openFileName(dm_.language.caption(TXT(553)), dialogFolder(), kProjectFilter);
    if (path.isEmpty())
        return;
    rememberFileDialogFolder(settings_, path);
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
    if (!loadWorkingCopy())
        return;
    state.projectModified = false;
    // A working copy that belongs to no file is saved through save as.
    state.noFile = state.projectPath.isEmpty();
}

bool ProjectLifecycle::reloadWorkingCopy()
{
    const QString path = dm_.state().projectPath;
    Sistem_Kapat();
    try {
        dm_.connectWorkingCopy();
    } catch (const db::Error& e) {
        prompts_.message(e.message(), Prompts::Icon::Error);
        return false;
    }
    if (!loadWorkingCopy())
        return false;
    view_.showFileLocation(path);
    view_.setCaption(caption(path));
    return true;
}

bool ProjectLifecycle::copyToProjectFile(const QString& path)
{
    closeConnections();
    const CopyOutcome copy = verifiedCopy(dm_.product().workingCopyPath(), path, copyOptions);
    if (copy.ok()) {
        reportOtherLinks(path, copy);
        prompts_.message(dm_.language.caption(TXT(445)));
        dm_.state().projectModified = false;
    } else {
        saveFailed(copy.error);
    }
    reconnect();
    // The panel shows what the file now holds (the revision and its date).
    try {
        view_.refreshProperties();
    } catch (const db::Error&) {
        // The panel keeps what it showed; the file is saved or reported as it is.
    }
    return copy.ok();
}

bool ProjectLifecycle::ActSaveExecute()
{
    if (!view_.projectLoaded())
        return false;
    ProcessState& state = dm_.state();
    const QDateTime now = clock_.now();
    QString author;
    try {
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
    } catch (const db::Error& e) {
        // Nothing was copied: the project file is as it was and the work stays modified.
        saveFailed(e.message());
        return false;
    }
    return copyToProjectFile(state.projectPath);
}

void ProjectLifecycle::reportOtherLinks(const QString& path, const CopyOutcome& copy)
{
    if (copy.ok() && copy.otherLinks > 0)
        view_.statusMessage(dm_.language.caption(TXT(5026)).arg(QDir::toNativeSeparators(path)));
}

void ProjectLifecycle::saveFailed(const QString& reason)
{
    QString text = dm_.language.caption(TXT(786));
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    prompts_.message(text, Prompts::Icon::Error);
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
    // Save as asks before it replaces a file: through the dialog, which adds the suffix first.
    QString path = prompts_.saveFileName(dm_.language.caption(TXT(552)), dialogFolder(), kProjectFilter);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".vrp");
    rememberFileDialogFolder(settings_, path);
    state.projectPath = path;
    const bool saved = copyToProjectFile(path);
    view_.showFileLocation(path);
    enterRecent(path);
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
    reportOtherLinks(state.projectPath, copy);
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
