// The code of the high-speed output instructions (82 pulse train with all settings, 83 pulse
// train from two settings, 93 stop, 94 software pulse output) and of the high-speed counter
// and encoder instructions (69 and 92 input counters, 86 and 87 counters with an output at
// the preset, 88, 95 and 96 encoders, 89, 97 and 98 encoder presets, 90, 91 and 99 counter
// presets).
//
// They drive controller hardware, so a simulator build writes nothing for them, except the
// software pulse output (94), which runs from the timer block of every build. The older
// family (271..300) talks to the firmware's `osapi` object, the newer family (500..600) to
// its pulse output driver `hso` and counter driver `enc`; the start-up function opens each
// driver once before its first request (BuildLists::initCode). The revisions up to 270 have
// code for the input counter, the encoders and the encoder presets only.
//
// Counter hardware is claimed through InstructionState: encoder[0] is the older family's one
// encoder (also claimed by the encoder set-up, kind 41), encoder[1] and encoder[2] its input
// counter channels 0 and 1 (up to 270: EncoderCounter and EncoderCounter2); the newer family
// claims its counter channels 0..2 in encoderChannel.

#include "compiler/ElementCodeGenerator.h"

namespace compiler {

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }
QString N(qint64 n) { return QString::number(n); }

bool early(int revision) { return revision <= 270; }

// Texts of these kinds.
constexpr int kEncoderChannelUsed[3] = {3180, 3181, 3182};
constexpr int kInputSelection = 3183;
constexpr int kNewerOnly = 3184;
constexpr int kPulseChannelNewer = 3185;
constexpr int kCounterChannel01 = 3186;
constexpr int kCounterChannel012 = 3187;
constexpr int kPulseChannelOlder = 3108;

} // namespace

void ElementCodeGenerator::HSOInitEkle(const QString& channel)
{
    QStringList& init = lists_.initCode;
    if (!instructions_.pulseDriverOpen) {
        init << S(" hso = DRV_OPEN(DRIVER_HSO, 0);");
        instructions_.pulseDriverOpen = true;
    }
    bool* setUp = channel == QLatin1String("0")   ? &instructions_.pulseStatusWritten[0]
                  : channel == QLatin1String("1") ? &instructions_.pulseStatusWritten[1]
                  : channel == QLatin1String("2") ? &instructions_.pulseChannel2
                                                  : nullptr;
    if (!setUp || *setUp)
        return;
    const int c = channel.toInt();
    init << S(" params[0] = ") + channel + S(";") << S(" params[1] = (I32)&SI[") + N(80 + c) + S("];")
         << S(" params[2] = APP_GET_FNADDR(event_hso_onfinished);") << S(" params[3] = (I32)&SI[") + N(83 + c) + S("];")
         << S(" DRV_IOCTL(hso, IOCTL_HSO_INIT, params);");
    *setUp = true;
}

void ElementCodeGenerator::openEncoderDriver()
{
    if (instructions_.encoderDriverOpen)
        return;
    lists_.initCode << S("enc = DRV_OPEN(DRIVER_ENC, 0);");
    instructions_.encoderDriverOpen = true;
}

