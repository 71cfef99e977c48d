// Figures of the hardware configuration on a keyed project, each next to its floor in the
// same run:
//  - a four-channel universal module added behind the CPU and its four PIDs switched on,
//    against the same rows and counter and label updates written raw in one transaction;
//  - filling that module's page, against reading its settings rows raw.

#include "../BenchProduct.h"
#include "core/NewProject.h"
#include "core/OperandAreas.h"
#include "core/ProjectSchema.h"
#include "hwconfig/HwConfig.h"
#include "hwconfig/HwModel.h"
#include "platform/db/Database.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

namespace {

struct Environment : bench::BenchProduct {
    platform::ScriptedPrompts prompts;
    std::unique_ptr<hwconfig::HwConfig> hw;

    Environment()
    {
        db::Database& d = dm->createWorkingCopy();
        core::schema::createProjectTables(d);
        dm->connectWorkingCopy();
        dm->disconnectCreation();
        core::writeNewProjectRows(*dm, QStringLiteral("Bench"), {}, QDateTime::currentDateTime());
        hw = std::make_unique<hwconfig::HwConfig>(*dm, prompts);
        hw->secilimoduluekle(QStringLiteral("101"));
    }

    // Back to a rack of the CPU alone with no operand in use.
    void reset()
    {
        db::Transaction tx(dm->D1);
        dm->D1.exec(QStringLiteral("DELETE FROM OPRDESCLISTE WHERE CPUMODEL = '7'"));
        dm->D1.exec(QStringLiteral("DELETE FROM MODULLER WHERE SLOTNO > 0"));
        dm->D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET USED = 0, DESCRIPTION = '' WHERE CPUMODEL = '1' AND "
                                   "(USED <> 0 OR DESCRIPTION LIKE 'Modul %')"));
        tx.commit();
    }
};

Environment& env() { return bench::lastingEnvironment<Environment>(); }

void BM_UniversalModuleWithPids(benchmark::State& state)
{
    Environment& e = env();
    for (auto _ : state) {
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
        e.hw->secilimoduluekle(QStringLiteral("28"));
        for (int c = 0; c < 4; ++c)
            e.hw->PIDAdresieriniSetEt(QStringLiteral("7"), 1, 1, 6 + c);
    }
    state.counters["used"] = e.dm->D1.scalar(QStringLiteral("SELECT sum(USED) FROM OPRDESCLISTE WHERE CPUMODEL = '1'")).toInt();
}

// The floor: the rack row, the 61 settings rows, and for every parameter operand its
// counter, its label and its row's address, through prepared statements in one transaction.
void BM_UniversalModuleWithPidsFloor(benchmark::State& state)
{
    Environment& e = env();
    db::Database& d = e.dm->D1;
    for (auto _ : state) {
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
        db::Transaction tx(d);
        d.insert(QStringLiteral("MODULLER"), {QStringLiteral("MODULID"), QStringLiteral("SLOTNO")}, {28, 1});
        db::Query insert(d, QStringLiteral("INSERT INTO OPRDESCLISTE (CPUMODEL, OPR, ADRES, DESCRIPTION, OPRTIPID, USED, POWERON, "
                                           "MODULIDSRT) VALUES ('7', ?, ?, ?, ?, 1, ?, ?)"));
        for (const hwconfig::RowTemplate& t : hwconfig::rowTemplate(28, QStringLiteral("off")))
            insert.exec({t.opr, t.adres, t.description, t.tip, t.poweron, t.key});
        db::Query used(d, QStringLiteral("UPDATE OPRDESCLISTE SET USED = USED + 1, DESCRIPTION = ? WHERE CPUMODEL = '1' AND OPR = ? "
                                         "AND ADRES = ?"));
        db::Query row(d, QStringLiteral("UPDATE OPRDESCLISTE SET ADRES = ? WHERE CPUMODEL = '7' AND USED = 1 AND MODULIDSRT = ?"));
        std::map<QString, int> next;
        for (int c = 0; c < 4; ++c) {
            row.exec({1, hwconfig::pidKey(6 + c, 0)});
            for (int i = 1; i <= hwconfig::kPidParameterCount; ++i) {
                const QString area = QString::fromLatin1(hwconfig::pidParameters()[i - 1].area);
                if (area == QLatin1String("#"))
                    continue;
                const int address = next[area]++;
                used.exec({QStringLiteral("Modul 1/Ch %1 name").arg(c), area, address});
                row.exec({address, hwconfig::pidKey(6 + c, i)});
            }
        }
        tx.commit();
    }
}

void BM_UniversalPageFill(benchmark::State& state)
{
    Environment& e = env();
    e.reset();
    e.hw->secilimoduluekle(QStringLiteral("28"));
    for (int c = 0; c < 4; ++c)
        e.hw->PIDAdresieriniSetEt(QStringLiteral("7"), 1, 1, 6 + c);
    for (auto _ : state)
        benchmark::DoNotOptimize(e.hw->Ext63uRefresh(1));
}

void BM_UniversalRowsRaw(benchmark::State& state)
{
    Environment& e = env();
    for (auto _ : state) {
        db::Query q(e.dm->D1, QStringLiteral("SELECT rowid, MODULIDSRT, OPR, ADRES, POWERON, DESCRIPTION, OPRTIPID FROM OPRDESCLISTE "
                                             "WHERE CPUMODEL = ? AND USED = ? ORDER BY rowid"));
        q.open({QStringLiteral("7"), 1});
        benchmark::DoNotOptimize(q.recordCount());
    }
}

BENCHMARK(BM_UniversalModuleWithPids)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniversalModuleWithPidsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniversalPageFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UniversalRowsRaw)->Unit(benchmark::kMicrosecond);

} // namespace
