// The online link against the controller stand-in, every value changing.
//
//   QT_QPA_PLATFORM=offscreen out/bin/bench_plc --benchmark_filter=Link
//
// LinkAgainstAnimatedStandIn: the stand-in (--animate: every MI, MF, MB and MW changes every
// 10 ms) on a thread of its own; the link logged in to it ticks every 50 ms for 10 s over a
// screen of 20 box elements holding 200 operand boxes, each tick followed by an offscreen
// repaint of the view (the 720-pixel page across, the 700 pixels polled down). Counters: cpu_percent, the GUI thread's CPU time over the
// wall time; tick_us, the mean tick (decode, request, copy) with its repaint; floor_us, the
// same request and reply bytes over a bare QTcpSocket plus one repaint of the same view (the
// boxes showing the link's last values), measured in the same run for 3 s; ratio = tick_us /
// floor_us; link_us is the tick without its repaint.
#include "plc/OnlineLink.h"
#include "plc/OperandValues.h"
#include "plc/PlcActions.h"

#include "fakeplc/FakePlc.h"
#include "core/Language.h"
#include "core/ProcessState.h"
#include "ladder/LadderPaint.h"
#include "ladder/LadderShapes.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

class QuietView : public plc::PlcView {
public:
    void log(const QString&) override {}
    void clearLog() override {}
    void setPlcButtons(bool) override {}
    bool help(int) override { return false; }
    void setBusyCursor(bool) override {}
};

double threadCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

QImage symbol(int width)
{
    QImage img(width, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.drawRect(width / 2 - 10, 35, 20, 30);
    return img;
}

const ladder::ElementPictures& pictures()
{
    static const ladder::ElementPictures pics = [] {
        ladder::ElementPictures p;
        for (auto& list : p.oneCell)
            list.push_back(ladder::Picture::fromBitmap(symbol(70)));
        for (auto& list : p.twoCell)
            list.push_back(ladder::Picture::fromBitmap(symbol(140)));
        return p;
    }();
    return pics;
}

// 20 two-cell elements of 10 boxes: MI, MF, MB and MW in turn.
std::vector<plc::OnlineLink::PollItem> fillScreen(canvas::DrawingCanvas& canvas)
{
    canvas.setPageSize(720, 2000);   // the editor's page width
    canvas::Layer* layer = canvas.activeLayer();
    const int areas[] = {1, 2, 5, 11};
    std::vector<plc::OnlineLink::PollItem> items;
    int n = 0;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col) {
            auto* e = new ladder::TSCDKontak;
            const int x = 32 + 144 * col, y = 20 + 120 * row;
            e->setBounds(x, y, x + 140, y + 100);
            e->KId = row * 4 + col + 1;
            e->setParSayisi(10);
            for (int i = 0; i < 10; ++i, ++n) {
                ladder::TKontakParametre& b = e->box(i);
                b.left = 4 + (i % 2) * 70;
                b.top = 4 + (i / 2) * 18;
                b.Oprid = areas[n % 4];
                b.Opr = QString::fromLatin1(core::kOperandAreas[size_t(b.Oprid - 1)].code);
                b.AdresStr = QString::number(n);
                items.push_back({b.Oprid, n});
            }
            layer->addShape(e);
        }
    return items;
}

void repaint(canvas::DrawingCanvas& canvas, QImage& view)
{
    view.fill(Qt::white);
    QPainter p(&view);
    canvas.renderActiveLayer(p, QRectF(0, 0, view.width(), view.height()));
}

