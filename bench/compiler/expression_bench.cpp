// Translating a project of 5,000 elements in 500 networks into expression texts, against
// a walk over the same grid. Each network
// is two rows: three contacts, a horizontal link and a coil, and below them a branch of two
// contacts across the first two cells and a second coil stacked under the first.

#include "../BenchProduct.h"
#include "compiler/LadderExpression.h"
#include "core/NewProject.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

struct ExpressionProject {
    bench::BenchProduct product;
    int mainKey = -1;
    QHash<int, compiler::ExpressionInstruction> catalogue;

    ExpressionProject()
    {
        const core::NewProjectResult r =
            core::YeniProjeYap(*product.dm, product.dir.filePath(QStringLiteral("bench.vrp")));
        if (!r.created)
            throw std::runtime_error(r.error.toStdString());
        mainKey = r.firstKeyId;
        db::Database& d = product.dm->D1;
        db::Transaction t(d);
        const QStringList cols{QStringLiteral("KTipID"), QStringLiteral("Kx"), QStringLiteral("Ky"),
                               QStringLiteral("KPageNo"), QStringLiteral("KnetNo")};
        auto cell = [&](int kid, int c, int k) { d.insert(QStringLiteral("KontakLayout"), cols, {kid, 32 + 72 * c, 18 + 102 * k, mainKey, 0}); };
        auto link = [&](int g, int k) { d.insert(QStringLiteral("KontakLayout"), cols, {5, 30 + 72 * g, 70 + 102 * k, mainKey, 0}); };
        for (int n = 0; n < 500; ++n) {
            const int k = 2 * n;
            cell(2, 0, k); cell(2, 1, k); cell(1, 2, k); cell(3, 3, k); cell(26, 4, k);
            cell(2, 0, k + 1); cell(1, 1, k + 1); cell(26, 4, k + 1);
            link(2, k); link(4, k);
        }
        t.commit();
        catalogue = compiler::loadExpressionCatalogue(product.dm->s1);
    }
};

ExpressionProject& project()
{
    static ExpressionProject* p = new ExpressionProject; // kept until exit, after main's statics
    return *p;
}

void BM_TranslateProject(benchmark::State& state)
{
    ExpressionProject& p = project();
    const int elements = p.product.dm->D1.scalar(QStringLiteral("select count(*) from KontakLayout")).toInt();
    int texts = 0;
    for (auto _ : state) {
        compiler::LadderExpressionBuilder b(p.product.dm->D1, p.catalogue);
        const QStringList out = b.translate(p.mainKey);
        texts = int(out.size());
        benchmark::DoNotOptimize(out);
    }
    state.counters["elements"] = elements;
    state.counters["expressions"] = texts;
}
BENCHMARK(BM_TranslateProject)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The floor: the same rows read and a walk over the same grid, every element visiting the
// cells to its left, right and below, as the translation must at the least.
void BM_GridWalkFloor(benchmark::State& state)
{
    ExpressionProject& p = project();
    int visited = 0;
    for (auto _ : state) {
        db::Query q(p.product.dm->D1, QStringLiteral("select KId, KTipID, Kx, Ky from KontakLayout where KPageNo = ? "
                                                     "order by Ky, Kx"));
        q.open({p.mainKey});
        QHash<qint64, int> grid;
        grid.reserve(q.recordCount());
        auto cell = [](int x, int y) { return (qint64(y) << 32) | quint32(x); };
        for (const db::Row& r : q.rows())
            grid.insert(cell(r.value(2).toInt(), r.value(3).toInt()), r.value(0).toInt());
        visited = 0;
        for (const db::Row& r : q.rows()) {
            const int x = r.value(2).toInt(), y = r.value(3).toInt();
            visited += grid.value(cell(x - 72, y)) != 0;
            visited += grid.value(cell(x + 72, y)) != 0;
            visited += grid.value(cell(x, y + 102)) != 0;
        }
        benchmark::DoNotOptimize(visited);
    }
    state.counters["neighbours"] = visited;
}
BENCHMARK(BM_GridWalkFloor)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace
