/*
 * Joins the main window's signals to the objects that do the work: the project lifecycle, the
 * ladder editor with its editing, keyboard, row and clipboard helpers, the build driver, the
 * operand table and the help gate. The constructor builds the frame and the editor page, then the
 * lifecycle, then connects the signals, and leaves the window in its no-project state. Two bridge
 * classes let the lifecycle and the start-up call back into the window. Control also returns
 * through std::function hooks that are read when they are called, so they can be filled after the
 * signals are connected. The project database D1, the settings database s1 and the process state
 * are shared by these paths, and handlers test that a database is open before they read it.
 */
#include "app/TForm1.h"

#include "app/TSplashScreen.h"
#include "app/Tfrm_Abaout.h"
#include "app/TfrmConfig.h"
#include "core/Startup.h"
#include "hwconfig/Tfrm_konfig.h"
#include "core/Localise.h"
#include "core/ProjectChecksum.h"
#include "core/ProjectSchema.h"
#include "core/ProjectUpgrade.h"
#include "core/RecentList.h"
#include "ladder/CategoryButtons.h"
#include "compiler/BuildDriver.h"
#include "compiler/BuildErrorGrid.h"
#include "compiler/BuildErrors.h"
#include "ladder/Clipboard.h"
#include "ladder/ElementEditing.h"
#include "ladder/KeyboardEditing.h"
#include "ladder/Pickers.h"
#include "ladder/Replacement.h"
#include "ladder/RowsColumns.h"
#include "ladder/SubprogramExchange.h"
#include "ladder/HelpPanel.h"
#include "ladder/TfrmFBParams.h"
#include "ladder/Tfrm_EmailSend.h"
#include "ladder/Tfrm_Formul.h"
#include "ladder/Tfrm_message.h"
#include "ladder/Tfrm_AdresGiris.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderPaint.h"
#include "ladder/LadderPrint.h"
#include "ladder/Tfrm_print.h"
#include "ladder/OperandTablePage.h"
#include "ladder/TfrmImageLib.h"
#include "plc/Discovery.h"
#include "plc/Download.h"
#include "plc/Upload.h"
#include "plc/RemxFlows.h"
#include "plc/PlcActions.h"
#include "plc/OnlineLink.h"
#include "plc/PlcList.h"
#include "plc/SimulationRun.h"
#include "plc/TDM3.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/clock/Clock.h"
#include "platform/prompts/Prompts.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"
#include "platform/shell/Shell.h"

#include <QAction>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QCloseEvent>
#include <QShowEvent>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QMenu>
#include <QProgressBar>
#include <QShortcut>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

using core::TXT;

namespace {

QString helpFileFor(int language)
{
    return core::helpFileName(language, QCoreApplication::applicationDirPath());
}

// Used for the read-only date fields of the properties panel. 5 March 2024, 14:07:09 becomes
// "05.03.2024 14:07:09"; an invalid time gives an empty string, so a project without the date
// shows a blank field.
QString dateText(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString();
}

} // namespace

// The project commands' view of the main window.
class TForm1::LifecycleBridge : public core::LifecycleView {
public:
    explicit LifecycleBridge(TForm1& form) : form_(form) {}
    // The enabled editor tab is itself the loaded flag. setProjectLoaded writes it and this reads
    // it back, so code that enables or disables that tab by another route also changes what the
    // lifecycle takes for a loaded project.
    bool projectLoaded() const override { return form_.frame_.AdvOfficePager1->isTabEnabled(MainFrame::EditorPage); }
    void setProjectLoaded(bool loaded) override { form_.setProjectLoaded(loaded); }
    bool loadProject() override { return form_.projeyukle(); }
    void clearEditor() override { form_.clearEditor(); }
    void showFileLocation(const QString& path) override { form_.frame_.fileLocation->setText(path); }
    void setCaption(const QString& caption) override { form_.setWindowTitle(caption); }
    void recentListChanged() override { form_.dosyalistetara(); }
    void enterRecent(const QString& path) override { form_.dosyalisteekle(path); }
    void showProgress(const QString& caption) override { form_.showProgress(caption); }
    void hideProgress() override { form_.hideProgress(); }
    void selectFirstSubprogram() override { form_.selectFirstSubprogram(); }
    void refreshProperties() override { form_.loadProjectProperties(); }
    void statusMessage(const QString& text) override { form_.MesajYaz(text); }
    void showHardwareConfiguration() override
    {
        // Read at call time because the constructor fills this hook only after the lifecycle
        // exists.
        if (form_.hooks.hardwareConfiguration)
            form_.hooks.hardwareConfiguration();
    }

private:
    TForm1& form_;
};

// The start-up's view of the main window.
class TForm1::StartupBridge : public core::StartupView {
public:
    explicit StartupBridge(TForm1& form) : form_(form) {}
    void repaintSplash() override
    {
        if (form_.splash_)
            form_.splash_->repaintNow();
    }
    void closeSplash() override
    {
        if (form_.splash_)
            form_.splash_->close();
    }
    void createDialogs() override
    {
        // Called for their side effect. frmConfig, frmAbout, frmPrint and frmKonfig each build
        // their window on the first call and return the same one later, so doing it here moves
        // that cost to the start-up and the returned references can be dropped.
        form_.frmConfig();
        form_.frmAbout();
        form_.frmPrint();
        form_.frmKonfig();
        form_.frm_find();
        form_.frm_findreplace();
        // Needs editing_, otherwise it returns without building anything. buildEditor has made it
        // in the constructor, well before a start-up can be attached.
        form_.frmInstructionEditors();
    }
    void setProjectLoaded(bool loaded) override { form_.setProjectLoaded(loaded); }
    void setHelpFile(const QString& path) override { form_.helpGate_->setHelpFile(path); }
    void formLngInit() override { form_.formLngInit(); }
    void recentListChanged() override { form_.dosyalistetara(); }
    void prepareGrids() override
    {
        form_.MesajInit();
        form_.frame_.AdvStringGrid1->compilemesajinit(form_.dm_.language);
    }
    void setSimulationAvailable(bool available) override { form_.setSimulationAvailable(available); }
    bool loadProject() override { return form_.projeyukle(); }

private:
    TForm1& form_;
};

// The order of the steps matters. buildEditor dereferences the help gate and the clock, so both
// are set before it. The lifecycle takes its bridge by reference, so the bridge is made first. The
// signals are connected once the widgets and helpers their handlers use are there.
TForm1::TForm1(core::TDM1& dm, core::ProcessState& state, platform::Settings& settings, platform::Prompts& prompts,
               platform::Shell* shell, platform::Clock* clock, QWidget* parent)
    : QMainWindow(parent), dm_(dm), state_(state), settings_(settings), prompts_(prompts), frame_(this)
{
    setObjectName(QStringLiteral("Form1"));
    // Shell and clock may be null; the window then creates the real ones and owns them. A caller
    // that passes its own keeps the ownership and must keep them alive as long as the window.
    if (!shell) {
        ownShell_ = std::make_unique<platform::DesktopShell>();
        shell = ownShell_.get();
    }
    if (!clock) {
        ownClock_ = std::make_unique<platform::SystemClock>();
        clock = ownClock_.get();
    }
    shell_ = shell;
    clock_ = clock;
    helpGate_ = std::make_unique<core::HelpGate>(*shell_, prompts_, helpFileFor(dm_.language.current()));
    helpGate_->setLanguage(&dm_.language);
    // Runs when the help gate leaves help mode: it takes back the question-mark cursor that
    // AdvGlowButton39Click set. The palette hook is tested inside the lambda because buildEditor
    // fills it only later.
    helpGate_->setOnLeave([this] {
        unsetCursor();
        if (hooks.clearPaletteSelection)
            hooks.clearPaletteSelection();
    });
    // The data module is held by reference and may outlive the window, so the destructor clears
    // this callback again; otherwise a later list change would call into a destroyed object.
    dm_.recentListChanged = [this] { dosyalistetara(); };
    setCentralWidget(frame_.root);
    resize(1024, 720);
    buildEditor();
    lifecycleView_ = std::make_unique<LifecycleBridge>(*this);
    lifecycle_ = std::make_unique<core::ProjectLifecycle>(dm_, prompts_, *clock_, *lifecycleView_, &settings_);
    buildFindAndExchange();
    // asksave returns a number and 0 is the answer that stops the action; the hook turns it into a
    // yes or no. HTMLabel1AnchorClick gives up when this is false.
    hooks.saveQuestion = [this] { return asksave() != 0; };
    hooks.closeProject = [this] { Sistem_Kapat(); };
    // Narrows the lifecycle's result to what callers of the hook tell apart. A digest mismatch
    // keeps its own value; everything else that is not Opened becomes Failed, so a new lifecycle
    // result counts as a failure until it gets a case here.
    hooks.openVerified = [this](const QString& path) {
        switch (lifecycle_->openFile(path)) {
        case core::ProjectLifecycle::OpenResult::Opened: return VerifiedOpen::Opened;
        case core::ProjectLifecycle::OpenResult::DigestMismatch: return VerifiedOpen::DigestMismatch;
        default: return VerifiedOpen::Failed;
        }
    };
    hooks.newProject = [this] { ActYeniProjeExecute(); };
    hooks.openProject = [this] { ActProjeAcExecute(); };
    hooks.saveProject = [this] { ActSaveExecute(); };
    hooks.saveProjectAs = [this] { ActFarkliKaydetExecute(); };
    hooks.reopenWorkingCopy = [this] { Sonallanprojeyia1Click(); };
    hooks.about = [this] { MenuItem5Click(); };
    // The modal run of a dialog goes through this function, so it can be replaced by one that does
    // not block. Code after a showModal call relies on the dialog being finished by then, which
    // exec guarantees.
    showModal = [](QDialog& dialog) { dialog.exec(); };
    hooks.hardwareConfiguration = [this] { showModal(frmKonfig()); };
    startupView_ = std::make_unique<StartupBridge>(*this);
    connectFrame();
    // Comes after connectFrame and puts the window in its no-project state: editor, operand and
    // simulation tabs disabled, property fields empty. The clearing fires the notes field's change
    // signal, which loadingProperties_ keeps from being stored.
    setProjectLoaded(false);
}

