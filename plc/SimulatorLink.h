#pragma once
// The simulator link: the shared block the simulator program keeps its operands in, one
// value at a time read and written by the operand area table, and the simulator process
// with its start hand-shake (the program sets SB[101] to 1 once it runs; 0 asks it to end).

#include "platform/shm/SharedMemory.h"

#include <QObject>
#include <QProcess>
#include <QString>

namespace platform { class Settings; }

namespace plc {

inline constexpr int kSimBlockSize = 30720;
inline constexpr int kSimControlArea = 6;     // SB
inline constexpr int kSimControlElement = 101;

// `SimDegerYaz`: writes the value text into element `element` of area `area` (1 to 12) as
// one store of the element's size. False, nothing written, for another id, an element
// outside its area (an area 12 element outside the block) or a null view.
bool SimDegerYaz(const platform::BlockView& block, int area, int element, const QString& text);
// `SimDegerVer`: the element's value as text (plc::valueText); "" for area 12, another id,
// an element outside its area or a null view.
QString SimDegerVer(const platform::BlockView& block, int area, int element);
// The byte offset of an element in the block, or -1 when it is refused as above.
int simOffset(int area, int element, std::size_t blockSize = kSimBlockSize);

// Where the simulator program lies and how it is started and stopped.
struct SimulatorSetup {
    QString program;          // comp_sim/demo of the product folder
    QString workingFolder;    // comp_sim
    QString blockName;        // given to the program in VORN_SIM_SHMEM
    int startTimeoutMs = 3000;
    int stopGraceMs = 1000;
    static SimulatorSetup from(const platform::Settings& settings, const QString& compSimFolder);
};

// The simulator program as a child process. It gets the block's name in its environment, a
// process group of its own (a stop, a failed start and TaloSoft's end end the whole group),
// SIGKILL when TaloSoft dies without stopping it, and the normal priority.
class SimulatorProcess : public QObject {
    Q_OBJECT
public:
    enum class Start { Started, Missing, NotStarted, NoHandshake, Ended };

    explicit SimulatorProcess(QObject* parent = nullptr);
    ~SimulatorProcess() override;

    // Starts the program and waits (without running other handlers) until SB[101] reads 1
    // in `block`. Anything but Started leaves no process.
    Start start(const SimulatorSetup& setup, const platform::BlockView& block);
    // SB[101] := 0, then the grace time to end, then terminate (and kill) the group; whatever
    // the program left in its group is killed in any case.
    void stop(const platform::BlockView& block, int graceMs);
    bool running() const { return process_.state() != QProcess::NotRunning; }
    // The program runs, or its process group may still hold what it started.
    bool active() const { return running() || group_ > 0; }
    // The program's process group (its own id), 0 when none is kept.
    qint64 group() const { return group_; }
    qint64 pid() const { return process_.processId(); }

signals:
    // The program ended while it was expected to run.
    void endedOnItsOwn();

private:
    void end(int graceMs);
    void signalGroup(int signal) const;
    QProcess process_;
    qint64 group_ = 0;
    bool expected_ = false;   // running: an end is not ours
};

} // namespace plc
