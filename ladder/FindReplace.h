#pragma once
// Find and replace of an operand: every element parameter that uses the find operand gets
// the replacement operand, in the project database and in the parameter boxes on the canvas.
// Operands written inside instruction texts, message variables and the placeholder boxes of
// e-mail and C macro elements are not touched.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core { class TDM1; }
namespace platform { class Prompts; }

namespace ladder {

class LadderEditor;

// The replacement areas offered for a find area; nullopt: leave the list as it is.
std::optional<QStringList> replacementAreasFor(const QString& findArea);

struct ReplaceOutcome {
    enum class Refused { None, FindArea, ReplaceArea, FindAddress, ReplaceAddress };
    Refused refused = Refused::None;   // the field that failed its check; nothing changed
    int replaced = 0;                  // n: the parameter rows replaced
};

// The replacement. Areas are codes of the operand area table (exact, upper case); addresses
// are whole numbers from 0 up to their area's highest address. The parameter rows with the
// find area's type id and the find address in decimal get the replacement's type id, area and
// address; so do their boxes on every layer, with their descriptions. The usage counters move
// from the old operand to the new one, one per row. One transaction; the project is modified
// when anything was replaced.
ReplaceOutcome replaceOperand(core::TDM1& dm, LadderEditor& editor, const QString& findArea, const QString& findAddress,
                              const QString& replaceArea, const QString& replaceAddress);

// The dialog, created once; both operands start as MI 0 at every activation.
class Tfrm_findreplace : public QDialog {
public:
    Tfrm_findreplace(core::TDM1& dm, LadderEditor& editor, platform::Prompts& prompts, QWidget* parent = nullptr);

    // Fills the replacement area list from the find area and sets the replacement area text
    // to the find area.
    void combo2refresh();
    // Checks and replaces; a failed check focuses its field and leaves the dialog open, else
    // the count is shown (545 none, 543 + n) and the dialog closes.
    void degistir();
    // Texts, the area list (first show only), both operands MI 0 and their descriptions, as
    // every activation begins.
    void prepareShow();
    // prepareShow, then modal.
    int exec() override;
    void localise();

    QGroupBox* findPanel = nullptr;
    QGroupBox* replacePanel = nullptr;
    QComboBox* findAreaBox = nullptr;
    QLineEdit* findAddressEdit = nullptr;
    QLineEdit* findDescriptionEdit = nullptr;
    QComboBox* replaceAreaBox = nullptr;
    QLineEdit* replaceAddressEdit = nullptr;
    QLineEdit* replaceDescriptionEdit = nullptr;
    QPushButton* replaceButton = nullptr;
    QPushButton* cancelButton = nullptr;

    void refreshDescriptions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    core::TDM1& dm_;
    LadderEditor& editor_;
    platform::Prompts& prompts_;
    QLabel* labels_[4] = {};
};

} // namespace ladder
