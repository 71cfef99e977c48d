#pragma once
// Instruction replacement: the one selected element takes one of its instruction's
// alternatives (kntks.AlternatifK) and keeps its place, its key, its parameter rows and
// their operands; the rows are re-keyed to the new instruction's templates by position.

#include <functional>

namespace core { class TDM1; }
namespace platform { class Prompts; }

namespace ladder {

class LadderEditor;

// The alternative picker as the replacement sees it: the chosen kid, -1 when cancelled.
class AlternativePicker {
public:
    virtual ~AlternativePicker();
    virtual int pickAlternative(int kid) = 0;
};

class InstructionReplacement {
public:
    InstructionReplacement(core::TDM1& dm, LadderEditor& editor, platform::Prompts& prompts, AlternativePicker& picker);

    std::function<void()> repaint; // tablotazele

    // Nothing unless exactly one shape is selected; 515 while the link or the simulation
    // runs. An alternative that the editor cannot show (not in the visible catalogue,
    // another element size) or whose template count differs from the element's parameter
    // rows is refused and changes nothing.
    void ActReplaceKomutExecute();

private:
    core::TDM1& dm_;
    LadderEditor& editor_;
    platform::Prompts& prompts_;
    AlternativePicker& picker_;
};

} // namespace ladder
