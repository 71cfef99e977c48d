// Golden lines of the high-speed output, counter and encoder instructions per controller
// family and earlier claims, the start-up lines of the newer family, and what they refuse.

#include "GeneratorFixture.h"

using namespace testsupport;

namespace {

using Params = QList<compiler::TParametre>;

// All errors expected here are of kind 2, so only the element and the message vary.
QString err(int KId, const QString& text) { return QStringLiteral("2:%1:").arg(KId) + text; }

// The opening lines are kept apart from the channel lines because the tests check that a driver is
// opened once per build, however many elements use it.
const QStringList kHsoOpen{" hso = DRV_OPEN(DRIVER_HSO, 0);"};
const QStringList kEncOpen{"enc = DRV_OPEN(DRIVER_ENC, 0);"};
QStringList hsoInit(int c)
{
    // The set-up of one pulse channel, with two status words that move with the channel: channel 0
    // hands over SI[80] and SI[83], channel 2 hands over SI[82] and SI[85].
    return {QStringLiteral(" params[0] = %1;").arg(c), QStringLiteral(" params[1] = (I32)&SI[%1];").arg(80 + c),
            " params[2] = APP_GET_FNADDR(event_hso_onfinished);", QStringLiteral(" params[3] = (I32)&SI[%1];").arg(83 + c),
            " DRV_IOCTL(hso, IOCTL_HSO_INIT, params);"};
}

// The parameter builders use a different operand for almost every setting, so a swapped argument
// shows up in the expected line.
class HighSpeedTest : public GeneratorTest {
protected:
    // Compiles once, with 1, and returns the lines after the opening brace. A refused element
    // gives an empty list, which mid(1) leaves empty.
    QStringList then(int KId)
    {
        // Errors pile up when a test compiles several elements in one build, so a refusal shows
        // only as a change in the count. The condition is checked just for elements that were
        // accepted.
        const int before = errors.count();
        const compiler::tkosulsonuc r = gen().KontakCompile(KId, 1);
        if (errors.count() == before) { // a refused element gives nothing at all
            EXPECT_EQ(r.condition, " 1 ") << KId;
        }
        return r.thenLines.mid(1);
    }
    // 82: P1..P6 settings, P7 channel.
    static Params train(const char* channel)
    {
        return {par("MI", "1"), par("#", "1000"), par("MI", "2"), par("#", "0"), par("#", "5"), par("MI", "3"),
                par("#", channel)};
    }
    // 83: P1, P2 settings, P3 channel.
    static Params two(const char* channel) { return {par("MI", "4"), par("#", "500"), par("#", channel)}; }
    // 88/95/96: P1 frequency, P2 direction, P3 position, P4 enable.
    static Params encoder(const char* area = "MB", const char* address = "13")
    {
        // The enable is the one parameter that varies. By default it is the bit MB[13], whose
        // edges the generated code must follow; a constant has no edges and takes a shorter path.
        return {par("MI", "10"), par("MB", "11"), par("MI", "12"), par(area, address)};
    }
    // 69: P1 reset, P2 frequency, P3 count, P4 channel.
    static Params counter(const char* channel) { return {par("MB", "20"), par("MI", "21"), par("MI", "22"), par("#", channel)}; }
    // 92: P1 frequency, P2 count, P3 input.
    static Params selected(const char* input) { return {par("MI", "23"), par("MI", "24"), par("#", input)}; }
    // 86/87: P1 reload, P2 mode, P3 output, P4 count, P5 channel.
    static Params preset(const char* mode, const char* channel, const char* area = "QP", const char* address = "5")
    {
        // Area and address can be chosen because the code for the output depends on them: QP, MB
        // and a constant are each treated differently.
        return {par("#", "100"), par("#", mode), par(area, address), par("MI", "6"), par("#", channel)};
    }
};

// The start lines belong to each element, but the status lines belong to the channel and go to the
// main code once. Written for every element, they would only repeat the same copy.
TEST_F(HighSpeedTest, OlderPulseOutputsWriteEachChannelsStatusLinesOnce)
{
    family(280);
    el(10, 82, train("0"));
    el(11, 82, train("0"));
    el(12, 83, two("1"));
    el(13, 93, {par("#", "1")});
    const QStringList start{"osapi->HSPOInit(osapi->HSPO0,0,MI[2],1000,MI[1],MI[3],5,0);", "osapi->HSPO0->Enabled=1;"};
    // The parameters are reordered for the call: P3, P2, P1, P6 and P5 give MI[2], 1000, MI[1],
    // MI[3] and 5.
    EXPECT_EQ(then(10), start);
    EXPECT_EQ(lists.mainCode, (QStringList{" SI[80]=osapi->HSPO0->_Ni-1;", " SB[35]=osapi->HSPO0->Enabled;"}));
    EXPECT_EQ(then(11), start);
    // The second element on channel 0 repeats its start lines but must leave the two status lines
    // as they were.
    EXPECT_EQ(lists.mainCode.size(), 2);
    EXPECT_EQ(then(12), (QStringList{"   osapi->HSPOInit(osapi->HSPO1,(MI[4]>100), osapi->HSPO1->_Freq,MI[4],MI[4],500,0,0);",
                                     "   osapi->HSPO1->Enabled=1;"}));
    // The status operands move with the channel: SI[80] and SB[35] for channel 0, SI[81] and
    // SB[36] for channel 1.
    EXPECT_EQ(lists.mainCode.mid(2), (QStringList{" SI[81]=osapi->HSPO1->_Ni-1;", " SB[36]=osapi->HSPO1->Enabled;"}));
    EXPECT_EQ(then(13), QStringList{"   osapi->HSPO1->Enabled=0;"});
    EXPECT_TRUE(lists.initCode.isEmpty());
    EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
}

// Set-up goes to the start-up code in two steps, the driver once per build and then each channel
// at its first use. Kinds 82 and 83 share this record, so whichever comes first does it for both.
TEST_F(HighSpeedTest, NewerPulseOutputsSetTheirChannelsUpOnceAtStart)
{
    family(550);
    el(10, 82, train("0"));
    el(11, 83, two("0"));
    el(12, 83, two("2"));
    el(13, 93, {par("#", "2")});
    // params[1] points back into the same array, so the settings from params[2] on are handed over
    // as one block. The busy bit SB[53] is set only if the driver accepts the start, which it
    // reports with 0.
    EXPECT_EQ(then(10), (QStringList{" params[0] = 0;", " params[1] = (U32)&params[2];", " params[2] = MI[2];",
                                     " params[3] = MI[3];", " params[4] = 1000;", " params[5] = 5;", " params[6] = MI[1];",
                                     " params[7] = 0;", "    if(DRV_IOCTL(hso, IOCTL_HSO_START, params)==0)",
                                     "      SB[53]=1;"}));
    EXPECT_EQ(lists.initCode, kHsoOpen + hsoInit(0));
    EXPECT_EQ(then(11), (QStringList{" params[0] = 0;", " params[1] = MI[4];", " params[2] = 500;",
                                     "      if (DRV_IOCTL(hso, IOCTL_HSOC_START, params)==0)", "        SB[53]=1;"}));
    // Kind 83 on a channel that kind 82 has already set up adds nothing.
    EXPECT_EQ(lists.initCode, kHsoOpen + hsoInit(0));
    EXPECT_FALSE(then(12).isEmpty());
    // Channel 2 adds its own five lines but no second opening of the driver.
    EXPECT_EQ(lists.initCode, kHsoOpen + hsoInit(0) + hsoInit(2));
    // The stop clears the bit that a start on the same channel sets: 53 plus channel 2 is SB[55].
    EXPECT_EQ(then(13), (QStringList{" params[0] = 2;", "DRV_IOCTL(hso, IOCTL_HSO_STOP, params);", " SB[55]=0;"}));
    // No status copies are needed in the main code, since the channel set-up hands the addresses
    // of the status words to the driver.
    EXPECT_TRUE(lists.mainCode.isEmpty());
    EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
    // A stop alone still opens the driver it talks to.
    family(550);
    EXPECT_FALSE(then(13).isEmpty());
    // A stop opens the driver but does not set up its channel, so no channel lines may follow.
    EXPECT_EQ(lists.initCode, kHsoOpen);
}

// Kind 94 is missing from the list because it needs no hardware; the next test checks it, for the
// simulator too.
TEST_F(HighSpeedTest, TheSimulatorWritesOnlyTheSoftwarePulseOutput)
{
    family(777);
    // The other kinds of this group, each with parameters that are valid elsewhere, so that an
    // empty result comes from the family and not from a bad setting.
    const std::pair<int, Params> hardware[] = {
        {82, train("0")}, {83, two("1")}, {93, {par("#", "0")}}, {69, counter("0")}, {92, selected("0")},
        {86, preset("1", "0")}, {87, preset("1", "0")}, {88, encoder()}, {95, encoder()}, {96, encoder()},
        {89, {par("MI", "1")}}, {90, {par("MI", "1")}}, {91, {par("MI", "1")}}, {97, {par("MI", "1")}},
        {98, {par("MI", "1")}}, {99, {par("MI", "1")}},
    };
    int KId = 10;
    for (const auto& h : hardware) {
        el(KId, h.first, h.second);
        EXPECT_TRUE(then(KId).isEmpty()) << h.first;
        ++KId;
    }
    EXPECT_TRUE(lists.mainCode.isEmpty() && lists.firstScan.isEmpty() && lists.endBlock.isEmpty()
                && lists.initCode.isEmpty());
    // Skipped elements must not claim anything. A claim left behind would make a later element be
    // refused because of one that wrote no code.
    const compiler::InstructionState& s = gen().instructionState();
    EXPECT_FALSE(s.pulseStatusWritten[0] || s.encoder[0] || s.encoder[1] || s.encoderChannel[0] || s.pulseDriverOpen);
    EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
}

// The output is switched by the program itself, with MI[41] as a countdown that the timer block
// lowers. It is reloaded at 0, by turns with the on part and the off part.
TEST_F(HighSpeedTest, SoftwarePulseOutputCountsDownInTheTimerBlock)
{
    for (int revision : {280, 550, 777, 250}) {
        SCOPED_TRACE(revision);
        family(revision);
        // P1 is the output, P2 the countdown, P3 the shortest part that still switches, and P4 the
        // share of the on part: 1000 * 250 / 1000 = 250 counts on, then 1000 - 250 = 750 off.
        el(10, 94, {par("QP", "40"), par("MI", "41"), par("#", "10"), par("#", "250"), par("#", "1000")});
        const QStringList s = statement(QStringLiteral("():10"));
        EXPECT_EQ(lists.timerList, (QStringList{" if (MI[41]!=0)", "  MI[41]--;"}));
        EXPECT_TRUE(flags.timersUsed);
        // A part shorter than 10 is still counted down, but the output does not switch for it.
        // When the condition ends, output and countdown are both cleared, so the next run begins
        // with the on part.
        const QStringList expected{" ", "if (1)", "{", "  if (MI[41]==0)", "   {", "    if (QP[40]==0)", "     {",
                                   "      MI[41] =1000 * 250 / 1000;", "      if (MI[41] >= 10)", "         QP[40] =1;",
                                   "     }", "     else", "     {", "      MI[41] =1000 - 1000 * 250 / 1000;",
                                   "      if (MI[41] >= 10)", "       QP[40] =0;", "     }", "   }", "}", "else", "{",
                                   "   QP[40] =0;", "   MI[41] =0;", "};"};
        // The first two lines, up to the condition, are left out of the comparison; the test is
        // about the two branches.
        EXPECT_EQ(s.mid(2), expected.mid(2));
    }
}

TEST_F(HighSpeedTest, ChannelsAndFamiliesWithoutCodeAreRefused)
{
    struct Case {
        int revision;
        int kind;
        Params P;
        // The number of the expected message, turned into its wording by text() when the case is
        // checked.
        int text;
    };
    // The limits differ by family: kind 82 has channels 0 and 1 in revision 280 but 0 to 2 in 550.
    // Kind 92 takes inputs 0 and 1 in the older family, while the newer one refuses 2 and 8 as
    // well as an input given by an operand. Message 3110 marks a kind that the family does not
    // have at all, even if its settings are right.
    const Case cases[] = {
        {280, 82, train("2"), 3108},
        {550, 82, train("3"), 3185},
        {550, 83, two("-1"), 3185},
        {280, 93, {par("MI", "1")}, 3112},
        {280, 86, preset("1", "3"), 3187},
        {550, 87, preset("1", "3"), 3187},
        {280, 69, counter("2"), 3186},
        {250, 69, counter("2"), 3186},
        {280, 92, selected("2"), 3186},
        {550, 92, selected("2"), 3183},
        {550, 92, selected("8"), 3183},
        {550, 92, {par("MI", "23"), par("MI", "24"), par("MI", "1")}, 3183},
        {280, 99, {par("MI", "1")}, 3184},
        {250, 82, train("0"), 3110},
        {250, 86, preset("1", "0"), 3110},
        {250, 90, {par("MI", "1")}, 3110},
        {400, 88, encoder(), 3110},
        {550, 69, counter("0"), 3110},
        {280, 92, {par("#", "5"), par("MI", "24"), par("#", "0")}, 604},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.revision << " kind " << c.kind);
        family(c.revision);
        el(10, c.kind, c.P);
        EXPECT_TRUE(then(10).isEmpty());
        EXPECT_EQ(errorTexts(), QStringList{err(10, text(c.text))});
        // The check comes before the writing: a refused element must not leave set-up or status
        // lines behind in the shared lists.
        EXPECT_TRUE(lists.mainCode.isEmpty() && lists.firstScan.isEmpty() && lists.initCode.isEmpty());
    }
}

