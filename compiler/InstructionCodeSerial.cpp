// The code of the serial port and Modbus instructions (39 Modbus slave, 45 ASCII port,
// 55 Modbus master, 56 master read, 57 master write) and of the pulse output, clock and
// encoder instructions (34, 35, 40, 41, 42). They drive controller hardware, so a
// simulator build writes nothing for them.
//
// Port 1 is the RS232 port, port 2 the RS485 port. The older family (271..300) talks to
// the firmware's `osapi` object, the newer family (500..600) through DRV_IOCTL requests.

#include "compiler/ElementCodeGenerator.h"

namespace compiler {

namespace {

// Turns one hardware instruction into lines of C++ text. compileSerialKind checks the operands,
// then appends the statements that start an action to r.thenLines and the statements that watch
// for its result to lists_.mainCode, lists_.endBlock or lists_.firstScan. The generated parts work
// together only through controller memory: SI[49] names the Modbus message awaiting a reply, and
// SB[30] to SB[32] hold its outcome. State kept in instructions_ spans the instructions of a
// program: claimed ports, the message counter and encoder use. Operands are checked before any
// text is appended, so a rejected instruction leaves no partial code.
QString S(const char* text) { return QString::fromUtf8(text); }
QString N(qint64 n) { return QString::number(n); }

// These tables are indexed by the instruction's own values, shifted where a range does not start
// at 0: data bits minus 5, parity as it is, stop bits minus 1. Their order must therefore match
// the ranges checked in serialOptions.
const char* const kWordLength[] = {"UART_CONFIG_WLEN_5", "UART_CONFIG_WLEN_6", "UART_CONFIG_WLEN_7",
                                   "UART_CONFIG_WLEN_8"};
const char* const kParity[] = {"UART_CONFIG_PAR_NONE", "UART_CONFIG_PAR_EVEN", "UART_CONFIG_PAR_ODD"};
const char* const kStopBits[] = {"UART_CONFIG_STOP_ONE", "UART_CONFIG_STOP_TWO"};

// Every value other than 1 gets the RS485 text, so the caller must pass a port that portOf has
// accepted.
QString portTwice(int port)
{
    return port == 1 ? S("RS232 portu birden fazla yapılandırılmış") : S("RS485 portu birden fazla yapılandırılmış");
}

} // namespace

// Returns false only when needParameters rejects the parameter list. Operand faults are reported
// through error() or errors_ and still return true, as does a family without code, so true does
// not mean that code was written.
bool ElementCodeGenerator::compileSerialKind(int KId, int kind, const QList<Operand>& P, tkosulsonuc& r)
{
    // This comes before every check, so a simulator build reports no parameter or operand faults
    // for these instructions.
    if (flags_.simulator)
        return true; // no serial port, pulse output, clock or encoder in the simulator
    const bool older = isOlderFamily(flags_.revision);
    const bool newer = isNewerFamily(flags_.revision);
    // op and adr count parameters from 1, as the instruction does: op(1) is P[0]. op gives the
    // text pasted into generated expressions, adr the bare address or constant digits. Neither
    // checks the list's length, so needParameters must have passed first.
    auto op = [&](int n) { return P[n - 1].text; };
    auto adr = [&](int n) { return P[n - 1].address; };
    QStringList& th = r.thenLines;

    // The port of a set-up or request: the constant 1 or 2.
    auto portOf = [&](int n) -> int {
        const Operand& o = P[n - 1];
        // The text itself is compared, so a constant written as "01" is refused. The result 0
        // means that the fault is already reported, and callers only need to stop.
        if (o.constant && (o.address == QLatin1String("1") || o.address == QLatin1String("2")))
            return o.address.toInt();
        error(2, KId, core::TXT(3104));
        return 0;
    };
    // Data bits, parity and stop bits: a constant must be one the port accepts; the older
    // family builds its configuration word from them, so there they must be constants.
    auto serialOptions = [&](int dataBits, int parity, int stopBits, QString& word) {
        // Each row ties a parameter number to its range and message, because the instructions
        // order these parameters differently: kind 39 passes 2, 3, 1 and kind 45 passes 9, 10, 8.
        struct Option { int n; int low, high; int text; };
        const Option options[] = {{dataBits, 5, 8, 3106}, {parity, 0, 2, 3105}, {stopBits, 1, 2, 3107}};
        int values[3] = {0, 0, 0};
        bool ok = true;
        // The loop goes on after a fault so that one pass reports every bad option. On the newer
        // family a variable operand is skipped and its value stays 0; that 0 is never used as a
        // table index, since only the older family builds the word.
        for (int i = 0; i < 3; ++i) {
            const Operand& o = P[options[i].n - 1];
            if (!o.constant) {
                if (older) {
                    error(2, KId, core::TXT(3112));
                    ok = false;
                }
                continue;
            }
            bool number = false;
            // Base 10 is fixed, so a prefixed hexadecimal constant fails to parse and is reported
            // as out of range.
            values[i] = o.address.toInt(&number, 10);
            if (!number || values[i] < options[i].low || values[i] > options[i].high) {
                error(2, KId, core::TXT(options[i].text));
                ok = false;
            }
        }
        // With ok set on the older family, all three values are constants within range, which the
        // index arithmetic needs. For 8 data bits, parity 0 and 1 stop bit it picks entries 3, 0
        // and 0, giving WLEN_8, PAR_NONE and STOP_ONE joined by "|".
        if (ok && older)
            word = S(kWordLength[values[0] - 5]) + S("| ") + S(kParity[values[1]]) + S("| ") + S(kStopBits[values[2] - 1])
                   + S(" ");
        return ok;
    };
    // Claims a port for a Modbus slave or master; false (with the fault) when it is taken.
    auto claimPort = [&](int port) {
        // The reference lets the test and the claim share one slot. The index needs port 1 or 2; a
        // 0 from portOf must be turned away before this call.
        bool& used = instructions_.portConfigured[size_t(port - 1)];
        if (used) {
            errors_.add(2, KId, portTwice(port));
            return false;
        }
        used = true;
        return true;
    };

    switch (kind) {
    // ---- Modbus slave and master set-up ----------------------------------------------------
    case 39:
    case 55: {
        const int count = kind == 39 ? 6 : 5;
        if (!needParameters(KId, P, count))
            return false;
        if (!older && !newer) {
            noFamilyCode(KId);
            return true;
        }
        const int portParam = count;      // P6 (39) or P5 (55)
        const int baud = 4;
        const int port = portOf(portParam);
        QString word;
        const bool options = serialOptions(2, 3, 1, word);
        // The newer family passes the baud rate on as an expression, so a placeholder 0 fills the
        // optional and lets the shared check below succeed.
        std::optional<int> baudValue = older ? constantInteger(KId, P[baud - 1]) : std::optional<int>(0);
        if (!port || !options || !baudValue)
            return true;
        // The port is claimed only after all other checks pass. Claimed earlier, an instruction
        // with a bad option would hold the port and cause a second, misleading fault on the next
        // valid one.
        if (!claimPort(port))
            return true;
        if (newer) {
            // The driver's array runs opposite to the parameters: for kind 39, params[0] is P6,
            // the port, and params[5] is P1. For kind 55, params[0] is P5.
            for (int i = 0; i < count; ++i)
                th << S(" params[") + N(i) + S("] = (I32)") + op(count - i) + S(";");
            th << (kind == 39 ? S(" DRV_IOCTL(com, IOCTL_COM_MBSLAVEINIT, params);")
                              : S(" DRV_IOCTL(com, IOCTL_COM_MBMASTERINIT, params);"));
            return true;
        }
        // The two ports use different variable names, so both declarations can stand in the same
        // generated scope without a redefinition.
        const QString cfg = port == 1 ? S("cfg") : S("cfg1");
        const QString side = port == 1 ? S("232") : S("485");
        th << (port == 1 ? S("VORN_RS232_Config cfg;") : S("VORN_RS485_Config cfg1;"))
           << cfg + S(".Super.Baud = ") + adr(baud) + S(";") << cfg + S(".Config = ") + word + S(";")
           << S("osapi->RS") + side + S("Start( &") + cfg + S(" );");
        if (kind == 39)
            th << S("osapi->ModbusStart( ") + (port == 1 ? S("modbusCtx") : S("modbusCtx2")) + S(", osapi->RS") + side
                      + S(", ") + op(5) + S(" );");
        else
            th << S("modbusMasterCtx") + side + S("->Timeout=5000;")
               << S("osapi->modbus_master_init( modbusMasterCtx") + side + S(", osapi->RS") + side + S(");");
        return true;
    }

    // ---- ASCII port ---------------------------------------------------------------------
    case 45: {
        if (!needParameters(KId, P, 12))
            return false;
        if (!older && !newer) {
            noFamilyCode(KId);
            return true;
        }
        const int port = portOf(12);
        QString word;
        const bool options = serialOptions(9, 10, 8, word);
        bool operands = true;
        // needOperand stands to the left of && so that it runs for every operand even after one
        // has failed. The older form takes the address of all five, which C++ cannot do with a
        // literal.
        for (int n : {6, 5, 4, 3, 1})
            operands = needOperand(KId, P[n - 1]) && operands;
        const std::optional<int> baudValue = older ? constantInteger(KId, P[10]) : std::optional<int>(0);
        const std::optional<int> size = older ? constantInteger(KId, P[1]) : std::optional<int>(0);
        if (!port || !options || !operands || !baudValue || !size)
            return true;
        if (newer) {
            // params[0] to params[5] take P12 down to P7 by value. The entries after them mix
            // values and addresses: P2, the buffer size, goes by value, while the flags and the
            // receive buffer go by address so that the driver can reach them later.
            for (int i = 0; i <= 5; ++i)
                th << S("params[") + N(i) + S("] = (I32)") + op(12 - i) + S(";");
            th << S("params[6] = (I32)&") + op(6) + S(";") << S("params[7] = (I32)&") + op(5) + S(";")
               << S("params[8] = (I32)&") + op(4) + S(";") << S("params[9] = (I32)") + op(2) + S(";")
               << S("params[10] = (I32)&") + op(1) + S(";") << S(" DRV_IOCTL(com, IOCTL_COM_ASCIICONFIG, params);");
            return true;
        }
        const QString side = port == 1 ? S("232") : S("485");
        th << S("VORN_RS") + side + S("_Config cfg232;") << S("cfg232.Super.Baud = ") + adr(11) + S(";")
           << S("cfg232.Config = ") + word + S(";") << S("osapi->RS") + side + S("Start( &cfg232 );")
           << S("ctx->EndOfText = ") + op(7) + S(";") << S("ctx->FlagBusy = &") + op(6) + S(";")
           << S("ctx->FlagError = &") + op(5) + S(";") << S("ctx->FlagReceived = &") + op(4) + S(";")
           << S("ctx->FlagSent = &") + op(3) + S(";") << S("ctx->RecvBuffer = &") + op(1) + S(";")
           << S("ctx->RecvSize = ") + adr(2) + S(";") << S("osapi->GenericUARTStart(ctx, osapi->RS") + side + S(");");
        return true;
    }

    // ---- Modbus master read and write -----------------------------------------------------
    case 56:
    case 57: {
        if (!needParameters(KId, P, 5))
            return false;
        if (!older && !newer) {
            noFamilyCode(KId);
            return true;
        }
        const bool read = kind == 56;
        const Operand& local = P[2];
        const int port = portOf(5);
        // The local operand is checked before its prefix is read, because that prefix then decides
        // between coil and register handling for the rest of the case.
        if (!needOperand(KId, local))
            return true;
        const bool coils = local.prefix == QLatin1String("MB[");
        // Registers travel as 16-bit words: only memory words hold them as they are.
        if (!coils && local.prefix != QLatin1String("MW[")) {
            error(2, KId, core::TXT(604));
            return true;
        }
        // The count and the remote address, checked where they are constants (the older
        // family writes them into the request, so there they must be).
        std::optional<int> c, a;
        if (P[0].constant || older)
            c = constantInteger(KId, P[0]);
        if (P[1].constant || older)
            a = constantInteger(KId, P[1]);
        // The older family needs both numbers. The newer one accepts variables, but a constant
        // that constantInteger could not read still stops it.
        if ((older && (!c || !a)) || (P[0].constant && !c) || (P[1].constant && !a) || !port)
            return true;
        bool input = false;
        if (a) {
            int remote = *a;
            // For register reads, 100000 and above selects input registers: 100007 becomes address
            // 7 with input set. Coils and writes get no such shift, so 100007 fails the 65535
            // limit there. The newer family uses the reduced value only for this check and sends
            // P2 as written.
            if (read && !coils && remote >= 100000) {
                remote -= 100000;
                input = true;
            }
            if (remote < 0 || remote > 65535) {
                error(2, KId, core::TXT(3113));
                return true;
            }
            a = remote;
        }
        if (c) {
            // 125 and 123 are the Modbus limits for reading and writing registers in one request.
            // Coils stop at 255 because the older request always sets the high byte of the count
            // to 0, leaving one byte for the number.
            const int highest = coils ? 255 : read ? 125 : 123;
            if (*c < 1 || *c > highest) {
                error(2, KId, core::TXT(3111));
                return true;
            }
            if (!blockInsideArea(KId, local, *c))
                return true;
        }
        if (newer) {
            th << S("params[0] = (I32)") + op(5) + S(";") << S("params[1] = (I32)") + op(4) + S(";")
               << S("params[2] = (I32)&") + op(3) + S(";") << S("params[3] = (I32)") + op(2) + S(";")
               << S("params[4] = (I32)") + op(1) + S(";")
               << (read ? S("DRV_IOCTL(com, IOCTL_COM_MBMASTERREAD, params);")
                        : S("DRV_IOCTL(com, IOCTL_COM_MBMASTERWRITE, params);"));
            return true;
        }
        // The number is taken only once the request is certain to be written. Counting before use
        // keeps 0 free, which in SI[49] means that no message is waiting.
        const int k = ++instructions_.modbusMessages;
        const int count = *c;
        const QString side = port == 1 ? S("232") : S("485");
        const QString M = S("modmsg") + side, X = S("modbusMasterCtx") + side;
        // The remote address is split into high and low byte, the order Modbus sends: 300 gives H
        // = 1 and L = 44. Reading c and a here relies on the earlier check that the older family
        // has both.
        const QString H = N((*a >> 8) & 0xFF), L = N(*a & 0xFF), C = N(count), twoC = N(2 * count);
        const QString function = M + S("->Function =VORN_MODBUS_FUNC_");
        th << M + S("->Address =") + op(4) + S(" ;");
        if (read) {
            th << function + (coils ? S("READ_COIL_STATUS;") : input ? S("READ_INPUT_REGISTERS;")
                                                                     : S("READ_HOLDING_REGISTERS;"))
               << M + S("->Data [0] =") + H + S(" ;") << M + S("->Data [1] =") + L + S(" ;") << M + S("->Data[2] = 0;")
               << M + S("->Data[3] =") + C + S(" ;") << M + S("->Length =4;");
        } else if (coils) {
            th << function + (count > 1 ? S("FORCE_MULTIPLE_COILS;") : S("FORCE_SINGLE_COIL;"))
               << M + S("->Data[0] =") + H + S(" ;") << M + S("->Data[1] =") + L + S(" ;") << M + S("->Data[2] = 0;")
               << M + S("->Data[3] =") + C + S(" ;") << S(" int ByteSay=0;") << S(" int l=0;") << S(" int MBSay=0;")
               << S(" int SoncMB=0;");
            // Each MB element becomes one bit, lowest bit first, and ByteSay advances after eight.
            // Coil 9, counted from 0, lands in bit 1 of Data[6]. Ten coils give 2 data bytes and
            // Length 7: two for the address, two for the count, one for the byte count and two of
            // data.
            if (count > 1) {
                // The byte count is what the coils fill, ceil(count / 8).
                const int bytes = (count + 7) / 8;
                th << S(" ") + M + S("->Data[5]=0;") << S(" for ( MBSay=0 ; MBSay<") + C + S("; MBSay++)") << S(" {")
                   << S(" if(MB[") + local.address + S(" + MBSay]==0)") << S("     {")
                   << S("     ") + M + S("->Data[5+ByteSay] &= ~(1<<l); ") << S("     }") << S("     else")
                   << S("     {") << S("     ") + M + S("->Data[5+ByteSay] |= (1<<l); ") << S("     };") << S(" l++;")
                   << S(" if(l==8)") << S("     {") << S("     ByteSay++;") << S("     ") + M + S("->Data[5+ByteSay]=0;")
                   << S("     l=0;") << S("     };") << S(" };") << M + S("->Data[4] =") + N(bytes) + S(";")
                   << M + S("->Length =") + N(bytes + 5) + S("; ");
            } else {
                // A single coil carries a value in place of a count, so Data[3], filled with the
                // count above, is overwritten here. Modbus writes on as 255, 0 and off as 0, 0.
                // MBSay is still 0, so the local coil itself is tested.
                th << S(" if(MB[") + local.address + S(" + MBSay]==0)") << S("     {") << S("     ") + M + S("->Data[2] =0;")
                   << S("     ") + M + S("->Data[3] =0;") << S("     }") << S("     else") << S("     {")
                   << S("     ") + M + S("->Data[2] =255;") << S("     ") + M + S("->Data[3] =0;") << S("     };")
                   << M + S("->Length =4; ");
            }
        } else if (count > 1) {
            // The index shift swaps the bytes of each word, since Modbus sends the high byte
            // first: ptr[0] goes to Data[6] and ptr[1] to Data[5]. Three registers give a byte
            // count of 6 and Length 11.
            th << function + S("PRESET_MULTIPLE_REGISTERS;") << M + S("->Data[0] =") + H + S(" ;")
               << M + S("->Data[1] =") + L + S(" ;") << M + S("->Data[2] = 0;") << M + S("->Data[3] =") + C + S(" ;")
               << M + S("->Data[4] =") + twoC + S(";") << S("  {//ptr hatavermesin")
               << S(" char* ptr = &") + op(3) + S(";") << S(" for (int l=0; l<") + twoC + S("; l++)")
               << S(" if ((l/2)*2==l)") << S(" {") << S(" ") + M + S("->Data[6+l] = ptr[l];") << S(" }") << S(" else")
               << S(" {") << S(" ") + M + S("->Data[4+l] = ptr[l];") << S(" };")
               // Indented like its opening brace, so that the statement keeps its shape.
               << S("  }") << M + S("->Length =") + N(2 * count + 5) + S(";");
        } else {
            // The count is 1 here, so the loop runs twice: ptr[0] goes to Data[3] and ptr[1] to
            // Data[2]. There is no count or byte count field, and Length comes to 4.
            th << function + S("PRESET_SINGLE_REGISTER;") << M + S("->Data[0] =") + H + S(" ;")
               << M + S("->Data[1] =") + L + S(" ;") << S("  {") << S(" char* ptr = &") + op(3) + S(";")
               << S(" for (int l=0; l<") + twoC + S("; l++)") << S(" if ((l/2)*2==l)") << S(" {")
               << S(" ") + M + S("->Data[3+l] = ptr[l];") << S(" }") << S(" else") << S(" {")
               << S(" ") + M + S("->Data[1+l] = ptr[l];") << S(" };") << S("  }")
               << M + S("->Length =") + N(2 * count + 2) + S(";");
        }
        // Outcome bits and Flags are cleared before sending, so that a leftover flag from an
        // earlier message is not taken for this reply.
        th << S("SB[30] = 0;") << S("SB[31] = 0;") << S("SB[32] = 0;") << X + S("->Flags=0;")
           << S("osapi->modbus_master_send(") + X + S(", ") + M + S(");") << S("SI[49] = ") + N(k) + S(";");

        // The reply of this message, when the firmware reports it.
        auto test = [&](const char* flag) {
            // The flags belong to the port's context, which all its messages share, so the number
            // in SI[49] decides whose reply it is. A later request overwrites that number, and the
            // tests of the earlier message then stay false.
            return S("if((") + X + S("->Flags & VORN_MODBUS_FLAGS_") + S(flag) + S(") && (SI[49]==") + N(k) + S("))");
        };
        // The reply arrives after the request has been sent, so its tests go into the main code
        // instead of beside the sending statements.
        QStringList& m = lists_.mainCode;
        // Each outcome block resets SI[49] and Flags, so the tests after it fail in the same pass
        // and one reply is handled once.
        m << test("TIMEOUT") << S("{") << S("SB[30]=1;") << S("SB[31]=0;") << S("SI[49]=0;") << X + S("->Flags=0;")
          << S("};");
        m << (read && coils && port == 1 ? S("  ") : QString()) + test("ERROR") << S("{") << S("SB[31]=1;")
          << S("SB[30]=0;") << S("SI[49]=0;") << X + S("->Flags=0;") << S("};");
        m << test("RECEIVED") << S("{");
        // In the reply, _inBuf[2] is the byte count and data starts at _inBuf[3]. For 10 coils the
        // second byte fills only offsets 8 and 9. Registers are swapped back on arrival: ptr[0]
        // comes from _inBuf[4] and ptr[1] from _inBuf[3]. A write has no data to copy and only
        // sets the result bits.
        if (read && coils)
            // Only the coils asked for: the last byte of the reply may carry padding bits.
            m << S(" int rcvbytcount=") + X + S("->_inBuf[2];") << S(" for (int lbd=0; lbd<rcvbytcount; lbd++)") << S(" {")
              << S(" char rcvd =") + X + S("->_inBuf[lbd+3]; ")
              << S(" for (char lbit=0; lbit<8 && lbd*8+lbit<") + C + S(" ;lbit++)") << S("  {")
              << S("   if (rcvd & (1<<lbit))") << S("   {") << S("    MB[") + local.address + S("+lbd*8+lbit] = 1;")
              << S("   }") << S("   else") << S("   {") << S("    MB[") + local.address + S("+lbd*8+lbit] = 0;")
              << S("   };") << S("  };") << S(" };");
        else if (read)
            m << S(" char* ptr = &") + op(3) + S(";") << S(" for (int l=0; l<") + twoC + S("; l++)")
              << S(" if ((l/2)*2==l)") << S(" {") << S(" ptr[l] = ") + X + S("->_inBuf[l+4];") << S(" }") << S(" else")
              << S(" {") << S(" ptr[l] = ") + X + S("->_inBuf[l+2];") << S(" };");
        m << S("SI[49]=0;") << X + S("->Flags=0;") << S("SB[30]=0;") << S("SB[31]=0;") << S("SB[32]=1;") << S("};");
        return true;
    }

    // ---- pulse outputs --------------------------------------------------------------------
    case 34:
    case 35: {
        if (!needParameters(KId, P, kind == 34 ? 3 : 1))
            return false;
        const Operand& c = P[0];
        // The digit is pasted into the member name, HSPO0 or HSPO1, so the channel must be known
        // at compile time and be exactly one of these two texts.
        if (!c.constant || (c.address != QLatin1String("0") && c.address != QLatin1String("1"))) {
            error(2, KId, core::TXT(3108));
            return true;
        }
        const QString channel = S("osapi->HSPO") + c.address;
        if (kind == 35) {
            th << channel + S("->Enabled=0;");
            return true;
        }
        // The output is initialised before it is enabled. The status lines that follow cover both
        // channels, whichever one this instruction starts.
        th << S("osapi->HSPOInit(") + channel + S(",0,0,") + op(2) + S(",0,0,") + op(3) + S(",0);")
           << channel + S("->Enabled=1;");
        if (!instructions_.pulseStatusWritten[0])
            lists_.mainCode << S(" SI[80]=osapi->HSPO0->_Ni-1;") << S(" SB[35]=osapi->HSPO0->Enabled;");
        if (!instructions_.pulseStatusWritten[1])
            lists_.mainCode << S(" SI[81]=osapi->HSPO1->_Ni-1;") << S(" SB[36]=osapi->HSPO1->Enabled;");
        return true;
    }

    // ---- real-time clock ------------------------------------------------------------------
    case 40: {
        if (!needParameters(KId, P, 7))
            return false;
        if (newer) {
            // As in the serial set-up, the array is reversed: params[0] is P7, the hour, and
            // params[6] is P1, the weekday. Values go to the driver without the range tests
            // written for the older family.
            for (int i = 0; i < 7; ++i)
                th << S(" params[") + N(i) + S("] = ") + op(7 - i) + S(";");
            th << S(" DRV_IOCTL(rtc, IOCTL_RTC_SETDATETIME, params);");
            return true;
        }
        // Only the older family goes on from here. P3 counts months from 1 and tm_mon from 0,
        // hence the -1 and the +1 on the way back to SI[9]. The year is held as an offset from
        // 2000: 24 shows as 2024 in SI[10], and 10 or less becomes 11. SI[5] to SI[11] receive the
        // values after these corrections.
        if (!older) {
            noFamilyCode(KId);
            return true;
        }
        // Hours 0..23 and weekdays 0..6 reach the clock; anything else becomes 0.
        th << S("tm1.tm_hour=") + op(7) + S(";") << S("   if ((tm1.tm_hour >= 24) || (tm1.tm_hour < 0)){tm1.tm_hour=0;}")
           << S("tm1.tm_min =") + op(6) + S(";") << S("   if ((tm1.tm_min >= 60) || (tm1.tm_min < 0)){tm1.tm_min=0;}")
           << S("tm1.tm_sec =") + op(5) + S(";") << S("   if ((tm1.tm_sec >= 60) || (tm1.tm_sec < 0)){tm1.tm_sec=0;}")
           << S("tm1.tm_mday=") + op(4) + S(";")
           << S("   if ((tm1.tm_mday >= 32) || (tm1.tm_mday < 1)){tm1.tm_mday=1;}")
           << S("tm1.tm_mon =") + op(3) + S("-1;") << S("   if ((tm1.tm_mon >= 12) || (tm1.tm_mon < 0)){tm1.tm_mon=1;}")
           << S("tm1.tm_year=") + op(2) + S(";") << S("   if ((tm1.tm_year <= 10)){tm1.tm_year=11;}")
           << S("tm1.tm_wday=") + op(1) + S(";") << S("   if ((tm1.tm_wday >= 7) || (tm1.tm_wday < 0)){tm1.tm_wday=0;}")
           << S("osapi->RTCSetTime(&tm1);") << S("SI[5] =tm1.tm_hour;") << S("SI[6] =tm1.tm_min;")
           << S("SI[7] =tm1.tm_sec;") << S("SI[8] =tm1.tm_mday;") << S("SI[9] =tm1.tm_mon+1;")
           << S("SI[10] =tm1.tm_year+2000;") << S("SI[11] =tm1.tm_wday;");
        return true;
    }

    // ---- encoder --------------------------------------------------------------------------
    case 41: {
        if (!needParameters(KId, P, 7))
            return false;
        // Slots 1 and 2 stand for other uses of the encoder that exclude this one. Slot 0 is set
        // at the end, after the operands have passed.
        if (instructions_.encoder[1] || instructions_.encoder[2]) {
            error(2, KId, core::TXT(529));
            return true;
        }
        bool results = true;
        for (int n : {3, 2, 1})
            results = needOperand(KId, P[n - 1]) && results;
        if (!results)
            return true;
        // The test is on the revision, not the family, so the newer family takes this branch too.
        // Multiplying before dividing keeps precision with integers: 100 * 3 / 2 gives 150, while
        // 3 / 2 first would give 100. P2 becomes 1 when the counter fell, 0 when it rose, and
        // keeps its value when it stood still; the previous count is saved last, since both
        // comparisons need it.
        if (flags_.revision >= 271) {
            lists_.firstScan << S("osapi->HSEncInit(0,0,0,0,-1,-1,QP,0);");
            lists_.mainCode << op(3) + S(" = *(osapi->HSENCPos) * ") + op(7) + S(" / ") + op(6) + S(";")
                            << S("if ((*SonEncoderCounter) > *(osapi->HSENCPos))") << S("  {") << op(2) + S("=1;")
                            << S("  };") << S("if ((*SonEncoderCounter) < *(osapi->HSENCPos))") << S("  {")
                            << op(2) + S("=0;") << S("  };") << S("(*SonEncoderCounter) = *(osapi->HSENCPos);");
        } else {
            th << S("*(osapi->EncoderMul) =") + op(7) + S(";") << S("*(osapi->EncoderDiv) =") + op(6) + S(";")
               << S("*(osapi->EncoderEnable) =") + op(5) + S(";");
            // The end block repeats the enable assignment and refreshes the results outside the
            // conditional lines, so P5 still reaches the firmware when those lines do not run.
            lists_.endBlock << S("  ") << S("*(osapi->EncoderEnable) =") + op(5) + S(";")
                            << op(3) + S(" = *(osapi->EncoderCounter) * ") + op(7) + S(" / ") + op(6) + S(";")
                            << S("if ((*SonEncoderCounter) > *(osapi->EncoderCounter))") << S("  {") << op(2) + S("=1;")
                            << S("  };") << S("if ((*SonEncoderCounter) < *(osapi->EncoderCounter))") << S("  {")
                            << op(2) + S("=0;") << S("  };") << S("(*SonEncoderCounter) = *(osapi->EncoderCounter);")
                            << op(1) + S("= *(osapi->EncoderSet);") << S("*(osapi->EncoderMatch) =") + op(4) + S(";");
            // The inverse of the scaling above restores the raw counter from P3 on the first scan:
            // with P7 = 3 and P6 = 2, a stored 150 gives 100 again.
            lists_.firstScan << S("*(osapi->EncoderCounter)=(") + op(3) + S(" * ") + op(6) + S(" / ") + op(7) + S(");");
        }
        instructions_.encoder[0] = true;
        return true;
    }
    case 42:
        // The revision limit must match the one in case 41, so that the counter cleared is the one
        // read there.
        th << (flags_.revision >= 271 ? S("*(osapi->HSENCPos)=0;") : S("*(osapi->EncoderCounter) =0;"));
        return true;
    default:
        return true;
    }
}

} // namespace compiler
