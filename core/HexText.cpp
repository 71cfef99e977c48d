#include "core/HexText.h"

namespace core {

quint64 hextointd(const QString& text)
{
    quint64 result = 0;
    for (const QChar c : text.toUpper()) {
        result <<= 4;   // every character keeps its place, a digit or not
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            result += u - u'0';
        else if (u >= u'A' && u <= u'F')
            result += u - u'A' + 10;
    }
    return result;
}

} // namespace core
