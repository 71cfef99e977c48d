#pragma once
// The operand of one parameter box as the operand entry dialog takes and gives it, and the
// dialog's rules as plain functions: the areas a parameter allows, the address check, the
// acceptance of what was typed, and the operand list of the project.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace core { class TDM1; }

namespace ladder {

struct TOprData {
    QString OPS;        // the areas the parameter allows, each followed by ":"
    QString AdresStr;   // plain decimal address, or the constant when Opr is "#"
    QString Opr;        // area code, "#" for a constant, "??" not entered yet
    QString Aciklama;   // the operand's description
    qint32 Oprid = 0;   // operand type id, 999 for a constant
    qint32 LabelID = 0; // text id of the dialog's caption

    friend bool operator==(const TOprData&, const TOprData&) = default;
};

// The dialog that asks one operand. ask() gives the entered operand, or the input's
// operand when the user cancels; a caption that is empty leaves the dialog's caption as it
// was. Tests answer it with a fake.
class OperandDialog {
public:
    virtual ~OperandDialog();
    virtual TOprData ask(const TOprData& input, const QString& caption) = 0;
    // The help text of what the next ask() is for (the instruction and its operand); a
    // dialog that shows none ignores it.
    virtual void setHelp(const QString& help) { (void)help; }
};

// The items of an OPS text: the text before each ":", empty ones skipped; text after the
// last ":" is ignored ("MI:MF" offers only MI).
QStringList parseOps(const QString& ops);

// The range check of an address: the areas of the operand area table must hold a plain
// decimal address from 0 to their highest; "#" and other codes pass.
bool AdresCheck(const QString& area, const QString& address);

// What acceptance makes of the typed area and address.
struct OperandCheck {
    enum class Field { None, Area, Address };
    Field failed = Field::None;
    bool constantRefused = false; // the address of "#" is not a constant of the accepted form
    QString Opr;                  // the upper-cased area
    QString AdresStr;             // the plain decimal address or the constant
};
OperandCheck checkOperand(const QStringList& items, const QString& areaText, const QString& addressText);

// One operand row of the project's operand list (OPRDESCLISTE rows of the CPU, CPUMODEL 1).
struct OperandRow {
    qint64 rowid = 0;
    QString OPR;
    int ADRES = 0;
    QString DESCRIPTION;
    int USED = 0;
    int OPRTIPID = 0;
};

// The rows of one area (upper-cased), by address.
std::vector<OperandRow> filtrele(core::TDM1& dm, const QString& area);
// The rows of every area whose description begins with `prefix` (compared exactly), by
// type and address.
std::vector<OperandRow> searchDescriptions(core::TDM1& dm, const QString& prefix);
// The row of an operand; nullopt when the address is not a number or has no row.
std::optional<OperandRow> operandRow(core::TDM1& dm, const QString& area, const QString& address);
// Stores a description in its row (the project becomes modified) and refreshes the boxes
// showing that operand.
void storeDescription(core::TDM1& dm, qint64 rowid, const QString& description);
// The type id of an area: its id in the operand area table; for another code the type of
// its first operand row; 0 when there is none.
int typeIdOf(core::TDM1& dm, const QString& area);

} // namespace ladder
