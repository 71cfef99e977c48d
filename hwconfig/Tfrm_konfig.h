#pragma once
// Tfrm_konfig: the hardware configuration window. The catalogue list on the left, the rack
// along the top, and on the right the page of the module selected in the rack. Every
// accepted edit is written to the project at once (HwConfig); there is no OK or Cancel.
// Created once at start-up; every show redraws the rack and the page from the project.

#include "hwconfig/HwConfig.h"

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace core { class TDM1; }
namespace platform { class Prompts; }

namespace hwconfig {

class ConfigGrid;

class Tfrm_konfig : public QDialog {
public:
    Tfrm_konfig(core::TDM1& dm, platform::Prompts& prompts, QWidget* parent = nullptr);

    HwConfig& logic() { return hw_; }

    // Every show: the first one sets the texts and the catalogue list; each redraws the
    // rack and the selected module's page.
    void FormShow();
    void TabloRefresh();
    void SeciliModulGoster();
    void IOTabloRefresh();
    void AdvStringGrid1ClickCell(int row, int column);
    void AdvGlowButton1Click();   // add
    void AdvGlowButton2Click();   // close
    void AdvGlowButton3Click();   // remove

    // The module in the rack's selected column: model id (0 none) and slot (0 the CPU).
    int selectedModel() const;
    int selectedSlot() const;

    QTableWidget* AdvStringGrid1 = nullptr;   // the rack
    QTableWidget* AdvStringGrid2 = nullptr;   // the catalogue list
    QPushButton* AdvGlowButton1 = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;
    QPushButton* AdvGlowButton3 = nullptr;
    QFrame* AdvPanel2 = nullptr;
    QLabel* Label1 = nullptr;
    QTabWidget* AdvOfficePager1 = nullptr;
    // The page grids by page index: 3, 4, 5, 6, 7, 8, 15, 9..12, 13, 14, 16.
    std::array<ConfigGrid*, kPageCount> grids{};
    QComboBox* AdvComboBox1 = nullptr;   // thermocouple revision
    QComboBox* AdvComboBox3 = nullptr;   // PT revision
    QComboBox* AdvComboBox2 = nullptr;   // load-cell model (shown, not stored)

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    // Runs a handler; a database failure is shown as a message.
    void safely(const std::function<void()>& f);
    void firstShow();
    QWidget* pageWidget(int page, ConfigGrid* grid, QWidget* extra = nullptr);
    void showPages(std::initializer_list<int> pages, int front);
    void setTitle();
    void refuseShown(const Edit& e);
    void analogRefresh(int model);
    void channelRefresh(int model);
    void pidRefresh(int model, int channel, int rows);
    void loadCellRefresh(int model);
    ConfigGrid* channelGrid(int model) const;

    core::TDM1& dm_;
    platform::Prompts& prompts_;
    HwConfig hw_;
    bool firstShow_ = true;
    AnalogPageData analog_;
    std::array<QLabel*, 2> revisionCaptions_{};
};

} // namespace hwconfig
