/*
 * Carries one run of the program from its start to its end. The caller takes the instance lock
 * with acquireInstance, lets Proginit bring the product folder up to date and connect the
 * databases, then passes show events to FormShow and close requests to the two closing methods. A
 * marker in the first row of ABST_GenelAyar ties the ends together: the first show sets it, a
 * clean end clears it, and finding it still set leads to the recovery offer. Database errors on
 * the way mostly become messages, so that a bad file costs one step and not the whole start.
 */
#include "core/Startup.h"

#include "core/ProjectLifecycle.h"
#include "core/ShippedData.h"
#include "core/TDM1.h"
#include "platform/prompts/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <clocale>

namespace core {

using platform::Prompts;

namespace {

// Column and values of the run marker: "1" from the first show until endRun writes "0".
const QString kCrashStatus = QStringLiteral("crashstatus");
const QString kRunning = QStringLiteral("1");
const QString kCleanEnd = QStringLiteral("0");

// The text is escaped, so characters such as an ampersand in a caption or title show as typed and
// cannot break the markup around them.
QString paragraph(const QString& text)
{
    return QStringLiteral("<P align=\"center\">") + text.toHtmlEscaped() + QStringLiteral("</P>");
}

} // namespace

// Gives an empty string for a language other than 1 or 2; chooseHelpFile treats that like a file
// that is not there.
QString helpFileName(int language, const QString& programFolder)
{
    QString name;
    if (language == 1)
        name = QStringLiteral("talosoft.html");
    else if (language == 2)
        name = QStringLiteral("talosoft_Eng.html");
    else
        return {};
    return QDir(programFolder).absoluteFilePath(name);
}

// With the table closed or empty, version and date stay blank but all four paragraphs are still
// produced.
QString versionHtml(TDM1& dm, const QString& title)
{
    QString version, date;
    db::Table& g = dm.ABST_GenelAyar;
    if (g.isOpen()) {
        g.refresh();
        g.first();
        if (!g.eof()) {
            version = g.asString(QStringLiteral("VerString"));
            date = g.asString(QStringLiteral("VerTarihString"));
        }
    }
    return paragraph(title) + paragraph(version + QLatin1Char(' ') + dm.language.caption(TXT(256))) +
           paragraph(dm.language.caption(TXT(257))) + paragraph(date);
}

// Covers both Qt's default locale and the C library's number functions. On Unix the Qt application
// object adopts the user's locale, where strtod may expect "1,5" and stop reading "1.5" at the
// point, so this has to run after that object exists.
void useDecimalPoint()
{
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, "C");
}

Startup::Startup(TDM1& dm, Prompts& prompts, StartupEnvironment env)
    : dm_(dm), prompts_(prompts), env_(std::move(env))
{
    // Taken here because Proginit later changes the current directory; crashMarker needs the
    // original one to resolve a relative project path.
    startFolder_ = QDir::currentPath();
    programFolder_ = env_.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : env_.programFolder;
    if (env_.shippedFolder.isEmpty())
        env_.shippedFolder = ProductFolder::defaultShippedFolder();
    if (!env_.findExecutable)
        env_.findExecutable = [](const QString& name) { return QStandardPaths::findExecutable(name); };
}

Startup::~Startup() = default;

bool Startup::acquireInstance()
{
    if (!instance_)
        instance_ = std::make_unique<SingleInstance>(workingCopyLockPath(dm_.product().workingCopyPath()),
                                                     env_.countInstances);
    // The result also arms the first show and lets endRun touch the marker, so FormShow skips the
    // whole first-show sequence unless this has succeeded.
    granted_ = instance_->acquire(prompts_);
    firstShowPending_ = granted_;
    return granted_;
}

