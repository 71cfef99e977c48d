// The main window's simulation: the Simulate toggle of the PLC tool bar with the ladder's
// live boxes, the simulation page (plc::TDM3) and the stops of a page change or of a
// simulator that ended. The block, the process and the loops are plc::SimulationRun's.
#include "app/TForm1.h"

#include "core/OperandAreas.h"
#include "plc/PlcActions.h"
#include "plc/SimLadder.h"
#include "plc/SimulationRun.h"
#include "plc/TDM3.h"
#include "plc/Tfrm_DegerEdit.h"

#include "ladder/LadderEditor.h"
#include "ladder/OperandTablePage.h"
#include "platform/canvas/DrawingCanvas.h"

#include <QAction>
#include <QApplication>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

using core::TXT;

// Creates the simulation run and its page and ties both to the tool bar, the ladder editor and the
// operand table, all of which have to exist by now.
void TForm1::buildSimulation()
{
    sim_ = std::make_unique<plc::SimulationRun>(state_, dm_.language, prompts_, settings_, dm_.product().compSimDir(), this);
    plc::SimulationRun::Hooks& h = sim_->hooks;
    // The simulation builds with argument 1, where the download passes 0.
    h.build = [this] { return maincompiler(1); };
    // The two refresh hooks serve two displays: this one redraws the ladder's boxes, the next one
    // the simulation page.
    h.ladderRefresh = [this] { SimuLoop(); };
    h.pageRefresh = [this] { dm3_->PLCLinkTazele_window3(); };
    h.endedOnItsOwn = [this] { simulationEnded(false); };

    dm3_ = new plc::TDM3(dm_, *sim_, prompts_, frame_.AdvOfficePage8);
    dm3_->hooks.openValueEditor = [this](const plc::ValueEditRequest& r) { openValueEditor(r); };
    dm3_->hooks.closeValueEditor = [this] { closeValueEditor(); };
    // The page's own connection is removed first. Otherwise one click would run both the page's
    // handler and AdvGlowButton24Click, which calls the page itself.
    dm3_->AdvGlowButton24->disconnect(dm3_);
    connect(dm3_->AdvGlowButton24, &QToolButton::clicked, this, [this] { AdvGlowButton24Click(); });

    QToolButton* simulate = plcBar_->AdvGlowButton36;
    connect(simulate, &QToolButton::clicked, this, [this] { AdvGlowButton36Click(); });
    editorTexts_.push_back({simulate, 484});

    hooks.enterSimulationPage = [this] { dm3_->enterPage(); };
    // Passing false ends the simulation without the log line and the cursor blink, which are kept
    // for a stop by the user.
    hooks.stopSimulation = [this] { simulationEnded(false); };
    hooks.destroySimulationPanels = [this] { dm3_->destroyPanels(); };
    editor_->hooks.simulationButtonDown = [this] { return plcBar_->AdvGlowButton36->isChecked(); };
    connect(operandPage_->DBAdvGrid1, &QTableView::clicked, this, [this](const QModelIndex& i) { DBAdvGrid1ClickCell(i.row()); });
}

bool TForm1::InitSharedMemory() { return sim_->InitSharedMemory(); }
bool TForm1::SimDegerYaz(int area, int element, const QString& text) { return sim_->SimDegerYaz(area, element, text); }
QString TForm1::SimDegerVer(int area, int element) const { return sim_->SimDegerVer(area, element); }

namespace {

// Sets the button without its signals, so a correction made by the code is not reported as a
// change by the user.
void setToggle(QToolButton* b, bool down)
{
    const QSignalBlocker block(b);
    b->setChecked(down);
}

} // namespace

