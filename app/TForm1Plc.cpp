// The main window's PLC tool bar and its forwarding to the command channel's actions and
// the discovery (plc/).
#include "app/TForm1.h"

#include "plc/RemxFlows.h"
#include "plc/Discovery.h"
#include "plc/Download.h"
#include "plc/PlcActions.h"
#include "plc/PlcList.h"
#include "plc/PlcSettingsDialogs.h"
#include "plc/TfrmDownloadProses.h"
#include "plc/Upload.h"

#include "core/ProjectChecksum.h"
#include "platform/settings/SettingKeys.h"

#include "platform/canvas/DrawingCanvas.h"
#include "platform/clock/Clock.h"
#include "platform/settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

// The PLC operations' view of the main window.
class TForm1::PlcBridge : public plc::PlcView {
public:
    explicit PlcBridge(TForm1& form) : form_(form) {}
    // Qt stacks override cursors for the whole application, so a bridge destroyed while busy has
    // to take its own one off, or the wait cursor would stay.
    ~PlcBridge() override { setBusyCursor(false); }
    void log(const QString& line) override { form_.MesajYaz(line); }
    void clearLog() override { form_.frame_.Memo1->clear(); }
    void setPlcButtons(bool connected) override
    {
        // The bar is dereferenced unchecked, which is why buildPlcTools creates it before the
        // bridge and the actions that call in here.
        PlcToolBar& b = *form_.plcBar_;
        for (QAction* a : {b.ActStop, b.ActPLCStart, b.ActDownload})
            a->setEnabled(connected);
        for (QToolButton* t : {b.AdvGlowButton32, b.AdvGlowButton34, b.AdvGlowButton15, b.AdvGlowButton26})
            t->setEnabled(connected);
        // The two branches are not mirror images: a connection enables AdvGlowButton27 and losing
        // it does not disable it again, while only the loss of a connection raises
        // AdvGlowButton15.
        if (connected)
            b.AdvGlowButton27->setEnabled(true);
        else
            b.AdvGlowButton15->setChecked(false);   // the settings button keeps its state
    }
    bool help(int topic) override { return form_.HelpGoster(topic); }
    void setBusyCursor(bool busy) override
    {
        // Repeated calls with the same value must not reach Qt. For true, true, false the second
        // call returns here, so one push is matched by one restore; without the test a second wait
        // cursor would be left on the stack.
        if (busy == cursor_)
            return;
        cursor_ = busy;
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }

private:
    TForm1& form_;
    // True while this bridge has exactly one override cursor on Qt's stack.
    bool cursor_ = false;
};

// Builds the tool bar and the objects behind it in dependency order: bar, view, actions, list,
// discovery, then the download side. Each constructor dereferences objects made before it, so the
// steps can't be swapped freely.
void TForm1::buildPlcTools(QWidget* column)
{
    plcBar_ = std::make_unique<PlcToolBar>(this);
    PlcToolBar& b = *plcBar_;
    column->layout()->addWidget(b.bar);
    b.settingsMenu->addAction(b.ActNetWorkSifreSet);
    b.settingsMenu->addAction(b.ActPLCRst);
    b.settingsMenu->addAction(b.ActPLCIPAyar);
    b.settingsMenu->addAction(b.ActPLCConfig);
    b.settingsMenu->addAction(frame_.Uploadetkin1);
    b.settingsMenu->addAction(b.ActManip);
    for (QAction* a : {b.ActPLCStart, b.ActStop, b.ActDownload})
        addAction(a);   // their shortcuts work from every page

    plcView_ = std::make_unique<PlcBridge>(*this);
    plc_ = std::make_unique<plc::PlcActions>(state_, dm_.language, prompts_, *plcView_,
                                             plc::ChannelTiming::from(settings_));
    plcList_ = std::make_unique<plc::PlcList>(dm_.DPLCPW, dm_.product().plcListPath(), dm_.projectPassword());
    // Takes the actions and the list by dereferencing both pointers, so it has to follow them.
    discovery_ = std::make_unique<plc::PlcDiscovery>(*plc_, *plcList_, state_, dm_.language, prompts_, settings_,
                                                     dm_.s1, *clock_, this);
    plc::PlcDiscovery::Hooks& h = discovery_->hooks;
    h.help = [this](int topic) { return HelpGoster(topic); };
    h.busyCursor = [this](bool busy) { plcView_->setBusyCursor(busy); };
    // The window's hook is looked up when the call comes, not now, so it may be set after this
    // function or left empty.
    h.resetCanvasMode = [this] {
        if (hooks.cancelNewShape)
            hooks.cancelNewShape();
    };
    // From here on `hooks` is the window's own set, not the discovery's `h`. These entries go
    // through the window's forwarding methods and so end up in discovery_.
    hooks.uploadFromPlc = [this] { ActUploadExecute(); };
    hooks.firmwareCheck = [this] { MenuItem4Click(); };
    hooks.firmwareFromFile = [this] { PLCFirmwareDosyadanykle1Click(); };

    connect(b.ActPLCStart, &QAction::triggered, this, [this] { ActPLCStartExecute(); });
    connect(b.ActStop, &QAction::triggered, this, [this] { ActStopExecute(); });
    connect(b.AdvGlowButton34, &QToolButton::clicked, this, [this] { AdvGlowButton34Click(); });
    connect(b.AdvGlowButton27, &QToolButton::clicked, this, [this] { AdvGlowButton27Click(); });
    connect(b.ActNetWorkSifreSet, &QAction::triggered, this, [this] { ActNetWorkSifreSetExecute(); });
    connect(b.ActPLCRst, &QAction::triggered, this, [this] { ActPLCRstExecute(); });
    connect(b.ActPLCIPAyar, &QAction::triggered, this, [this] { ActPLCIPAyarExecute(); });
    connect(b.ActPLCConfig, &QAction::triggered, this, [this] { ActPLCConfigExecute(); });
    connect(b.ActManip, &QAction::triggered, this, [this] { ActManipExecute(); });
    // Forwards to plc_, so it can't run before the actions exist.
    PLCButonAyarla();
    // Comes after everything above because it adds hooks to plc_ and discovery_ and connects two
    // more buttons of the bar.
    buildDownload();

    // Pairs each control with the number of its text. The entries are appended, so those already
    // in the list stay.
    editorTexts_.insert(editorTexts_.end(),
                        {{b.ActPLCStart, 4106}, {b.ActStop, 4107}, {b.AdvGlowButton34, 4108}, {b.AdvGlowButton32, 4109},
                         {b.ActDownload, 4110}, {b.AdvGlowButton15, 4111}, {b.AdvGlowButton26, 4112},
                         {b.AdvGlowButton27, 4113}, {b.ActNetWorkSifreSet, 4101}, {b.ActPLCRst, 4102},
                         {b.ActPLCIPAyar, 4103}, {b.ActPLCConfig, 4104}, {b.ActManip, 4105}});
}

