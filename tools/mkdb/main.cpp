// mkdb: turns the shipped data text files into the keyed database files.
//   mkdb <data folder> <output folder> [<folder of generated files>]
//   mkdb --package <folder of table files> <package database file>
// The files are keyed with the default passwords of the settings; the program re-keys its
// product-folder copies where the settings give other passwords.

#include "mkdb/DataFiles.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--package")) {
        try {
            mkdb::buildPackage(args.at(2), args.at(3),
                               platform::Settings::defaultValue(QString::fromLatin1(platform::keys::kPackagePassword)).toString());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "mkdb: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (args.size() != 3 && args.size() != 4) {
        std::fprintf(stderr, "usage: mkdb <data folder> <output folder> [<folder of generated files>]\n");
        return 2;
    }
    try {
        mkdb::Passwords passwords;
        passwords.catalogue = platform::Settings::defaultValue(QString::fromLatin1(platform::keys::kCataloguePassword)).toString();
        passwords.project = platform::Settings::defaultValue(QString::fromLatin1(platform::keys::kProjectPassword)).toString();
        mkdb::buildAll(args.at(1), args.at(2), passwords, args.size() == 4 ? args.at(3) : QString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
