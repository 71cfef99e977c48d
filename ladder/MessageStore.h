#pragma once
// What the serial message instruction keeps in the project: its lines (OPRDESCLISTE, ADRES
// 99999, USED the line number), its variables (KontakParList, KeyKontId 99999, Adres the
// element, KPageNo 5000 + number, Opr area(2) line(2) column(3) width(3)) and their formats
// (OPRDESCLISTE, ADRES 99998, CPUMODEL 5000 + number, MODULIDSRT line column width). Every
// variable change is written at once, sets the modified flag and moves the usage counters.

#include "ladder/MessageTable.h"
#include "ladder/OperandEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core { class TDM1; }

namespace ladder {

struct MessageVariableRow {
    int number = 0;
    int kind = 0;        // 0 bit text, 1 number, 2 text list
    QString area;        // the operand's area code
    QString AdresStr;
    int Oprid = 0;
    int line = 0, column = 0, width = 0;
};

// A variable's format: the texts for 0 and 1, the number code, or the list entries.
struct MessageVariableFormat {
    QString off, on;
    QString code = QStringLiteral("01000");
    QStringList entries;
};

// The operand areas each kind of variable may use.
QString messageVariableOps(int kind);

class MessageStore {
public:
    MessageStore(core::TDM1& dm, int KId) : dm_(dm), KId_(KId) {}

    QStringList lines() const;
    void storeLines(const QStringList& lines);

    QList<MessageVariableRow> variables() const;
    QList<MessageVariablePlace> places() const;
    int variableCount() const;
    std::optional<MessageVariableRow> variable(int number) const;
    MessageVariableFormat format(int number) const;

    // Rewrites each variable's line and first column; the area and the width stay.
    void updatePositions(const QMap<int, std::pair<int, int>>& positions);
    // Deletes variable `number` with its formats, lowers its operand's counter and numbers
    // the remaining variables 1, 2, ... in storage order. Returns the new number of every
    // variable that is left, by its old number.
    QMap<int, int> deleteVariable(int number);
    // Why a variable of that kind, operand and format cannot be stored (a language text id),
    // 0 when it can: the operand must be an address of one of the kind's areas with that
    // area's type id, and the variable at least one cell wide.
    static int refusal(int kind, const TOprData& operand, const MessageVariableFormat& format);
    // Writes the variable's formats and its row (appended when it is new); the width comes
    // from the format. The previous operand's counter goes down, the new one's up. Returns
    // the width.
    int saveVariable(int number, int kind, const TOprData& operand, int line, int column,
                     const MessageVariableFormat& format);
    static int widthOf(int kind, const MessageVariableFormat& format);

private:
    core::TDM1& dm_;
    int KId_;
};

} // namespace ladder