// This and the following one-line methods keep the window's interface while plc_ and discovery_ do
// the work. None of them tests its pointer, so they may be called only once buildPlcTools has
// created both objects.
plc::TPLCStatus TForm1::PLC_Connect(const QString& host, const QString& password) { return plc_->PLC_Connect(host, password); }
QString TForm1::EthernetOku() { return plc_->EthernetOku(); }
void TForm1::PLCButonAyarla() { plc_->PLCButonAyarla(); }
void TForm1::bekle(int ms) { plc_->bekle(ms); }
QString TForm1::PLCSchekSumVer() { return plc_->PLCSchekSumVer(); }
void TForm1::ActPLCcheckExecute() { plc_->ActPLCcheckExecute(); }
void TForm1::ActPLCStartExecute() { plc_->ActPLCStartExecute(); }
void TForm1::ActStopExecute() { plc_->ActStopExecute(); }
void TForm1::ActPLCRstExecute() { plc_->ActPLCRstExecute(); }
void TForm1::ActPLCIPAyarExecute() { plc_->ActPLCIPAyarExecute(); }
void TForm1::ActNetWorkSifreSetExecute() { plc_->ActNetWorkSifreSetExecute(); }
void TForm1::ActManipExecute() { plc_->ActManipExecute(); }
void TForm1::AdvGlowButton34Click() { plc_->AdvGlowButton34Click(); }
void TForm1::PINGAT() { discovery_->PINGAT(); }
void TForm1::PINGSAYTimer() { discovery_->PINGSAYTimer(); }
void TForm1::UDPSocketDataAvailable() { discovery_->UDPSocketDataAvailable(); }
QStringList TForm1::getIPs() const { return discovery_->getIPs(); }
void TForm1::PLCPWKaydet(const QString& mac, const QString& password) { discovery_->PLCPWKaydet(mac, password); }
void TForm1::AdvGlowButton27Click() { discovery_->AdvGlowButton27Click(); }
void TForm1::ActUploadExecute() { discovery_->ActUploadExecute(); }
void TForm1::MenuItem4Click() { discovery_->MenuItem4Click(); }
void TForm1::PLCFirmwareDosyadanykle1Click() { discovery_->PLCFirmwareDosyadanykle1Click(); }

// ---- Download, upload and the settings dialogs -------------------------------------------

