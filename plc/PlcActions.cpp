/*
 * Carries out controller operations over the text command channel: send a command line, read the
 * reply lines, report the result through the view and the prompts. Run and stop begin with a fresh
 * login through check and PLC_Connect, while memory reset, checksum and IP readout use the
 * connection already open. Of the two line readers, EthernetOku handles a failure itself and
 * returns a marker text, and rawLine leaves the reaction to its caller. Waits run a local event
 * loop, so the connection can change in the middle of an operation. Draining before a command
 * keeps leftovers of an earlier reply from being read as its answer.
 */
#include "plc/PlcActions.h"

#include "core/HexText.h"
#include "platform/prompts/Prompts.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QEventLoop>
#include <QTimer>

using core::TXT;

namespace plc {

namespace {

const char* const kGreeting = "Welcome to VORN Administration Terminal";
const char* const kWrongPassword = "Password: Wrong password.";
// Counts lines, not time: a banner may put up to ten other lines before the greeting, but the
// first failed read ends the search.
constexpr int kGreetingReads = 11;
constexpr int kRunPolls = 6;

int numberOr(const QString& text, int otherwise)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : otherwise;
}

} // namespace

ChannelTiming ChannelTiming::from(const platform::Settings& s)
{
    namespace k = platform::keys;
    ChannelTiming t;
    t.connectMs = s.integer(k::kPlcConnectTimeoutMs);
    t.readMs = s.integer(k::kPlcReadTimeoutMs);
    t.greetingWaitMs = s.integer(k::kPlcGreetingWaitMs);
    t.runPollWaitMs = s.integer(k::kPlcRunPollWaitMs);
    t.shortWaitMs = s.integer(k::kPlcShortWaitMs);
    t.defaultPort = s.integer(k::kPlcCommandPort);
    return t;
}

// For "Revision: 512" with offset 10 and length 4, the label is found at 0 and mid(10, 4) gives
// "512". The offset counts from the label's first character, so it has to include the label's own
// length.
QString textAfterLabel(const QString& line, const QString& label, int offset, int length)
{
    const int q = int(line.indexOf(label));   // -1 when missing
    return line.mid(q + offset, length).trimmed();
}

PlcActions::PlcActions(core::ProcessState& state, const core::Language& language, platform::Prompts& prompts,
                       PlcView& view, ChannelTiming timing)
    : state_(state), language_(language), prompts_(prompts), view_(view), timing_(timing)
{
}

QString PlcActions::text(core::TextId id) const { return language_.caption(id); }

// Text that is no number or lies above 65535 falls back to the default port: "70000" parses, but
// would be cut to another port by the 16-bit cast.
quint16 PlcActions::port() const
{
    bool ok = false;
    const uint p = PLCPort.toUInt(&ok);
    return ok && p <= 0xFFFF ? quint16(p) : quint16(timing_.defaultPort);
}

// Timers and socket events still run during the wait, so a caller must not assume the connection
// survived it. Zero or a negative time returns at once without handling any event.
void PlcActions::bekle(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!interrupt_) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    // The interrupt is asked every few milliseconds and ends the wait early.
    QTimer poll;
    // The first question comes after 20 ms, so a shorter wait, such as the default 10 ms short
    // wait, ends before the interrupt is asked.
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        // Tested again on each tick because an event handled in this loop may clear the interrupt,
        // and calling an empty std::function throws.
        if (interrupt_ && interrupt_())
            loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void PlcActions::setInterrupt(std::function<bool()> stop)
{
    // Copied here before the move on the next line empties the parameter; bekle and the channel
    // both need it, or one kind of wait would ignore a cancel.
    interrupt_ = stop;
    channel_.setInterrupt(std::move(stop));
}

void PlcActions::PLCButonAyarla() { view_.setPlcButtons(channel_.isConnected()); }

// Callers compare the result with kNoBagKes. The marker covers both a cancelled and a failed read,
// but only the failed one drops the channel, logs text 236 and updates the buttons.
QString PlcActions::EthernetOku()
{
    if (const std::optional<QString> line = channel_.readLine(timing_.readMs))
        return *line;
    if (channel_.interrupted())
        return QString::fromLatin1(kNoBagKes);   // cut short by the user: the channel still works
    channel_.drop();
    view_.log(text(TXT(236)));
    PLCButonAyarla();
    return QString::fromLatin1(kNoBagKes);
}

std::optional<QString> PlcActions::rawLine() { return channel_.readLine(timing_.readMs); }

