// Loading a project into the editor: 20 subprograms with 250 boxes each (5,000 elements,
// 15,000 parameter rows, every operand given), with the palette rebuild, the operand table
// page and pending messages let run once per element row, as the main window does; with the
// resident memory the loaded project adds, per element.
//
//   QT_QPA_PLATFORM=offscreen out/bin/bench_ladder --benchmark_filter=LoadProject --benchmark_repetitions=5

#include "../BenchProduct.h"
#include "core/HelpGate.h"
#include "core/NewProject.h"
#include "core/OnlineValues.h"
#include "core/ProcessState.h"
#include "core/ProductFolder.h"
#include "core/ShippedData.h"
#include "core/TDM1.h"
#include "ladder/ImageLists.h"
#include "ladder/InstructionPalette.h"
#include "ladder/LadderEditor.h"
#include "ladder/OperandTablePage.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/settings/Settings.h"
#include "platform/shell/Shell.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <QFile>

#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

// Counts the main program too: fill starts its key list with the main key and adds 19 more.
constexpr int kSubprograms = 20;
constexpr int kElementsPerSubprogram = 250;
constexpr int kBoxKid = 4;   // three parameter boxes

// The hooks set in the constructor capture this, so the object must stay where it was built. The
// palette, the operand page and the values are declared above the editor and therefore outlive it
// when the members are destroyed in reverse order.
struct LoadEnvironment : bench::BenchProduct {
    platform::ScriptedPrompts prompts;
    platform::RecordingShell shell;
    std::unique_ptr<core::HelpGate> help;
    canvas::DrawingCanvas view;
    QTreeWidget tree;
    QLabel status;
    ladder::ImageLists pictures;
    std::unique_ptr<ladder::InstructionPalette> palette;
    std::unique_ptr<ladder::OperandTablePage> operands;
    core::OnlineValues values;
    std::unique_ptr<ladder::LadderEditor> editor;

    LoadEnvironment()
    {
        const core::NewProjectResult created = core::YeniProjeYap(*dm, dir.filePath(QStringLiteral("big.vrp")));
        if (!created.created)
            throw std::runtime_error(created.error.toStdString());
        // Writes the rows before the editor exists. The constructor does not load the project;
        // that is left to LoadProject, so the load falls inside the timing.
        fill(created.firstKeyId);

        help = std::make_unique<core::HelpGate>(shell, prompts, dir.filePath(QStringLiteral("none.chm")));
        view.resize(1000, 700);
        view.setPageSize(720, 1000);
        pictures.load(dm->s1);
        palette = std::make_unique<ladder::InstructionPalette>(dm->ABSQ_KontakSistem, dm->ABST_Sections, dm->language,
                                                               pictures, state, prompts, *help, view);
        operands = std::make_unique<ladder::OperandTablePage>(*dm, prompts);
        editor = std::make_unique<ladder::LadderEditor>(*dm, view, prompts, *help, tree, status);
        editor->setPictures(&pictures);
        // Both hooks forward to objects created just above, so the palette and the operand page
        // must exist before the first projeyukle.
        editor->hooks.Buton_init = [this] { palette->Buton_init(); };
        editor->hooks.OprTabSetInit = [this] { operands->OprTabSetInit(values); };
    }

