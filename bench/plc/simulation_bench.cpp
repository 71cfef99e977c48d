// Figures of the simulation with a running simulator (a real simulator build of a new
// project, host gcc), a 17-module rack, 100 watch rows and 200 visible ladder boxes:
//  - one page refresh, against reading and formatting the same values straight from the
//    block;
//  - one ladder refresh, against the same for its 200 boxes;
//  - the process's CPU time over 10 s of each loop running (counter "cpu_percent").

#include "../BenchProduct.h"
#include "compiler/BuildDriver.h"
#include "core/NewProject.h"
#include "core/OperandAreas.h"
#include "ladder/LadderShapes.h"
#include "plc/OperandValues.h"
#include "plc/SimLadder.h"
#include "plc/SimulationRun.h"
#include "plc/TCPU73.h"
#include "plc/TDM3.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/settings/SettingKeys.h"
#include "platform/shm/SharedMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QLabel>
#include <QSlider>
#include <QTableWidget>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

namespace {

// Measures how long the simulation page and the ladder take to refresh from a running simulator,
// and how much CPU their timer loops use. Environment creates a project, fills its tables, builds
// the simulator, sets up page and canvas, and starts the run. On the way it records each list of
// operands as area and element pairs, which the floor benchmarks read straight from the shared
// block. The refresh benchmarks call the refresh functions directly with the page timer stopped;
// the CPU benchmarks install a hook and let the timer call it inside an event loop.
struct Read { int area, element; };

// Deriving from BenchProduct means the project, settings and data module exist before the members
// below and outlive them. The constructor's order matters: tables before the build, the build
// before the run, and the operand lists before the start.
struct Environment : bench::BenchProduct {
    platform::ScriptedPrompts prompts;
    std::unique_ptr<plc::SimulationRun> run;
    std::unique_ptr<QWidget> page;
    plc::TDM3* dm3 = nullptr;
    std::unique_ptr<canvas::DrawingCanvas> canvas;
    std::vector<Read> pageReads, ladderReads;
    bool ok = false;

