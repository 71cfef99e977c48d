/*
 * Turns a message text with operand references into a printf format plus C arguments, and turns
 * bytes into the inside of a C literal. In the scan, p marks the first character not yet handled,
 * and text is copied only when a reference is accepted or the scan ends. A faulty reference
 * therefore drops the text before it from the format, and the scan goes on after its "]".
 */
#include "compiler/MessageText.h"

#include "core/OperandAreas.h"

namespace compiler {

namespace {

struct MessageArea {
    const char* code;
    const char* cName; // the C array of the area
};

constexpr MessageArea kMessageAreas[] = {{"MI", "MI"}, {"MF", "MF"}, {"QP", "QP"},  {"IP", "IP"},   {"MB", "MB"},
                                         {"SB", "SB"}, {"TM", "Tst"}, {"TV", "Tcnt"}, {"SI", "SI"}, {"MW", "MW"}};

const MessageArea* messageArea(const QString& code)
{
    for (const MessageArea& a : kMessageAreas)
        if (code == QLatin1String(a.code))
            return &a;
    return nullptr;
}

QString literal(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return t;
}

} // namespace

FormattedMessage MesajFormatla(const QString& text)
{
    FormattedMessage r;
    qsizetype p = 0;
    const qsizetype n = text.size();
    while (p + 1 < n) {
        const qsizetype a = text.indexOf(QLatin1Char('['), p + 1);
        if (a < 0)
            break;
        const qsizetype m = text.indexOf(QLatin1Char(']'), a);
        if (m < 0) {
            r.error = 564;
            // Nothing of the text after the "[" can be a reference any more.
            break;
        }
        const qsizetype inner = text.indexOf(QLatin1Char('['), a + 1);
        if (inner >= 0 && inner < m) {
            r.error = 563;
            p = m + 1;
            continue;
        }
        const QString digits = text.mid(a + 1, m - a - 1);
        bool ok = !digits.isEmpty();
        // Digits are checked one by one because toInt alone would also take a sign or spaces;
        // toInt then still fails on a number too large for an int.
        for (QChar c : digits)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const int index = ok ? digits.toInt(&ok, 10) : -1;
        if (!ok || index < 0) {
            r.error = 562;
            p = m + 1;
            continue;
        }
        const MessageArea* area = a >= 2 ? messageArea(text.mid(a - 2, 2)) : nullptr;
        if (!area) {
            r.error = 561;
            p = m + 1;
            continue;
        }
        if (QLatin1String(area->code) == QLatin1String("MF"))
            r.error = 893;
        const core::OperandArea* limits = core::operandArea(QString::fromLatin1(area->code));
        if (limits && index > limits->highest) {
            r.error = 560;
            p = m + 1;
            continue;
        }
        // "T=MI[5]" has a = 4 and p = 0, so two characters are copied and the format becomes
        // "T=%d". The length can't be negative: p follows a "]", which no area code contains.
        r.format += literal(text.mid(p, a - 2 - p)) + QStringLiteral("%d");
        r.arguments << QString::fromLatin1(area->cName) + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
        p = m + 1;
    }
    if (p < n)
        r.format += literal(text.mid(p));
    return r;
}

QString cStringBody(const QByteArray& bytes)
{
    QString out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Three octal digits end the escape even when a digit follows, and escaping "?" prevents
        // trigraphs. A line feed becomes \012.
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\' && b != '?')
            out += QLatin1Char(char(b));
        else
            out += QStringLiteral("\\%1").arg(int(b), 3, 8, QLatin1Char('0'));
    }
    return out;
}

} // namespace compiler