// ---- Start-up and close -----------------------------------------------------------------

void TForm1::attachStartup(core::Startup* startup, TSplashScreen* splash)
{
    // Both stay plain pointers that this class does not delete. They must remain valid while the
    // window can still be shown or closed, since showEvent and closeEvent call through startup_.
    // Without an attached start-up the window shows and closes with no start-up work and no
    // question.
    startup_ = startup;
    splash_ = splash;
}

// Runs at every show event, not just the first one, so FormShow is called again when a hidden
// window is shown. The base class goes first. Argument 1 is the first word after the program name;
// value(1) gives an empty string when there is none.
void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (startup_)
        startup_->FormShow(*startupView_, *lifecycle_, QCoreApplication::arguments().value(1));
}

// The start-up decides with the lifecycle whether the close may go on. An ignored event keeps the
// window open, and with it the project.
void TForm1::closeEvent(QCloseEvent* event)
{
    if (!startup_ || startup_->FormCloseQuery(*lifecycle_))
        event->accept();
    else
        event->ignore();
}

// Without a start-up this is a plain close. With one, the start-up's answer is taken first;
// close() then sends a close event, so closeEvent puts its own question to the start-up as well.
// quit() ends the event loop even when another window of the program is still open.
void TForm1::AdvGlowButton10Click()
{
    if (!startup_) {
        close();
        return;
    }
    if (startup_->AdvGlowButton10Click(*lifecycle_)) {
        close();
        QCoreApplication::quit();
    }
}

// Built on first use and kept. The window is its parent, so Qt deletes it with the window and
// callers must not delete what they get. frmKonfig and frmConfig follow the same pattern.
Tfrm_Abaout& TForm1::frmAbout()
{
    if (!frmAbout_)
        frmAbout_ = new Tfrm_Abaout(dm_, this);
    return *frmAbout_;
}

void TForm1::MenuItem5Click() { frmAbout().exec(); }

// ---- Hardware configuration -------------------------------------------------------------

hwconfig::Tfrm_konfig& TForm1::frmKonfig()
{
    if (!frmKonfig_)
        frmKonfig_ = new hwconfig::Tfrm_konfig(dm_, prompts_, this);
    return *frmKonfig_;
}

void TForm1::ActPLCConfigExecute()
{
    // A true result means the click was spent on showing the help topic, so the command itself
    // must not run. The help test stands before the running test so that help stays available
    // while editing is refused.
    if (HelpGoster(1053))
        return;
    if (refusedWhileRunning())
        return;
    if (!dm_.D1.isOpen() || !frame_.AdvOfficePager1->isTabEnabled(MainFrame::EditorPage))
        return;   // the rack belongs to a project
    // The reload depends on showModal returning only after the window is closed; a non-blocking
    // replacement would reload the grid before the labels are written.
    showModal(frmKonfig());
    if (hooks.reloadOperandGrid)
        hooks.reloadOperandGrid();   // the labels the window wrote
}

// ---- Project commands -------------------------------------------------------------------

void TForm1::ActYeniProjeExecute()
{
    // The hooks are handed over before each run and not once in the constructor, so a change made
    // to the window's set since the last run takes effect. YeniProjeYap below does the same.
    lifecycle_->newProjectHooks = newProjectHooks;
    lifecycle_->ActYeniProjeExecute();
}

bool TForm1::YeniProjeYap()
{
    lifecycle_->newProjectHooks = newProjectHooks;
    return lifecycle_->YeniProjeYap();
}

void TForm1::ActProjeAcExecute() { lifecycle_->ActProjeAcExecute(); }
void TForm1::Sonallanprojeyia1Click() { lifecycle_->Sonallanprojeyia1Click(); }
bool TForm1::ActSaveExecute() { return lifecycle_->ActSaveExecute(); }
bool TForm1::ActFarkliKaydetExecute() { return lifecycle_->ActFarkliKaydetExecute(); }
int TForm1::asksave() { return lifecycle_->asksave(); }
void TForm1::Sistem_Kapat() { lifecycle_->Sistem_Kapat(); }

// Tears down in reverse dependency order while the members and child widgets still exist. The PLC
// helpers go first, then the data module's callbacks, which captured this window. editing_ was
// built on *editor_, so it goes before editor_. Qt deletes the child widgets later, in the base
// class destructor, which is why the editor is reset here.
TForm1::~TForm1()
{
    link_.reset();
    discovery_.reset();
    upload_.reset();
    dm_.recentListChanged = nullptr;
    dm_.operandLabelChanged = nullptr;
    // The editor's shapes go with the canvas; the editor must not outlive its widgets.
    editing_.reset();
    editor_.reset();
}