// In the newer family the input decides the channel: 3 and 4 both mean channel 1, and 7 means
// channel 2. The encoder of kind 95 uses channel 1 as well, so after element 10 both elements 11
// and 12 come too late.
TEST_F(HighSpeedTest, NewerCounterOnAnInputClaimsItsChannel)
{
    family(550);
    el(10, 92, selected("4"));
    el(11, 92, selected("3"));
    el(12, 95, encoder());
    el(13, 92, selected("7"));
    // Set-up and start share one block here. An encoder passes its direction bit in params[5]; a
    // counter has none and hands over PLC_DUMMY instead.
    EXPECT_EQ(then(10), (QStringList{" {//hsc start", "params[0] = 1;", "params[1] = ENC_IN_B;", "params[2] = (I32)&MI[24];",
                                     "params[3] = (I32)&SI[45];", "params[4] = (I32)&MI[23];",
                                     "params[5] = (I32)&PLC_DUMMY[0];",
                                     "params[6] = APP_GET_FNADDR(event_enc_onfinished);",
                                     "DRV_IOCTL(enc, IOCTL_ENC_INIT, params);", "params[0] = 1;", "params[1] = 0;",
                                     "DRV_IOCTL(enc, IOCTL_ENC_START, params);", " }//hscend"}));
    EXPECT_TRUE(then(11).isEmpty());
    EXPECT_TRUE(then(12).isEmpty());
    EXPECT_EQ(errorTexts(), (QStringList{err(11, text(3181)), err(12, text(3181))}));
    const QStringList ch2 = then(13);
    ASSERT_GE(ch2.size(), 4);
    EXPECT_EQ(ch2[1], "params[0] = 2;");
    EXPECT_EQ(ch2[2], "params[1] = ENC_IN_B;");
    // The status word moves with the channel, 44 plus 2 here and 44 plus 1 for element 10.
    EXPECT_EQ(ch2[4], "params[3] = (I32)&SI[46];");
    // The two refused elements and the second channel must not open the driver again.
    EXPECT_EQ(lists.initCode, kEncOpen);
    EXPECT_TRUE(lists.endBlock.isEmpty() && lists.mainCode.isEmpty());
}

