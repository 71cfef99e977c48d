/*
 * Maps operand numbers to byte offsets in the shared block and drives the child process that works
 * on that block. Both value functions go through simOffset, so a refused operand is turned away
 * before the block is touched. A start clears the control byte, launches the program and polls
 * until the byte reads 1; a stop clears the byte and then lets end() escalate from waiting to
 * signals. expected_ tells an end asked for here from one the program made alone, and group_ lets
 * signals reach what the program started.
 */
#include "plc/SimulatorLink.h"

#include "plc/OperandValues.h"

#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#include <sys/prctl.h>

namespace plc {

int simOffset(int area, int element, std::size_t blockSize)
{
    const core::OperandArea* a = writableArea(area);
    if (!a || element < 0)
        return -1;
    // The write-only area skips this limit; the end of the block is its bound.
    if (a->typeId != core::kWriteOnlyArea.typeId && element > a->highest)
        return -1;
    // 64-bit arithmetic keeps a huge element from overflowing before the test. In a block of 30720
    // bytes a 4-byte element may start at 30716 at the latest.
    const qint64 at = qint64(a->base) + qint64(element) * a->size;
    if (at + a->size > qint64(blockSize))
        return -1;
    return int(at);
}

bool SimDegerYaz(const platform::BlockView& block, int area, int element, const QString& text)
{
    const int at = simOffset(area, element, block.size());
    if (at < 0 || block.isNull())
        return false;
    const QByteArray bytes = valueBytes(area, text);
    return block.write(std::size_t(at), bytes.constData(), int(bytes.size()));
}

QString SimDegerVer(const platform::BlockView& block, int area, int element)
{
    const core::OperandArea* a = readableArea(area);
    const int at = simOffset(area, element, block.size());
    // simOffset goes by the writable table, so an area that can be written but not read is refused
    // through the null a.
    if (!a || at < 0 || block.isNull())
        return QString();
    char bytes[4] = {};
    if (!block.read(std::size_t(at), bytes, a->size))
        return QString();
    return valueText(area, bytes);
}

SimulatorSetup SimulatorSetup::from(const platform::Settings& settings, const QString& compSimFolder)
{
    SimulatorSetup s;
    s.workingFolder = compSimFolder;
    s.program = QDir(compSimFolder).filePath(QStringLiteral("demo"));
    s.blockName = settings.text(QString::fromLatin1(platform::keys::kSimulatorSharedMemoryName));
    s.startTimeoutMs = settings.integer(QString::fromLatin1(platform::keys::kSimulatorStartTimeoutMs));
    s.stopGraceMs = settings.integer(QString::fromLatin1(platform::keys::kSimulatorStopGraceMs));
    return s;
}

// ---- SimulatorProcess ---------------------------------------------------------------------

namespace {

unsigned char controlByte(const platform::BlockView& block)
{
    // Starting from 0 makes a failed read count as "not ready" instead of as a hand-shake.
    unsigned char b = 0;
    block.read(std::size_t(simOffset(kSimControlArea, kSimControlElement)), &b, 1);
    return b;
}

} // namespace

SimulatorProcess::SimulatorProcess(QObject* parent) : QObject(parent)
{
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    // The program leads a process group of its own, so its stop reaches whatever it started.
    // When TaloSoft ends without its own stop (killed, crashed), the program is killed: the
    // grace an orderly end gives has no one left to wait for it.
    process_.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    // Ends during a start or a stop arrive here too, with expected_ already false, and stay
    // silent. group_ is kept, so active() still holds until end() has cleared the group.
    connect(&process_, &QProcess::finished, this, [this] {
        if (expected_) {
            expected_ = false;
            emit endedOnItsOwn();
        }
    });
}

SimulatorProcess::~SimulatorProcess()
{
    expected_ = false;
    end(0);
}

SimulatorProcess::Start SimulatorProcess::start(const SimulatorSetup& setup, const platform::BlockView& block)
{
    expected_ = false;
    end(0);   // never two simulators on one block
    const QFileInfo program(setup.program);
    if (!program.isFile() || !program.isExecutable())
        return Start::Missing;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORN_SIM_SHMEM"), setup.blockName);
    process_.setProcessEnvironment(env);
    // A 1 left over from an earlier run would pass as the hand-shake at once.
    SimDegerYaz(block, kSimControlArea, kSimControlElement, QStringLiteral("0"));
    process_.setWorkingDirectory(setup.workingFolder);
    process_.setProgram(program.absoluteFilePath());
    process_.setArguments({});
    process_.start();
    if (!process_.waitForStarted(setup.startTimeoutMs)) {
        end(0);
        return Start::NotStarted;
    }
    // The child made itself group leader, so its process id is also the group id.
    group_ = process_.processId();
    QElapsedTimer clock;
    clock.start();
    while (controlByte(block) != 1) {
        // The wait doubles as the 5 ms pause between polls. The timeout counts afresh from here:
        // with 3000 ms, launch and hand-shake together may take about 6 s.
        if (process_.waitForFinished(5)) {
            end(0);   // what it left in its group goes too
            return Start::Ended;
        }
        if (clock.elapsed() > setup.startTimeoutMs) {
            const unsigned char zero = 0;
            block.write(std::size_t(simOffset(kSimControlArea, kSimControlElement)), &zero, 1);
            end(0);
            return Start::NoHandshake;
        }
    }
    expected_ = true;
    return Start::Started;
}

void SimulatorProcess::stop(const platform::BlockView& block, int graceMs)
{
    expected_ = false;
    SimDegerYaz(block, kSimControlArea, kSimControlElement, QStringLiteral("0"));
    end(graceMs);
}

void SimulatorProcess::signalGroup(int signal) const
{
    // With group_ 0 the call would become kill(0, ...), which signals this application's own
    // process group.
    if (group_ > 0)
        ::kill(-pid_t(group_), signal);
}

void SimulatorProcess::end(int graceMs)
{
    // A grace of 0 goes straight to the signals. With 1000 ms the caller can be blocked for about
    // 2.5 s: 1000, then 500, then 1000.
    if (process_.state() != QProcess::NotRunning && !(graceMs > 0 && process_.waitForFinished(graceMs))) {
        signalGroup(SIGTERM);
        process_.terminate();
        if (!process_.waitForFinished(500)) {
            signalGroup(SIGKILL);
            process_.kill();
            process_.waitForFinished(1000);
        }
    }
    // Whatever the program started and left behind in its group ends with it.
    signalGroup(SIGKILL);
    // Forgotten at once, because the system may give the id to another process later.
    group_ = 0;
}

} // namespace plc
