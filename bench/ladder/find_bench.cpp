// Find and find and replace on a project of 5,000 elements and 15,000 parameter rows in
// which one operand (MI 5) is used 2,000 times, each against its floor in the same run:
//   FindWithList     the search with the results list filled and sorted
//   FindQueries      its two queries alone (parameters, instruction texts), bare selects
//   FindOwnQueries   its two queries as the search runs them, with each hit's element and subprogram
//   Replace          MI 5 -> MW 7 (and back): counters, rows, boxes and descriptions
//   ReplaceUpdate    one bound UPDATE of those rows
//
//   QT_QPA_PLATFORM=offscreen out/bin/bench_ladder --benchmark_filter='Find|Replace' --benchmark_repetitions=5

#include "../BenchProduct.h"
#include "core/HelpGate.h"
#include "core/NewProject.h"
#include "core/ProjectSchema.h"
#include "core/TDM1.h"
#include "ladder/Find.h"
#include "ladder/FindReplace.h"
#include "ladder/ImageLists.h"
#include "ladder/LadderEditor.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/shell/Shell.h"

#include <QLabel>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kElements = 5000;
constexpr int kBoxKid = 4;      // three parameter boxes
constexpr int kPerRow = 4;
constexpr int kUses = 2000;     // parameters that use MI 5
constexpr int kTexts = 50;      // instruction texts that name MI[5]

// Members are destroyed in reverse order of declaration, so the editor goes before the view, tree,
// status label, prompts and help gate it was given, and the inherited dm outlives them. Keep
// whatever the editor or the help gate is given declared above them.
struct FindEnvironment : bench::BenchProduct {
    platform::ScriptedPrompts prompts;
    platform::RecordingShell shell;
    std::unique_ptr<core::HelpGate> help;
    canvas::DrawingCanvas view;
    QTreeWidget tree;
    QLabel status;
    ladder::ImageLists pictures;
    std::unique_ptr<ladder::LadderEditor> editor;
    ladder::FindResultsGrid grid;
    // Kept beside the rows it describes: Replace flips it after each replacement, so the next one
    // runs in the direction that matches what the database holds.
    bool forward = true;   // the next replacement is MI 5 -> MW 7

    FindEnvironment()
    {
        const core::NewProjectResult created = core::YeniProjeYap(*dm, dir.filePath(QStringLiteral("find.vrp")));
        if (!created.created)
            throw std::runtime_error(created.error.toStdString());
        db::Database& d = dm->D1;
        {
            // One transaction spans all 5,000 elements and their 15,000 rows, which spares SQLite
            // a commit for each statement. It is committed before the count and the load below.
            db::Transaction tx(d);
            db::Query set(d, QStringLiteral("UPDATE KontakParList SET Opr = 'MI', AdresStr = ?, Adres = ?, Oprid = 1 "
                                            "WHERE rowid = ?"));
            int parameter = 0;
            for (int e = 0; e < kElements; ++e) {
                // Four elements to a row, 144 apart across and 102 down: element 5 falls in column
                // 1 of row 1, so it stands at x 176, y 120.
                const int kid = dm->YeniKyt(created.firstKeyId, 0, kBoxKid, 32 + 144 * (e % kPerRow), 18 + 102 * (e / kPerRow));
                // The rowid order makes the numbering of the parameters repeatable, and the
                // pattern of uses rests on that numbering.
                db::Query rows(d, QStringLiteral("SELECT rowid FROM KontakParList WHERE KeyKontId = ? ORDER BY rowid"));
                rows.open({kid});
                for (const db::Row& r : rows.rows()) {
                    // Every 7th parameter, up to 2,000, uses MI 5; the others spread over MI 6..1023.
                    const bool use = parameter % 7 == 0 && parameter / 7 < kUses;
                    // The uses fall on parameters 0, 7, 14 and so on up to 13,993. The cap is
                    // needed because 15,000 rows hold 2,143 multiples of 7. The other branch
                    // starts at 6, so it never yields a 5: parameter 1 gets 7, parameter 1,018
                    // gets 6 again.
                    const int address = use ? 5 : 6 + parameter % 1018;
                    set.exec({QString::number(address), address, r.value(0)});
                    // The UPDATE writes only the parameter row, so its use is registered by this
                    // separate call, once for each parameter.
                    dm->usedset(QStringLiteral("MI"), QString::number(address), 1);
                    ++parameter;
                }
                // The first 50 elements also get an instruction text. Its OPRTIPID holds the
                // element's key, which is the column FindQueries selects.
                if (e < kTexts)
                    d.insert(QStringLiteral("OPRDESCLISTE"),
                             {QStringLiteral("OPR"), QStringLiteral("ADRES"), QStringLiteral("OPRTIPID"),
                              QStringLiteral("DESCRIPTION"), QStringLiteral("CPUMODEL")},
                             {QString(""), core::schema::kTextRowAdres, kid, QStringLiteral("Level MI[5] reached"),
                              QStringLiteral("0")});
            }
            // 5,000 elements fill 1,250 rows, so this gives 18 + 102 * 1,251 = 127,620, two row
            // pitches below the top of the last row (127,416).
            d.exec(QStringLiteral("UPDATE ProjeData SET NetBoy = ?"), {18 + 102 * (kElements / kPerRow + 1)});
            tx.commit();
        }
        // Stops the run if the fill no longer yields exactly 2,000 uses, because the checks in
        // FindWithList and Replace compare against that number.
        const int uses = d.scalar(QStringLiteral("SELECT count(*) FROM KontakParList WHERE Opr = 'MI' AND AdresStr = '5'")).toInt();
        if (uses != kUses)
            throw std::runtime_error("fixture: wrong number of uses");
        help = std::make_unique<core::HelpGate>(shell, prompts, dir.filePath(QStringLiteral("none.chm")));
        view.resize(1000, 700);
        pictures.load(dm->s1);
        editor = std::make_unique<ladder::LadderEditor>(*dm, view, prompts, *help, tree, status);
        editor->setPictures(&pictures);
        // An empty function, so a call the editor makes through this hook adds nothing to the
        // measured times.
        editor->hooks.processEvents = [] {};
        // Loads only after the rows are committed, so that the editor holds the finished project
        // when Replace passes it to replaceOperand.
        if (!editor->projeyukle())
            throw std::runtime_error("load failed");
    }
};

