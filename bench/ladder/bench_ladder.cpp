// Repaint of a ladder view and the shape at a point.
//
//   QT_QPA_PLATFORM=offscreen out/bin/bench_ladder --benchmark_repetitions=5
//
// RepaintView: 1,000 elements with their boxes (every box framed and showing a live value),
// the whole page in view and repainted; also a screen-high view over pages of 1,000 to
// 50,000 elements, against VisibleOnlyPainter (the view's shapes alone painted).
// BareQPainter: the same rectangles and texts of the whole page drawn straight onto an image
// of the page's size, with the texts laid out once, as the yardstick. ShapeAt: probes among 10,000 shapes, on empty places
// (the whole layer walked) and on elements.
#include "ladder/LadderGrid.h"
#include "ladder/LadderPaint.h"
#include "ladder/LadderShapes.h"

#include "BenchShapes.h"

#include "platform/canvas/DrawingCanvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStaticText>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace ladder;

namespace {

using benchshapes::fillBox;
using benchshapes::pictures;

// Rows of seven one-cell elements and one two-cell element (9 cells), each with boxes, all
// online so that every box is framed and shows its live value.
int addElements(canvas::Layer* layer, int count)
{
    int added = 0;
    int row = 0;
    for (; added < count; ++row) {
        const int y = LabelOffset + RowPitch * row;
        for (int c = 0; c < 7 && added < count; ++c, ++added)
            layer->addShape(benchshapes::contactElement(c, y, added));
        if (added < count) {
            layer->addShape(benchshapes::boxElement(y, added));
            ++added;
        }
    }
    return row;
}

struct View {
    canvas::DrawingCanvas canvas;
    int height = 0;

