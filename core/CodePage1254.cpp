/*
 * Converts between UTF-16 units and single bytes through one decoding function, which the encoder
 * searches in reverse, so both directions agree. An unassigned byte decodes to U+FFFD, which
 * cannot be encoded again, or through byteCharacter to a control character that can. Whole texts
 * are converted unit by unit.
 */
#include "core/CodePage1254.h"

namespace core {

namespace {

// Bytes 0x80 to 0x9F; 0 marks the unassigned ones. From 0xA0 on the code page equals
// Latin-1 except for the six Turkish letters below.
constexpr char16_t kHigh[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0, 0, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0, 0x0178};

char16_t turkish(unsigned char b)
{
    switch (b) {
    case 0xD0: return 0x011E; // Ğ
    case 0xDD: return 0x0130; // İ
    case 0xDE: return 0x015E; // Ş
    case 0xF0: return 0x011F; // ğ
    case 0xFD: return 0x0131; // ı
    case 0xFE: return 0x015F; // ş
    default: return b;
    }
}

} // namespace

QChar fromCp1254(unsigned char b)
{
    if (b < 0x80)
        return QChar(char16_t(b));
    if (b < 0xA0)
        return kHigh[b - 0x80] ? QChar(kHigh[b - 0x80]) : QChar(QChar::ReplacementCharacter);
    return QChar(turkish(b));
}

bool isUnassignedByte(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x80 && u < 0xA0 && kHigh[u - 0x80] == 0;
}

QChar byteCharacter(unsigned char b)
{
    const QChar c(char16_t{b});
    return isUnassignedByte(c) ? c : fromCp1254(b);
}

std::optional<unsigned char> toCp1254(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || isUnassignedByte(c))
        return static_cast<unsigned char>(u);
    // Inverts fromCp1254 by search: U+20AC is found at 0x80, but U+00D0 nowhere, because byte 0xD0
    // decodes to U+011E.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const QChar m = fromCp1254(static_cast<unsigned char>(b));
        // Without the second test U+FFFD would match the first unassigned byte, 0x81.
        if (m.unicode() == u && m != QChar(QChar::ReplacementCharacter))
            return static_cast<unsigned char>(b);
    }
    return std::nullopt;
}

QByteArray toCp1254(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out += char(toCp1254(c).value_or('?'));
    return out;
}

QString fromCp1254(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out += fromCp1254(static_cast<unsigned char>(b));
    return out;
}

} // namespace core