void TForm1::connectFrame()
{
    MainFrame& f = frame_;
    connect(f.AdvOfficePager1, &QTabWidget::currentChanged, this, [this](int index) { AdvOfficePager1Change(index); });
    connect(f.Programdili1, &QAction::triggered, this, [this] { Programdili1Click(); });
    connect(f.Sonalmprojeler1, &QAction::triggered, this, [this] { Sonalmprojeler1Click(); });
    connect(f.Projezellikleri1, &QAction::triggered, this, [this] { Projezellikleri1Click(); });
    connect(f.Uploadetkin1, &QAction::triggered, this, [this] {
        // The action checks itself on a click; undo that, the switch decides.
        frame_.Uploadetkin1->setChecked(!frame_.Uploadetkin1->isChecked());
        // With the switch off, the click has turned it on and the line above turned it off again.
        // ACTUploadenabExecute then turns it on and stores 1, or, when editing is refused, returns
        // and leaves it off. setChecked does not emit triggered, so this handler is not entered
        // again.
        ACTUploadenabExecute();
    });
    connect(f.closeButton, &QToolButton::clicked, this, [this] { AdvGlowButton10Click(); });
    connect(f.AdvGlowButton39, &QToolButton::clicked, this, [this] { AdvGlowButton39Click(); });
    connect(f.AdvGlowButton38, &QToolButton::clicked, this, [this] { AdvGlowButton38Click(); });
    connect(f.HTMLabel1, &QLabel::linkActivated, this, [this](const QString& link) { HTMLabel1AnchorClick(link); });
    // textEdited fires only for typing, not for setText or clear, so loading a project into the
    // line edits does not write the values back.
    connect(f.DBEdit1, &QLineEdit::textEdited, this, [this] { DBEdit1KeyUp(frame_.DBEdit1); });
    connect(f.DBEdit3, &QLineEdit::textEdited, this, [this] { DBEdit1KeyUp(frame_.DBEdit3); });
    connect(f.DBEdit2, &QLineEdit::textEdited, this, [this] { DBEdit2KeyUp(); });
    // A plain text edit has just textChanged, which also fires when the program sets the text. The
    // flag separates the two; without it, loading or clearing the properties would go on to the
    // store as if the user had typed.
    connect(f.DBMemo1, &QPlainTextEdit::textChanged, this, [this] {
        if (!loadingProperties_)
            DBMemo1KeyUp();
    });
    connect(f.AdvOfficeCheckBox1, &QCheckBox::toggled, this, [this] { AdvOfficeCheckBox1Click(); });

    // Takes a pointer to the hook member and not the function itself. The hook is looked up at
    // each click, so it can be set or replaced after this connection is made, and a click on an
    // action with an empty hook does nothing.
    auto forward = [this](QAction* action, std::function<void()> FrameHooks::*hook) {
        connect(action, &QAction::triggered, this, [this, hook] {
            if (hooks.*hook)
                (hooks.*hook)();
        });
    };
    forward(f.Yeniproje1, &FrameHooks::newProject);
    forward(f.Projeac1, &FrameHooks::openProject);
    forward(f.Kaydet1, &FrameHooks::saveProject);
    forward(f.Farklikaydet1, &FrameHooks::saveProjectAs);
    forward(f.Sonprojeac1, &FrameHooks::reopenWorkingCopy);
    forward(f.PLCdenyukle1, &FrameHooks::uploadFromPlc);
    forward(f.Firmwarekontrol1, &FrameHooks::firmwareCheck);
    forward(f.Firmwaredosya1, &FrameHooks::firmwareFromFile);
    forward(f.Hakkinda1, &FrameHooks::about);
    for (QAction* a : {f.Yeniproje1, f.Projeac1, f.Kaydet1})
        addAction(a);   // their shortcuts work from every page

    // The window sees F1 and Esc before its controls.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { FormKeyDown(Qt::Key_F1); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { FormKeyDown(Qt::Key_Escape); });
}

// Builds the editor page in dependency order: pictures, canvas and tree, palette, operand page,
// ladder editor, element editing, then the keyboard and the remaining commands. Each later object
// takes references to earlier ones, so moving a step up can dereference a null pointer. The
// new-project hooks are filled near the end, when the functions they call have their objects.
void TForm1::buildEditor()
{
    // The element pictures, read once.
    frmImageLib_ = new ladder::TfrmImageLib(this);
    // A catalogue that cannot be read is reported and the construction goes on, because the
    // palette and the editor below still need the picture library object to exist.
    try {
        frmImageLib_->FormCreate(dm_.product().cataloguePath(), dm_.cataloguePassword());
    } catch (const db::Error& e) {
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
    }

    QWidget* area = frame_.editorArea;
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    CategoryButtons1 = new ladder::CategoryButtons(area);
    row->addWidget(CategoryButtons1);
    auto* column = new QWidget(area);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(2);
    row->addWidget(column, 1);
    PanEkran = new canvas::DrawingCanvas(column);
    PanEkran->setObjectName(QStringLiteral("PanEkran"));
    TreeView1 = new QTreeWidget(area);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setMaximumWidth(220);
    row->addWidget(TreeView1);
    Label1 = new QLabel(column);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The tools add their bar to the column's layout, so that layout must exist already, and
    // calling this before Label1 and the canvas are added puts the bar above them.
    buildEditorTools(column);
    buildPlcTools(column);
    columnLayout->addWidget(Label1);
    columnLayout->addWidget(PanEkran, 1);

    // The page; the project load sets its height.
    PanEkran->setPageSize(720, 1000);
    PanEkran->setPageColour(QColor(255, 251, 240));   // cream
    PanEkran->setSurroundColour(QColor(192, 192, 192)); // silver
    PanEkran->setDefaultPen(QPen(QColor(Qt::black), 0));
    PanEkran->setMultipleSelection(true);
    PanEkran->setKeyActions(true);
    PanEkran->setMouseActions(true);
    ladder::installLadderPaint(*PanEkran, &frmImageLib_->pictures());

    palette_ = std::make_unique<ladder::InstructionPalette>(dm_.ABSQ_KontakSistem, dm_.ABST_Sections, dm_.language,
                                                            frmImageLib_->lists(), state_, prompts_, *helpGate_,
                                                            *PanEkran);
    CategoryButtons1->onButtonClicked = [this](const ladder::PaletteButtonData& b) { CategoryButtons1ButtonClicked(b); };
    // Esc reaches both of these hooks through FormKeyDown. The second also runs when help mode is
    // left.
    hooks.cancelNewShape = [this] { PanEkran->cancelAction(); };
    hooks.clearPaletteSelection = [this] { CategoryButtons1->clearSelection(); };

    // operandPage_ has to exist before the editor's OprTabSetInit hook or reloadOperandGrid can
    // run, since both dereference it without a test.
    buildOperandPage();

    // The progress panel of the project load, centred on the window.
    progressPanel = new QFrame(this);
    progressPanel->setObjectName(QStringLiteral("progressPanel"));
    progressPanel->setFrameShape(QFrame::Panel);
    progressPanel->setAutoFillBackground(true);
    auto* progressLayout = new QVBoxLayout(progressPanel);
    progressCaption = new QLabel(progressPanel);
    ProgressBar1 = new QProgressBar(progressPanel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    progressLayout->addWidget(progressCaption);
    progressLayout->addWidget(ProgressBar1);
    progressPanel->resize(320, 70);
    progressPanel->hide();

    editor_ = std::make_unique<ladder::LadderEditor>(dm_, *PanEkran, prompts_, *helpGate_, *TreeView1, *Label1);
    editor_->setPictures(&frmImageLib_->lists());
    ladder::LadderEditor::Hooks& h = editor_->hooks;
    h.Buton_init = [this] { Buton_init(); };
    h.OprTabSetInit = [this] { OprTabSetInit(); };
    h.showProgress = [this](const QString& caption, int maximum) { showProgress(caption, maximum); };
    h.setProgress = [this](int position) { ProgressBar1->setValue(position); };
    h.hideProgress = [this] { hideProgress(); };
    // The order of the steps counts. setProjectLoaded(true) reads the properties and sets the
    // upload switch from the UploadEnable column, so the value the editor reports has to be
    // applied after it or it would be overwritten. The editor tab is enabled before it is made the
    // current page.
    h.loaded = [this](bool upload) {
        setProjectLoaded(true);
        frame_.AdvOfficePager1->setCurrentIndex(MainFrame::EditorPage);
        frame_.Uploadetkin1->setChecked(upload);
    };
    // A failed load ends like a closed project: setProjectLoaded(false) brings the start page
    // forward and empties the properties. The recovery hook is optional.
    h.loadFailed = [this] {
        setProjectLoaded(false);
        if (hooks.clearRecovery)
            hooks.clearRecovery();
    };
    h.editorPageEnabled = [this] { return frame_.AdvOfficePager1->isTabEnabled(MainFrame::EditorPage); };
    hooks.blinkCursor = [this] { editor_->blinkCursor(); };
    buildSimulation();
    // Repeats the click on the current row, which makes the operand page load that row again. When
    // no row is current, as on the first visit, row 0 is used.
    hooks.reloadOperandGrid = [this] {
        const QModelIndex current = operandPage_->DBAdvGrid2->currentIndex();
        DBAdvGrid2ClickCell(current.isValid() ? current.row() : 0);
    };
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1MouseUp(); });
    connect(PanEkran, &canvas::DrawingCanvas::contextMenuRequested, this, [this](const QPointF&, const QPoint& global) {
        // A right click ends a creation in new-shape mode; it opens no menu then.
        if (!PanEkran->inNewShapeMode() && editor_->ready())
            canvasMenu->popup(global);
    });

    // Insertion and mouse editing, with the operand dialog created once.
    frmAdresGiris_ = new ladder::Tfrm_AdresGiris(dm_, prompts_, this);
    editing_ = std::make_unique<ladder::ElementEditing>(dm_, *editor_, palette_->choice, prompts_);
    editing_->setOperandDialog(frmAdresGiris_);
    editing_->hooks.clearPaletteSelection = [this] { CategoryButtons1->clearSelection(); };
    // A label can change in the operand dialog or by way of the data module, and both routes end
    // in Etiket_tazele, so the drawing follows whichever one was used. The data module's callback
    // is removed in the destructor.
    frmAdresGiris_->onLabelChanged = [this](const QString& area, const QString& address, const QString& text) {
        Etiket_tazele(area, address, text);
    };
    dm_.operandLabelChanged = [this](const QString& area, const QString& address, const QString& text) {
        Etiket_tazele(area, address, text);
    };
    PanEkran->setCreationHandler([this](canvas::Shape* s) { return PanEkranEndNewShape(s); });
    connect(PanEkran, &canvas::DrawingCanvas::shapeInserted, this, [this](canvas::Shape* s) { PanEkranInsertShape(s); });
    connect(PanEkran, &canvas::DrawingCanvas::mouseDown, this, [this](const canvas::MouseEvent& e) { PanEkranMouseDown(e); });
    connect(PanEkran, &canvas::DrawingCanvas::mouseMove, this, [this](const canvas::MouseEvent& e) { PanEkranMouseMove(e); });
    connect(PanEkran, &canvas::DrawingCanvas::mouseUp, this, [this](const canvas::MouseEvent& e) { PanEkranMouseUp(e); });
    connect(PanEkran, &canvas::DrawingCanvas::doubleClicked, this, [this](const canvas::MouseEvent& e) { PanEkranDblClick(e); });

    buildEditingCommands();
    buildLink();

    // These give the creation of a project its way into the editor. They capture the window and
    // look up editor_ when called. The result of projeyukle is dropped here; success and failure
    // reach the window through the editor's own hooks.
    newProjectHooks.operandFilterAndLoad = [this] { projeyukle(); };
    newProjectHooks.createFirstLayer = [this] { return editor_->createFirstLayer(); };
    newProjectHooks.showFirstSubprogram = [this](int key, int netId) { editor_->showFirstSubprogram(key, netId); };
    // Placed last because the list of texts is filled by the build steps above; tools added to it
    // afterwards would keep their English text until the next language change.
    localiseEditorTools();
}

