#pragma once
// Message texts of the e-mail and serial message instructions as C: the printf format of an
// e-mail message with its operand references, and text written into C string literals.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace compiler {

// The result of MesajFormatla.
struct FormattedMessage {
    QString format;          // the printf format: each reference "%d", every literal "%" as "%%"
    QStringList arguments;   // the C expression of each reference, in order
    int error = 0;           // 0, or the text id of the last fault found (560 to 564, 893)
};

// The message areas a reference may name: MI, MF, QP, IP, MB, SB, TM, TV, SI and MW, with the
// highest index of the operand area table. A reference "AA[n]" (the area's two letters right
// before the "[", which is never the text's first character) becomes "%d" and the argument
// of the area's C array (TM and TV read Tst and Tcnt), n written in decimal.
// Faults: 564 no "]", 563 a "[" inside the brackets, 562 not a whole number, 561 not a
// message area, 893 an MF reference (still formatted), 560 above the area's highest index.
FormattedMessage MesajFormatla(const QString& text);

// Bytes as the inside of a C string literal: printable ASCII as it stands, every other byte
// and '"', '\\' and '?' as a three-digit octal escape.
QString cStringBody(const QByteArray& bytes);

} // namespace compiler
