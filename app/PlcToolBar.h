#pragma once
// The PLC tool bar of the editor page and its settings menu; here they are only built and
// named, the main window connects them.

#include <QWidget>

class QAction;
class QMenu;
class QToolButton;

struct PlcToolBar {
    explicit PlcToolBar(QWidget* parent);

    QWidget* bar = nullptr;
    QAction* ActPLCStart = nullptr;   // F5
    QAction* ActStop = nullptr;       // F6
    QAction* ActDownload = nullptr;   // Ctrl+D
    QToolButton* startButton = nullptr;
    QToolButton* stopButton = nullptr;
    QToolButton* AdvGlowButton34 = nullptr;   // clock
    QToolButton* AdvGlowButton32 = nullptr;   // checksum compare
    QToolButton* downloadButton = nullptr;
    QToolButton* AdvGlowButton15 = nullptr;   // Link (a toggle)
    QToolButton* AdvGlowButton26 = nullptr;   // watch window
    QToolButton* AdvGlowButton27 = nullptr;   // PLC settings: a click searches, the arrow drops the menu
    QToolButton* AdvGlowButton36 = nullptr;   // Simulate (a toggle), shown when the PC compiler is there
    QMenu* settingsMenu = nullptr;
    QAction* ActNetWorkSifreSet = nullptr;    // network password
    QAction* ActPLCRst = nullptr;             // memory reset
    QAction* ActPLCIPAyar = nullptr;          // IP configuration
    QAction* ActPLCConfig = nullptr;          // hardware configuration
    QAction* ActManip = nullptr;              // manual address
};