void TForm1::AdvGlowButton36Click()
{
    QToolButton* simulate = plcBar_->AdvGlowButton36;
    const bool down = simulate->isChecked();
    if (HelpGoster(1060)) {
        setToggle(simulate, !down);   // the click showed help instead
        return;
    }
    if (state_.onlineLink) {
        message(TXT(515));
        setToggle(simulate, false);
        return;
    }
    if (!down) {
        sim_->stop();
        simulationEnded(true);
        return;
    }
    if (state_.simulation) {   // the page's simulation runs: the tool bar takes it over
        sim_->stop();
        simulationEnded(false);
        setToggle(simulate, true);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int builds = buildCount();
    const bool started = sim_->start(plc::SimulationRun::Loop::Ladder);
    QApplication::restoreOverrideCursor();
    if (!started) {
        simulationEnded(false);
        showBuildErrorsSince(builds);
        return;
    }
    PlcToolBar& b = *plcBar_;
    if (plc_->channel().isConnected()) {
        for (QAction* a : {b.ActStop, b.ActPLCStart, b.ActDownload})
            a->setEnabled(false);
        for (QToolButton* t : {b.AdvGlowButton32, b.AdvGlowButton34, b.AdvGlowButton15, b.AdvGlowButton26})
            t->setEnabled(false);
    }
    b.AdvGlowButton27->setEnabled(false);
}

void TForm1::simulationEnded(bool toolbarStop)
{
    sim_->stop();
    // A controller reached through the web service has no direct channel to follow: its
    // buttons stay as its last answer left them.
    if (plc_->remote())
        setRemotePlcButtons(remotePlcButtons_);
    else
        PLCButonAyarla();
    plcBar_->AdvGlowButton27->setEnabled(true);
    setToggle(plcBar_->AdvGlowButton36, false);
    dm3_->stopped();
    if (link_)   // not while the window goes
        PLCLinkTemizle();
    closeValueEditor();
    if (toolbarStop) {
        MesajYaz(dm_.textOf(TXT(587)).Caption);
        if (hooks.blinkCursor)
            hooks.blinkCursor();
    }
}

void TForm1::SimuLoop()
{
    plc::LinkBuffers& link = plc_->link();
    // A pending frame uses up this round: it is marked as sent without being sent, and the boxes
    // are redrawn on the next call.
    if (link.writePending()) {
        link.writeSent();   // a frame of the command channel has no place in a simulation
        return;
    }
    PLCLinkTazele_window3();
}

// Has the name of the free function in plc that it calls. The value hook is what makes the boxes
// show the simulator's values.
void TForm1::PLCLinkTazele_window3()
{
    plc::LadderLinkHooks h;
    h.value = [this](int area, int element) { return sim_->SimDegerVer(area, element); };
    plc::PLCLinkTazele_window3(*PanEkran, state_.simulation, h);
}

void TForm1::AdvGlowButton24Click()
{
    // The page's path checks no link and leaves the PLC buttons as they are.
    if (state_.simulation && plcBar_->AdvGlowButton36->isChecked()) {
        simulationEnded(true);   // the tool bar's simulation: stop it as the tool bar would
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int builds = buildCount();
    dm3_->siminit();
    QApplication::restoreOverrideCursor();
    showBuildErrorsSince(builds);
}

// Opens the value editor for the clicked operand, but only during a simulation started from the
// tool bar.
void TForm1::DBAdvGrid1ClickCell(int row)
{
    if (!plcBar_->AdvGlowButton36->isChecked() || !state_.simulation)
        return;
    const ladder::OperandRowModel& rows = operandPage_->rows();
    if (row < 0 || row >= rows.rowCount())
        return;
    // Column 1 holds the area's text and column 2 the element number. A row whose area is unknown
    // or whose number does not parse opens nothing.
    const core::OperandArea* area = core::operandArea(rows.data(rows.index(row, 1), Qt::DisplayRole).toString());
    bool ok = false;
    const int element = rows.data(rows.index(row, 2), Qt::DisplayRole).toInt(&ok);
    if (!area || !ok)
        return;
    plc::ValueEditRequest r;
    r.area = area->typeId;
    r.element = element;
    // Several rows may share a KEYID; ordering by rowid with LIMIT 1 takes the first, and the name
    // query below does the same, so type and name come from one row.
    r.tip = dm_.s1.scalar(QStringLiteral("SELECT TIP FROM oprliste WHERE KEYID = ? ORDER BY rowid LIMIT 1"), {r.area}).toInt();
    r.value = sim_->SimDegerVer(r.area, r.element);
    r.operandName = dm_.s1.scalar(QStringLiteral("SELECT OPRAD FROM oprliste WHERE KEYID = ? ORDER BY rowid LIMIT 1"), {r.area}).toString();
    r.fromElement = false;
    openValueEditor(r);
}

// The fields are filled before open(), so the dialog starts with this request's values and none
// from the last one.
void TForm1::openValueEditor(const plc::ValueEditRequest& r)
{
    if (!frmDegerEdit_)
        return;
    plc::TfrmDegerEdit& d = *frmDegerEdit_;
    d.PLCYaz = r.plcWrite;
    d.DegerMetni = r.value;
    d.OperandAdi = r.operandName;
    d.EditAlanNo = r.area;
    d.EditEleman = r.element;
    d.EditTip = r.tip;
    d.ElemandanAcildi = r.fromElement;
    d.open();
}

void TForm1::closeValueEditor()
{
    if (frmDegerEdit_)
        frmDegerEdit_->release();
}
