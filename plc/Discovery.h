#pragma once
// Finding the controllers on the network: "PING" datagrams from each of the PC's IPv4
// addresses in turn, the answers as entries of the PLC picker, and the choice of one, which
// makes it the connection target and logs in. Discovery runs only when the user starts it.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QUdpSocket;

namespace core { class Language; struct ProcessState; struct TextId; }
namespace db { class Database; }
namespace platform { class Clock; class Prompts; class Settings; }

namespace plc {

class PlcActions;
class PlcList;
class Tfrm_PLCler;

// One picker entry.
struct ZutPLCData {
    QString IP;
    QString MAC;
    QString localAddress;   // the PC address that heard the answer
    QString password;       // not used by discovery
    QString name;
};

// The tick logic of `PINGSAYTimer`: per local address a bind and 12 datagrams, one per tick;
// the tick after the last address ends the discovery. An address whose bind fails three
// times is skipped.
class PingTicker {
public:
    struct Io {
        std::function<bool(const QString& address)> bind;
        std::function<void()> unbind;
        std::function<bool()> send;   // one "PING"
    };
    static constexpr int kPings = 12;
    static constexpr int kBindTries = 3;

    explicit PingTicker(Io io) : io_(std::move(io)) {}
    void start(const QStringList& addresses);
    // One tick; false when the discovery has ended (the socket is unbound then).
    bool tick();

    QStringList YerelAdresler;
    int ArayuzNo = 0;
    int PingSayisi = 0;
    int bindFailures = 0;
    QString boundAddress;

private:
    Io io_;
};

// "00:1A:2B:3C:4D:5E" of the first six bytes.
QString macText(const QByteArray& bytes);
// The entry of an answer, or nullopt for the PC's own "PING", a datagram shorter than six
// bytes, or a sender already listed.
std::optional<ZutPLCData> answerEntry(const QByteArray& datagram, const QString& sender,
                                      const QString& localAddress, const QStringList& listedIps);
// The picker caption of the n-th found PLC.
QString entryCaption(int n, const ZutPLCData& entry, const QString& nameLabel);
// Whether the first 7 characters of the two addresses agree (the picker's subnet test).
bool sameSubnetGuess(const QString& local, const QString& plc);

// `getIPs`: the machine's IPv4 addresses on interfaces that are up, can broadcast and are no
// loopback.
QStringList machineIPv4Addresses();

// The discovery and the picker of the main window.
class PlcDiscovery : public QObject {
public:
    static constexpr const char* kManualMac = "02:5A:3C:00:00:00";

    struct Hooks {
        std::function<void(bool fromFile)> firmwareUpdate;   // "UPG" / "UPGL" after a login
        std::function<void()> upload;                         // "UPLOAD" after a login (`prgupload`)
        std::function<void(bool fromFile)> webFirmware;       // the firmware items with "REMXPLC"
        std::function<void()> resetCanvasMode;                // the settings button's canvas reset
        std::function<bool(int topic)> help;                  // `HelpGoster`
        std::function<void(bool busy)> busyCursor;
    };

    PlcDiscovery(PlcActions& actions, PlcList& list, core::ProcessState& state, const core::Language& language,
                 platform::Prompts& prompts, platform::Settings& settings, db::Database& catalogue,
                 platform::Clock& clock, QWidget* pickerParent = nullptr);
    ~PlcDiscovery() override;

    Hooks hooks;
    QString AramaModu = QStringLiteral("CHECK");
    int BulunanSayisi = 0;

    // ---- Starters ------------------------------------------------------------------------
    void AdvGlowButton27Click();
    void ActUploadExecute();
    void MenuItem4Click();
    void PLCFirmwareDosyadanykle1Click();

    // ---- Discovery -----------------------------------------------------------------------
    void PINGAT();
    void PINGSAYTimer();
    void UDPSocketDataAvailable();
    // The local addresses: the setting, else the machine's.
    QStringList getIPs() const;
    bool running() const;

    // ---- The picker and the choice --------------------------------------------------------
    Tfrm_PLCler& picker();
    void choose(const ZutPLCData& entry, bool manual);
    // `PLCPWKaydet` with the clock.
    void PLCPWKaydet(const QString& mac, const QString& password);

    PingTicker& ticker() { return ticker_; }
    QTimer* timer() { return timer_; }
    QUdpSocket* socket() { return socket_.get(); }

private:
    bool bind(const QString& address);
    void unbind();
    bool sendPing();
    void firmwareStarter(bool fromFile);
    QString text(core::TextId id) const;
    QString staticSetting(const char* column) const;

    PlcActions& actions_;
    PlcList& list_;
    core::ProcessState& state_;
    const core::Language& language_;
    platform::Prompts& prompts_;
    platform::Settings& settings_;
    db::Database& catalogue_;
    platform::Clock& clock_;
    QWidget* pickerParent_;
    std::unique_ptr<QUdpSocket> socket_;
    QTimer* timer_ = nullptr;
    PingTicker ticker_;
    Tfrm_PLCler* picker_ = nullptr;
    bool running_ = false;
};

} // namespace plc
