// The main window's PLC tool bar and its forwarding to the command channel's actions and
// the discovery (plc/).
#include "app/TForm1.h"

#include "plc/Discovery.h"
#include "plc/PlcActions.h"
#include "plc/PlcList.h"

#include "platform/canvas/DrawingCanvas.h"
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
    ~PlcBridge() override { setBusyCursor(false); }
    void log(const QString& line) override { form_.MesajYaz(line); }
    void clearLog() override { form_.frame_.Memo1->clear(); }
    void setPlcButtons(bool connected) override
    {
        PlcToolBar& b = *form_.plcBar_;
        for (QAction* a : {b.ActStop, b.ActPLCStart, b.ActDownload})
            a->setEnabled(connected);
        for (QToolButton* t : {b.AdvGlowButton32, b.AdvGlowButton34, b.AdvGlowButton15, b.AdvGlowButton26})
            t->setEnabled(connected);
        if (connected)
            b.AdvGlowButton27->setEnabled(true);
        else
            b.AdvGlowButton15->setChecked(false);   // the settings button keeps its state
    }
    bool help(int topic) override { return form_.HelpGoster(topic); }
    void setBusyCursor(bool busy) override
    {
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
    bool cursor_ = false;
};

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
    discovery_ = std::make_unique<plc::PlcDiscovery>(*plc_, *plcList_, state_, dm_.language, prompts_, settings_,
                                                     dm_.s1, *clock_, this);
    plc::PlcDiscovery::Hooks& h = discovery_->hooks;
    h.help = [this](int topic) { return HelpGoster(topic); };
    h.busyCursor = [this](bool busy) { plcView_->setBusyCursor(busy); };
    h.resetCanvasMode = [this] {
        if (hooks.cancelNewShape)
            hooks.cancelNewShape();
    };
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
    PLCButonAyarla();

    editorTexts_.insert(editorTexts_.end(),
                        {{b.ActPLCStart, 4106}, {b.ActStop, 4107}, {b.AdvGlowButton34, 4108}, {b.AdvGlowButton32, 4109},
                         {b.ActDownload, 4110}, {b.AdvGlowButton15, 4111}, {b.AdvGlowButton26, 4112},
                         {b.AdvGlowButton27, 4113}, {b.ActNetWorkSifreSet, 4101}, {b.ActPLCRst, 4102},
                         {b.ActPLCIPAyar, 4103}, {b.ActPLCConfig, 4104}, {b.ActManip, 4105}});
}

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