// Counter channel 0 and the encoder exclude each other in this family, and the first one compiled
// wins. The test runs through the orders: encoder set-up first, counter first, encoder first.
TEST_F(HighSpeedTest, OlderInputCountersAndTheEncoderClaimOneAnother)
{
    family(280);
    // Kind 41 sets up the encoder without being one of the encoder kinds, yet its claim has to
    // count in the same way.
    el(1, 41, {par("MI", "9"), par("MB", "5"), par("MI", "8"), par("#", "100"), par("MB", "4"), par("#", "4"),
               par("#", "10")});
    el(10, 69, counter("0"));
    el(11, 92, selected("0"));
    el(12, 88, encoder());
    then(1);
    EXPECT_TRUE(errors.empty());
    then(10);
    then(11);
    EXPECT_EQ(errorTexts(), (QStringList{err(10, text(529)), err(11, text(529))}));
    // The refused counter on input 0 must not leave a claim of its own.
    EXPECT_FALSE(gen().instructionState().encoder[1]);
    // An encoder after the encoder set-up is the same hardware used in the same way.
    then(12);
    // Still the two errors from before, so the encoder was accepted.
    EXPECT_EQ(errors.count(), 2);

    // Two counters on channel 0: set up once, read twice; then the encoders are refused.
    family(280);
    el(10, 69, counter("0"));
    el(11, 69, counter("0"));
    then(10);
    then(11);
    // Set-up depends on the channel and is written once; the reading lines depend on the operands
    // of each element and are written for both, although they happen to be equal here.
    EXPECT_EQ(lists.firstScan, QStringList{"osapi->HSICInit(HSIC_CH0,0,0,0,0,-1,-1,0,0);"});
    const QStringList read{"MI[22]= HSIC0;", "MI[21]= *(osapi->HSIC0F);", "   if (MB[20]) ", "    {",
                           "      osapi->_HSIC0->Value=0;", "      TIMER2_TAILR_R=TIMER2_TAILR_R;", "    }"};
    EXPECT_EQ(lists.mainCode, read + read);
    el(12, 88, encoder());
    el(13, 41, {par("MI", "9"), par("MB", "5"), par("MI", "8"), par("#", "100"), par("MB", "4"), par("#", "4"),
                par("#", "10")});
    then(12);
    then(13);
    EXPECT_EQ(errorTexts(), (QStringList{err(12, text(529)), err(13, text(529))}));

    // An encoder first: the counters after it are refused.
    family(280);
    el(12, 88, encoder());
    then(12);
    EXPECT_TRUE(gen().instructionState().encoder[0]);
    then(10);
    EXPECT_EQ(errorTexts(), QStringList{err(10, text(529))});

    // Channel 1 of kind 92 from revision 274, and below it.
    for (int revision : {274, 272}) {
        family(revision);
        el(14, 92, selected("1"));
        // In the older family kind 92 leaves its own block empty; all its lines go to the first
        // scan and the main code.
        EXPECT_TRUE(then(14).isEmpty());
        QStringList first{"osapi->HSICInit(HSIC_CH1,0,0,0,0,-1,-1,0,0);"}, main;
        if (revision >= 274) {
            first << " SI[20]=1;";
            main << " osapi->HSFreqMeasureInterval = SI[20];";
        }
        EXPECT_EQ(lists.firstScan, first);
        EXPECT_EQ(lists.mainCode, main + QStringList({"MI[24]= HSIC1;", "MI[23]= *(osapi->HSIC1F);"}));
    }
}

