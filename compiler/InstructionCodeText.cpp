// The instruction kinds that hand data to the controller's services or insert the user's
// own text: the alert (71), the e-mail (72), the C macro (75), the serial block send (79)
// and the serial text message with its variables (80).

#include "compiler/ElementCodeGenerator.h"
#include "compiler/ConditionOptimizer.h"
#include "compiler/MessageText.h"

#include "core/CodePage1254.h"
#include "core/OperandAreas.h"

#include <QMap>

namespace compiler {

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }
QString N(qint64 v) { return QString::number(v); }

// The first text row with that role; empty when there is none.
QString textOf(const GeneratorElement& e, int used)
{
    for (const InstructionText& t : e.texts)
        if (t.USED == used)
            return t.DESCRIPTION;
    return {};
}

QString cString(const QString& text) { return QLatin1Char('"') + cStringBody(core::toCp1254(text)) + QLatin1Char('"'); }

// The largest format the skeletons' format buffers (512 bytes) hold with their terminating 0.
constexpr int kMailFormatBytes = 511;
// Must match the 1024 written into the generated snprintf calls of the mail. The test on p + 2
// keeps the text's start inside the buffer, so those calls have at least one byte left for the
// terminating 0.
constexpr int kMailBuffer = 1024;
constexpr int kMaxColumns = 250;

} // namespace

