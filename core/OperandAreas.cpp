/*
 * Checks and normalises what a user types as an operand's address, constant or power-on value. The
 * text is first brought to a plain form, without needless leading zeros, and then measured against
 * the limits of its operand area. The table kOperandAreas decides which areas exist and their
 * highest address, while valueRange decides which values they hold. Functions that return text
 * give nullopt for refused input, so a returned string is already in plain form.
 */
#include "core/OperandAreas.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <limits>

namespace core {

// Compares the code exactly, case included. The result points into the shared table, so callers
// must not free it, and it is null for an unknown code.
const OperandArea* operandArea(const QString& code)
{
    for (const OperandArea& a : kOperandAreas)
        if (code == QLatin1String(a.code))
            return &a;
    return nullptr;
}

const OperandArea* operandAreaById(int typeId)
{
    for (const OperandArea& a : kOperandAreas)
        if (a.typeId == typeId)
            return &a;
    return nullptr;
}

namespace {

QString withoutLeadingZeros(const QString& digits)
{
    int i = 0;
    // Stops before the last digit so that zero survives: "007" gives "7" and "000" gives "0".
    while (i + 1 < digits.size() && digits.at(i) == QLatin1Char('0'))
        ++i;
    return digits.mid(i);
}

} // namespace

std::optional<QString> plainDecimalAddress(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const QString plain = withoutLeadingZeros(text);
    bool ok = false;
    // The number is thrown away; the conversion is there to refuse what an int cannot hold, such
    // as 2147483648.
    plain.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return plain;
}

std::optional<QString> plainConstant(const QString& text)
{
    // Sign, whole part and fraction are captured apart so that zeros are stripped from the whole
    // part alone: "-007.50" gives "-7.50". Forms such as ".5", "5." and "+5" do not match.
    static const QRegularExpression form(QStringLiteral("^(-?)([0-9]+)(\\.[0-9]+)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1) + withoutLeadingZeros(m.captured(2)) + m.captured(3);
}

std::optional<ValueRange> valueRange(const QString& area)
{
    static const QStringList bits{QStringLiteral("QP"), QStringLiteral("IP"), QStringLiteral("MB"),
                                  QStringLiteral("SB"), QStringLiteral("TM"), QStringLiteral("CN")};
    if (!operandArea(area))
        return std::nullopt;
    // The two zeros are not limits: with the real flag set, constantFits goes to finiteFloat and
    // does not look at them.
    if (area == QLatin1String("MF"))
        return ValueRange{0, 0, true};
    if (bits.contains(area))
        return ValueRange{0, 1, false};
    if (area == QLatin1String("MW"))
        return ValueRange{0, 65535, false};
    // Every other area of the table gets the full signed 32-bit range, so a newly added area lands
    // here unless it has its own case above.
    return ValueRange{INT32_MIN, INT32_MAX, false};
}

namespace {

// A whole number of plainConstant's form within [lowest, highest].
bool wholeWithin(const QString& plain, qint64 lowest, qint64 highest)
{
    // Any fraction is refused, even a zero one: "5.0" does not count as whole.
    if (plain.contains(QLatin1Char('.')))
        return false;
    bool ok = false;
    const qint64 v = plain.toLongLong(&ok, 10);
    return ok && v >= lowest && v <= highest;
}

bool finiteFloat(const QString& plain)
{
    bool ok = false;
    const double v = plain.toDouble(&ok);
    // Parsed as a double but held to the float limit, about 3.4e38, so a 1 followed by 39 zeros is
    // refused although a double can hold it.
    return ok && std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max());
}

} // namespace

bool constantFits(const QString& area, const QString& plain)
{
    const std::optional<ValueRange> r = valueRange(area);
    if (!r)
        return false;
    return r->real ? finiteFloat(plain) : wholeWithin(plain, r->lowest, r->highest);
}

std::optional<QString> plainPowerOnValue(const QString& area, const QString& text)
{
    QString t = text.trimmed();
    if (area == QLatin1String("MF")) {
        // MF accepts looser typing, which is completed before the strict check: ".5" becomes "0.5"
        // and "5." becomes "5". A lone "." or "-" has no digits and is refused.
        static const QRegularExpression loose(QStringLiteral("^(-?)([0-9]*)(?:\\.([0-9]*))?$"));
        const QRegularExpressionMatch m = loose.match(t);
        if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
            return std::nullopt;
        t = m.captured(1) + (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2))
            + (m.captured(3).isEmpty() ? QString() : QLatin1Char('.') + m.captured(3));
    }
    const std::optional<QString> plain = plainConstant(t);
    if (!plain)
        return std::nullopt;
    if (area == QLatin1String("MF"))
        return finiteFloat(*plain) ? plain : std::nullopt;
    // Must come before the valueRange check, which treats IP as a bit and would refuse anything
    // above 1.
    if (area == QLatin1String("IP"))
        return wholeWithin(*plain, 0, INT32_MAX) ? plain : std::nullopt;
    // These areas accept no power-on value at all, whatever the text.
    if (area == QLatin1String("TM") || area == QLatin1String("TV") || area == QLatin1String("CN"))
        return std::nullopt;
    const std::optional<ValueRange> r = valueRange(area);
    if (!r || !wholeWithin(*plain, r->lowest, r->highest))
        return std::nullopt;
    return plain;
}

bool addressInRange(const QString& area, const QString& address)
{
    const std::optional<QString> plain = plainDecimalAddress(address);
    if (!plain)
        return false;
    const OperandArea* a = operandArea(area);
    // The highest address is itself allowed. For an area not in the table, any address that passed
    // the decimal check is accepted.
    return !a || plain->toInt() <= a->highest;
}

} // namespace core
