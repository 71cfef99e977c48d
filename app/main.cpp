// TaloSoft: the PLC programming environment.

#include "core/ProductFolder.h"
#include "core/ShippedData.h"
#include "platform/db/Database.h"
#include "platform/prompts/QtPrompts.h"
#include "platform/settings/Settings.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>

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

    QString version = QStringLiteral("TaloSoft");
    try {
        db::Database catalogue = db::Database::open(product.cataloguePath(),
                                                    core::passwordFor(core::KeyKind::Catalogue, settings));
        const QVariant v = catalogue.scalar(QStringLiteral("SELECT VerString FROM GenelAyar ORDER BY rowid LIMIT 1"));
        if (!v.toString().isEmpty())
            version += QStringLiteral(" ") + v.toString();
    } catch (const db::Error& e) {
        prompts.message(e.message(), platform::Prompts::Icon::Error);
        return 1;
    }

    QMainWindow window;
    window.setObjectName(QStringLiteral("Form1"));
    window.setWindowTitle(version);
    auto* label = new QLabel(version, &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(800, 600);
    window.show();
    return app.exec();
}
