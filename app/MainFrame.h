#pragma once
// The widgets of the main window's frame: the main page control, the start page with its
// toolbar, recent-project list and project properties, and the message area of the editor
// page. The window class connects them; here they are only built and named.

#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class QStackedWidget;
namespace compiler { class BuildErrorGrid; }

struct MainFrame {
    explicit MainFrame(QWidget* parent);

    QWidget* root = nullptr;

    // Main page control and its pages, in index order.
    QTabWidget* AdvOfficePager1 = nullptr;
    QWidget* AdvOfficePage1 = nullptr;   // 0 start page
    QWidget* AdvOfficePage2 = nullptr;   // 1 ladder editor
    QWidget* AdvOfficePage3 = nullptr;   // 2 developer page (tab never shown)
    QWidget* AdvOfficePage9 = nullptr;   // 3 operand table
    QWidget* AdvOfficePage8 = nullptr;   // 4 simulation
    enum Page { StartPage = 0, EditorPage = 1, DeveloperPage = 2, OperandPage = 3, SimulationPage = 4 };

    // The editor page: the editor's own area above, the message area below.
    QWidget* editorArea = nullptr;
    QTabWidget* AdvOfficePager2 = nullptr;
    QWidget* AdvOfficePage5 = nullptr;   // find results
    QWidget* AdvOfficePage6 = nullptr;   // status log
    QWidget* AdvOfficePage7 = nullptr;   // build errors
    QPlainTextEdit* Memo1 = nullptr;     // the status log
    compiler::BuildErrorGrid* AdvStringGrid1 = nullptr; // the build errors

    // Start page toolbar.
    QToolButton* projectsButton = nullptr;
    QMenu* projectMenu = nullptr;
    QAction* Sonalmprojeler1 = nullptr;  // recent projects
    QAction* Yeniproje1 = nullptr;       // new
    QAction* Projeac1 = nullptr;         // open
    QAction* Kaydet1 = nullptr;          // save
    QAction* Farklikaydet1 = nullptr;    // save as
    QAction* PLCdenyukle1 = nullptr;     // upload from PLC
    QAction* Projezellikleri1 = nullptr; // project properties
    QAction* Sonprojeac1 = nullptr;      // reopen the last working copy
    QAction* Uploadetkin1 = nullptr;     // upload enabled
    QToolButton* programButton = nullptr;
    QMenu* programMenu = nullptr;
    QAction* Firmwarekontrol1 = nullptr; // PLC firmware version check
    QAction* Firmwaredosya1 = nullptr;   // PLC firmware from a file
    QAction* Hakkinda1 = nullptr;        // about
    QAction* Programdili1 = nullptr;     // language
    QToolButton* closeButton = nullptr;
    QToolButton* AdvGlowButton39 = nullptr; // help mode
    QToolButton* AdvGlowButton38 = nullptr; // help contents

    // Start page panels, one visible at a time.
    QStackedWidget* startPanels = nullptr;
    QLabel* HTMLabel1 = nullptr;         // recent-project list
    QWidget* propertiesPanel = nullptr;
    QLabel* fileLocation = nullptr;
    QLineEdit* DBEdit1 = nullptr;        // Projead
    QLineEdit* DBEdit2 = nullptr;        // Yazan
    QLineEdit* createdField = nullptr;   // OlusturTarih
    QLineEdit* revisedField = nullptr;   // SonRevizyonTarih
    QLineEdit* revisionField = nullptr;  // Revizyon
    QPlainTextEdit* DBMemo1 = nullptr;   // Notlar
    QLineEdit* DBEdit3 = nullptr;        // PassWord
    QCheckBox* AdvOfficeCheckBox1 = nullptr; // show the password's characters
};
