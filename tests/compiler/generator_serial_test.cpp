// Golden lines of the serial port, Modbus, pulse output, clock and encoder instructions per
// controller family, and the set-ups and values they refuse.

#include "GeneratorFixture.h"

using namespace testsupport;

namespace {

// Puts a message in the "kind:element:text" form that errorTexts() is compared with, so err(2, 11,
// x) gives "2:11:" followed by x. The text is appended after both arg() calls, so a percent sign
// inside a message can't be taken for a placeholder.
QString err(int kind, int KId, const QString& text) { return QStringLiteral("%1:%2:").arg(kind).arg(KId) + text; }
// The two port messages are spelled out here, while the other refusals are looked up by number
// through text(). fromUtf8 is needed for the Turkish letters, which a Latin-1 conversion would
// garble.
const QString kRS232Twice = QString::fromUtf8("RS232 portu birden fazla yapılandırılmış");
const QString kRS485Twice = QString::fromUtf8("RS485 portu birden fazla yapılandırılmış");

// The builders list parameters from P1 upwards, whereas the comments name them from the highest
// number down, so the port, which has the highest number, comes last in each list.
class SerialTest : public GeneratorTest {
protected:
    // The then-lines of the element as the output, without the opening "{".
    QStringList then(int KId)
    {
        // Each compile through this helper also checks the frame around the lines: the condition
        // is " 1 " and the else branch is opened, for refused elements too. mid(1) of a list with
        // one line or none is empty, so an empty result means that no instruction lines were
        // written. Calling it has side effects: it adds to the main code, the errors and the port
        // flags, so the order of calls matters.
        const compiler::tkosulsonuc r = gen().KontakCompile(KId, 1);
        EXPECT_EQ(r.condition, " 1 ") << KId;
        EXPECT_EQ(r.elseLines, (QStringList{"else", "{"})) << KId;
        return r.thenLines.mid(1);
    }
    // Modbus slave (39): P6 port, P5 slave, P4 baud, P3 parity, P2 data bits, P1 stop bits.
    QList<compiler::TParametre> slave(const char* port, const char* parity = "0", const char* bits = "8",
                                      const char* stop = "1")
    {
        // The slave number is register MI[3] and not a constant, which is why the expected lines
        // carry "MI[3]" where the baud rate appears as plain 9600.
        return {par("#", stop), par("#", bits), par("#", parity), par("#", "9600"), par("MI", "3"), par("#", port)};
    }
    // Modbus master (55): P5 port, P4 baud, P3 parity, P2 data bits, P1 stop bits.
    QList<compiler::TParametre> master(const char* port)
    {
        // Stop bits, data bits, parity and baud all differ from the defaults of slave(), so a
        // mix-up of the two instructions shows in the text: STOP_TWO, WLEN_7, PAR_ODD and 19200
        // instead of STOP_ONE, WLEN_8, PAR_NONE and 9600.
        return {par("#", "2"), par("#", "7"), par("#", "2"), par("#", "19200"), par("#", port)};
    }
    // Read (56) or write (57): P5 port, P4 slave, P3 local, P2 remote, P1 count.
    QList<compiler::TParametre> request(const char* port, const char* local, const char* localAddress,
                                        const char* remote, const char* count)
    {
        // The slave number is fixed at 17 and turns up as "Address =17" or params[1] in the
        // results. The local block and its address are separate arguments because the block
        // decides between coils (MB) and registers (MW).
        return {par("#", count), par("#", remote), par(local, localAddress), par("#", "17"), par("#", port)};
    }
};

TEST_F(SerialTest, ModbusSetUpPerFamilyAndPort)
{
    // An empty list of lines stands for a set-up that is accepted without output, not for a
    // refusal: the loop expects no errors in any case.
    struct Case {
        int revision;
        int kind;
        const char* port;
        QStringList lines;
    };
    // Revision 280 fills a configuration structure and calls osapi, 550 puts the same values into
    // params from the highest parameter down and makes one DRV_IOCTL call, and 777 writes nothing.
    // On 280 the second port has names of its own (cfg1, modbusCtx2), so that both set-ups can
    // stand in one program.
    const Case cases[] = {
        {280, 39, "1",
         {"VORN_RS232_Config cfg;", "cfg.Super.Baud = 9600;",
          "cfg.Config = UART_CONFIG_WLEN_8| UART_CONFIG_PAR_NONE| UART_CONFIG_STOP_ONE ;", "osapi->RS232Start( &cfg );",
          "osapi->ModbusStart( modbusCtx, osapi->RS232, MI[3] );"}},
        {280, 39, "2",
         {"VORN_RS485_Config cfg1;", "cfg1.Super.Baud = 9600;",
          "cfg1.Config = UART_CONFIG_WLEN_8| UART_CONFIG_PAR_NONE| UART_CONFIG_STOP_ONE ;", "osapi->RS485Start( &cfg1 );",
          "osapi->ModbusStart( modbusCtx2, osapi->RS485, MI[3] );"}},
        {280, 55, "2",
         {"VORN_RS485_Config cfg1;", "cfg1.Super.Baud = 19200;",
          "cfg1.Config = UART_CONFIG_WLEN_7| UART_CONFIG_PAR_ODD| UART_CONFIG_STOP_TWO ;", "osapi->RS485Start( &cfg1 );",
          "modbusMasterCtx485->Timeout=5000;", "osapi->modbus_master_init( modbusMasterCtx485, osapi->RS485);"}},
        {550, 39, "1",
         {" params[0] = (I32)1;", " params[1] = (I32)MI[3];", " params[2] = (I32)9600;", " params[3] = (I32)0;",
          " params[4] = (I32)8;", " params[5] = (I32)1;", " DRV_IOCTL(com, IOCTL_COM_MBSLAVEINIT, params);"}},
        {550, 55, "2",
         {" params[0] = (I32)2;", " params[1] = (I32)19200;", " params[2] = (I32)2;", " params[3] = (I32)7;",
          " params[4] = (I32)2;", " DRV_IOCTL(com, IOCTL_COM_MBMASTERINIT, params);"}},
        {777, 39, "1", {}},
        {777, 55, "1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.revision << " kind " << c.kind << " port " << c.port);
        // family() begins a new build with empty lists, no errors and free ports, but elements
        // defined with el() stay. Later tests rely on both: they define an element once and
        // compile it under several revisions.
        family(c.revision);
        el(10, c.kind, c.kind == 39 ? slave(c.port) : master(c.port));
        EXPECT_EQ(then(10), c.lines);
        EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
        // The port digit becomes an index, "1" to 0 and "2" to 1. Revision 777 must leave the flag
        // clear, since it sets nothing up.
        EXPECT_EQ(gen().instructionState().portConfigured[size_t(c.port[0] - '1')], c.revision != 777);
    }
}

TEST_F(SerialTest, APortIsSetUpOnce)
{
    for (int revision : {280, 550}) {
        SCOPED_TRACE(revision);
        // A slave and a master on port 1: the second is refused and writes nothing.
        family(revision);
        el(10, 39, slave("1"));
        el(11, 55, master("1"));
        EXPECT_FALSE(then(10).isEmpty());
        EXPECT_TRUE(then(11).isEmpty());
        // Only the second element is reported, under its own number 11. The flag belongs to the
        // port and not to the instruction kind, so a slave blocks a master.
        EXPECT_EQ(errorTexts(), QStringList{err(2, 11, kRS232Twice)});
        // Each port has its own flag, whatever the other holds.
        family(revision);
        // Elements 10 and 11 are still defined from above. Compiling 12 takes port 2 and 10 takes
        // port 1; then 11 fails on port 1, and 12 fails on port 2 because its own first compile
        // took the flag. Compiling one element twice in a build therefore counts as two set-ups.
        el(12, 55, master("2"));
        EXPECT_FALSE(then(12).isEmpty());
        EXPECT_FALSE(then(10).isEmpty());
        EXPECT_TRUE(then(11).isEmpty());
        EXPECT_TRUE(then(12).isEmpty());
        EXPECT_EQ(errorTexts(), (QStringList{err(2, 11, kRS232Twice), err(2, 12, kRS485Twice)}));
        // A new build starts with both ports free.
        family(revision);
        // Element 11 was refused in both builds above and passes here, which shows that the
        // refusal came from the flag and not from its parameters.
        EXPECT_FALSE(then(11).isEmpty());
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(SerialTest, PortOptionsOutsideTheirValuesAreRefused)
{
    struct Case {
        const char* name;
        QList<compiler::TParametre> P;
        int text;
    };
    // Each case spoils one parameter and leaves the others valid, so exactly one error is
    // expected. Both ends are tried where a value has a lower and an upper limit, such as data
    // bits 4 and 9 or stop bits 0 and 3.
    const Case cases[] = {
        {"port 3", slave("3"), 3104},
        {"port 0", slave("0"), 3104},
        {"parity 3", slave("1", "3"), 3105},
        {"data bits 9", slave("1", "0", "9"), 3106},
        {"data bits 4", slave("1", "0", "4"), 3106},
        {"stop bits 3", slave("1", "0", "8", "3"), 3107},
        {"stop bits 0", slave("1", "0", "8", "0"), 3107},
    };
    for (int revision : {280, 550}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << revision << " " << c.name);
            family(revision);
            el(10, 39, c.P);
            EXPECT_TRUE(then(10).isEmpty());
            EXPECT_EQ(errorTexts(), QStringList{err(2, 10, text(c.text))});
            // A refused set-up must not claim port 1, otherwise a correct one later in the same
            // build would be turned down as a duplicate.
            EXPECT_FALSE(gen().instructionState().portConfigured[0]);
        }
    }
    // Revisions without a serial port interface refuse every serial instruction.
    family(250);
    el(10, 39, slave("1"));
    // Twelve equal parameters are enough here. The port, P12, is 1 and valid, so the expected
    // error 3110 can come only from the revision and not from a bad port.
    el(11, 45, QList<compiler::TParametre>(12, par("#", "1")));
    el(12, 56, request("1", "MW", "1", "40", "2"));
    EXPECT_TRUE(then(10).isEmpty());
    EXPECT_TRUE(then(11).isEmpty());
    EXPECT_TRUE(then(12).isEmpty());
    // One error per element, in the order of compiling, with the same text for the Modbus set-up,
    // the ASCII port and the Modbus read.
    EXPECT_EQ(errorTexts(), (QStringList{err(2, 10, text(3110)), err(2, 11, text(3110)), err(2, 12, text(3110))}));
}

TEST_F(SerialTest, AsciiPortPerFamily)
{
    // P12 port .. P8 stop bits, P7 end of text, P6 busy, P5 error, P4 received, P3 sent,
    // P2 receive size, P1 receive buffer.
    auto ascii = [&](const char* port) {
        // The four flags use different bits, MB[1] busy to MB[4] sent, so swapped parameters would
        // show in the expected lines.
        return QList<compiler::TParametre>{par("MW", "20"), par("#", "32"), par("MB", "4"), par("MB", "3"),
                                           par("MB", "2"), par("MB", "1"), par("#", "13"), par("#", "1"),
                                           par("#", "8"), par("#", "1"), par("#", "9600"), par("#", port)};
    };
    family(280);
    el(10, 45, ascii("1"));
    el(11, 45, ascii("2"));
    // These lines don't depend on the port. What changes between elements 10 and 11 is the
    // configuration type, the start call and the port given to GenericUARTStart; the variable is
    // called cfg232 for both.
    const QStringList common = {"ctx->EndOfText = 13;", "ctx->FlagBusy = &MB[1];", "ctx->FlagError = &MB[2];",
                                "ctx->FlagReceived = &MB[3];", "ctx->FlagSent = &MB[4];", "ctx->RecvBuffer = &MW[20];",
                                "ctx->RecvSize = 32;"};
    EXPECT_EQ(then(10), QStringList({"VORN_RS232_Config cfg232;", "cfg232.Super.Baud = 9600;",
                                     "cfg232.Config = UART_CONFIG_WLEN_8| UART_CONFIG_PAR_EVEN| UART_CONFIG_STOP_ONE ;",
                                     "osapi->RS232Start( &cfg232 );"})
                            + common + QStringList{"osapi->GenericUARTStart(ctx, osapi->RS232);"});
    EXPECT_EQ(then(11), QStringList({"VORN_RS485_Config cfg232;", "cfg232.Super.Baud = 9600;",
                                     "cfg232.Config = UART_CONFIG_WLEN_8| UART_CONFIG_PAR_EVEN| UART_CONFIG_STOP_ONE ;",
                                     "osapi->RS485Start( &cfg232 );"})
                            + common + QStringList{"osapi->GenericUARTStart(ctx, osapi->RS485);"});
    EXPECT_FALSE(gen().instructionState().portConfigured[0]); // no port flag for the ASCII port
    family(550);
    // The newer family takes eleven values, params[0] to params[10], before the driver call. Flags
    // and buffer are passed as addresses cast to I32, so the driver gets the places to write to
    // and not their present contents.
    EXPECT_EQ(then(11), (QStringList{"params[0] = (I32)2;", "params[1] = (I32)9600;", "params[2] = (I32)1;",
                                     "params[3] = (I32)8;", "params[4] = (I32)1;", "params[5] = (I32)13;",
                                     "params[6] = (I32)&MB[1];", "params[7] = (I32)&MB[2];", "params[8] = (I32)&MB[3];",
                                     "params[9] = (I32)32;", "params[10] = (I32)&MW[20];",
                                     " DRV_IOCTL(com, IOCTL_COM_ASCIICONFIG, params);"}));
    EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
    // A port other than 1 and 2 is refused rather than written half.
    family(280);
    el(12, 45, ascii("3"));
    EXPECT_TRUE(then(12).isEmpty());
    EXPECT_EQ(errorTexts(), QStringList{err(2, 12, text(3104))});
}

TEST_F(SerialTest, ModbusReadsOfRegistersAndCoils)
{
    family(280);
    // The remote address picks the register function. 40 is a holding register, and 100040 is
    // input register 100040 - 100000 = 40, so both requests send address 40 and differ in the
    // function. A local MB block turns the read into a coil read.
    el(10, 56, request("1", "MW", "5", "40", "2"));
    el(11, 56, request("1", "MW", "5", "100040", "2"));
    el(12, 56, request("1", "MB", "100", "0", "20"));
    // k is the number of the message within the build. Data[0] and Data[1] hold the high and low
    // byte of the remote address, 0 and 40 here, or 0 and 0 for the third request; Data[2] and
    // Data[3] hold the count. The last line stores k in SI[49], which marks the request as the one
    // waiting for an answer.
    auto sent = [](const char* function, const char* c, int k) {
        return QStringList{"modmsg232->Address =17 ;", QStringLiteral("modmsg232->Function =VORN_MODBUS_FUNC_") + function,
                           "modmsg232->Data [0] =0 ;", QStringLiteral("modmsg232->Data [1] =%1 ;").arg(k == 3 ? 0 : 40),
                           "modmsg232->Data[2] = 0;", QStringLiteral("modmsg232->Data[3] =") + c + " ;",
                           "modmsg232->Length =4;", "SB[30] = 0;", "SB[31] = 0;", "SB[32] = 0;",
                           "modbusMasterCtx232->Flags=0;", "osapi->modbus_master_send(modbusMasterCtx232, modmsg232);",
                           QStringLiteral("SI[49] = %1;").arg(k)};
    };
    // The numbers 1, 2 and 3 follow the order of compiling, so these three calls can't be
    // reordered without changing the expected text.
    EXPECT_EQ(then(10), sent("READ_HOLDING_REGISTERS;", "2", 1));
    EXPECT_EQ(then(11), sent("READ_INPUT_REGISTERS;", "2", 2));
    EXPECT_EQ(then(12), sent("READ_COIL_STATUS;", "20", 3));
    EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();

    // Every request adds three blocks to the main code, for timeout, error and reply. Each block
    // tests SI[49] against its own number, so only the request that was sent last reacts, and then
    // clears SI[49] so that the answer is handled once. SB[30] reports a timeout, SB[31] an error
    // and SB[32] a reply. The blanks argument covers the two leading spaces that the coil read has
    // before its error test.
    auto replies = [](int k, const QStringList& copy, bool blanks = false) {
        const QString n = QString::number(k);
        return QStringList{"if((modbusMasterCtx232->Flags & VORN_MODBUS_FLAGS_TIMEOUT) && (SI[49]==" + n + "))", "{",
                           "SB[30]=1;", "SB[31]=0;", "SI[49]=0;", "modbusMasterCtx232->Flags=0;", "};",
                           QString(blanks ? "  " : "") + "if((modbusMasterCtx232->Flags & VORN_MODBUS_FLAGS_ERROR) && (SI[49]=="
                               + n + "))",
                           "{", "SB[31]=1;", "SB[30]=0;", "SI[49]=0;", "modbusMasterCtx232->Flags=0;", "};",
                           "if((modbusMasterCtx232->Flags & VORN_MODBUS_FLAGS_RECEIVED) && (SI[49]==" + n + "))", "{"}
               + copy
               + QStringList{"SI[49]=0;", "modbusMasterCtx232->Flags=0;", "SB[30]=0;", "SB[31]=0;", "SB[32]=1;", "};"};
    };
    // Two registers are four bytes, and the copy swaps each pair because Modbus sends the high
    // byte first. After three header bytes, l=0 takes _inBuf[4] and l=1 takes _inBuf[3]; l=2 takes
    // _inBuf[6] and l=3 takes _inBuf[5].
    const QStringList registers = {" char* ptr = &MW[5];", " for (int l=0; l<4; l++)", " if ((l/2)*2==l)", " {",
                                   " ptr[l] = modbusMasterCtx232->_inBuf[l+4];", " }", " else", " {",
                                   " ptr[l] = modbusMasterCtx232->_inBuf[l+2];", " };"};
    // Only the 20 coils asked for are copied.
    const QStringList coils = {" int rcvbytcount=modbusMasterCtx232->_inBuf[2];",
                               " for (int lbd=0; lbd<rcvbytcount; lbd++)", " {",
                               " char rcvd =modbusMasterCtx232->_inBuf[lbd+3]; ",
                               " for (char lbit=0; lbit<8 && lbd*8+lbit<20 ;lbit++)", "  {", "   if (rcvd & (1<<lbit))",
                               "   {", "    MB[100+lbd*8+lbit] = 1;", "   }", "   else", "   {",
                               "    MB[100+lbd*8+lbit] = 0;", "   };", "  };", " };"};
    // The replies stand in the order of compiling. In the coil copy, 20 coils arrive in three
    // bytes; the test lbd*8+lbit<20 stops in the last byte after bit 3, that is at MB[119], so the
    // padding bits don't overwrite MB[120] to MB[123].
    EXPECT_EQ(lists.mainCode, replies(1, registers) + replies(2, registers) + replies(3, coils, true));

    // Port 2 reads 485 everywhere; the newer family hands the request to the driver.
    family(280);
    el(13, 56, request("2", "MW", "5", "40", "2"));
    for (const QString& line : then(13) + lists.mainCode)
        EXPECT_FALSE(line.contains("232")) << line.toStdString();
    // first() needs a list that isn't empty, so this line also depends on the read having added
    // its reply blocks. The first of them is the timeout test.
    EXPECT_TRUE(lists.mainCode.first().contains("modbusMasterCtx485"));
    family(550);
    // The local address goes to the driver as a pointer and no reply blocks are generated, which
    // is why the main code stays empty on this family.
    EXPECT_EQ(then(13), (QStringList{"params[0] = (I32)2;", "params[1] = (I32)17;", "params[2] = (I32)&MW[5];",
                                     "params[3] = (I32)40;", "params[4] = (I32)2;",
                                     "DRV_IOCTL(com, IOCTL_COM_MBMASTERREAD, params);"}));
    EXPECT_TRUE(lists.mainCode.isEmpty());
    family(777);
    EXPECT_TRUE(then(13).isEmpty());
    EXPECT_TRUE(lists.mainCode.isEmpty());
}

TEST_F(SerialTest, ModbusWrites)
{
    family(280);
    // Builds the expected text for several coils. The remote address 300 is 1*256+44, hence
    // Data[0] =1 and Data[1] =44. The byte count is rounded up: 8 coils give (8+7)/8 = 1 byte and
    // length 6, 9 coils give 2 bytes and length 7. The length is the five bytes before the coil
    // data plus the data itself.
    auto coilLines = [](int count) {
        const QString c = QString::number(count);
        const int bytes = (count + 7) / 8;
        return QStringList{"modmsg232->Address =17 ;", "modmsg232->Function =VORN_MODBUS_FUNC_FORCE_MULTIPLE_COILS;",
                           "modmsg232->Data[0] =1 ;", "modmsg232->Data[1] =44 ;", "modmsg232->Data[2] = 0;",
                           "modmsg232->Data[3] =" + c + " ;", " int ByteSay=0;", " int l=0;", " int MBSay=0;",
                           " int SoncMB=0;", " modmsg232->Data[5]=0;", " for ( MBSay=0 ; MBSay<" + c + "; MBSay++)",
                           " {", " if(MB[7 + MBSay]==0)", "     {", "     modmsg232->Data[5+ByteSay] &= ~(1<<l); ",
                           "     }", "     else", "     {", "     modmsg232->Data[5+ByteSay] |= (1<<l); ", "     };",
                           " l++;", " if(l==8)", "     {", "     ByteSay++;", "     modmsg232->Data[5+ByteSay]=0;",
                           "     l=0;", "     };", " };", "modmsg232->Data[4] =" + QString::number(bytes) + ";",
                           "modmsg232->Length =" + QString::number(bytes + 5) + "; "};
    };
    // All writes end with these lines, followed by the message number in SI[49]. The status bits
    // and the flags are cleared before the send, so an old result can't be taken for the answer to
    // the new request.
    const QStringList tail = {"SB[30] = 0;", "SB[31] = 0;", "SB[32] = 0;", "modbusMasterCtx232->Flags=0;",
                              "osapi->modbus_master_send(modbusMasterCtx232, modmsg232);"};
    // 8 coils fill one byte, 9 two: the byte count and the length follow.
    el(10, 57, request("1", "MB", "7", "300", "8"));
    el(11, 57, request("1", "MB", "7", "300", "9"));
    EXPECT_EQ(then(10), coilLines(8) + tail + QStringList{"SI[49] = 1;"});
    EXPECT_EQ(then(11), coilLines(9) + tail + QStringList{"SI[49] = 2;"});
    // A count of 1 switches to the single coil function, which carries a value in place of a
    // count: Data[2] is 255 for on and 0 for off, and Data[3] is 0. The length is then always 4.
    el(12, 57, request("1", "MB", "7", "300", "1"));
    EXPECT_EQ(then(12), QStringList({"modmsg232->Address =17 ;", "modmsg232->Function =VORN_MODBUS_FUNC_FORCE_SINGLE_COIL;",
                                     "modmsg232->Data[0] =1 ;", "modmsg232->Data[1] =44 ;", "modmsg232->Data[2] = 0;",
                                     "modmsg232->Data[3] =1 ;", " int ByteSay=0;", " int l=0;", " int MBSay=0;",
                                     " int SoncMB=0;", " if(MB[7 + MBSay]==0)", "     {", "     modmsg232->Data[2] =0;",
                                     "     modmsg232->Data[3] =0;", "     }", "     else", "     {",
                                     "     modmsg232->Data[2] =255;", "     modmsg232->Data[3] =0;", "     };",
                                     "modmsg232->Length =4; "})
                            + tail + QStringList{"SI[49] = 3;"});
    // Three registers are six bytes, and 5 + 6 gives the length 11. The bytes are swapped as in
    // the reads: l=0 goes to Data[6] and l=1 to Data[5], so the high byte is sent first. The copy
    // has braces of its own, which keep the pointer ptr local to this write.
    el(13, 57, request("1", "MW", "9", "40", "3"));
    EXPECT_EQ(then(13), QStringList({"modmsg232->Address =17 ;",
                                     "modmsg232->Function =VORN_MODBUS_FUNC_PRESET_MULTIPLE_REGISTERS;",
                                     "modmsg232->Data[0] =0 ;", "modmsg232->Data[1] =40 ;", "modmsg232->Data[2] = 0;",
                                     "modmsg232->Data[3] =3 ;", "modmsg232->Data[4] =6;", "  {//ptr hatavermesin",
                                     " char* ptr = &MW[9];", " for (int l=0; l<6; l++)", " if ((l/2)*2==l)", " {",
                                     " modmsg232->Data[6+l] = ptr[l];", " }", " else", " {",
                                     " modmsg232->Data[4+l] = ptr[l];", " };", "  }", "modmsg232->Length =11;"})
                            + tail + QStringList{"SI[49] = 4;"});
    // The single register form has no count and no byte count, so the value starts at Data[2]: l=0
    // goes to Data[3] and l=1 to Data[2]. Address 416 is 1*256+160, which checks the split with a
    // low byte above 127.
    el(14, 57, request("1", "MW", "9", "416", "1"));
    EXPECT_EQ(then(14), QStringList({"modmsg232->Address =17 ;",
                                     "modmsg232->Function =VORN_MODBUS_FUNC_PRESET_SINGLE_REGISTER;",
                                     "modmsg232->Data[0] =1 ;", "modmsg232->Data[1] =160 ;", "  {",
                                     " char* ptr = &MW[9];", " for (int l=0; l<2; l++)", " if ((l/2)*2==l)", " {",
                                     " modmsg232->Data[3+l] = ptr[l];", " }", " else", " {",
                                     " modmsg232->Data[1+l] = ptr[l];", " };", "  }", "modmsg232->Length =4;"})
                            + tail + QStringList{"SI[49] = 5;"});
    EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
    // A write has no copy lines in its reply.
    EXPECT_EQ(lists.mainCode.mid(14, 8), (QStringList{"if((modbusMasterCtx232->Flags & VORN_MODBUS_FLAGS_RECEIVED) && (SI[49]==1))",
                                                      "{", "SI[49]=0;", "modbusMasterCtx232->Flags=0;", "SB[30]=0;",
                                                      "SB[31]=0;", "SB[32]=1;", "};"}));
    // Every build numbers its messages from 1 again, so it gives the same text.
    const QStringList first = lists.mainCode;
    family(280);
    for (int KId = 10; KId <= 14; ++KId)
        then(KId);
    EXPECT_EQ(lists.mainCode, first);
}

TEST_F(SerialTest, ModbusCountsAddressesAndBlocksOutsideTheirRange)
{
    struct Case {
        const char* name;
        int kind;
        QList<compiler::TParametre> P;
        int text;
    };
    // The limits are 255 coils, 125 registers for a read and 123 for a write. A block must also
    // end inside its memory: 1020 + 5 = 1025 is past the 1024 bits of MB, and 501 + 12 = 513 is
    // past the 512 words of MW. Remote addresses end at 65535, or 165535 for input registers.
    // Coils have no form above 100000, and registers can't be read into MI.
    const Case cases[] = {
        {"256 coils", 56, request("1", "MB", "0", "0", "256"), 3111},
        {"0 coils", 57, request("1", "MB", "0", "0", "0"), 3111},
        {"126 register reads", 56, request("1", "MW", "0", "0", "126"), 3111},
        {"124 register writes", 57, request("1", "MW", "0", "0", "124"), 3111},
        {"coils past MB", 56, request("1", "MB", "1020", "0", "5"), 604},
        {"registers past MW", 57, request("1", "MW", "501", "0", "12"), 604},
        {"remote address 65536", 57, request("1", "MW", "0", "65536", "1"), 3113},
        {"input register 165536", 56, request("1", "MW", "0", "165536", "1"), 3113},
        {"coil read from 100000", 56, request("1", "MB", "0", "100000", "1"), 3113},
        {"registers in MI", 56, request("1", "MI", "0", "0", "1"), 604},
        {"port 3", 56, request("3", "MW", "0", "0", "1"), 3104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        family(280);
        el(10, c.kind, c.P);
        EXPECT_TRUE(then(10).isEmpty());
        // A refused request must leave no reply blocks behind either, as they would wait for a
        // message that is never sent.
        EXPECT_TRUE(lists.mainCode.isEmpty());
        EXPECT_EQ(errorTexts(), QStringList{err(2, 10, text(c.text))});
    }
    // The largest requests pass.
    family(280);
    // These sit exactly on the limits: 769 + 255 = 1024 uses MB up to its last bit, 387 + 125 =
    // 512 uses MW up to its last word, and 165535 is the highest input register address.
    el(10, 56, request("1", "MB", "769", "0", "255"));
    el(11, 56, request("1", "MW", "387", "165535", "125"));
    el(12, 57, request("1", "MW", "0", "0", "123"));
    EXPECT_FALSE(then(10).isEmpty());
    EXPECT_FALSE(then(11).isEmpty());
    EXPECT_FALSE(then(12).isEmpty());
    EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SerialTest, PulseOutputs)
{
    // P1 channel, P2 and P3 the pulse settings.
    auto start = [](const char* channel) {
        // The first setting is a register and the second a constant, so their places in the
        // HSPOInit call, fourth and seventh, can be told apart.
        return QList<compiler::TParametre>{par("#", channel), par("MI", "2"), par("#", "500")};
    };
    for (int revision : {260, 280, 550}) {
        SCOPED_TRACE(revision);
        family(revision);
        el(10, 34, start("0"));
        el(11, 34, start("1"));
        el(12, 35, {par("#", "1")});
        EXPECT_EQ(then(10), (QStringList{"osapi->HSPOInit(osapi->HSPO0,0,0,MI[2],0,0,500,0);", "osapi->HSPO0->Enabled=1;"}));
        EXPECT_EQ(then(11), (QStringList{"osapi->HSPOInit(osapi->HSPO1,0,0,MI[2],0,0,500,0);", "osapi->HSPO1->Enabled=1;"}));
        EXPECT_EQ(then(12), QStringList{"osapi->HSPO1->Enabled=0;"});
        // Each start adds the status lines of both channels, whichever channel it starts, while
        // the stop instruction adds none. The lines copy the pulse count less one and the enabled
        // state to SI[80] and SB[35] for channel 0, and to SI[81] and SB[36] for channel 1.
        const QStringList status = {" SI[80]=osapi->HSPO0->_Ni-1;", " SB[35]=osapi->HSPO0->Enabled;",
                                    " SI[81]=osapi->HSPO1->_Ni-1;", " SB[36]=osapi->HSPO1->Enabled;"};
        EXPECT_EQ(lists.mainCode, status + status); // two starts, twice
        EXPECT_TRUE(errors.empty());
    }
    // A channel the newer pulse instructions have taken keeps its own status lines.
    family(550);
    // The flag has to be set after family(), which resets the state. With channel 0 marked, a
    // start of that same channel adds the status lines of channel 1 only.
    gen().instructionState().pulseStatusWritten[0] = true;
    el(10, 34, start("0"));
    then(10);
    EXPECT_EQ(lists.mainCode, (QStringList{" SI[81]=osapi->HSPO1->_Ni-1;", " SB[36]=osapi->HSPO1->Enabled;"}));
    // Channel 2 is refused; the simulator has no pulse output.
    family(280);
    el(13, 34, start("2"));
    el(14, 35, {par("#", "2")});
    EXPECT_TRUE(then(13).isEmpty());
    EXPECT_TRUE(then(14).isEmpty());
    EXPECT_EQ(errorTexts(), (QStringList{err(2, 13, text(3108)), err(2, 14, text(3108))}));
    family(777);
    EXPECT_TRUE(then(10).isEmpty());
    EXPECT_TRUE(lists.mainCode.isEmpty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(SerialTest, ClockSet)
{
    // P7 hour, P6 minute, P5 second, P4 day, P3 month, P2 year, P1 weekday.
    el(10, 40, {par("MI", "7"), par("#", "24"), par("#", "13"), par("#", "1"), par("#", "0"), par("#", "0"),
                par("MI", "1")});
    family(280);
    // Values are not checked when compiling: month 13 is accepted and the generated code limits
    // each field at run time, constants included. The month is stored less one and the year with
    // two digits, so the copies to SI add them back: tm_mon+1 in SI[9] and 24 + 2000 = 2024 in
    // SI[10].
    EXPECT_EQ(then(10), (QStringList{"tm1.tm_hour=MI[1];", "   if ((tm1.tm_hour >= 24) || (tm1.tm_hour < 0)){tm1.tm_hour=0;}",
                                     "tm1.tm_min =0;", "   if ((tm1.tm_min >= 60) || (tm1.tm_min < 0)){tm1.tm_min=0;}",
                                     "tm1.tm_sec =0;", "   if ((tm1.tm_sec >= 60) || (tm1.tm_sec < 0)){tm1.tm_sec=0;}",
                                     "tm1.tm_mday=1;", "   if ((tm1.tm_mday >= 32) || (tm1.tm_mday < 1)){tm1.tm_mday=1;}",
                                     "tm1.tm_mon =13-1;", "   if ((tm1.tm_mon >= 12) || (tm1.tm_mon < 0)){tm1.tm_mon=1;}",
                                     "tm1.tm_year=24;", "   if ((tm1.tm_year <= 10)){tm1.tm_year=11;}",
                                     "tm1.tm_wday=MI[7];", "   if ((tm1.tm_wday >= 7) || (tm1.tm_wday < 0)){tm1.tm_wday=0;}",
                                     "osapi->RTCSetTime(&tm1);", "SI[5] =tm1.tm_hour;", "SI[6] =tm1.tm_min;",
                                     "SI[7] =tm1.tm_sec;", "SI[8] =tm1.tm_mday;", "SI[9] =tm1.tm_mon+1;",
                                     "SI[10] =tm1.tm_year+2000;", "SI[11] =tm1.tm_wday;"}));
    family(550);
    // The driver gets the values as given, month 13 without the minus one and no limits in the
    // generated text. The order runs from hour to weekday, which is P7 down to P1.
    EXPECT_EQ(then(10), (QStringList{" params[0] = MI[1];", " params[1] = 0;", " params[2] = 0;", " params[3] = 1;",
                                     " params[4] = 13;", " params[5] = 24;", " params[6] = MI[7];",
                                     " DRV_IOCTL(rtc, IOCTL_RTC_SETDATETIME, params);"}));
    family(777);
    EXPECT_TRUE(then(10).isEmpty());
    EXPECT_TRUE(errors.empty());
    family(250);
    EXPECT_TRUE(then(10).isEmpty());
    // Revision 250 refuses the clock with an error, whereas 777 above passes over it silently.
    // Both give empty lines, so only the error list tells them apart.
    EXPECT_EQ(errorTexts(), QStringList{err(2, 10, text(3110))});
}

TEST_F(SerialTest, EncoderSetUpAndReset)
{
    // P7 multiplier, P6 divider, P5 enable, P4 match, P3 scaled position, P2 direction,
    // P1 set value.
    el(10, 41, {par("MI", "9"), par("MB", "5"), par("MI", "8"), par("#", "100"), par("MB", "4"), par("#", "4"),
                par("#", "10")});
    el(11, 42);
    // The position is scaled by multiplier over divider, so a count of 100 gives 100 * 10 / 4 =
    // 250 in MI[8]. The direction bit comes from comparing the count with the one of the previous
    // scan, and so the old count must be overwritten last. When both are equal, MB[5] keeps its
    // value.
    const QStringList scaled280 = {"MI[8] = *(osapi->HSENCPos) * 10 / 4;",
                                   "if ((*SonEncoderCounter) > *(osapi->HSENCPos))", "  {", "MB[5]=1;", "  };",
                                   "if ((*SonEncoderCounter) < *(osapi->HSENCPos))", "  {", "MB[5]=0;", "  };",
                                   "(*SonEncoderCounter) = *(osapi->HSENCPos);"};
    for (int revision : {280, 550}) {
        family(revision);
        // On these families the element has no lines of its own: the set-up goes to the first scan
        // and the scaling to the main code. It also claims encoder[0].
        EXPECT_TRUE(then(10).isEmpty());
        EXPECT_EQ(lists.firstScan, QStringList{"osapi->HSEncInit(0,0,0,0,-1,-1,QP,0);"});
        EXPECT_EQ(lists.mainCode, scaled280);
        EXPECT_TRUE(lists.endBlock.isEmpty());
        EXPECT_TRUE(gen().instructionState().encoder[0]);
        EXPECT_EQ(then(11), QStringList{"*(osapi->HSENCPos)=0;"});
    }
    family(260);
    EXPECT_EQ(then(10), (QStringList{"*(osapi->EncoderMul) =10;", "*(osapi->EncoderDiv) =4;",
                                     "*(osapi->EncoderEnable) =MB[4];"}));
    EXPECT_TRUE(lists.mainCode.isEmpty());
    // The older family does its scaling in the end block and not in the main code, and writes the
    // enable bit there a second time. It also copies the set value to MI[9] and hands over the
    // match value 100.
    EXPECT_EQ(lists.endBlock, (QStringList{"  ", "*(osapi->EncoderEnable) =MB[4];", "MI[8] = *(osapi->EncoderCounter) * 10 / 4;",
                                           "if ((*SonEncoderCounter) > *(osapi->EncoderCounter))", "  {", "MB[5]=1;",
                                           "  };", "if ((*SonEncoderCounter) < *(osapi->EncoderCounter))", "  {",
                                           "MB[5]=0;", "  };", "(*SonEncoderCounter) = *(osapi->EncoderCounter);",
                                           "MI[9]= *(osapi->EncoderSet);", "*(osapi->EncoderMatch) =100;"}));
    // The counter is restored from the scaled position by the reverse calculation: 250 in MI[8]
    // gives 250 * 4 / 10 = 100.
    EXPECT_EQ(lists.firstScan, QStringList{"*(osapi->EncoderCounter)=(MI[8] * 4 / 10);"});
    EXPECT_EQ(then(11), QStringList{"*(osapi->EncoderCounter) =0;"});
    EXPECT_TRUE(errors.empty());
    // The simulator writes nothing and claims nothing; a claimed counter refuses it.
    family(777);
    EXPECT_TRUE(then(10).isEmpty());
    EXPECT_TRUE(then(11).isEmpty());
    EXPECT_TRUE(lists.firstScan.isEmpty());
    EXPECT_FALSE(gen().instructionState().encoder[0]);
    family(280);
    // Set after family(), which would clear it. The set-up claims entry 0, yet a claim on entry 2
    // is enough to refuse it, and the refusal comes before anything is added to the first scan.
    gen().instructionState().encoder[2] = true;
    EXPECT_TRUE(then(10).isEmpty());
    EXPECT_TRUE(lists.firstScan.isEmpty());
    EXPECT_EQ(errorTexts(), QStringList{err(2, 10, text(529))});
}

} // namespace
