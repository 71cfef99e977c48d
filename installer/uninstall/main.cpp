// uninstall: removes what setup installed, driven by the package database beside it.
#include "installer/common/Guarded.h"
#include "installer/common/Launcher.h"
#include "installer/uninstall/TForm1.h"
#include "platform/prompts/QtPrompts.h"
#include "platform/registry/Registry.h"
#include "platform/settings/Settings.h"

#include <QApplication>

// Collects the program's own folder and file, the shell folders and the package password, then
// shows the removal window over services that outlive it. The program file is passed along because
// a first start copies it. If start() cannot open the package, the process returns 1 before a
// window is shown.
int main(int argc, char** argv)
{
    installer::GuardedApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("VornSoft Uninstall Wizard"));
    const platform::Settings settings;
    uninstall::Options options;
    options.packageFolder = QCoreApplication::applicationDirPath();
    options.programFile = QCoreApplication::applicationFilePath();
    options.folders = installer::ShellFolders::fromSystem();
    options.packagePassword = installer::packagePassword(settings);
    installer::ProcessLauncher launcher;
    platform::QtPrompts prompts;
    app.setPrompts(&prompts);
    platform::Registry registry;
    uninstall::TForm1 window(options, launcher, prompts, registry);
    if (!window.start())
        return 1;
    window.show();
    return app.exec();
}