void TForm1::buildEditorTools(QWidget* column)
{
    // The text given here is what shows until localisation, and it stays when the language has no
    // caption for the tool, because localiseEditorTools skips empty captions.
    auto action = [this](const char* name, const char* text, std::function<void()> fn) {
        auto* a = new QAction(QString::fromLatin1(text), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, std::move(fn));
        return a;
    };
    Act_LayerEkle = action("Act_LayerEkle", "Add Subprogram", [this] { Act_LayerEkleExecute(); });
    Act_LayerSil = action("Act_LayerSil", "Delete Subprogram", [this] { Act_LayerSilExecute(); });
    Act_Network_ekle = action("Act_Network_ekle", "Add Label", [this] { Act_Network_ekleExecute(); });
    Act_Network_ekle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    Act_Network_ekle->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    frame_.AdvOfficePage2->addAction(Act_Network_ekle);   // Ctrl+E on the editor page only
    Act_NetworkAdDegis = action("Act_NetworkAdDegis", "Rename Label", [this] { Act_NetworkAdDegisExecute(); });
    Act_Netsil = action("Act_Netsil", "Delete Label", [this] { Act_NetsilExecute(); });

    auto* bar = new QWidget(column);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    subprogramButton = new QToolButton(bar);
    subprogramButton->setObjectName(QStringLiteral("subprogramButton"));
    subprogramButton->setText(QStringLiteral("Subprograms"));
    subprogramButton->setPopupMode(QToolButton::InstantPopup);
    auto* subprograms = new QMenu(subprogramButton);
    // The first entry of the menu only opens its help topic, so the result of HelpGoster is not
    // needed.
    QAction* subprogramHelp = action("subprogramHelp", "Subprograms", [this] { HelpGoster(1004); });
    subprograms->addAction(subprogramHelp);
    subprograms->addAction(Act_LayerEkle);
    subprograms->addAction(Act_LayerSil);
    subprogramButton->setMenu(subprograms);
    labelButton = new QToolButton(bar);
    labelButton->setObjectName(QStringLiteral("labelButton"));
    labelButton->setText(QStringLiteral("Labels"));
    labelButton->setPopupMode(QToolButton::InstantPopup);
    auto* labels = new QMenu(labelButton);
    QAction* labelHelp = action("labelHelp", "Labels", [this] { HelpGoster(1013); });
    labels->addAction(labelHelp);
    labels->addAction(Act_Network_ekle);
    labels->addAction(Act_NetworkAdDegis);
    labels->addAction(Act_Netsil);
    labelButton->setMenu(labels);
    barLayout->addWidget(subprogramButton);
    barLayout->addWidget(labelButton);
    AdvGlowButton35 = new QToolButton(bar);
    AdvGlowButton35->setObjectName(QStringLiteral("AdvGlowButton35"));
    AdvGlowButton35->setText(QStringLiteral("Print"));
    connect(AdvGlowButton35, &QToolButton::clicked, this, [this] { AdvGlowButton35Click(); });
    barLayout->addWidget(AdvGlowButton35);
    barLayout->addStretch(1);
    // Relies on buildEditor having set the column's layout; without one this would dereference
    // null.
    column->layout()->addWidget(bar);

    canvasMenu = new QMenu(this);
    canvasMenu->setObjectName(QStringLiteral("canvasMenu"));
    // The canvas menu has its own actions for the same commands because they take other texts than
    // the tool bar: adding a label uses text 366 here and 187 there. They also carry no shortcut,
    // so Ctrl+E belongs to one action.
    QAction* addLabel = action("canvasAddLabel", "Add Label", [this] { Act_Network_ekleExecute(); });
    QAction* deleteLabel = action("canvasDeleteLabel", "Delete Label", [this] { Act_NetsilExecute(); });
    QAction* renameLabel = action("canvasRenameLabel", "Rename Label", [this] { Act_NetworkAdDegisExecute(); });
    canvasMenu->addAction(addLabel);
    canvasMenu->addAction(deleteLabel);
    canvasMenu->addAction(renameLabel);

    // Language texts of the editor's tools, set again at every localisation.
    editorTexts_ = {{subprogramButton, 497}, {subprogramHelp, 504}, {Act_LayerEkle, 184}, {Act_LayerSil, 185},
                    {labelButton, 503},      {labelHelp, 503},      {Act_Network_ekle, 187},
                    {Act_NetworkAdDegis, 186}, {Act_Netsil, 370},   {addLabel, 366},
                    {deleteLabel, 367},      {renameLabel, 368},    {AdvGlowButton35, 442}};
}

void TForm1::buildOperandPage()
{
    auto* layout = new QVBoxLayout(frame_.AdvOfficePage9);
    layout->setContentsMargins(0, 0, 0, 0);
    operandPage_ = new ladder::OperandTablePage(dm_, prompts_, frame_.AdvOfficePage9);
    layout->addWidget(operandPage_);
    // The column of the click does not matter; the page works with the row.
    connect(operandPage_->DBAdvGrid2, &QTableView::clicked, this,
            [this](const QModelIndex& index) { DBAdvGrid2ClickCell(index.row()); });
}

// ---- Editor page ------------------------------------------------------------------------

void TForm1::Buton_init()
{
    // The palette rebuilds its data first, because categories() and pickerRows() are then read
    // from it and handed to the button bar and the picker. The picker and the clipboard are tested
    // since buildEditor connects this function to the editor before buildEditingCommands creates
    // them.
    palette_->Buton_init();
    CategoryButtons1->setCategories(palette_->categories(), frmImageLib_->lists().Image_Icons);
    if (frmKomutSec_)
        frmKomutSec_->setPickerRows(palette_->pickerRows(), &frmImageLib_->lists());
    // The clipboard's entries are keys of the project they were copied from.
    if (clip_)
        clip_->clipboard.clear();
}

