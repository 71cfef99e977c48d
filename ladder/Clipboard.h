#pragma once
// Copy, paste and delete of the elements selected on the canvas. The clipboard is the
// program's own list, not the system clipboard: it keeps which elements were copied and
// reads their rows again from the working copy at paste time, so a paste always copies the
// elements as they are stored now. It survives subprogram switches; the main window clears
// it whenever a project is closed or loaded, because its keys belong to one project.
//
// A paste checks every target with the same area test as a drop of a new element, and
// writes all its rows in one transaction: it happens whole or not at all. A delete takes
// the element rows, their parameter rows and the texts of text-carrying boxes in one
// transaction and lowers the usage counters of every operand those rows counted.

#include <functional>
#include <vector>

namespace core {
class HelpGate;
class TDM1;
}
namespace canvas { class Shape; }
namespace platform { class Prompts; }

namespace ladder {

class LadderEditor;

// One copied shape.
struct ClipboardEntry {
    enum Kind { OneCell = 0, Box = 1, Link = 2 };
    int key = -999;      // KId of the element; -999 for a shape that is no element (a label)
    int kind = OneCell;
    int picture = 0;     // ResimNo (one-cell and box)
    int KTipID = 0;
    int KnetNo = 0;
    int ParSayisi = 0;   // one-cell and box
    int FB_tip = 0;      // box
};

struct ClipboardData {
    std::vector<ClipboardEntry> entries;
    // The smallest left and top of the copied elements; -999 while none is known.
    double minLeft = -999;
    double minTop = -999;
    void clear()
    {
        entries.clear();
        minLeft = minTop = -999;
    }
};

// Instructions whose parameters are forced to a fixed operand by their own editors and
// never counted: their rows raise and lower no usage counter on paste or delete.
bool countsOperands(int kid);

// The delete of one shape's rows that every delete of elements goes through (the Del key,
// the row delete): the element row, its parameter rows, the texts and message variables of
// a box, lowering the usage counter of every operand those rows counted. A vertical link
// loses its row only; any other shape has none (false). Throws db::Error; the caller holds
// the transaction and deletes the shape.
bool deleteShapeRows(core::TDM1& dm, const canvas::Shape* s);

class ClipboardCommands {
public:
    ClipboardCommands(core::TDM1& dm, LadderEditor& editor, platform::Prompts& prompts, core::HelpGate& help);

    ClipboardData clipboard;
    std::function<void()> repaint; // tablotazele after a paste

    // The three actions: help topic (1022 copy and paste, 1023 delete), refused with 515
    // while the link or the simulation runs.
    void ActCopyExecute();
    void ActPasteExecute();
    void ActDeleteExecute();

    // Fills the clipboard from the canvas selection, in selection order.
    void KompnentCopy();
    // Pastes the clipboard at the keyboard cursor of the active subprogram. False when it
    // was refused (566 for an occupied target, nothing for a target beyond the last column
    // or the page's bottom) or failed; nothing is written then.
    bool KompnentPaste();
    // Deletes the selected elements with their rows, last selected first.
    void KompnentDelete();

private:
    bool refused(int helpTopic);

    core::TDM1& dm_;
    LadderEditor& editor_;
    platform::Prompts& prompts_;
    core::HelpGate& help_;
};

} // namespace ladder
