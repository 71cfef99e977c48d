// TaloSoft: the PLC programming environment.

#include "app/TForm1.h"
#include "core/ProcessState.h"
#include "core/ProductFolder.h"
#include "core/ShippedData.h"
#include "core/TDM1.h"
#include "platform/db/Database.h"
#include "platform/prompts/QtPrompts.h"
#include "platform/settings/Settings.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TaloSoft"));
    // Numbers typed by the user and stored constants use "." whatever the system locale.
    QLocale::setDefault(QLocale::c());

    platform::Settings settings;
    platform::QtPrompts prompts;
    const core::ProductFolder product;
    const core::InstallResult installed =
        core::installShippedData(core::ProductFolder::defaultShippedFolder(), product, settings);
    for (const QString& e : installed.errors)
        prompts.message(e, platform::Prompts::Icon::Error);

    core::ProcessState state;
    core::TDM1 dm(product, settings, state);
    try {
        dm.connectStartup();
    } catch (const db::Error& e) {
        prompts.message(e.message(), platform::Prompts::Icon::Error);
        return 1;
    }

    TForm1 form(dm, state, settings, prompts);
    prompts.setParent(&form);
    form.setWindowTitle(QStringLiteral("TaloSoft"));
    form.formLngInit();
    form.dosyalistetara();
    form.show();
    return app.exec();
}
