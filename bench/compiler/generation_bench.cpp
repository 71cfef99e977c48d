// Generating the C program of a project of 100, 1,000 and 5,000 networks through the build
// driver (a simulator build whose script is stopped at once: the toolchain is not timed).
// Each network is one row: two contacts driving a coil (a set beyond 1,024 networks). The figure per network should not
// grow with the project.
//
//   QT_QPA_PLATFORM=offscreen out/bin/bench_compiler --benchmark_filter=Generate

#include "../BenchProduct.h"
#include "compiler/BuildDriver.h"
#include "core/NewProject.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

struct GenerationProject {
    bench::BenchProduct product;
    platform::ScriptedPrompts prompts;

    explicit GenerationProject(int networks)
    {
        const core::NewProjectResult r =
            core::YeniProjeYap(*product.dm, product.dir.filePath(QStringLiteral("bench.vrp")));
        if (!r.created)
            throw std::runtime_error(r.error.toStdString());
        core::TDM1& dm = *product.dm;
        db::Transaction t(dm.D1);
        auto element = [&](int kid, int c, int k, const char* area, int oprid, int address) {
            const int KId = dm.YeniKyt(r.firstKeyId, 0, kid, 32 + 72 * c, 18 + 102 * k);
            const int prm = dm.D1.scalar(QStringLiteral("SELECT MAX(KeyprmtId) FROM KontakParList WHERE KeyKontId = ?"), {KId}).toInt();
            dm.DBParUpdate(KId, prm, QString::number(address), QString::fromLatin1(area), oprid);
        };
        // Coils on QP, each bit once (1,024 networks); beyond them sets of MB bits, which may
        // be set again and again.
        for (int n = 0; n < networks; ++n) {
            element(2, 0, n, "IP", 4, n % 1024);
            element(2, 1, n, "MB", 5, (n * 7) % 1024);
            if (n < 1024)
                element(26, 2, n, "QP", 3, n);
            else
                element(6, 2, n, "MB", 5, n % 1024);
        }
        t.commit();
    }
};

GenerationProject& project(int networks)
{
    static std::map<int, GenerationProject*> made; // kept until exit, after main's statics
    auto& p = made[networks];
    if (!p)
        p = new GenerationProject(networks);
    return *p;
}

void Generate(benchmark::State& state)
{
    const int networks = int(state.range(0));
    GenerationProject& p = project(networks);
    compiler::BuildSetup setup;
    setup.revision = compiler::kSimulatorRevision;
    setup.productFolder = p.product.product->root();
    setup.programFolder = p.product.dir.path();
    setup.scriptTimeoutMs = 1;
    qint64 ms = 0;
    int lines = 0;
    for (auto _ : state) {
        compiler::BuildDriver driver(p.product.dm->D1, p.product.dm->s1, p.product.dm->language, p.prompts);
        const compiler::BuildOutcome out = driver.maincompiler(1, setup);
        if (!driver.errors().empty() || out.programText.isEmpty()) {
            state.SkipWithError("the project does not translate");
            return;
        }
        ms += out.generationMs;
        lines = int(out.programText.size());
        state.SetIterationTime(double(out.generationMs) / 1000.0);
    }
    state.counters["ms_per_network"] = double(ms) / double(state.iterations()) / networks;
    state.counters["lines"] = lines;
}
BENCHMARK(Generate)->Arg(100)->Arg(1000)->Arg(5000)->ArgName("networks")->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