    // The view shows the whole page when viewHeight is 0, else that many pixels of it.
    View(int elements, int viewHeight)
    {
        installLadderPaint(canvas, &pictures());
        const int rows = addElements(canvas.activeLayer(), elements);
        height = rows * RowPitch + LabelOffset;
        canvas.setPageSize(720, height);
        auto* rail = new TSCSolRec;
        rail->setBounds(0, 0, RailWidth, height);
        canvas.activeLayer()->addShape(rail);
        canvas.setFrameShape(QFrame::NoFrame);
        canvas.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        canvas.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        canvas.resize(720, viewHeight > 0 ? viewHeight : height);
        canvas.show();
        QApplication::processEvents();
    }
};

void RepaintView(benchmark::State& state)
{
    View v(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        v.canvas.viewport()->repaint();
    state.counters["page_height"] = v.height;
}
// The whole page of 1,000 elements in view, and a screen-high view (1,000 pixels) over
// pages of 1,000, 10,000 and 50,000 elements.
BENCHMARK(RepaintView)->Args({1000, 0})->Args({1000, 1000})->Args({10000, 1000})->Args({50000, 1000})
    ->ArgNames({"elements", "view_height"})->Unit(benchmark::kMillisecond);

// The floor of a screen-high view: LadderPaint over the shapes that reach into the view's
// 1,000 pixels only (found by a walk of the layer outside the timing), onto an image of the
// view's size.
void VisibleOnlyPainter(benchmark::State& state)
{
    View v(int(state.range(0)), 1);
    const QRectF shown(0, 0, 720, 1000);
    std::vector<const canvas::Shape*> visible;
    for (const canvas::Shape* s : v.canvas.activeLayer()->shapes())
        if (s->boundingRect().intersects(shown))
            visible.push_back(s);
    QImage img(720, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        p.fillRect(img.rect(), QColor(255, 251, 240));
        for (const canvas::Shape* s : visible)
            LadderPaint(*s, p, 0, 0, 1.0, &pictures());
    }
    state.counters["shapes"] = double(visible.size());
}
BENCHMARK(VisibleOnlyPainter)->Arg(1000)->Arg(50000)->ArgName("elements")->Unit(benchmark::kMillisecond);

// The same drawing with bare QPainter calls: background, then for every element its stubs
// and for every box its frame and three texts, onto an image as large as the view. The
// texts are laid out once before the timing (QStaticText), as the product keeps them laid
// out on its elements; BareQPainterShaping lays them out at every paint (the former floor).
template <bool Cached>
void bareQPainter(benchmark::State& state)
{
    View v(int(state.range(0)), 1);
    QImage img(720, v.height, QImage::Format_ARGB32_Premultiplied);
    QFont f8(QStringLiteral("Liberation Sans"));
    f8.setPixelSize(11);
    f8.setBold(true);
    QFont f6 = f8;
    f6.setPixelSize(8);
    const int a8 = QFontMetrics(f8).ascent(), a6 = QFontMetrics(f6).ascent();
    const canvas::Layer* layer = v.canvas.activeLayer();
    struct Texts {
        QStaticText value, description, operand;
    };
    std::vector<Texts> laid;
    auto prepared = [](const QString& t, const QFont& f) {
        QStaticText s(t);
        s.setTextFormat(Qt::PlainText);
        s.setPerformanceHint(QStaticText::AggressiveCaching);
        s.prepare(QTransform(), f);
        return s;
    };
    if (Cached) {
        for (const canvas::Shape* s : layer->shapes())
            if (const ElementShape* e = asElement(s))
                for (int i = 0; i < e->ParSayisi(); ++i) {
                    const TKontakParametre& b = e->box(i);
                    laid.push_back({prepared(b.LinkDeger, f8), prepared(b.Aciklama.str().left(12), f6),
                                    prepared(b.Opr.str() + QLatin1Char(' ') + b.AdresStr.str(), f8)});
                }
    }
    for (auto _ : state) {
        QPainter p(&img);
        p.fillRect(img.rect(), QColor(255, 251, 240));
        size_t k = 0;
        for (const canvas::Shape* s : layer->shapes()) {
            const ElementShape* e = asElement(s);
            if (!e)
                continue;
            const int L = int(e->Left()), T = int(e->Top()), R = int(e->Right());
            const int M = T + 50;
            p.setPen(Qt::black);
            p.setBrush(Qt::NoBrush);
            p.drawRect(L - 2, M - 1, 1, 3);
            p.drawRect(R, M - 1, 1, 3);
            for (int i = 0; i < e->ParSayisi(); ++i) {
                const TKontakParametre& b = e->box(i);
                const int bx = L + b.left, by = T + b.top;
                p.setPen(Qt::white);
                p.setBrush(QColor(192, 220, 192));
                p.drawRect(bx - 1, by, 47, 22);
                if (Cached) {
                    const Texts& t = laid[k++];
                    p.setPen(Qt::blue);
                    p.setFont(f8);
                    p.drawStaticText(QPointF(bx, by - 1), t.value);
                    p.setPen(Qt::black);
                    p.setFont(f6);
                    p.drawStaticText(QPointF(bx, by + 12), t.description);
                    p.setFont(f8);
                    p.drawStaticText(QPointF(bx, by + 20), t.operand);
                    continue;
                }
                p.setPen(Qt::blue);
                p.setFont(f8);
                p.drawText(QPointF(bx, by - 1 + a8), b.LinkDeger);
                p.setPen(Qt::black);
                p.setFont(f6);
                p.drawText(QPointF(bx, by + 12 + a6), b.Aciklama.str().left(12));
                p.setFont(f8);
                p.drawText(QPointF(bx, by + 20 + a8), b.Opr.str() + QLatin1Char(' ') + b.AdresStr.str());
            }
        }
    }
}
void BareQPainter(benchmark::State& state) { bareQPainter<true>(state); }
void BareQPainterShaping(benchmark::State& state) { bareQPainter<false>(state); }
BENCHMARK(BareQPainterShaping)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareQPainter)->Arg(1000)->Unit(benchmark::kMillisecond);

// Probes among 10,000 shapes: points on empty page (the whole layer walked) and points on
// random cells.
void ShapeAt(benchmark::State& state)
{
    canvas::DrawingCanvas canvas;
    const int rows = addElements(canvas.activeLayer(), 10000);
    canvas.setPageSize(720, rows * RowPitch + LabelOffset);
    const bool miss = state.range(0) == 0;
    QRandomGenerator rng(42);
    std::vector<QPointF> points;
    for (int i = 0; i < 1024; ++i) {
        const int row = int(rng.bounded(rows));
        const int col = int(rng.bounded(8));
        const double x = XOrigin + CellPitch * col + (miss ? CellWidth + 1 : 10);
        points.emplace_back(miss ? 710 : x, LabelOffset + RowPitch * row + (miss ? 101 : 50));
    }
    size_t i = 0;
    int found = 0;
    for (auto _ : state) {
        const canvas::Shape* s = canvas.shapeAt(points[i++ & 1023]);
        found += s != nullptr;
        benchmark::DoNotOptimize(s);
    }
    state.counters["found_share"] = double(found) / double(state.iterations());
}
BENCHMARK(ShapeAt)->Arg(0)->Arg(1)->ArgNames({"hit"})->Unit(benchmark::kMicrosecond);

} // namespace
