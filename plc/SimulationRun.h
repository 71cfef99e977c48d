#pragma once
// One simulation run: the shared block, the simulator program, the flags and the two refresh
// loops (the ladder's, about every 10 ms, and the simulation page's, about every 15 ms), both
// QTimers that every stop and every failed start stops. The windows fill in the hooks.

#include "plc/SimulatorLink.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace core {
class Language;
struct ProcessState;
struct TextId;
}
namespace platform {
class Prompts;
class Settings;
}

namespace plc {

class SimulationRun : public QObject {
    Q_OBJECT
public:
    static constexpr int kLadderTickMs = 10;
    static constexpr int kPageTickMs = 15;

    // `compSimFolder` is the product folder's comp_sim, where the build leaves `demo`.
    SimulationRun(core::ProcessState& state, const core::Language& language, platform::Prompts& prompts,
                  const platform::Settings& settings, QString compSimFolder, QObject* parent = nullptr);
    ~SimulationRun() override;

    // The loops and what a start needs.
    struct Hooks {
        std::function<int()> build;             // maincompiler(1): 1 when the program is there
        std::function<void()> ladderRefresh;    // one ladder refresh
        std::function<void()> pageRefresh;      // one page refresh
        std::function<void()> endedOnItsOwn;    // the window's stop after the program ended
    } hooks;

    enum class Loop { Ladder, Page };

    // `InitSharedMemory`: maps the block (an earlier mapping stays). A block that cannot be
    // made or mapped, or has another size, is said so (texts 4190, 4191) and gives false.
    bool InitSharedMemory();
    const platform::BlockView& block() const { return block_.view(); }
    bool SimDegerYaz(int area, int element, const QString& text);
    QString SimDegerVer(int area, int element) const;

    // The start of both paths: a fresh block (whatever was left under its name is replaced),
    // SB[101] := 0, the build, the program with its hand-shake. True when the program runs; then `SimulasyonAcik` is set and the loop of
    // `loop` runs. False leaves nothing running (a failed build reports itself; the other
    // failures are said with their texts).
    bool start(Loop loop);
    // SB[101] := 0, both loops stopped, the program ended (terminated after the grace time),
    // `SimulasyonAcik` cleared. Does nothing more when nothing runs.
    void stop();

    bool SimulasyonAcik() const;
    bool SimDonguAcik() const { return ladderTimer_.isActive(); }
    bool SayfaDonguAcik() const { return pageTimer_.isActive(); }
    bool PanelYaziliyor = false;   // a panel write is in progress: the page refresh skips once
    SimulatorProcess& process() { return process_; }
    const SimulatorSetup& setup() const { return setup_; }
    QTimer& ladderTimer() { return ladderTimer_; }
    QTimer& pageTimer() { return pageTimer_; }

    // The loop bodies (the timers' slots; tests call them directly).
    void SimuLoop();
    void SimuLoop2();

private:
    QString text(core::TextId id) const;
    void say(const QString& text);

    core::ProcessState& state_;
    const core::Language& language_;
    platform::Prompts& prompts_;
    const platform::Settings& settings_;
    QString compSim_;
    SimulatorSetup setup_;
    platform::SharedBlock block_;
    SimulatorProcess process_;
    QTimer ladderTimer_;
    QTimer pageTimer_;
};

} // namespace plc
