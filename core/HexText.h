#pragma once
// Hexadecimal text as the controller and the serial message editor write it.

#include <QString>

namespace core {

// `hextointd`: the text upper-cased; each character 0-9 or A-F at position i (from 1) of a
// text of length L adds its digit times 16^(L - i); any other character adds nothing but
// keeps its place ("1A" and "0x1A" both give 26, "" gives 0). Digits past the 64th bit wrap.
quint64 hextointd(const QString& text);

} // namespace core
