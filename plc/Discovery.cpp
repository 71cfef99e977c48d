/*
 * Finds controllers by UDP and logs in to the one the user picks. A starter sets AramaModu and
 * calls PINGAT(), which loads the local addresses and starts a timer; each tick lets PingTicker
 * bind or send, while answers arriving in between become picker entries. When the ticks run out,
 * the picker is shown, and choose() sets the connection target, logs in and runs the hook that
 * AramaModu names. The running_ flag and state_.busy keep the starters from beginning a second
 * search during a search or a login.
 */
#include "plc/Discovery.h"

#include "plc/PlcActions.h"
#include "plc/PlcList.h"
#include "plc/Tfrm_PLCler.h"

#include "core/Language.h"
#include "core/ProcessState.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "platform/prompts/Prompts.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

using core::TXT;

namespace plc {

// ---- PingTicker -------------------------------------------------------------------------

void PingTicker::start(const QStringList& addresses)
{
    YerelAdresler = addresses;
    ArayuzNo = 0;
    PingSayisi = 0;
    bindFailures = 0;
}

// With two addresses, tick 1 binds the first and sends, leaving PingSayisi at 1 and ArayuzNo at 1.
// Ticks 2 to 12 send until PingSayisi is 12, tick 13 binds the second address, and tick 25 ends
// the run. ArayuzNo thus points to the next address while the current one is pinged.
bool PingTicker::tick()
{
    if (PingSayisi >= 1 && PingSayisi < kPings) {
        io_.send();   // a failed send counts as one too
        ++PingSayisi;
        return true;
    }
    if (ArayuzNo < YerelAdresler.size()) {
        io_.unbind();
        if (io_.bind(YerelAdresler[ArayuzNo])) {
            bindFailures = 0;
            io_.send();
            PingSayisi = 1;
        } else if (++bindFailures < kBindTries) {
            return true;   // the same address again next tick
        } else {
            // The third failure falls through to the increment below, whereas the first two return
            // before it and so keep ArayuzNo.
            bindFailures = 0;   // skipped
            PingSayisi = 0;
        }
    }
    // With no addresses the first tick ends here. After a last address that was pinged, the socket
    // has stayed bound for one more tick, so that late answers could still come in.
    if (ArayuzNo >= YerelAdresler.size()) {
        io_.unbind();
        return false;
    }
    ++ArayuzNo;
    return true;
}

// ---- Answers ----------------------------------------------------------------------------

QString macText(const QByteArray& bytes)
{
    QStringList parts;
    // quint8 keeps a byte such as 0xA3 from being read as a negative number; 0x0A gives "0A"
    // through the zero fill. Fewer than six bytes give fewer pairs.
    for (int i = 0; i < 6 && i < bytes.size(); ++i)
        parts << QStringLiteral("%1").arg(quint8(bytes[i]), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(':'));
}

std::optional<ZutPLCData> answerEntry(const QByteArray& datagram, const QString& sender, const QString& localAddress,
                                      const QStringList& listedIps)
{
    // One address is pinged up to 12 times and a controller may answer each time, so `listedIps`
    // keeps it to one entry.
    if (datagram.startsWith("PING") || datagram.size() < 6 || listedIps.contains(sender))
        return std::nullopt;
    ZutPLCData e;
    e.MAC = macText(datagram);
    e.IP = sender;
    e.localAddress = localAddress;
    return e;
}

QString entryCaption(int n, const ZutPLCData& e, const QString& nameLabel)
{
    QString caption = QString::number(n) + QStringLiteral(":MAC->") + e.MAC + QStringLiteral("\r\nIP  -> ") + e.IP;
    if (!e.name.isEmpty())
        caption += QStringLiteral("\r\n") + nameLabel + QStringLiteral(" -> ") + e.name;
    return caption;
}

bool sameSubnetGuess(const QString& local, const QString& plc) { return local.left(7) == plc.left(7); }

QStringList machineIPv4Addresses()
{
    QStringList out;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto f = i.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::CanBroadcast) || (f & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& a : i.addressEntries())
            if (a.ip().protocol() == QAbstractSocket::IPv4Protocol)
                out << a.ip().toString();
    }
    return out;
}