// Replaces any open connection. Status 3 always leaves the channel dropped; 1 and 2 do not drop it
// here. The controller's revision is stored in the shared state, where runDirect and check use it
// to choose their path.
TPLCStatus PlcActions::PLC_Connect(const QString& host, const QString& pw)
{
    TPLCStatus r;
    channel_.drop();
    if (!channel_.open(host, port(), YerelIP, timing_.connectMs)) {
        channel_.drop();
        r.status = 3;
        PLCButonAyarla();
        return r;
    }
    const QString noLine = QString::fromLatin1(kNoBagKes);
    auto finish = [&](quint8 status) {
        r.status = status;
        if (status == 3)
            channel_.drop();
        // Comes after the drop, since the buttons are set from isConnected.
        PLCButonAyarla();
        return r;
    };
    QString line;
    for (int i = 0; i < kGreetingReads; ++i) {
        bekle(timing_.greetingWaitMs);
        line = EthernetOku();
        if (line == noLine || line.contains(QLatin1String(kGreeting)))
            break;
    }
    // The loop also ends on a failed read or after the last allowed line, so the greeting has to
    // be tested once more.
    if (!line.contains(QLatin1String(kGreeting)))
        return finish(3);
    if (!channel_.sendLine(pw))
        return finish(3);
    line = EthernetOku();
    if (line == noLine)   // a read failure is no login
        return finish(3);
    if (line == QLatin1String(kWrongPassword))
        return finish(2);
    if (!channel_.sendLine(QStringLiteral("info")))
        return finish(3);
    // The first line of the info reply is read only to reach the second, which carries the
    // revision.
    const QString first = EthernetOku();
    const QString revisionLine = first == noLine ? noLine : EthernetOku();
    if (revisionLine == noLine)
        return finish(3);
    r.version = textAfterLabel(revisionLine, QStringLiteral("Revision:"), 10, 4);
    state_.firmwareRevision = numberOr(r.version, -1);
    // Reset on each login, so a controller below revision 500 does not keep the loader number of
    // the one before it.
    LoaderNo = -1;
    if (state_.firmwareRevision >= 500) {
        const QString loader = EthernetOku();
        // Each read depends on the one before: after a failure EthernetOku is not called again,
        // which would report the same failure twice.
        const QString firmware = loader == noLine ? noLine : EthernetOku();
        const QString userApp = firmware == noLine ? noLine : EthernetOku();
        if (userApp == noLine)
            return finish(3);
        r.loader = textAfterLabel(loader, QStringLiteral("Loader  :"), 9, 4);
        r.firmware = textAfterLabel(firmware, QStringLiteral("Firmware:"), 9, 4);
        r.userApp = textAfterLabel(userApp, QStringLiteral("User App:"), 9, 4);
        LoaderNo = numberOr(r.loader, -1);
        PLCFirmwareNo = numberOr(r.firmware, -1);
    }
    // Discards the rest of the info reply, which the next command would otherwise read as its own.
    channel_.drain();
    return finish(1);
}

// Needs the busy flag already held by the caller. BilgiGoster is a one-shot request: it is cleared
// at the end whatever the outcome, so the version details are logged for one login only.
void PlcActions::check()
{
    PLCDurum = PLC_Connect(state_.connectionTarget, password);
    switch (PLCDurum.status) {
    case 1:
        if (BilgiGoster) {
            view_.clearLog();
            view_.log(text(TXT(235)));
            view_.log(QStringLiteral("Ver : ") + PLCDurum.version);
            if (state_.firmwareRevision >= 500) {
                view_.log(QStringLiteral("Loader   : ") + PLCDurum.loader);
                view_.log(QStringLiteral("Firmware : ") + PLCDurum.firmware);
                view_.log(QStringLiteral("User App : ") + PLCDurum.userApp);
            }
            view_.log(QStringLiteral("IP  : ") + state_.connectionTarget + QStringLiteral(" - MAC : ") + macAddress);
        }
        break;
    case 2:
        prompts_.message(text(TXT(377)), platform::Prompts::Icon::Warning);
        PLCButonAyarla();
        if (hooks.passwordDialog)
            hooks.passwordDialog(QStringLiteral("SifreGir"), password);
        break;
    default:
        if (!channel_.interrupted())   // a login the user cancelled needs no message
            prompts_.message(text(TXT(236)), platform::Prompts::Icon::Error);
        Programlandi = false;
        break;
    }
    BilgiGoster = false;
}

void PlcActions::ActPLCcheckExecute()
{
    if (state_.busy)
        return;
    BusyScope busy(state_);
    check();
}

