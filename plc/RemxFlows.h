#pragma once
// The flows over the remote web service: the handler of every answer key (`REMXCevapGeldi`),
// the one queued follow-up step (`SiradakiAdim`, run by a 100 ms one-shot `Timer5Timer`) and
// the image senders. What it shows and changes goes through the sinks, so it is tested as a
// table of key and state.

#include "plc/TREMXPLC.h"

#include "core/Language.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <functional>

namespace plc {

class RemxFlows : public QObject {
public:
    static constexpr int kStepDelayMs = 100;
    static constexpr const char* kPLCCheck = "PLCCheck";
    static constexpr const char* kFirmwareAgain =
        "Firmware yeniden güncellendi, lütfen PLC' ye tekrar bağlanın ve Ladder programını tekrar yükleyiniz..!";
    static constexpr const char* kFirmwareDone = "Firmware güncellendi, lütfen PLC' ye tekrar bağlanın!";
    static constexpr const char* kFirmwareFailed = "Firmware güncellenemedi !";

    struct Sinks {
        std::function<void(const QString&)> message;       // a message box
        std::function<void(const QString&)> log;           // a status-log line
        std::function<void(bool)> plcButtons;              // stop, checksum, clock, start, download, Link, watch
        std::function<void(bool)> settingsButton;          // the PLC search and settings button
        std::function<void(int revision, int firmwareNo)> setFirmware;   // of the controller reached
        std::function<void()> releaseLink;                 // the Link button up
        std::function<void()> endLink;                     // LinkAcik := false, PLCLinkTemizle, editor closed
        std::function<bool()> linkOpen;                    // LinkAcik
        std::function<void(const QString&)> linkAnswer;    // the link's web answer (blink, re-arm)
        std::function<bool()> watchWebOpen;                // IzlemeWebAcik
        std::function<void()> watchWebAnswer;              // re-arms the watch window's web poll
        std::function<void()> stopWatchWeb;                // ends the watch window's web poll
        std::function<void(const QString&)> downloadCaption;
        std::function<void(const QString&)> downloadButton;
        std::function<void(bool)> downloadProgress;
        std::function<void(const QString&)> clockLabel;
        std::function<void(const QString& mac, const QString& password)> storePassword;   // PLClist row by MAC
        std::function<QString()> newPassword;              // the password dialog's new password
        std::function<void()> closePasswordDialog;
        std::function<void()> normalCursor;
        std::function<QByteArray()> builtImage;            // the image of a build that left abort clear, else empty
        std::function<void()> pumpMessages;
    };

    RemxFlows(TREMXPLC& client, const core::Language& language, bool& indirmeBekliyor, bool& firmwareBekliyor,
              bool& firmwareOtomatik, QObject* parent = nullptr);

    Sinks sinks;
    QString KontrolAdimi;
    QString SiradakiAdim;
    QString SeciliMAC;           // the selected PLC's MAC
    QByteArray FirmwareImaji;    // the firmware loaded for this flow

    void REMXCevapGeldi(const QString& key);
    // Runs the queued step (the timer's work; tests call it).
    void Timer5Timer();
    void remxprgdownload();
    void remxFirmwareownload();

    // The picker's choice: target, MAC and password are set by the caller; this asks for the info.
    void connectTo(const QString& mac, const QString& password);

    QTimer* timer() const { return timer_; }
    TREMXPLC& client() { return client_; }

private:
    QString text(int id) const;
    void queue(const QString& step);
    void buttons(bool on) { if (sinks.plcButtons) sinks.plcButtons(on); }
    void say(const QString& t) { if (sinks.message) sinks.message(t); }
    void log(const QString& t) { if (sinks.log) sinks.log(t); }
    void send(const QByteArray& image, bool firmware);
    // The message of a failed answer: what happened, then the key itself.
    QString failureText(const QString& key) const;
    // The download window ends on a failed upload; the message, when given, says so too.
    void downloadFailed(bool firmware, QString* message);

    TREMXPLC& client_;
    const core::Language& language_;
    bool& IndirmeBekliyor;
    bool& FirmwareBekliyor;
    bool& FirmwareOtomatik;
    QTimer* timer_ = nullptr;
    QString lastRequest_;
};

} // namespace plc
