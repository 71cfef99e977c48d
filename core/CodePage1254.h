#pragma once
// The Turkish single-byte code page 1254, in which the controller's serial messages travel:
// the characters a message cell can hold and the byte each one is sent as.

#include <QChar>

#include <optional>

namespace core {

// The byte of a character: 0 to 127 as themselves, the code page's letters and signs from
// 128 to 255; nullopt for a character the code page does not have.
std::optional<unsigned char> toCp1254(QChar c);
// The character of a byte; U+FFFD for the seven bytes the code page leaves unassigned.
QChar fromCp1254(unsigned char b);

} // namespace core