bool ElementCodeGenerator::compilePulseKind(int KId, int kind, const QList<Operand>& P, tkosulsonuc& r)
{
    const int need = kind == 82 ? 7 : kind == 83 ? 3 : kind == 93 ? 1 : 5;
    if (!needParameters(KId, P, need))
        return false;
    auto op = [&](int n) { return P[n - 1].text; };
    QStringList& th = r.thenLines;

    if (kind == 94) {
        // The software pulse output: its down-counter runs in the timer block, once per tick.
        if (!needOperand(KId, P[0]) || !needOperand(KId, P[1]))
            return false;
        lists_.currentTimerLines << S(" if (") + op(2) + S("!=0)") << S("  ") + op(2) + S("--;");
        timerLinesPending_ = true;
        th << S("  if (") + op(2) + S("==0)") << S("   {") << S("    if (") + op(1) + S("==0)") << S("     {")
           << S("      ") + op(2) + S(" =") + op(5) + S(" * ") + op(4) + S(" / 1000;")
           << S("      if (") + op(2) + S(" >= ") + op(3) + S(")") << S("         ") + op(1) + S(" =1;") << S("     }")
           << S("     else") << S("     {")
           << S("      ") + op(2) + S(" =") + op(5) + S(" - ") + op(5) + S(" * ") + op(4) + S(" / 1000;")
           << S("      if (") + op(2) + S(" >= ") + op(3) + S(")") << S("       ") + op(1) + S(" =0;") << S("     }")
           << S("   }");
        r.elseLines << S("   ") + op(1) + S(" =0;") << S("   ") + op(2) + S(" =0;");
        return true;
    }

    if (flags_.simulator)
        return true; // no pulse output hardware in the simulator
    const bool older = isOlderFamily(flags_.revision);
    const bool newer = isNewerFamily(flags_.revision);
    if (!older && !newer) {
        noFamilyCode(KId);
        return true;
    }
    // The channel: a constant 0 or 1 (older family) or 0 to 2 (newer family).
    const Operand& channelOperand = P[kind == 82 ? 6 : kind == 83 ? 2 : 0];
    const std::optional<int> channel = constantInteger(KId, channelOperand);
    if (!channel)
        return false;
    if (*channel < 0 || *channel > (older ? 1 : 2)) {
        error(2, KId, core::TXT(older ? kPulseChannelOlder : kPulseChannelNewer));
        return false;
    }
    const QString c = N(*channel);
    const QString status = N(*channel + 53);

    if (older) {
        const QString object = S("osapi->HSPO") + c;
        if (kind == 93) {
            th << S("   ") + object + S("->Enabled=0;");
            return true;
        }
        if (kind == 82)
            th << S("osapi->HSPOInit(") + object + S(",0,") + op(3) + S(",") + op(2) + S(",") + op(1) + S(",") + op(6)
                      + S(",") + op(5) + S(",") + op(4) + S(");")
               << object + S("->Enabled=1;");
        else
            th << S("   osapi->HSPOInit(") + object + S(",(") + op(1) + S(">100), ") + object + S("->_Freq") + S(",")
                      + op(1) + S(",") + op(1) + S(",") + op(2) + S(",0,0);")
               << S("   ") + object + S("->Enabled=1;");
        bool& written = instructions_.pulseStatusWritten[size_t(*channel)];
        if (!written) {
            lists_.mainCode << S(" SI[") + N(80 + *channel) + S("]=osapi->HSPO") + c + S("->_Ni-1;")
                            << S(" SB[") + N(35 + *channel) + S("]=") + object + S("->Enabled;");
            written = true;
        }
        return true;
    }

    // Newer family.
    if (kind == 93) {
        // A stop in a program without any start still needs the driver opened.
        if (!instructions_.pulseDriverOpen) {
            lists_.initCode << S(" hso = DRV_OPEN(DRIVER_HSO, 0);");
            instructions_.pulseDriverOpen = true;
        }
        th << S(" params[0] = ") + op(1) + S(";") << S("DRV_IOCTL(hso, IOCTL_HSO_STOP, params);")
           << S(" SB[") + status + S("]=0;");
        return true;
    }
    if (kind == 82)
        th << S(" params[0] = ") + op(7) + S(";") << S(" params[1] = (U32)&params[2];")
           << S(" params[2] = ") + op(3) + S(";") << S(" params[3] = ") + op(6) + S(";")
           << S(" params[4] = ") + op(2) + S(";") << S(" params[5] = ") + op(5) + S(";")
           << S(" params[6] = ") + op(1) + S(";") << S(" params[7] = ") + op(4) + S(";")
           << S("    if(DRV_IOCTL(hso, IOCTL_HSO_START, params)==0)") << S("      SB[") + status + S("]=1;");
    else
        th << S(" params[0] = ") + op(3) + S(";") << S(" params[1] = ") + op(1) + S(";")
           << S(" params[2] = ") + op(2) + S(";") << S("      if (DRV_IOCTL(hso, IOCTL_HSOC_START, params)==0)")
           << S("        SB[") + status + S("]=1;");
    HSOInitEkle(c);
    return true;
}