void PlcActions::ActPLCStartExecute()
{
    if (state_.busy || view_.help(1026))
        return;
    if (remote()) {
        if (remote_)
            remote_->PLCRun();
        return;
    }
    BusyScope busy(state_);
    runDirect();
    // Placed here rather than in runDirect so that each of its early returns also gives the normal
    // cursor back.
    view_.setBusyCursor(false);
}

void PlcActions::runDirect()
{
    BilgiGoster = false;
    check();
    if (PLCDurum.status != 1)
        return;
    view_.setBusyCursor(true);
    channel_.drain();
    if (!channel_.sendLine(QStringLiteral("run")))
        return;
    const QString line = EthernetOku();
    auto notRunning = [this] {
        prompts_.message(text(TXT(719)), platform::Prompts::Icon::Warning);
        view_.log(text(TXT(719)));
        view_.log(text(TXT(241)));
    };
    // This reply only says that the task was created; newer firmware is then asked for its state.
    // A line matching neither text reports nothing here.
    if (line.contains(QLatin1String("Task create status: 1 (OK!)"))) {
        int runState = 0;
        // Revision 270 is taken as running on the reply alone, 271 is polled.
        if (state_.firmwareRevision <= 270) {
            runState = 5;
        } else {
            // Ends at the first 5 or after six polls, about 0.6 s with the default wait. A reply
            // under 4 bytes uses up its poll.
            for (int poll = 0; poll < kRunPolls && runState != 5; ++poll) {
                // Only a whole reply to this poll counts: what came late for an earlier one
                // is thrown away first.
                channel_.drain();
                // LinkSoruEkle appends, so without this the second poll would ask for two
                // addresses. With one address the request begins "readplcm 2 ".
                link_.clearRequest();
                link_.LinkSoruEkle(9, 55);
                if (!channel_.send(link_.request()))
                    return;
                bekle(timing_.runPollWaitMs);
                // The connection may have closed during the wait; the state is then unknown, so
                // neither result is logged.
                if (!channel_.isConnected())
                    return;
                const QByteArray reply = channel_.takeAvailable();
                if (reply.size() < 4)
                    continue;
                link_.setReply(reply);
                runState = link_.DegerVer2(9, 55).toInt();
            }
        }
        if (runState == 5)
            view_.log(text(TXT(240)));
        else
            notRunning();
    } else if (line.contains(QLatin1String("Task create status: 0 (FAILED!)"))) {
        notRunning();
    }
}

void PlcActions::ActStopExecute()
{
    if (state_.busy || view_.help(1026))
        return;
    if (remote()) {
        if (remote_)
            remote_->PLCStop();
        return;
    }
    BusyScope busy(state_);
    BilgiGoster = false;
    check();
    if (PLCDurum.status != 1) {
        view_.setBusyCursor(false);
        return;
    }
    channel_.drain();
    if (!channel_.sendLine(QStringLiteral("stop")))
        return;
    const QString line = EthernetOku();
    // A controller that was not running counts as stopped too.
    if (line == QLatin1String("Task is not running") || line.contains(QLatin1String("Task stopped")))
        view_.log(text(TXT(241)));
    else
        view_.log(text(TXT(236)));
}

void PlcActions::ActPLCRstExecute()
{
    if (state_.busy || view_.help(1051))
        return;
    if (state_.editingRefused()) {
        prompts_.message(text(TXT(515)));
        return;
    }
    auto confirmed = [this] {
        return prompts_.question(text(TXT(237)), platform::Prompts::Buttons::OkCancel,
                                 platform::Prompts::Icon::Question, text(TXT(212))) == platform::Prompts::Answer::Ok;
    };
    if (remote()) {
        // The same question on both roads: the reset wipes the controller's memory.
        if (remote_ && confirmed())
            remote_->PLCMemReset();
        return;
    }
    if (!channel_.isConnected()) {
        prompts_.message(text(TXT(514)));
        return;
    }
    // Taken before the question, so no other operation starts while the box is open.
    BusyScope busy(state_);
    // The connection is checked again because it may have been lost while the question waited for
    // its answer.
    if (!confirmed() || !channel_.isConnected())
        return;
    channel_.drain();
    if (!channel_.sendLine(QStringLiteral("plcmemrst")))
        return;
    view_.log(EthernetOku().contains(QLatin1String("OK!")) ? text(TXT(238)) : text(TXT(239)));
}

