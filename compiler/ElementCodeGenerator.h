#pragma once
// The element code generator: turns each rung expression of the translator ("_12_" for
// element 12, ":" + the driving element) into one C if-statement, element by element.
//
// Every parameter reaches the C text only after it is checked: an operand needs a plain
// decimal address within its area and a catalogue row; a constant needs the form
// -?digits[.digits] (written with its leading zeros dropped, a negative one in
// parentheses), and a value that C keeps as it is where it is written: within the range of
// the operand it is written into, of 32-bit int arithmetic, or of a float (texts 3141 to
// 3144). Anything else is a build error and the element gives no code.
//
// Families by firmware revision: older 271..300, newer 500..600, simulator 777.

#include "compiler/BuildErrors.h"
#include "compiler/InstructionState.h"
#include "compiler/ProgramSections.h"
#include "core/Language.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace compiler {

// One parameter of an element, as stored (Opr "#" a constant, "??" never entered).
struct TParametre {
    QString Opr;
    int Oprid = 0;
    QString AdresStr;
    QString CSonkod;  // text after the address
    QString COnkod;   // text before the address
    QString OprEsk;   // array of the previous scan's values
    bool hasOperandType = false; // a catalogue row was found for Oprid
};

// The result of one element: its condition and the lines of its statement.
struct tkosulsonuc {
    QString condition;
    QStringList thenLines{QStringLiteral("{")};
    QStringList elseLines{QStringLiteral("else"), QStringLiteral("{")};
    QStringList preLines;
};

// A text row of an instruction (OPRDESCLISTE, OPR '', ADRES 99999): the e-mail texts
// (USED 1 recipient, 2 subject, 3 message), the C macro (the first row) or a serial message
// line (USED the line number).
struct InstructionText {
    int USED = 0;
    QString DESCRIPTION;
};

// A serial message variable (KontakParList, KeyKontId 99999, Adres the element): kind
// (KeyprmtId 0 bit text, 1 number, 2 text list), Opr area(2) line(2) column(3) width(3).
struct MessageVariable {
    int kind = 0;
    QString Opr;
    TParametre operand; // the operand: Opr the area, AdresStr, Oprid and its C text
    int KPageNo = 0;
};

// A format row of a message variable (OPRDESCLISTE, ADRES 99998, CPUMODEL 5000 + number).
struct MessageFormatRow {
    QString CPUMODEL;
    int USED = 0;
    int OPRID = 0;
    QString DESCRIPTION;
};

// An element of the build: kind and parameters in P order (P1 = highest KeyprmtId), with
// the texts, message variables and formats of the text instructions in row order.
struct GeneratorElement {
    int KTipID = 0;
    QList<TParametre> params;
    QList<InstructionText> texts;
    QList<MessageVariable> variables;
    QList<MessageFormatRow> formats;
};

struct OperandType {
    QString COnkod, CSonkod, OprEsk;
};

// Elements of the build keyed by KId: KontakLayout rows with Kx 1..899 and their
// KontakParList rows, with the operand catalogue (oprliste) rows by KEYID.
QHash<int, GeneratorElement> loadGeneratorElements(db::Database& layout, db::Database& catalogue);

bool isOlderFamily(int revision);  // 271..300
bool isNewerFamily(int revision);  // 500..600

class ElementCodeGenerator {
public:
    static constexpr int kAlwaysTrue = 99999;
    static constexpr int kMaxParameters = 100;

    ElementCodeGenerator(BuildLists& lists, BuildFlags& flags, BuildErrorList& errors,
                         const core::Language* language = nullptr);

    void setElements(QHash<int, GeneratorElement> elements) { elements_ = std::move(elements); }
    void addElement(int KId, GeneratorElement element) { elements_.insert(KId, std::move(element)); }
    // The number of drawing layers (main page and subprograms); calls need 0 < n < count.
    void setSubprogramCount(int count) { subprogramCount_ = count; }

    // Clears the generator state of a build (coil, timer and counter use, counter operands).
    void reset();

    // One rung expression; appends its statement to lists.statements.
    void KosulCompile(const QString& expression);
    // The condition and lines of one element (mode 0: as a condition, 1: as the output).
    tkosulsonuc KontakCompile(int KId, int mode);

    // The count operand text of counter m (empty when none).
    QString counterOperand(int m) const;
    // Ports, counters and running numbers of the hardware and procedure instructions.
    InstructionState& instructionState() { return instructions_; }
    const InstructionState& instructionState() const { return instructions_; }

