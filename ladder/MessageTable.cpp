/*
 * Keeps the message as rows of text cells and carries out the editing steps at the current line
 * and column. load() builds the grid from stored text, in which variables are only blanks, so
 * drawVariables() has to follow to mark their cells. After edits that shift cells,
 * variablePositions() reads the new places back from the grid, and storedLines() turns the cells
 * into text again. Each row holds exactly columns_ cells, which the editing methods preserve and
 * the indexing relies on.
 */
#include "ladder/MessageTable.h"

#include "core/CodePage1254.h"
#include "core/HexText.h"

#include <QRegularExpression>

namespace ladder {

QString MessageTable::variableCell(int number)
{
    return QStringLiteral("%1  _").arg(number, 2, 10, QLatin1Char('0'));
}

bool MessageTable::isVariableCell(const QString& cell) { return variableNumber(cell) > 0; }

// The pattern requires exactly two digits, two blanks and an underscore: "07  _" is variable 7. A
// cell "00  _" yields 0 and so does not count as a variable.
int MessageTable::variableNumber(const QString& cell)
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{2})  _$"));
    const QRegularExpressionMatch m = re.match(cell);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString MessageTable::cellForCode(int code)
{
    if (code <= 0 || code > 255)
        return {};
    // Two digits keep such a cell distinct from a one-character cell, which storedCharacter()
    // tells apart by length: code 9 becomes "09", code 129 becomes "81".
    if (code < 32 || core::isUnassignedByte(QChar(char16_t(code))))
        return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    return QString(core::fromCp1254(static_cast<unsigned char>(code)));
}

QChar MessageTable::storedCharacter(const QString& cell)
{
    // Variable cells are tested before the length, as their five characters would otherwise be
    // read as hexadecimal.
    if (cell.isEmpty() || isVariableCell(cell))
        return QLatin1Char(' ');
    if (cell.size() == 1)
        return cell[0];
    const int code = int(core::hextointd(cell) & 0xFF);
    return code == 0 ? QLatin1Char(' ') : core::byteCharacter(static_cast<unsigned char>(code));
}

void MessageTable::load(const QStringList& lines, int columns)
{
    cells_.clear();
    // With no lines the columns argument is ignored and the width is 10; otherwise it is held
    // within 1 to kMessageMaxColumns. Shorter lines are filled up with empty cells, longer ones
    // lose the characters past the last column.
    columns_ = lines.isEmpty() ? 10 : std::clamp(columns, 1, kMessageMaxColumns);
    for (const QString& text : lines) {
        QStringList row;
        for (int k = 0; k < columns_; ++k) {
            if (k >= text.size()) {
                row << QString();
                continue;
            }
            const QChar c = text[k];
            row << (c.unicode() < 32 || core::isUnassignedByte(c) ? cellForCode(c.unicode()) : QString(c));
        }
        cells_ << row;
        if (cells_.size() >= kMessageMaxLines)
            break;
    }
    if (cells_.isEmpty()) {
        cells_ << QStringList();
        for (int k = 0; k < columns_; ++k)
            cells_.last() << QString();
    }
    line = 1;
    column = 1;
}

// Each cell gives one character, so a stored line is always columns_ long, with trailing blanks
// for empty cells.
QStringList MessageTable::storedLines() const
{
    QStringList out;
    for (const QStringList& row : cells_) {
        QString text;
        for (const QString& c : row)
            text += storedCharacter(c);
        out << text;
    }
    return out;
}

// Outside the grid the result is an empty text, which counts as no variable, so callers can test a
// cell without checking the range first.
QString MessageTable::cell(int l, int c) const
{
    if (l < 1 || l > lineCount() || c < 1 || c > columns_)
        return {};
    return cells_[l - 1][c - 1];
}

void MessageTable::setCell(int l, int c, const QString& text)
{
    if (l >= 1 && l <= lineCount() && c >= 1 && c <= columns_)
        cells_[l - 1][c - 1] = text;
}

void MessageTable::drawVariables(const QList<MessageVariablePlace>& variables)
{
    for (QStringList& row : cells_)
        for (QString& c : row)
            if (isVariableCell(c))
                c.clear();
    // Width 3 at column 5 marks columns 5, 6 and 7. Cells beyond the grid are dropped by
    // setCell(), and where variables overlap the later one in the list wins.
    for (const MessageVariablePlace& v : variables)
        for (int k = 0; k < v.width; ++k)
            setCell(v.line, v.column + k, variableCell(v.number));
}

QMap<int, std::pair<int, int>> MessageTable::variablePositions() const
{
    QMap<int, std::pair<int, int>> out;
    for (int l = 1; l <= lineCount(); ++l)
        for (int c = 1; c <= columns_; ++c) {
            const int n = variableNumber(cell(l, c));
            // Only the first cell met counts, so the other cells of the same variable do not move
            // its position. A variable with no cell left is absent from the map.
            if (n > 0 && !out.contains(n))
                out.insert(n, {l, c});
        }
    return out;
}

