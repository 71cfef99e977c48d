#pragma once
// The sections that the build adds around the translated main page: the power-on block and
// the subprogram sections.

#include "core/Language.h"
#include "platform/db/Database.h"

#include <QStringList>

#include <array>
#include <functional>

namespace platform { class Prompts; }

namespace compiler {

// The line lists and flags of one build that the sections read and refill.
struct BuildLists {
    QStringList mainCode;           // lines before the statements of a page
    QStringList timerList;          // timer update lines collected by the generator
    QStringList currentTimerLines;  // timer lines of the current element (block head first)
    QStringList statements;         // the rung statements of the page being translated
    QStringList extraLines;         // once-per-scan lines of the elements
    QStringList firstScan;          // lines that instructions run in the first scan
    QStringList endBlock;           // lines of the end block that runs after the rungs
    QStringList ladderCode;         // copy of the statements, renewed after every statement
    QStringList preRung;            // lines the elements put before their rung
    QStringList subroutines;        // procedures of instructions (inserted with the subprograms)
};

struct BuildFlags {
    bool simulator = false;
    int revision = 0;                 // firmware revision (777 for a simulator build)
    bool timersUsed = false;
    bool inSubprogram = false;        // a call instruction is an error while it is set
    std::array<bool, 301> subprogramUsed{}; // by subprogram number (layer index)
    int asciiToIntegerCount = 0;      // ASCII-to-integer instructions translated
    bool SaatGerekli = false;         // an e-mail instruction needs the controller's clock
};

// The CPU's analog input type (newer family): the power-on value of SB 12 turned into the
// driver calls that set the input up for current (1) or voltage (0) at start. A value that is
// not a whole number is shown (texts 252, 253, 254) and refuses the build (false); without
// such a row nothing is written.
bool AnalogGirisTipiEkle(QStringList& program, db::Database& project, const core::Language& language,
                         platform::Prompts& prompts);
// The instructions' procedures inserted after "struct tm  tm1;" (older family and simulator),
// framed with the declarations of the ASCII-to-integer procedure when one is used; false
// when the anchor is missing and there is something to insert.
bool KomutAltProgramlarEkle(QStringList& output, const BuildLists& lists, const BuildFlags& flags);
// The same for the newer family: before the subprogram functions that stand before
// "int app_proc(void){" (before that line when there are none), without the frame.
bool KomutAltProgramlarEkleNewPLC(QStringList& output, const BuildLists& lists);

// The power-on block is written for revisions 200 to 300 and 500 to 600.
bool powerOnApplies(int revision);
// A whole number as the power-on value of an integer operand: an optional sign and
// decimal digits, within 32 bits.
bool isWholeNumber(const QString& text);

// Appends "if (SB[0])" "{" ... "}" to the program text (PowerOnEkle): for PLC revisions 271
// to 300 the bus and reset lines, then the first-scan lines, then the power-on values of the
// operand rows (OPRDESCLISTE, CPUMODEL "1", POWERON not empty) in row order. A value that is
// no whole number is reported (texts 252, 253, 254) and left out; the build goes on. Does
// nothing where powerOnApplies is false. Returns whether the block was written.
bool PowerOnEkle(QStringList& program, db::Database& project, const BuildLists& lists, const BuildFlags& flags,
                 const core::Language& language, platform::Prompts& prompts);

// Translates subprogram page n (the layer index) into `lists` through the generator.
using TranslatePage = std::function<void(int n)>;

enum class SectionResult { None, Inserted, NoAnchor };

// The labelled subprogram blocks of the older family and the simulator (layerCompekle):
// one block per used subprogram, inserted after the line holding "struct tm  tm1;" (the
// blocks in descending order of n), framed by "jmp_buf buf;", "goto altpass;" ...
// "altpass:". NoAnchor when a subprogram is used and the text has no such line: nothing is
// inserted.
SectionResult layerCompekle(QStringList& output, BuildLists& lists, BuildFlags& flags, const TranslatePage& translate);

// The subprogram functions of the newer family (layerCompekleNewCPU), inserted before the
// line holding "int app_proc(void){" (at the end when there is none).
SectionResult layerCompekleNewCPU(QStringList& output, BuildLists& lists, BuildFlags& flags,
                                  const TranslatePage& translate);

} // namespace compiler
