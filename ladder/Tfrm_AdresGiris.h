#pragma once
// The operand entry dialog: the area chosen from the areas the parameter allows, the
// address (or a constant), the project's operands of that area with their descriptions and
// usage, a search over all descriptions, and in-place editing of a description. Created once
// and shown modally by ask(); prepare() and the accessors let tests drive it with open().

#include "ladder/OperandEntry.h"

#include <QDialog>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace core { class TDM1; }
namespace platform { class Prompts; }

namespace ladder {

class Tfrm_AdresGiris : public QDialog, public OperandDialog {
public:
    Tfrm_AdresGiris(core::TDM1& dm, platform::Prompts& prompts, QWidget* parent = nullptr);

    TOprData ask(const TOprData& input, const QString& caption) override;
    // The help panel shown beside the dialog while the setting is on (may stay null).
    void setHelpPanel(class TForm6* panel) { helpPanel_ = panel; }
    void setHelp(const QString& help) override { help_ = help; }

    // The show steps: fields from the input, the list of the area, flags cleared, texts.
    void prepare(const TOprData& input);
    // Acceptance: false (focus in the failing field) when the operand is refused.
    bool girisyap();
    void formLngInit();

    const TOprData& input() const { return input_; }
    const TOprData& output() const { return output_; }
    const std::vector<OperandRow>& listed() const { return rows_; }

    // After an accepted operand whose description may have changed.
    std::function<void(const QString& area, const QString& address, const QString& description)> onLabelChanged;

    QComboBox* AreaBox = nullptr;
    QLineEdit* AddressEdit = nullptr;
    QLineEdit* DescriptionEdit = nullptr;
    QTableWidget* OperandGrid = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showRows(const std::vector<OperandRow>& rows);
    // Lists the area and shows the stored description of the typed address.
    void filtrele(const QString& area);
    void locateAddress();
    void areaChosen();
    void setConstantMode(bool constant);
    void rowPicked(int row);
    bool isConstant() const;

    core::TDM1& dm_;
    class TForm6* helpPanel_ = nullptr;
    QString help_;   // for the next ask()
    platform::Prompts& prompts_;
    TOprData input_;
    TOprData output_;
    std::vector<OperandRow> rows_;
    QString listedArea_; // the area whose rows the list holds; empty while it shows a search
    bool descriptionTyped_ = false;
    bool searchSuppressed_ = false;
    bool filling_ = false;
    QLabel* areaLabel_ = nullptr;
    QLabel* addressLabel_ = nullptr;
    QLabel* descriptionLabel_ = nullptr;
    int gridHeight_ = 380;   // the dialog's height with the grid, kept while a constant hides it
};

} // namespace ladder
