// A warm start to the main window with no project, against a bare QMainWindow shown the
// same way: the shipped-data check and the connections of the start (Proginit) on a
// product folder installed before, then the main window made and shown.
//
//   QT_QPA_PLATFORM=offscreen out/bin/bench_app

#include "../BenchProduct.h"
#include "app/TForm1.h"
#include "core/Startup.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QApplication>
#include <QHostAddress>
#include <QMainWindow>

#include <benchmark/benchmark.h>

namespace {

struct StartEnvironment : bench::BenchProduct {
    platform::ScriptedPrompts prompts;
    QTemporaryDir programDir;
    StartEnvironment() { dm.reset(); } // installed once; every start connects anew
};

StartEnvironment& environment() { return bench::lastingEnvironment<StartEnvironment>(); }

void WarmStartToMainWindow(benchmark::State& state)
{
    StartEnvironment& env = environment();
    core::StartupEnvironment se;
    se.programFolder = env.programDir.path();
    se.shippedFolder = QStringLiteral(TALO_SHARE_DIR);
    se.countInstances = [] { return 1; };
    se.findExecutable = [](const QString&) { return QString(); };
    se.network.interfaceUp = [] { return false; };
    se.network.hostAddresses = [] { return QList<QHostAddress>(); };
    const QString folder = QDir::currentPath();
    int keys = 0;
    for (auto _ : state) {
        const int before = db::Database::keyedOpenCount();
        core::ProcessState ps;
        core::TDM1 dm(*env.product, *env.settings, ps);
        core::Startup startup(dm, env.prompts, se);
        if (!startup.Proginit())
            state.SkipWithError("Proginit failed");
        TForm1 form(dm, ps, *env.settings, env.prompts);
        form.show();
        QApplication::processEvents();
        keys = db::Database::keyedOpenCount() - before;
    }
    QDir::setCurrent(folder);
    state.counters["keys_derived"] = keys;
}
BENCHMARK(WarmStartToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BareMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        QMainWindow w;
        w.resize(1000, 700);
        w.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BareMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
