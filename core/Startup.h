#pragma once
// The start-up and the end of the main program: the single-instance check, the settings
// prepared before any window (Proginit), the first show of the main window with the crash
// marker, and the close with the save question.
//
// Crash marker: column crashstatus of the first GenelAyar row of the system catalogue, "1"
// while the program runs and "0" after a clean end; anything else counts as a clean end.
// After an unclean end the first show offers to bring back the working copy and ignores
// the command line.

#include "core/SingleInstance.h"
#include "core/VersionCheck.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform { class Prompts; }

namespace core {

class ProjectLifecycle;
class TDM1;

// What the start-up asks of the main window (and the splash it owns).
class StartupView {
public:
    virtual ~StartupView() = default;
    virtual void repaintSplash() = 0;
    virtual void closeSplash() = 0;
    // The dialogs created once, and the web-service client.
    virtual void createDialogs() = 0;
    // Pages 1, 3 and 4 follow whether a project is loaded.
    virtual void setProjectLoaded(bool loaded) = 0;
    // The help file of the chosen language; empty when there is none.
    virtual void setHelpFile(const QString& path) = 0;
    virtual void formLngInit() = 0;
    virtual void recentListChanged() = 0;
    // The find-results grid and the build-error grid.
    virtual void prepareGrids() = 0;
    // The simulation page's tab, the simulation button and its separator.
    virtual void setSimulationAvailable(bool available) = 0;
    // The editor rebuilt from the connected working copy; false when that failed.
    virtual bool loadProject() = 0;
};

struct StartupEnvironment {
    QString programFolder;                    // empty: the executable's folder
    QString shippedFolder;                    // empty: ProductFolder::defaultShippedFolder()
    SingleInstance::Counter countInstances;   // empty: ProgramAdetVer("talosoft")
    std::function<QString(const QString&)> findExecutable; // empty: a search of the PATH
    NetworkEnvironment network;               // empty parts: the machine's own
    std::optional<QLocale> noticeLocale;      // the short date of the notice; empty: the system's
};

inline const QString kHelpFileNotFound = QStringLiteral("Help file not found");

// The help file of a language in the program folder: "talosoft.html" for 1,
// "talosoft_Eng.html" for 2, empty for any other language. Each topic is an anchor
// "topic-<number>" in it.
QString helpFileName(int language, const QString& programFolder);

// The version lines of the splash and the about box, as rich text: `title`, VerString + " "
// + text 256, text 257 and VerTarihString, each a centred paragraph.
QString versionHtml(TDM1& dm, const QString& title);
inline QString splashHtml(TDM1& dm) { return versionHtml(dm, QStringLiteral("TaloSoft ")); }
inline QString aboutHtml(TDM1& dm) { return versionHtml(dm, QStringLiteral("TALO Soft ")); }

// The process's numbers use "." as decimal separator, whatever the system locale.
void useDecimalPoint();

class Startup {
public:
    // Made first in main(): a relative command-line path is taken from the current
    // directory at this moment. The object lives for the whole run (it holds the lock).
    Startup(TDM1& dm, platform::Prompts& prompts, StartupEnvironment env = {});
    ~Startup();

    // The single-instance check, before anything in the product folder is touched. False:
    // refused with "Program is already running.."; the program ends. The working copy's
    // lock is held from here on until this object is destroyed.
    bool acquireInstance();
    // The program folder becomes the current directory, the shipped files are brought into
    // the product folder and the data module connects the catalogue and the language
    // database. False (after a message) when the program cannot start.
    bool Proginit();

    // The main window's show: the first-show work once (after a granted instance check),
    // then what every show does.
    void FormShow(StartupView& view, ProjectLifecycle& lifecycle, const QString& commandLineProject);
    void firstShow(StartupView& view, ProjectLifecycle& lifecycle, const QString& commandLineProject);
    void everyShow(StartupView& view);

    // The window's close question: false when the user cancelled the save question (the
    // program keeps running); otherwise the marker becomes "0" and the window may close.
    // After a refused instance check nothing is asked or written.
    bool FormCloseQuery(ProjectLifecycle& lifecycle);
    // The start page's Close button: the same, and true means the caller terminates. The
    // window's close question that follows is not asked again.
    bool AdvGlowButton10Click(ProjectLifecycle& lifecycle);

    // The crash marker.
    QString crashStatus();
    void setCrashStatus(const QString& value);

    bool simulationAvailable() const;
    bool internet() const { return internet_; }
    bool recoveryPending() const { return recovery_; }
    bool firstShowPending() const { return firstShowPending_; }
    QString programFolder() const { return programFolder_; }

private:
    // Runs one start-up step; a database error is shown with text 2441 and the start goes on.
    bool guarded(const std::function<void()>& step);
    void chooseHelpFile(StartupView& view);
    void crashMarker(ProjectLifecycle& lifecycle, const QString& commandLineProject);
    void versionCheck();
    bool endRun(ProjectLifecycle& lifecycle);

    TDM1& dm_;
    platform::Prompts& prompts_;
    StartupEnvironment env_;
    QString startFolder_;     // the current directory when the program started
    QString programFolder_;
    std::unique_ptr<SingleInstance> instance_;
    bool granted_ = false;
    bool firstShowPending_ = false;
    bool recovery_ = false;
    bool internet_ = false;
    bool closing_ = false;
};

} // namespace core
