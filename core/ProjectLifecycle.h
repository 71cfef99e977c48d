#pragma once
// The project commands: new, open, reopen the working copy, save, save as, the save
// question and closing a project. The program only ever edits the working copy; every copy
// between a project file and the working copy is verified by digest.

#include "core/NewProject.h"
#include "core/ProjectFileCheck.h"
#include "core/VerifiedCopy.h"

#include <QString>

namespace platform { class Clock; class Prompts; class Settings; }

namespace core {

class TDM1;

// What the commands ask of the main window and the editor.
class LifecycleView {
public:
    virtual ~LifecycleView() = default;
    virtual bool projectLoaded() const = 0;             // the editor page is enabled
    virtual void setProjectLoaded(bool loaded) = 0;     // pages, properties, upload check
    virtual bool loadProject() = 0;                     // the editor rebuilt from the working copy
    virtual void clearEditor() = 0;                     // every drawing layer and the project tree
    virtual void showFileLocation(const QString& path) = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void recentListChanged() = 0;               // rebuild the start page's list
    virtual void enterRecent(const QString& path) = 0;  // enter the project into the list
    virtual void showProgress(const QString& caption) = 0;
    virtual void hideProgress() = 0;
    virtual void selectFirstSubprogram() = 0;
    virtual void showHardwareConfiguration() = 0;       // modal, after a new project
    // The properties panel reads the project's properties again (after every save).
    virtual void refreshProperties() {}
    // A line for the status log.
    virtual void statusMessage(const QString& text) { (void)text; }
};

// The base name: after the last "/" and before the last dot; empty when the last part of
// the path has no dot.
QString DosyaAdVer(const QString& path);

inline const QString kProjectFilter = QStringLiteral("TALO PLC Files (*.vrp)");

class ProjectLifecycle {
public:
    // `settings` keeps the last folder of the file dialogs; without it they start in the
    // project's folder or the home folder.
    ProjectLifecycle(TDM1& dm, platform::Prompts& prompts, platform::Clock& clock, LifecycleView& view,
                     platform::Settings* settings = nullptr);

    // 1: nothing to save, or No; 0: Cancel, or the save did not verify; 2: saved and verified.
    int asksave();
    void Sistem_Kapat();

    void ActYeniProjeExecute();
    // The dialog, the overwrite question and the creation; true when a project was created.
    bool YeniProjeYap();
    void ActProjeAcExecute();
    // Copies a project file to the working copy and loads it (the open command's steps after
    // its dialog; the recent list and the command line use it too). The file is checked on
    // its way in: a file that is no readable project of this program leaves the working copy
    // as it was and is reported with cannotOpenMessage. No project is open after a failure.
    enum class OpenResult { Opened, CopyFailed, DigestMismatch, LoadFailed, NotAProject };
    OpenResult openFile(const QString& path);
    void Sonallanprojeyia1Click();
    // Closes the project and loads the working copy again, after rows were written to it
    // behind the editor (an import, an upload): the project path, the caption and the file
    // location stay. False, reported, when the working copy cannot be connected or loaded.
    bool reloadWorkingCopy();
    // True when the working copy reached the project file and verified.
    bool ActSaveExecute();
    bool ActFarkliKaydetExecute();
    // The save step of a subprogram export: the recent-list slot as Save enters it, then the
    // verified copy of the working copy to the project file without Save's messages. A copy
    // that fails or does not verify shows 786 as Save does; only a verified copy clears the
    // modified flag. Without a project file (no-file flag) nothing is copied.
    enum class ExportSave { Saved, NoFile, CopyFailed, DigestMismatch };
    ExportSave exportSaveStep();

    // Where the file dialogs of the project's commands start (see FileDialogFolder.h), and
    // the folder of a file the user chose there, kept for the next dialog.
    QString dialogFolder() const;
    void rememberDialogFolder(const QString& chosenFile);

    NewProjectEditorHooks newProjectHooks;
    CopyOptions copyOptions;   // tests inject damaged or refused copies

private:
    void closeConnections();
    void reconnect();
    bool copyToProjectFile(const QString& path);
    QString caption(const QString& path) const;
    void refuseOpen(const QString& path, ProjectFileProblem problem);
    // The editor rebuilt from the working copy; a database error is reported with 607.
    bool loadWorkingCopy();
    // The status log says when the saved file had other names, which keep the previous project.
    void reportOtherLinks(const QString& path, const CopyOutcome& copy);
    // Text 786 and, on a line of its own, what failed.
    void saveFailed(const QString& reason);
    // The recent list of the catalogue; a catalogue that cannot be written is reported.
    void enterRecent(const QString& path);

    TDM1& dm_;
    platform::Prompts& prompts_;
    platform::Clock& clock_;
    LifecycleView& view_;
    platform::Settings* settings_;
};

} // namespace core
