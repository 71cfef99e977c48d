// setup: installs TaloSoft for the user who runs it from the package folder beside it.
#include "installer/common/Guarded.h"
#include "installer/common/Launcher.h"
#include "installer/setup/TForm1.h"
#include "platform/prompts/QtPrompts.h"
#include "platform/registry/Registry.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QApplication>

// Gathers the folders, the elevation flag and the passwords into one options record, builds the
// install window from it and runs the event loop. start() comes before show(), so a package that
// cannot be opened ends the process with exit code 1 and no window appears.
int main(int argc, char** argv)
{
    installer::GuardedApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("VornSoft Setup Wizard"));
    const platform::Settings settings;
    setup::Options options;
    options.packageFolder = QCoreApplication::applicationDirPath();
    options.folders = installer::ShellFolders::fromSystem();
    options.elevated = installer::runsElevated();
    options.packagePassword = installer::packagePassword(settings);
    options.languagePassword = settings.text(QString::fromLatin1(platform::keys::kProjectPassword));
    options.shippedLanguagePassword =
        platform::Settings::defaultValue(QString::fromLatin1(platform::keys::kProjectPassword)).toString();
    // The window keeps references to the launcher, the prompts and the registry, so all three are
    // declared before it and outlive it.
    installer::ProcessLauncher launcher;
    platform::QtPrompts prompts;
    app.setPrompts(&prompts);
    platform::Registry registry;
    setup::TForm1 window(options, launcher, prompts, registry);
    if (!window.start())
        return 1;
    window.show();
    return app.exec();
}
