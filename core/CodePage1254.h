#pragma once
// The Turkish single-byte code page 1254, in which the controller's serial messages travel:
// the characters a message cell can hold and the byte each one is sent as.

#include <QByteArray>
#include <QChar>
#include <QString>

#include <optional>

namespace core {

// The byte of a character: 0 to 127 as themselves, the code page's letters and signs from
// 128 to 255, and the control characters U+0081, U+008D to U+0090, U+009D and U+009E as the
// seven bytes the code page leaves unassigned (the form byteCharacter keeps them in);
// nullopt for a character the code page does not have.
std::optional<unsigned char> toCp1254(QChar c);
// The character of a byte; U+FFFD for the seven bytes the code page leaves unassigned.
QChar fromCp1254(unsigned char b);
// The character that keeps a byte in a text: fromCp1254's, except that an unassigned byte
// stays the control character of its own value, so toCp1254 gives the byte back.
QChar byteCharacter(unsigned char b);
// Whether the character stands for one of the unassigned bytes (byteCharacter's form).
bool isUnassignedByte(QChar c);

// A text as code page 1254 bytes, a character the code page lacks as "?".
QByteArray toCp1254(const QString& text);
// Code page 1254 bytes as text (fromCp1254 of each byte).
QString fromCp1254(const QByteArray& bytes);

} // namespace core
