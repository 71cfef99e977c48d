#pragma once
// The CRC the controller checks a downloaded image with: CRC-32 with polynomial 0x04C11DB7,
// start value 0xFFFFFFFF, no reflection and no final XOR, fed one little-endian 32-bit word
// at a time, most significant bit first. Words start at 0, 4, 8, ... while the start lies
// before the image's last byte, so an image of 4k + 1 bytes ignores its last byte; a last
// word that runs past the end keeps the bytes of the word before it at those positions
// (zero when there is none).
// The download announces it with every image, and a newer-family build ends its image
// with it.

#include <QByteArray>

namespace compiler {

quint32 imageCrc(const QByteArray& image);

} // namespace compiler