// The earliest family has its own registers. The channels are crossed: channel 1 uses
// EncoderCounter and claims encoder[1], channel 0 uses EncoderCounter2 and claims encoder[2].
TEST_F(HighSpeedTest, EarlyInputCounterAndEncoder)
{
    family(250);
    el(10, 69, counter("1"));
    EXPECT_EQ(then(10), QStringList{"*(osapi->EncoderEnable) =2;"});
    // The reset clears the operand, the hardware counter and the reset bit itself, so one request
    // resets once. The frequency register is multiplied by 10 for the program.
    EXPECT_EQ(lists.endBlock, (QStringList{"  ", "*(osapi->EncoderEnable) =2;", "MI[22] = *(osapi->EncoderCounter);",
                                           "MI[21] = *(osapi->EncoderFreq) * 10;", "if (MB[20])", "{", "MI[22]=0;",
                                           "*(osapi->EncoderCounter)=0;", "MB[20]=0;", "}"}));
    // The first scan loads the hardware from MI[22], so counting goes on from the value the
    // operand already holds.
    EXPECT_EQ(lists.firstScan, QStringList{"*(osapi->EncoderCounter)=MI[22];"});
    EXPECT_TRUE(gen().instructionState().encoder[1]);

    family(250);
    el(11, 69, counter("0"));
    then(11);
    EXPECT_EQ(lists.endBlock[2], "MI[22] = *(osapi->EncoderCounter2);");
    EXPECT_EQ(lists.endBlock[3], "MI[21] = *(osapi->Encoder2Freq) * 10;");
    EXPECT_TRUE(gen().instructionState().encoder[2]);

    family(250);
    el(12, 96, encoder());
    // The enable is copied from its bit instead of being a fixed value as for the counter. The
    // position is read in the end block and also saved as the previous one.
    EXPECT_EQ(then(12), (QStringList{"*(osapi->EncoderMul) =1;", "*(osapi->EncoderDiv) =1;",
                                     "*(osapi->EncoderEnable) =MB[13];"}));
    EXPECT_EQ(lists.endBlock, (QStringList{"  ", "MI[12] = *(osapi->EncoderCounter);",
                                           "(*SonEncoderCounter) = *(osapi->EncoderCounter);"}));
}