bool Startup::Proginit()
{
    useDecimalPoint();
    QDir::setCurrent(programFolder_);
    dm_.product().ensure();
    // Runs before connectStartup so that files are copied or replaced before they are connected.
    // The result has to stay alive across that call: its checked list keeps databases open whose
    // handles the new connections share, which saves deriving the key again.
    const InstallResult installed = installShippedData(env_.shippedFolder, dm_.product(), dm_.settings());
    for (const QString& e : installed.errors)
        prompts_.message(e, Prompts::Icon::Error);
    bool connected = true;
    try {
        dm_.connectStartup();
    } catch (const db::Error& e) {
        connected = false;
        prompts_.message(e.message(), Prompts::Icon::Error);
    }
    // With the language connected the notices speak it; without, they give the facts.
    auto notice = [this](TextId id, const QString& detail, Prompts::Icon icon) {
        const QString caption = dm_.language.caption(id);
        prompts_.message(caption.isEmpty() ? detail : caption + QLatin1Char('\n') + detail, icon);
    };
    for (const auto& [file, problem] : installed.damagedShipped)
        notice(TXT(2443), problem, Prompts::Icon::Error);
    for (const auto& [file, aside] : installed.setAside)
        notice(TXT(2442), QDir::toNativeSeparators(QDir(dm_.product().databaseDir()).filePath(file)) + QStringLiteral("\n→ ") +
                         QDir::toNativeSeparators(aside), Prompts::Icon::Warning);
    if (connected && !dm_.plcListProblem.isEmpty())
        notice(TXT(2444), dm_.plcListProblem, Prompts::Icon::Warning);
    // Only a failed connection makes the start fail; install errors and damaged files have been
    // reported but do not count.
    return connected;
}

// An unreadable, closed or empty table gives an empty string, which crashMarker takes as a clean
// last run.
QString Startup::crashStatus()
{
    db::Table& g = dm_.ABST_GenelAyar;
    if (!g.isOpen())
        return {};
    try {
        g.refresh();
        g.first();
        return g.eof() ? QString() : g.asString(kCrashStatus);
    } catch (const db::Error&) {
        return {};
    }
}

void Startup::setCrashStatus(const QString& value)
{
    db::Table& g = dm_.ABST_GenelAyar;
    if (!g.isOpen())
        return;
    try {
        g.refresh();
        g.first();
        if (g.eof())
            return;
        g.edit();
        g.setValue(kCrashStatus, value);
        g.post();
    } catch (const db::Error&) {
        // A catalogue that cannot be written keeps its marker: at worst the next start
        // offers the recovery once too often.
        if (g.state() != db::Table::State::Browse)
            g.cancel();
    }
}

// A gcc in the product's comp_sim folder is enough; the search for an installed one runs only when
// that is absent.
bool Startup::simulationAvailable() const
{
    return QFileInfo(dm_.product().compSimDir() + QStringLiteral("/gcc")).isFile() ||
           !env_.findExecutable(QStringLiteral("gcc")).isEmpty();
}

void Startup::FormShow(StartupView& view, ProjectLifecycle& lifecycle, const QString& commandLineProject)
{
    if (firstShowPending_)
        firstShow(view, lifecycle, commandLineProject);
    everyShow(view);
}

void Startup::firstShow(StartupView& view, ProjectLifecycle& lifecycle, const QString& commandLineProject)
{
    if (!firstShowPending_)
        return;
    view.repaintSplash();
    view.createDialogs();
    useDecimalPoint();
    view.setProjectLoaded(false);
    chooseHelpFile(view);
    view.formLngInit();
    // Cleared before the steps that can put up messages, so that a further show event does not
    // start this sequence again.
    firstShowPending_ = false;
    dm_.state().noFile = false;
    recovery_ = false;
    // Each step has its own guard, so an error in the marker does not cost the recent list or the
    // version check.
    guarded([&] { crashMarker(lifecycle, commandLineProject); });
    guarded([&] { view.recentListChanged(); });
    view.repaintSplash();
    guarded([&] { versionCheck(); });
    view.prepareGrids();
    view.setSimulationAvailable(simulationAvailable());
}

// Catches db::Error only; any other exception passes through to the caller.
bool Startup::guarded(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const db::Error& e) {
        // A database file of the product folder that cannot be read or written: the step
        // is left out and the program goes on.
        prompts_.message(dm_.language.caption(TXT(2441)) + QLatin1Char('\n') + e.message(), Prompts::Icon::Error);
        return false;
    }
}

