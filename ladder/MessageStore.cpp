/*
 * Reads and writes a message instruction's lines, variables and variable formats through the
 * project database, with all rows selected by the element id KId_. The reading methods build on
 * variables(), which unpacks the packed Opr text that oprText() writes; format() needs the
 * variable's kind from there to know how to read the format rows. The writing methods group their
 * statements in one transaction and set the modified flag after the commit. refusal() is a
 * separate check that saveVariable() does not call, so a caller runs it first.
 */
#include "ladder/MessageStore.h"

#include "core/OperandAreas.h"
#include "core/TDM1.h"
#include "core/Texts.h"
#include "ladder/InstructionTexts.h"

namespace ladder {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

QString oprText(const QString& area, int line, int column, int width)
{
    return QStringLiteral("%1%2%3%4")
        .arg(area.left(2))
        .arg(line, 2, 10, QLatin1Char('0'))
        .arg(column, 3, 10, QLatin1Char('0'))
        .arg(width, 3, 10, QLatin1Char('0'));
}

QString place(int line, int column, int width)
{
    return QStringLiteral("%1%2%3")
        .arg(line, 2, 10, QLatin1Char('0'))
        .arg(column, 3, 10, QLatin1Char('0'))
        .arg(width, 3, 10, QLatin1Char('0'));
}

} // namespace

// The colons are separators that refusal() splits on, with the empty piece after the last one
// skipped. A kind other than 0 or 1 is handled as a text list, as in widthOf() and saveVariable().
QString messageVariableOps(int kind)
{
    switch (kind) {
    case 0: return S("MB:SB:IP:QP:TM:CN:");
    case 1: return S("MI:MW:SI:TV:");
    default: return S("MI:MW:");
    }
}

QStringList MessageStore::lines() const
{
    db::Query q(dm_.D1, S("SELECT DESCRIPTION FROM OPRDESCLISTE WHERE OPR = '' AND ADRES = 99999 AND OPRTIPID = ? "
                          "ORDER BY USED, rowid"));
    q.open({KId_});
    QStringList out;
    for (const db::Row& r : q.rows())
        out << r.value(S("DESCRIPTION")).toString();
    return out;
}

// Replaces the whole set of lines: old rows go first, so a shorter message leaves no surplus rows
// behind. USED starts at 1 and gives lines() its order; a text longer than kInstructionTextLength
// is cut. An empty list just deletes.
void MessageStore::storeLines(const QStringList& lines)
{
    db::Transaction tx(dm_.D1);
    dm_.D1.exec(S("DELETE FROM OPRDESCLISTE WHERE OPR = '' AND ADRES = 99999 AND OPRTIPID = ?"), {KId_});
    for (int i = 0; i < lines.size(); ++i)
        dm_.D1.insert(S("OPRDESCLISTE"), {S("OPR"), S("ADRES"), S("OPRTIPID"), S("USED"), S("DESCRIPTION")},
                      {QString(S("")), kInstructionTextAdres, KId_, i + 1, lines[i].left(kInstructionTextLength)});
    tx.commit();
    dm_.state().projectModified = true;
}

// Ordered by KPageNo, so the list runs by variable number; deleteVariable() depends on this when
// it closes gaps.
QList<MessageVariableRow> MessageStore::variables() const
{
    db::Query q(dm_.D1, S("SELECT KeyprmtId, Opr, AdresStr, Oprid, KPageNo FROM KontakParList "
                          "WHERE KeyKontId = 99999 AND Adres = ? ORDER BY KPageNo, rowid"));
    q.open({KId_});
    QList<MessageVariableRow> out;
    for (const db::Row& r : q.rows()) {
        MessageVariableRow v;
        const QString opr = r.value(S("Opr")).toString();
        // KPageNo 5003 is variable 3; every query on a single variable adds the 5000 back.
        v.number = r.value(S("KPageNo")).toInt() - 5000;
        v.kind = r.value(S("KeyprmtId")).toInt();
        v.area = opr.left(2);
        v.AdresStr = r.value(S("AdresStr")).toString();
        v.Oprid = r.value(S("Oprid")).toInt();
        v.line = opr.mid(2, 2).toInt();
        v.column = opr.mid(4, 3).toInt();
        v.width = opr.mid(7, 3).toInt();
        out << v;
    }
    return out;
}

QList<MessageVariablePlace> MessageStore::places() const
{
    QList<MessageVariablePlace> out;
    for (const MessageVariableRow& v : variables())
        out << MessageVariablePlace{v.number, v.line, v.column, v.width};
    return out;
}

