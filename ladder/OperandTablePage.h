#pragma once
// The widgets of the operand table page: the type grid DBAdvGrid2 and the operand grid
// DBAdvGrid1, over the models of OperandTable.h.

#include "ladder/OperandTable.h"

#include <QWidget>

class QTableView;

namespace platform { class Prompts; }

namespace ladder {

class OperandTablePage : public QWidget {
public:
    OperandTablePage(core::TDM1& dm, platform::Prompts& prompts, QWidget* parent = nullptr);

    QTableView* DBAdvGrid2 = nullptr;   // operand types
    QTableView* DBAdvGrid1 = nullptr;   // operands of the chosen type
    OperandTypeModel& types() { return types_; }
    OperandRowModel& rows() { return rows_; }

    // Fills the operand grid for the type under the type grid's current row and sizes the
    // online value tables.
    void OprTabSetInit(core::OnlineValues& values);
    // A click on a type: its rows by type id, and the power-on header 413 (inputs) or 414.
    void DBAdvGrid2ClickCell(int row);
    // The page became the current one (or stopped being it).
    void setActive(bool active) { rows_.setBold(active); }

private:
    core::TDM1& dm_;
    platform::Prompts& prompts_;
    OperandTypeModel types_;
    OperandRowModel rows_;
};

} // namespace ladder