TEST_F(HighSpeedTest, OlderEncoderReadsWhileEnabled)
{
    // The direction comes from comparing the previous position with the new one: from 100 to 90
    // sets MB[11], from 90 to 100 clears it, and no movement leaves it alone. The new position is
    // saved last; saved earlier, it would always compare equal.
    const QStringList direction{"if ((*SonEncoderCounter) > *(osapi->HSENCPos))", "  {", "MB[11]=1;", "  };",
                                "if ((*SonEncoderCounter) < *(osapi->HSENCPos))", "  {", "MB[11]=0;", "  };",
                                "(*SonEncoderCounter) = *(osapi->HSENCPos);"};
    // A constant enable: the always-true reading block, nothing in the end block.
    family(280);
    el(10, 95, encoder("#", "1"));
    EXPECT_TRUE(then(10).isEmpty());
    // With a constant enable there is no edge to wait for, so the start position is loaded from
    // MI[12] in the first scan.
    EXPECT_EQ(lists.firstScan, (QStringList{" osapi->HSEncInit(0,0,0,0,-1,-1,QP,0);", " *(osapi->HSENCPos) = MI[12];",
                                            " SI[20]=1;"}));
    EXPECT_EQ(lists.mainCode, QStringList({"   if (1)", "         {", "           MI[12]= *(osapi->HSENCPos);",
                                           "           MI[10]= *(osapi->HSENCF);",
                                           " osapi->HSFreqMeasureInterval = SI[20];", "          }"})
                                  + direction);
    EXPECT_TRUE(lists.endBlock.isEmpty());

    // An enable bit, twice: its previous value is taken once.
    family(272);
    el(11, 88, encoder());
    el(12, 96, encoder());
    then(11);
    then(12);
    // On the scan where MB[13] turns on, the position is loaded from MI[12] into the hardware; on
    // later scans the copy runs the other way. With the bit off, MI[12] and MI[10] keep their last
    // values. Revision 272 has no measuring interval, so that line is missing.
    const QStringList gated = QStringList{"   if ((MB[13]) && (!MBEsk[13]))", "      {", "        *(osapi->HSENCPos) = MI[12];",
                                          "      }", "      else", "      {", "        if (MB[13]) ", "         {",
                                          "           MI[12]= *(osapi->HSENCPos);", "           MI[10]= *(osapi->HSENCF);",
                                          "          }", "      }"}
                              + direction;
    EXPECT_EQ(lists.mainCode, gated + gated);
    // Both elements use MB[13], but its previous value is saved once, in the end block, after both
    // have tested the edge.
    EXPECT_EQ(lists.endBlock, QStringList{"MBEsk[13]=MB[13];"});
    EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
}

