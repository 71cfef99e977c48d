#pragma once
// A product folder of the benchmarks' own: a temporary TALOSOFT_HOME with the shipped files,
// the settings and the data module connected to its catalogue and language database.

#include "core/ProcessState.h"
#include "core/ProductFolder.h"
#include "core/ShippedData.h"
#include "core/TDM1.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

#include <memory>
#include <stdexcept>

namespace bench {

struct BenchProduct {
    QTemporaryDir dir;
    std::unique_ptr<platform::Settings> settings;
    std::unique_ptr<core::ProductFolder> product;
    core::ProcessState state;
    std::unique_ptr<core::TDM1> dm;

    BenchProduct()
    {
        qputenv("TALOSOFT_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        settings = std::make_unique<platform::Settings>();
        product = std::make_unique<core::ProductFolder>(core::ProductFolder::defaultRoot());
        const core::InstallResult r = core::installShippedData(QStringLiteral(TALO_SHARE_DIR), *product, *settings);
        if (!r.errors.isEmpty())
            throw std::runtime_error(r.errors.join(QLatin1Char('\n')).toStdString());
        dm = std::make_unique<core::TDM1>(*product, *settings, state);
        dm->connectStartup();
    }
};

// One environment of a benchmark program, made once and never freed: its widgets must not
// outlive the application object, which main() destroys before the statics. Its
// temporary folder is removed at exit.
template <typename Environment>
Environment& lastingEnvironment()
{
    static Environment* env = [] {
        auto* e = new Environment;
        e->dir.setAutoRemove(false);
        static const QString path = e->dir.path();
        std::atexit([] { QDir(path).removeRecursively(); });
        return e;
    }();
    return *env;
}

} // namespace bench
