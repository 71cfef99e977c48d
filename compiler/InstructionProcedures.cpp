// The instructions that write a procedure of their own into the build's procedure list and
// call it from the rung: the seven-segment display on output bits (62), the segment bytes
// (63) and ASCII digits to an integer (78). The driver places the procedures: inside the
// scan function after "struct tm  tm1;" for the older family, before the subprogram
// functions and app_proc for the newer one.

#include "compiler/ElementCodeGenerator.h"

namespace compiler {

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }
QString N(qint64 n) { return QString::number(n); }

// Indexed by the digit value 0..15. Bit n of an entry, n from 0 to 6, drives output bit digit*7+n.
// The table is copied as text into each generated display procedure, so a changed entry shows only
// after the project is generated again.
const int kSevenSegmentImages[16] = {63, 6, 91, 79, 102, 109, 125, 7, 127, 103, 119, 124, 57, 94, 121, 113};
// Indexed the same way, but all eight bits count: bit n of an entry becomes bit n of the byte that
// belongs to the digit.
const int kSegmentByteImages[16] = {245, 132, 185, 173, 204, 109, 125, 164, 253, 237, 252, 93, 113, 157, 121, 120};

// The digit multipliers of the ASCII-to-integer procedure, 10^0 .. 10^8.
QStringList digitWeights()
{
    QStringList out;
    // Index i holds 10^i, so in a three-digit number the first digit is multiplied by carpan[2] =
    // 100. Nine weights are the reason the instruction accepts at most nine digits.
    qint64 w = 1;
    for (int i = 0; i < 9; ++i, w *= 10)
        out << S(" carpan[") + N(i) + S("]=") + N(w) + S("; ");
    return out;
}

} // namespace

