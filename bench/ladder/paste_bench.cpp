// Pasting 500 copied boxes (1,500 parameter rows, every operand given and counted) into an
// empty subprogram: the area checks of every target, the rows in one transaction, the
// usage counters and the shapes.
//
//   QT_QPA_PLATFORM=offscreen out/bin/bench_ladder --benchmark_filter=Paste --benchmark_repetitions=5

#include "../BenchProduct.h"
#include "core/HelpGate.h"
#include "core/NewProject.h"
#include "core/TDM1.h"
#include "ladder/Clipboard.h"
#include "ladder/ImageLists.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderShapes.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/shell/Shell.h"

#include <sqlite3.h>

#include <QDir>
#include <QLabel>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kElements = 500;
constexpr int kBoxKid = 4; // three parameter boxes
constexpr int kPerRow = 4;

// Holds the copied boxes in layer 0 and the paste target in layer 1. The copy is made once in the
// constructor, and each paste draws on it. The clipboard commands are declared last because they
// are given the editor, which must outlive them.
struct PasteEnvironment : bench::BenchProduct {
    platform::ScriptedPrompts prompts;
    platform::RecordingShell shell;
    std::unique_ptr<core::HelpGate> help;
    canvas::DrawingCanvas view;
    QTreeWidget tree;
    QLabel status;
    ladder::ImageLists pictures;
    std::unique_ptr<ladder::LadderEditor> editor;
    std::unique_ptr<ladder::ClipboardCommands> clip;
    // Key of the target subprogram. Its elements and parameters carry it in KPageNo, by which they
    // are counted and deleted.
    int subKey = 0;

    PasteEnvironment()
    {
        const core::NewProjectResult created = core::YeniProjeYap(*dm, dir.filePath(QStringLiteral("paste.vrp")));
        if (!created.created)
            throw std::runtime_error(created.error.toStdString());
        db::Database& d = dm->D1;
        {
            db::Transaction tx(d);
            // Layerindex 1 puts the new subprogram after the main one; the code below reaches it
            // as layer 1 of the view.
            const qint64 row = d.insert(QStringLiteral("Layerlist"), {QStringLiteral("LayerAd"), QStringLiteral("Layerindex")},
                                        {QStringLiteral("Target"), 1});
            subKey = d.scalar(QStringLiteral("SELECT KeyID FROM Layerlist WHERE rowid = ?"), {row}).toInt();
            dm->DBNetworkekle(0, subKey, 1, QStringLiteral("Program start"));
            db::Query set(d, QStringLiteral("UPDATE KontakParList SET Opr = 'MI', AdresStr = ?, Adres = ?, Oprid = 1 "
                                            "WHERE KeyKontId = ?"));
            for (int e = 0; e < kElements; ++e) {
                // The source boxes go under the main key, four to a row: box 499 falls in column 3
                // of row 124, at x 464, y 12,666.
                const int kid = dm->YeniKyt(created.firstKeyId, 0, kBoxKid, 32 + 144 * (e % kPerRow), 18 + 102 * (e / kPerRow));
                set.exec({QString::number(e % 1024), e % 1024, kid});
                dm->usedset(QStringLiteral("MI"), QString::number(e % 1024), 1);
            }
            // Gives 18 + 102 * 126 = 12,870, two row pitches below the top of the last row of
            // boxes.
            d.exec(QStringLiteral("UPDATE ProjeData SET NetBoy = ?"), {18 + 102 * (kElements / kPerRow + 1)});
            tx.commit();
        }
        help = std::make_unique<core::HelpGate>(shell, prompts, dir.filePath(QStringLiteral("none.chm")));
        view.resize(1000, 700);
        pictures.load(dm->s1);
        editor = std::make_unique<ladder::LadderEditor>(*dm, view, prompts, *help, tree, status);
        editor->setPictures(&pictures);
        editor->hooks.processEvents = [] {};
        if (!editor->projeyukle())
            throw std::runtime_error("load failed");
        clip = std::make_unique<ladder::ClipboardCommands>(*dm, *editor, prompts, *help);
        // Selects the boxes only; shapes that are not ladder elements are passed over and stay out
        // of the copy.
        for (canvas::Shape* s : view.layer(0)->shapes())
            if (ladder::asElement(s))
                view.addToSelection(s);
        // The copy comes before the switch, while the layer with the selected boxes is still the
        // current one. KompnentPaste is given no target, so the switch to layer 1 has to happen
        // before the first paste.
        clip->KompnentCopy();
        editor->switchToLayer(1, false);
        editor->AnaScrollPozisyonla(37, 30);
    }

