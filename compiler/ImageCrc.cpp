#include "compiler/ImageCrc.h"

#include <array>

namespace compiler {

namespace {

// One word through the register: 32 shifts with the polynomial 0x04C11DB7.
constexpr quint32 shift32(quint32 r)
{
    for (int bit = 0; bit < 32; ++bit)
        r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
    return r;
}

// The 32 shifts are linear in the register, so they are the XOR of what each of its four
// bytes gives alone: t[k][b] is the result for byte b at byte position k. t[4 + k] gives
// the same after 64 shifts, so two words go through at once:
// crc' = f(f(crc ^ w0) ^ w1) = f64(crc ^ w0) ^ f(w1).
struct Tables {
    std::array<std::array<quint32, 256>, 8> t{};
    constexpr Tables()
    {
        for (int k = 0; k < 4; ++k)
            for (quint32 b = 0; b < 256; ++b) {
                t[size_t(k)][b] = shift32(b << (8 * k));
                t[size_t(4 + k)][b] = shift32(shift32(b << (8 * k)));
            }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

} // namespace

quint32 imageCrc(const QByteArray& image)
{
    const auto& t = tables().t;
    quint32 crc = 0xFFFFFFFFu;
    const qsizetype size = image.size();
    const auto* data = reinterpret_cast<const unsigned char*>(image.constData());
    auto le = [data](qsizetype o) {
        return quint32(data[o]) | quint32(data[o + 1]) << 8 | quint32(data[o + 2]) << 16 | quint32(data[o + 3]) << 24;
    };
    qsizetype o = 0;
    for (; o + 8 <= size; o += 8) {
        const quint32 x = crc ^ le(o);
        const quint32 y = le(o + 4);
        crc = t[4][x & 0xFFu] ^ t[5][(x >> 8) & 0xFFu] ^ t[6][(x >> 16) & 0xFFu] ^ t[7][x >> 24] ^
              t[0][y & 0xFFu] ^ t[1][(y >> 8) & 0xFFu] ^ t[2][(y >> 16) & 0xFFu] ^ t[3][y >> 24];
    }
    // The rest word by word; a last word past the end keeps the previous word's bytes.
    unsigned char word[4] = {0, 0, 0, 0};
    if (o >= 4)
        for (int i = 0; i < 4; ++i)
            word[i] = data[o - 4 + i];
    for (; o < size - 1; o += 4) {
        if (o + 4 <= size) {
            word[0] = data[o];
            word[1] = data[o + 1];
            word[2] = data[o + 2];
            word[3] = data[o + 3];
        } else {
            for (int i = 0; o + i < size; ++i)
                word[i] = data[o + i];
        }
        const quint32 x = crc ^ (quint32(word[0]) | quint32(word[1]) << 8 | quint32(word[2]) << 16 | quint32(word[3]) << 24);
        crc = t[0][x & 0xFFu] ^ t[1][(x >> 8) & 0xFFu] ^ t[2][(x >> 16) & 0xFFu] ^ t[3][x >> 24];
    }
    return crc;
}

} // namespace compiler