// The three kinds stand for fixed channels: 88 for 0, 95 for 1 and 96 for 2. Each is started in
// its own block and then follows its enable bit in the end block.
TEST_F(HighSpeedTest, NewerEncodersStartAndStopOnTheirEnable)
{
    family(550);
    el(10, 88, encoder());
    el(11, 96, encoder());
    el(12, 95, encoder("#", "1"));
    // Twelve lines per channel: start when the enable turns on, stop when it turns off. Only the
    // channel number differs.
    auto edge = [](int c) {
        const QString ch = QStringLiteral("      params[0] = %1;   ").arg(c);
        return QStringList{"   if ( MB[13] && (!MBEsk[13]))", "     {", ch, "      params[1] = 0;   ",
                           "      DRV_IOCTL(enc, IOCTL_ENC_START, params);", "     }", "   if ( !(MB[13]) && MBEsk[13])",
                           "     {", ch, "      params[1] = 0;   ", "      DRV_IOCTL(enc, IOCTL_ENC_STOP, params);", "     }"};
    };
    // Whether the Z input is used is decided at run time by SB[47], which moves with the channel
    // and is SB[49] for channel 2. The block also sets the enable bit, since it starts the encoder
    // itself.
    EXPECT_EQ(then(10), (QStringList{" {//enc start", " params[0] = 0;", " params[3] = (I32)&SI[44];", "        if (!SB[47])",
                                     "         params[1] = ENC_IN_A|ENC_IN_B|ENC_DIR_AB;", "        else",
                                     "         params[1] = ENC_IN_A|ENC_IN_B|ENC_IN_Z|ENC_DIR_AB;", "MB[13]=1;",
                                     " params[2] = (I32)&MI[12];", " params[4] = (I32)&MI[10];", " params[5] = (I32)&MB[11];",
                                     " params[6] = APP_GET_FNADDR(event_enc_onfinished);",
                                     " DRV_IOCTL(enc, IOCTL_ENC_INIT, params);", " params[0] = 0;", " params[1] = 0;",
                                     " DRV_IOCTL(enc, IOCTL_ENC_START, params);", " }//encend"}));
    EXPECT_EQ(lists.endBlock, edge(0) + QStringList{"MBEsk[13]=MB[13];"});
    // The second channel on the same enable sees the edge too: the previous value follows both.
    const QStringList second = then(11);
    EXPECT_EQ(second[3], "        if (!SB[49])");
    // The lines of the new channel go in front of the saved value, which has to stay last.
    EXPECT_EQ(lists.endBlock, edge(0) + edge(2) + QStringList{"MBEsk[13]=MB[13];"});
    const QStringList third = then(12);
    // A constant enable cannot be assigned, so the line that sets it has to be missing.
    EXPECT_FALSE(third.contains("#1=1;") || third.contains("1=1;"));
    EXPECT_EQ(third[1], " params[0] = 1;");
    // Twice 12 edge lines and one saved value. The constant enable of channel 1 adds nothing.
    EXPECT_EQ(lists.endBlock.size(), 25);
    EXPECT_EQ(lists.initCode, kEncOpen);
    EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
    // The older family accepts the same encoder twice; here channel 0 is already set up, and a
    // second element on it is refused.
    el(13, 88, encoder());
    EXPECT_TRUE(then(13).isEmpty());
    EXPECT_EQ(errorTexts(), QStringList{err(13, text(3180))});
}