void TForm1::buildEditingCommands()
{
    // The keyboard: cursor moves, links, the typed instruction names, insertion at the cursor.
    frmKomutSec_ = new ladder::TfrmKomutSec(dm_, this);
    // Starting a running timer restarts it, so Timer1Timer comes 500 ms after the last restart.
    // With restarts at 0, 300 and 600 ms it runs once, at about 1100 ms.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Shows the typed characters over the canvas corner without taking part in the typing. It
    // never takes the focus, so the keys keep going to the canvas, whose keyDown signal feeds
    // KeyboardEditing.
    Edit2 = new QLineEdit(PanEkran);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit2->setFocusPolicy(Qt::NoFocus);
    Edit2->hide();
    keyboard_ = std::make_unique<ladder::KeyboardEditing>(dm_, *editor_, *editing_, palette_->nameTable(), *clock_, prompts_);
    ladder::KeyboardEditing::Hooks& k = keyboard_->hooks;
    k.pickInstruction = [this] { return frmKomutSec_->pickInstruction(); };
    k.showTypedText = [this](const QString& text) {
        Edit2->setText(text);
        Edit2->move(4, 4);
        Edit2->show();
    };
    k.hideTypedText = [this] { Edit2->hide(); };
    k.restartTimer = [this] { Timer1->start(); };
    k.stopTimer = [this] { Timer1->stop(); };
    connect(PanEkran, &canvas::DrawingCanvas::keyDown, this,
            [this](int key, Qt::KeyboardModifiers modifiers) { PanEkranKeyDown(key, modifiers); });

    rows_ = std::make_unique<ladder::RowsColumns>(dm_, *editor_, prompts_, *helpGate_);
    clip_ = std::make_unique<ladder::ClipboardCommands>(dm_, *editor_, prompts_, *helpGate_);
    clip_->repaint = [this] { tablotazele(); };
    frmAltKomutSec_ = new ladder::TfrmAltKomutSec(dm_, &frmImageLib_->lists(), this);
    replace_ = std::make_unique<ladder::InstructionReplacement>(dm_, *editor_, prompts_, *frmAltKomutSec_);
    replace_->repaint = [this] { tablotazele(); };

    // The box parameter list of list-style instructions, with the subprogram picker.
    form3_ = new ladder::TForm3(this);
    // The box opens an operand through the same InpBoxAc as the rest of the editing. The lambda
    // looks up editing_ when it is called. form3_ is passed by dereference and so must be created
    // just before.
    frmFBParams_ = new ladder::TfrmFBParams(
        dm_, [this](const ladder::TOprData& d) { return editing_->InpBoxAc(d); }, *form3_, this);
    editing_->hooks.FBParams = [this](ladder::TSCDKontak& e, const std::vector<ladder::FBParamRow>& rows) {
        frmFBParams_->showFor(e, rows);
    };

    auto action = [this](const char* name, const char* text, QKeySequence keys, std::function<void()> fn) {
        auto* a = new QAction(QString::fromLatin1(text), this);
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) {
            // Both steps are needed. The context limits the keys to a widget and its children, and
            // addAction makes the editor page that widget. Delete pressed in a property field of
            // the start page therefore does not run ActDelete. An action without keys skips this
            // and is reached through its menu entry.
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            frame_.AdvOfficePage2->addAction(a);   // the keys work on the editor page
        }
        connect(a, &QAction::triggered, this, std::move(fn));
        return a;
    };
    Act_Satrekle = action("Act_Satrekle", "Insert Row", QKeySequence(Qt::CTRL | Qt::Key_I), [this] { Act_SatrekleExecute(); });
    Act_SatrSil = action("Act_SatrSil", "Delete Row", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { Act_SatrSilExecute(); });
    ActSutunAc = action("ActSutunAc", "Insert Column", QKeySequence(Qt::CTRL | Qt::Key_K), [this] { ActSutunAcExecute(); });
    ActCopy = action("ActCopy", "Copy", QKeySequence::Copy, [this] { ActCopyExecute(); });
    ActPaste = action("ActPaste", "Paste", QKeySequence::Paste, [this] { ActPasteExecute(); });
    ActDelete = action("ActDelete", "Delete", QKeySequence::Delete, [this] { ActDeleteExecute(); });
    ActReplaceKomut = action("ActReplaceKomut", "Replace Instruction", {}, [this] { ActReplaceKomutExecute(); });

    // The canvas menu takes the menu texts; the tool bar the button texts.
    QAction* rowInsertMenu = action("canvasRowInsert", "Insert Row", {}, [this] { Act_SatrekleExecute(); });
    QAction* rowDeleteMenu = action("canvasRowDelete", "Delete Row", {}, [this] { Act_SatrSilExecute(); });
    QAction* columnMenu = action("canvasColumnInsert", "Insert Column", {}, [this] { ActSutunAcExecute(); });
    canvasMenu->addSeparator();
    for (QAction* a : {ActCopy, ActPaste, ActDelete, ActReplaceKomut})
        canvasMenu->addAction(a);
    canvasMenu->addSeparator();
    for (QAction* a : {rowInsertMenu, rowDeleteMenu, columnMenu})
        canvasMenu->addAction(a);

    // Finds the bar through one of its buttons, so buildEditorTools must have run first. It also
    // gave the bar a QHBoxLayout, which the cast below relies on.
    auto* bar = subprogramButton->parentWidget();
    for (QAction* a : {Act_Satrekle, Act_SatrSil, ActSutunAc}) {
        auto* b = new QToolButton(bar);
        // The button takes its text, hint and click from the action, so localising the action
        // renews the button as well and just the action needs an entry in editorTexts_.
        b->setDefaultAction(a);
        b->setObjectName(a->objectName() + QStringLiteral("Button"));
        // Inserts before the last item, the stretch, so the buttons stay on the left. With three
        // buttons and the stretch the count is 4: the first goes in at index 3, the next at 4, the
        // third at 5, and the stretch stays last.
        static_cast<QHBoxLayout*>(bar->layout())->insertWidget(bar->layout()->count() - 1, b);
    }
    editorTexts_.insert(editorTexts_.end(), {{Act_Satrekle, 192}, {Act_SatrSil, 193}, {ActSutunAc, 784},
                                             {rowInsertMenu, 277}, {rowDeleteMenu, 278}, {columnMenu, 785},
                                             {ActCopy, 364}, {ActPaste, 365}, {ActDelete, 363},
                                             {ActReplaceKomut, 556}});

    // The build-error grid jumps to the element of its row.
    connect(frame_.AdvStringGrid1, &QTableWidget::cellClicked, this, [this] { AdvStringGrid1Click(); });
}

void TForm1::PanEkranKeyDown(int key, Qt::KeyboardModifiers modifiers) { keyboard_->PanEkranKeyDown(key, modifiers); }
void TForm1::Timer1Timer() { keyboard_->Timer1Timer(); }
void TForm1::Act_SatrekleExecute() { rows_->Act_SatrekleExecute(); }
void TForm1::Act_SatrSilExecute() { rows_->Act_SatrSilExecute(); }
void TForm1::ActSutunAcExecute() { rows_->ActSutunAcExecute(); }
void TForm1::ActCopyExecute() { clip_->ActCopyExecute(); }
void TForm1::ActPasteExecute() { clip_->ActPasteExecute(); }
void TForm1::ActDeleteExecute() { clip_->ActDeleteExecute(); }
void TForm1::ActReplaceKomutExecute() { replace_->ActReplaceKomutExecute(); }

int TForm1::maincompiler(int kind)
{
    // Counted and reset before the database test, so an attempt that returns early also counts as
    // a build and leaves nothing of the previous build behind.
    ++buildCount_;
    lastBuild = LastBuild();
    if (!dm_.D1.isOpen() || !dm_.s1.isOpen())
        return 0;
    compiler::BuildDriver driver(dm_.D1, dm_.s1, dm_.language, prompts_);
    compiler::BuildSetup setup;
    // Kind 1 builds for revision 777 whatever revision is known; other kinds use the one in the
    // process state. After a kind 1 build the state holds 777 too, whether or not the build
    // succeeded, so a later build of another kind uses it until something else sets the revision.
    setup.revision = kind == 1 ? 777 : state_.firmwareRevision;
    setup.productFolder = dm_.product().root();
    setup.programFolder = QCoreApplication::applicationDirPath();
    setup.scriptTimeoutMs = settings_.integer(QString::fromLatin1(platform::keys::kBuildScriptTimeoutMs));
    // Taken from the switch on the start page and not from the database, so the switch must be in
    // step with the project when a build starts.
    setup.uploadEnabled = frame_.Uploadetkin1->isChecked();
    frame_.AdvStringGrid1->compilemesajinit(dm_.language);
    const compiler::BuildOutcome outcome = driver.maincompiler(kind, setup);
    // The driver collects its messages, so they reach the log only after the build has ended.
    // MesajYaz brings the log page forward with each line, which is why the error page is selected
    // further down.
    for (const QString& line : outcome.messages)
        MesajYaz(line);
    if (kind == 1)
        state_.firmwareRevision = 777;
    lastBuild.programImage = outcome.programImage;
    lastBuild.SaatGerekli = outcome.SaatGerekli;
    lastBuild.errorCount = driver.errors().count();
    // Any of three signs makes the build unusable. With no abort, a result of 1 and two recorded
    // errors, abort becomes true because of the errors alone.
    lastBuild.abort = outcome.abort || outcome.result != 1 || lastBuild.errorCount > 0;
    if (lastBuild.errorCount > 0) {
        frame_.AdvStringGrid1->setErrorRows(compiler::compilerhatagoster(dm_.D1, dm_.s1, dm_.language, driver.errors()));
        frame_.AdvOfficePager2->setCurrentWidget(frame_.AdvOfficePage7);
        // The message area lies on the editor page, so that page has to come forward for the
        // errors to be seen. If this changes the page, AdvOfficePager1Change runs and ends a
        // simulation that is on.
        frame_.AdvOfficePager1->setCurrentIndex(MainFrame::EditorPage);
    }
    return outcome.result;
}

