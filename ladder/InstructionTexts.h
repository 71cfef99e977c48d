#pragma once
// The stored texts of the e-mail, C macro and serial message instructions: rows of
// OPRDESCLISTE with OPR '' (never NULL), ADRES 99999 and OPRTIPID the element's KId, the role
// or line number in USED. Editors store lines with CR LF; the build reads the rows as they
// stand.

#include "core/ProjectSchema.h"

#include <QList>
#include <QString>

namespace core { class TDM1; }

namespace ladder {

class TSCDKontak;

inline constexpr int kInstructionTextAdres = core::schema::kTextRowAdres;
inline constexpr int kMessageFormatAdres = core::schema::kFormatRowAdres;
// What every text field of these instructions holds at most.
inline constexpr int kInstructionTextLength = 250;

// An editor's text as stored: every line followed by CR LF (an empty text has no line).
QString toStoredText(const QString& editorText);
// A stored text for an editor: CR LF as line breaks, one trailing CR LF dropped.
QString fromStoredText(const QString& stored);

// The element's text rows.
class InstructionTextRows {
public:
    InstructionTextRows(core::TDM1& dm, int KId) : dm_(dm), KId_(KId) {}
    int count() const;
    // The first row with that USED; empty when there is none.
    QString text(int used) const;
    // The first row of the element in storage order.
    QString firstText() const;
    // Creates one empty row for each of `used` when the element has no row at all; true when
    // it did.
    bool createWhenMissing(const QList<int>& used);
    // Writes the first row with that USED (appends one when there is none).
    void setText(int used, const QString& text);

private:
    core::TDM1& dm_;
    int KId_;
};

// Every box of an older project's e-mail or C macro element becomes the placeholder operand
// (MI 1023, type id 7, no areas, no caption), stored with DBParUpdate; counters stay.
void forcePlaceholderBoxes(core::TDM1& dm, TSCDKontak& element);

} // namespace ladder
