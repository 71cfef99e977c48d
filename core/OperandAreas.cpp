#include "core/OperandAreas.h"

#include <QRegularExpression>

namespace core {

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
    plain.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return plain;
}

std::optional<QString> plainConstant(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(-?)([0-9]+)(\\.[0-9]+)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1) + withoutLeadingZeros(m.captured(2)) + m.captured(3);
}

bool addressInRange(const QString& area, const QString& address)
{
    const std::optional<QString> plain = plainDecimalAddress(address);
    if (!plain)
        return false;
    const OperandArea* a = operandArea(area);
    return !a || plain->toInt() <= a->highest;
}

} // namespace core