void LinkAgainstAnimatedStandIn(benchmark::State& st)
{
    fakeplc::Options o;
    o.animate = true;
    fakeplc::FakePlcThread standIn(o);
    if (!standIn.start()) {
        st.SkipWithError("the stand-in did not start");
        return;
    }
    core::ProcessState state;
    state.connectionTarget = QStringLiteral("127.0.0.1");
    core::Language language;
    platform::ScriptedPrompts prompts;
    QuietView view;
    plc::ChannelTiming timing;
    timing.greetingWaitMs = 5;
    plc::PlcActions actions(state, language, prompts, view, timing);
    actions.PLCPort = QString::number(standIn.commandPort());
    actions.password = QStringLiteral("9052");

    canvas::DrawingCanvas canvas;
    ladder::installLadderPaint(canvas, &pictures());
    const std::vector<plc::OnlineLink::PollItem> items = fillScreen(canvas);
    QImage image(720, plc::kVisibleHeight, QImage::Format_RGB32);   // the page across, the polled band down

    plc::OnlineLink link(state, actions, prompts);
    bool down = true;
    link.hooks.canvas = [&] { return &canvas; };
    link.hooks.linkButtonDown = [&] { return down; };
    link.hooks.setLinkButton = [&](bool d) { down = d; };

    for (auto _ : st) {
        link.Act_LinkExecute();
        if (!link.LinkAcik()) {
            st.SkipWithError("no login");
            return;
        }
        link.directTimer()->stop();
        // The link's own cadence: a tick every 50 ms, each followed by the repaint.
        double tickNs = 0, linkNs = 0;
        int ticks = 0;
        QTimer cadence;
        cadence.setInterval(plc::OnlineLink::kTickMs);
        QObject::connect(&cadence, &QTimer::timeout, [&] {
            QElapsedTimer t;
            t.start();
            link.directTick();
            link.directTimer()->stop();
            linkNs += double(t.nsecsElapsed());
            repaint(canvas, image);
            tickNs += double(t.nsecsElapsed());
            ++ticks;
        });
        QElapsedTimer wall;
        const double cpu0 = threadCpuMs();
        wall.start();
        cadence.start();
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        cadence.stop();
        const double cpuPercent = 100.0 * (threadCpuMs() - cpu0) / double(wall.elapsed());
        if (!link.LinkAcik()) {
            st.SkipWithError("the link ended");
            return;
        }
        // The floor: a bare socket logged in to the same stand-in, the same request bytes,
        // what arrived taken without waiting, and the same repaint.
        QTcpSocket bare;
        bare.connectToHost(QStringLiteral("127.0.0.1"), standIn.commandPort());
        bare.waitForConnected(2000);
        QElapsedTimer t0;
        t0.start();
        while (!bare.readAll().contains("Password: ") && t0.elapsed() < 3000)
            bare.waitForReadyRead(50);
        bare.write("9052\r\n");
        bare.waitForReadyRead(1000);
        bare.readAll();
        QList<quint16> addresses;
        for (const auto& it : items)
            addresses << quint16(*plc::byteAddress(it.area, it.element));
        const QByteArray request = plc::readRequest(addresses);
        double floorNs = 0;
        int floorTicks = 0;
        QByteArray reply(plc::LinkBuffers::kReplySize, '\0');
        QTimer floorCadence;
        floorCadence.setInterval(plc::OnlineLink::kTickMs);
        QObject::connect(&floorCadence, &QTimer::timeout, [&] {
            QElapsedTimer t;
            t.start();
            const QByteArray got = bare.readAll();
            std::memcpy(reply.data(), got.constData(), std::min<qsizetype>(got.size(), reply.size()));
            bare.write(request);
            repaint(canvas, image);
            floorNs += double(t.nsecsElapsed());
            ++floorTicks;
        });
        floorCadence.start();
        QEventLoop floorLoop;
        QTimer::singleShot(3000, &floorLoop, &QEventLoop::quit);
        floorLoop.exec();
        floorCadence.stop();

        down = false;
        link.Act_LinkExecute();
        const double tickUs = tickNs / std::max(1, ticks) / 1000.0;
        const double floorUs = floorNs / std::max(1, floorTicks) / 1000.0;
        st.counters["cpu_percent"] = cpuPercent;
        st.counters["ticks"] = ticks;
        st.counters["tick_us"] = tickUs;
        st.counters["floor_us"] = floorUs;
        st.counters["ratio"] = tickUs / floorUs;
        st.counters["link_us"] = linkNs / std::max(1, ticks) / 1000.0;
    }
}

} // namespace

BENCHMARK(LinkAgainstAnimatedStandIn)->Iterations(1)->Unit(benchmark::kSecond);
