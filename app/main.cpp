// TaloSoft: the PLC programming environment.

#include "app/GuardedApplication.h"
#include "app/TForm1.h"
#include "app/TSplashScreen.h"
#include "core/ProcessState.h"
#include "core/ProductFolder.h"
#include "core/Startup.h"
#include "core/TDM1.h"
#include "platform/prompts/QtPrompts.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"
#include "platform/shm/SharedMemory.h"

#include <QApplication>

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TaloSoft"));

    platform::Settings settings;
    platform::QtPrompts prompts;
    const core::ProductFolder product;
    core::ProcessState state;
    // The data module exists before any window.
    core::TDM1 dm(product, settings, state);
    app.setPrompts(&prompts, &dm.language);
    // Made first: it keeps the folder the program was started from, and holds the working
    // copy's lock for the whole run.
    core::Startup startup(dm, prompts);
    if (!startup.acquireInstance())
        return 0;

    TSplashScreen splash;
    splash.show();
    splash.repaintNow();
    if (!startup.Proginit())
        return 1;
    splash.FormShow(dm);
    QApplication::setApplicationDisplayName(QStringLiteral("TaloSoft PLC Program"));

    TForm1 form(dm, state, settings, prompts);
    prompts.setParent(&form);
    form.attachStartup(&startup, &splash);
    form.show();
    const int code = app.exec();
    // The simulator's block lives from one simulation run to the next, not past the program.
    platform::removeSharedMemory(settings.text(QString::fromLatin1(platform::keys::kSimulatorSharedMemoryName)));
    return code;
}
