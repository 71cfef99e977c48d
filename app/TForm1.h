#pragma once
// TForm1: the main window. It holds the frame (main page control, start page with the
// recent-project list and the project properties, the message area with the status log),
// the help gate and the language chooser, and forwards the project-database operations to
// the logic in core/. What the frame asks of parts that arrive later (the editor, the
// project commands, the simulation) goes through the hooks, which those parts fill in.

#include "app/MainFrame.h"
#include "app/PlcToolBar.h"
#include "core/HelpGate.h"
#include "core/NewProject.h"
#include "core/OnlineValues.h"
#include "core/ProcessState.h"
#include "core/ProjectLifecycle.h"
#include "core/TDM1.h"
#include "core/Texts.h"
#include "ladder/InstructionPalette.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
class Clock;
class Prompts;
class Settings;
class Shell;
}

class TfrmConfig;
class QDialog;
class QTimer;
class QDialog;
class QLineEdit;
class Tfrm_Abaout;
class TSplashScreen;
namespace core { class Startup; }
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;
class QTreeWidget;

namespace canvas {
class DrawingCanvas;
struct MouseEvent;
class Shape;
}
namespace plc {
class Downloader;
class RemxFlows;
class TREMXPLC;
class PlcActions;
class PlcDiscovery;
class OnlineLink;
class TfrmDownloadProses;
class Tfrm_PLCpassword;
class Tfrm_ipconfig;
class Tfrm_ipman;
class Tfrm_rtc;
class Upload;
class PlcList;
class PlcView;
class TfrmDegerEdit;
class Tfrm_WatchPen;
struct TPLCStatus;
class SimulationRun;
class TDM3;
struct ValueEditRequest;
}
namespace hwconfig { class Tfrm_konfig; }
namespace ladder {
class CategoryButtons;
class ClipboardCommands;
class InstructionReplacement;
class KeyboardEditing;
class RowsColumns;
class TForm3;
class TfrmAltKomutSec;
class TfrmFBParams;
class TfrmKomutSec;
class ElementEditing;
class FindResultsGrid;
class SubprogramExchange;
class ElementShape;
class Tfrm_AdresGiris;
class Tfrm_find;
class Tfrm_findreplace;
struct FindOutcome;
class LadderEditor;
class OperandTablePage;
class TfrmImageLib;
class Tfrm_print;
class TForm6;
class Tfrm_EmailSend;
class Tfrm_Formul;
class Tfrm_message;
}

// Result of a verified open of a project file into the working copy.
enum class VerifiedOpen { Opened, DigestMismatch, Failed };

struct FrameHooks {
    // The editor.
    std::function<void()> blinkCursor;            // switch the keyboard cursor's pen
    std::function<void()> reloadOperandGrid;      // the operand table page's rows of the selected type
    std::function<void()> cancelNewShape;         // leave the canvas's new-shape mode
    std::function<void()> clearPaletteSelection;
    // The simulation page and the running simulation.
    std::function<void()> enterSimulationPage;
    std::function<void()> stopSimulation;
    std::function<void()> destroySimulationPanels;
    // The project commands.
    std::function<bool()> saveQuestion;           // false: the user cancelled
    std::function<void()> closeProject;
    std::function<VerifiedOpen(const QString&)> openVerified; // copy, compare digests, load
    std::function<void()> newProject, openProject, saveProject, saveProjectAs, reopenWorkingCopy;
    std::function<void()> uploadFromPlc, firmwareCheck, firmwareFromFile, about;
    // A failed project load clears the crash-recovery state.
    std::function<void()> clearRecovery;
    // The hardware configuration window, shown modally after a new project.
    std::function<void()> hardwareConfiguration;
};

