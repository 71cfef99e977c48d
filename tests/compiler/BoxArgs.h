#pragma once
// The parameters of a box as the instruction tests write them: (area, address) pairs in P1
// order, the area giving the operand type id.

#include <QLatin1String>
#include <QList>

namespace testsupport {

struct Arg {
    const char* area; // "#" for a constant
    const char* address;
};
using Args = QList<Arg>; // P1 first

// The operand type id of an area (0 for a constant).
inline int oprid(const char* area)
{
    static const char* const areas[] = {"MI", "MF", "QP", "IP", "MB", "SB", "TM", "TV", "SI", "CN", "MW"};
    for (int i = 0; i < 11; ++i)
        if (QLatin1String(area) == QLatin1String(areas[i]))
            return i + 1;
    return 0;
}

} // namespace testsupport