// The caller remembers buildCount_ before its work and passes it here. Remembered 4, then one
// build with two errors makes it 5, and the error page comes forward again over log lines written
// since. An unchanged count means no build ran, so errors of an older one are left alone.
void TForm1::showBuildErrorsSince(int count)
{
    if (buildCount_ == count || lastBuild.errorCount <= 0)
        return;
    frame_.AdvOfficePager2->setCurrentWidget(frame_.AdvOfficePage7);
}

ladder::Tfrm_print& TForm1::frmPrint()
{
    // The callbacks are set once, together with the window. They look up the lifecycle and the
    // editor when called, so the dialog can be created before a project is open.
    if (!frmPrint_) {
        frmPrint_ = new ladder::Tfrm_print(dm_, prompts_, *clock_, this);
        frmPrint_->LadderPrint = [this] { LadderPrint(); };
        frmPrint_->workFolder = [this] { return lifecycle_->dialogFolder(); };
    }
    return *frmPrint_;
}

// Runs its body once. frmMessage_ is created last, so it also marks that the whole group exists.
// The help panel comes first because the three editors take it in their constructors, while the
// operand dialog and the parameter list, built earlier, get it through a setter. The editing hooks
// for these instructions are set here and not in buildEditor.
void TForm1::frmInstructionEditors()
{
    if (frmMessage_ || !editing_)
        return;
    form6_ = new ladder::TForm6(this);
    frmAdresGiris_->setHelpPanel(form6_);
    if (frmFBParams_)
        frmFBParams_->setHelpPanel(form6_);
    frmEmailSend_ = new ladder::Tfrm_EmailSend(dm_, prompts_, form6_, this);
    frmFormul_ = new ladder::Tfrm_Formul(dm_, prompts_, form6_, this);
    frmMessage_ = new ladder::Tfrm_message(
        dm_, prompts_, [this](const ladder::TOprData& d) { return editing_->InpBoxAc(d); }, form6_, this);
    editing_->hooks.EmailSend = [this](ladder::TSCDKontak& e) { frmEmailSend_->showFor(e); };
    editing_->hooks.Formul = [this](ladder::TSCDKontak& e) { frmFormul_->showFor(e); };
    editing_->hooks.Message = [this](ladder::TSCDKontak& e) { frmMessage_->showFor(e); };
}

void TForm1::AdvGlowButton35Click()
{
    if (HelpGoster(1024) || refusedWhileRunning())
        return;
    // Modal to the main window; the print runs from the window's own buttons.
    frmPrint().open();
}

void TForm1::LadderPrint()
{
    if (!editor_->ready())
        return;
    // The header is built on every print, so it carries today's date and the locale chosen in the
    // print window at that moment.
    const ladder::LadderSheetHeader header =
        ladder::ladderSheetHeader(dm_, *PanEkran, clock_->now().date(), frmPrint().locale);
    QPrinter printer(QPrinter::HighResolution);
    // The printer object lives for this one call. The print window fills in its settings before
    // and takes them back afterwards, except when the print was cancelled: then it keeps what it
    // had.
    frmPrint().preparePrinter(printer);
    if (ladder::printLadder(printer, prompts_, dm_.language, *PanEkran, editor_->AnaScroll, header) !=
        ladder::PrintResult::Cancelled)
        frmPrint().keepPrinter(printer);
}

void TForm1::AdvStringGrid1Click()
{
    const std::optional<compiler::BuildErrorRow> row = frame_.AdvStringGrid1->selectedErrorRow();
    if (!row)
        return;
    // toInt returns 0 for text that is no number, and 0 could pass for a real position. With the
    // flags, a row with an empty Ky jumps nowhere instead of to Y = 0.
    bool okL = false, okX = false, okY = false;
    const int L = row->Layerindex.toInt(&okL);
    const int X = row->Kx.toInt(&okX);
    const int Y = row->Ky.toInt(&okY);
    if (okL && okX && okY)
        editor_->jumpToElement(L, X, Y);   // the row of an element that is gone does nothing
}

void TForm1::CategoryButtons1ButtonClicked(const ladder::PaletteButtonData& button)
{
    palette_->CategoryButtons1ButtonClicked(button);
}

bool TForm1::projeyukle() { return editor_->projeyukle(); }
QString TForm1::DescVer(const QString& area, const QString& address) { return editor_->DescVer(area, address); }
void TForm1::Act_LayerEkleExecute() { editor_->Act_LayerEkleExecute(); }
int TForm1::Layerekle() { return editor_->Layerekle(); }
void TForm1::Act_LayerSilExecute() { editor_->Act_LayerSilExecute(); }
void TForm1::TreeviewUpdate() { editor_->TreeviewUpdate(); }
void TForm1::TreeView1MouseUp() { editor_->TreeView1MouseUp(); }
void TForm1::Act_Network_ekleExecute() { editor_->Act_Network_ekleExecute(); }
void TForm1::Act_NetworkAdDegisExecute() { editor_->Act_NetworkAdDegisExecute(); }
void TForm1::Act_NetsilExecute() { editor_->Act_NetsilExecute(); }
void TForm1::clearEditor()
{
    // The clipboard is emptied along with the editor, because its entries refer to the project
    // that is going away.
    editor_->clear();
    if (clip_)
        clip_->clipboard.clear();
}

void TForm1::selectFirstSubprogram()
{
    ladder::LadderEditor& e = *editor_;
    if (e.nodeCount() == 0)
        return;
    QTreeWidgetItem* first = e.nodeAt(0);
    // Prefers the first label under the first subprogram and falls back to the subprogram node
    // itself when it has none, so there is always an item to select once the tree has a node.
    QTreeWidgetItem* label = first->childCount() > 0 ? first->child(0) : first;
    TreeView1->setCurrentItem(label);
    // Setting the current item from code does not emit itemClicked, so the layer switch, the
    // scroll and the status text that a click would bring are done by hand. The status text takes
    // the subprogram's name, also when a label is selected.
    e.switchToLayer(0, false);
    e.ScrollTreeNode(label);
    e.setStatusLabel(ladder::LadderEditor::nodeData(first).name);
}

void TForm1::showProgress(const QString& caption, int maximum)
{
    progressCaption->setText(caption);
    // The range is set before the value so that 0 is valid in it. A maximum of 0 gives the range 0
    // to 0, which Qt draws as a busy bar without a percentage.
    ProgressBar1->setRange(0, maximum);
    ProgressBar1->setValue(0);
    // Centred again at each showing because the window may have been resized. At 1024 by 720 the
    // 320 by 70 panel goes to 352, 325. raise() puts it above the page widgets, which are children
    // of the same window.
    progressPanel->move((width() - progressPanel->width()) / 2, (height() - progressPanel->height()) / 2);
    progressPanel->raise();
    progressPanel->show();
}

void TForm1::hideProgress() { progressPanel->hide(); }

