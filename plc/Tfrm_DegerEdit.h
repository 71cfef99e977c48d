#pragma once
// The value editor: a small tool window on top of the others that writes one live value. A
// bit operand gets a Set/Reset button that writes the inverted lowest bit; a numeric operand
// gets an edit and a keypad, and Enter writes the text as it stands. While the simulation
// runs the value goes to the simulator, else over the online link when the opener asked for
// it, else nowhere. Text that is no number of the operand's kind is refused with a message
// instead of being written as the 0 the conversion would give. Closing only hides it; each
// opener sets the fields and calls formtazele.

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core { class Language; }
namespace platform { class Prompts; }

namespace plc {

class TfrmDegerEdit : public QDialog {
public:
    static constexpr int kBitWidth = 174, kBitHeight = 110;
    static constexpr int kNumberWidth = 160, kNumberHeight = 233;

    TfrmDegerEdit(const core::Language& language, platform::Prompts& prompts, QWidget* parent = nullptr);

    // The fields every opener sets.
    bool PLCYaz = false;       // writes go over the online link
    QString DegerMetni;        // the current value text
    QString OperandAdi;
    int EditAlanNo = 0;        // area id
    int EditEleman = 0;        // element index
    int EditTip = 0;           // 1 bit, 2 numeric
    bool ElemandanAcildi = false; // the kind is EditTip; otherwise the operand table's current type

    struct Hooks {
        std::function<bool()> simulationRunning;                                 // `SimulasyonAcik`
        std::function<void(int area, int element, const QString& text)> SimDegerYaz;
        std::function<void(int area, int element, const QString& text)> DegerYaz;
        std::function<int()> operandTableKind;                                   // TIP of the current oprliste row
    } hooks;

    // The operand's kind: 1 bit, 2 numeric.
    int kind() const;
    // Shows the bit or the numeric panel for the fields.
    void formtazele();
    // Shows the editor without blocking, owned by `owner` (a modal window it opens over) or
    // by its own parent when null.
    void open(QWidget* owner = nullptr);
    // Hides it and gives it back to its own parent (its owner closes or goes).
    void release();

    // The Set/Reset button.
    void bitClick();
    // Enter in the edit or on the keypad: writes the edit's text.
    void enterPressed();
    // A keypad key: a digit, "-", ".", "<" (backspace) or "Enter".
    void keypad(const QString& key);

    QLabel* label() const { return label_; }
    QPushButton* bitButton() const { return bitButton_; }
    QLineEdit* edit() const { return edit_; }
    QWidget* bitPanel() const { return bitPanel_; }
    QWidget* numberPanel() const { return numberPanel_; }
    QPushButton* key(const QString& text) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Writes through the simulator or the link; false when it went nowhere or was refused.
    bool write(const QString& text);

    const core::Language& language_;
    platform::Prompts& prompts_;
    QWidget* defaultParent_;
    QLabel* label_ = nullptr;
    QPushButton* bitButton_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QWidget* bitPanel_ = nullptr;
    QWidget* numberPanel_ = nullptr;
    QList<QPushButton*> keys_;
    bool placed_ = false;
};

} // namespace plc