bool ElementCodeGenerator::compileTextKind(int KId, int kind, const QList<Operand>& P, tkosulsonuc& r)
{
    QStringList& th = r.thenLines;
    const int revision = flags_.revision;
    const bool older = !flags_.simulator && isOlderFamily(revision);
    const bool newer = !flags_.simulator && isNewerFamily(revision);
    const GeneratorElement& e = *elements_.constFind(KId);

    switch (kind) {
    case 71:
        if (!needParameters(KId, P, 1))
            return false;
        if (!flags_.simulator)
            th << S(" osapi->alert((uint8_t)") + P[0].text + S(");");
        return true;

    case 72: {
        if (flags_.simulator)
            return true;
        const QString recipient = textOf(e, 1);
        const QString subject = textOf(e, 2);
        const FormattedMessage f = MesajFormatla(textOf(e, 3));
        // A fault of the message and a missing text are both reported.
        if (f.error)
            error(2, KId, core::TXT(f.error));
        const QByteArray R = recipient.toUtf8(), Sb = subject.toUtf8(), F = f.format.toUtf8();
        if (R.isEmpty() || Sb.isEmpty() || textOf(e, 3).isEmpty() || (!f.error && F.isEmpty()))
            error(2, KId, core::TXT(441));
        if (f.error || R.isEmpty() || Sb.isEmpty() || F.isEmpty())
            return false;
        const int rl = int(R.size()), sl = int(Sb.size()), fl = int(F.size());
        const int p = rl + sl + 5;
        if (fl > kMailFormatBytes || p + 2 >= kMailBuffer) {
            error(2, KId, core::TXT(3152));
            return false;
        }
        flags_.SaatGerekli = true;
        if (!older && !newer)
            return true;
        const QString fmt = older ? S(" mail_fmt[") : S(" REMXFrmt[");
        const QString buf = older ? S(" osapi->REMXBuffer[") : S(" REMXBuffer[");
        for (int i = 0; i < fl; ++i)
            th << fmt + N(i) + S("] = ") + N(quint8(F[i])) + S(";");
        th << fmt + N(fl) + S("] = 0;");
        // Every length is written with both bytes, low byte first.
        th << buf + S("0] = 8;") << buf + S("1] = ") + N(rl & 0xFF) + S(";") << buf + S("2] = ") + N(rl >> 8) + S(";");
        for (int i = 0; i < rl; ++i)
            th << buf + N(3 + i) + S("] = ") + N(quint8(R[i])) + S(";");
        th << buf + N(rl + 3) + S("] = ") + N(sl & 0xFF) + S(";") << buf + N(rl + 4) + S("] = ") + N(sl >> 8) + S(";");
        for (int i = 0; i < sl; ++i)
            th << buf + N(rl + 5 + i) + S("] = ") + N(quint8(Sb[i])) + S(";");
        const QString A = f.arguments.join(QLatin1Char(','));
        const QString P_ = N(p);
        // The printf gives the length it would have written; a message cut at the buffer's
        // end keeps only what is in the buffer (its size less the terminating 0).
        const QString most = N(kMailBuffer - (p + 2) - 1);
        const QStringList clamp{S(" if (s < 0) s = 0;"), S(" if (s > ") + most + S(") s = ") + most + S(";")};
        if (older) {
            th << S("int s = osapi->snprintf(osapi->REMXBuffer + ") + P_ + S(" + 2 , 1024 - (") + P_ + S("+2), mail_fmt")
                      + (A.isEmpty() ? QString() : S(",") + A) + S(");");
            th << clamp;
            th << S(" osapi->REMXBuffer[") + P_ + S("]= s & 0xFF;")
               << S(" osapi->REMXBuffer[") + N(p + 1) + S("]=(s >> 8) & 0xFF;") << S(" if (!*MailDelay)") << S(" {")
               << S("  osapi->REMXSize = ") + N(p + 2) + S(" + s;") << S(" *MailDelay=30000;") << S(" }")
               << S(" SI[40]=*MailDelay;");
            if (!instructions_.mailMainCode)
                lists_.mailCountdown << S(" SI[40]=*MailDelay;");
        } else {
            th << S("int s = LIB_SNPRINTF(REMXBuffer + ") + P_ + S(" + 2 , 1024 - (") + P_ + S("+2), REMXFrmt,")
                      + (A.isEmpty() ? S("SB[0]") : A) + S(");");
            th << clamp;
            th << S(" REMXBuffer[") + P_ + S("]= s & 0xFF;") << S(" REMXBuffer[") + N(p + 1) + S("]=(s >> 8) & 0xFF;")
               << S(" if (!MailDelay)") << S(" {") << S("  REMXSize = ") + N(p + 2) + S(" + s;")
               << S("  params[0] = (I32)REMXBuffer;") << S("  params[1] = (I32)REMXSize;")
               << S("  DRV_IOCTL(remx, IOCTL_REMX_POSTMAIL, params);") << S(" MailDelay=30000;") << S(" }")
               << S(" SI[40]=MailDelay;");
            // One countdown for the whole program, in the millisecond block.
            if (!instructions_.mailMainCode)
                lists_.mailCountdown << S(" if (MailDelay)") << S("  MailDelay--;") << S(" SI[40]=MailDelay;");
        }
        instructions_.mailMainCode = true;
        return true;
    }

    case 75: {
        QString text = e.texts.isEmpty() ? QString() : e.texts.first().DESCRIPTION;
        text.replace(S("\r\n"), S("\n"));
        // A last line that ends in a backslash would continue into the closing line.
        if (text.trimmed().endsWith(QLatin1Char('\\')))
            text += QLatin1Char('\n');
        th << kCMacroOpen << text << S("   }");
        return true;
    }

    case 79: {
        if (!needParameters(KId, P, 3))
            return false;
        if (!older && !newer)
            return true;
        if (!needOperand(KId, P[1]))
            return false;
        // The count is in bytes: a constant one stays inside the first operand's area, one
        // from an operand is bounded to it at run time.
        const core::OperandArea* area = core::operandArea(P[1].area);
        const qint64 room = roomFrom(P[1]) * (area ? area->size : 1);
        if (P[0].constant) {
            if (!needInteger(KId, P[0]))
                return false;
            // The port takes the count as a length: below 0 it would be a huge one.
            const qint64 bytes = P[0].address.toLongLong();
            if (bytes < 0 || bytes > room) {
                error(2, KId, core::TXT(604));
                return false;
            }
        }
        const QString count = P[0].constant ? P[0].text : boundedCount(P[0].text, room);
        if (older) {
            const std::optional<int> port = constantInteger(KId, P[2]);
            if (!port)
                return false;
            if (*port != 1 && *port != 2) {
                error(2, KId, core::TXT(3153));
                return false;
            }
            const QString args = P[1].text + S(",") + count + S(");");
            th << S(" {");
            if (revision < 274)
                th << (*port == 1 ? S("osapi->RS232->Send(&") : S("osapi->RS485->Send(&")) + args;
            else
                th << (*port == 1 ? S("RS232_WRITE(&") : S("RS485_WRITE(&")) + args;
            th << S(" }");
        } else if (newer) {
            th << S(" params[0] = (I32)") + P[2].text + S(";") << S(" params[1] = (I32)&") + P[1].text + S(";")
               << S(" params[2] = (I32)") + count + S(";") << S(" DRV_IOCTL(com, IOCTL_COM_ASCIIWRITE, params);");
        }
        return true;
    }

    case 80:
        // Only the older family has the message table; the others are refused like every
        // kind without code for them.
        if (flags_.simulator)
            return true;
        if (!older) {
            noFamilyCode(KId);
            return true;
        }
        return serialMessage(KId, e, P, r);
    }
    return false;
}

