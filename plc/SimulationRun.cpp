#include "plc/SimulationRun.h"

#include "core/ProcessState.h"
#include "core/Language.h"
#include "core/Texts.h"
#include "platform/prompts/Prompts.h"

namespace plc {

using core::TXT;

SimulationRun::SimulationRun(core::ProcessState& state, const core::Language& language, platform::Prompts& prompts,
                             const platform::Settings& settings, QString compSimFolder, QObject* parent)
    : QObject(parent), state_(state), language_(language), prompts_(prompts), settings_(settings),
      compSim_(std::move(compSimFolder))
{
    ladderTimer_.setInterval(kLadderTickMs);
    pageTimer_.setInterval(kPageTickMs);
    connect(&ladderTimer_, &QTimer::timeout, this, [this] { SimuLoop(); });
    connect(&pageTimer_, &QTimer::timeout, this, [this] { SimuLoop2(); });
    connect(&process_, &SimulatorProcess::endedOnItsOwn, this, [this] {
        if (!state_.simulation)
            return;
        // Stopped before the message, so no timer refreshes while the text is shown and the hook
        // finds the flag cleared.
        stop();
        say(text(TXT(4195)));
        if (hooks.endedOnItsOwn)
            hooks.endedOnItsOwn();
    });
}

SimulationRun::~SimulationRun()
{
    ladderTimer_.stop();
    pageTimer_.stop();
    if (process_.active())
        process_.stop(block(), 0);
}

QString SimulationRun::text(core::TextId id) const { return language_.caption(id); }
void SimulationRun::say(const QString& t) { prompts_.message(t, platform::Prompts::Icon::Warning); }

bool SimulationRun::SimulasyonAcik() const { return state_.simulation; }

bool SimulationRun::InitSharedMemory()
{
    setup_ = SimulatorSetup::from(settings_, compSim_);
    if (block_.open(setup_.blockName, kSimBlockSize))
        return true;
    say((block_.wrongSize() ? text(TXT(4191)) : text(TXT(4190))).arg(setup_.blockName, block_.errorText()));
    return false;
}

bool SimulationRun::SimDegerYaz(int area, int element, const QString& value)
{
    const bool written = plc::SimDegerYaz(block(), area, element, value);
    // The page's write hook raises this flag just before calling here, so it is lowered whether or
    // not the write succeeded.
    PanelYaziliyor = false;
    return written;
}

QString SimulationRun::SimDegerVer(int area, int element) const { return plc::SimDegerVer(block(), area, element); }

bool SimulationRun::start(Loop loop)
{
    ladderTimer_.stop();
    pageTimer_.stop();
    PanelYaziliyor = false;
    // The block is made afresh for every start, so a hand-shake written by anything but the
    // program started now (a writer left over from another run) never counts.
    setup_ = SimulatorSetup::from(settings_, compSim_);
    if (!block_.create(setup_.blockName, kSimBlockSize)) {
        say(text(TXT(4190)).arg(setup_.blockName, block_.errorText()));
        return false;
    }
    SimDegerYaz(kSimControlArea, kSimControlElement, QStringLiteral("0"));
    if (!hooks.build || hooks.build() != 1) {
        SimDegerYaz(kSimControlArea, kSimControlElement, QStringLiteral("0"));
        return false;
    }
    switch (process_.start(setup_, block())) {
    case SimulatorProcess::Start::Started:
        break;
    case SimulatorProcess::Start::Missing:
        say(text(TXT(4192)).arg(setup_.program));
        return false;
    case SimulatorProcess::Start::NotStarted:
        say(text(TXT(4193)).arg(setup_.program));
        return false;
    case SimulatorProcess::Start::NoHandshake:
        say(text(TXT(4194)).arg(setup_.startTimeoutMs));
        return false;
    case SimulatorProcess::Start::Ended:
        say(text(TXT(4195)));
        return false;
    }
    state_.simulation = true;
    (loop == Loop::Ladder ? ladderTimer_ : pageTimer_).start();
    return true;
}

void SimulationRun::stop()
{
    ladderTimer_.stop();
    pageTimer_.stop();
    PanelYaziliyor = false;
    state_.simulation = false;
    if (!block().isNull())
        SimDegerYaz(kSimControlArea, kSimControlElement, QStringLiteral("0"));
    if (process_.active())
        process_.stop(block(), setup_.stopGraceMs);
}

void SimulationRun::SimuLoop()
{
    if (state_.simulation && hooks.ladderRefresh)
        hooks.ladderRefresh();
}

void SimulationRun::SimuLoop2()
{
    if (state_.simulation && !PanelYaziliyor && hooks.pageRefresh)
        hooks.pageRefresh();
}

} // namespace plc
