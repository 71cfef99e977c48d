// The code of the data block and conversion instructions: counter reset (58), block set and
// clear (59, 60), absolute value (61), sort (64), two words to a float and back (65, 66),
// search (74), seconds split (76), words to bits (81) and the average filter (100). They
// are plain C on the operands and are written for every revision, the simulator included,
// except the average filter, which only the newer family and the simulator have.

#include "compiler/ElementCodeGenerator.h"

#include <algorithm>

namespace compiler {

namespace {

// Reads the literal as UTF-8, which the non-ASCII message of kind 100 needs.
QString S(const char* text) { return QString::fromUtf8(text); }
QString N(qint64 n) { return QString::number(n); }

} // namespace

bool ElementCodeGenerator::compileDataKind(int KId, int kind, const QList<Operand>& P, tkosulsonuc& r)
{
    auto op = [&](int n) { return P[n - 1].text; };
    auto adr = [&](int n) { return P[n - 1].address; };
    auto pre = [&](int n) { return P[n - 1].prefix; };
    auto suf = [&](int n) { return P[n - 1].suffix; };
    QStringList& th = r.thenLines;

    switch (kind) {
    case 58: {
        if (!needParameters(KId, P, 1) || !needOperand(KId, P[0]))
            return false;
        const QString counter = counterOperand(adr(1).toInt());
        if (counter.isEmpty()) {
            error(2, KId, core::TXT(507), S("CN[") + adr(1) + S("]->"));
            return true;
        }
        th << S("CN[") + adr(1) + S("]=0;") << counter + S("=0;");
        return true;
    }
    case 59:
    case 60: {
        if (!needParameters(KId, P, 2) || !needOperand(KId, P[1]))
            return false;
        const std::optional<int> count = constantInteger(KId, P[0]);
        if (!count)
            return true;
        if (*count <= 0) {
            error(2, KId, core::TXT(456), S("Fill Set[") + adr(2) + S("]->"));
            return true;
        }
        if (!blockInsideArea(KId, P[1], *count))
            return true;
        th << S("for (int l=0; l<") + adr(1) + S("; l++)") << S("{")
           << pre(2) + adr(2) + S("+l") + suf(2) + (kind == 59 ? S("=1; ") : S("=0;  ")) << S("}");
        return true;
    }
    case 61:
        if (!needParameters(KId, P, 2) || !needOperand(KId, P[0]))
            return false;
        // A negative constant stands in parentheses, so "-" before it never makes "--".
        th << op(1) + S("=(") + op(2) + S(">=0 ? ") + op(2) + S(" : -") + op(2) + S(");");
        return true;
    case 64: {
        if (!needParameters(KId, P, 3) || !needOperand(KId, P[2]))
            return false;
        const Operand& order = P[0];
        if (!order.constant || (order.address != QLatin1String("0") && order.address != QLatin1String("1"))) {
            error(2, KId, core::TXT(3109));
            return true;
        }
        // A constant count stays inside the area; a count from an operand is bounded there
        // at run time.
        if (P[1].constant) {
            if (!needInteger(KId, P[1]) || !blockEndInsideArea(KId, P[2], 0, P[1].address.toLongLong()))
                return true;
        }
        const QString count = P[1].constant ? op(2) : boundedCount(op(2), roomFrom(P[2]));
        const QString cmp = order.address == QLatin1String("0") ? S("((*a)>(*b))") : S("((*a)<(*b))");
        // The element types are the controller's: 16-bit words, 32-bit integers.
        if (pre(3) == QLatin1String("MW["))
            th << S("#define ushort_lt(a,b) ") + cmp << S("QSORT( unsigned short, &") + op(3) + S(", ") + count
                                                              + S(", ushort_lt );");
        else if (pre(3) == QLatin1String("MI["))
            th << S("#define lngint_lt(a,b) ") + cmp << S("QSORT( int32_t, &") + op(3) + S(", ") + count
                                                             + S(", lngint_lt );");
        return true;
    }
    case 65:
    case 66: {
        if (!needParameters(KId, P, 2) || !needOperand(KId, P[0]) || !needOperand(KId, P[1]))
            return false;
        // The words are the one named and the next one.
        const int words = kind == 65 ? 2 : 1;
        if (!blockInsideArea(KId, P[words - 1], 2))
            return true;
        const QString n = N(++instructions_.conversions);
        const QString next = [&] {
            const int w = words;
            return pre(w) + N(adr(w).toLongLong() + 1) + suf(w);
        }();
        th << S("   // convertstr;");
        if (kind == 65)
            th << S("unsigned short *MFS") + n + S("=(unsigned short*)&") + op(1) + S(";")
               << S("MFS") + n + S("[0] =") + op(2) + S(";") << S("MFS") + n + S("[1] =") + next + S(";");
        else
            th << S("unsigned short *MFS") + n + S("=(unsigned short*)&") + op(2) + S(";")
               << op(1) + S(" =MFS") + n + S("[0];") << next + S("=MFS") + n + S("[1];");
        th << S("    // convertstp;");
        return true;
    }
    case 74: {
        if (!needParameters(KId, P, 4) || !needOperand(KId, P[0]) || !needOperand(KId, P[3]))
            return false;
        // The search reads only inside the area.
        if (P[2].constant && (!needInteger(KId, P[2]) || !blockEndInsideArea(KId, P[3], 0, P[2].address.toLongLong())))
            return true;
        const QString bound = P[2].constant ? QString() : S(" && l<") + N(roomFrom(P[3]));
        th << S(" int l,snc;") << S(" snc=-1;") << S(" for (l =0; l<") + op(3) + bound + S("; l++)") << S("  {")
           << S("   if (") + pre(4) + adr(4) + S("+l") + suf(4) + S("==") + op(2) + S(")") << S("     {")
           << S("      snc=l;") << S("      break;") << S("     }") << S("   }") << op(1) + S("=snc;");
        return true;
    }
    case 76:
        if (!needParameters(KId, P, 5))
            return false;
        for (int n : {1, 2, 3, 4})
            if (!needOperand(KId, P[n - 1]))
                return false;
        th << S(" {") << S("  int kalan;") << S("  ") + op(4) + S(" =") + op(5) + S(" / 86400;")
           << S("  kalan = ") + op(5) + S(" - ") + op(4) + S(" * 86400;") << S("  ") + op(3) + S(" =kalan / 3600;")
           << S("  kalan = kalan - ") + op(3) + S(" * 3600;") << S("  ") + op(2) + S(" = kalan / 60;")
           << S("  kalan = kalan - ") + op(2) + S(" * 60;") << S("  ") + op(1) + S(" = kalan;") << S(" }");
        return true;
    case 81: {
        if (!needParameters(KId, P, 3))
            return false;
        // The bits and words are written as MB and MW whatever the boxes hold.
        if (P[1].constant || P[2].constant || pre(2) != QLatin1String("MB[") || pre(3) != QLatin1String("MW[")) {
            error(2, KId, core::TXT(604));
            return true;
        }
        if (P[0].constant) {
            const std::optional<int> count = constantInteger(KId, P[0]);
            if (!count || !blockInsideArea(KId, P[2], *count) || !blockInsideArea(KId, P[1], 16 * *count))
                return true;
        }
        // A count from an operand stops at the end of the words or of the bits.
        const QString bound =
            P[0].constant ? QString() : S(" && MWsay<") + N(std::min(roomFrom(P[2]), roomFrom(P[1]) / 16));
        th << S(" unsigned int mask = 1;") << S(" for (int MWsay=0; MWsay<") + op(1) + bound + S(" ; MWsay++)") << S(" {")
           << S("  for (int Bitsay=0; Bitsay<16 ; Bitsay++)")
           << S("   MB[") + adr(2) + S("+ MWsay*16 +Bitsay] = ((MW[") + adr(3) + S("+MWsay] & (mask<<Bitsay)) >> Bitsay);")
           << S(" }");
        return true;
    }
    case 100:
        if (!needParameters(KId, P, 4) || !needOperand(KId, P[0]))
            return false;
        if (instructions_.averageFilters >= InstructionState::kAverageFilters) {
            errors_.add(2, KId, S("Filtre fonksiyonu en fazla 32 adet kullanılabilir!"));
            return true;
        }
        if (!isNewerFamily(flags_.revision) && !flags_.simulator) {
            noFamilyCode(KId);
            return true;
        }
        th << op(1) + S("= AvgFilter(") + op(4) + S(",") + op(3) + S(",") + op(2) + S(",")
                  + N(instructions_.averageFilters++) + S(");");
        return true;
    default:
        return true;
    }
}

} // namespace compiler