int MessageStore::variableCount() const { return int(variables().size()); }

std::optional<MessageVariableRow> MessageStore::variable(int number) const
{
    for (const MessageVariableRow& v : variables())
        if (v.number == number)
            return v;
    return std::nullopt;
}

// The rows carry no kind of their own, so the variable's row decides which members are filled.
// Members without a row keep their defaults, such as code "01000".
MessageVariableFormat MessageStore::format(int number) const
{
    MessageVariableFormat f;
    const std::optional<MessageVariableRow> v = variable(number);
    db::Query q(dm_.D1, S("SELECT USED, OPRID, DESCRIPTION FROM OPRDESCLISTE WHERE OPR = '' AND ADRES = 99998 "
                          "AND OPRTIPID = ? AND CPUMODEL = ? ORDER BY rowid"));
    q.open({KId_, QString::number(5000 + number)});
    QMap<int, QString> entries;
    for (const db::Row& r : q.rows()) {
        const QString text = r.value(S("DESCRIPTION")).toString();
        const int used = r.value(S("USED")).toInt();
        // Without a variable row the format is read as bit text. USED 1 marks the text for 1, any
        // other value the text for 0, matching what saveVariable() writes.
        if (!v || v->kind == 0)
            (used == 1 ? f.on : f.off) = text;
        else if (v->kind == 1)
            f.code = text;
        else
            entries.insert(r.value(S("OPRID")).toInt(), text);
    }
    // lastKey() must not be called on an empty map. Entries are placed by their OPRID, so a
    // missing number becomes an empty text and later entries keep their position: rows 1 and 3
    // give three entries, the second one empty.
    if (!entries.isEmpty())
        for (int i = 1; i <= entries.lastKey(); ++i)
            f.entries << entries.value(i);
    return f;
}

// Takes the map in the form MessageTable::variablePositions() returns it, each number with its
// line and column. The place is held in both tables, so both are updated together.
void MessageStore::updatePositions(const QMap<int, std::pair<int, int>>& positions)
{
    bool changed = false;
    db::Transaction tx(dm_.D1);
    for (const MessageVariableRow& v : variables()) {
        const auto it = positions.constFind(v.number);
        // A variable missing from the map keeps its stored place, and an unmoved one is not
        // rewritten, so a call that moves nothing leaves the modified flag alone.
        if (it == positions.constEnd() || (it->first == v.line && it->second == v.column))
            continue;
        dm_.D1.exec(S("UPDATE KontakParList SET Opr = ? WHERE KeyKontId = 99999 AND Adres = ? AND KPageNo = ?"),
                    {oprText(v.area, it->first, it->second, v.width), KId_, 5000 + v.number});
        dm_.D1.exec(S("UPDATE OPRDESCLISTE SET MODULIDSRT = ? WHERE OPR = '' AND ADRES = 99998 AND OPRTIPID = ? "
                      "AND CPUMODEL = ?"),
                    {place(it->first, it->second, v.width), KId_, QString::number(5000 + v.number)});
        changed = true;
    }
    tx.commit();
    if (changed)
        dm_.state().projectModified = true;
}

// An unknown number returns an empty map and writes nothing. The returned map lets a caller
// translate variable numbers it still holds.
QMap<int, int> MessageStore::deleteVariable(int number)
{
    QMap<int, int> renumbered;
    // Read before the delete, since the area and address are still needed for the usage counter
    // afterwards.
    const std::optional<MessageVariableRow> gone = variable(number);
    if (!gone)
        return renumbered;
    db::Transaction tx(dm_.D1);
    dm_.D1.exec(S("DELETE FROM KontakParList WHERE KeyKontId = 99999 AND Adres = ? AND KPageNo = ?"), {KId_, 5000 + number});
    dm_.D1.exec(S("DELETE FROM OPRDESCLISTE WHERE OPR = '' AND ADRES = 99998 AND OPRTIPID = ? AND CPUMODEL = ?"),
                {KId_, QString::number(5000 + number)});
    dm_.usedset(gone->area, gone->AdresStr, 0);
    int n = 0;
    // The list is read after the delete and is a copy, so the updates do not disturb the loop.
    // Going upwards lets each variable move into a number that has just become free: deleting 2
    // from 1, 2, 3 maps 1 to 1 and 3 to 2, and KPageNo 5003 becomes 5002. The format rows follow
    // through CPUMODEL; otherwise they would stay with the old number.
    for (const MessageVariableRow& v : variables()) {
        ++n;
        renumbered.insert(v.number, n);
        if (v.number == n)
            continue;
        dm_.D1.exec(S("UPDATE KontakParList SET KPageNo = ? WHERE KeyKontId = 99999 AND Adres = ? AND KPageNo = ?"),
                    {5000 + n, KId_, 5000 + v.number});
        dm_.D1.exec(S("UPDATE OPRDESCLISTE SET CPUMODEL = ? WHERE OPR = '' AND ADRES = 99998 AND OPRTIPID = ? "
                      "AND CPUMODEL = ?"),
                    {QString::number(5000 + n), KId_, QString::number(5000 + v.number)});
    }
    tx.commit();
    dm_.state().projectModified = true;
    return renumbered;
}

