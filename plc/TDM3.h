#pragma once
// The simulation page: its start toggle and spinner, the I/O panels built from the rack
// (one TCPU73 per rack position) and the watch lists with their grid. The page refresh sets
// the panels and the grid's value column from the simulator's block and writes nothing back.

#include "plc/WatchListStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QProgressBar;
class QScrollArea;
class QTabBar;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class QWidget;

namespace core { class TDM1; }
namespace platform { class Prompts; }

namespace plc {

class SimulationRun;
class TCPU73;

// What a click in the value column asks of the value editor.
struct ValueEditRequest {
    QString value;        // DegerMetni
    QString operandName;  // OperandAdi
    int area = 0;         // EditAlanNo
    int element = 0;      // EditEleman
    int tip = 0;          // EditTip: 1 bit, 2 number
    bool plcWrite = true;
    bool fromElement = true;
};

class TDM3 : public QObject {
public:
    TDM3(core::TDM1& dm, SimulationRun& run, platform::Prompts& prompts, QWidget* page);
    ~TDM3() override;

    struct Hooks {
        std::function<void(const ValueEditRequest&)> openValueEditor;   // shown without blocking
        std::function<void()> closeValueEditor;
        std::function<bool(int topic)> help;
    } hooks;

    // ---- Panels -------------------------------------------------------------------------
    void ModulTazele();
    void destroyPanels();
    void DijitalPanelKur(const QString& title, int k, int DI, int DO, int AI, int AO);
    void AnalogPanelKur(const QString& title, int k, int selector, int AO, int AI);
    std::vector<TCPU73*> panels() const;
    // One page refresh (`PLCLinkTazele_window3`): panels and the grid's value column.
    void PLCLinkTazele_window3();

    // ---- The page's start toggle ----------------------------------------------------------
    // `siminit`: starts or stops the page's simulation by the toggle's state.
    void siminit();
    // The page's side of every stop: value editor closed, spinner off, value column empty,
    // toggle released.
    void stopped();

    // ---- Watch lists ----------------------------------------------------------------------
    void enterPage();   // panels, tabs, tab 0, watchsorgu, etiketupdate
    void watchsorgu();
    void etiketupdate();
    void TabEkle();
    void TabSil();
    void Tabisimver();
    void SimSatrEkle();
    void SimSatrSil();
    void Listeclick(int row, int column);
    void AdvTabSet1Changed();
    int AktifListeNo = 0;

    // The widgets.
    QToolButton* AdvGlowButton24 = nullptr;   // start toggle (488)
    QToolButton* AdvGlowButton9 = nullptr;    // add list (485)
    QToolButton* AdvGlowButton18 = nullptr;   // delete list (486)
    QToolButton* AdvGlowButton30 = nullptr;   // rename list (487)
    QToolButton* AdvGlowButton28 = nullptr;   // add row (489)
    QToolButton* AdvGlowButton29 = nullptr;   // delete row (490)
    QProgressBar* spinner = nullptr;
    QTabBar* AdvTabSet1 = nullptr;
    QTableWidget* DBGrid_Simulasyon = nullptr;
    QWidget* panelHost = nullptr;
    QScrollArea* panelArea = nullptr;

    // Re-reads the captions of the page's texts (after a language change).
    void localise();

private:
    QString text(int id) const;
    void buildTabs();
    void storeRow(int row);
    // The controls and grid cells the refresh sets, with their operands, found once after
    // the panels or the rows were built.
    struct Binding {
        enum Kind { Led, Slider, AiLabel, ValueLabel } kind;
        QWidget* widget;
        int area;
        int offset;   // in the block, -1 when the operand lies outside it
        int size;
    };
    struct GridBinding {
        QTableWidgetItem* cell;
        int area, offset, size;
    };
    QString boundValue(int area, int offset, int size) const;
    void bindPanels();
    void bindGrid();
    std::vector<Binding> bindings_;
    std::vector<GridBinding> gridBindings_;
    QWidget* page_;
    core::TDM1& dm_;
    WatchListStore store_;
    SimulationRun& run_;
    platform::Prompts& prompts_;
    bool filling_ = false;
};

} // namespace plc