// ---- PlcDiscovery -----------------------------------------------------------------------

PlcDiscovery::PlcDiscovery(PlcActions& actions, PlcList& list, core::ProcessState& state, const core::Language& language,
                           platform::Prompts& prompts, platform::Settings& settings, db::Database& catalogue,
                           platform::Clock& clock, QWidget* pickerParent)
    : actions_(actions), list_(list), state_(state), language_(language), prompts_(prompts), settings_(settings),
      catalogue_(catalogue), clock_(clock), pickerParent_(pickerParent), socket_(std::make_unique<QUdpSocket>()),
      ticker_(PingTicker::Io{[this](const QString& a) { return bind(a); }, [this] { unbind(); },
                             [this] { return sendPing(); }})
{
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("PINGSAY"));
    // Single shot: PINGSAYTimer() starts it again after its work, so a slow tick delays the next
    // one instead of piling up.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { PINGSAYTimer(); });
    connect(socket_.get(), &QUdpSocket::readyRead, this, [this] { UDPSocketDataAvailable(); });
}

PlcDiscovery::~PlcDiscovery() { delete picker_; }

QString PlcDiscovery::text(core::TextId id) const { return language_.caption(id); }

QString PlcDiscovery::staticSetting(const char* column) const
{
    if (!catalogue_.isOpen())
        return {};
    // A column name cannot be a bound value, so it goes into the SQL text; the callers here pass
    // fixed names.
    return catalogue_.scalar(QStringLiteral("select %1 from GenelAyar;").arg(QLatin1String(column))).toString();
}

Tfrm_PLCler& PlcDiscovery::picker()
{
    if (!picker_) {
        picker_ = new Tfrm_PLCler(pickerParent_);
        picker_->onChoice = [this](const ZutPLCData& e, bool manual) { choose(e, manual); };
        picker_->onClose = [this] { unbind(); };
    }
    return *picker_;
}

bool PlcDiscovery::running() const { return running_; }