int MessageTable::Startver(int number, int l) const
{
    for (int c = 1; c <= columns_; ++c)
        if (variableNumber(cell(l, c)) == number)
            return c;
    return 0;
}

void MessageTable::removeAt(int l, int c)
{
    if (l < 1 || l > lineCount() || c < 1 || c > columns_)
        return;
    QStringList& row = cells_[l - 1];
    row.removeAt(c - 1);
    // The added empty cell restores the row length after the shift.
    row << QString();
}

bool MessageTable::type(QChar ch)
{
    if (isVariableCell(cell(line, column)) || !core::toCp1254(ch) || ch.unicode() < 32 || core::isUnassignedByte(ch))
        return false;
    const bool lastIsVariable = isVariableCell(cell(line, columns_));
    // Inserting pushes the last cell out of the row. If that is a variable cell, the variable
    // would lose part of its width, so the character replaces the current cell instead. Otherwise
    // typing X at column 2 of A, B, C gives A, X, B and moves to column 3. Variables to the right
    // move along whole, since the current cell is never inside one.
    if (!overwrite && !lastIsVariable && column < 254) {
        QStringList& row = cells_[line - 1];
        row.insert(column - 1, QString());
        row.removeLast();
    }
    setCell(line, column, QString(ch));
    if (column < columns_)
        ++column;
    return true;
}

// On a variable cell nothing changes here; the number goes back to the caller, who deletes the
// variable as a whole. Otherwise the current cell is removed, the rest moves left and the column
// steps back, stopping at 1.
std::optional<int> MessageTable::backspace()
{
    if (const int n = variableNumber(cell(line, column)))
        return n;
    removeAt(line, column);
    if (column > 1)
        --column;
    return std::nullopt;
}

std::optional<int> MessageTable::deleteKey()
{
    if (const int n = variableNumber(cell(line, column)))
        return n;
    removeAt(line, column);
    return std::nullopt;
}

// Replaces the current cell in either mode, without shifting the row or moving on.
bool MessageTable::setSpecial(int code)
{
    if (code < 1 || code > 255 || isVariableCell(cell(line, column)))
        return false;
    setCell(line, column, cellForCode(code));
    return true;
}

void MessageTable::copy(int left, int count)
{
    copy_.clear();
    count = std::min(count, kMessageCopyCells);
    // Cells are copied as cell text, so a control character keeps its two-digit form. The copy
    // ends at the last column.
    for (int k = 0; k < count && left + k <= columns_; ++k)
        copy_ << cell(line, left + k);
}

// Overwrites from the current column without shifting; what would pass the last column is left
// out.
void MessageTable::paste()
{
    for (int k = 0; k < copy_.size() && column + k <= columns_; ++k)
        setCell(line, column + k, copy_[k]);
}

void MessageTable::clear(int left, int count)
{
    for (int k = 0; k < count; ++k)
        setCell(line, left + k, QString());
}

bool MessageTable::insertLine()
{
    if (lineCount() >= kMessageMaxLines)
        return false;
    QStringList row;
    for (int k = 0; k < columns_; ++k)
        row << QString();
    // line counts from 1, so as an index from 0 it points just below the current row. The current
    // line stays where it is.
    cells_.insert(line, row);
    return true;
}

bool MessageTable::deleteLine()
{
    if (lineCount() <= 1)
        return false;
    cells_.removeAt(line - 1);
    // After deleting the last row the current line would lie outside the grid.
    line = std::min(line, lineCount());
    return true;
}

bool MessageTable::addColumn()
{
    if (columns_ >= kMessageMaxColumns)
        return false;
    ++columns_;
    for (QStringList& row : cells_)
        row << QString();
    return true;
}

bool MessageTable::removeColumn()
{
    if (columns_ <= 1)
        return false;
    // All rows are checked before any is shortened, so a refusal leaves the table as it was.
    // Ordinary characters in the last column are lost.
    for (const QStringList& row : cells_)
        if (isVariableCell(row.last()))
            return false;
    --columns_;
    for (QStringList& row : cells_)
        row.removeLast();
    column = std::min(column, columns_);
    return true;
}

int bitTextWidth(const QString& off, const QString& on) { return int(std::max(off.size(), on.size())); }

int textListWidth(const QStringList& entries)
{
    int w = 0;
    for (const QString& e : entries)
        w = std::max(w, int(e.size()));
    return w;
}

// Adds the digits before the point, the digits after it plus one cell for the point, and one cell
// for a sign unless the sign digit is 2. "03200" gives 3 + 3 + 1 = 7, the default "01000" gives 1
// + 0 + 1 = 2. A code under five characters gives 0, which refusal() rejects.
int numberWidth(const QString& code)
{
    if (code.size() < 5)
        return 0;
    const int before = code[1].digitValue(), after = code[2].digitValue();
    // digitValue() is -1 for a character that is no digit; both terms then count as 0.
    return std::max(before, 0) + (after > 0 ? after + 1 : 0) + (code[4] != QLatin1Char('2') ? 1 : 0);
}

} // namespace ladder