class TForm1 : public QMainWindow {
public:
    // `shell` and `clock` default to the desktop and the system clock.
    TForm1(core::TDM1& dm, core::ProcessState& state, platform::Settings& settings, platform::Prompts& prompts,
           platform::Shell* shell = nullptr, platform::Clock* clock = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    MainFrame& frame() { return frame_; }
    FrameHooks hooks;
    // The editor's part of a new project; the ladder editor fills these in.
    core::NewProjectEditorHooks newProjectHooks;

    // ---- Texts --------------------------------------------------------------------------
    core::LangFade LangVer(int id) const;
    core::LangFade LangVer(core::TextId id) const { return LangVer(id.id); }
    void formLngInit();
    void Programdili1Click();
    TfrmConfig& frmConfig();

    // ---- Project database ---------------------------------------------------------------
    // Creates the database of a new project for the project file `projectPath` (the file
    // itself is written by the first save). A failure is shown with the database's message.
    bool YeniProjeYap(const QString& projectPath);
    // Upgrades the open working copy: "1" project properties columns, "2" parameter columns,
    // any other text nothing. A failure shows text 607, disconnects the working copy and
    // gives false.
    bool VersiyonDuzelt(const QString& mode);
    QString ProjeChekSumVer();
    void ProjeChekSumKaydet(const QString& checksum);

    // ---- Start-up and close -------------------------------------------------------------
    // The start-up that the window's shows and close go through, and the splash it closes.
    // Without one (tests), showing and closing the window do nothing more.
    void attachStartup(core::Startup* startup, TSplashScreen* splash);
    // The start page's Close button.
    void AdvGlowButton10Click();
    // About box.
    void MenuItem5Click();
    Tfrm_Abaout& frmAbout();

    // ---- Project commands ---------------------------------------------------------------
    void ActYeniProjeExecute();
    // The new-project dialog, the overwrite question and the creation.
    bool YeniProjeYap();
    void ActProjeAcExecute();
    void Sonallanprojeyia1Click();
    bool ActSaveExecute();
    bool ActFarkliKaydetExecute();
    // 1: nothing to save or No; 0: Cancel or the save did not verify; 2: saved and verified.
    int asksave();
    void Sistem_Kapat();
    static QString MD5(const QString& path) { return core::MD5(path); }
    static QString DosyaAdVer(const QString& path) { return core::DosyaAdVer(path); }
    core::ProjectLifecycle& lifecycle() { return *lifecycle_; }

    // ---- Frame --------------------------------------------------------------------------
    // Pages 1, 3 and 4 are enabled only while a project is loaded; the properties follow it.
    void setProjectLoaded(bool loaded);
    // The simulation page's tab is shown only when the PC compiler is there.
    void setSimulationAvailable(bool available);
    void AdvOfficePager1Change(int index);
    void MesajYaz(const QString& text);

    // ---- Help ---------------------------------------------------------------------------
    bool HelpGoster(int topic);
    void AdvGlowButton39Click();
    void AdvGlowButton38Click();
    void FormKeyDown(int key);
    core::HelpGate& helpGate() { return *helpGate_; }

    // ---- Recent projects and properties -------------------------------------------------
    void dosyalistetara();
    void dosyalisteekle(const QString& path);
    void HTMLabel1AnchorClick(const QString& link);
    void Sonalmprojeler1Click();
    void Projezellikleri1Click();
    void loadProjectProperties();
    // `field`: DBEdit1 (the name) or DBEdit3 (the upload password).
    void DBEdit1KeyUp(QLineEdit* field);
    void DBEdit2KeyUp();
    void DBMemo1KeyUp();
    void AdvOfficeCheckBox1Click();
    void ACTUploadenabExecute();

    // Shows a language text in a message box.
    void message(core::TextId id);

    // ---- Editor page --------------------------------------------------------------------
    ladder::CategoryButtons* CategoryButtons1 = nullptr; // the instruction palette
    canvas::DrawingCanvas* PanEkran = nullptr;           // the ladder canvas
    ladder::TfrmImageLib& frmImageLib() { return *frmImageLib_; }
    ladder::InstructionPalette& palette() { return *palette_; }
    // Rebuilds the palette, the picker rows and the name table from the visible catalogue
    // (at every project load). Throws db::Error when the catalogue cannot be read.
    void Buton_init();
    // A palette button was clicked.
    void CategoryButtons1ButtonClicked(const ladder::PaletteButtonData& button);

    // The editor's logic: layers, tree, labels, cursor and the load.
    ladder::LadderEditor& editor() { return *editor_; }
    QTreeWidget* TreeView1 = nullptr;   // the project tree
    QLabel* Label1 = nullptr;           // the subprogram on screen
    QToolButton* subprogramButton = nullptr;
    QToolButton* labelButton = nullptr;
    QMenu* canvasMenu = nullptr;        // the canvas's context menu
    QAction* Act_LayerEkle = nullptr;
    QAction* Act_LayerSil = nullptr;
    QAction* Act_Network_ekle = nullptr;
    QAction* Act_NetworkAdDegis = nullptr;
    QAction* Act_Netsil = nullptr;
    QFrame* progressPanel = nullptr;    // shown centred while a project loads
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* progressCaption = nullptr;

    // Loads the connected working copy into the editor; false after a failure (text 607).
    bool projeyukle();
    QString DescVer(const QString& area, const QString& address);
    void Act_LayerEkleExecute();
    int Layerekle();
    void Act_LayerSilExecute();
    void TreeviewUpdate();
    void TreeView1MouseUp();
    void Act_Network_ekleExecute();
    void Act_NetworkAdDegisExecute();
    void Act_NetsilExecute();
    // Every layer and the tree gone (closing a project).
    void clearEditor();
    // The first subprogram on screen with its first label selected (after a new project).
    void selectFirstSubprogram();
    void showProgress(const QString& caption, int maximum = 0);
    void hideProgress();

    // Insertion and mouse editing on the canvas (the logic is ladder::ElementEditing).
    ladder::ElementEditing& editing() { return *editing_; }
    // The operand entry dialog, created once.
    ladder::Tfrm_AdresGiris& frm_AdresGiris() { return *frmAdresGiris_; }
    bool PanEkranEndNewShape(canvas::Shape* shape);
    void PanEkranInsertShape(canvas::Shape* shape);
    void PanEkranMouseDown(const canvas::MouseEvent& event);
    void PanEkranMouseMove(const canvas::MouseEvent& event);
    void PanEkranMouseUp(const canvas::MouseEvent& event);
    void PanEkranDblClick(const canvas::MouseEvent& event);
    void KomutYukle(int kid);
    void Etiket_tazele(const QString& area, const QString& address, const QString& description);
    void tablotazele();

    // ---- Operand table page -------------------------------------------------------------
    ladder::OperandTablePage& operandPage() { return *operandPage_; }
    void OprTabSetInit();
    void DBAdvGrid2ClickCell(int row);
    core::OnlineValues onlineValues;   // the live values of the online link, sized by the load

    // ---- Keyboard, rows and columns, clipboard, replacement ------------------------------
    ladder::KeyboardEditing& keyboard() { return *keyboard_; }
    ladder::RowsColumns& rowsColumns() { return *rows_; }
    ladder::ClipboardCommands& clipboard() { return *clip_; }
    ladder::TfrmKomutSec& frmKomutSec() { return *frmKomutSec_; }
    ladder::TfrmFBParams& frmFBParams() { return *frmFBParams_; }
    void PanEkranKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void Timer1Timer();
    void Act_SatrekleExecute();
    void Act_SatrSilExecute();
    void ActSutunAcExecute();
    void ActCopyExecute();
    void ActPasteExecute();
    void ActDeleteExecute();
    void ActReplaceKomutExecute();
    QAction* Act_Satrekle = nullptr;
    QAction* Act_SatrSil = nullptr;
    QAction* ActSutunAc = nullptr;
    QAction* ActCopy = nullptr;
    QAction* ActPaste = nullptr;
    QAction* ActDelete = nullptr;
    QAction* ActReplaceKomut = nullptr;
    QTimer* Timer1 = nullptr;          // ends a typed instruction name
    QLineEdit* Edit2 = nullptr;        // shows the typed name

    // ---- Build ----------------------------------------------------------------------------
    // kind 0: a build for the connected controller's firmware revision; 1: the simulator
    // build (the revision becomes 777 until the next login). 1 when the scripts ran and the
    // program image is there.
    int maincompiler(int kind);
    // What the last build left for the download.
    struct LastBuild {
        QByteArray programImage;
        int errorCount = 0;
        bool abort = true;   // nothing to send until a build succeeds
        bool SaatGerekli = false; // the program sends e-mail: the download asks the clock
    } lastBuild;
    // Builds run so far; a command notes it before and calls showBuildErrorsSince after.
    int buildCount() const { return buildCount_; }
    // When a build ran since `count` and left errors, the build-error page comes to the front
    // (after the status lines the command wrote about its failure).
    void showBuildErrorsSince(int count);

    // ---- Printing -----------------------------------------------------------------------
    // The print button of the editor page: help 1024, refused with 515 while the link or the
    // simulation runs, else the print window (modal).
    void AdvGlowButton35Click();
    // Prints the subprogram on screen.
    void LadderPrint();
    ladder::Tfrm_print& frmPrint();
    QToolButton* AdvGlowButton35 = nullptr;
    // ---- Hardware configuration ---------------------------------------------------------
    // The hardware window, made once with the dialogs.
    hwconfig::Tfrm_konfig& frmKonfig();
    // The hardware action: help topic 1053, refused with text 515 while the link or the
    // simulation runs, nothing without a loaded project; then the window, modal.
    void ActPLCConfigExecute();
    // How the window is shown modally; tests replace it so that no modal loop runs.
    std::function<void(QDialog&)> showModal;
    // The e-mail, C macro and serial message editors with the help panel, created once at
    // start-up; they fill the element editing's hooks.
    void frmInstructionEditors();
    ladder::TForm6* form6_ = nullptr;
    ladder::Tfrm_EmailSend* frmEmailSend_ = nullptr;
    ladder::Tfrm_Formul* frmFormul_ = nullptr;
    ladder::Tfrm_message* frmMessage_ = nullptr;

    // ---- Build errors -------------------------------------------------------------------
    // A click on the build-error grid: the element's subprogram, its row and the cursor on it.
    void AdvStringGrid1Click();

    // ---- PLC: command channel and actions, discovery and the PLC list ---------------------
    // The logic lives in plc::PlcActions and plc::PlcDiscovery; their hooks are filled by
    // the PLC dialogs and the download.
    plc::PlcActions& plc() { return *plc_; }
    plc::PlcDiscovery& discovery() { return *discovery_; }
    PlcToolBar& plcBar() { return *plcBar_; }
    plc::TPLCStatus PLC_Connect(const QString& host, const QString& password);
    QString EthernetOku();
    void PLCButonAyarla();
    void bekle(int ms);
    QString PLCSchekSumVer();
    void ActPLCcheckExecute();
    void ActPLCStartExecute();
    void ActStopExecute();
    void ActPLCRstExecute();
    void ActPLCIPAyarExecute();
    void ActNetWorkSifreSetExecute();
    void ActManipExecute();
    void AdvGlowButton34Click();
    void PINGAT();
    void PINGSAYTimer();
    void UDPSocketDataAvailable();
    QStringList getIPs() const;
    void PLCPWKaydet(const QString& mac, const QString& password);
    void AdvGlowButton27Click();
    void ActUploadExecute();
    void MenuItem4Click();
    void PLCFirmwareDosyadanykle1Click();
    // ---- Subprogram files, find, find and replace ---------------------------------------
    void ACTExportExecute();
    void ACTImportExecute();
    QAction* ACTExport = nullptr;
    QAction* ACTImport = nullptr;
    // Ctrl+F and Ctrl+R on the editor page; neither is refused while the link or the
    // simulation runs.
    void Act_FindExecute();
    void AcrReplaceExecute();
    QAction* Act_Find = nullptr;
    QAction* AcrReplace = nullptr;
    ladder::Tfrm_find& frm_find();
    ladder::Tfrm_findreplace& frm_findreplace();
    ladder::FindResultsGrid* AdvMesajlar = nullptr;   // the find results, on AdvOfficePage5
    void MesajInit();
    void MesajEkle(const QString& name, const QString& row, const QString& hint, const QString& kind, const QString& Kx,
                   const QString& Ky, const QString& Layerindex);
    void AdvMesajlarClickCell(int row, int column);
    // The search of the find dialog, its results in the list and the cursor's new place.
    void findOperand(const QString& area, const QString& address);

    // ---- Online link, watch window and value editor (plc::OnlineLink) ---------------------
    plc::OnlineLink& link() { return *link_; }
    plc::TfrmDegerEdit& frmDegerEdit() { return *frmDegerEdit_; }
    plc::Tfrm_WatchPen& frmWatchPen();
    // The Link button toggled (help 1029).
    void Act_LinkExecute();
    void DegerYaz(int area, int element, const QString& text);
    void PLCLinkTemizle();
    void linkkapat();
    // The watch button (help 1030): the watch window, modally.
    void AdvGlowButton26Click();
    // How the watch window is shown modally; tests replace it with a plain show.
    std::function<void(QDialog&)> showWatchModal;

    // ---- PLC: download, upload and the settings dialogs ---------------------------------
    void ActDownloadExecute();
    void prgdownload();
    // The remote web service: the answer handler, the queued step and the image senders.
    void REMXCevapGeldi(const QString& key);
    // The seven PLC buttons of a controller reached through the web service.
    void setRemotePlcButtons(bool on);
    void Timer5Timer();
    void remxprgdownload();
    void remxFirmwareownload();
    plc::RemxFlows& remxFlows() { return *remxFlows_; }
    // The remote-service menu: Connect shows the remote PLC picker (help 1040).
    void MenuItem20Click();
    // The remote PLC list editor (help 1040).
    void MenuItem22Click();
    std::function<void(QDialog&)> showRemxModal;   // exec(); tests show the dialog instead
    QToolButton* remoteButton_ = nullptr;
    plc::TREMXPLC& remx() { return *remx_; }
    quint32 CheckSumVer();
    void AdvGlowButton32Click();   // checksum compare
    void AdvGlowButton23Click();   // upload (hidden)
    void prgupload();
    plc::Downloader& downloader() { return *downloader_; }
    plc::TfrmDownloadProses& frmDownloadProses();
    plc::Upload& upload() { return *upload_; }
    plc::Tfrm_PLCpassword& frmPLCpassword();
    plc::Tfrm_ipconfig& frmIpconfig();
    plc::Tfrm_ipman& frmIpman();
    plc::Tfrm_rtc& frmRtc();

    // ---- Simulation: the simulator link and the simulation page -------------------------
    // The logic lives in plc::SimulationRun (block, process, loops) and plc::TDM3 (page).
    plc::SimulationRun& simulation() { return *sim_; }
    plc::TDM3& dm3() { return *dm3_; }
    bool InitSharedMemory();
    bool SimDegerYaz(int area, int element, const QString& text);
    QString SimDegerVer(int area, int element) const;
    // The Simulate toggle of the PLC tool bar (help 1060).
    void AdvGlowButton36Click();
    // One pass of the ladder loop: a pending command-channel frame is dropped instead.
    void SimuLoop();
    void PLCLinkTazele_window3();
    // The simulation page's toggle.
    void AdvGlowButton24Click();
    // A click on the operand grid while Simulate is down opens the value editor.
    void DBAdvGrid1ClickCell(int row);
    // The value editor for a watch row of the simulation page or a row of the operand grid,
    // shown without blocking; while the simulation runs it writes into the simulator's block.
    void openValueEditor(const plc::ValueEditRequest& request);
    void closeValueEditor();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void connectFrame();
    void buildEditor();
    void buildEditorTools(QWidget* column);
    void buildOperandPage();
    void localiseEditorTools();
    // Stores user edits of the project properties; they make the project modified.
    void storeProperty(const QString& column, const QVariant& value, bool marksModified);
    bool refusedWhileRunning();

    core::TDM1& dm_;
    core::ProcessState& state_;
    platform::Settings& settings_;
    platform::Prompts& prompts_;
    std::unique_ptr<platform::Shell> ownShell_;
    std::unique_ptr<platform::Clock> ownClock_;
    platform::Shell* shell_;
    platform::Clock* clock_;
    MainFrame frame_;
    std::unique_ptr<core::HelpGate> helpGate_;
    TfrmConfig* frmConfig_ = nullptr;
    ladder::TfrmImageLib* frmImageLib_ = nullptr;
    std::unique_ptr<ladder::InstructionPalette> palette_;
    std::unique_ptr<ladder::LadderEditor> editor_;
    std::unique_ptr<ladder::ElementEditing> editing_;
    ladder::Tfrm_AdresGiris* frmAdresGiris_ = nullptr;
    void buildEditingCommands();
    void buildFindAndExchange();
    std::unique_ptr<ladder::SubprogramExchange> exchange_;
    ladder::Tfrm_find* frmFind_ = nullptr;
    ladder::Tfrm_findreplace* frmFindReplace_ = nullptr;
    std::unique_ptr<ladder::KeyboardEditing> keyboard_;
    std::unique_ptr<ladder::RowsColumns> rows_;
    std::unique_ptr<ladder::ClipboardCommands> clip_;
    std::unique_ptr<ladder::InstructionReplacement> replace_;
    ladder::TfrmKomutSec* frmKomutSec_ = nullptr;
    ladder::TfrmAltKomutSec* frmAltKomutSec_ = nullptr;
    ladder::TForm3* form3_ = nullptr;
    ladder::TfrmFBParams* frmFBParams_ = nullptr;
    class LifecycleBridge;
    class StartupBridge;
    std::unique_ptr<StartupBridge> startupView_;
    core::Startup* startup_ = nullptr;
    TSplashScreen* splash_ = nullptr;
    Tfrm_Abaout* frmAbout_ = nullptr;
    hwconfig::Tfrm_konfig* frmKonfig_ = nullptr;
    std::unique_ptr<LifecycleBridge> lifecycleView_;
    std::unique_ptr<core::ProjectLifecycle> lifecycle_;
    ladder::OperandTablePage* operandPage_ = nullptr;
    ladder::Tfrm_print* frmPrint_ = nullptr;
    std::vector<std::pair<QObject*, int>> editorTexts_;   // tool and text id
    void buildPlcTools(QWidget* column);
    class PlcBridge;
    std::unique_ptr<PlcToolBar> plcBar_;
    std::unique_ptr<plc::PlcView> plcView_;
    std::unique_ptr<plc::PlcActions> plc_;
    std::unique_ptr<plc::PlcList> plcList_;
    std::unique_ptr<plc::PlcDiscovery> discovery_;
    void buildLink();
    std::unique_ptr<plc::OnlineLink> link_;
    plc::TfrmDegerEdit* frmDegerEdit_ = nullptr;
    plc::Tfrm_WatchPen* frmWatchPen_ = nullptr;
    void buildDownload();
    void buildRemote();
    std::unique_ptr<plc::TREMXPLC> remx_;
    std::unique_ptr<plc::RemxFlows> remxFlows_;
    bool remotePlcButtons_ = false;   // as the web service's answers last set them
    std::unique_ptr<plc::Downloader> downloader_;
    std::unique_ptr<plc::Upload> upload_;
    plc::TfrmDownloadProses* frmDownload_ = nullptr;
    plc::Tfrm_PLCpassword* frmPassword_ = nullptr;
    plc::Tfrm_ipconfig* frmIpconfig_ = nullptr;
    plc::Tfrm_ipman* frmIpman_ = nullptr;
    plc::Tfrm_rtc* frmRtc_ = nullptr;
    bool loadingProperties_ = false;
    int buildCount_ = 0;
    void buildSimulation();
    void simulationEnded(bool toolbarStop);
    std::unique_ptr<plc::SimulationRun> sim_;
    plc::TDM3* dm3_ = nullptr;
};