// Returns false only when parameters are missing. A recorded error, the simulator and a revision
// of neither family all return true, with or without lines written. A kind other than 62 and 63 is
// handled as 78.
bool ElementCodeGenerator::compileProcedureKind(int KId, int kind, const QList<Operand>& P, tkosulsonuc& r)
{
    const bool older = isOlderFamily(flags_.revision);
    const bool newer = isNewerFamily(flags_.revision);
    // These four take the parameter number counted from 1 and index P unchecked, so none may be
    // called before needParameters has passed.
    auto op = [&](int n) { return P[n - 1].text; };
    auto adr = [&](int n) { return P[n - 1].address; };
    auto pre = [&](int n) { return P[n - 1].prefix; };
    auto suf = [&](int n) { return P[n - 1].suffix; };
    QStringList& th = r.thenLines;

    if (kind == 62 || kind == 63) {
        if (flags_.simulator)
            return true; // the simulator has no display
        const bool bits = kind == 62;
        // 62: P1 first bit, P2 digits, P3 base, P4 value; 63: P2 first byte, P3 digits,
        // P4 base, P5 value (P1 is not used).
        const int first = bits ? 1 : 2, digits = first + 1, base = first + 2, value = first + 3;
        // The value is the last parameter used (4 for kind 62, 5 for kind 63), so this one check
        // covers the accesses to P in this branch.
        if (!needParameters(KId, P, value))
            return false;
        if (!older && !newer) {
            noFamilyCode(KId); // no procedure list reaches the program of other revisions
            return true;
        }
        const Operand& d = P[digits - 1];
        const Operand& b = P[base - 1];
        bool number = false;
        // At most five digits, because the generated DigitNumber array has five entries. Text that
        // is no number leaves count at 0 and is refused with the rest. The base is compared as
        // text: "0" means decimal, "1" hexadecimal.
        const int count = d.address.toInt(&number, 10);
        if (!d.constant || !number || count < 1 || count > 5 || !b.constant
            || (b.address != QLatin1String("0") && b.address != QLatin1String("1"))) {
            error(2, KId, core::TXT(467));
            return true;
        }
        // The whole block is checked, not just its start: three digits take 21 output bits for
        // kind 62 but three bytes for kind 63.
        if (!needOperand(KId, P[first - 1]) || !blockInsideArea(KId, P[first - 1], bits ? 7 * count : count))
            return true;
        // This line is the body of a generated loop that runs digsay times from bolen = 1, so
        // bolen ends as the base to the power digsay: for digit 2 that is 100 or 256.
        const QString weight = b.address == QLatin1String("0") ? S("   bolen =bolen * 10; ") : S("   bolen =bolen * 16; ");
        QStringList& code = lists_.subroutines;
        if (bits) {
            // Each instruction gets a procedure of its own because the operand addresses are
            // written into the body. The number is raised first, so names start at SEVSEGMENT1,
            // and the call and the definition must use the same n.
            const QString n = N(++instructions_.sevenSegments);
            th << S("SEVSEGMENT") + n + S("(/*fnk*/);");
            code << S("//****************************Procedure sevensegment") << S("void SEVSEGMENT") + n + S("()")
                 << S("{") << S("int DigitNumber[5] ;") << S("int DigitImage[16] ;")
                 << S("int sonuc,topcikar,kalansay,digitno,digsay,bolen;") << S("int mask1 = 0x01;");
            for (int i = 0; i < 16; ++i)
                code << S("DigitImage[") + N(i) + S("]=") + N(kSevenSegmentImages[i]) + S(";");
            // Digits are split off from the highest down. With value 123 and three decimal digits,
            // digsay 2 gives sonuc 1 and topcikar 100, digsay 1 divides the remaining 23 by 10 and
            // gives 2, digsay 0 gives 3. The lowest digit thus lands on the first seven bits. Each
            // bit is written as 1 or 0, so nothing of the previous image remains.
            code << S("char ipsnc1;") << S("topcikar=0;") << S("kalansay = ") + op(value) + S(";")
                 << S("for (digsay=(") + op(digits) + S("-1); digsay>=0; digsay--)") << S("{") << S(" bolen =1; ")
                 << S(" for (int ldng=0; ldng<digsay; ldng++)") << S(" {") << weight << S(" }")
                 << S(" sonuc = kalansay / bolen; ") << S(" topcikar = topcikar + sonuc * bolen;")
                 << S(" kalansay = ") + op(value) + S(" - topcikar;") << S(" digitno =digsay; ")
                 << S(" DigitNumber[digitno] = sonuc;") << S(" for (int lbit=0; lbit<7; lbit++)") << S(" {")
                 // A digit outside 0..15 (a value too long or negative) stays dark.
                 << S("   ipsnc1 = (DigitNumber[digitno] < 0 || DigitNumber[digitno] > 15) ? 0 : "
                      "(( DigitImage[DigitNumber[digitno]] & (mask1<<lbit)) >> lbit);")
                 << S("   if (ipsnc1)") << S("   {") << pre(first) + adr(first) + S("+digsay*7+lbit") + suf(first) + S(" =1;")
                 << S("   }") << S("   else") << S("   {")
                 << pre(first) + adr(first) + S("+digsay*7+lbit") + suf(first) + S(" =0;") << S("   } ") << S("  }")
                 << S("}") << S("}") << S("//----Sevensegmetn fonk sonu");
        } else {
            // Numbered apart from the display procedures; the names differ (ETC and SEVSEGMENT),
            // so equal numbers do not clash.
            const QString n = N(++instructions_.segmentBytes);
            const QString byte = pre(first) + adr(first) + S("+digsay") + suf(first);
            th << S("ETC") + n + S("(/*fnk*/);");
            code << S("//****************************Procedure ETC") << S("void ETC") + n + S("()") << S("{")
                 << S(" int DigitNumber[5] ;") << S(" int DigitImage[16] ;")
                 << S(" int sonuc,topcikar,kalansay,digitno,digsay,bolen;") << S(" int mask2 = 0x01;");
            for (int i = 0; i < 16; ++i)
                code << S(" DigitImage[") + N(i) + S("]=") + N(kSegmentByteImages[i]) + S(";");
            // The digits are split as in the display procedure. The byte is set to 0 before the
            // bit loop because that loop only ORs bits in; without it, segments of the previous
            // digit would stay on.
            code << S(" char ipsnc2;") << S(" topcikar=0;") << S(" kalansay = ") + op(value) + S(";")
                 << S(" for (digsay=(") + op(digits) + S("-1); digsay>=0; digsay--)") << S("  {") << S("  bolen =1; ")
                 << S("  for (int ldng=0; ldng<digsay; ldng++)") << S("   {") << weight << S("   }")
                 << S("  ") + byte + S("=0;") << S("  sonuc = kalansay / bolen; ")
                 << S("  topcikar = topcikar + sonuc * bolen;") << S("  kalansay = ") + op(value) + S(" - topcikar;")
                 << S("  digitno =digsay; ") << S("  DigitNumber[digitno] = sonuc;")
                 << S("  for (int lbit=0; lbit<8; lbit++)") << S("   {")
                 << S("   ipsnc2 = (DigitNumber[digitno] < 0 || DigitNumber[digitno] > 15) ? 0 : "
                      "(( DigitImage[DigitNumber[digitno]] & (mask2<<lbit)) >> lbit);")
                 << S("   if (ipsnc2)") << S("    {") << S("     ") + byte + S(" |=(1<<lbit);") << S("    }")
                 << S("   }") << S("  }") << S(" }") << S("//ETC FONK END");
        }
        return true;
    }

    // ---- ASCII digits to an integer (78) ------------------------------------------------
    // P1 result, P2 digits (1..9), P3 byte offset in the first word, P4 first memory word.
    if (!needParameters(KId, P, 4))
        return false;
    if (flags_.simulator)
        return true;
    if (!older && !newer) {
        noFamilyCode(KId);
        return true;
    }
    if (!needOperand(KId, P[0]))
        return true;
    const Operand& digits = P[1];
    bool number = false;
    // A parameter that is no number gives count 0, which also switches off the memory range check
    // further down.
    const int count = digits.address.toInt(&number, 10);
    if (!digits.constant || !number || count < 1 || count > 9)
        error(2, KId, core::TXT(646)); // the lines are written all the same
    // The first word must be a plain MW[ operand, since the generated code takes the address of
    // MW[VektorStart] and reads bytes from there.
    const std::optional<int> offset = constantInteger(KId, P[2]);
    if (!offset || P[3].constant || P[3].prefix != QLatin1String("MW[")) {
        if (offset)
            error(2, KId, core::TXT(604));
        return true;
    }
    // The procedure takes the offset as one byte.
    if (*offset < 0 || *offset > 255) {
        error(2, KId, core::TXT(5612), adr(3) + S("->"));
        return true;
    }
    // The digit bytes must lie inside the memory words.
    if ( (number && count > 0 && 2 * qint64(adr(4).toInt()) + *offset + count > 2 * (511 + 1))) {
        // Measured in bytes, two to a word: word 510 with offset 0 and five digits gives 1020 + 0
        // + 5 = 1025, more than 1024, and is refused; four digits just fit.
        error(2, KId, core::TXT(604));
        return true;
    }
    // Counts the conversions generated so far. It makes the return label of each older-family call
    // unique, and 0 means that the shared procedure still has to be written.
    const int k = flags_.asciiToIntegerCount;
    QStringList& code = lists_.subroutines;
    if (older) {
        // A call made of jumps: the arguments go into shared variables, ladderpoint takes the
        // address of the label behind the jump, and the procedure ends with "goto *ladderpoint".
        // Label addresses are only valid inside their own function, so the procedure must stand in
        // the same function as the calls.
        th << S("  {;") << S("  DigitAdet=") + adr(2) + S(";") << S("  VektorStart=") + adr(4) + S(";")
           << S("  ByteStart=") + adr(3) + S(";") << S(" ladderpoint=&&FBasctointDevam") + N(k) + S("; ")
           << S(" goto FBasctoint;") << S(" FBasctointDevam") + N(k) + S(": ") << S("  ") + op(1) + S("=Sonucint;")
           << S("  };");
        // The body is written once and serves all calls. d1 moves on one byte per digit, and 48 is
        // the ASCII code of '0'. For "123" the sum is 100*1 + 10*2 + 1*3. Nine digits reach at
        // most 999999999, which fits a 32-bit integer.
        if (k == 0)
            code << S("//******************Procedure ASC to INT") << S("FBasctoint :") << S(" {")
                 << S(" unsigned int carpan[9]; ") << S(" char digit[11]; ") << S(" unsigned char say; ")
                 << digitWeights() << S(" unsigned char *d1 = (unsigned char *)&MW[VektorStart];")
                 << S(" digit[0] = *(d1+ByteStart); ") << S(" for (say=1; say<DigitAdet ; say++) ")
                 << S("  digit[say] = *(++(d1)+ByteStart);   ") << S(" Sonucint=0; ")
                 << S(" for (say=0; say<DigitAdet ; say++) ")
                 << S("   Sonucint = Sonucint + carpan[DigitAdet-1-say] * (digit[say] - 48);   ") << S("  }")
                 << S(" goto *ladderpoint;");
    } else {
        // Here the procedure is a real function. Its arguments are offset, first word, digit
        // count, which is parameters 3, 4, 2 and not their order in the instruction.
        th << S("  ") + op(1) + S("=FBasctoint(") + adr(3) + S(",") + adr(4) + S(",") + adr(2) + S(");");
        if (k == 0)
            code << S("//******************Procedure ASC to INT")
                 << S("int FBasctoint(char ByteStart, unsigned short VektorStart, char DigitAdet)") << S(" {")
                 << S(" unsigned int carpan[9]; ") << S(" char digit[11]; ") << S(" unsigned char say; ")
                 << digitWeights() << S(" unsigned char *d1 = (unsigned char *)&MW[VektorStart];")
                 << S(" digit[0] = *(d1+ByteStart); ") << S(" for (say=1; say<DigitAdet ; say++) ")
                 << S("  digit[say] = *(++(d1)+ByteStart);   ") << S(" int Sonucint=0; ")
                 << S(" for (say=0; say<DigitAdet ; say++) ")
                 << S("   Sonucint = Sonucint + carpan[DigitAdet-1-say] * (digit[say] - 48);   ")
                 << S(" return Sonucint;") << S("  }");
    }
    // Raised only once the lines are written. If a refused instruction counted too, the next one
    // would see k above 0 and the procedure would never be written.
    ++flags_.asciiToIntegerCount;
    return true;
}

} // namespace compiler
