#pragma once
// Program and firmware download: the firmware gates by revision, the download channel (a
// second TCP connection that carries one raw image between a greeting line and one result
// line), the program download of the two controller families, the firmware updates, the
// branches the download window runs and the checksum compare.
//
// Every path that has sent "program enable" or "firmware enable" sends the matching disable
// while the command channel is up; the download channel's reads end at a time-out.

#include "plc/CommandChannel.h"

#include "core/Language.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {
class Prompts;
class Settings;
}

namespace plc {

class PlcActions;
class PlcView;

// ---- The gates -----------------------------------------------------------------------------

enum class Family { None, Older, Newer };
enum class FirmwareFile { None, Lng3, Lng4 };

struct FirmwareLimits {
    int FirmwareNo = 0;        // the older-family revision shipped as Lng3.cjo
    int newplcfirmware = 0;    // the newer-family firmware number of Lng4.cjo
    int ComPort = 0;           // the highest newer-family revision this release knows
    // The first row of GenelAyar.
    static FirmwareLimits from(db::Database& catalogue);
};

struct DownloadGates {
    bool refused = false;                        // message 568: nothing built or sent
    FirmwareFile directOffer = FirmwareFile::None;   // question 795 on a direct download
    FirmwareFile webOffer = FirmwareFile::None;      // question 795 through the web service
    Family program = Family::None;               // the program download's sequence
    Family update = Family::None;                // the firmware update from the picker
    bool askOldRevision = false;                 // question 697 (revision 270 or less)
};

// r: the firmware revision, n: the newer family's firmware number.
DownloadGates downloadGates(int r, const FirmwareLimits& limits, int n);
Family programFamily(int r);

// ---- Waits and time-outs ---------------------------------------------------------------------

struct DownloadTiming {
    int port = 61163;
    int replyTimeoutMs = 60000;     // greeting and result line of the download channel
    int oldRebootWaitMs = 10000;    // after an older-family firmware update during a download
    int newRebootWaitMs = 1000;     // after a newer-family one
    int pickerWaitMs = 100;         // after a firmware update from the picker
    static DownloadTiming from(const platform::Settings& settings);
};

// ---- What the window shows -------------------------------------------------------------------

class DownloadView {
public:
    virtual ~DownloadView() = default;
    virtual void setCaption(const QString& text) = 0;         // the status panel
    virtual void setButtonCaption(const QString& text) = 0;
    virtual void setProgress(bool on) = 0;
    virtual void closeWindow() = 0;
};

// What the build before a download leaves (the main window's last build).
struct BuildForDownload {
    int result = 0;
    int errorCount = 0;
    bool abort = true;
    bool SaatGerekli = false;
    QByteArray image;
};

struct DownloadHost {
    std::function<BuildForDownload()> build;              // maincompiler(0)
    std::function<void(const QByteArray&)> setProgramImage;  // the web client takes the image from there
    std::function<QString()> projectChecksum;             // ProjeChekSumVer
};

class Downloader {
public:
    static constexpr const char* kFirmwareFailed = "Firmware güncellenemedi !";

    Downloader(PlcActions& plc, const core::Language& language, platform::Prompts& prompts, PlcView& log,
               db::Database catalogue, QString databaseFolder, DownloadTiming timing = {});

    void setView(DownloadView* view) { view_ = view; }
    void setTiming(const DownloadTiming& t) { timing_ = t; }
    DownloadHost host;

    // Mode flags, set by the openers (each clears all of them first).
    bool ProgramIndir = false;
    bool WebIndir = false;
    bool WebFirmwareDosya = false;
    bool FirmwareGuncelle = false;
    bool FirmwareDosyadan = false;
    void clearModes() { ProgramIndir = WebIndir = WebFirmwareDosya = FirmwareGuncelle = FirmwareDosyadan = false; }
    bool AyrintiliKayit = false;    // the download channel's lines go to the status log too

    // The window's activation: the branches in their order. True when the window is to close.
    // While a direct operation works, the waits let the user press the one button; a cancel
    // ends the operation at its next wait, sends the disable where the channel still works
    // and closes the window.
    bool FormActivate();
    // What the waits run to let the user act (the pending window messages, input included).
    std::function<void()> pumpInput;
    bool cancelled() const;
    // The one button: cancels and closes.
    void AdvGlowButton2Click();

    // The direct program download of `image`; the result is PlcActions::Programlandi.
    void prgdownload(const QByteArray& image, bool SaatGerekli);
    quint32 CheckSumVer(const QByteArray& image) const;
    quint32 CheckSumVernew(const QByteArray& image) const { return CheckSumVer(image); }

    // The checksum compare: log in, build, read the controller's checksum; 605 / 606.
    void AdvGlowButton32Click();

    // The firmware file of the product folder; empty when missing or unreadable.
    QByteArray firmwareFile(FirmwareFile which) const;
    QString firmwarePath(FirmwareFile which) const;

    const QByteArray& image() const { return image_; }

private:
    QString text(int id) const;
    void caption(const QString& t);
    void button(const QString& t);
    void progress(bool on);
    void logLine(const QString& t);
    void failedFirmware();
    // After a firmware was sent: its disable line, the reboot and its wait, the channel
    // dropped, the buttons and the window's closing state.
    void firmwareDone(const QString& disableLine, int rebootWaitMs, qsizetype size);

    class CancelScope;
    bool closeCancelled();
    bool webFirmwareFromFile();
    bool webProgram();
    bool directProgram();
    bool firmwareUpdate();
    bool buildAndDownload();
    void webHandOver(bool firmware, bool automatic);

    // Sends a firmware image after its enable command; false after a failure (the disable
    // already sent). `newer`: "firmware enable <size> <crc>" and "Programmed.".
    bool sendFirmware(const QByteArray& image, bool newer);
    // The disable command with its reply, when the command channel is up.
    void disable(const QString& command);
    bool openDownloadChannel();

    PlcActions& plc_;
    const core::Language& language_;
    platform::Prompts& prompts_;
    PlcView& log_;
    db::Database catalogue_;
    QString databaseFolder_;
    DownloadTiming timing_;
    DownloadView* view_ = nullptr;
    CommandChannel download_;
    QByteArray image_;
};

} // namespace plc