void Startup::chooseHelpFile(StartupView& view)
{
    const QString file = helpFileName(dm_.language.current(), programFolder_);
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        view.setHelpFile(file);
        return;
    }
    view.setHelpFile(QString());
    prompts_.message(kHelpFileNotFound + QLatin1Char('\n') + file, Prompts::Icon::Warning);
}

void Startup::crashMarker(ProjectLifecycle& lifecycle, const QString& commandLineProject)
{
    if (crashStatus() != kRunning) {
        // Set before the project is opened, so a crash while opening it is noticed at the next
        // start.
        setCrashStatus(kRunning);
        // A relative path names a file of the folder the program was started in, not of the
        // program folder that is the current directory now.
        // A file that is not there is passed over silently; one that is there but cannot be
        // opened is reported by the open.
        const QString project = commandLineProject.isEmpty() ? QString() : QDir(startFolder_).absoluteFilePath(commandLineProject);
        if (!project.isEmpty() && QFileInfo::exists(project))
            lifecycle.openFile(project);
        return;
    }
    // The last run did not end cleanly: the command line is not looked at, and the marker
    // stays "1" until a clean end.
    if (prompts_.question(dm_.language.caption(TXT(565)), Prompts::Buttons::YesNo, Prompts::Icon::Question,
                          dm_.language.caption(TXT(212))) != Prompts::Answer::Yes)
        return;
    // recovery_ is set only once the working copy is connected; everyShow does the loading later.
    // On failure the connection is dropped and the program starts without a project.
    try {
        dm_.connectWorkingCopy();
        recovery_ = true;
    } catch (const db::Error&) {
        dm_.disconnectWorkingCopy();
    }
}

void Startup::versionCheck()
{
    VersionCheck check(dm_.settings(), env_.network);
    internet_ = check.JL_VerifyInternetConnection();
    if (!internet_)
        return;
    // Stays 0 when the table is closed or empty, and the check is still made with that number.
    qint64 verNo = 0;
    db::Table& g = dm_.ABST_GenelAyar;
    if (g.isOpen()) {
        g.refresh();
        g.first();
        if (!g.eof())
            verNo = g.asInteger(QStringLiteral("VerNo"));
    }
    const QString notice = check.WEB_ProgVerCheck(verNo, dm_.language, env_.noticeLocale.value_or(QLocale::system()));
    if (!notice.isEmpty())
        prompts_.message(notice);
}

void Startup::everyShow(StartupView& view)
{
    view.closeSplash();
    if (!recovery_)
        return;
    // Reset before loading, so a load that fails is not tried again at the next show.
    recovery_ = false;
    // A project brought back this way has no file: Save goes through Save As.
    bool loaded = false;
    guarded([&] { loaded = view.loadProject(); });
    if (loaded) {
        dm_.state().noFile = true;
        dm_.state().projectModified = true;
    }
}

bool Startup::endRun(ProjectLifecycle& lifecycle)
{
    // A refused second start ends without touching the marker of the running one.
    if (!granted_)
        return true;
    // A 0 from asksave keeps the program running, and the marker stays "1" because the run goes
    // on.
    if (lifecycle.asksave() == 0)
        return false;
    setCrashStatus(kCleanEnd);
    // Handles pending events but holds back clicks and keys, so the user cannot start anything new
    // after the marker was cleared.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

bool Startup::FormCloseQuery(ProjectLifecycle& lifecycle)
{
    if (closing_)
        return true;
    return endRun(lifecycle);
}

bool Startup::AdvGlowButton10Click(ProjectLifecycle& lifecycle)
{
    if (closing_)
        return true;
    // Remembered so that a FormCloseQuery following this click agrees at once instead of asking
    // about saving a second time. A refused end leaves it false, and the next attempt asks again.
    closing_ = endRun(lifecycle);
    return closing_;
}

} // namespace core
