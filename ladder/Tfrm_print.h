#pragma once
// Tfrm_print: the print window, created once. It prints either the ladder of the subprogram
// on screen (through the main window's LadderPrint) or the operand tables of the ticked
// types. "Ladder modul" and the types exclude each other: ticking a type clears the ladder
// box, clearing every type ticks it again.

#include "ladder/PrintSheets.h"

#include <QDialog>
#include <QLocale>
#include <QStringList>

#include <array>
#include <functional>

class QCheckBox;
class QPrinter;
class QGroupBox;
class QPushButton;

namespace core { class TDM1; }
namespace platform {
class Clock;
class Prompts;
}

namespace ladder {

class Tfrm_print : public QDialog {
public:
    Tfrm_print(core::TDM1& dm, platform::Prompts& prompts, platform::Clock& clock, QWidget* parent = nullptr);

    // Every show: no type ticked, the ladder box ticked; the first show also sets the
    // captions of the buttons and the window from their texts.
    void FormShow();
    void AdvGlowButton1Click();   // close
    void AdvGlowButton2Click();   // print, then close
    void AdvGlowButton3Click();   // every type
    void AdvGlowButton4Click();   // no type
    void CheckLadderClick();
    void CheckModulsClick();
    // The operand tables of the ticked types.
    PrintResult operandprint();

    // The codes of the ticked types, in the window's order.
    QStringList tickedTypes() const;
    bool localised() const { return localised_; }

    QCheckBox* CheckLadder = nullptr;
    QGroupBox* CheckModuls = nullptr;
    std::array<QCheckBox*, 11> typeBoxes{};   // the boxes of CheckModuls, in order
    QPushButton* AdvGlowButton1 = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;
    QPushButton* AdvGlowButton3 = nullptr;
    QPushButton* AdvGlowButton4 = nullptr;

    // The main window's ladder print.
    std::function<void()> LadderPrint;
    // The date separator of the headers comes from this locale.
    QLocale locale = QLocale::system();
    // Where the user works (the file dialogs' folder); the print-to-file name of a first
    // print lies there.
    std::function<QString()> workFolder;
    // Before a print dialog: the printer's output file is the one chosen last, or a first
    // name in the work folder. After a dialog that was not cancelled: a file chosen there is
    // kept for the next print.
    void preparePrinter(QPrinter& printer) const;
    void keepPrinter(const QPrinter& printer);
    QString printFile;   // the print-to-file name chosen last; empty before the first

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setAllTypes(bool ticked);

    core::TDM1& dm_;
    platform::Prompts& prompts_;
    platform::Clock& clock_;
    bool localised_ = false;
};

} // namespace ladder
