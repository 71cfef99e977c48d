// The verified copy of a 20 MB project against its floor: what the verified copy must do
// at the least, cp, a sync of the copy to the disk and md5sum of both files. The former
// floor (cp and md5sum of the copy alone) is kept beside it.

#include "core/VerifiedCopy.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Files {
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("big.pet"));
    QString target = dir.filePath(QStringLiteral("big.vrp"));
    Files()
    {
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < 20; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
            f.write(chunk);
        }
    }
};

Files& files()
{
    static Files f;
    return f;
}

void BM_VerifiedCopy20MB(benchmark::State& state)
{
    Files& f = files();
    for (auto _ : state) {
        const core::CopyOutcome o = core::verifiedCopy(f.source, f.target);
        if (!o.ok())
            state.SkipWithError("copy failed");
    }
}
BENCHMARK(BM_VerifiedCopy20MB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CpSyncAndMd5sumBoth20MB(benchmark::State& state)
{
    Files& f = files();
    const QByteArray command =
        QStringLiteral("cp '%1' '%2' && sync '%2' && md5sum '%1' '%2' > /dev/null").arg(f.source, f.target).toUtf8();
    for (auto _ : state) {
        if (std::system(command.constData()) != 0)
            state.SkipWithError("cp, sync or md5sum failed");
    }
}
BENCHMARK(BM_CpSyncAndMd5sumBoth20MB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CpAndMd5sum20MB(benchmark::State& state)
{
    Files& f = files();
    const QByteArray command = QStringLiteral("cp '%1' '%2' && md5sum '%2' > /dev/null").arg(f.source, f.target).toUtf8();
    for (auto _ : state) {
        if (std::system(command.constData()) != 0)
            state.SkipWithError("cp or md5sum failed");
    }
}
BENCHMARK(BM_CpAndMd5sum20MB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