void PlcActions::generalError()
{
    // Drop and button update come before the message box, so the window already shows the lost
    // connection while the box is open.
    channel_.drop();
    PLCButonAyarla();
    prompts_.message(text(TXT(236)), platform::Prompts::Icon::Error);
}

// Works in three exchanges: info gives the program's base address, a read at the base gives its
// length, and a read behind the program gives the checksum. Empty text means no connection, a
// failed exchange or a reply without the expected label or colon; only a failed exchange reports
// an error. BusyScope restores the earlier flag, so an operation already holding it may call this.
QString PlcActions::PLCSchekSumVer()
{
    if (!channel_.hasSocket() || !channel_.isConnected())
        return {};
    BusyScope busy(state_);
    channel_.drain();
    if (!channel_.sendLine(QStringLiteral("info"))) {
        generalError();
        return {};
    }
    bekle(timing_.shortWaitMs);
    std::optional<QString> line;
    // Only the eighth line is kept. A reply with fewer lines runs into the read time-out and ends
    // as a general error.
    for (int i = 0; i < 8; ++i) {
        line = rawLine();
        if (!line) {
            generalError();
            return {};
        }
    }
    const int p = int(line->indexOf(QLatin1String("Program0 base:")));
    if (p < 0)
        return {};
    const QString baseText = line->mid(p + 21, 4);
    const quint64 base = core::hextointd(baseText);

    channel_.drain();
    if (!channel_.sendLine(QStringLiteral("read ") + baseText)) {
        generalError();
        return {};
    }
    bekle(timing_.shortWaitMs);
    line = rawLine();
    if (!line) {
        generalError();
        return {};
    }
    const int c = int(line->indexOf(QLatin1Char(':')));
    const QString lengthText = c >= 0 ? line->mid(c + 7, 5) : QString();

    // Base "A000" and length "00120" give A000 + 120 + 4 = A124 in hexadecimal, sent as "read
    // A124". Smaller addresses are padded to four digits.
    const quint64 address = base + core::hextointd(lengthText) + 4;
    if (!channel_.sendLine(QStringLiteral("read ") +
                           QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper())) {
        generalError();
        return {};
    }
    bekle(timing_.shortWaitMs);
    line = rawLine();
    if (!line) {
        generalError();
        return {};
    }
    const int d = int(line->indexOf(QLatin1Char(':')));
    return d >= 0 ? line->mid(d + 4, 8).toUpper() : QString();
}

void PlcActions::ActPLCIPAyarExecute()
{
    if (state_.busy || view_.help(1052))
        return;
    if (state_.editingRefused()) {
        prompts_.message(text(TXT(515)));
        return;
    }
    // Cleared before any check, so a failed attempt does not leave the previous controller's
    // answer for the dialog.
    ifconfigReply.clear();
    if (!channel_.isConnected()) {
        prompts_.message(text(TXT(514)));
        return;
    }
    BusyScope busy(state_);
    channel_.drain();
    if (!channel_.sendLine(QStringLiteral("ifconfig"))) {
        prompts_.message(text(TXT(514)));
        return;
    }
    const std::optional<QString> line = rawLine();
    if (!line || line->isEmpty())
        return;
    ifconfigReply = *line;
    // Called with the busy flag still held, so the starters here do nothing until the hook
    // returns.
    if (hooks.ipConfigDialog)
        hooks.ipConfigDialog();
}

void PlcActions::ActNetWorkSifreSetExecute()
{
    if (state_.busy || view_.help(1050))
        return;
    if (state_.editingRefused()) {
        prompts_.message(text(TXT(515)));
        return;
    }
    // The web service needs no open channel, so this is decided before the connection is looked
    // at; the mode text tells the dialog which way the new password goes.
    if (remote()) {
        if (hooks.passwordDialog)
            hooks.passwordDialog(QStringLiteral("SifreSetREMX"), password);
    } else if (channel_.isConnected()) {
        if (hooks.passwordDialog)
            hooks.passwordDialog(QStringLiteral("SifreSet"), password);
    } else {
        prompts_.message(text(TXT(514)));
    }
}

void PlcActions::ActManipExecute()
{
    if (state_.busy)
        return;
    if (state_.editingRefused()) {
        prompts_.message(text(TXT(515)));
        return;
    }
    if (hooks.manualAddressDialog)
        hooks.manualAddressDialog();
}

// Opens the dialog without asking for a connection or taking the busy flag.
void PlcActions::AdvGlowButton34Click()
{
    if (state_.busy || view_.help(1031))
        return;
    if (hooks.clockDialog)
        hooks.clockDialog();
}

} // namespace plc
