#pragma once
// The operand areas of the controller: code, type id, the highest address that may be
// entered and where the area lies in the controller's memory. One table for everything that
// checks an operand (the operand entry dialog, paste, the generator) and everything that
// reads or writes live values (the command channel, the web service, the simulator), so they
// never disagree.
//
// Addresses are kept as plain decimal text ("10", never "010"): the generated C reads the
// text as it stands, and a leading zero would make it octal.

#include <QString>

#include <array>
#include <optional>

namespace core {

// How an element's bytes in controller memory are read (all little-endian).
enum class AreaValueType { Int32, Float32, Byte, UInt16 };

struct OperandArea {
    const char* code;   // "MI", "MF", ...
    int typeId;         // KontakParList.Oprid, OPRDESCLISTE.OPRTIPID, oprliste.KEYID
    int highest;        // the highest address
    const char* webName; // the area's name in the remote web service ("TST", "TCNT"); "" for none
    int base;           // byte address of element 0 in controller memory
    int size;           // bytes per element
    AreaValueType valueType;
};

inline constexpr std::array<OperandArea, 11> kOperandAreas{{
    {"MI", 1, 1023, "MI", 0x0000, 4, AreaValueType::Int32},
    {"MF", 2, 1023, "MF", 0x1000, 4, AreaValueType::Float32},
    {"QP", 3, 1023, "QP", 0x2680, 1, AreaValueType::Byte},
    {"IP", 4, 1023, "IP", 0x2A80, 1, AreaValueType::Byte},
    {"MB", 5, 1023, "MB", 0x2000, 1, AreaValueType::Byte},
    {"SB", 6, 127, "SB", 0x2E80, 1, AreaValueType::Byte},
    {"TM", 7, 127, "TST", 0x2400, 1, AreaValueType::Byte},
    {"TV", 8, 127, "TCNT", 0x2480, 4, AreaValueType::Int32},
    {"SI", 9, 255, "SI", 0x2F00, 4, AreaValueType::Int32},
    {"CN", 10, 127, "CN", 0x3300, 1, AreaValueType::Byte},
    {"MW", 11, 511, "MW", 0x4200, 2, AreaValueType::UInt16},
}};

// Area 12: a byte area that can only be written over the command channel. It is kept apart
// from the table above, so no operand check and no reader ever accepts it.
inline constexpr OperandArea kWriteOnlyArea{"", 12, 0, "", 0x4620, 1, AreaValueType::Byte};

// Oprid of a constant parameter: no area, never read, shows no live value.
inline constexpr int kConstantOprid = 999;

// The area with that type id (1 to 11), or nullptr (12, 999 and anything else).
const OperandArea* operandAreaById(int typeId);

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
