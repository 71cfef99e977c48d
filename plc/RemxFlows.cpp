/*
 * Drives the remote PLC conversation: an answer key from the client enters REMXCevapGeldi, which
 * updates the screen through the sinks and may queue a follow-up step, and the timer then runs
 * that step, which sends the next request. A program download thus goes from the stop's answer to
 * a queued step, the upload and the upload's answer; firmware adds an update request after its
 * upload. The waiting and automatic flags are shared with the caller. An unset sink is skipped.
 */
#include "plc/RemxFlows.h"

#include "core/Texts.h"

namespace plc {

namespace {

// A clock answer carries the time after its OK, so it is matched by its start; the other successes
// end in OK.
bool isOkKey(const QString& key) { return key.endsWith("OK") || key.startsWith("PLCRTCOkuOK"); }

} // namespace

// The three flags are kept as references, so changes made here reach the caller's variables, which
// must outlive this object.
RemxFlows::RemxFlows(TREMXPLC& client, const core::Language& language, bool& indirmeBekliyor,
                     bool& firmwareBekliyor, bool& firmwareOtomatik, QObject* parent)
    : QObject(parent), client_(client), language_(language), IndirmeBekliyor(indirmeBekliyor),
      FirmwareBekliyor(firmwareBekliyor), FirmwareOtomatik(firmwareOtomatik)
{
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(kStepDelayMs);
    connect(timer_, &QTimer::timeout, this, &RemxFlows::Timer5Timer);
}

QString RemxFlows::text(int id) const { return language_.caption(core::TXT(id)); }

// There is one slot: a second call before the timer fires replaces the waiting step and restarts
// the 100 ms.
void RemxFlows::queue(const QString& step)
{
    SiradakiAdim = step;
    timer_->start();
}

void RemxFlows::connectTo(const QString& mac, const QString& password)
{
    SeciliMAC = mac;
    client_.setCredentials(mac, password);
    // Set before the request goes out, so that its answer is taken as the connect check.
    KontrolAdimi = kPLCCheck;
    client_.PLCinfo();
}

void RemxFlows::REMXCevapGeldi(const QString& key)
{
    // Copied at the start, because a sink called below may send another request while later
    // branches still ask which one was answered.
    const QString request = client_.SonIstek;
    const bool ok = isOkKey(key);
    bool shown = false;

    // 1. Service, network, controller and password errors.
    static const QList<QPair<QString, int>> errors = {
        {"NoREMXServer", 693}, {"PLCNotFound", 694}, {"NoInternet", 695}, {"PLCPassProblem", 377}};
    // These keys show a translated text instead of the raw key; shown then keeps the later
    // sections from adding a second message.
    for (const auto& [name, id] : errors) {
        if (key == name) {
            say(text(id));
            shown = true;
            buttons(false);
            if (sinks.releaseLink)
                sinks.releaseLink();
            if (sinks.endLink)
                sinks.endLink();
        }
    }

    // 2. The connect check.
    if (KontrolAdimi == QLatin1String(kPLCCheck)) {
        // While the check is pending, any other key counts as a failed connect and turns the
        // buttons off.
        if (key.contains("PLCinfoOK")) {
            buttons(true);
            const int revision = client_.InfoRevision.toInt();
            log("Ver : " + QString::number(revision));
            log("IP  : " + client_.InfoIP + " - MAC : " + SeciliMAC);
            queue("PLCRunCheck");
        } else {
            buttons(false);
            if (sinks.releaseLink)
                sinks.releaseLink();
        }
        if (sinks.normalCursor)
            sinks.normalCursor();
    }

    // 3. The link: its own answers re-arm it, anything else ends it.
    const bool linked = sinks.linkOpen && sinks.linkOpen();
    // linkOpen is asked after the error section, so a link already closed there is not ended
    // twice. Even a successful answer to another request, such as PLCRunOK, ends an open link and
    // is shown.
    if (linked) {
        if (key == "RawOkuOK" || key == "DegerYazOK") {
            if (sinks.linkAnswer)
                sinks.linkAnswer(key);
        } else {
            if (!shown)
                say(key);
            shown = true;
            if (sinks.releaseLink)
                sinks.releaseLink();
            if (sinks.endLink)
                sinks.endLink();
        }
    }

    // 4. to 6.
    if (key == "DownloadOK") {
        if (sinks.downloadCaption)
            sinks.downloadCaption(text(270));
        if (sinks.downloadButton)
            sinks.downloadButton(text(210));
        if (sinks.downloadProgress)
            sinks.downloadProgress(false);
    }
    if (key == "PLCStopOK") {
        log(text(241));
        if (IndirmeBekliyor) {
            // Cleared before queueing, so that a later stop does not send the program again.
            IndirmeBekliyor = false;
            queue("REMXDownload");
        }
        if (FirmwareBekliyor) {
            FirmwareBekliyor = false;
            queue("REMXFirmwareDownload");
        }
    } else if (request == "PLCStop" && (IndirmeBekliyor || FirmwareBekliyor)) {
        // The stop failed: nothing is sent, now or at a later stop.
        const bool firmware = FirmwareBekliyor;
        IndirmeBekliyor = FirmwareBekliyor = false;
        FirmwareOtomatik = false;
        if (sinks.downloadCaption)
            sinks.downloadCaption(firmware ? QString::fromUtf8(kFirmwareFailed) : text(271));
        if (sinks.downloadButton)
            sinks.downloadButton(text(210));
        if (sinks.downloadProgress)
            sinks.downloadProgress(false);
    }
    if (key == "PLCRunOK")
        log(text(240));

    // 7. The watch window's web poll: re-armed by its answers, ended by an error (one message).
    if (sinks.watchWebOpen && sinks.watchWebOpen()) {
        if (ok) {
            if (sinks.watchWebAnswer)
                sinks.watchWebAnswer();
        } else {
            if (!shown)
                say(key);
            shown = true;
            if (sinks.stopWatchWeb)
                sinks.stopWatchWeb();
        }
    }

    // 8. to 14.
    if (key.startsWith("PLCRTCOkuOK") && sinks.clockLabel)
        sinks.clockLabel(text(608) + key.mid(11));
    // Reads the clock back after a set, so the label shows the PLC's own time.
    if (key == "PLCRTCSetOK")
        queue("RTCTekrarSor");
    if (key == "PLCPWSetOK") {
        say(text(379));
        const QString password = sinks.newPassword ? sinks.newPassword() : client_.Sifre;
        if (sinks.storePassword)
            sinks.storePassword(SeciliMAC, password);
        if (sinks.closePasswordDialog)
            sinks.closePasswordDialog();
    }
    if (key == "PLCMemResetOK")
        log(text(238));
    if (key == "PLCRUNStatusOK")
        log(client_.LadderDurumu);
    if (key == "FirmDownloadOK") {
        log("PLC Firmware download OK..");
        queue("REMXPLCFWUpdate");
    }
    if (key == "PLCFWUpdateOK") {
        log("PLC Firmware update OK..");
        buttons(false);
        // The flag picks the text that also asks for the ladder program to be loaded again, so it
        // is read before it is cleared.
        say(QString::fromUtf8(FirmwareOtomatik ? kFirmwareAgain : kFirmwareDone));
        FirmwareOtomatik = false;
        if (sinks.downloadProgress)
            sinks.downloadProgress(false);
        if (sinks.downloadButton)
            sinks.downloadButton(text(210));
        if (sinks.downloadCaption)
            sinks.downloadCaption(text(287));
    }

    // A failure nothing above showed is shown now; an upload waiting on it ends.
    if (!ok && !shown) {
        say(key);
        if (request == "Download" || request == "FirmDownload" || request == "PLCFWUpdate") {
            if (sinks.downloadCaption)
                sinks.downloadCaption(request == "Download" ? text(271) : QString::fromUtf8(kFirmwareFailed));
            if (sinks.downloadButton)
                sinks.downloadButton(text(210));
            if (sinks.downloadProgress)
                sinks.downloadProgress(false);
            FirmwareOtomatik = false;
        }
    }

    // 15.
    KontrolAdimi.clear();
}

void RemxFlows::Timer5Timer()
{
    const QString step = SiradakiAdim;
    // Emptied before the step runs, so a step queued during the call is kept; an empty or unknown
    // step does nothing.
    SiradakiAdim.clear();
    if (step == "PLCRunCheck") {
        client_.PLCRUNStatus();
    } else if (step == "REMXDownload") {
        remxprgdownload();
    } else if (step == "REMXFirmwareDownload") {
        remxFirmwareownload();
    } else if (step == "REMXPLCFWUpdate") {
        client_.PLCFWUpdate();
    } else if (step == "RTCTekrarSor") {
        client_.PLCRTCOku();
        say(text(696));
    }
}

void RemxFlows::send(const QByteArray& image, bool firmware)
{
    // An empty image, as from an aborted build, sends nothing and leaves the caption as it was.
    if (image.isEmpty())
        return;
    if (sinks.downloadCaption)
        sinks.downloadCaption(text(251));
    if (sinks.pumpMessages)
        sinks.pumpMessages();
    client_.GonderAkis = image;
    if (firmware)
        client_.FirmDownload();
    else
        client_.Download();
}

void RemxFlows::remxprgdownload() { send(sinks.builtImage ? sinks.builtImage() : QByteArray(), false); }

void RemxFlows::remxFirmwareownload()
{
    const QByteArray image = FirmwareImaji;
    // The image is taken out before sending, so one loaded firmware is sent once; a second call
    // finds it empty and sends nothing.
    FirmwareImaji.clear();
    send(image, true);
}

} // namespace plc