// Every preset is compiled alone in a fresh build, so it must work without an encoder or counter
// before it.
TEST_F(HighSpeedTest, PresetsPerFamily)
{
    struct Case {
        int revision;
        int kind;
        QStringList lines;
    };
    // In the older family 89 and 97 write the same position register, while the counters also get
    // their timer's reload register written, as after a reset. In the newer family each kind only
    // picks a channel for the same request: 90 takes 0, 97 takes 1, 98 and 99 take 2.
    const Case cases[] = {
        {280, 97, {"*(osapi->HSENCPos)=MI[1];"}},
        {550, 97, {"params[0] = 1;", "params[1] = MI[1];", "DRV_IOCTL(enc, IOCTL_ENC_CLEAR, params);"}},
        {250, 97, {"*(osapi->EncoderCounter) =MI[1];"}},
        {280, 89, {"*(osapi->HSENCPos)=MI[1];"}},
        {550, 98, {"params[0] = 2;", "params[1] = MI[1];", "DRV_IOCTL(enc, IOCTL_ENC_CLEAR, params);"}},
        {280, 90, {"osapi->_HSIC0->Value=MI[1];", "TIMER2_TAILR_R=TIMER2_TAILR_R;"}},
        {280, 91, {"osapi->_HSIC1->Value=MI[1];", "TIMER0_TBILR_R=TIMER0_TBILR_R;"}},
        {550, 90, {"params[0] = 0;", "params[1] = MI[1];", "DRV_IOCTL(enc, IOCTL_ENC_CLEAR, params);"}},
        {550, 99, {"params[0] = 2;", "params[1] = MI[1];", "DRV_IOCTL(enc, IOCTL_ENC_CLEAR, params);"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.revision << " kind " << c.kind);
        family(c.revision);
        el(10, c.kind, {par("MI", "1")});
        EXPECT_EQ(then(10), c.lines);
        // A request of the newer family has its driver opened first.
        EXPECT_EQ(lists.initCode, c.revision == 550 ? kEncOpen : QStringList{});
        EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
    }
}

// Kind 86 sets its output at the preset and kind 87 clears it. In the older family the two differ
// only in the place of the output address within the call; the other place gets 0.
TEST_F(HighSpeedTest, CountersWithAnOutputAtThePreset)
{
    struct Case {
        int revision;
        int kind;
        Params P;
        QStringList lines;
    };
    // In the older family channels 0 and 1 are counters and channel 2 is the encoder. The number
    // of the output is passed along only for QP; for MB[8] both places hold -1. In the newer
    // family the mode goes to hso_int_dng, and the reload value 100 appears only for kind 86 with
    // mode 1.
    const Case cases[] = {
        {280, 86, preset("1", "0"), {"osapi->HSICInit(HSIC_CH0,MI[6],100,&QP[5],0,5,-1,QP,2);"}},
        {280, 87, preset("1", "1"), {"osapi->HSICInit(HSIC_CH1,MI[6],100,0,&QP[5],-1,5,QP,2);"}},
        {280, 86, preset("0", "2", "MB", "8"), {"osapi->HSEncInit(MI[6],100,&MB[8],0,-1,-1,QP,0);"}},
        {280, 87, preset("3", "2"), {"osapi->HSEncInit(MI[6],100,0,&QP[5],-1,5,QP,3);"}},
        {550, 86, preset("1", "1"),
         {"hso_int_dng[1] = 1;", "hso_int_pulsadet[1]=MI[6];", "hso_int_yenilemeval[1]=100;", "hso_set_bit[1] = (U8*)&QP[5];",
          "params[0] = 1;", "params[1] = MI[6];", "DRV_IOCTL(enc, IOCTL_ENC_START, params);"}},
        {550, 86, preset("0", "2"),
         {"hso_int_dng[2] = 0;", "hso_int_pulsadet[2]=0;", "hso_set_bit[2] = (U8*)&QP[5];", "params[0] = 2;",
          "params[1] = MI[6];", "DRV_IOCTL(enc, IOCTL_ENC_START, params);"}},
        {550, 87, preset("1", "0"),
         {"hso_int_dng[0] = 1;", "hso_int_pulsadet[0]=MI[6];", "hso_rst_bit[0] = (U8*)&QP[5];", "params[0] = 0;",
          "params[1] = MI[6];", "DRV_IOCTL(enc, IOCTL_ENC_START, params);"}},
        {550, 87, preset("0", "0"),
         {"hso_int_dng[0] = 0;", "hso_rst_bit[0] = (U8*)&QP[5];", "params[0] = 0;", "params[1] = MI[6];",
          "DRV_IOCTL(enc, IOCTL_ENC_START, params);"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.revision << " kind " << c.kind << " line " << c.lines[0].toStdString());
        family(c.revision);
        el(10, c.kind, c.P);
        // A second element on the same channel is allowed, so that a program can start the counter
        // from more than one place.
        el(11, c.kind, c.P);
        EXPECT_EQ(then(10), c.lines);
        EXPECT_EQ(then(11), c.lines);
        EXPECT_EQ(lists.initCode, c.revision == 550 ? kEncOpen : QStringList{});
        EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
    }
    // The output must be an operand whose address can be handed over.
    family(550);
    // The generated code takes the address of the output with &, which a constant does not have.
    el(12, 86, preset("1", "0", "#", "1"));
    EXPECT_TRUE(then(12).isEmpty());
    EXPECT_EQ(errorTexts(), QStringList{err(12, text(604))});
}

} // namespace
