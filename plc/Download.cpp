#include "plc/Download.h"

#include "plc/ImageCrc.h"
#include "plc/PlcActions.h"

#include "platform/prompts/Prompts.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using core::TXT;
using platform::Prompts;

namespace plc {

namespace {

const char* const kAccessGranted = "Access granted";
const char* const kProgrammed = "Programmed.";
const char* const kFirmwareProgrammed = "Firmware programmed.";

} // namespace

// The one button works while an operation runs: every wait of both channels lets the user
// act and ends as soon as the user cancelled.
class Downloader::CancelScope {
public:
    explicit CancelScope(Downloader& d) : d_(d)
    {
        auto stop = [this] {
            if (d_.pumpInput)
                d_.pumpInput();
            return d_.plc_.IndirmeIptal;
        };
        d_.plc_.setInterrupt(stop);
        d_.download_.setInterrupt(stop);
    }
    ~CancelScope()
    {
        d_.plc_.setInterrupt({});
        d_.download_.setInterrupt({});
    }
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    Downloader& d_;
};

FirmwareLimits FirmwareLimits::from(db::Database& catalogue)
{
    FirmwareLimits l;
    // Without a catalogue the limits keep their defaults. A value that is no number reads as 0.
    if (!catalogue.isOpen())
        return l;
    l.FirmwareNo = catalogue.scalar(QStringLiteral("SELECT FirmwareNo FROM GenelAyar LIMIT 1")).toInt();
    l.newplcfirmware = catalogue.scalar(QStringLiteral("SELECT newplcfirmware FROM GenelAyar LIMIT 1")).toInt();
    l.ComPort = catalogue.scalar(QStringLiteral("SELECT ComPort FROM GenelAyar LIMIT 1")).toInt();
    return l;
}

Family programFamily(int r)
{
    // 270 and below, and 301 to 499, belong to no family, and prgdownload() sends nothing to them.
    if (r >= 271 && r <= 300)
        return Family::Older;
    if (r >= 500)
        return Family::Newer;
    return Family::None;
}

// Revision 280 with FirmwareNo 299 is not refused, gets Lng3 offered on both paths and is in the
// older family. Revision 550 with ComPort 540 is refused, because the controller is ahead of what
// the catalogue knows. The direct and web offers differ at the edges: 299 and 500 can get a direct
// offer but no web offer.
DownloadGates downloadGates(int r, const FirmwareLimits& l, int n)
{
    DownloadGates g;
    // Revision 666 is exempt whatever ComPort holds.
    g.refused = (r < 299 && l.FirmwareNo < r && r != 666) || (r >= 500 && l.ComPort < r && r != 666);
    if (r >= 271 && r <= 299 && l.FirmwareNo > r)
        g.directOffer = FirmwareFile::Lng3;
    else if (r >= 500 && n < l.newplcfirmware)
        g.directOffer = FirmwareFile::Lng4;
    // The web service pushes the older firmware only to the revisions that can take it (an
    // unread revision is 0), and the newer one from 501 on.
    if (r >= 271 && r <= 298 && l.FirmwareNo > r)
        g.webOffer = FirmwareFile::Lng3;
    else if (r > 500 && n < l.newplcfirmware)
        g.webOffer = FirmwareFile::Lng4;
    g.program = programFamily(r);
    // An unread revision, 0, lands here too. `update` stays None for it, as it does for 301 to 499
    // and above 600, so firmwareUpdate() sends nothing to these even after a Yes.
    if (r <= 270)
        g.askOldRevision = true;
    else if (r <= 300)
        g.update = Family::Older;
    else if (r >= 500 && r <= 600)
        g.update = Family::Newer;
    return g;
}

DownloadTiming DownloadTiming::from(const platform::Settings& s)
{
    namespace k = platform::keys;
    DownloadTiming t;
    t.port = s.integer(k::kPlcDownloadPort);
    t.replyTimeoutMs = s.integer(k::kPlcDownloadReplyTimeoutMs);
    t.oldRebootWaitMs = s.integer(k::kPlcOldFirmwareRebootWaitMs);
    t.newRebootWaitMs = s.integer(k::kPlcNewFirmwareRebootWaitMs);
    t.pickerWaitMs = s.integer(k::kPlcPickerFirmwareWaitMs);
    return t;
}

Downloader::Downloader(PlcActions& plc, const core::Language& language, Prompts& prompts, PlcView& log,
                       db::Database catalogue, QString databaseFolder, DownloadTiming timing)
    : plc_(plc), language_(language), prompts_(prompts), log_(log), catalogue_(std::move(catalogue)),
      databaseFolder_(std::move(databaseFolder)), timing_(timing)
{
    pumpInput = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
}

bool Downloader::cancelled() const { return plc_.IndirmeIptal; }

QString Downloader::text(int id) const { return language_.caption(TXT(id)); }
// view_ may be null; caption(), button() and progress() then do nothing, and the transfer runs
// without a window.
void Downloader::caption(const QString& t)
{
    if (view_)
        view_->setCaption(t);
}
void Downloader::button(const QString& t)
{
    if (view_)
        view_->setButtonCaption(t);
}
void Downloader::progress(bool on)
{
    if (view_)
        view_->setProgress(on);
}
void Downloader::logLine(const QString& t) { log_.log(t); }

void Downloader::failedFirmware()
{
    caption(QString::fromUtf8(kFirmwareFailed));
    progress(false);
    button(text(210));
    log_.setBusyCursor(false);
}

quint32 Downloader::CheckSumVer(const QByteArray& image) const { return imageCrc(image); }

QString Downloader::firmwarePath(FirmwareFile which) const
{
    return QDir(databaseFolder_).filePath(which == FirmwareFile::Lng4 ? QStringLiteral("Lng4.cjo")
                                                                      : QStringLiteral("Lng3.cjo"));
}

QByteArray Downloader::firmwareFile(FirmwareFile which) const
{
    QFile f(firmwarePath(which));
    // Empty for None, a missing file or an unreadable one; callers take empty as no firmware to
    // send.
    if (which == FirmwareFile::None || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void Downloader::AdvGlowButton2Click()
{
    plc_.IndirmeIptal = true;
    if (view_)
        view_->closeWindow();
}

// One operation runs per call, in this order of precedence, so an earlier flag still set wins over
// a later one.
bool Downloader::FormActivate()
{
    if (WebFirmwareDosya)
        return webFirmwareFromFile();
    if (WebIndir)
        return webProgram();
    if (ProgramIndir)
        return directProgram();
    if (FirmwareGuncelle)
        return firmwareUpdate();
    log_.setBusyCursor(false);
    return true;
}

// ---- Web service ----------------------------------------------------------------------------

// The image goes where the web client's upload takes it; the stop action asks the service to
// stop the controller, and its answer carries the operation on.
void Downloader::webHandOver(bool firmware, bool automatic)
{
    // The flags say what the answer to the stop should carry on with, so they are set before
    // ActStopExecute(). The first two are opposites: either a program or a firmware waits.
    plc_.IndirmeBekliyor = !firmware;
    plc_.FirmwareBekliyor = firmware;
    plc_.FirmwareOtomatik = automatic;
    WebFirmwareDosya = false;
    plc_.ActStopExecute();
}

bool Downloader::webFirmwareFromFile()
{
    caption(text(288));
    const QString path = prompts_.openFileName(text(288), databaseFolder_, QStringLiteral("*.bin"));
    if (!path.isEmpty()) {
        QFile f(path);
        const QByteArray data = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (data.isEmpty()) {
            prompts_.message(text(572), Prompts::Icon::Warning);
        } else {
            // The host gets the image before the hand-over, because the stop's answer may start
            // the upload.
            image_ = data;
            if (host.setProgramImage)
                host.setProgramImage(image_);
            webHandOver(true, false);
        }
    }
    WebFirmwareDosya = false;
    log_.setBusyCursor(false);
    return false;
}

bool Downloader::webProgram()
{
    WebIndir = false;
    const DownloadGates g = downloadGates(plc_.PLCRevizyon(), FirmwareLimits::from(catalogue_), plc_.PLCFirmwareNo);
    // A No goes on to build the program; a Yes hands over the firmware alone, and this call builds
    // no program.
    if (g.webOffer != FirmwareFile::None &&
        prompts_.question(text(795), Prompts::Buttons::YesNo, Prompts::Icon::Question, text(212)) ==
            Prompts::Answer::Yes) {
        const QByteArray firmware = firmwareFile(g.webOffer);
        if (firmware.isEmpty()) {
            prompts_.message(text(572), Prompts::Icon::Warning);
            log_.setBusyCursor(false);
            return false;
        }
        caption(text(288));
        image_ = firmware;
        if (host.setProgramImage)
            host.setProgramImage(image_);
        webHandOver(true, true);
        return false;
    }
    caption(text(269));
    progress(true);
    const BuildForDownload b = host.build ? host.build() : BuildForDownload{};
    progress(false);
    button(text(210));
    if (b.errorCount > 0) {
        caption(text(435));
        logLine(text(435));
    } else if (b.abort || b.image.isEmpty()) {
        caption(text(271));
    } else {
        webHandOver(false, false);
    }
    log_.setBusyCursor(false);
    return false;
}

// ---- Direct program download ---------------------------------------------------------------

bool Downloader::directProgram()
{
    PlcActions::BusyScope busy(plc_.state());
    // The login is part of the work: a controller that keeps it waiting can be cancelled too.
    const CancelScope cancel(*this);
    plc_.BilgiGoster = false;
    plc_.check();
    if (plc_.PLCDurum.status != 1) {
        plc_.IndirmeIptal = true;
        log_.setBusyCursor(false);
        return true;
    }
    progress(true);
    ProgramIndir = false;
    button(text(266));
    caption(text(269));
    const FirmwareLimits limits = FirmwareLimits::from(catalogue_);
    const int r = plc_.PLCRevizyon();
    const DownloadGates g = downloadGates(r, limits, plc_.PLCFirmwareNo);
    if (g.refused) {
        prompts_.message(text(568), Prompts::Icon::Warning);
        caption(text(568));
        progress(false);
        button(text(210));
        return false;
    }
    if (g.directOffer != FirmwareFile::None &&
        prompts_.question(text(795), Prompts::Buttons::YesNo, Prompts::Icon::Question, text(212)) ==
            Prompts::Answer::Yes) {
        const bool newer = g.directOffer == FirmwareFile::Lng4;
        if (!QFile::exists(firmwarePath(g.directOffer))) {
            prompts_.message(text(572), Prompts::Icon::Warning);
            progress(false);
            button(text(210));
            return false;
        }
        const QByteArray firmware = firmwareFile(g.directOffer);
        if (!firmware.isEmpty()) {
            caption(text(288));
            if (!sendFirmware(firmware, newer)) {
                if (cancelled())
                    return closeCancelled();
                failedFirmware();
                return false;
            }
            CommandChannel& cmd = plc_.channel();
            if (!newer) {
                plc_.PLCButonAyarla();
                cmd.drain();
                cmd.sendLine(QStringLiteral("program disable"));
                cmd.sendLine(QStringLiteral("reboot"));
                plc_.bekle(timing_.oldRebootWaitMs);
                if (cancelled())
                    return closeCancelled();
                plc_.check();
                if (plc_.PLCDurum.status != 1) {
                    log_.setBusyCursor(false);
                    return true;
                }
                progress(false);
                button(text(210));
            } else {
                plc_.state().firmwareRevision = limits.ComPort;
                firmwareDone(QStringLiteral("firmware disable"), timing_.newRebootWaitMs, firmware.size());
                return false;   // the program is not downloaded after a newer firmware
            }
        }
    }
    return buildAndDownload();
}

bool Downloader::buildAndDownload()
{
    progress(true);
    const BuildForDownload b = host.build ? host.build() : BuildForDownload{};
    button(text(210));
    progress(false);
    if (b.errorCount > 0) {
        caption(text(435));
        logLine(text(435));
        log_.setBusyCursor(false);
        return false;
    }
    if (b.abort || b.result != 1 || b.image.isEmpty()) {
        // A failed toolchain or an oversize image: nothing is sent.
        plc_.Programlandi = false;
        caption(text(271));
        prompts_.message(text(271), Prompts::Icon::Warning);
        log_.setBusyCursor(false);
        return false;
    }
    prgdownload(b.image, b.SaatGerekli);
    if (cancelled())
        return closeCancelled();
    progress(false);
    button(text(210));
    if (plc_.Programlandi) {
        caption(text(270));
        log_.setBusyCursor(false);
        return true;
    }
    caption(text(271));
    prompts_.message(text(271), Prompts::Icon::Warning);
    log_.setBusyCursor(false);
    return false;
}

bool Downloader::openDownloadChannel()
{
    return download_.open(plc_.state().connectionTarget, quint16(timing_.port), plc_.YerelIP,
                          plc_.timing().connectMs);
}

bool Downloader::closeCancelled()
{
    log_.setBusyCursor(false);
    return true;
}

void Downloader::disable(const QString& command)
{
    download_.drop();
    CommandChannel& cmd = plc_.channel();
    if (!cmd.isConnected())
        return;
    cmd.drain();
    if (!cmd.sendLine(command))
        return;
    if (cancelled())
        return;   // the user is not kept waiting for its reply; the next login starts afresh
    const QString line = plc_.EthernetOku();
    if (AyrintiliKayit)
        logLine(line);
}

void Downloader::prgdownload(const QByteArray& image, bool SaatGerekli)
{
    plc_.Programlandi = false;
    if (plc_.IndirmeIptal || image.isEmpty())
        return;
    const Family family = programFamily(plc_.PLCRevizyon());
    if (family == Family::None)
        return;
    CommandChannel& cmd = plc_.channel();
    if (family == Family::Older)
        caption(text(251));
    if (SaatGerekli) {
        cmd.drain();
        if (!cmd.sendLine(QStringLiteral("time")))
            return;
        const QString line = plc_.EthernetOku();
        if (line == QLatin1String(PlcActions::kNoBagKes))
            return;
        if (line == QLatin1String("FAILED!")) {
            logLine(text(577));
            return;
        }
    }
    cmd.drain();
    const QString enable = family == Family::Older
                               ? QStringLiteral("program enable")
                               : QStringLiteral("program enable %1 %2").arg(image.size()).arg(CheckSumVer(image));
    if (!cmd.sendLine(enable))
        return;
    const QString off = QStringLiteral("program disable");
    if (plc_.EthernetOku() == QLatin1String(PlcActions::kNoBagKes)) {
        if (cancelled())
            disable(off);
        return;
    }
    if (!openDownloadChannel()) {
        disable(off);
        return;
    }
    const std::optional<QString> greeting = download_.readLine(timing_.replyTimeoutMs);
    if (AyrintiliKayit && greeting)
        logLine(*greeting);
    if (!greeting || *greeting != QLatin1String(kAccessGranted)) {
        disable(off);
        return;
    }
    // A controller writing its flash may take a while before it reads on.
    if (!download_.send(image, timing_.replyTimeoutMs)) {
        disable(off);
        return;
    }
    const std::optional<QString> reply = download_.readLine(timing_.replyTimeoutMs);
    if (AyrintiliKayit && reply)
        logLine(*reply);
    plc_.Programlandi = reply && *reply == QLatin1String(kProgrammed);
    download_.drop();
    disable(off);
}

// On a failure after the enable line has gone out, this switches the mode off itself; on success
// the mode stays on, and the caller sends the off line together with the reboot.
bool Downloader::sendFirmware(const QByteArray& image, bool newer)
{
    CommandChannel& cmd = plc_.channel();
    const QString off = newer ? QStringLiteral("firmware disable") : QStringLiteral("program disable");
    cmd.drain();
    const QString enable = newer ? QStringLiteral("firmware enable %1 %2").arg(image.size()).arg(CheckSumVernew(image))
                                 : QStringLiteral("program enable");
    if (!cmd.sendLine(enable))
        return false;
    if (!openDownloadChannel()) {
        disable(off);
        return false;
    }
    if (!download_.readLine(timing_.replyTimeoutMs)) {   // the greeting, not compared
        disable(off);
        return false;
    }
    if (!download_.send(image, timing_.replyTimeoutMs)) {
        if (!newer)
            prompts_.message(text(570), Prompts::Icon::Error);
        disable(off);
        return false;
    }
    const std::optional<QString> reply = download_.readLine(timing_.replyTimeoutMs);
    if (AyrintiliKayit && reply)
        logLine(*reply);
    download_.drop();
    // The two families answer differently: the newer says "Programmed.", the older "Firmware
    // programmed.", and the other's text counts as a failure.
    if (!reply || *reply != QLatin1String(newer ? kProgrammed : kFirmwareProgrammed)) {
        disable(off);
        return false;
    }
    return true;
}

// ---- Firmware update from the picker -------------------------------------------------------

bool Downloader::firmwareUpdate()
{
    PlcActions::BusyScope busy(plc_.state());
    caption(QString());
    FirmwareGuncelle = false;
    button(text(546));
    progress(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const int r = plc_.PLCRevizyon();
    const DownloadGates g = downloadGates(r, FirmwareLimits::from(catalogue_), plc_.PLCFirmwareNo);
    if (g.askOldRevision &&
        prompts_.question(text(697), Prompts::Buttons::YesNo, Prompts::Icon::Question, text(212)) !=
            Prompts::Answer::Yes) {
        failedFirmware();
        return false;
    }
    QByteArray firmware;
    if (FirmwareDosyadan) {
        const QString path = prompts_.openFileName(text(288), databaseFolder_, QStringLiteral("*.bin"));
        if (path.isEmpty()) {
            log_.setBusyCursor(false);
            return false;
        }
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            firmware = f.readAll();
    } else {
        firmware = firmwareFile(r >= 500 && r <= 600 ? FirmwareFile::Lng4 : FirmwareFile::Lng3);
    }
    if (firmware.isEmpty()) {
        log_.setBusyCursor(false);
        logLine(text(286));
        return true;
    }
    if (g.update == Family::None) {
        log_.setBusyCursor(false);
        return true;   // nothing is sent to this revision
    }
    const bool newer = g.update == Family::Newer;
    caption(text(288));
    const CancelScope cancel(*this);
    if (!sendFirmware(firmware, newer)) {
        if (cancelled())
            return closeCancelled();
        failedFirmware();
        return false;
    }
    firmwareDone(newer ? QStringLiteral("firmware disable") : QStringLiteral("program disable"), timing_.pickerWaitMs,
                 firmware.size());
    return true;
}

// Order matters: download mode goes off, the controller restarts, and the wait passes before the
// channel is dropped, so that both lines can still leave over it. The next login then opens a new
// socket.
void Downloader::firmwareDone(const QString& disableLine, int rebootWaitMs, qsizetype size)
{
    CommandChannel& cmd = plc_.channel();
    cmd.drain();
    cmd.sendLine(disableLine);
    cmd.sendLine(QStringLiteral("reboot"));
    plc_.bekle(rebootWaitMs);
    cmd.drop();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    plc_.PLCButonAyarla();
    caption(text(287) + QString::number(size));
    progress(false);
    button(text(210));
    log_.setBusyCursor(false);
}

// ---- Checksum compare ----------------------------------------------------------------------

void Downloader::AdvGlowButton32Click()
{
    if (plc_.PLCMesgul() || log_.help(1028))
        return;
    // The remote service has no checksum read, and its target is no controller address.
    if (plc_.remote()) {
        prompts_.message(text(4219), Prompts::Icon::Information);
        return;
    }
    {
        PlcActions::BusyScope busy(plc_.state());
        plc_.BilgiGoster = false;
        plc_.check();   // a simulator build's revision must not be built for
    }
    if (plc_.PLCDurum.status != 1)
        return;
    const BuildForDownload b = host.build ? host.build() : BuildForDownload{};
    if (b.errorCount > 0) {
        logLine(text(435));
        prompts_.message(text(435), Prompts::Icon::Warning);
        return;
    }
    if (b.abort || b.result != 1) {
        prompts_.message(text(271), Prompts::Icon::Warning);
        return;
    }
    const QString project = host.projectChecksum ? host.projectChecksum() : QString();
    const QString inPlc = plc_.PLCSchekSumVer();
    if (inPlc.isEmpty()) {
        if (plc_.channel().isConnected())
            prompts_.message(text(236), Prompts::Icon::Error);   // a read failure has shown it already
        return;
    }
    prompts_.message(text(project == inPlc ? 605 : 606));
}

} // namespace plc