    // Takes the pasted elements away again, rows and shapes.
    void emptyTarget()
    {
        // The rows are committed as deleted before the shapes go. PasteRowsFloor relies on this
        // commit, because its own connection writes to the same database. On an empty target the
        // statements match nothing.
        db::Transaction tx(dm->D1);
        dm->D1.exec(QStringLiteral("DELETE FROM KontakParList WHERE KPageNo = ?"), {subKey});
        dm->D1.exec(QStringLiteral("DELETE FROM KontakLayout WHERE KPageNo = ?"), {subKey});
        tx.commit();
        // The shapes are gathered first and deleted afterwards, so the walk over the layer's list
        // never meets a shape that is already gone. Shapes other than elements stay.
        std::vector<canvas::Shape*> gone;
        for (canvas::Shape* s : view.layer(1)->shapes())
            if (ladder::asElement(s))
                gone.push_back(s);
        for (canvas::Shape* s : gone)
            delete s;
    }
};

PasteEnvironment& environment() { return bench::lastingEnvironment<PasteEnvironment>(); }

void Paste(benchmark::State& state)
{
    PasteEnvironment& env = environment();
    int pasted = 0;
    for (auto _ : state) {
        // Emptying the target is kept out of the timing, yet has to run before every paste, since
        // each one must meet an empty subprogram.
        state.PauseTiming();
        env.emptyTarget();
        state.ResumeTiming();
        if (!env.clip->KompnentPaste())
            state.SkipWithError("paste refused");
        state.PauseTiming();
        // Counted while the timing is paused. The elements of the last pass stay in place until
        // the next emptyTarget.
        pasted = env.dm->D1.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE KPageNo = ?"), {env.subKey}).toInt();
        state.ResumeTiming();
    }
    state.counters["elements"] = pasted;
}
BENCHMARK(Paste)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: the same rows (500 elements, 1,500 parameter rows) inserted raw through
// prepared statements in one transaction, on a connection of its own to the working copy.
void PasteRowsFloor(benchmark::State& state)
{
    PasteEnvironment& env = environment();
    sqlite3* raw = nullptr;
    const QByteArray path = env.dm->D1.path().toUtf8();
    const QByteArray key = env.dm->projectPassword().toUtf8();
    // Opened without the create flag, so a wrong path fails and does not leave a new empty
    // database behind.
    sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // The key has to be set before anything reads the database, and the cipher settings must
    // follow it before the first page is read. Preparing the statements below is the first step
    // that needs the schema.
    sqlite3_key(raw, key.constData(), key.size());
    sqlite3_exec(raw, "PRAGMA kdf_iter = 64000; PRAGMA cipher_page_size = 1024;", nullptr, nullptr, nullptr);
    sqlite3_stmt* element = nullptr;
    sqlite3_stmt* parameter = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO KontakLayout (KTipID, Kx, Ky, KPageNo, KnetNo) VALUES (?, ?, ?, ?, 0)", -1,
                       &element, nullptr);
    sqlite3_prepare_v2(raw, "INSERT INTO KontakParList (KeyKontId, KeyprmtId, Opr, Adres, Oprid, AdresStr, KPageNo) "
                            "VALUES (?, ?, 'MI', ?, 1, ?, ?)", -1, &parameter, nullptr);
    // Catches a failed open or key as well, since a statement that can't be prepared stays null.
    // The message belongs to the connection and is therefore read before the close.
    if (!element || !parameter) {
        state.SkipWithError(sqlite3_errmsg(raw));
        sqlite3_close(raw);
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        env.emptyTarget();
        state.ResumeTiming();
        // The transaction begins and commits inside the timing, so the floor includes the cost of
        // one commit for its 2,000 inserts.
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        for (int e = 0; e < kElements; ++e) {
            sqlite3_bind_int(element, 1, kBoxKid);
            sqlite3_bind_int(element, 2, 32 + 144 * (e % kPerRow));
            sqlite3_bind_int(element, 3, 18 + 102 * (e / kPerRow));
            sqlite3_bind_int(element, 4, env.subKey);
            sqlite3_step(element);
            // A statement must be reset before its values can be bound again for the next row.
            sqlite3_reset(element);
            // Read right after the element's insert, because each parameter insert below changes
            // the connection's last rowid. It links the three parameters to their element.
            const sqlite3_int64 kid = sqlite3_last_insert_rowid(raw);
            const QByteArray address = QByteArray::number(e % 1024);
            for (int p = 0; p < 3; ++p) {
                sqlite3_bind_int64(parameter, 1, kid);
                // The three parameters of a box get 901, 902 and 903.
                sqlite3_bind_int(parameter, 2, 901 + p);
                sqlite3_bind_int(parameter, 3, e % 1024);
                // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding
                // doesn't depend on how long address lives.
                sqlite3_bind_text(parameter, 4, address.constData(), address.size(), SQLITE_TRANSIENT);
                sqlite3_bind_int(parameter, 5, env.subKey);
                sqlite3_step(parameter);
                sqlite3_reset(parameter);
            }
        }
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Both statements are finalized before the close, because sqlite3_close refuses a connection
    // that still has open statements.
    sqlite3_finalize(element);
    sqlite3_finalize(parameter);
    sqlite3_close(raw);
    // Removes the rows of the last pass, so the target is empty again for whatever uses the
    // fixture next.
    env.emptyTarget();
}
BENCHMARK(PasteRowsFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
