// Opening a 20 MB project: the verified copy into the working copy with the project check
// (tables and the engine's quick check), against cp plus md5sum of the same file.

#include "core/ProjectFileCheck.h"
#include "core/ProjectSchema.h"
#include "core/ShippedData.h"
#include "core/VerifiedCopy.h"
#include "platform/db/Database.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Project {
    QTemporaryDir dir;
    QString password = core::defaultPasswordFor(core::KeyKind::Project);
    QString file = dir.filePath(QStringLiteral("big.vrp"));
    QString workingCopy = dir.filePath(QStringLiteral("temp.pet"));
    Project()
    {
        db::Database d = db::Database::create(file, password);
        core::schema::createProjectTables(d);
        db::Transaction tx(d);
        // Operand descriptions until the file holds about 20 MB.
        const QString text(200, QLatin1Char('d'));
        for (int i = 0; i < 76000; ++i)
            d.exec(QStringLiteral("INSERT INTO OPRDESCLISTE (OPR, ADRES, DESCRIPTION) VALUES ('MB', ?, ?)"), {i, text});
        tx.commit();
    }
};

Project& project()
{
    static Project p;
    return p;
}

void BM_OpenCopyWithQuickCheck20MB(benchmark::State& state)
{
    Project& p = project();
    core::CopyOptions options;
    options.makeWritable = true;
    options.dropJournals = true;
    for (auto _ : state) {
        core::ProjectFileProblem problem = core::ProjectFileProblem::None;
        if (!core::copyCheckedProject(p.file, p.workingCopy, p.password, options, &problem).ok())
            state.SkipWithError("the open's copy failed");
    }
    state.counters["MB"] = double(QFileInfo(p.file).size()) / (1 << 20);
}
BENCHMARK(BM_OpenCopyWithQuickCheck20MB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The two parts of the open's copy on their own: the check, and the copy without it.
void BM_ProjectCheckOnly(benchmark::State& state)
{
    Project& p = project();
    for (auto _ : state)
        if (core::checkProjectFile(p.file, p.password, true) != core::ProjectFileProblem::None)
            state.SkipWithError("the check failed");
}
BENCHMARK(BM_ProjectCheckOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ProjectCopyOnly(benchmark::State& state)
{
    Project& p = project();
    for (auto _ : state)
        if (!core::verifiedCopy(p.file, p.workingCopy).ok())
            state.SkipWithError("the copy failed");
}
BENCHMARK(BM_ProjectCopyOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CpAndMd5sumOfTheProject(benchmark::State& state)
{
    Project& p = project();
    const QByteArray command = QStringLiteral("cp '%1' '%2' && md5sum '%2' > /dev/null").arg(p.file, p.workingCopy).toUtf8();
    for (auto _ : state) {
        if (std::system(command.constData()) != 0)
            state.SkipWithError("cp or md5sum failed");
    }
}
BENCHMARK(BM_CpAndMd5sumOfTheProject)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