bool ElementCodeGenerator::compileCounterKind(int KId, int kind, const QList<Operand>& P, tkosulsonuc& r)
{
    int need = 1;
    switch (kind) {
    case 69: case 88: case 95: case 96: need = 4; break;
    case 92: need = 3; break;
    case 86: case 87: need = 5; break;
    default: break;
    }
    if (!needParameters(KId, P, need))
        return false;
    if (flags_.simulator)
        return true; // no counter hardware in the simulator
    const int revision = flags_.revision;
    const bool older = isOlderFamily(revision);
    const bool newer = isNewerFamily(revision);
    auto op = [&](int n) { return P[n - 1].text; };
    auto adr = [&](int n) { return P[n - 1].address; };
    QStringList& th = r.thenLines;

    // Whether the build's family has code for the kind: the revisions up to 270 only for the
    // input counter, the encoders and their presets, the input counter not in the newer family.
    const bool earlyKind = kind == 69 || kind == 88 || kind == 95 || kind == 96 || kind == 89 || kind == 97
                           || kind == 98;
    if (!(older || (newer && kind != 69) || (early(revision) && earlyKind))) {
        noFamilyCode(KId);
        return true;
    }
    auto results = [&](std::initializer_list<int> boxes) {
        bool ok = true;
        for (int n : boxes)
            ok = needOperand(KId, P[n - 1]) && ok;
        return ok;
    };
    // A channel constant within 0..highest, else `text`.
    auto channelOf = [&](const Operand& o, int highest, int text) -> std::optional<int> {
        const std::optional<int> c = constantInteger(KId, o);
        if (!c)
            return std::nullopt;
        if (*c < 0 || *c > highest) {
            error(2, KId, core::TXT(text));
            return std::nullopt;
        }
        return c;
    };
    // Newer family: claims counter channel ch (false with the channel's text when taken).
    auto claimChannel = [&](int ch) {
        bool& used = instructions_.encoderChannel[size_t(ch)];
        if (used) {
            error(2, KId, core::TXT(kEncoderChannelUsed[ch]));
            return false;
        }
        used = true;
        return true;
    };
    auto clearRequest = [&](int ch) {
        openEncoderDriver();
        th << S("params[0] = ") + N(ch) + S(";") << S("params[1] = ") + op(1) + S(";")
           << S("DRV_IOCTL(enc, IOCTL_ENC_CLEAR, params);");
    };

    switch (kind) {
    // ---- input counters -------------------------------------------------------------------
    case 69: {
        if (!results({2, 3}))
            return false;
        const std::optional<int> c = channelOf(P[3], 1, kCounterChannel01);
        if (!c)
            return false;
        if (instructions_.encoder[0]) {
            error(2, KId, core::TXT(529));
            return true;
        }
        if (early(revision)) {
            // Up to 270 channel "1" is EncoderCounter (flag 2) and "0" EncoderCounter2 (flag 3).
            const bool first = *c == 1;
            const QString counter = first ? S("EncoderCounter") : S("EncoderCounter2");
            th << S("*(osapi->EncoderEnable) =2;");
            lists_.endBlock << S("  ") << S("*(osapi->EncoderEnable) =2;")
                            << op(3) + S(" = *(osapi->") + counter + S(");")
                            << op(2) + (first ? S(" = *(osapi->EncoderFreq) * 10;") : S(" = *(osapi->Encoder2Freq) * 10;"));
            lists_.firstScan << S("*(osapi->") + counter + S(")=") + op(3) + S(";");
            lists_.endBlock << S("if (") + op(1) + S(")") << S("{") << op(3) + S("=0;")
                            << S("*(osapi->") + counter + S(")=0;") << op(1) + S("=0;") << S("}");
            instructions_.encoder[first ? 1 : 2] = true;
            return true;
        }
        const QString x = N(*c);
        bool& used = instructions_.encoder[size_t(1 + *c)];
        if (!used)
            lists_.firstScan << S("osapi->HSICInit(HSIC_CH") + x + S(",0,0,0,0,-1,-1,0,0);");
        lists_.mainCode << op(3) + S("= HSIC") + x + S(";") << op(2) + S("= *(osapi->HSIC") + x + S("F);")
                        << S("   if (") + op(1) + S(") ") << S("    {") << S("      osapi->_HSIC") + x + S("->Value=0;")
                        << (*c == 0 ? S("      TIMER2_TAILR_R=TIMER2_TAILR_R;") : S("      TIMER0_TBILR_R=TIMER0_TBILR_R;"))
                        << S("    }");
        used = true;
        return true;
    }
    case 92: {
        if (!results({1, 2}))
            return false;
        if (newer) {
            // Input 0/1 channel 0, 3/4 channel 1, 6/7 channel 2; the first of a pair is pin A.
            const Operand& in = P[2];
            bool number = false;
            const int input = in.constant ? in.address.toInt(&number, 10) : -1;
            if (!number || input < 0 || input > 7 || input % 3 == 2) {
                error(2, KId, core::TXT(kInputSelection));
                return false;
            }
            const int ch = input / 3;
            openEncoderDriver();
            if (!claimChannel(ch))
                return false;
            th << S(" {//hsc start") << S("params[0] = ") + N(ch) + S(";")
               << S("params[1] = ") + (input % 3 == 0 ? S("ENC_IN_A") : S("ENC_IN_B")) + S(";")
               << S("params[2] = (I32)&") + op(2) + S(";") << S("params[3] = (I32)&SI[") + N(44 + ch) + S("];")
               << S("params[4] = (I32)&") + op(1) + S(";")
               // The driver's unused pointer goes to the dummy storage, not past the system bits.
               << S("params[5] = (I32)&PLC_DUMMY[0];") << S("params[6] = APP_GET_FNADDR(event_enc_onfinished);")
               << S("DRV_IOCTL(enc, IOCTL_ENC_INIT, params);") << S("params[0] = ") + N(ch) + S(";")
               << S("params[1] = 0;") << S("DRV_IOCTL(enc, IOCTL_ENC_START, params);") << S(" }//hscend");
            return true;
        }
        const std::optional<int> c = channelOf(P[2], 1, kCounterChannel01);
        if (!c)
            return false;
        if (instructions_.encoder[0]) {
            error(2, KId, core::TXT(529));
            return true;
        }
        const QString x = N(*c);
        bool& used = instructions_.encoder[size_t(1 + *c)];
        if (!used)
            lists_.firstScan << S("osapi->HSICInit(HSIC_CH") + x + S(",0,0,0,0,-1,-1,0,0);");
        if (revision >= 274) {
            lists_.firstScan << S(" SI[20]=1;");
            lists_.mainCode << S(" osapi->HSFreqMeasureInterval = SI[20];");
        }
        lists_.mainCode << op(2) + S("= HSIC") + x + S(";") << op(1) + S("= *(osapi->HSIC") + x + S("F);");
        used = true;
        return true;
    }

    // ---- counters with an output at the preset --------------------------------------------
    case 86:
    case 87: {
        if (!results({3}))
            return false;
        const std::optional<int> c = channelOf(P[4], 2, kCounterChannel012);
        if (!c)
            return false;
        const bool set = kind == 86;
        const Operand& mode = P[1];
        const bool mode1 = mode.constant && mode.address == QLatin1String("1");
        const QString k = N(*c);
        if (older) {
            const QString m = mode1 ? S("2") : op(2);
            const QString b = P[2].prefix == QLatin1String("QP[") ? adr(3) : S("-1");
            // The output bit goes to the firmware by its address, as the set bit or the reset bit.
            const QString bits = set ? S(",&") + op(3) + S(",0,") + b + S(",-1,QP,") + m + S(");")
                                     : S(",0,&") + op(3) + S(",-1,") + b + S(",QP,") + m + S(");");
            if (*c < 2)
                th << S("osapi->HSICInit(HSIC_CH") + k + S(",") + op(4) + S(",") + op(1) + bits;
            else
                th << S("osapi->HSEncInit(") + op(4) + S(",") + op(1) + bits;
            return true;
        }
        openEncoderDriver();
        if (mode1) {
            th << S("hso_int_dng[") + k + S("] = 1;") << S("hso_int_pulsadet[") + k + S("]=") + op(4) + S(";");
            if (set)
                th << S("hso_int_yenilemeval[") + k + S("]=") + op(1) + S(";");
        } else {
            th << S("hso_int_dng[") + k + S("] = 0;");
            if (set)
                th << S("hso_int_pulsadet[") + k + S("]=0;");
        }
        th << (set ? S("hso_set_bit[") : S("hso_rst_bit[")) + k + S("] = (U8*)&") + op(3) + S(";")
           << S("params[0] = ") + k + S(";") << S("params[1] = ") + op(4) + S(";")
           << S("DRV_IOCTL(enc, IOCTL_ENC_START, params);");
        return true;
    }

    // ---- encoders -------------------------------------------------------------------------
    case 88:
    case 95:
    case 96: {
        if (!results({1, 2, 3}))
            return false;
        const Operand& enable = P[3];
        const bool enableBit = !enable.prefix.isEmpty() && !enable.constant;
        if (enableBit && enable.esk.isEmpty() && !early(revision)) {
            error(2, KId, core::TXT(604)); // the enable must be a bit with a previous value
            return false;
        }
        const QString prev = enable.esk + S("[") + adr(4) + S("]");
        const QString prevLine = prev + S("=") + op(4) + S(";");
        if (early(revision)) {
            th << S("*(osapi->EncoderMul) =1;") << S("*(osapi->EncoderDiv) =1;")
               << S("*(osapi->EncoderEnable) =") + op(4) + S(";");
            lists_.endBlock << S("  ") << op(3) + S(" = *(osapi->EncoderCounter);")
                            << S("(*SonEncoderCounter) = *(osapi->EncoderCounter);");
            return true;
        }
        if (older) {
            // The one encoder of the older family, claimed as the encoder set-up claims it.
            if (instructions_.encoder[1] || instructions_.encoder[2]) {
                error(2, KId, core::TXT(529));
                return true;
            }
            lists_.firstScan << S(" osapi->HSEncInit(0,0,0,0,-1,-1,QP,0);")
                             << S(" *(osapi->HSENCPos) = ") + op(3) + S(";") << S(" SI[20]=1;");
            QStringList read;
            read << S("           ") + op(3) + S("= *(osapi->HSENCPos);") << S("           ") + op(1) + S("= *(osapi->HSENCF);");
            if (revision >= 274)
                read << S(" osapi->HSFreqMeasureInterval = SI[20];");
            read << S("          }");
            if (!enableBit) {
                lists_.mainCode << S("   if (1)") << S("         {") << read;
            } else {
                lists_.mainCode << S("   if ((") + op(4) + S(") && ") + S("(!") + prev + S("))") << S("      {")
                                << S("        *(osapi->HSENCPos) = ") + op(3) + S(";") << S("      }") << S("      else")
                                << S("      {") << S("        if (") + op(4) + S(") ") << S("         {") << read
                                << S("      }");
                if (!lists_.endBlock.contains(prevLine))
                    lists_.endBlock << prevLine;
            }
            lists_.mainCode << S("if ((*SonEncoderCounter) > *(osapi->HSENCPos))") << S("  {") << op(2) + S("=1;")
                            << S("  };") << S("if ((*SonEncoderCounter) < *(osapi->HSENCPos))") << S("  {")
                            << op(2) + S("=0;") << S("  };") << S("(*SonEncoderCounter) = *(osapi->HSENCPos);");
            instructions_.encoder[0] = true;
            return true;
        }
        // Newer family.
        const int ch = kind == 88 ? 0 : kind == 95 ? 1 : 2;
        const QString c = N(ch);
        openEncoderDriver();
        if (!claimChannel(ch))
            return false;
        th << S(" {//enc start") << S(" params[0] = ") + c + S(";") << S(" params[3] = (I32)&SI[") + N(44 + ch) + S("];")
           << S("        if (!SB[") + N(47 + ch) + S("])") << S("         params[1] = ENC_IN_A|ENC_IN_B|ENC_DIR_AB;")
           << S("        else") << S("         params[1] = ENC_IN_A|ENC_IN_B|ENC_IN_Z|ENC_DIR_AB;");
        if (enableBit) {
            th << op(4) + S("=1;");
            // Every channel started by the same enable bit sees its edge: the previous value
            // is taken after the last of their blocks.
            lists_.endBlock.removeAll(prevLine);
            lists_.endBlock << S("   if ( ") + op(4) + S(" && (!") + prev + S("))") << S("     {")
                            << S("      params[0] = ") + c + S(";   ") << S("      params[1] = 0;   ")
                            << S("      DRV_IOCTL(enc, IOCTL_ENC_START, params);") << S("     }")
                            << S("   if ( !(") + op(4) + S(") && ") + prev + S(")") << S("     {")
                            << S("      params[0] = ") + c + S(";   ") << S("      params[1] = 0;   ")
                            << S("      DRV_IOCTL(enc, IOCTL_ENC_STOP, params);") << S("     }") << prevLine;
        }
        th << S(" params[2] = (I32)&") + op(3) + S(";") << S(" params[4] = (I32)&") + op(1) + S(";")
           << S(" params[5] = (I32)&") + op(2) + S(";") << S(" params[6] = APP_GET_FNADDR(event_enc_onfinished);")
           << S(" DRV_IOCTL(enc, IOCTL_ENC_INIT, params);") << S(" params[0] = ") + c + S(";") << S(" params[1] = 0;")
           << S(" DRV_IOCTL(enc, IOCTL_ENC_START, params);") << S(" }//encend");
        return true;
    }

    // ---- presets --------------------------------------------------------------------------
    case 89:
    case 97:
    case 98: {
        if (early(revision))
            th << S("*(osapi->EncoderCounter) =") + op(1) + S(";");
        else if (older)
            th << S("*(osapi->HSENCPos)=") + op(1) + S(";");
        else
            clearRequest(kind == 89 ? 0 : kind == 97 ? 1 : 2);
        return true;
    }
    case 90:
    case 91:
    case 99: {
        if (newer) {
            clearRequest(kind == 90 ? 0 : kind == 91 ? 1 : 2);
            return true;
        }
        if (kind == 99) {
            error(2, KId, core::TXT(kNewerOnly));
            return false;
        }
        if (kind == 90)
            th << S("osapi->_HSIC0->Value=") + op(1) + S(";") << S("TIMER2_TAILR_R=TIMER2_TAILR_R;");
        else
            th << S("osapi->_HSIC1->Value=") + op(1) + S(";") << S("TIMER0_TBILR_R=TIMER0_TBILR_R;");
        return true;
    }
    default:
        return true;
    }
}

} // namespace compiler