    // Fills the project in one transaction: first the subprograms, then 250 boxes in each, with
    // operands set directly in the parameter rows.
    void fill(int mainKey)
    {
        db::Database& d = dm->D1;
        db::Transaction tx(d);
        std::vector<int> keys{mainKey};
        for (int i = 1; i < kSubprograms; ++i) {
            const qint64 row = d.insert(QStringLiteral("Layerlist"), {QStringLiteral("LayerAd"), QStringLiteral("Layerindex")},
                                        {QStringLiteral("Sub %1").arg(i), i});
            // The insert hands back a rowid, while the elements refer to a subprogram by its
            // KeyID, so the key is looked up before anything is added under it.
            const int key = d.scalar(QStringLiteral("SELECT KeyID FROM Layerlist WHERE rowid = ?"), {row}).toInt();
            dm->DBNetworkekle(0, key, 1, QStringLiteral("Program start"));
            keys.push_back(key);
        }
        // Matches by element key, so one run sets all three parameter rows of a box to the same
        // address.
        db::Query set(d, QStringLiteral("UPDATE KontakParList SET Opr = 'MI', AdresStr = ?, Adres = ?, Oprid = 1 "
                                        "WHERE KeyKontId = ?"));
        // Runs on across the subprograms while e starts again in each. Positions therefore repeat
        // in every subprogram, but addresses continue and wrap at 1,024: element 1,024 gets
        // address 0 again.
        int n = 0;
        for (int key : keys) {
            for (int e = 0; e < kElementsPerSubprogram; ++e, ++n) {
                const int x = 32 + 144 * (e % 4);
                const int y = 18 + 102 * (e / 4);
                const int kid = dm->YeniKyt(key, 0, kBoxKid, x, y);
                set.exec({QString::number(n % 1024), n % 1024, kid});
            }
            // Stands after the inner loop, where n has grown by 250 for each subprogram, so the
            // condition holds at 1,000, 2,000 and so on up to 5,000. At 2,000 the address is 2,000
            // - 1,024 = 976. The UPDATE changes existing operand rows and inserts none.
            if (n % 200 == 0)
                d.exec(QStringLiteral("UPDATE OPRDESCLISTE SET DESCRIPTION = 'described' WHERE OPR = 'MI' AND ADRES = ?"),
                       {n % 1024});
        }
        // The division rounds down: 250 / 4 is 62, giving 18 + 102 * 63 = 6,444. That is one row
        // pitch below the top of the last row (6,342), which holds the remaining two boxes.
        d.exec(QStringLiteral("UPDATE ProjeData SET NetBoy = ?"), {18 + 102 * (kElementsPerSubprogram / 4 + 1)});
        tx.commit();
    }
};

LoadEnvironment& environment() { return bench::lastingEnvironment<LoadEnvironment>(); }

// Resident memory of the process in KB.
double residentKb()
{
    // The second field of statm is the number of resident pages, so it is multiplied by the page
    // size: 25,600 pages of 4,096 bytes give 102,400 KB. A file that can't be opened or a missing
    // field gives 0.
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void LoadProject(benchmark::State& state)
{
    LoadEnvironment& env = environment();
    const double idle = residentKb(); // the program with its windows, the project not shown
    double loaded = 0;
    const int elements = env.dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt();
    const int parameters = env.dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakParList")).toInt();
    int shapes = 0;
    for (auto _ : state) {
        if (!env.editor->projeyukle())
            state.SkipWithError("load failed");
        // Reset in each pass, so the counter shows the shapes of one load and not the sum of all
        // passes.
        shapes = 0;
        for (int i = 0; i < env.view.layerCount(); ++i)
            shapes += env.view.layer(i)->shapeCount();
        // Zero marks the figure as not yet taken. It is read after the first pass only, so what
        // later reloads do to the memory stays out of it.
        if (loaded == 0)
            loaded = residentKb();
    }
    // The lower bound of 1 keeps the division defined when the layout table is empty.
    state.counters["resident_kb_per_element"] = (loaded - idle) / double(std::max(1, elements));
    state.counters["elements"] = elements;
    state.counters["parameters"] = parameters;
    state.counters["subprograms"] = env.view.layerCount() - 1;
    state.counters["shapes"] = shapes;
}
BENCHMARK(LoadProject)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same rows read through the database layer (every subprogram's elements
// and their parameters, the operands), without shapes or windows.
void LoadRowsFloor(benchmark::State& state)
{
    LoadEnvironment& env = environment();
    db::Database& d = env.dm->D1;
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        db::Query layers(d, QStringLiteral("SELECT KeyID FROM Layerlist ORDER BY Layerindex"));
        layers.open();
        // These two queries are set up once in a pass and reopened with the key of each
        // subprogram, so the loop pays for reading rows and not for new query objects.
        db::Query elements(d, QStringLiteral("SELECT * FROM KontakLayout WHERE KPageNo = ? ORDER BY rowid"));
        db::Query parameters(d, QStringLiteral("SELECT * FROM KontakParList WHERE KPageNo = ? ORDER BY rowid"));
        for (const db::Row& l : layers.rows()) {
            const QVariant key = l.value(0);
            elements.open({key});
            parameters.open({key});
            // Both counts are taken before the next key reopens the queries. In all, the
            // subprograms contribute 5,000 elements and 15,000 parameters, to which the operand
            // rows are added below.
            rows += elements.recordCount() + parameters.recordCount();
        }
        db::Query operands(d, QStringLiteral("SELECT * FROM OPRDESCLISTE ORDER BY rowid"));
        operands.open();
        rows += operands.recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(LoadRowsFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
