#pragma once
// The main window's direct operations on a controller over the command channel: the login,
// the line reader, the button state, the check, run, stop, memory reset and checksum read,
// and the openers of the settings dialogs. The main window holds one instance and forwards
// its actions here; what it shows goes through PlcView and the prompts.
//
// One busy flag (ProcessState::busy, `PLCMesgul`) covers every channel operation from its
// login to its last reply; while it is set every starter does nothing, and the waits let the
// window repaint without taking user input, so no operation runs inside another.

#include "plc/CommandChannel.h"
#include "plc/OperandValues.h"

#include "core/Language.h"
#include "core/ProcessState.h"

#include <QString>

#include <functional>

namespace platform {
class Prompts;
class Settings;
}

namespace plc {

// The outcome of a login.
struct TPLCStatus {
    quint8 status = 3;      // 1 logged in, 2 password refused, 3 no connection or no greeting
    QString version, loader, firmware, userApp;
};

// What the operations need of the main window.
class PlcView {
public:
    virtual ~PlcView() = default;
    virtual void log(const QString& line) = 0;            // a status-log line (`MesajYaz`)
    virtual void clearLog() = 0;
    virtual void setPlcButtons(bool connected) = 0;       // `PLCButonAyarla`'s widgets
    virtual bool help(int topic) = 0;                     // `HelpGoster`: true when help was shown instead
    virtual void setBusyCursor(bool busy) = 0;
};

// The remote web service's side of run, stop and memory reset ("REMXPLC"); the web-service
// client implements it.
class RemotePlc {
public:
    virtual ~RemotePlc() = default;
    virtual void PLCRun() = 0;
    virtual void PLCStop() = 0;
    virtual void PLCMemReset() = 0;
    // The password change and the clock of the settings dialogs.
    virtual void PLCPWSet(const QString& password) { Q_UNUSED(password); }
    virtual void PLCRTCOku() {}
    virtual void PLCRTCSet() {}
};

// The waits and time-outs, from the settings.
struct ChannelTiming {
    int connectMs = 6000;
    int readMs = 6000;
    int greetingWaitMs = 100;
    int runPollWaitMs = 100;
    int shortWaitMs = 10;
    int defaultPort = 23;
    static ChannelTiming from(const platform::Settings& settings);
};

class PlcActions {
public:
    static constexpr const char* kNoBagKes = "NoBagKes";
    static constexpr const char* kRemote = "REMXPLC";

    PlcActions(core::ProcessState& state, const core::Language& language, platform::Prompts& prompts,
               PlcView& view, ChannelTiming timing = {});

    void setTiming(const ChannelTiming& t) { timing_ = t; }
    const ChannelTiming& timing() const { return timing_; }
    void setRemote(RemotePlc* remote) { remote_ = remote; }
    RemotePlc* remotePlc() const { return remote_; }

    // ---- Selection and login state ------------------------------------------------------
    // The connection target is ProcessState::connectionTarget.
    QString PLCPort = QStringLiteral("23");
    QString macAddress;                                  // "xx" for the manual entry
    QString YerelIP = QStringLiteral("000.000.000.000");
    QString password;
    TPLCStatus PLCDurum;
    int LoaderNo = -1;
    int PLCFirmwareNo = -1;
    bool BilgiGoster = false;
    bool Programlandi = false;   // the last download's result (the download window's)
    QString ifconfigReply;       // `IfconfigKaydi.Cevap`: the "ifconfig" line for the IP dialog
    // The download's flags: the user cancelled; for the web service, a program or a firmware
    // image waits for the controller's stop (automatic: offered by the download itself).
    bool IndirmeIptal = false;
    bool IndirmeBekliyor = false;
    bool FirmwareBekliyor = false;
    bool FirmwareOtomatik = false;
    int PLCRevizyon() const { return state_.firmwareRevision; }
    bool PLCMesgul() const { return state_.busy; }
    core::ProcessState& state() { return state_; }

    CommandChannel& channel() { return channel_; }
    LinkBuffers& link() { return link_; }

    // ---- The channel ---------------------------------------------------------------------
    TPLCStatus PLC_Connect(const QString& host, const QString& password);
    QString EthernetOku();
    void PLCButonAyarla();
    // Waits `ms` while the window repaints; user input waits until the operation ends.
    void bekle(int ms);
    // While set, the waits of bekle and of the command channel ask `stop` every few
    // milliseconds (it may let the user act, as the download window's one button) and end
    // early when it answers true. Empty: the plain waits.
    void setInterrupt(std::function<bool()> stop);
    QString PLCSchekSumVer();

    // ---- Actions -------------------------------------------------------------------------
    void ActPLCcheckExecute();
    void ActPLCStartExecute();
    void ActStopExecute();
    void ActPLCRstExecute();
    void ActPLCIPAyarExecute();
    void ActNetWorkSifreSetExecute();
    void ActManipExecute();
    void AdvGlowButton34Click();

    // The check without the busy guard, for operations that already hold the flag.
    void check();

    // What the settings dialogs of the PLC do; their issue fills these in (empty: nothing).
    struct Hooks {
        std::function<void(const QString& mode, const QString& preset)> passwordDialog; // "SifreGir", "SifreSet", "SifreSetREMX"
        std::function<void()> ipConfigDialog;        // with ifconfigReply
        std::function<void()> manualAddressDialog;
        std::function<void()> clockDialog;
    } hooks;

    // Holds the busy flag for one operation and gives it back as it was.
    class BusyScope {
    public:
        explicit BusyScope(core::ProcessState& s) : s_(s), was_(s.busy) { s_.busy = true; }
        ~BusyScope() { s_.busy = was_; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        core::ProcessState& s_;
        bool was_;
    };

    QString text(core::TextId id) const;
    // The connection target is the remote web service, not a controller's address.
    bool remote() const { return state_.connectionTarget == QLatin1String(kRemote); }

private:
    quint16 port() const;
    // The "general error report": text 236 in a message box, the channel dropped.
    void generalError();
    std::optional<QString> rawLine();
    void runDirect();

    core::ProcessState& state_;
    const core::Language& language_;
    platform::Prompts& prompts_;
    PlcView& view_;
    ChannelTiming timing_;
    RemotePlc* remote_ = nullptr;
    std::function<bool()> interrupt_;
    CommandChannel channel_;
    LinkBuffers link_;
};

// The text at a label in a reply line: `length` characters from `offset` after the label's
// start (0-based), trimmed; a missing label counts as if it stood just before the line.
QString textAfterLabel(const QString& line, const QString& label, int offset, int length);

} // namespace plc