    Environment()
    {
        // The process id keeps two benchmark processes running at once from using the same block
        // name.
        const QString name = QStringLiteral("/talo_bench_sim_%1").arg(QCoreApplication::applicationPid());
        settings->setValue(QString::fromLatin1(platform::keys::kSimulatorSharedMemoryName), name);
        if (!core::YeniProjeYap(*dm, dir.filePath(QStringLiteral("p/Bench.vrp"))).created)
            throw std::runtime_error("no project");
        // CPU PX-73R, then 16 modules: every fourth a 4AI/2AO analog module with its rows.
        dm->D1.exec(QStringLiteral("DELETE FROM MODULLER"));
        dm->D1.insert(QStringLiteral("MODULLER"), {QStringLiteral("MODULID"), QStringLiteral("SLOTNO")}, {101, 0});
        // Slots 4, 8, 12 and 16 become analog; the other twelve get module id 5. With slot 0 that
        // makes 17 modules. Each analog slot has six addresses from 100 + 6 * s, so slot 4 takes
        // 124 to 129 and slot 8 takes 148 to 153, with no overlap.
        for (int s = 1; s <= 16; ++s) {
            const bool analog = s % 4 == 0;
            dm->D1.insert(QStringLiteral("MODULLER"), {QStringLiteral("MODULID"), QStringLiteral("SLOTNO")}, {analog ? 20 : 5, s});
            if (analog)
                for (int c = 0; c < 6; ++c)
                    dm->D1.insert(QStringLiteral("OPRDESCLISTE"),
                                  {QStringLiteral("CPUMODEL"), QStringLiteral("OPR"), QStringLiteral("ADRES"), QStringLiteral("USED"),
                                   QStringLiteral("MODULIDSRT"), QStringLiteral("OPRTIPID")},
                                  {QStringLiteral("2"), QStringLiteral("MI"), 100 + 6 * s + c, s, QStringLiteral("5%1").arg(c), 1});
        }
        // 100 watch rows over the areas.
        const int areas[] = {1, 2, 3, 4, 5, 6, 9, 11};
        // Row i watches element i of area areas[i % 8]: row 10 is area 3, element 10. The page
        // list below repeats this formula, so the two must change together.
        for (int i = 0; i < 100; ++i)
            dm->D1.insert(QStringLiteral("WATCHOPRS"), {QStringLiteral("WATCHID"), QStringLiteral("OPRKEY"), QStringLiteral("ADRES")},
                          {1, areas[i % 8], i});

        compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
        compiler::BuildSetup setup;
        setup.revision = 777;
        setup.productFolder = product->root();
        setup.programFolder = QCoreApplication::applicationDirPath();
        if (driver.maincompiler(1, setup).result != 1)
            throw std::runtime_error("the simulator build failed");

        run = std::make_unique<plc::SimulationRun>(state, dm->language, prompts, *settings, product->compSimDir());
        // The simulator was built above, so this hook builds nothing and just answers 1, the
        // result checked for there.
        run->hooks.build = [] { return 1; };
        page = std::make_unique<QWidget>();
        page->resize(1400, 700);
        dm3 = new plc::TDM3(*dm, *run, prompts, page.get());
        page->show();
        dm3->enterPage();

        // 200 one-box elements in the band: most on MI, some on the blink bits and the clock.
        canvas = std::make_unique<canvas::DrawingCanvas>();
        canvas->setPageSize(720, 2000);
        canvas->resize(760, 720);
        canvas->show();
        canvas::Layer* layer = canvas->addLayer();
        // The new layer is the last one, hence the index; it has to be active because the elements
        // go there.
        canvas->setActiveLayer(canvas->layerCount() - 1);
        for (int i = 0; i < 200; ++i) {
            auto* e = new ladder::TSCDKontakShort;
            e->KTipID = i % 3 == 0 ? 2 : 8;
            // Ten columns 70 pixels apart and twenty rows 34 apart. Elements are 100 high, so rows
            // overlap, which keeps all 200 near the top: the last one spans 640 to 710 across and
            // 648 to 748 down.
            e->setBounds(10 + 70 * (i % 10), 2 + 34 * (i / 10), 80 + 70 * (i % 10), 102 + 34 * (i / 10));
            e->setParSayisi(1);
            ladder::TKontakParametre& b = e->box(0);
            // Of every twenty elements one reads SB, one reads SI 7 and eighteen read MI at their
            // own index. The SB address cycles through 2, 4 and 3 for i = 0, 20 and 40.
            if (i % 20 == 0) {
                b.Opr = "SB";
                b.Oprid = 6;
                b.AdresStr = QString::number(2 + i % 3);
            } else if (i % 20 == 1) {
                b.Opr = "SI";
                b.Oprid = 9;
                b.AdresStr = QStringLiteral("7");
            } else {
                b.Opr = "MI";
                b.Oprid = 1;
                b.AdresStr = QString::number(i);
            }
            // Recorded from the box itself, so the floor reads the same 200 operands that the
            // canvas shows.
            ladderReads.push_back({b.Oprid, b.AdresStr.str().toInt()});
            layer->addShape(e);
        }
        // The page's reads, in the refresh's order.
        for (plc::TCPU73* p : dm3->panels()) {
            // The colour tells the two kinds of LED apart: lime ones are read from area 4, the
            // others from area 3, with the tag as the element.
            for (plc::LedButton* b : p->findChildren<plc::LedButton*>())
                pageReads.push_back({b->onColour() == plc::kLime ? 4 : 3, plc::tagOf(b)});
            // A tag packs area and element: below 2000 it is an element of area 9, from 2000 on an
            // element of area 1. Tag 5 gives area 9, element 5; tag 2124 gives area 1, element
            // 124.
            for (QSlider* s : p->findChildren<QSlider*>())
                pageReads.push_back({plc::tagOf(s) < 2000 ? 9 : 1, plc::tagOf(s) % 2000});
            // Value labels are recognised by their present text, so this must run before a refresh
            // replaces the 00000; such a label would then be left out of the list.
            for (QLabel* l : p->findChildren<QLabel*>())
                if (l->text().startsWith(QLatin1String("AI :")) || l->text() == QLatin1String("00000"))
                    pageReads.push_back({plc::tagOf(l) < 2000 ? 9 : 1, plc::tagOf(l) % 2000});
        }
        for (int i = 0; i < 100; ++i)
            pageReads.push_back({areas[i % 8], i});
        ok = run->start(plc::SimulationRun::Loop::Page);
        if (!ok)
            throw std::runtime_error("the simulator did not start");
        run->pageTimer().stop();   // the benchmarks call the refreshes themselves
        platform::removeSharedMemory(name);   // both sides keep their mappings
    }
};

Environment& env() { return bench::lastingEnvironment<Environment>(); }

// Reading and formatting the values straight from the block.
void floor(benchmark::State& state, const std::vector<Read>& reads)
{
    Environment& e = env();
    const unsigned char* block = e.run->block().data();
    // One iteration goes through the whole list, which makes its time comparable with one complete
    // refresh.
    for (auto _ : state)
        for (const Read& r : reads) {
            // The result is used without a check, so the lists may hold only area ids that the
            // table knows.
            const core::OperandArea* a = core::operandAreaById(r.area);
            // An element lies at the area's base plus its index times the element size; with a
            // base of 100 and a size of 2, element 5 would start at byte 110.
            QString t = plc::valueText(r.area, reinterpret_cast<const char*>(block) + a->base + r.element * a->size);
            benchmark::DoNotOptimize(t);
        }
    state.counters["reads"] = double(reads.size());
}

void BM_PageRefresh(benchmark::State& state)
{
    Environment& e = env();
    for (auto _ : state)
        e.dm3->PLCLinkTazele_window3();
    state.counters["reads"] = double(e.pageReads.size());
}
void BM_PageRefreshFloor(benchmark::State& state) { floor(state, env().pageReads); }

void BM_LadderRefresh(benchmark::State& state)
{
    Environment& e = env();
    plc::LadderLinkHooks h;
    // The ladder refresh asks for its values through this hook, which passes the request on to the
    // running simulation.
    h.value = [&e](int area, int element) { return e.run->SimDegerVer(area, element); };
    for (auto _ : state)
        plc::PLCLinkTazele_window3(*e.canvas, true, h);
    state.counters["reads"] = double(e.ladderReads.size());
}
void BM_LadderRefreshFloor(benchmark::State& state) { floor(state, env().ladderReads); }

// User and system time of all threads in this process, in seconds. Child processes are not
// included.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Ten seconds of a running loop with the event loop as the program runs it.
void cpuOver10s(benchmark::State& state, QTimer& timer)
{
    for (auto _ : state) {
        const double before = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        // The timer fires only while the event loop below runs, so the caller must have set its
        // refresh hook by now.
        timer.start();
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        timer.stop();
        // CPU seconds over wall seconds: 0.5 s of CPU in 10 s gives 5 percent. Several busy
        // threads can push it above 100.
        state.counters["cpu_percent"] = 100.0 * (cpuSeconds() - before) / (double(wall.elapsed()) / 1000.0);
    }
}

void BM_PageLoopCpu(benchmark::State& state)
{
    Environment& e = env();
    e.run->hooks.pageRefresh = [&e] { e.dm3->PLCLinkTazele_window3(); };
    cpuOver10s(state, e.run->pageTimer());
}

void BM_LadderLoopCpu(benchmark::State& state)
{
    Environment& e = env();
    plc::LadderLinkHooks h;
    h.value = [&e](int area, int element) { return e.run->SimDegerVer(area, element); };
    // The hook stays in the run after this function returns, so h is captured by copy; a reference
    // to the local would dangle.
    e.run->hooks.ladderRefresh = [&e, h] { plc::PLCLinkTazele_window3(*e.canvas, true, h); };
    cpuOver10s(state, e.run->ladderTimer());
}

BENCHMARK(BM_PageRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageRefreshFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LadderRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LadderRefreshFloor)->Unit(benchmark::kMicrosecond);
// One iteration already lasts ten seconds, so the count is fixed at 1.
BENCHMARK(BM_PageLoopCpu)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LadderLoopCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