bool TForm1::PanEkranEndNewShape(canvas::Shape* shape) { return editing_->PanEkranEndNewShape(shape); }
void TForm1::PanEkranInsertShape(canvas::Shape* shape) { editing_->PanEkranInsertShape(shape); }
void TForm1::PanEkranMouseDown(const canvas::MouseEvent& event) { editing_->PanEkranMouseDown(event); }
void TForm1::PanEkranMouseMove(const canvas::MouseEvent& event) { editing_->PanEkranMouseMove(event); }
void TForm1::PanEkranMouseUp(const canvas::MouseEvent& event) { editing_->PanEkranMouseUp(event); }
void TForm1::PanEkranDblClick(const canvas::MouseEvent& event) { editing_->PanEkranDblClick(event); }
void TForm1::KomutYukle(int kid) { editing_->KomutYukle(kid); }
void TForm1::tablotazele() { editing_->tablotazele(); }

// Callbacks can arrive while editing_ is missing, before it is built or once the destructor has
// reset it; the label is then simply not redrawn.
void TForm1::Etiket_tazele(const QString& area, const QString& address, const QString& description)
{
    if (editing_)
        editing_->Etiket_tazele(area, address, description);
}

void TForm1::OprTabSetInit() { operandPage_->OprTabSetInit(onlineValues); }

void TForm1::DBAdvGrid2ClickCell(int row) { operandPage_->DBAdvGrid2ClickCell(row); }

// ---- Texts ------------------------------------------------------------------------------

core::LangFade TForm1::LangVer(int id) const { return dm_.language.LangVer(id); }

void TForm1::message(core::TextId id) { prompts_.message(LangVer(id).Caption); }

void TForm1::formLngInit()
{
    // The general pass comes first and the listed tools after it, so for those the ids in
    // editorTexts_ have the last word.
    core::localise(this, dm_.language);
    localiseEditorTools();
}

void TForm1::localiseEditorTools()
{
    for (const auto& [object, id] : editorTexts_) {
        const core::LangFade t = LangVer(id);
        // A text the language lacks leaves the tool as it is, so it keeps its former caption and
        // does not go blank.
        if (t.Caption.isEmpty())
            continue;
        if (auto* a = qobject_cast<QAction*>(object)) {
            a->setText(t.Caption);
            // An action without a hint shows its caption as the hint, while a tool button below
            // takes the empty hint as it is and so has no tooltip.
            a->setToolTip(t.Hint.isEmpty() ? t.Caption : t.Hint);
        } else if (auto* b = qobject_cast<QToolButton*>(object)) {
            b->setText(t.Caption);
            b->setToolTip(t.Hint);
        }
    }
    if (dm3_)
        dm3_->localise();
}

TfrmConfig& TForm1::frmConfig()
{
    if (!frmConfig_)
        frmConfig_ = new TfrmConfig(dm_.language, dm_.lng, dm_.product().language2Path(), dm_.projectPassword(), prompts_, this);
    return *frmConfig_;
}

void TForm1::Programdili1Click() { frmConfig().exec(); }

// ---- Project database -------------------------------------------------------------------

bool TForm1::YeniProjeYap(const QString& projectPath)
{
    // Creates the project at the given path directly in the data layer, without the lifecycle. The
    // window's own hooks are passed, so the first layer is still made by the editor.
    const core::NewProjectResult result = core::YeniProjeYap(dm_, projectPath, newProjectHooks);
    if (!result.created)
        prompts_.message(result.error, platform::Prompts::Icon::Error);
    return result.created;
}

bool TForm1::VersiyonDuzelt(const QString& mode)
{
    const core::UpgradeResult result = core::VersiyonDuzelt(dm_, mode);
    if (!result.ok)
        prompts_.message(dm_.textOf(TXT(607)).Caption, platform::Prompts::Icon::Error);
    return result.ok;
}

QString TForm1::ProjeChekSumVer() { return core::ProjeChekSumVer(dm_.D1); }

void TForm1::ProjeChekSumKaydet(const QString& checksum) { core::ProjeChekSumKaydet(dm_.D1, checksum); }

// ---- Frame ------------------------------------------------------------------------------

void TForm1::setProjectLoaded(bool loaded)
{
    QTabWidget* pages = frame_.AdvOfficePager1;
    // Disabling the current page would make the next enabled page current, and that page's
    // entry would read the project being closed: the start page comes first.
    if (!loaded && pages->currentIndex() != MainFrame::StartPage)
        pages->setCurrentIndex(MainFrame::StartPage);
    // The start page stays enabled and the developer page, index 2, is left out on purpose of this
    // switch. Enabled and visible are separate: setSimulationAvailable decides the visibility of
    // the simulation tab.
    for (int index : {int(MainFrame::EditorPage), int(MainFrame::OperandPage), int(MainFrame::SimulationPage)})
        pages->setTabEnabled(index, loaded);
    frame_.Uploadetkin1->setEnabled(loaded);
    frame_.propertiesPanel->setEnabled(loaded);
    if (loaded) {
        loadProjectProperties();
    } else {
        // Clearing the notes fires textChanged. The project may still be open at this point, and
        // without the flag the empty text would be stored over its notes.
        loadingProperties_ = true;
        for (QLineEdit* e : {frame_.DBEdit1, frame_.DBEdit2, frame_.DBEdit3, frame_.createdField, frame_.revisedField,
                             frame_.revisionField})
            e->clear();
        frame_.DBMemo1->clear();
        loadingProperties_ = false;
    }
}

void TForm1::setSimulationAvailable(bool available)
{
    frame_.AdvOfficePager1->setTabVisible(MainFrame::SimulationPage, available);
    // Needs the PLC bar, which buildEditor has created through buildPlcTools.
    plcBar_->AdvGlowButton36->setVisible(available);
}

void TForm1::AdvOfficePager1Change(int index)
{
    QTabWidget* pages = frame_.AdvOfficePager1;
    // Both are needed: enabled follows the loaded project, visible follows whether simulation is
    // available. Either one missing means the page is never entered and there are no panels to
    // remove.
    const bool simulationPageOn = pages->isTabEnabled(MainFrame::SimulationPage) && pages->isTabVisible(MainFrame::SimulationPage);
    // The page entries read the project: none while no working copy is connected.
    const bool projectOpen = dm_.D1.isOpen();
    if (simulationPageOn && projectOpen && index == MainFrame::SimulationPage && hooks.enterSimulationPage)
        hooks.enterSimulationPage();
    // Any change of page ends a running simulation. The flag is cleared even when no stop hook is
    // set, and it is cleared before PLCLinkTemizle runs.
    if (state_.simulation) {
        if (hooks.stopSimulation)
            hooks.stopSimulation();
        state_.simulation = false;
        PLCLinkTemizle();
    }
    // Called whenever the new page is not the simulation page, also on a move between two other
    // pages, so the hook must cope with there being no panels.
    if (simulationPageOn && index != MainFrame::SimulationPage && hooks.destroySimulationPanels)
        hooks.destroySimulationPanels();
    if (index == MainFrame::EditorPage && hooks.blinkCursor)
        hooks.blinkCursor();
    if (operandPage_)
        operandPage_->setActive(index == MainFrame::OperandPage);
    // Reading waits for an open project and an enabled page, so a change made while a project is
    // closing does not query it.
    if (index == MainFrame::OperandPage && projectOpen && pages->isTabEnabled(MainFrame::OperandPage) &&
        hooks.reloadOperandGrid)
        hooks.reloadOperandGrid();
}

