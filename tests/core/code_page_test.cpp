// Code page 1254: every assigned byte round-trips, the Turkish letters sit where the
// controller expects them, and characters outside the code page are refused.

#include "core/CodePage1254.h"

#include <gtest/gtest.h>

TEST(CodePage1254, RoundTripAndTurkishLetters)
{
    int assigned = 0;
    for (int b = 0; b < 256; ++b) {
        const QChar c = core::fromCp1254(static_cast<unsigned char>(b));
        if (c == QChar(QChar::ReplacementCharacter))
            continue;
        ++assigned;
        EXPECT_EQ(core::toCp1254(c), std::optional<unsigned char>(static_cast<unsigned char>(b))) << b;
    }
    EXPECT_EQ(assigned, 256 - 7); // 81, 8D to 90, 9D and 9E are unassigned
    struct Case { char16_t u; int byte; };
    for (const Case& c : {Case{0x011E, 0xD0}, Case{0x0130, 0xDD}, Case{0x015E, 0xDE}, Case{0x011F, 0xF0},
                          Case{0x0131, 0xFD}, Case{0x015F, 0xFE}, Case{0x00E7, 0xE7}, Case{0x20AC, 0x80}})
        EXPECT_EQ(core::toCp1254(QChar(c.u)), std::optional<unsigned char>(static_cast<unsigned char>(c.byte))) << c.byte;
    EXPECT_FALSE(core::toCp1254(QChar(0x00D0)));  // Ð is not in the Turkish code page
    EXPECT_FALSE(core::toCp1254(QChar(0x0080)));  // a control character where the code page has €
    EXPECT_FALSE(core::toCp1254(QChar(0x4E2D)));
}

TEST(CodePage1254, UnassignedBytesKeepTheirValue)
{
    for (int b = 0; b < 256; ++b) {
        const QChar c = core::byteCharacter(static_cast<unsigned char>(b));
        EXPECT_NE(c, QChar(QChar::ReplacementCharacter)) << b;
        EXPECT_EQ(core::toCp1254(c), std::optional<unsigned char>(static_cast<unsigned char>(b))) << b;
    }
    int unassigned = 0;
    for (int b : {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E}) {
        EXPECT_TRUE(core::isUnassignedByte(core::byteCharacter(static_cast<unsigned char>(b)))) << b;
        ++unassigned;
    }
    for (int b = 0; b < 256; ++b)
        unassigned -= core::isUnassignedByte(QChar(char16_t(b))) ? 1 : 0;
    EXPECT_EQ(unassigned, 0);
}
