// Expansion module code of the controllers below firmware revision 271: the older bus
// protocol without maps or checksums. One chain of branches on the bus state identifies
// the modules, sends their configuration and (analog and thermocouple modules) their
// filters, and from then on alternates the output frame and the answer frame.
//
// A rack the protocol cannot serve (a kind outside its table) is refused, so that the
// module count of the identification query, the frame and the operand numbers agree.
// Rows a kind lacks (kind 21 has no inputs, kind 22 no outputs) give fixed zeros and write
// no operand.

#include "compiler/ModuleCode.h"
#include "compiler/ModuleRows.h"

namespace compiler {

using namespace modules;

namespace {

QString N(qint64 v) { return QString::number(v); }
QString key(int v) { return QString::number(v); }

// One module as every frame sees it. The same offset addresses the module's bytes in MODUL when
// sending and in resp->Data when reading, so both directions share one layout. Point numbers start
// at 16 * k, so a module in slot 2 starts at point 32.
struct Early {
    int model;
    int slot;
    int offset; // message offset
    int k;      // position number (the slot: every module is of a known kind)
};

// Length of a module's message within the shared frame. A digital module packs its eight points
// into one byte; the other kinds take a leading byte and six more. Every MODUL or resp->Data index
// used for a module must stay below its offset plus this length, or it runs into the next module.
int messageBytes(int model) { return model == 5 || model == 24 ? 1 : 7; }

// Dereferences without a test, so callers must check the optional first. The pair {"MW", 5}
// becomes MW[5].
QString operandText(const std::optional<std::pair<QString, int>>& o)
{
    return o->first + QLatin1Char('[') + N(o->second) + QLatin1Char(']');
}

// Emits the loop that packs eight QP points into the module's single byte. For slot 2 it runs l
// from 32 to 39, and QP[35] sets or clears bit 3. Each pass writes its own bit either way, so all
// eight bits are defined afterwards whatever the byte held before. With Exit set, the points are
// zeroed before they are packed, so the byte becomes 0.
void outputBlock(QStringList& out, const Early& m)
{
    const QString b = N(16 * m.k);
    out << QStringLiteral("for (int l=") + b + QStringLiteral("; l<") + b + QStringLiteral("+8; l++)") << QStringLiteral("{")
        << QStringLiteral("if (osapi->Exit==1)") << QStringLiteral("{") << QStringLiteral(" QP[l]=0;") << QStringLiteral("}")
        << QStringLiteral("if (QP[l]==0)") << QStringLiteral(" {")
        << QStringLiteral(" MODUL[") + N(m.offset) + QStringLiteral("] &= (~(1<<(l-") + b + QStringLiteral(")));")
        << QStringLiteral(" }") << QStringLiteral("else") << QStringLiteral(" {")
        << QStringLiteral("MODUL[") + N(m.offset) + QStringLiteral("] |= ((1<<(l-") + b + QStringLiteral(")));")
        << QStringLiteral(" }") << QStringLiteral("}");
}

// Emits the debounce of one input. The text relies on l and ipsnc, which the surrounding generated
// loop must have set. While the raw bit differs from IP[l], the counter climbs, and the point
// flips once it has reached IPFiltre[l]: a limit of 3 needs three counting answers and flips on
// the fourth, a limit of 0 flips at once. The reset stands last, so a flip also clears the counter
// in the same pass. A nonzero SI[115] stops both counting and flipping.
void inputFilterLines(QStringList& out)
{
    out << QStringLiteral("     if (ipsnc && (IP[l]==0) && !SI[115])") << QStringLiteral("      {")
        << QStringLiteral("       if (IPFiltreSay[l] >= IPFiltre[l])") << QStringLiteral("        IP[l]=1;")
        << QStringLiteral("       else") << QStringLiteral("        IPFiltreSay[l]++;") << QStringLiteral("      }")
        << QStringLiteral("     if (!(ipsnc) && (IP[l]==1) && !SI[115])") << QStringLiteral("      {")
        << QStringLiteral("       if (IPFiltreSay[l] >= IPFiltre[l])") << QStringLiteral("        IP[l]=0;")
        << QStringLiteral("       else") << QStringLiteral("        IPFiltreSay[l]++;") << QStringLiteral("      }")
        << QStringLiteral("     if ((ipsnc && (IP[l]==1)) || (!(ipsnc) && (IP[l]==0)))")
        << QStringLiteral("      IPFiltreSay[l]=0;");
}

// Branch head for a state that waits for the previous query to end. A timeout counts as an end
// too, so a silent bus does not hold the chain in that state. The text begins with else, so it has
// to follow directly after the closing brace of another branch.
QString endedCondition(int state)
{
    return QStringLiteral("else if((*expansions_ready==") + N(state) +
           QStringLiteral(") && ((resp->Status == VORN_EXPANSION_QUERY_STATUS_SUCCESS) || (resp->Status == "
                          "VORN_EXPANSION_QUERY_STATUS_TIMEOUT)))");
}

// Sends the whole frame, not one module's share, so a branch fills in the bytes of all modules
// before it adds this line.
const QString kSend = QStringLiteral(" osapi->ExpansionSendStream(VORN_EXPANSION_STROBE_DATA, MODUL, EXPANSION_FRAME_SIZE, resp);");

} // namespace

// Writes the code in the order it runs: digital outputs, defines, then the chain of states. The
// usual path is 0, 1, 3, then 78 if there is an analog or thermocouple module, and from there 5
// and 6 in turn. Each run of the generated code takes at most one branch, so an exchange spreads
// over several scans.
void ModulCompile2(QStringList& mainCode, db::Database& project, BuildErrorList& errors, const core::Language* language)
{
    ModuleReader reader(project, errors, language);
    const QList<RackRow> rack = reader.rack();
    // The first rack row is not treated as a module; the loop below starts at index 1 as well.
    // With nothing behind it, only the closing marker is written.
    if (rack.size() < 2) {
        mainCode << QStringLiteral("//ModulSon");
        return;
    }
    reader.checkRack(rack);
    QList<Early> mods;
    QStringList ids;
    int offset = 0;
    bool analog = false;
    // Gives each module its place in the frame. Kinds 5, 20 and 24 in slots 1 to 3 get offsets 0,
    // 1 and 8, and the frame is 9 bytes long.
    for (int i = 1; i < rack.size(); ++i) {
        const int model = rack[i].model;
        int id2 = 0;
        switch (model) {
        case 5: id2 = 1; break;
        case 24: id2 = 3; break;
        case 20: case 21: case 22: id2 = 5; analog = true; break;
        case 23: id2 = 6; analog = true; break;
        // The continue belongs to the for loop: the module gets neither an offset nor an id, and
        // the remaining rows are still examined, so that several unknown kinds are reported in one
        // run.
        default: reader.fault(kTextUnknownModule, i, {}, QString::number(model)); continue;
        }
        mods.append({model, i, offset, i});
        // Two bytes per module, in slot order. Kinds 5 and 20 give 0,1,0,5, which the answer in
        // state 1 has to match byte for byte.
        ids << QStringLiteral("0") << N(id2);
        offset += messageBytes(model);
    }
    // Nothing has been added to mainCode up to here, so a refused rack leaves the output
    // untouched.
    if (reader.failed())
        return;
    const int frame = offset;
    const int count = int(rack.size()) - 1;
    const int idCount = int(ids.size());

    // Pass 1: the outputs of the digital modules, every scan.
    for (const Early& m : mods)
        if (m.model == 5 || m.model == 24)
            outputBlock(mainCode, m);

    // The send lines and loops below use these names, so the defines have to come before the
    // chain.
    mainCode << QStringLiteral(" #define EXPANSION_COUNT\t\t\t") + N(count)
             << QStringLiteral(" #define EXPANSION_FRAME_SIZE\t") + N(frame)
             << QStringLiteral(" #define EXPANSION_ID_COUNT\t\t\t") + N(idCount);
    // Unpacks four 14-bit values from the seven bytes of an analog answer, highest bits first. The
    // bytes are copied to tmp first, so the shifts work on the wider elements there. Bytes 0x12
    // and 0x34 give the first value as 0x480 | 0x0D = 0x48D; the low two bits of 0x34 begin the
    // second value. Each line but the last must end in a backslash, or the macro breaks off.
    if (analog)
        mainCode << QStringLiteral("#define ANALOG_CONVERT(tmp, target, source) \\")
                 << QStringLiteral("do { \\")
                 << QStringLiteral(" int aci_; for (aci_ = 0; aci_ < 7; aci_++) (tmp)[aci_] = (source)[aci_]; \\")
                 << QStringLiteral(" (target)[0] = ((tmp)[0] << 6) | (((tmp)[1] >> 2) & 0x3F); \\")
                 << QStringLiteral(" (target)[1] = (((tmp)[1] & 0x03) << 12) | ((tmp)[2] << 4) | (((tmp)[3] >> 4) & 0x0F); \\")
                 << QStringLiteral(" (target)[2] = (((tmp)[3] & 0x0F) << 10) | ((tmp)[4] << 2) | (((tmp)[5] >> 6) & 0x03); \\")
                 << QStringLiteral(" (target)[3] = (((tmp)[5] & 0x3F) << 8) | (tmp)[6]; \\")
                 << QStringLiteral("} while(0)") << QStringLiteral("\t");

    // State 0: the identification query; state 1: its answer.
    mainCode << QStringLiteral("if((*expansions_ready==0) && ((*ModulDelay)==0))") << QStringLiteral("{")
             << QStringLiteral(" for(int ikl = 0; ikl < EXPANSION_ID_COUNT; ikl=ikl+2)") << QStringLiteral("  {")
             << QStringLiteral("   MODUL[ikl]=") + N(count) + QLatin1Char(';')
             << QStringLiteral("   MODUL[ikl+1]=") + N(frame) + QLatin1Char(';') << QStringLiteral("  }")
             << QStringLiteral(" osapi->ExpansionSendStream(VORN_EXPANSION_STROBE_ID, MODUL, EXPANSION_ID_COUNT, resp);")
             << QStringLiteral(" *expansions_ready=1;") << QStringLiteral("}");
    // A timeout returns to state 0 for a new query, while any status other than timeout or success
    // leaves the state at 1. On success, state 3 is set before the ids are compared, so that one
    // wrong byte can overwrite it with 0. State 0 then holds until *ModulDelay is 0 again.
    mainCode << QStringLiteral("else if(*expansions_ready==1)") << QStringLiteral("{")
             << QStringLiteral(" if(resp->Status == VORN_EXPANSION_QUERY_STATUS_TIMEOUT)")
             << QStringLiteral("  {*expansions_ready=0;}")
             << QStringLiteral(" if(resp->Status == VORN_EXPANSION_QUERY_STATUS_SUCCESS)")
             << QStringLiteral("  {*expansions_ready=3;")
             << QStringLiteral("\tconst uint8_t ids[] = {") + ids.join(QLatin1Char(',')) + QStringLiteral("};")
             << QStringLiteral("\tfor(int ikl = 0; ikl < EXPANSION_ID_COUNT; ikl++)") << QStringLiteral("\t {")
             << QStringLiteral("\t\tif(resp->Data[ikl] != ids[ikl])") << QStringLiteral("{")
             << QStringLiteral("     *expansions_ready=0; //fail tekrar restart")
             << QStringLiteral("     *ModulDelay = 300; //fail tekrar restart") << QStringLiteral("}")
             << QStringLiteral("\t }") << QStringLiteral(" }") << QStringLiteral("}");

    // State 3: the configuration frame.
    mainCode << endedCondition(3) << QStringLiteral("{");
    for (const Early& m : mods) {
        const QString o = N(m.offset);
        // Writes byte j of the current module's message; j may go up to 6 for the seven-byte
        // kinds.
        auto byte = [&](int j, const QString& v) { mainCode << QStringLiteral(" MODUL[") + N(m.offset + j) + QStringLiteral("]=") + v + QLatin1Char(';'); };
        if (m.model == 5 || m.model == 24) {
            mainCode << QStringLiteral(" MODUL[") + o + QStringLiteral("]=0;");
        } else if (m.model == 23) {
            const ModuleRows rows = reader.rows(QStringLiteral("3"), m.slot);
            mainCode << QStringLiteral(" MODUL[") + o + QStringLiteral("]=0x55;") << QStringLiteral(" MODUL[") + N(m.offset + 1) + QStringLiteral("]= 0;")
                     << QStringLiteral(" MODUL[") + N(m.offset + 2) + QStringLiteral("]=0;");
            // Bytes 3 to 6 hold the types of channels 0 to 3, counted from 0: an Oprtipid of 23 is
            // sent as 3. An unused channel is sent as 0xff, which cannot be mistaken for a type,
            // since those end at 7.
            for (int c = 0; c < 4; ++c)
                byte(3 + c, reader.inUse(rows, key(60 + c))
                                ? N(reader.number(rows, key(60 + c), Field::Oprtipid, 20, 27, 20) - 20)
                                : QStringLiteral("0xff"));
        } else {
            const ModuleRows rows = reader.rows(QStringLiteral("2"), m.slot);
            mainCode << QStringLiteral(" MODUL[") + o + QStringLiteral("]=0x55;");
            int j = 1;
            // Bytes 1 and 2 come from rows 54 and 55, bytes 3 to 6 from rows 50 to 53. The default
            // of 20 turns a row the kind lacks into 0, so the message keeps its seven bytes for
            // kinds 20, 21 and 22 alike.
            for (int k : {54, 55, 50, 51, 52, 53})
                byte(j++, N(reader.number(rows, key(k), Field::Oprtipid, 20, 22, 20) - 20));
        }
    }
    // Only a rack with analog or thermocouple modules goes through state 78, because the branch
    // for it is written under the same condition. Otherwise the configuration leads straight to
    // the output frame.
    mainCode << (analog ? QStringLiteral(" *expansions_ready=78;") : QStringLiteral(" *expansions_ready=5;")) << kSend
             << QStringLiteral("}") << QStringLiteral("else if((*expansions_ready>=76) && (*expansions_ready<=77))")
             << QStringLiteral("{") << QStringLiteral("(*expansions_ready)++;") << QStringLiteral("}");

    // State 78: the filter frame.
    if (analog) {
        mainCode << endedCondition(78) << QStringLiteral("{");
        for (const Early& m : mods) {
            const QString o = N(m.offset);
            if (m.model == 5 || m.model == 24) {
                mainCode << QStringLiteral(" MODUL[") + o + QStringLiteral("]=0;");
                continue;
            }
            const bool tc = m.model == 23;
            const ModuleRows rows = reader.rows(tc ? QStringLiteral("3") : QStringLiteral("2"), m.slot);
            mainCode << QStringLiteral(" MODUL[") + o + QStringLiteral("]=0x03;");
            // The channels run backwards: for a thermocouple module byte 1 takes row 63 and byte 4
            // row 60, for an analog one rows 53 down to 50. The range 0 to 255 keeps the value
            // within one byte. Bytes 5 and 6 are not written here.
            for (int j = 1; j <= 4; ++j)
                mainCode << QStringLiteral(" MODUL[") + N(m.offset + j) + QStringLiteral("]=") +
                                N(reader.number(rows, key((tc ? 64 : 54) - j), Field::Poweron, 0, 255, 0)) + QLatin1Char(';');
        }
        mainCode << kSend << QStringLiteral(" *expansions_ready=5;") << QStringLiteral("}");
    }

    // State 5: the output frame.
    mainCode << endedCondition(5) << QStringLiteral("{");
    for (const Early& m : mods) {
        if (m.model == 5 || m.model == 24) {
            outputBlock(mainCode, m);
        } else if (m.model == 23) {
            // All thermocouple modules are sent the same word, MW[200]; it is not looked up per
            // slot.
            mainCode << QStringLiteral(" MODUL[") + N(m.offset) + QStringLiteral("] = 1;")
                     << QStringLiteral(" {uint16_t *d = &MODUL[") + N(m.offset + 1) + QStringLiteral("];")
                     << QStringLiteral("  *d =MW[200];}");
        } else {
            const ModuleRows rows = reader.rows(QStringLiteral("2"), m.slot);
            // Kind 22 is never asked for output operands. An empty operand gives a constant 0 in
            // the frame and no clearing line.
            const bool outputs = m.model != 22;
            const auto o55 = outputs ? reader.operand(rows, key(55)) : std::nullopt;
            const auto o54 = outputs ? reader.operand(rows, key(54)) : std::nullopt;
            mainCode << QStringLiteral(" MODUL[") + N(m.offset) + QStringLiteral("] = 1;") << QStringLiteral("  if (osapi->Exit==1) ")
                     << QStringLiteral("   { ") << QStringLiteral(" *StopSay=1;");
            // The clearing lines must come before the operands are copied into the frame below, so
            // that the frame sent on Exit already carries zeros.
            for (const auto& op : {o55, o54})
                if (op)
                    mainCode << QStringLiteral("  ") + operandText(op) + QStringLiteral("=0;");
            mainCode << QStringLiteral("   } ");
            mainCode << QStringLiteral(" {uint16_t *d = &MODUL[") + N(m.offset + 1) + QStringLiteral("];")
                     << QStringLiteral("  *d =") + (o55 ? operandText(o55) : QStringLiteral("0")) + QStringLiteral(";}")
                     << QStringLiteral(" {uint16_t *d =&MODUL[") + N(m.offset + 3) + QStringLiteral("];")
                     << QStringLiteral("  *d =") + (o54 ? operandText(o54) : QStringLiteral("0")) + QStringLiteral(";}");
        }
    }
    // The state moves to 6 before the return, so during a stop the zeroed frame still goes out and
    // the next call waits for its answer. Only when that answer succeeds does state 6 set
    // osapi->Cleaned.
    mainCode << kSend << QStringLiteral(" *expansions_ready=6;") << QStringLiteral(" SI[250]=1000;")
             << QStringLiteral(" if(*StopSay==1)") << QStringLiteral(" {") << QStringLiteral(" return 1;") << QStringLiteral(" }")
             << QStringLiteral("}");

    // State 6: the answer frame.
    mainCode << endedCondition(6) << QStringLiteral("{") << QStringLiteral("if(resp->Status == VORN_EXPANSION_QUERY_STATUS_SUCCESS)")
             << QStringLiteral(" {") << QStringLiteral(" if(*StopSay==1)") << QStringLiteral(" {")
             << QStringLiteral(" osapi->Cleaned=1;") << QStringLiteral(" return 1;") << QStringLiteral(" }");
    // This part sits inside the success test. After a timeout the inputs and operands therefore
    // keep their last values, and the chain just returns to state 5.
    for (const Early& m : mods) {
        const QString o = N(m.offset);
        if (m.model == 5 || m.model == 24) {
            const QString b = N(16 * m.k);
            // The module's own answer byte.
            mainCode << QStringLiteral("   for (int l=") + b + QStringLiteral("; l<") + b + QStringLiteral("+8; l++)")
                     << QStringLiteral("    {")
                     << QStringLiteral("     ipsnc=(HWREGBITB(&resp->Data[") + o + QStringLiteral("],l-") + b + QStringLiteral("));");
            // These lines belong inside the loop just opened, after ipsnc has been read for the
            // point.
            inputFilterLines(mainCode);
            mainCode << QStringLiteral("    }");
        } else if (m.model == 20 || m.model == 22) {
            // Kind 21 matches no branch here, as it has no inputs to read.
            const ModuleRows rows = reader.rows(QStringLiteral("2"), m.slot);
            // SI[60] to SI[66] are scratch and SI[70] to SI[73] take the result. All analog
            // modules share these cells, so each module's operands must be copied before the next
            // conversion overwrites them.
            mainCode << QStringLiteral("  ANALOG_CONVERT(&SI[60], &SI[70], &resp->Data[") + o + QStringLiteral("]);");
            int si = 73;
            // The values come in reverse: row 50 takes SI[73] and row 53 takes SI[70]. A value of
            // 0 is not copied, so the operand keeps what it held.
            for (int k : {50, 51, 52, 53}) {
                const auto op = reader.operand(rows, key(k));
                if (op)
                    mainCode << QStringLiteral("  if (SI[") + N(si) + QStringLiteral("]!=0)")
                             << QStringLiteral("   ") + operandText(op) + QStringLiteral(" = SI[") + N(si) + QStringLiteral("];");
                // Counts down for a row without an operand too, or the later rows would read the
                // wrong value.
                --si;
            }
        } else if (m.model == 23) {
            const ModuleRows rows = reader.rows(QStringLiteral("3"), m.slot);
            // Emits the reading of one channel. An answer carries two channels: the first has its
            // value at byte 3, the second at byte 5. Bytes 1 and 2 go to MW[mw] and MW[mw + 1]
            // only if the first channel of the pair is in use. These words are not per module, so
            // with several thermocouple modules the last one read stays.
            auto channel = [&](int c, bool first, int mw) {
                const bool used = reader.inUse(rows, key(60 + c));
                const auto op = reader.operand(rows, key(60 + c));
                if (used && first)
                    mainCode << QStringLiteral("   {unsigned char *d = resp->Data + ") + N(m.offset + 1) + QLatin1Char(';')
                             << QStringLiteral("   MW[") + N(mw) + QStringLiteral("] =*d;}")
                             << QStringLiteral("   {unsigned char *d = resp->Data + ") + N(m.offset + 2) + QLatin1Char(';')
                             << QStringLiteral("   MW[") + N(mw + 1) + QStringLiteral("] =*d;}");
                // A channel that is off keeps the operand of its row (address 0 by default,
                // which the ladder may use) as the ladder left it.
                if (!op || !used)
                    return;
                mainCode << QStringLiteral("   {int16_t *d = resp->Data + ") + N(m.offset + (first ? 3 : 5)) + QLatin1Char(';')
                         << QStringLiteral("   ") + operandText(op) + QStringLiteral("=*d;}");
            };
            // The leading answer byte tells which pair it carries: 0 means channels 0 and 1, any
            // other value channels 2 and 3. Each pair has its own two words, MW[100] and MW[101]
            // or MW[102] and MW[103].
            mainCode << QStringLiteral(" if ((resp->Data[") + o + QStringLiteral("])==0)") << QStringLiteral(" {");
            channel(0, true, 100);
            channel(1, false, 100);
            mainCode << QStringLiteral(" }") << QStringLiteral(" else") << QStringLiteral(" {");
            channel(2, true, 102);
            channel(3, false, 102);
            mainCode << QStringLiteral(" }");
        }
    }
    // The first brace closes the success test, so the return to state 5 also happens after a
    // timeout. SI[55] is written outside the chain and shows the state after each run that did not
    // return early.
    mainCode << QStringLiteral(" }") << QStringLiteral(" *expansions_ready=5;") << QStringLiteral(" SI[250]=1000;")
             << QStringLiteral("}") << QStringLiteral(" SI[55] =*expansions_ready;") << QStringLiteral("//ModulSon");
}

} // namespace compiler
