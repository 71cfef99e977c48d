// The main window's online link, watch window and value editor (plc/OnlineLink,
// plc/Tfrm_WatchPen, plc/Tfrm_DegerEdit).
#include "app/TForm1.h"

#include "ladder/ElementEditing.h"
#include "ladder/LadderEditor.h"
#include "ladder/OperandTablePage.h"
#include "plc/OnlineLink.h"
#include "plc/PlcActions.h"
#include "plc/Tfrm_DegerEdit.h"
#include "plc/Tfrm_WatchPen.h"

#include "platform/canvas/DrawingCanvas.h"

#include <QCoreApplication>
#include <QTableView>
#include <QToolButton>

// Connects the online link, the value editor and the watch window to the main window through
// hooks. The tool bar, the PLC actions and the element editing must exist before buildLink runs,
// while the operand page may still be absent. Values typed in the editor go out through the link
// or to the simulator. The watch window is made later, at first use, from the link and the value
// editor created here.
void TForm1::buildLink()
{
    PlcToolBar& b = *plcBar_;
    link_ = std::make_unique<plc::OnlineLink>(state_, *plc_, prompts_);
    frmDegerEdit_ = new plc::TfrmDegerEdit(dm_.language, prompts_, this);

    plc::OnlineLink::Hooks& h = link_->hooks;
    h.canvas = [this] { return PanEkran; };
    h.linkButtonDown = [this] { return plcBar_->AdvGlowButton15->isChecked(); };
    // setChecked does not emit clicked, the signal connected below, so moving the button from code
    // does not run Act_LinkExecute again.
    h.setLinkButton = [this](bool down) { plcBar_->AdvGlowButton15->setChecked(down); };
    h.enablePlcButtons = [this](bool on) {
        PlcToolBar& t = *plcBar_;
        for (QAction* a : {t.ActStop, t.ActPLCStart, t.ActDownload})
            a->setEnabled(on);
        for (QToolButton* w : {t.AdvGlowButton32, t.AdvGlowButton34, t.AdvGlowButton26, t.AdvGlowButton27})
            w->setEnabled(on);
    };
    h.closeValueEditor = [this] { frmDegerEdit_->release(); };
    h.blinkCursor = [this] {
        // Tested at each call, because the hook may be filled in later and calling an empty
        // std::function throws.
        if (hooks.blinkCursor)
            hooks.blinkCursor();
    };
    h.closeWatch = [this] {
        // A visible window is closed through reject, which also ends its modal loop; a hidden one
        // just has its watch stopped.
        if (frmWatchPen_ && frmWatchPen_->isVisible())
            frmWatchPen_->reject();
        else if (frmWatchPen_)
            frmWatchPen_->stopWatch();
    };
    // Clicks and keys stay queued during this call, so the user cannot start another command in
    // the middle of a link step.
    h.processEvents = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    h.help = [this](int topic) { return HelpGoster(topic); };
    h.log = [this](const QString& line) { MesajYaz(line); };
    h.watchWebAnswer = [this] {
        if (frmWatchPen_)
            frmWatchPen_->rearmWebPoll();
    };

    plc::TfrmDegerEdit::Hooks& e = frmDegerEdit_->hooks;
    e.simulationRunning = [this] { return state_.simulation; };
    e.SimDegerYaz = [this](int area, int element, const QString& text) { SimDegerYaz(area, element, text); };
    e.DegerYaz = [this](int area, int element, const QString& text) { DegerYaz(area, element, text); };
    e.operandTableKind = [this] {
        // Gives 0 without a page, a selection or a matching type: with 5 types, row 4 gives its
        // TIP and row 5 gives 0.
        const QModelIndex i = operandPage_ ? operandPage_->DBAdvGrid2->currentIndex() : QModelIndex();
        return i.isValid() && i.row() < operandPage_->types().typeCount() ? operandPage_->types().type(i.row()).TIP : 0;
    };

    editing_->hooks.linkButtonDown = [this] { return plcBar_->AdvGlowButton15->isChecked(); };
    editing_->hooks.valueEditor = [this](const ladder::ValueEditRequest& r) {
        // One editor serves all requests, so these fields are overwritten before open() to leave
        // nothing from the previous element.
        plc::TfrmDegerEdit& d = *frmDegerEdit_;
        d.DegerMetni = r.LinkDeger;
        d.OperandAdi = r.Opr;
        d.EditAlanNo = r.Oprid;
        d.EditEleman = r.address;
        d.EditTip = r.partip;
        d.ElemandanAcildi = true;
        d.PLCYaz = r.overLink;
        d.open();
    };

    connect(b.AdvGlowButton15, &QToolButton::clicked, this, [this] { Act_LinkExecute(); });
    connect(b.AdvGlowButton26, &QToolButton::clicked, this, [this] { AdvGlowButton26Click(); });
    buildRemote();
}

plc::Tfrm_WatchPen& TForm1::frmWatchPen()
{
    if (!frmWatchPen_)
        frmWatchPen_ = new plc::Tfrm_WatchPen(dm_.D1, dm_.s1, state_, *link_, dm_.language, prompts_, frmDegerEdit_, this);
    return *frmWatchPen_;
}

void TForm1::Act_LinkExecute() { link_->Act_LinkExecute(); }
void TForm1::DegerYaz(int area, int element, const QString& text) { link_->DegerYaz(area, element, text); }
void TForm1::PLCLinkTemizle() { link_->PLCLinkTemizle(); }
void TForm1::linkkapat() { link_->linkkapat(); }

void TForm1::AdvGlowButton26Click()
{
    // While busy, the test stops before HelpGoster, so help is not shown either.
    if (state_.busy || HelpGoster(1030))
        return;
    plc::Tfrm_WatchPen& w = frmWatchPen();
    if (showWatchModal)
        showWatchModal(w);
    else
        w.exec();
}
