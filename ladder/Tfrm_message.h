#pragma once
// The serial message instruction's editor "ASCII Protokol send" (kind 80): the message
// table MesPad, the port and line operand fields, the tool buttons, and the variable dialog
// Tfrm_mesdegisken ("Değişken"). Lines, box parameters and the variables' places are stored
// at OK, and so is the removal of the variables of a deleted line; Cancel leaves them as they
// were. A variable is written the moment it is defined, or deleted with Backspace or Delete.

#include "ladder/MessageStore.h"
#include "ladder/MessageTable.h"
#include "ladder/OperandEntry.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolBar;

namespace core { class TDM1; }
namespace platform { class Prompts; }

namespace ladder {

class TForm6;
class TSCDKontak;

// MesPad's model: the table's cells, blue with white text for a control character, green
// with white text for a variable cell; the headers number the columns and lines.
class MessageTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MessageTableModel(MessageTable& table, QObject* parent = nullptr) : QAbstractTableModel(parent), table_(table) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : table_.lineCount(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : table_.columnCount(); }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset() { beginResetModel(); endResetModel(); }

private:
    MessageTable& table_;
};

class Tfrm_mesdegisken : public QDialog {
    Q_OBJECT
public:
    using OperandAsk = std::function<TOprData(const TOprData&)>;
    Tfrm_mesdegisken(core::TDM1& dm, platform::Prompts& prompts, OperandAsk ask, QWidget* parent = nullptr);
    // Shows variable `number` of the element (a new one when it does not exist) at its place.
    void prepare(int KId, int number, int line, int column);
    void showFor(int KId, int number, int line, int column);

    QTabWidget* pages() const { return pages_; }
    QLineEdit* offText() const { return off_; }
    QLineEdit* onText() const { return on_; }
    QListWidget* list() const { return list_; }
    QSpinBox* digitsBefore() const { return before_; }
    QSpinBox* digitsAfter() const { return after_; }
    QComboBox* numberFormat() const { return format_; }
    QComboBox* fill() const { return fill_; }
    QComboBox* sign() const { return sign_; }
    QLabel* operandLabel() const { return operandLabel_; }
    const TOprData& operand() const { return operand_; }
    void chooseOperand();
    void insertEntry();
    void deleteEntry();
    // Stores the variable; a variable the build would refuse (no operand of the page's areas,
    // no cell wide) is not stored: the dialog says why and stays open.
    void accept() override;

private:
    void renumber();

    core::TDM1& dm_;
    platform::Prompts& prompts_;
    OperandAsk ask_;
    int KId_ = 0, number_ = 0, line_ = 0, column_ = 0;
    TOprData operand_;
    QTabWidget* pages_;
    QLineEdit *off_, *on_;
    QComboBox *format_, *fill_, *sign_;
    QSpinBox *before_, *after_;
    QListWidget* list_;
    QLabel* operandLabel_;
};

class Tfrm_message : public QDialog {
    Q_OBJECT
public:
    using OperandAsk = std::function<TOprData(const TOprData&)>;
    Tfrm_message(core::TDM1& dm, platform::Prompts& prompts, OperandAsk ask, TForm6* help = nullptr,
                 QWidget* parent = nullptr);
    void prepare(TSCDKontak& element);
    // prepare() and the modal show: the hook ElementEditing::hooks.Message.
    void showFor(TSCDKontak& element);

    MessageTable& table() { return table_; }
    QTableView* MesPad() const { return pad_; }
    QLineEdit* portField() const { return port_; }
    QLineEdit* lineField() const { return lineOperand_; }
    QLabel* modeLabel() const { return mode_; }
    QToolBar* tools() const { return tools_; }
    Tfrm_mesdegisken& variableDialog() { return *variables_; }
    // Opens the variable dialog modally (tests replace it).
    std::function<void(int number, int line, int column)> openVariable;

    // Draws the numbers and the variables from their rows, each at the place the editor holds
    // for it (a variable's place, once shown, is the editor's until OK).
    void nola();
    // Takes the variables' places from the table; they are stored at OK.
    void DegiskenUpdateEt();
    // The places the editor holds, and the variables whose line was deleted (removed at OK).
    const QList<MessageVariablePlace>& places() const { return places_; }
    const QList<int>& droppedVariables() const { return dropped_; }
    int Startver(int number, int line) const { return table_.Startver(number, line); }
    // Asks and deletes the variable shown at that cell.
    void degiskensil(int column, int line);

    // The tool buttons.
    void copyCells();
    void pasteCells();
    void clearCells();
    void editVariable();
    void specialCharacter();
    void insertLine();
    void deleteLine();
    void addColumn();
    void removeColumn();
    void choosePort();
    void chooseLine();
    // A key in the table, as the view passes it on.
    void key(int key, const QString& text);

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync(); // table position from the view, and back
    void refresh();
    void mergeStoredPlaces();
    void renumber(const QMap<int, int>& renumbered);
    void applyTexts();
    void showMode();
    std::pair<int, int> selection() const; // left column and cell count of the selection

    core::TDM1& dm_;
    platform::Prompts& prompts_;
    OperandAsk ask_;
    TForm6* help_;
    TSCDKontak* element_ = nullptr;
    MessageTable table_;
    MessageTableModel* model_;
    QTableView* pad_;
    QLineEdit *port_, *lineOperand_;
    QLabel* mode_;
    QToolBar* tools_;
    Tfrm_mesdegisken* variables_;
    std::optional<TOprData> portChoice_, lineChoice_;
    QList<MessageVariablePlace> places_;
    QList<int> dropped_;
};

} // namespace ladder
