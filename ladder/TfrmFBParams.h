#pragma once
// The box parameter list of a two-cell element with list-style boxes: one row per box
// (direction, operand, address, what the box is for). Each edit asks the operand through
// the operand entry dialog, or for a subprogram call the subprogram through the subprogram
// picker, and writes the box and its parameter row at once with its usage counters.

#include "ladder/ElementEditing.h"
#include "ladder/OperandEntry.h"

#include <QDialog>

#include <functional>
#include <utility>
#include <vector>

class QTableWidget;

namespace core { class TDM1; }

namespace ladder {

class SubprogramPicker;
class TSCDKontak;

inline constexpr int kSubprogramCallKid = 36;

class BoxParameterList {
public:
    enum class Trigger { DoubleClick, Ellipsis, Enter };
    using OperandAsk = std::function<TOprData(const TOprData&)>; // ElementEditing::InpBoxAc

    BoxParameterList(core::TDM1& dm, OperandAsk ask, SubprogramPicker& subprograms);

    void setElement(TSCDKontak* element, std::vector<FBParamRow> rows);
    TSCDKontak* element() const { return element_; }
    const std::vector<FBParamRow>& rows() const { return rows_; }
    // The merged cells of the direction column: (first row, row count) of the In block and
    // of the Out block that begins at the first row not "In"; rows count from 0.
    static std::vector<std::pair<int, int>> directionSpans(const std::vector<FBParamRow>& rows);

    // Edits box `i` (row i of the list). For a subprogram call every trigger opens the
    // subprogram picker.
    void editRow(int i, Trigger trigger);

private:
    void editOperand(int i, Trigger trigger);
    void pickSubprogram(int i);

    core::TDM1& dm_;
    OperandAsk ask_;
    SubprogramPicker& subprograms_;
    TSCDKontak* element_ = nullptr;
    std::vector<FBParamRow> rows_;
};

class TfrmFBParams : public QDialog {
    Q_OBJECT
public:
    TfrmFBParams(core::TDM1& dm, BoxParameterList::OperandAsk ask, SubprogramPicker& subprograms,
                 QWidget* parent = nullptr);
    // Writes the captions, the rows and the merged cells for the element.
    void prepare(TSCDKontak& element, const std::vector<FBParamRow>& rows);
    // prepare() and the modal show: the hook ElementEditing::hooks.FBParams.
    void showFor(TSCDKontak& element, const std::vector<FBParamRow>& rows);
    // The help panel shown beside the list while the setting is on (may stay null).
    void setHelpPanel(class TForm6* panel) { helpPanel_ = panel; }
    BoxParameterList& list() { return list_; }
    QTableWidget* grid() const { return grid_; }
    // Edits the box of a grid row (from 1) and shows its new operand.
    void editGridRow(int gridRow, BoxParameterList::Trigger trigger);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void fitColumns();

    core::TDM1& dm_;
    class TForm6* helpPanel_ = nullptr;
    BoxParameterList list_;
    QTableWidget* grid_;
};

} // namespace ladder
