// Pakmaker: the installation package editor, run from the package folder.
//   Pakmaker                     the editor window
//   Pakmaker --fill <folder>     fills the file and folder rows of <folder>/Davazov.vpk from
//                                what lies in <folder> (the build's staging step)
#include "installer/common/Guarded.h"
#include "installer/common/PackageDatabase.h"
#include "installer/pakmaker/PackageEditor.h"
#include "installer/pakmaker/TForm1.h"
#include "platform/prompts/QtPrompts.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--fill") {
        QCoreApplication app(argc, argv);
        try {
            // The build keys the package with the setting's default, whatever a local settings file says.
            pakmaker::stagePackage(QString::fromLocal8Bit(argv[2]),
                                   platform::Settings::defaultValue(QString::fromLatin1(platform::keys::kPackagePassword)).toString());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Pakmaker: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    installer::GuardedApplication app(argc, argv);
    const QString editorFolder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(editorFolder);
    platform::QtPrompts prompts;
    pakmaker::TForm1 window(editorFolder, installer::packagePassword(), prompts);
    prompts.setParent(&window);
    app.setPrompts(&prompts);
    window.show();
    return app.exec();
}
