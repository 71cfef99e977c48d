// Opening a 20 MB project: the verified copy into the working copy with the project check
// (the checker program on the temporary copy: schema objects, tables and the engine's
// integrity check), against its floor: 4 x (cp plus md5sum of both files).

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
    core::CopyOptions openOptions;   // as the open copies: the working copy writable, no journals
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
        openOptions.makeWritable = true;
        openOptions.dropJournals = true;
    }
    // The open's checked copy of the file into the working copy; false where it failed.
    bool copyChecked() const
    {
        core::ProjectFileProblem problem = core::ProjectFileProblem::None;
        return core::copyCheckedProject(file, workingCopy, password, openOptions, &problem).ok();
    }
};

Project& project()
{
    static Project p;
    return p;
}

void BM_OpenCopyWithIntegrityCheck20MB(benchmark::State& state)
{
    Project& p = project();
    for (auto _ : state) {
        if (!p.copyChecked())
            state.SkipWithError("the open's copy failed");
    }
    state.counters["MB"] = double(QFileInfo(p.file).size()) / (1 << 20);
}
BENCHMARK(BM_OpenCopyWithIntegrityCheck20MB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole open up to the project's first query: the checked copy, then the working copy
// opened with its key as the program opens it.
void BM_OpenCopyCheckAndKeyedOpen20MB(benchmark::State& state)
{
    Project& p = project();
    for (auto _ : state) {
        if (!p.copyChecked())
            state.SkipWithError("the open's copy failed");
        db::Database d = db::Database::open(p.workingCopy, p.password);
        benchmark::DoNotOptimize(d.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")));
    }
}
BENCHMARK(BM_OpenCopyCheckAndKeyedOpen20MB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The parts of the open's copy on their own: the check in the checker program, the same
// check in this process, and the copy without it.
void BM_ProjectCheckInChildOnly(benchmark::State& state)
{
    Project& p = project();
    for (auto _ : state)
        if (core::checkFileInChild(p.file, p.password, core::FileKind::Project) != core::ProjectFileProblem::None)
            state.SkipWithError("the check failed");
}
BENCHMARK(BM_ProjectCheckInChildOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ProjectCheckInProcessOnly(benchmark::State& state)
{
    Project& p = project();
    for (auto _ : state)
        if (core::checkProjectFile(p.file, p.password) != core::ProjectFileProblem::None)
            state.SkipWithError("the check failed");
}
BENCHMARK(BM_ProjectCheckInProcessOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ProjectCopyOnly(benchmark::State& state)
{
    Project& p = project();
    for (auto _ : state)
        if (!core::verifiedCopy(p.file, p.workingCopy).ok())
            state.SkipWithError("the copy failed");
}
BENCHMARK(BM_ProjectCopyOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The floor: the open may take four times this.
void BM_CpAndMd5sumOfBothFiles(benchmark::State& state)
{
    Project& p = project();
    const QByteArray command =
        QStringLiteral("cp '%1' '%2' && md5sum '%1' '%2' > /dev/null").arg(p.file, p.workingCopy).toUtf8();
    for (auto _ : state) {
        if (std::system(command.constData()) != 0)
            state.SkipWithError("cp or md5sum failed");
    }
}
BENCHMARK(BM_CpAndMd5sumOfBothFiles)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
