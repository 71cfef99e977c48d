// The program download of a newer-family image ("program enable" to the reply of "program
// disable") against the stand-in as a child process, beside the raw loopback transfer of the
// same bytes: a bare socket connects, writes them and reads one line from a bare sink.

#include "../BenchProduct.h"

#include "plc/Download.h"
#include "plc/ImageCrc.h"
#include "plc/PlcActions.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

class QuietView : public plc::PlcView {
public:
    void log(const QString& l) override { if (qEnvironmentVariableIsSet("BENCH_VERBOSE")) fprintf(stderr, "log %s\n", qPrintable(l)); }
    void clearLog() override {}
    void setPlcButtons(bool) override {}
    bool help(int) override { return false; }
    void setBusyCursor(bool) override {}
};

struct Environment {
    QTemporaryDir dir;
    bench::BenchProduct product;
    QProcess fake;
    quint16 commandPort = 0, downloadPort = 0;
    platform::ScriptedPrompts prompts;
    QuietView view;
    std::unique_ptr<plc::PlcActions> actions;
    std::unique_ptr<plc::Downloader> downloader;

    Environment()
    {
        fake.setProgram(QStringLiteral(TALO_FAKEPLC));
        fake.setArguments({QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--revision"),
                           QStringLiteral("550"), QStringLiteral("--exit-with-stdin")});
        fake.start();
        fake.waitForStarted(5000);
        QString ready;
        // The ready text can arrive in pieces, so it is gathered until the marker shows. Five
        // seconds of silence or the child's exit ends the loop too, and the port match below then
        // fails and throws.
        while (!ready.contains(QLatin1String("fakeplc ready")) && fake.waitForReadyRead(5000))
            ready += QString::fromUtf8(fake.readAll());
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("command=(\\d+) download=(\\d+)")).match(ready);
        if (!m.hasMatch())
            throw std::runtime_error("fakeplc did not start");
        commandPort = m.captured(1).toUShort();
        downloadPort = m.captured(2).toUShort();
        product.state.connectionTarget = QStringLiteral("127.0.0.1");
        plc::ChannelTiming ct;
        ct.greetingWaitMs = 1;
        actions = std::make_unique<plc::PlcActions>(product.state, product.dm->language, prompts, view, ct);
        actions->PLCPort = QString::number(commandPort);
        actions->YerelIP = QStringLiteral("127.0.0.1");
        actions->password = QStringLiteral("9052");
        plc::DownloadTiming t;
        t.port = downloadPort;
        downloader = std::make_unique<plc::Downloader>(*actions, product.dm->language, prompts, view, product.dm->s1,
                                                       product.product->databaseDir(), t);
        downloader->AyrintiliKayit = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    }
    // The stand-in prints every command it receives; a full pipe would stop it.
    void drainFake()
    {
        // No event loop runs here, so the wait call is what moves pipe data into QProcess; a
        // timeout of 0 keeps it from blocking when nothing is there.
        while (fake.waitForReadyRead(0))
            fake.readAll();
        fake.readAll();
    }
};

Environment& env() { return bench::lastingEnvironment<Environment>(); }

// Byte i is the low byte of (i * 31) ^ (i >> 8), so neighbouring 256-byte blocks differ: byte 1 is
// 0x1F and byte 257 is 0x1E. The pattern starts over after 65536 bytes.
QByteArray imageOf(qint64 size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        b[i] = char((i * 31) ^ (i >> 8));
    return b;
}

void BM_PrgDownload(benchmark::State& state)
{
    Environment& e = env();
    const QByteArray image = imageOf(state.range(0));
    // The login happens outside the timed loop; any status but 1 ends the benchmark before a
    // download is tried.
    e.actions->check();
    if (e.actions->PLCDurum.status != 1) {
        state.SkipWithError("no login");
        return;
    }
    for (auto _ : state) {
        e.downloader->prgdownload(image, false);
        // The outcome is read from the Programlandi flag, so a failed download stops the run
        // instead of counting as a fast one.
        if (!e.actions->Programlandi) {
            if (qEnvironmentVariableIsSet("BENCH_VERBOSE")) {
                e.fake.waitForReadyRead(200);
                fprintf(stderr, "revision %d connected %d\n%s\n", e.product.state.firmwareRevision,
                        int(e.actions->channel().isConnected()), e.fake.readAll().right(600).constData());
            }
            state.SkipWithError("not programmed");
            break;
        }
        // This runs inside the timed loop, so its cost is part of each iteration.
        e.drainFake();
    }
    state.SetBytesProcessed(state.iterations() * image.size());
}
// Fixed iterations: every one opens a loopback connection, and thousands of them would leave
// the machine's ephemeral ports in TIME_WAIT.
BENCHMARK(BM_PrgDownload)->Arg(65536)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3);

// The floor: the same bytes over a fresh loopback connection to a sink that answers one line
// once it has them all.
void BM_RawLoopback(benchmark::State& state)
{
    const QByteArray image = imageOf(state.range(0));
    // Zero means the sink is not listening yet; the sink thread stores the port the system gave
    // it, and the main thread waits for that before connecting.
    std::atomic<quint16> port{0};
    std::atomic<bool> stop{false};
    std::thread sink([&] {
        QTcpServer server;
        server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        port = server.serverPort();
        while (!stop) {
            // The wait is kept to 100 ms so that an idle sink soon sees the stop flag.
            if (!server.waitForNewConnection(100))
                continue;
            std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
            qint64 got = 0;
            // Only the byte count matters here, and the answer goes out once the count is reached
            // or the sender is silent for 5 s.
            while (got < image.size() && s->waitForReadyRead(5000))
                got += s->readAll().size();
            s->write("Programmed.\r\n");
            s->waitForBytesWritten(5000);
            s->waitForDisconnected(5000);
        }
    });
    while (port == 0)
        QThread::msleep(1);
    for (auto _ : state) {
        QTcpSocket c;
        c.connectToHost(QStringLiteral("127.0.0.1"), port);
        c.waitForConnected(5000);
        c.write(image);
        // write() only queues the bytes; without an event loop these waits do the sending.
        while (c.bytesToWrite() > 0 && c.waitForBytesWritten(5000)) {
        }
        while (!c.canReadLine() && c.waitForReadyRead(5000)) {
        }
        c.readLine();
        c.disconnectFromHost();
    }
    // The flag has to be set before the join, or the sink would go on accepting and the join would
    // not return.
    stop = true;
    sink.join();
    state.SetBytesProcessed(state.iterations() * image.size());
}
BENCHMARK(BM_RawLoopback)->Arg(65536)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3);

} // namespace

namespace {

void BM_ImageCrc(benchmark::State& state)
{
    const QByteArray image = imageOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(plc::imageCrc(image));
    state.SetBytesProcessed(state.iterations() * image.size());
}
// No iteration count is fixed here, since no connections are opened and the library can choose its
// own.
BENCHMARK(BM_ImageCrc)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace
