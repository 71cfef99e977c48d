/*
 * Turns a model id into the fixed data the pages work from: settings class, channel count, initial
 * rows, row keys and type lists. It reads no project and keeps no changing state, so calls may
 * come in any order. rowTemplate builds its rows from channelCount and pidKey, and the page code
 * finds those rows again by the same keys, so a key form changed here must change there too.
 * Unknown models and keys give an empty, zero or null result instead of an error.
 */
#include "hwconfig/HwModel.h"

#include "core/OperandAreas.h"

using core::TXT;

namespace hwconfig {

QString moduleClass(int model)
{
    // The three analog models share class "2", so a class 2 row set does not tell which of them is
    // in the slot; callers pass the model as well.
    switch (model) {
    case kAnalog4In2Out: case kAnalog2Out: case kAnalog4In: return QStringLiteral("2");
    case kThermocouple: return QStringLiteral("3");
    case kPt: return QStringLiteral("4");
    case kLoadCell2: return QStringLiteral("5");
    case kLoadCell1: return QStringLiteral("6");
    case kUniversal4: return QStringLiteral("7");
    case kUniversal2: return QStringLiteral("8");
    default: return {};
    }
}

int channelCount(int model)
{
    switch (model) {
    case kThermocouple: case kPt: case kUniversal4: return 4;
    case kUniversal2: case kLoadCell2: return 2;
    case kLoadCell1: return 1;
    // Analog modules also land here and give 0, because their pages count channels by the input
    // and output grids instead.
    default: return 0;
    }
}

bool isChannelModule(int model) { return model == kThermocouple || model == kPt || isUniversal(model); }
bool isUniversal(int model) { return model == kUniversal4 || model == kUniversal2; }
bool isAnalog(int model) { return model == kAnalog4In2Out || model == kAnalog2Out || model == kAnalog4In; }
bool isLoadCell(int model) { return model == kLoadCell2 || model == kLoadCell1; }

const std::array<QString, 7>& settingsClasses()
{
    static const std::array<QString, 7> c{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                          QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                                          QStringLiteral("8")};
    return c;
}

std::vector<RowTemplate> rowTemplate(int model, const QString& offCaption)
{
    std::vector<RowTemplate> rows;
    const QString mi = QStringLiteral("MI");
    if (isAnalog(model)) {
        // Channel rows are "50".."53" for inputs and "54".."55" for outputs, so the output-only
        // model starts at 4 and the input-only model stops at 3.
        const int first = model == kAnalog2Out ? 4 : 0;
        const int last = model == kAnalog4In ? 3 : 5;
        for (int n = first; n <= last; ++n)
            rows.push_back({QStringLiteral("5%1").arg(n), mi, 0, QStringLiteral("10"), QStringLiteral("0-10VDC"), 20, true});
        // The scale rows keep the low limit in tip and the high limit in adres, here 0 and 16383.
        // All six are made for each analog model, whichever channels it has.
        for (int n = 0; n <= 5; ++n)
            rows.push_back({QString::number(56 + n), QString(""), 16383, QString(""), QString(""), 0});
        if (model != kAnalog2Out)
            for (int n = 0; n <= 3; ++n)
                rows.push_back({QString::number(70 + n), QString(""), 0, QString(""), QString(""), 0});
    } else if (isChannelModule(model)) {
        const int channels = channelCount(model);
        // The "100" row holds the revision index in adres: 0 for a new PT module, 1 for the
        // others.
        rows.push_back({QStringLiteral("100"), QString(""), model == kPt ? 0 : 1, QString(""), QString(""), kChannelOff});
        for (int c = 0; c < channels; ++c)
            rows.push_back({QStringLiteral("6%1").arg(c), mi, 0, QStringLiteral("10"), offCaption, kChannelOff});
        for (int c = 0; c < channels; ++c)
            rows.push_back({QStringLiteral("7%1").arg(c), QString(""), 0, QString(""), QString(""), 0});
        // Row 0 is the PID switch, so the inclusive bound gives 14 rows per channel; channel 1
        // gets "700".."713".
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i <= kPidParameterCount; ++i)
                rows.push_back({pidKey(6 + c, i), QString(""), 0, QString(""), QString(""), kChannelOff});
    } else if (isLoadCell(model)) {
        rows.push_back({QStringLiteral("100"), QString(""), 0, QString(""), QString(""), kChannelOff});
        // Two blocks of six keys, 10..15 and 16..21, one per channel. The last two of each block
        // hold MI addresses, the others plain numbers under "#".
        for (int key = 10; key <= 21; ++key) {
            const bool address = key == 14 || key == 15 || key == 20 || key == 21;
            rows.push_back({QString::number(key), address ? mi : QStringLiteral("#"), 0, QString(""), QString(""), 40});
        }
    }
    return rows;
}