void TForm1::buildDownload()
{
    downloader_ = std::make_unique<plc::Downloader>(*plc_, dm_.language, prompts_, *plcView_, dm_.s1,
                                                    dm_.product().databaseDir(), plc::DownloadTiming::from(settings_));
    plc::DownloadHost& d = downloader_->host;
    d.build = [this] {
        plc::BuildForDownload b;
        b.result = maincompiler(0);
        b.errorCount = lastBuild.errorCount;
        b.abort = lastBuild.abort;
        b.SaatGerekli = lastBuild.SaatGerekli;
        b.image = lastBuild.programImage;
        return b;
    };
    // A firmware image for the web service: sent only by the firmware flow, never as the program.
    d.setProgramImage = [this](const QByteArray& image) {
        if (remxFlows_)
            remxFlows_->FirmwareImaji = image;
    };
    d.projectChecksum = [this] { return ProjeChekSumVer(); };

    upload_ = std::make_unique<plc::Upload>(*plc_, dm_.language, prompts_,
                                            settings_.integer(QString::fromLatin1(platform::keys::kPlcUploadWaitMs)));
    plc::UploadHost& u = upload_->host;
    u.asksave = [this] { return asksave(); };
    u.newProject = [this] { return YeniProjeYap(); };
    u.project = [this] { return dm_.D1; };
    u.catalogue = [this] { return dm_.s1; };
    u.busyCursor = [this](bool busy) { plcView_->setBusyCursor(busy); };
    // Closing the view disconnects the working copy the rows went into; it is loaded again,
    // and the window goes on naming the new project.
    u.reload = [this] { lifecycle_->reloadWorkingCopy(); };

    plc::PlcActions::Hooks& h = plc_->hooks;
    h.passwordDialog = [this](const QString& mode, const QString& preset) { frmPLCpassword().open(mode, preset); };
    h.ipConfigDialog = [this] { frmIpconfig().open(); };
    h.manualAddressDialog = [this] { frmIpman().open(); };
    h.clockDialog = [this] { frmRtc().open(); };

    plc::PlcDiscovery::Hooks& dh = discovery_->hooks;
    dh.firmwareUpdate = [this](bool fromFile) {
        downloader_->clearModes();
        downloader_->FirmwareGuncelle = true;
        downloader_->FirmwareDosyadan = fromFile;
        plc_->IndirmeIptal = false;
        frmDownloadProses().execute();
    };
    dh.upload = [this] { prgupload(); };
    dh.webFirmware = [this](bool) {
        downloader_->clearModes();
        downloader_->WebFirmwareDosya = true;
        plc_->IndirmeIptal = false;
        frmDownloadProses().execute();
    };

    PlcToolBar& b = *plcBar_;
    connect(b.ActDownload, &QAction::triggered, this, [this] { ActDownloadExecute(); });
    connect(b.AdvGlowButton32, &QToolButton::clicked, this, [this] { AdvGlowButton32Click(); });
}

// Creates the dialog on first use with the window as parent, then returns the same one. The remote
// sinks test frmDownload_ directly and skip their work while it is null, so an early creation
// would change what they do.
plc::TfrmDownloadProses& TForm1::frmDownloadProses()
{
    if (!frmDownload_) {
        frmDownload_ = new plc::TfrmDownloadProses(*downloader_, this);
        frmDownload_->setWindowTitle(LangVer(4141).Caption);
    }
    return *frmDownload_;
}

plc::Tfrm_PLCpassword& TForm1::frmPLCpassword()
{
    if (!frmPassword_) {
        frmPassword_ = new plc::Tfrm_PLCpassword(*plc_, dm_.language, prompts_, this);
        // Set once, together with the dialog. A password stored from it goes through PLCPWKaydet
        // and so into the discovery.
        frmPassword_->storePassword = [this](const QString& mac, const QString& pw) { PLCPWKaydet(mac, pw); };
    }
    return *frmPassword_;
}

plc::Tfrm_ipconfig& TForm1::frmIpconfig()
{
    if (!frmIpconfig_)
        frmIpconfig_ = new plc::Tfrm_ipconfig(*plc_, dm_.language, prompts_, this);
    return *frmIpconfig_;
}

plc::Tfrm_ipman& TForm1::frmIpman()
{
    if (!frmIpman_)
        frmIpman_ = new plc::Tfrm_ipman(dm_.s1, dm_.language, this);
    return *frmIpman_;
}

plc::Tfrm_rtc& TForm1::frmRtc()
{
    // The clock is passed as a function, so the dialog can read the current time whenever it needs
    // it instead of the time of its creation.
    if (!frmRtc_)
        frmRtc_ = new plc::Tfrm_rtc(*plc_, dm_.language, prompts_, [this] { return clock_->now(); }, this);
    return *frmRtc_;
}

void TForm1::ActDownloadExecute()
{
    if (state_.busy || HelpGoster(1027))
        return;
    plc::Downloader& d = *downloader_;
    if (state_.connectionTarget == QLatin1String(plc::PlcActions::kRemote)) {
        plc_->IndirmeIptal = false;
        d.clearModes();
        d.WebIndir = true;
    } else {
        if (!frame_.AdvOfficePager1->isTabEnabled(MainFrame::EditorPage) || !plc_->channel().isConnected())
            return;
        plc_->IndirmeIptal = false;
        d.clearModes();
        d.ProgramIndir = true;
    }
    plc_->Programlandi = false;
    const int builds = buildCount();
    frmDownloadProses().execute();
    showBuildErrorsSince(builds);
}

void TForm1::prgdownload() { downloader_->prgdownload(lastBuild.programImage, lastBuild.SaatGerekli); }
quint32 TForm1::CheckSumVer() { return downloader_->CheckSumVer(lastBuild.programImage); }
void TForm1::AdvGlowButton32Click()
{
    const int builds = buildCount();
    downloader_->AdvGlowButton32Click();
    showBuildErrorsSince(builds);
}
void TForm1::AdvGlowButton23Click() { prgupload(); }
void TForm1::prgupload()
{
    if (state_.busy)
        return;
    upload_->prgupload();
}