int MessageStore::refusal(int kind, const TOprData& operand, const MessageVariableFormat& f)
{
    const core::OperandArea* area = core::operandArea(operand.Opr);
    const QStringList allowed = messageVariableOps(kind).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const std::optional<QString> address = core::plainDecimalAddress(operand.AdresStr);
    // The order matters: area is tested before typeId is read, and address before it is
    // dereferenced.
    if (!area || area->typeId != operand.Oprid || !allowed.contains(operand.Opr) || !address ||
        !core::addressInRange(operand.Opr, *address))
        return core::TXT(3162).id;
    // Width 0 arises from two empty bit texts, a list with no or only empty entries, or a number
    // code that is too short. Such a variable would cover no cell of the table.
    if (widthOf(kind, f) < 1)
        return core::TXT(3163).id;
    return 0;
}

int MessageStore::widthOf(int kind, const MessageVariableFormat& f)
{
    switch (kind) {
    case 0: return bitTextWidth(f.off, f.on);
    case 1: return numberWidth(f.code);
    default: return textListWidth(f.entries);
    }
}

// Saves a new or an existing variable under the given number. Nothing is validated here and the
// place is written as passed.
int MessageStore::saveVariable(int number, int kind, const TOprData& operand, int line, int column,
                               const MessageVariableFormat& f)
{
    const int width = widthOf(kind, f);
    const QString cpumodel = QString::number(5000 + number);
    const QString where = place(line, column, width);
    // Fetched before any write: it decides between update and insert below and holds the previous
    // operand for the usage counter.
    const std::optional<MessageVariableRow> before = variable(number);
    db::Transaction tx(dm_.D1);
    // Format rows are replaced rather than updated, because a change of kind or list length
    // changes how many there are.
    dm_.D1.exec(S("DELETE FROM OPRDESCLISTE WHERE OPR = '' AND ADRES = 99998 AND OPRTIPID = ? AND CPUMODEL = ?"),
                {KId_, cpumodel});
    // used tells the two bit texts apart and oprid is the list position from 1; format() reads the
    // rows back by these two values.
    auto formatRow = [&](int used, int oprid, const QString& text) {
        dm_.D1.insert(S("OPRDESCLISTE"),
                      {S("OPR"), S("ADRES"), S("OPRTIPID"), S("CPUMODEL"), S("MODULIDSRT"), S("USED"), S("OPRID"), S("DESCRIPTION")},
                      {QString(S("")), kMessageFormatAdres, KId_, cpumodel, where, used, oprid, text.left(kInstructionTextLength)});
    };
    if (kind == 0) {
        formatRow(0, 0, f.off);
        formatRow(1, 0, f.on);
    } else if (kind == 1) {
        formatRow(0, 0, f.code);
    } else {
        for (int i = 0; i < f.entries.size(); ++i)
            formatRow(0, i + 1, f.entries[i]);
    }
    const QString opr = oprText(operand.Opr, line, column, width);
    if (before)
        dm_.D1.exec(S("UPDATE KontakParList SET KeyprmtId = ?, Opr = ?, AdresStr = ?, Oprid = ? "
                      "WHERE KeyKontId = 99999 AND Adres = ? AND KPageNo = ?"),
                    {kind, opr, operand.AdresStr, operand.Oprid, KId_, 5000 + number});
    else
        dm_.D1.insert(S("KontakParList"), {S("KeyKontId"), S("KeyprmtId"), S("Opr"), S("AdresStr"), S("Adres"), S("Oprid"), S("KPageNo")},
                      {99999, kind, opr, operand.AdresStr, KId_, operand.Oprid, 5000 + number});
    // A new variable has no previous operand to release. For an existing one both calls are made
    // even if the operand is unchanged.
    if (before)
        dm_.usedset(before->area, before->AdresStr, 0);
    dm_.usedset(operand.Opr, operand.AdresStr, 1);
    tx.commit();
    dm_.state().projectModified = true;
    return width;
}

} // namespace ladder
