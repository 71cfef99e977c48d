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

QString RemxFlows::failureText(const QString& key) const
{
    // What happened, in words, before the key as the service's client gave it.
    QString why;
    if (client_.Reddedildi)
        why = text(4218);
    else if (key == QLatin1String("8"))
        why = text(4210).arg(key);
    else if (key == QLatin1String("100"))
        why = text(4211);
    else if (key == QLatin1String("101"))
        why = client_.ZamanAsimi ? text(4213) : text(4212);
    else if (key == QLatin1String("102"))
        why = text(4214);
    else if (key == client_.SonIstek)
        why = text(4215);
    return why.isEmpty() ? key : why + QLatin1Char('\n') + key;
}

void RemxFlows::downloadFailed(bool firmware, QString* message)
{
    if (sinks.downloadCaption)
        sinks.downloadCaption(firmware ? QString::fromUtf8(kFirmwareFailed) : text(271));
    if (sinks.downloadButton)
        sinks.downloadButton(text(210));
    if (sinks.downloadProgress)
        sinks.downloadProgress(false);
    const QString notWritten = text(firmware ? 4217 : 4216);
    log(notWritten);
    if (message)
        *message += QLatin1Char('\n') + notWritten;
    FirmwareOtomatik = false;
}

void RemxFlows::REMXCevapGeldi(const QString& key)
{
    const QString request = client_.SonIstek;
    const bool ok = isOkKey(key);
    // One message box per answer at most: the first that has something to say.
    QString message;
    auto show = [&message](const QString& t) {
        if (message.isEmpty())
            message = t;
    };
    const bool uploadRequest = request == QLatin1String("Download") || request == QLatin1String("FirmDownload")
                               || request == QLatin1String("PLCFWUpdate");
    // An answer handed in without a request of the client's (as a test does) may be anyone's.
    const bool anyone = request.isEmpty();
    const bool liveRequest = anyone || request == QLatin1String("RawOku") || request == QLatin1String("DegerYaz");

    // 1. Service, network, controller and password errors.
    static const QList<QPair<QString, int>> errors = {
        {"NoREMXServer", 693}, {"PLCNotFound", 694}, {"NoInternet", 695}, {"PLCPassProblem", 377}};
    bool serviceError = false;
    for (const auto& [name, id] : errors) {
        if (key == name) {
            serviceError = true;
            show(text(id));
            buttons(false);
            if (sinks.releaseLink)
                sinks.releaseLink();
            if (sinks.endLink)
                sinks.endLink();
        }
    }

    // 2. The connect check: the answer to its own info request (an answer to a read still in
    // flight when the PLC was picked belongs to that read).
    const bool checkAnswer =
        KontrolAdimi == QLatin1String(kPLCCheck) && (anyone || request == QLatin1String("PLCinfo"));
    if (checkAnswer) {
        if (key.contains("PLCinfoOK")) {
            buttons(true);
            if (sinks.settingsButton)
                sinks.settingsButton(true);
            const int revision = client_.InfoRevision.toInt();   // 0 when none
            const int firmwareNo = client_.InfoFirmware.toInt();
            if (sinks.setFirmware)
                sinks.setFirmware(revision, firmwareNo);
            log("Ver : " + client_.InfoRevision);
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

    // 3. The link: its own answers re-arm it, a failure ends it (the buttons come back as
    // when the Link button is released).
    const bool linked = sinks.linkOpen && sinks.linkOpen();
    if (linked && liveRequest) {
        if (key == "RawOkuOK" || key == "DegerYazOK") {
            if (sinks.linkAnswer)
                sinks.linkAnswer(key);
        } else {
            show(failureText(key));
            if (sinks.releaseLink)
                sinks.releaseLink();
            if (sinks.endLink)
                sinks.endLink();
            if (!serviceError) {
                buttons(true);
                if (sinks.settingsButton)
                    sinks.settingsButton(true);
            }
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
        show(failureText(key));
        downloadFailed(firmware, &message);
    }
    if (key == "PLCRunOK")
        log(text(240));

    // 7. The watch window's web poll: re-armed by the answers to its reads and writes, ended
    // by a failure of one (one message).
    if (!linked && liveRequest && sinks.watchWebOpen && sinks.watchWebOpen()) {
        if (ok) {
            if (sinks.watchWebAnswer)
                sinks.watchWebAnswer();
        } else {
            show(failureText(key));
            if (sinks.stopWatchWeb)
                sinks.stopWatchWeb();
        }
    }

    // 8. to 14.
    if (key.startsWith("PLCRTCOkuOK") && sinks.clockLabel)
        sinks.clockLabel(text(608) + key.mid(11));
    if (key == "PLCRTCSetOK")
        queue("RTCTekrarSor");
    if (key == "PLCPWSetOK") {
        show(text(379));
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
        show(QString::fromUtf8(FirmwareOtomatik ? kFirmwareAgain : kFirmwareDone));
        FirmwareOtomatik = false;
        if (sinks.downloadProgress)
            sinks.downloadProgress(false);
        if (sinks.downloadButton)
            sinks.downloadButton(text(210));
        if (sinks.downloadCaption)
            sinks.downloadCaption(text(287));
    }

    // A failure nothing above explained is shown now; an upload waiting on it ends, and the
    // download window says so.
    if (!ok) {
        show(failureText(key));
        if (uploadRequest)
            downloadFailed(request != QLatin1String("Download"), &message);
    }
    if (!message.isEmpty())
        say(message);

    // 15. The check ends with the answer to it.
    if (checkAnswer || anyone)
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
