// The dispatch to the instruction kinds of the serial ports, Modbus, pulse outputs, clock,
// encoder, data blocks, conversions and procedures, and the checks they share.

#include "compiler/ElementCodeGenerator.h"

#include "core/OperandAreas.h"

#include <algorithm>

namespace compiler {

// Tells the caller by nullopt that the kind is not handled here; otherwise the result of the
// chosen handler is passed on. The kinds are listed twice: the first switch decides membership,
// the second picks the handler. A new kind missing from the first list never reaches its handler.
std::optional<bool> ElementCodeGenerator::compileInstruction(int KId, int kind, int mode, const QList<Operand>& P,
                                                              tkosulsonuc& r)
{
    switch (kind) {
    case 34: case 35: case 39: case 40: case 41: case 42: case 45: case 55: case 56: case 57:
    case 58: case 59: case 60: case 61: case 64: case 65: case 66: case 74: case 76: case 81: case 100:
    case 62: case 63: case 78:
    case 71: case 72: case 75: case 79: case 80:
    case 82: case 83: case 93: case 94:
    case 69: case 86: case 87: case 88: case 89: case 90: case 91: case 92: case 95: case 96: case 97: case 98: case 99:
        break;
    default:
        return std::nullopt;
    }
    // Every one of them is an output that stands as true inside an expression; everything
    // else happens when it is the output.
    r.condition = QStringLiteral(" 1 ");
    // As a condition the element ends here, before its parameters are checked or any running
    // number is taken.
    if (mode != 1)
        return true;
    switch (kind) {
    case 71: case 72: case 75: case 79: case 80:
        return compileTextKind(KId, kind, P, r);
    case 62: case 63: case 78:
        return compileProcedureKind(KId, kind, P, r);
    case 82: case 83: case 93: case 94:
        return compilePulseKind(KId, kind, P, r);
    case 69: case 86: case 87: case 88: case 89: case 90: case 91: case 92: case 95: case 96: case 97: case 98: case 99:
        return compileCounterKind(KId, kind, P, r);
    case 58: case 59: case 60: case 61: case 64: case 65: case 66: case 74: case 76: case 81: case 100:
        return compileDataKind(KId, kind, P, r);
    // Takes the listed kinds not named above, such as 34 or 55, so a kind added only to the first
    // switch lands here too.
    default:
        return compileSerialKind(KId, kind, P, r);
    }
}

// Must come before any access to P by position, because the handlers index the list without a
// bounds check.
bool ElementCodeGenerator::needParameters(int KId, const QList<Operand>& P, int count)
{
    if (P.size() >= count)
        return true;
    error(2, KId, core::TXT(604));
    return false;
}

// For boxes the generated C assigns to or takes the address of, where a constant could not stand.
bool ElementCodeGenerator::needOperand(int KId, const Operand& o)
{
    if (!o.constant)
        return true;
    error(2, KId, core::TXT(604));
    return false;
}

std::optional<int> ElementCodeGenerator::constantInteger(int KId, const Operand& o)
{
    if (!o.constant) {
        error(2, KId, core::TXT(3112));
        return std::nullopt;
    }
    if (!needInteger(KId, o))
        return std::nullopt;
    bool ok = false;
    // A whole number too large for int, such as 3000000000, fails here and is reported instead of
    // wrapping.
    const int v = o.address.toInt(&ok, 10);
    if (!ok) {
        error(2, KId, core::TXT(3112));
        return std::nullopt;
    }
    return v;
}

bool ElementCodeGenerator::blockInsideArea(int KId, const Operand& first, int count)
{
    if (count < 1) {
        error(2, KId, core::TXT(604));
        return false;
    }
    return blockEndInsideArea(KId, first, 0, count);
}

qint64 ElementCodeGenerator::areaHighest(const Operand& o)
{
    const core::OperandArea* a = core::operandArea(o.area);
    return a ? a->highest : 0;
}

qint64 ElementCodeGenerator::roomFrom(const Operand& first)
{
    if (first.constant || !core::operandArea(first.area))
        return 0;
    return std::max<qint64>(0, areaHighest(first) - first.address.toLongLong() + 1);
}

bool ElementCodeGenerator::blockEndInsideArea(int KId, const Operand& first, qint64 offset, qint64 count)
{
    if (count < 1)
        return true;
    const qint64 start = first.address.toLongLong() + offset;
    if (first.constant || !core::operandArea(first.area) || start < 0 || start + count - 1 > areaHighest(first)) {
        error(2, KId, core::TXT(604));
        return false;
    }
    return true;
}

QString ElementCodeGenerator::boundedCount(const QString& count, qint64 room)
{
    const QString c = QLatin1Char('(') + count + QLatin1Char(')'), n = QString::number(room);
    return QStringLiteral("(") + c + QStringLiteral(" < 0 ? 0 : ") + c + QStringLiteral(" > ") + n
           + QStringLiteral(" ? ") + n + QStringLiteral(" : ") + c + QStringLiteral(")");
}

void ElementCodeGenerator::noFamilyCode(int KId) { error(2, KId, core::TXT(3110)); }

} // namespace compiler
