#pragma once
// The operand areas of the controller: code, type id and the highest address that may be
// entered. One table for everything that checks an operand (the operand entry dialog, paste,
// the generator), so they never disagree.
//
// Addresses are kept as plain decimal text ("10", never "010"): the generated C reads the
// text as it stands, and a leading zero would make it octal.

#include <QString>

#include <array>
#include <optional>

namespace core {

struct OperandArea {
    const char* code;   // "MI", "MF", ...
    int typeId;         // KontakParList.Oprid, OPRDESCLISTE.OPRTIPID, oprliste.KEYID
    int highest;        // the highest address
};

inline constexpr std::array<OperandArea, 11> kOperandAreas{{
    {"MI", 1, 1023},
    {"MF", 2, 1023},
    {"QP", 3, 1023},
    {"IP", 4, 1023},
    {"MB", 5, 1023},
    {"SB", 6, 127},
    {"TM", 7, 127},
    {"TV", 8, 127},
    {"SI", 9, 255},
    {"CN", 10, 127},
    {"MW", 11, 511},
}};

// The area of a code (exact, upper case), or nullptr.
const OperandArea* operandArea(const QString& code);

// A whole decimal number of digits only ("007" reads as 7), as plain decimal text ("7");
// nullopt for anything else (signs, blanks, other characters, a number too large for int).
std::optional<QString> plainDecimalAddress(const QString& text);

// A constant of the form -?digits[.digits], with the leading zeros of its whole part
// dropped ("010" -> "10", "-007.50" -> "-7.50"); nullopt for anything else ("1e3", "inf",
// " 5 ", "5.", "2,5").
std::optional<QString> plainConstant(const QString& text);

// The values an operand of the area holds in the controller program, by the C type of its
// array: bits (QP, IP, MB, SB, TM, CN) 0 to 1, MW 0 to 65535, MI, SI and TV 32-bit signed;
// MF is single precision (`real`, the whole-number range then does not apply). nullopt for
// an area that is not in the table.
struct ValueRange {
    qint64 lowest = 0;
    qint64 highest = 0;
    bool real = false;
};
std::optional<ValueRange> valueRange(const QString& area);

// Whether a plain constant (plainConstant's form) fits an operand of the area: a whole
// number within the range for integer and bit areas, a finite single-precision value for MF.
bool constantFits(const QString& area, const QString& plain);

// A power-on value in the form the generated program takes, or nullopt when the text is no
// value of the area. Blanks around the text are dropped, then: MF a number with "." as
// decimal point (".5" and "5." read as 0.5 and 5) that is finite in single precision,
// written in plainConstant's form; MI, SI and MW a whole number within the area's range;
// QP, MB and SB 0 or 1; IP (its input filter) a whole number from 0 up. TM, TV and CN have
// no power-on value. An empty text is none of these: callers treat it as "no value".
std::optional<QString> plainPowerOnValue(const QString& area, const QString& text);

// Whether an address text is a valid address of the area: plain decimal digits from 0 up to
// the area's highest address. Areas that are not in the table pass any whole number.
bool addressInRange(const QString& area, const QString& address);

} // namespace core
