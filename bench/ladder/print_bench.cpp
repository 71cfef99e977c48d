// Printing the ladder of a long subprogram into a PDF file.
//
//   QT_QPA_PLATFORM=offscreen out/bin/bench_ladder --benchmark_filter=Print --benchmark_repetitions=5
//
// PrintLadderToPdf: a subprogram of 1,000 rows (seven one-cell elements and one box per row,
// every box framed and showing a live value) printed through the print dialog into a PDF
// file: 93 sheets. PaintSlicesFloor: the same 93 sheets, each painted with the same shapes,
// header and transform into a blank image of the sheet's size: the yardstick. The counter
// peak_growth_MB is how far the peak resident memory rose above the memory in use before the
// print.
#include "ladder/LadderGrid.h"
#include "ladder/LadderPaint.h"
#include "ladder/LadderPrint.h"
#include "ladder/LadderShapes.h"

#include "BenchShapes.h"

#include "core/Language.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ladder;

namespace {

using benchshapes::fillBox;
using benchshapes::pictures;

// A subprogram of `rows` rows on the canvas's active layer, with its rail.
struct Subprogram {
    canvas::DrawingCanvas canvas;

    explicit Subprogram(int rows)
    {
        installLadderPaint(canvas, &pictures());
        canvas::Layer* layer = canvas.activeLayer();
        int n = 0;
        for (int row = 0; row < rows; ++row) {
            const int y = LabelOffset + RowPitch * row;
            for (int c = 0; c < 7; ++c, ++n)
                layer->addShape(benchshapes::contactElement(c, y, n));
            layer->addShape(benchshapes::boxElement(y, n));
            ++n;
        }
        const int height = rows * RowPitch + LabelOffset;
        canvas.setPageSize(720, height);
        auto* rail = new TSCSolRec;
        rail->setBounds(0, 0, RailWidth, height);
        layer->addShape(rail);
    }
};

const LadderSheetHeader kHeader{QStringLiteral("Bottling line"), QStringLiteral("Main Program"),
                                QStringLiteral("21.12.2026")};

// Resident and peak resident memory of the process in kB.
long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void PrintLadderToPdf(benchmark::State& state)
{
    Subprogram s(int(state.range(0)));
    QTemporaryDir dir;
    core::Language language;
    const int sheets = SayfaAdetLadderyaz(int(s.canvas.pageHeight()));
    double growthMb = 0;
    for (auto _ : state) {
        platform::ScriptedPrompts prompts;
        platform::ScriptedPrompts::PrintChoice choice;
        choice.pdfFile = dir.filePath(QStringLiteral("ladder.pdf"));
        prompts.expectPrint(choice);
        QPrinter printer(QPrinter::HighResolution);
        resetPeak();
        const long before = statusKb("VmRSS:");
        const PrintResult r = printLadder(printer, prompts, language, s.canvas, nullptr, kHeader);
        growthMb = std::max(growthMb, (statusKb("VmHWM:") - before) / 1024.0);
        if (r != PrintResult::Printed)
            state.SkipWithError("the print failed");
    }
    state.counters["sheets"] = sheets;
    state.counters["peak_growth_MB"] = growthMb;
    state.counters["pdf_MB"] = QFileInfo(dir.filePath(QStringLiteral("ladder.pdf"))).size() / 1048576.0;
}
BENCHMARK(PrintLadderToPdf)->Arg(1000)->ArgName("rows")->Unit(benchmark::kMillisecond);

void PaintSlicesFloor(benchmark::State& state)
{
    Subprogram s(int(state.range(0)));
    const int sheets = SayfaAdetLadderyaz(int(s.canvas.pageHeight()));
    QImage sheet(kLadderSheet, QImage::Format_RGB32);
    for (auto _ : state) {
        for (int slice = 1; slice <= sheets; ++slice) {
            sheet.fill(Qt::white);
            QPainter p(&sheet);
            Ladderyaz(p, s.canvas, nullptr, slice, kHeader);
        }
        benchmark::DoNotOptimize(sheet.constBits());
    }
    state.counters["sheets"] = sheets;
}
BENCHMARK(PaintSlicesFloor)->Arg(1000)->ArgName("rows")->Unit(benchmark::kMillisecond);

} // namespace