QStringList PlcDiscovery::getIPs() const
{
    const QString configured = settings_.text(platform::keys::kPlcDiscoveryLocalAddresses).trimmed();
    if (configured.isEmpty())
        return machineIPv4Addresses();
    QStringList out;
    for (const QString& a : configured.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << a.trimmed();
    return out;
}

bool PlcDiscovery::bind(const QString& address)
{
    const QHostAddress a(address);
    // Text that is no address counts as a failed bind, so PingTicker tries it three times and
    // moves on.
    if (a.isNull())
        return false;
    return socket_->bind(a, quint16(settings_.integer(platform::keys::kPlcDiscoveryPort)),
                         QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
}

void PlcDiscovery::unbind()
{
    if (socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
}

bool PlcDiscovery::sendPing()
{
    if (socket_->state() != QAbstractSocket::BoundState)
        return false;   // never from an address nobody chose
    const QHostAddress target(settings_.text(platform::keys::kPlcDiscoveryBroadcast));
    return socket_->writeDatagram(QByteArray("PING"), target, quint16(settings_.integer(platform::keys::kPlcDiscoveryPort))) == 4;
}

void PlcDiscovery::PINGAT()
{
    Tfrm_PLCler& p = picker();
    p.setWindowTitle(text(TXT(291)));
    ticker_.start(getIPs());
    p.clearEntries();
    // choose() does not use the fields of this entry: with `manual` set it reads the address and
    // port from the catalogue again.
    ZutPLCData manual;
    manual.MAC = QString::fromLatin1(kManualMac);
    manual.localAddress = socket_->localAddress().toString();
    p.addEntry(manual,
               QStringLiteral("Manual/ IP:") + staticSetting("statikip") + QStringLiteral("/ Port:") +
                   staticSetting("statikport"),
               true);
    running_ = true;
    timer_->start(settings_.integer(platform::keys::kPlcDiscoveryTickMs));
}

void PlcDiscovery::PINGSAYTimer()
{
    timer_->stop();
    if (ticker_.tick()) {
        timer_->start(settings_.integer(platform::keys::kPlcDiscoveryTickMs));
        return;
    }
    // tick() has unbound the socket by now, so the list is complete when the picker is shown.
    running_ = false;
    if (hooks.busyCursor)
        hooks.busyCursor(false);
    Tfrm_PLCler& p = picker();
    const core::LangFade close = language_.LangVer(TXT(412));
    p.FormShow(close.Caption, close.Hint);
    p.show();
    p.raise();
}

void PlcDiscovery::UDPSocketDataAvailable()
{
    // Rejected datagrams are read too: one left in the queue would keep readyRead from being
    // signalled again.
    while (socket_->hasPendingDatagrams()) {
        QByteArray d(int(std::max<qint64>(0, socket_->pendingDatagramSize())), '\0');
        QHostAddress sender;
        socket_->readDatagram(d.data(), d.size(), &sender);
        if (socket_->state() != QAbstractSocket::BoundState)
            continue;
        bool ok = false;
        const quint32 v4 = sender.toIPv4Address(&ok);
        const QString ip = ok ? QHostAddress(v4).toString() : sender.toString();
        std::optional<ZutPLCData> e = answerEntry(d, ip, socket_->localAddress().toString(), picker().listedIps());
        if (!e)
            continue;
        ++BulunanSayisi;
        e->name = list_.nameOf(e->MAC);
        picker().addEntry(*e, entryCaption(BulunanSayisi, *e, text(TXT(737))), false);
    }
}

void PlcDiscovery::PLCPWKaydet(const QString& mac, const QString& password)
{
    list_.PLCPWKaydet(mac, password, clock_.now());
    // Stores the address with the MAC so that choose() need not ask about a changed address next
    // time. The remote target and the manual key "xx" have no address of one controller to store.
    if (state_.connectionTarget != QLatin1String(PlcActions::kRemote) && mac != QLatin1String("xx"))
        list_.rememberIp(mac, state_.connectionTarget);
}

void PlcDiscovery::choose(const ZutPLCData& entry, bool manual)
{
    if (state_.busy)
        return;
    auto cursor = [this](bool on) {
        if (hooks.busyCursor)
            hooks.busyCursor(on);
    };
    cursor(true);
    QString lookupMac;
    if (!manual) {
        state_.connectionTarget = entry.IP;
        actions_.macAddress = entry.MAC;
        actions_.YerelIP = entry.localAddress;
        actions_.PLCPort = QString::number(settings_.integer(platform::keys::kPlcCommandPort));
        // sameSubnetGuess() can be wrong, so a mismatch warns and asks instead of refusing.
        if (!sameSubnetGuess(actions_.YerelIP, entry.IP)) {
            prompts_.message(text(TXT(554)), platform::Prompts::Icon::Warning);
            if (prompts_.question(text(TXT(555)), platform::Prompts::Buttons::YesNo, platform::Prompts::Icon::Question,
                                  text(TXT(212))) != platform::Prompts::Answer::Yes) {
                cursor(false);
                return;
            }
        }
        lookupMac = entry.MAC;
    } else {
        state_.connectionTarget = staticSetting("statikip");
        actions_.PLCPort = staticSetting("statikport");
        actions_.macAddress = QStringLiteral("xx");
        actions_.YerelIP = QStringLiteral("000.000.000.000");
        lookupMac = QStringLiteral("xx");   // where the password dialog stores it
    }
    // The manual entry is looked up under "xx" and takes no part in the address check, since its
    // address comes from the static setting, not from an answer.
    const std::optional<PlcList::Entry> stored = list_.find(lookupMac);
    if (stored && !manual && stored->lastIp != entry.IP) {
        // A stored password goes to a new address only when the user agrees: any host can
        // answer discovery with a known MAC.
        const QString last = stored->lastIp.isEmpty() ? text(TXT(4115)) : stored->lastIp;
        if (prompts_.question(text(TXT(4114)).arg(entry.MAC, entry.IP, last), platform::Prompts::Buttons::YesNo,
                              platform::Prompts::Icon::Warning, text(TXT(212))) != platform::Prompts::Answer::Yes) {
            cursor(false);
            return;
        }
    }
    actions_.password = stored ? stored->password : settings_.text(platform::keys::kDefaultUploadPassword);
    actions_.BilgiGoster = true;
    {
        // The scope covers the login alone and ends before the hooks below start their own work.
        PlcActions::BusyScope busy(state_);
        actions_.check();
    }
    if (actions_.PLCDurum.status == 1) {
        // Remembered after a successful login, so a refused or unreachable address does not
        // replace the last good one.
        if (stored && !manual)
            list_.rememberIp(lookupMac, entry.IP);
        // "CHECK" matches none of these, so that mode ends with the login.
        if (AramaModu == QLatin1String("UPG") && hooks.firmwareUpdate)
            hooks.firmwareUpdate(false);
        else if (AramaModu == QLatin1String("UPGL") && hooks.firmwareUpdate)
            hooks.firmwareUpdate(true);
        else if (AramaModu == QLatin1String("UPLOAD") && hooks.upload)
            hooks.upload();
    }
    cursor(false);
    picker().close();
}

// ---- Starters ---------------------------------------------------------------------------

void PlcDiscovery::AdvGlowButton27Click()
{
    if (state_.busy || running_)
        return;
    if (hooks.help && hooks.help(1032))
        return;
    if (state_.editingRefused()) {
        prompts_.message(text(TXT(515)));
        return;
    }
    if (hooks.busyCursor)
        hooks.busyCursor(true);
    if (hooks.resetCanvasMode)
        hooks.resetCanvasMode();
    BulunanSayisi = 0;
    AramaModu = QStringLiteral("CHECK");
    PINGAT();
}

void PlcDiscovery::ActUploadExecute()
{
    // PINGAT() resets the ticker and clears the picker, so it must not run again during a search.
    if (state_.busy || running_)
        return;
    if (state_.editingRefused()) {
        prompts_.message(text(TXT(515)));
        return;
    }
    if (prompts_.question(text(TXT(242)), platform::Prompts::Buttons::OkCancel, platform::Prompts::Icon::Question,
                          text(TXT(212))) != platform::Prompts::Answer::Ok)
        return;
    AramaModu = QStringLiteral("UPLOAD");
    PINGAT();
}

void PlcDiscovery::firmwareStarter(bool fromFile)
{
    if (state_.busy || running_)
        return;
    // The remote target is not looked for by broadcast, so its firmware goes through the hook
    // without a search.
    if (state_.connectionTarget == QLatin1String(PlcActions::kRemote)) {
        if (hooks.webFirmware)
            hooks.webFirmware(fromFile);
        return;
    }
    if (prompts_.question(text(TXT(290)), platform::Prompts::Buttons::OkCancel, platform::Prompts::Icon::Question,
                          text(TXT(212))) != platform::Prompts::Answer::Ok)
        return;
    if (hooks.busyCursor)
        hooks.busyCursor(true);
    BulunanSayisi = 0;
    // The mode carries the file choice across the search: choose() turns "UPGL" into
    // firmwareUpdate(true) and "UPG" into firmwareUpdate(false).
    AramaModu = fromFile ? QStringLiteral("UPGL") : QStringLiteral("UPG");
    PINGAT();
}

void PlcDiscovery::MenuItem4Click() { firmwareStarter(false); }
void PlcDiscovery::PLCFirmwareDosyadanykle1Click() { firmwareStarter(true); }

} // namespace plc
