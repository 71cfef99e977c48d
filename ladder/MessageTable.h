#pragma once
// The serial message instruction's table (kind 80): the grid of character cells the editor
// shows, one row per message line, and the rules of typing, deleting, copying and laying out
// lines and columns. A cell holds nothing, one character, two upper-case hexadecimal digits
// for a control character (codes 1 to 31), or a variable cell "NN  _" (variable NN): a
// variable covers `width` consecutive cells of its line. Lines and columns count from 1.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ladder {

inline constexpr int kMessageMaxLines = 99;
inline constexpr int kMessageMaxColumns = 250;
inline constexpr int kMessageMaxVariables = 99;
inline constexpr int kMessageCopyCells = 257;

// Where a variable stands.
struct MessageVariablePlace {
    int number = 0;
    int line = 0;
    int column = 0;
    int width = 0;
};

class MessageTable {
public:
    // "NN  _" for variable NN.
    static QString variableCell(int number);
    static bool isVariableCell(const QString& cell);
    static int variableNumber(const QString& cell); // 0 when it is none
    // The cell of a byte: 1..31 and the bytes code page 1254 has no character for (129,
    // 141..144, 157, 158) as two hexadecimal digits, 0 as an empty cell, others as their
    // code page 1254 character.
    static QString cellForCode(int code);
    // The character a cell is stored as: one character as it is, a longer cell as the byte of
    // its hexadecimal reading's low 8 bits (core::byteCharacter, so an unassigned byte is
    // sent as itself), a variable cell and an empty cell as a blank.
    static QChar storedCharacter(const QString& cell);

    // Lines as stored, laid out with `columns` columns; no line gives one empty line of 10.
    void load(const QStringList& lines, int columns);
    QStringList storedLines() const;

    int lineCount() const { return int(cells_.size()); }
    int columnCount() const { return columns_; }
    QString cell(int line, int column) const;
    void setCell(int line, int column, const QString& text);

    // Draws the variables over the cells (nola), after emptying every variable cell.
    void drawVariables(const QList<MessageVariablePlace>& variables);
    // Each variable's first cell, scanning lines from the top and cells from the left
    // (DegiskenUpdateEt reads the positions from here).
    QMap<int, std::pair<int, int>> variablePositions() const;
    // The first column of variable `number` on `line`; 0 when it is not there.
    int Startver(int number, int line) const;

    // ---- The current cell and typing --------------------------------------------------
    int line = 1;
    int column = 1;
    bool overwrite = false; // the editor's own overwrite mode, toggled by Insert
    // A character key. False: refused (a variable cell, or no code page 1254 character).
    bool type(QChar c);
    // Backspace and Delete: the variable to delete when the current cell is a variable cell.
    std::optional<int> backspace();
    std::optional<int> deleteKey();
    // The special character dialog's value: 1..255 written into the current cell.
    bool setSpecial(int code);

    // ---- Tool buttons -------------------------------------------------------------------
    void copy(int leftColumn, int count);
    void paste();
    void clear(int leftColumn, int count);
    const QStringList& copyBuffer() const { return copy_; }
    bool insertLine();     // below the current one; false at the limit
    bool deleteLine();     // false when only one line is left
    bool addColumn();      // false at the limit
    bool removeColumn();   // false while a variable reaches the last column

private:
    void removeAt(int line, int column); // shifts the rest of the line left

    QList<QStringList> cells_;
    int columns_ = 10;
    QStringList copy_;
};

// The width of a variable from its format.
int bitTextWidth(const QString& off, const QString& on);
int textListWidth(const QStringList& entries);
// code: format, digits before, digits after, fill, sign ("0" +/-, "1" - only, "2" none).
int numberWidth(const QString& code);

} // namespace ladder
