// The main window's side of the remote web service: the client, its flows and their sinks.
#include "app/TForm1.h"

#include "app/PlcToolBar.h"
#include "platform/prompts/Prompts.h"
#include "plc/PlcList.h"
#include "plc/PlcSettingsDialogs.h"
#include "plc/RemxFlows.h"
#include "plc/TREMXPLC.h"
#include "plc/Tfrm_DegerEdit.h"
#include "plc/Tfrm_REMXPLCler.h"
#include "plc/Tfrm_REMXPLCListe.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"
#include "core/Texts.h"
#include "plc/Tfrm_WatchPen.h"
#include "plc/TfrmDownloadProses.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QAction>
#include <QMenu>
#include <QToolButton>

void TForm1::buildRemote()
{
    remx_ = std::make_unique<plc::TREMXPLC>();
    remx_->configure(settings_);
    remxFlows_ = std::make_unique<plc::RemxFlows>(*remx_, dm_.language, plc_->IndirmeBekliyor, plc_->FirmwareBekliyor,
                                                  plc_->FirmwareOtomatik);
    plc_->setRemote(remx_.get());
    link_->setWebClient(remx_.get());

    plc::RemxFlows::Sinks& s = remxFlows_->sinks;
    s.message = [this](const QString& t) { prompts_.message(t, platform::Prompts::Icon::Information); };
    s.log = [this](const QString& t) { MesajYaz(t); };
    // The seven PLC buttons; the search and settings button is only ever enabled here, so a
    // failed connect still lets the user look for a controller on the local network.
    s.plcButtons = [this](bool on) { setRemotePlcButtons(on); };
    s.settingsButton = [this](bool on) { plcBar_->AdvGlowButton27->setEnabled(on); };
    s.setFirmware = [this](int revision, int firmwareNo) {
        state_.firmwareRevision = revision;
        plc_->PLCFirmwareNo = firmwareNo;
    };
    s.releaseLink = [this] { plcBar_->AdvGlowButton15->setChecked(false); };
    s.endLink = [this] {
        state_.onlineLink = false;
        link_->webTimer()->stop();
        link_->PLCLinkTemizle();
        frmDegerEdit_->release();
    };
    s.linkOpen = [this] { return link_->LinkAcik(); };
    s.linkAnswer = [this](const QString& key) { link_->webAnswer(key); };
    s.watchWebOpen = [this] { return link_->IzlemeWebAcik; };
    s.watchWebAnswer = [this] {
        if (frmWatchPen_)
            frmWatchPen_->rearmWebPoll();
    };
    s.stopWatchWeb = [this] {
        link_->IzlemeWebAcik = false;
        if (frmWatchPen_)
            frmWatchPen_->stopWatch();
    };
    s.downloadCaption = [this](const QString& t) {
        if (frmDownload_)
            frmDownload_->setCaption(t);
    };
    s.downloadButton = [this](const QString& t) {
        if (frmDownload_)
            frmDownload_->setButtonCaption(t);
    };
    s.downloadProgress = [this](bool on) {
        if (frmDownload_)
            frmDownload_->setProgress(on);
    };
    s.clockLabel = [this](const QString& t) {
        if (frmRtc_)
            frmRtc_->clock->setText(t);
    };
    s.storePassword = [this](const QString& mac, const QString& password) {
        // The row of that MAC (any case) takes the new password, and so does the selection.
        plcList_->setPasswordOfMac(mac, password);
        plc_->password = password;
    };
    s.closePasswordDialog = [this] {
        if (frmPassword_)
            frmPassword_->close();
    };
    s.normalCursor = [] {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    };
    s.builtImage = [this] { return lastBuild.abort ? QByteArray() : lastBuild.programImage; };
    s.pumpMessages = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    // The remote-service button of the PLC tool bar and its menu.
    auto* layout = qobject_cast<QHBoxLayout*>(plcBar_->bar->layout());
    remoteButton_ = new QToolButton(plcBar_->bar);
    remoteButton_->setObjectName(QStringLiteral("remoteServiceButton"));
    remoteButton_->setText(dm_.language.caption(core::TXT(686)));
    remoteButton_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(remoteButton_);
    QAction* connectItem = menu->addAction(dm_.language.caption(core::TXT(684)));
    connectItem->setObjectName(QStringLiteral("MenuItem20"));
    connect(connectItem, &QAction::triggered, this, [this] { MenuItem20Click(); });
    QAction* listItem = menu->addAction(dm_.language.caption(core::TXT(683)));
    listItem->setObjectName(QStringLiteral("MenuItem22"));
    connect(listItem, &QAction::triggered, this, [this] { MenuItem22Click(); });
    remoteButton_->setMenu(menu);
    if (layout)
        layout->insertWidget(layout->count() - 1, remoteButton_);
    showRemxModal = [](QDialog& d) { d.exec(); };

    connect(remx_.get(), &plc::TREMXPLC::answered, this, [this](const QString& key) { REMXCevapGeldi(key); });
}

void TForm1::setRemotePlcButtons(bool on)
{
    PlcToolBar& t = *plcBar_;
    for (QAction* a : {t.ActStop, t.ActPLCStart, t.ActDownload})
        a->setEnabled(on);
    for (QToolButton* w : {t.AdvGlowButton32, t.AdvGlowButton34, t.AdvGlowButton26, t.AdvGlowButton15})
        w->setEnabled(on);
    remotePlcButtons_ = on;
}

void TForm1::REMXCevapGeldi(const QString& key) { remxFlows_->REMXCevapGeldi(key); }
void TForm1::Timer5Timer() { remxFlows_->Timer5Timer(); }
void TForm1::remxprgdownload() { remxFlows_->remxprgdownload(); }
void TForm1::remxFirmwareownload() { remxFlows_->remxFirmwareownload(); }

// Lets the user pick a PLC for the remote service. Without a server in the client's settings it
// stops with a warning before the picker is built.
void TForm1::MenuItem20Click()
{
    if (HelpGoster(1040) || state_.busy)
        return;
    if (remx_->Sunucu.isEmpty()) {
        prompts_.message(dm_.language.caption(core::TXT(4200)), platform::Prompts::Icon::Warning);
        return;
    }
    plc::Tfrm_REMXPLCler picker(this);
    picker.FormShow(plcList_->rows(), dm_.language.caption(core::TXT(412)));
    // Runs while the picker is open, so it has to be set before showRemxModal. Target, MAC and
    // password are stored before connectTo starts. The wait cursor is not restored here; the
    // normalCursor sink is what clears it.
    picker.onChoice = [this](const plc::PlcList::Row& row) {
        state_.connectionTarget = QString::fromLatin1(plc::PlcActions::kRemote);
        plc_->macAddress = row.mac;
        plc_->password = row.password;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        remxFlows_->connectTo(row.mac, row.password);
    };
    showRemxModal(picker);
}

// Edits the PLC list itself and contacts nobody, so unlike MenuItem20Click it does not ask for a
// server.
void TForm1::MenuItem22Click()
{
    if (HelpGoster(1040) || state_.busy)
        return;
    plc::Tfrm_REMXPLCListe editor(*plcList_, dm_.language, prompts_,
                                  settings_.text(QString::fromLatin1(platform::keys::kDefaultUploadPassword)), this);
    editor.FormShow();
    showRemxModal(editor);
}
