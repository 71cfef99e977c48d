#pragma once
// The sections that the build adds around the translated main page: the power-on block and
// the subprogram sections.

#include "compiler/BuildErrors.h"
#include "core/Language.h"
#include "platform/db/Database.h"

#include <QStringList>

#include <array>
#include <functional>

namespace platform { class Prompts; }

namespace compiler {

// The line lists and flags of one build that the sections read and refill.
//
// Two kinds of list. The page lists (mainCode, timerList, currentTimerLines, statements,
// extraLines, preRung) hold what one page gives: the main page's go into the scan
// function, each subprogram's into its own section, and they are emptied before every
// subprogram. The build-wide lists (firstScan, endBlock, initCode, mailCountdown, subroutines)
// collect the lines of every page, subprograms included; the driver places each of them once,
// after the last page has been translated. An element that needs a line there only once per
// program adds it with appendOnce.
struct BuildLists {
    // Page lists.
    QStringList mainCode;           // lines before the statements of a page
    QStringList timerList;          // timer update lines collected by the generator
    QStringList currentTimerLines;  // timer lines of the current element (block head first)
    QStringList statements;         // the rung statements of the page being translated
    QStringList extraLines;         // once-per-scan lines of the elements
    QStringList preRung;            // lines the elements put before their rung
    // Build-wide lists.
    QStringList firstScan;          // lines that instructions run in the first scan (power-on block)
    QStringList endBlock;           // lines of the end block that runs after the rungs (without
                                    // its frame "if (1) //Son Blok" "{" ... "}")
    QStringList initCode;           // newer family: lines of the start-up function that the
                                    // skeleton leaves open (the driver closes it)
    QStringList mailCountdown;      // the e-mail delay countdown, run once per scan in the
                                    // main page's block
    QStringList subroutines;        // procedures of instructions (inserted with the subprograms)
};

// Appends `lines` to `list` unless the same lines already stand in it, one after the other.
void appendOnce(QStringList& list, const QStringList& lines);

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
// operand rows (OPRDESCLISTE, CPUMODEL "1", POWERON not empty) in row order, each in plain
// form (core::plainPowerOnValue; MF with three decimals; an input's filter value only when it
// is not the default 10). A row whose value is no value of its operand, or whose address is
// outside its area, is a build error naming the operand (texts 3140, 604) and gives no line.
// Does nothing where powerOnApplies is false. Returns whether the block was written.
bool PowerOnEkle(QStringList& program, db::Database& project, const BuildLists& lists, const BuildFlags& flags,
                 const core::Language& language, BuildErrorList& errors);

// Translates subprogram page n (the layer index) into `lists` through the generator.
using TranslatePage = std::function<void(int n)>;

enum class SectionResult { None, Inserted, NoAnchor };

// The sections of the used subprograms, each translated once, in the order they stand in the
// program (descending n): labelled blocks for the older family and the simulator, functions
// for the newer family (`newer`). The page lists are emptied before every page; what the
// pages add to the build-wide lists stays there. Empty when no subprogram is used.
QStringList subprogramSections(BuildLists& lists, BuildFlags& flags, const TranslatePage& translate, bool newer);

// Puts translated sections into the optimised program: after "struct tm  tm1;" framed by
// "jmp_buf buf;", "goto altpass;" ... "altpass:" (older family and simulator), or before
// "int app_proc(void){" (newer family; at the end when there is none). NoAnchor when the older
// family's anchor is missing: nothing is inserted.
SectionResult insertSubprogramSections(QStringList& output, const QStringList& sections, bool newer);

// The end block "if (1) //Son Blok" "{" lists.endBlock "}" inserted after the line holding
// "//Sabit Bolum" (at the end when there is none).
void LadderBlokSonuEkle(QStringList& output, const BuildLists& lists);

// subprogramSections + insertSubprogramSections in one step.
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