// The serial text message of the older family: the element's lines as a table of printf
// formats, each exactly n characters, sent with n bytes after the variables of the line
// have filled their cells. A line number with no line sends nothing.
bool ElementCodeGenerator::serialMessage(int KId, const GeneratorElement& e, const QList<Operand>& P, tkosulsonuc& r)
{
    if (!needParameters(KId, P, 3))
        return false;
    const std::optional<int> columns = constantInteger(KId, P[0]);
    if (!columns)
        return false;
    if (*columns < 1 || *columns > kMaxColumns) {
        error(2, KId, core::TXT(3154));
        return false;
    }
    const std::optional<int> port = constantInteger(KId, P[2]);
    if (!port)
        return false;
    if (*port != 1 && *port != 2) {
        error(2, KId, core::TXT(3153));
        return false;
    }
    const int n = *columns;

    // The lines by number; index 0 and missing numbers have no line.
    QMap<int, QString> lines;
    for (const InstructionText& t : e.texts)
        if (t.USED >= 1 && !lines.contains(t.USED))
            lines.insert(t.USED, t.DESCRIPTION);
    const int count = lines.isEmpty() ? 0 : lines.lastKey();
    QStringList table{S("\"\"")};
    for (int k = 1; k <= count; ++k) {
        if (!lines.contains(k)) {
            table << S("0");
            continue;
        }
        QByteArray bytes = core::toCp1254(lines.value(k)).left(n);
        bytes.replace('\0', ' ');
        bytes += QByteArray(n - bytes.size(), ' ');
        bytes.replace("%", "%%");
        table << QLatin1Char('"') + cStringBody(bytes) + QLatin1Char('"');
    }

    // The variables' fields, line by line.
    QMap<int, QStringList> fields;
    QStringList lists;
    for (const MessageVariable& v : e.variables) {
        bool ok1 = false, ok2 = false, ok3 = false;
        const int line = v.Opr.mid(2, 2).toInt(&ok1);
        const int first = v.Opr.mid(4, 3).toInt(&ok2);
        int width = v.Opr.mid(7, 3).toInt(&ok3);
        const TParametre& o = v.operand;
        const std::optional<QString> address = core::plainDecimalAddress(o.AdresStr);
        const core::OperandArea* area = core::operandAreaById(o.Oprid);
        if (area && o.hasOperandType && o.Opr != QLatin1String(area->code)) {
            error(2, KId, core::TXT(5610), o.Opr + S("[") + o.AdresStr + S("]->"));
            return false;
        }
        if (!ok1 || !ok2 || !ok3 || !address || !o.hasOperandType || !area
            || !core::addressInRange(QLatin1String(area->code), *address)) {
            error(2, KId, core::TXT(604));
            return false;
        }
        if (line < 1 || line > count || first < 1 || first > n || width < 1)
            continue; // outside the table: no cell to fill
        width = std::min(width, n - first + 1);
        const QString value = o.COnkod + *address + o.CSonkod;
        const QString cells = S("StrGonder + ") + N(first - 1) + S(", ") + N(width);
        const QString number = N(v.KPageNo);
        auto format = [&](int used, int oprid) -> const MessageFormatRow* {
            for (const MessageFormatRow& f : e.formats)
                if (f.CPUMODEL == number && (used < 0 || f.USED == used) && (oprid < 0 || f.OPRID == oprid))
                    return &f;
            return nullptr;
        };
        QString call;
        switch (v.kind) {
        case 0: {
            const MessageFormatRow* off = format(0, -1);
            const MessageFormatRow* on = format(1, -1);
            call = S("plc_field_text(") + cells + S(", (") + value + S(") ? ") + cString(on ? on->DESCRIPTION : QString())
                   + S(" : ") + cString(off ? off->DESCRIPTION : QString()) + S(");");
            break;
        }
        case 1: {
            const MessageFormatRow* f = format(-1, -1);
            const QString code = f ? f->DESCRIPTION : QString();
            static const QString allowed[5] = {S("01"), S("0123456789"), S("0123456789"), S("012"), S("012")};
            bool valid = code.size() == 5;
            for (int i = 0; valid && i < 5; ++i)
                valid = allowed[i].contains(code[i]);
            if (!valid) {
                error(2, KId, core::TXT(3155));
                return false;
            }
            call = S("plc_field_number(") + cells + S(", (int32_t)(") + value + S("), \"") + code + S("\");");
            break;
        }
        case 2: {
            QMap<int, QString> entries;
            for (const MessageFormatRow& f : e.formats)
                if (f.CPUMODEL == number && f.OPRID >= 1)
                    entries.insert(f.OPRID, f.DESCRIPTION);
            const int k = entries.isEmpty() ? 0 : entries.lastKey();
            if (k == 0) {
                call = S("plc_field_text(") + cells + S(", \"\");");
                break;
            }
            const QString name = S("Liste") + N(v.KPageNo - 5000);
            QStringList items;
            for (int i = 1; i <= k; ++i)
                items << cString(entries.value(i));
            lists << S("static const char *const ") + name + S("[] = {") + items.join(S(", ")) + S("};");
            call = S("plc_field_list(") + cells + S(", (int32_t)(") + value + S("), ") + N(k) + S(", ") + name + S(");");
            break;
        }
        default:
            error(2, KId, core::TXT(3155));
            return false;
        }
        fields[line] << call;
    }

    const QString line = P[1].text;
    QStringList& th = r.thenLines;
    th << S(" {") << S("char StrGonder[") + N(n + 1) + S("];")
       << S("static const char *const Satrlar[] = {") + table.join(S(", ")) + S("};") << lists
       << S("if ((") + line + S(") >= 1 && (") + line + S(") <= ") + N(count) + S(" && Satrlar[") + line + S("])")
       << S("{");
    th << S("osapi->snprintf(StrGonder,") + N(n + 1) + S(", Satrlar[") + line + S("]);");
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        th << S("if ((") + line + S(") == ") + N(it.key()) + S(")") << S("{") << it.value() << S("}");
    th << (*port == 1 ? S("osapi->RS232->Send(&StrGonder, ") : S("osapi->RS485->Send(&StrGonder, ")) + P[0].text + S(");");
    th << S("}") << S(" }");
    return true;
}

} // namespace compiler