// Brings the log page forward, so code that wants another message page on top has to select it
// after its last message. processEvents also lets timers and queued signals run, so state can
// change between two messages; callers must not hold anything over this call that such a handler
// could alter.
void TForm1::MesajYaz(const QString& text)
{
    frame_.AdvOfficePager2->setCurrentWidget(frame_.AdvOfficePage6);
    frame_.Memo1->appendPlainText(core::statusLine(clock_->now().time(), text));
    // Let the line show at once; user input waits, so no second command starts meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- Help -------------------------------------------------------------------------------

bool TForm1::HelpGoster(int topic) { return helpGate_->HelpGoster(topic); }

void TForm1::AdvGlowButton39Click()
{
    // The matching unsetCursor is in the help gate's leave callback set in the constructor;
    // leaving help mode by a path that skips it would leave this cursor on.
    helpGate_->enterHelpMode();
    setCursor(Qt::WhatsThisCursor);
}

void TForm1::AdvGlowButton38Click() { helpGate_->show(2500); }

void TForm1::FormKeyDown(int key)
{
    if (key == Qt::Key_F1) {
        helpGate_->show(2500);
    } else if (key == Qt::Key_Escape) {
        // Ends the drawing of a new shape before the palette button is released, so that no shape
        // creation goes on with no button selected.
        if (hooks.cancelNewShape)
            hooks.cancelNewShape();
        if (hooks.clearPaletteSelection)
            hooks.clearPaletteSelection();
    }
}

// ---- Recent projects --------------------------------------------------------------------

void TForm1::dosyalistetara()
{
    // The list lives in the settings database. Callers such as the lifecycle and the start-up can
    // ask for a redraw before it is open, and the label then keeps its text.
    if (!dm_.s1.isOpen())
        return;
    core::RecentList list(dm_.s1);
    frame_.HTMLabel1->setText(core::recentListHtml(list.entries(), dm_.language));
}

void TForm1::dosyalisteekle(const QString& path)
{
    if (!dm_.s1.isOpen())
        return;
    // These stay empty and invalid when the preview fails or its table has no row, and the project
    // is entered with them like that.
    QString author;
    QDateTime revised;
    try {
        dm_.connectProjectPreview();
        dm_.ABST_Analiz.open();
        if (!dm_.ABST_Analiz.eof()) {
            author = dm_.ABST_Analiz.row().asString(QStringLiteral("Yazan"));
            revised = dm_.ABST_Analiz.row().asDateTime(QStringLiteral("SonRevizyonTarih"));
        }
    } catch (const db::Error&) {
        // The preview is only for the author and date; the project is entered without them.
    }
    // Stands after the try block so that it runs on both ways out; a failed read does not leave
    // the preview connected.
    dm_.disconnectProjectPreview();
    core::RecentList(dm_.s1).enter(path, author, revised, clock_->now());
    dosyalistetara();
}

// Tests and tells in one call: when editing is refused the message has already been shown, and
// callers just return.
bool TForm1::refusedWhileRunning()
{
    if (!state_.editingRefused())
        return false;
    message(TXT(515));
    return true;
}

void TForm1::HTMLabel1AnchorClick(const QString& link)
{
    // The order protects the open project. Refusal while running and the save question come first,
    // then the slot and the file are checked, and the current project is closed only after the new
    // file is found. A missing file therefore leaves the user where they were.
    if (refusedWhileRunning())
        return;
    if (hooks.saveQuestion && !hooks.saveQuestion())
        return;
    core::RecentList list(dm_.s1);
    bool numeric = false;
    const int no = link.toInt(&numeric);
    // The link carries the slot number. "3" looks up slot 3; text that is no number gives 0 from
    // toInt, so the flag is tested to keep it from opening slot 0. Without a slot the list is just
    // redrawn.
    const std::optional<core::RecentSlot> slot = numeric ? list.slot(no) : std::nullopt;
    if (!slot) {
        dosyalistetara();
        return;
    }
    const QString path = slot->Path;
    // An empty slot names no file: like a file that is gone.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        message(TXT(444));
        return;
    }
    if (hooks.closeProject)
        hooks.closeProject();
    // Done before the open, so the slot's entry is updated also when the open then fails.
    list.touch(no, clock_->now());
    // The open shows its own message when the file cannot be opened; the caption and the
    // file location name the project only when it loaded.
    const VerifiedOpen result = hooks.openVerified ? hooks.openVerified(path) : VerifiedOpen::Failed;
    // A digest mismatch counts as not opened here: the location and the caption are emptied as
    // after a failure, because the previous project has been closed by then.
    if (result == VerifiedOpen::Opened) {
        state_.projectPath = path;
        frame_.fileLocation->setText(path);
        setWindowTitle(LangVer(TXT(217)).Caption + path);
    } else {
        frame_.fileLocation->clear();
        setWindowTitle(QString());
    }
    dosyalistetara();
}

void TForm1::Sonalmprojeler1Click() { frame_.startPanels->setCurrentIndex(0); }

void TForm1::Projezellikleri1Click() { frame_.startPanels->setCurrentIndex(1); }

// ---- Project properties -----------------------------------------------------------------

void TForm1::loadProjectProperties()
{
    // Without an open project or the table the fields are left as they are. The caller that wants
    // them empty uses setProjectLoaded(false).
    if (!dm_.D1.isOpen() || !dm_.D1.hasTable(core::schema::kProjeData))
        return;
    // The first row by rowid stands for the whole project; further rows are not looked at.
    db::Query q(dm_.D1, QStringLiteral("SELECT * FROM ProjeData ORDER BY rowid LIMIT 1"));
    q.open();
    if (q.eof())
        return;
    const db::Row& r = q.row();
    // Raised while the fields are filled, since setting the notes fires the same signal as typing.
    // Every return above comes before it, so the flag is not left on by them.
    loadingProperties_ = true;
    frame_.fileLocation->setText(state_.projectPath);
    frame_.DBEdit1->setText(r.asString(QStringLiteral("Projead")));
    frame_.DBEdit2->setText(r.asString(QStringLiteral("Yazan")));
    // Shows at most 10 characters. Loading does not write back, so a longer value stays whole in
    // the column until the field itself is edited.
    frame_.DBEdit3->setText(r.asString(QStringLiteral("PassWord")).left(10));
    frame_.createdField->setText(dateText(r.asDateTime(QStringLiteral("OlusturTarih"))));
    frame_.revisedField->setText(dateText(r.asDateTime(QStringLiteral("SonRevizyonTarih"))));
    frame_.revisionField->setText(r.asString(QStringLiteral("Revizyon")));
    frame_.DBMemo1->setPlainText(r.asString(QStringLiteral("Notlar")));
    // A missing column and a null both count as enabled, so a project that says nothing about
    // upload allows it. A stored 1 is on; another number, such as 0, is off.
    frame_.Uploadetkin1->setChecked(!r.has(QStringLiteral("UploadEnable")) || r.isNull(QStringLiteral("UploadEnable")) ||
                                    r.asInteger(QStringLiteral("UploadEnable")) == 1);
    loadingProperties_ = false;
}

void TForm1::storeProperty(const QString& column, const QVariant& value, bool marksModified)
{
    // Refuses while the fields are being filled and while no project is open, so a late or
    // program-made change signal ends here without an error.
    if (loadingProperties_ || !dm_.D1.isOpen())
        return;
    db::Table& t = dm_.ABST_ProjeTablo;
    if (!t.isOpen())
        t.open();
    // The table is read again before the edit because it can have stayed open since an earlier
    // call while the row changed elsewhere. The write goes to the first row; an empty table drops
    // the value without a message. This runs for each typed character, so it must stay cheap.
    t.refresh();
    t.first();
    if (t.eof())
        return;
    // edit opens the row for change and post writes it, so the value set between them reaches the
    // database before the function returns.
    t.edit();
    t.setValue(column, value);
    t.post();
    // The text fields go to the working copy as typed and leave the project-modified flag
    // alone; the upload switch changes what the build writes, so closing asks to save it.
    if (marksModified)
        state_.projectModified = true;
}

void TForm1::DBEdit1KeyUp(QLineEdit* field)
{
    // The name and the upload password share the handler; each field stores only its own
    // column, so a name edit leaves the password as it is stored.
    if (field == frame_.DBEdit3)
        storeProperty(QStringLiteral("PassWord"), frame_.DBEdit3->text(), false);
    else
        storeProperty(QStringLiteral("Projead"), frame_.DBEdit1->text(), false);
}

void TForm1::DBEdit2KeyUp() { storeProperty(QStringLiteral("Yazan"), frame_.DBEdit2->text(), false); }

void TForm1::DBMemo1KeyUp() { storeProperty(QStringLiteral("Notlar"), frame_.DBMemo1->toPlainText(), false); }

void TForm1::AdvOfficeCheckBox1Click()
{
    // Changes only how the password field is drawn; its text and the stored value stay the same.
    frame_.DBEdit3->setEchoMode(frame_.AdvOfficeCheckBox1->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void TForm1::ACTUploadenabExecute()
{
    // Tested before the switch is touched, so a refused click leaves both the switch and the
    // stored value unchanged.
    if (refusedWhileRunning())
        return;
    QAction* check = frame_.Uploadetkin1;
    check->setChecked(!check->isChecked());
    // Stores 1 for on and 0 for off, the form loadProjectProperties reads back. From off, the
    // switch goes on, 1 is written and the project counts as modified.
    storeProperty(QStringLiteral("UploadEnable"), check->isChecked() ? 1 : 0, true);
}

