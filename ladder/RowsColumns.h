#pragma once
// Rows and columns of the ladder page at the keyboard cursor: inserting an empty row,
// deleting the cursor's row with its elements and the vertical links that end in it, and
// inserting an empty cell that shifts the rest of the row one cell to the right. Each of
// them is one database transaction: it happens whole or not at all, and the shapes follow
// only what was stored.

#include <vector>

namespace canvas { class Shape; }
namespace core {
class HelpGate;
class TDM1;
}
namespace platform { class Prompts; }

namespace ladder {

class LadderEditor;

class RowsColumns {
public:
    RowsColumns(core::TDM1& dm, LadderEditor& editor, platform::Prompts& prompts, core::HelpGate& help);

    // Ctrl+I: an empty row at the cursor; the rows below and their labels move down, the
    // page grows by one row. Vertical links that run into the opened row get a link in the
    // same gap of the new row, so the rows they joined stay joined.
    void Act_SatrekleExecute();
    // Ctrl+Del, on a cell cursor only: the row's elements (rows, parameters, usage counters,
    // texts), every vertical link with an end in the row, then everything below moves up.
    void Act_SatrSilExecute();
    // Ctrl+K: the elements of the row from the cursor on, and the vertical links that start
    // in the row there, move one cell right; nothing moves when one of them would leave
    // the row.
    void ActSutunAcExecute();

    // The shapes the row deletion removes for a row whose cells start at rowTop.
    std::vector<canvas::Shape*> rowShapes(int rowTop) const;

private:
    bool noProject() const;

    core::TDM1& dm_;
    LadderEditor& editor_;
    platform::Prompts& prompts_;
    core::HelpGate& help_;
};

} // namespace ladder