QString operandKey(int areaId, int address) { return QStringLiteral("%1-%2").arg(areaId).arg(address); }

QString areaCode(int areaId)
{
    for (const core::OperandArea& a : core::kOperandAreas)
        if (a.typeId == areaId)
            return QString::fromLatin1(a.code);
    return {};
}

const char* cpuPowerOnDefault(const QString& key)
{
    static const struct { const char* key; const char* value; } defaults[] = {
        {"9-14", "502"}, {"9-15", "10000"}, {"9-16", "1000"}, {"9-17", "1000"},
        {"9-44", "1"},   {"9-45", "1"},     {"9-46", "1"},
        {"6-12", "0"},   {"6-47", "0"},     {"6-48", "0"},    {"6-49", "0"},
    };
    for (const auto& d : defaults)
        if (key == QLatin1String(d.key))
            return d.value;
    return nullptr;
}

const std::array<PidParameter, kPidParameterCount>& pidParameters()
{
    // The position sets the row, not the text id: entry 0 is row "p01", and text 743 comes before
    // 738. Rows with area "#" hold a constant instead of an operand address.
    static const std::array<PidParameter, kPidParameterCount> p{{
        {TXT(730), "MB"}, {TXT(731), "MF"}, {TXT(732), "MF"}, {TXT(733), "MF"}, {TXT(734), "MI"},
        {TXT(735), "MI"}, {TXT(736), "MI"}, {TXT(743), "#"},  {TXT(738), "#"},  {TXT(739), "#"},
        {TXT(740), "#"},  {TXT(741), "MI"}, {TXT(744), "#"},
    }};
    return p;
}

// The two-digit padding keeps PID keys apart from the channel and alarm keys: prefix 7, row 3
// gives "703", while unpadded "73" would be the alarm row of channel 3.
QString pidKey(int prefix, int row) { return QStringLiteral("%1%2").arg(prefix).arg(row, 2, 10, QLatin1Char('0')); }

const std::vector<ChannelType>& channelTypes(int model)
{
    // Codes have a meaning only together with the model: text 709 is code 20 here but 3 in the
    // universal list.
    static const std::vector<ChannelType> thermocouple{
        {TXT(708), kChannelOff}, {TXT(709), 20}, {TXT(711), 21}, {TXT(712), 22}, {TXT(713), 23},
        {TXT(714), 24}, {TXT(715), 25}, {TXT(716), 26}, {TXT(717), 27}};
    static const std::vector<ChannelType> pt{{TXT(767), kChannelOff}, {TXT(768), 20}, {TXT(769), 21}};
    static const std::vector<ChannelType> universal{
        {TXT(708), kChannelOff}, {TXT(768), 1}, {TXT(769), 2}, {TXT(709), 3}, {TXT(711), 4},
        {TXT(712), 5}, {TXT(713), 6}, {TXT(714), 7}, {TXT(715), 8}, {TXT(716), 9},
        {TXT(717), 10}, {TXT(801), 11}, {TXT(818), 12}};
    static const std::vector<ChannelType> none;
    if (model == kThermocouple)
        return thermocouple;
    if (model == kPt)
        return pt;
    if (isUniversal(model))
        return universal;
    return none;
}

const std::array<AnalogType, 3>& analogTypes()
{
    static const std::array<AnalogType, 3> t{{{"0-10VDC", 20}, {"0-20mA", 21}, {"4-20mA", 22}}};
    return t;
}

} // namespace hwconfig