    static constexpr int kCoilBits = 1024;
    static constexpr int kTimers = 128;
    static constexpr int kCounters = 256;

private:
    // One parameter in checked form.
    struct Operand {
        bool constant = false;
        QString text;     // op(Pn)
        QString address;  // Adr(Pn): the parsed address, or the constant as normalised
        QString prefix, suffix, esk;
        QString area;     // the area code (Opr), "#" for a constant
    };

    bool prepare(int KId, const GeneratorElement& e, QList<Operand>& ops);
    void error(int kind, int KId, core::TextId text, const QString& prefix = QString());
    bool needInteger(int KId, const Operand& o);
    // The constants of an element against what they are written into (out-of-range values,
    // negative presets, presets whose ticks leave 32 bits): false after recording the error.
    // A whole constant that goes into float arithmetic beyond the 32-bit range is rewritten
    // as a floating constant, so that C does not take it as a (truncated) integer.
    bool checkConstants(int KId, int kind, QList<Operand>& P);
    bool compileKind(int KId, int kind, int mode, const QList<Operand>& P, tkosulsonuc& r);
    void coilCheck(int KId, const Operand& o, bool normal);
    void TimerBlokEkle(const QString& n, bool done = false);
    void TimerBlokEkle2(const QString& n);
    void TimerBlokEkle3(const QString& n);

    // The instruction kinds of the serial ports, Modbus, pulse outputs, clock and encoder
    // (InstructionCodeSerial.cpp), the data block and conversion kinds
    // (InstructionCodeData.cpp) and the kinds that write procedures
    // (InstructionProcedures.cpp). nullopt: not one of theirs.
    std::optional<bool> compileInstruction(int KId, int kind, int mode, const QList<Operand>& P, tkosulsonuc& r);
    bool compileSerialKind(int KId, int kind, const QList<Operand>& P, tkosulsonuc& r);
    bool compileDataKind(int KId, int kind, const QList<Operand>& P, tkosulsonuc& r);
    bool compileProcedureKind(int KId, int kind, const QList<Operand>& P, tkosulsonuc& r);
    // The alert, e-mail, C macro and serial send kinds (InstructionCodeText.cpp).
    bool compileTextKind(int KId, int kind, const QList<Operand>& P, tkosulsonuc& r);
    bool serialMessage(int KId, const GeneratorElement& e, const QList<Operand>& P, tkosulsonuc& r);
    // The high-speed outputs and the software pulse output (82, 83, 93, 94), and the
    // high-speed counters and encoders (InstructionCodeHighSpeed.cpp).
    bool compilePulseKind(int KId, int kind, const QList<Operand>& P, tkosulsonuc& r);
    bool compileCounterKind(int KId, int kind, const QList<Operand>& P, tkosulsonuc& r);
    void HSOInitEkle(const QString& channel);  // newer family: a pulse channel's set-up at start
    void openEncoderDriver();                  // newer family: the counter driver, once per build
    // Checks shared by those kinds; each records its fault.
    bool needParameters(int KId, const QList<Operand>& P, int count);
    bool needOperand(int KId, const Operand& o);                     // not a constant (604)
    std::optional<int> constantInteger(int KId, const Operand& o);   // a whole constant (3112, 606)
    bool blockInsideArea(int KId, const Operand& first, int count);  // first .. first+count-1 (604)
    // A block of `count` operands from `offset` past `first`: inside the area, or recorded
    // (604). A count below 1 names no operand and passes.
    bool blockEndInsideArea(int KId, const Operand& first, qint64 offset, qint64 count);
    // The highest address of the operand's area, and the operands from it to that end.
    static qint64 areaHighest(const Operand& o);
    static qint64 roomFrom(const Operand& first);
    // A count text bounded to 0 .. room at run time.
    static QString boundedCount(const QString& count, qint64 room);
    // An element whose kind the build's controller family has no code for (3110).
    void noFamilyCode(int KId);

    BuildLists& lists_;
    BuildFlags& flags_;
    BuildErrorList& errors_;
    const core::Language* language_;
    QHash<int, GeneratorElement> elements_;
    int subprogramCount_ = 0;

    std::array<bool, kCoilBits> coilMB_{}, coilQP_{}, setResetMB_{}, setResetQP_{};
    std::array<bool, kTimers> timerUsed_{};
    std::array<bool, kCounters> counterUsed_{};
    std::array<QString, kCounters> counterOperands_;
    InstructionState instructions_;
    bool timerLinesPending_ = false;
    int statementVariable_ = 0;
};

} // namespace compiler
