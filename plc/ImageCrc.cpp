#include "plc/ImageCrc.h"

namespace plc {

quint32 imageCrc(const QByteArray& image)
{
    quint32 crc = 0xFFFFFFFFu;
    const qsizetype size = image.size();
    unsigned char word[4] = {0, 0, 0, 0};
    for (qsizetype o = 0; o < size - 1; o += 4) {
        for (int i = 0; i < 4; ++i)
            if (o + i < size)
                word[i] = static_cast<unsigned char>(image[o + i]);
        const quint32 w = quint32(word[0]) | quint32(word[1]) << 8 | quint32(word[2]) << 16 | quint32(word[3]) << 24;
        crc ^= w;
        for (int bit = 0; bit < 32; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : (crc << 1);
    }
    return crc;
}

} // namespace plc