FindEnvironment& environment() { return bench::lastingEnvironment<FindEnvironment>(); }

void FindWithList(benchmark::State& state)
{
    FindEnvironment& env = environment();
    size_t listed = 0;
    for (auto _ : state) {
        const ladder::FindOutcome o = ladder::Tfrm_find::bul(*env.dm, QStringLiteral("MI"), QStringLiteral("5"), 0, 17);
        env.grid.showHits(env.dm->language, o.rows);
        listed = size_t(env.grid.rowCount());
    }
    // Expects 2,000 parameters and 50 texts, 2,050 rows in the grid. The count is that of the last
    // pass and is checked outside the timing.
    if (listed != size_t(kUses + kTexts))
        state.SkipWithError("wrong number of rows listed");
    state.counters["rows"] = double(listed);
}
BENCHMARK(FindWithList)->Unit(benchmark::kMillisecond)->Iterations(20);

void FindQueries(benchmark::State& state)
{
    FindEnvironment& env = environment();
    int hits = 0;
    for (auto _ : state) {
        // Both queries are built anew in each pass, so their setup is part of the measured time,
        // as well as the reading of the rows.
        db::Query parameters(env.dm->D1, QStringLiteral("SELECT KeyKontId FROM KontakParList WHERE Opr = ? AND AdresStr = ? "
                                                        "ORDER BY rowid"));
        parameters.open({QStringLiteral("MI"), QStringLiteral("5")});
        db::Query texts(env.dm->D1, QStringLiteral("SELECT OPRTIPID FROM OPRDESCLISTE WHERE (OPR = '' OR OPR IS NULL) AND "
                                                   "ADRES = ? AND instr(DESCRIPTION, ?) > 0 ORDER BY rowid"));
        texts.open({core::schema::kTextRowAdres, QStringLiteral("MI[5]")});
        hits = parameters.recordCount() + texts.recordCount();
    }
    state.counters["rows"] = hits;
}
BENCHMARK(FindQueries)->Unit(benchmark::kMillisecond)->Iterations(20);

// The search's own two queries, as it runs them (with the element and subprogram of each hit).
void FindOwnQueries(benchmark::State& state)
{
    FindEnvironment& env = environment();
    int hits = 0;
    for (auto _ : state) {
        // Takes the address as the number 5, whereas bul and the bare select above are given it as
        // text.
        const db::Query parameters = ladder::parameterHits(*env.dm, QStringLiteral("MI"), 5);
        const db::Query texts = ladder::textHits(*env.dm, QStringLiteral("MI[5]"));
        hits = parameters.recordCount() + texts.recordCount();
    }
    state.counters["rows"] = hits;
}
BENCHMARK(FindOwnQueries)->Unit(benchmark::kMillisecond)->Iterations(20);

void Replace(benchmark::State& state)
{
    FindEnvironment& env = environment();
    int replaced = 0;
    for (auto _ : state) {
        // The way back restores the same 2,000 rows because the fixture fills its elements with MI
        // operands only: no MW 7 of its own gets mixed in with the replaced ones.
        const ladder::ReplaceOutcome o =
            env.forward ? ladder::replaceOperand(*env.dm, *env.editor, QStringLiteral("MI"), QStringLiteral("5"), QStringLiteral("MW"), QStringLiteral("7"))
                        : ladder::replaceOperand(*env.dm, *env.editor, QStringLiteral("MW"), QStringLiteral("7"), QStringLiteral("MI"), QStringLiteral("5"));
        env.forward = !env.forward;
        replaced = o.replaced;
    }
    if (replaced != kUses)
        state.SkipWithError("wrong number of rows replaced");
    state.counters["rows"] = replaced;
}
// An even number of passes leaves the rows at MI 5, where FindWithList and ReplaceUpdate expect
// them. An odd number would leave them at MW 7.
BENCHMARK(Replace)->Unit(benchmark::kMillisecond)->Iterations(10);

void ReplaceUpdate(benchmark::State& state)
{
    FindEnvironment& env = environment();
    int changed = 0;
    // Starts forward on each call, so the rows must be at MI 5 on entry. If they were at MW 7, the
    // first UPDATE would match none of them.
    bool forward = true;
    for (auto _ : state) {
        db::Query update(env.dm->D1, QStringLiteral("UPDATE KontakParList SET Oprid = ?, Opr = ?, AdresStr = ? "
                                                    "WHERE Oprid = ? AND AdresStr = ?"));
        // Oprid changes together with Opr, 1 for MI and 11 for MW, because the WHERE clause of the
        // next pass finds the rows by Oprid and address.
        if (forward)
            update.exec({11, QStringLiteral("MW"), QStringLiteral("7"), 1, QStringLiteral("5")});
        else
            update.exec({1, QStringLiteral("MI"), QStringLiteral("5"), 11, QStringLiteral("7")});
        forward = !forward;
        changed = update.changes();
    }
    state.counters["rows"] = changed;
}
BENCHMARK(ReplaceUpdate)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

