#pragma once
// Printing the operand tables: for each chosen operand type, the operands the ladder uses
// with their descriptions, on pages of 4500 x 6500 layout pixels (header size 42, titles
// size 60, lines size 40 in two boxes), a new page when a line would start below y 6400.
// Printing reads the project and writes nothing.

#include "ladder/PrintSheets.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QPrinter;

namespace core { class TDM1; }
namespace db { class Database; }
namespace platform { class Prompts; }

namespace ladder {

// The operand types of the print window, in its order: the code, the caption of its check
// box and the title of its table.
struct OperandPrintType {
    const char* code;
    const char* caption;
    const char* title;
};

inline constexpr std::array<OperandPrintType, 11> kOperandPrintTypes{{
    {"MI", "MI Memory integers", "MI Memory Integers"},
    {"MF", "MF Memory floats", "MF Memory Floats"},
    {"QP", "QP Outputs", "QP Outputs"},
    {"IP", "IP Inputs", "IP Inputs"},
    {"MB", "MB Memory bits", "MB Memory Bits"},
    {"SB", "SB System bits", "SB System Bits"},
    {"TM", "TM Timers", "TM Timers"},
    {"TV", "TV Timer values", "TV Timer Values"},
    {"SI", "SI System integers", "System Integers"},
    {"CN", "CN Counters", "Counters"},
    {"MW", "MW Memory words", "Memory Words"},
}};

inline constexpr QSize kOperandSheet{4500, 6500};
inline constexpr int kOperandPageEnd = 6400;   // a page ends when y passes it
inline constexpr int kOperandFirstLine = 350;

struct OperandLine {
    int address = 0;
    QString description;
};

// The operands of a type that the ladder uses: the distinct addresses of the parameter rows
// whose Opr is the type and whose address text is a number, in address order, leaving out
// the fixed boxes of the e-mail and C macro instructions (kinds 72 and 75). The description
// is that of the operand row (CPUMODEL "1") at the address, else that of a module row there.
// Throws db::Error.
std::vector<OperandLine> printedOperands(db::Database& project, const QString& opr);

struct OperandSheetHeader {
    QString projectName;   // ProjeData.Projead
    QString date;          // printDate()
};

// The pages of one copy of the document, drawn through a sheet painter.
class OperandPages {
public:
    OperandPages(SheetPainter& sheets, const OperandSheetHeader& header);

    // Starts a page: y 350, the next page number, the header.
    void YeniSayfa();
    // Ends the page and starts the next when y has passed 6400.
    void SayfaSonuCheck();
    // The table of one type: nothing at all when it has no operands; otherwise the title and
    // one line per operand.
    void TabloYaz(const QString& opr, const QString& title, const std::vector<OperandLine>& lines);
    // Ends the current page: it is on its sheet once drawn.
    void SayfaYaz();

    int y() const { return y_; }
    int pageNumber() const { return page_; }

private:
    SheetPainter& sheets_;
    OperandSheetHeader header_;
    QPainter* painter_ = nullptr;
    int y_ = kOperandFirstLine;
    int page_ = 0;
};

// The whole print: the print dialog (no page range), then the tables of the ticked types
// (codes of kOperandPrintTypes; their order is the table's), the document repeated per copy
// where the printer does not make the copies. Failures are shown.
PrintResult operandprint(QPrinter& printer, platform::Prompts& prompts, core::TDM1& dm, const QStringList& types,
                         const OperandSheetHeader& header);

} // namespace ladder
