// The operand memory layout, the value texts and the command channel's byte frames.
#include "core/HexText.h"
#include "plc/ImageCrc.h"
#include "plc/OperandValues.h"
#include "fakeplc/FakePlc.h"

#include <gtest/gtest.h>

namespace {

// The digits are in memory order, low byte first: "00002041" is the float 0x41200000, or 10.0.
QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

// An address is the area's start plus the element times the area's width. MI[5] covers 20 to 23
// with four bytes, while area 11 has two-byte elements, so its element 3 covers 16902 and 16903.
TEST(OperandValues, ElementAddresses)
{
    struct Case { int id, element, first, last; };
    for (const Case& c : {Case{6, 10, 11914, 11914}, Case{1, 5, 20, 23}, Case{11, 3, 16902, 16903},
                          Case{2, 0, 4096, 4099}, Case{9, 55, 0x2FDC, 0x2FDF}, Case{12, 3, 17955, 17955}}) {
        // Asserted, not just expected, because the next lines dereference it. Constants (999) and
        // area 0 have no address at all.
        const std::optional<int> a = plc::byteAddress(c.id, c.element);
        ASSERT_TRUE(a) << c.id;
        EXPECT_EQ(*a, c.first) << c.id;
        EXPECT_EQ(*a + plc::writableArea(c.id)->size - 1, c.last) << c.id;
    }
    EXPECT_FALSE(plc::byteAddress(999, 0));
    EXPECT_FALSE(plc::byteAddress(0, 0));
    // Area 12 is written only: no reader and no operand check knows it.
    EXPECT_EQ(plc::readableArea(12), nullptr);
    EXPECT_EQ(core::operandAreaById(12), nullptr);
    EXPECT_STREQ(core::operandAreaById(7)->webName, "TST");
    EXPECT_STREQ(core::operandAreaById(8)->webName, "TCNT");
}

// The conversion never refuses a text for a known area. Text that is no number becomes zero in the
// area's width, and a number too large keeps its low bytes: 300 is 0x12C and leaves 2c, 70000 is
// 0x11170 and leaves 70 11.
TEST(OperandValues, TextToBytes)
{
    struct Case { int id; const char* text; const char* bytes; };
    for (const Case& c : {Case{1, "-1", "ffffffff"}, Case{5, "300", "2c"}, Case{11, "70000", "7011"},
                          Case{1, "abc", "00000000"}, Case{5, "abc", "00"}, Case{2, "1.5", "0000c03f"},
                          Case{2, "1,5", "00000000"}, Case{2, "x", "00000000"}, Case{1, "1,000", "00000000"},
                          Case{1, "3000000000", "005ed0b2"}, Case{1, "0x10", "00000000"},
                          Case{9, "3000", "b80b0000"}, Case{12, "257", "01"}, Case{8, "-2", "feffffff"}}) {
        EXPECT_EQ(plc::valueBytes(c.id, QString::fromLatin1(c.text)).toHex(), QByteArray(c.bytes)) << c.id << " " << c.text;
    }
    // An unknown area gives no bytes, which differs from the zero bytes of an unreadable text.
    EXPECT_TRUE(plc::valueBytes(999, QStringLiteral("1")).isEmpty());
}

// Items arrive as four bytes, but only the area's own width counts: area 7 reads 01 and ignores
// the ff bytes after it. Areas 1 and 8 are signed, 5 and 11 are not, and floats get three
// decimals.
TEST(OperandValues, BytesToText)
{
    struct Case { int id; const char* bytes; const char* text; };
    for (const Case& c : {Case{2, "00002041", "10.000"}, Case{2, "0000c03f", "1.500"}, Case{1, "feffffff", "-2"},
                          Case{8, "00000080", "-2147483648"}, Case{11, "ffff0000", "65535"}, Case{5, "ff000000", "255"},
                          Case{7, "01ffffff", "1"}, Case{9, "05000000", "5"}}) {
        EXPECT_EQ(plc::valueText(c.id, hex(c.bytes)), QString::fromLatin1(c.text)) << c.id << " " << c.bytes;
    }
    EXPECT_TRUE(plc::valueText(12, hex("01000000")).isEmpty());
    EXPECT_TRUE(plc::valueText(999, hex("01000000")).isEmpty());
}

// Unlike valueBytes, this check rejects what would not fit: 300 for the one-byte area 5 and -1 for
// the unsigned area 11.
TEST(OperandValues, StrictValueCheckForTheEditor)
{
    EXPECT_TRUE(plc::isValueText(1, QStringLiteral("-5")));
    EXPECT_TRUE(plc::isValueText(2, QStringLiteral("1.5")));
    EXPECT_FALSE(plc::isValueText(2, QStringLiteral("1,5")));
    EXPECT_FALSE(plc::isValueText(1, QStringLiteral("12a")));
    EXPECT_FALSE(plc::isValueText(5, QStringLiteral("300")));
    EXPECT_FALSE(plc::isValueText(11, QStringLiteral("-1")));
    EXPECT_FALSE(plc::isValueText(999, QStringLiteral("1")));
}

// A blank inside the text counts as the digit zero, so "1 0" is 0x100 and not 0x10. Sixteen digits
// fill all 64 bits.
TEST(OperandValues, HexText)
{
    struct Case { const char* text; quint64 value; };
    for (const Case& c : {Case{"1A", 26}, Case{"0x1A", 26}, Case{"", 0}, Case{"ff", 255}, Case{"C000", 0xC000},
                          Case{"1 0", 0x100}, Case{"FFFFFFFFFFFFFFFF", ~quint64(0)}})
        EXPECT_EQ(core::hextointd(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(OperandValues, ReadRequestCarriesAnyAddressByte)
{
    // Address bytes may be LF, CR or blank: the controller reads them by count.
    struct Case { QList<quint16> addresses; QByteArray frame; };
    // The number in the header counts bytes, two per address. 0x0A0D goes out as CR LF and 0x2020
    // as two blanks. The last frame needs its length given because it ends in a zero byte.
    const QList<Case> cases = {
        {{}, QByteArray("readplcm 0 ")},
        {{0x2FDC}, QByteArray("readplcm 2 \xDC\x2F")},
        {{0x0A0D, 0x2000 + 0x20}, QByteArray("readplcm 4 \x0D\x0A\x20\x20")},
        {{0x000A}, QByteArray("readplcm 2 \x0A\x00", 13)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plc::readRequest(c.addresses).toHex(), c.frame.toHex());

    // Four operands are added but only two can be read, so the header says 4 bytes: 0x2FDC for
    // area 9 element 55 and 20 for MI[5].
    plc::LinkBuffers link;
    link.LinkSoruEkle(9, 55);
    link.LinkSoruEkle(999, 1);   // a constant asks for nothing
    link.LinkSoruEkle(12, 1);    // neither does the write-only area
    link.LinkSoruEkle(1, 5);
    EXPECT_EQ(link.request().toHex(), QByteArray("readplcm 4 \xDC\x2F\x14\x00", 15).toHex());
}

// Decoding relies on order alone, since a reply carries no addresses. DegerVer2 must therefore be
// called in the order of the request, and an area that was not requested must not move the
// position.
TEST(OperandValues, ReplyItemsDecodeInRequestOrder)
{
    plc::LinkBuffers link;
    link.setReply(hex("05000000" "00002041" "2c000000" "ffff0000"));
    EXPECT_EQ(link.DegerVer2(9, 55), QStringLiteral("5"));
    EXPECT_EQ(link.DegerVer2(999, 0), QString());   // no item taken
    EXPECT_EQ(link.DegerVer2(12, 0), QString());
    EXPECT_EQ(link.DegerVer2(2, 0), QStringLiteral("10.000"));
    EXPECT_EQ(link.DegerVer2(5, 0), QStringLiteral("44"));
    EXPECT_EQ(link.DegerVer2(11, 0), QStringLiteral("65535"));
    // Six calls, but only four of them took an item of four bytes.
    EXPECT_EQ(link.CevapKonumu, 16);
}

// A frame is a text header with address and width, the raw value bytes and a line end. Lengths are
// given because values can contain zero bytes: 17 + 4 + 2 = 23 for the first case.
TEST(OperandValues, WriteFrameWithItsTrailingByte)
{
    struct Case { int id, element; const char* text; QByteArray frame; };
    const QList<Case> cases = {
        {9, 115, "3000", QByteArray("writeplc 12492 4 \xB8\x0B\x00\x00\r\n", 23)},
        {1, 0, "10", QByteArray("writeplc 0 4 \x0A\x00\x00\x00\r\n", 19)},
        {5, 3, "1", QByteArray("writeplc 8195 1 \x01\r\n", 19)},
        {11, 1, "13", QByteArray("writeplc 16898 2 \x0D\x00\r\n", 21)},
        {12, 0, "7", QByteArray("writeplc 17952 1 \x07\r\n", 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plc::writeFrameContent(c.id, c.element, QString::fromLatin1(c.text)).toHex(), c.frame.toHex());

    // The buffer keeps its old content between frames, and a pending write is one byte longer than
    // its frame. In a new buffer that extra byte is zero.
    plc::LinkBuffers link;
    ASSERT_TRUE(link.buildWrite(5, 3, QStringLiteral("1")));
    EXPECT_EQ(link.pendingWrite(), QByteArray("writeplc 8195 1 \x01\r\n", 19) + QByteArray(1, '\0'));
    // After a longer frame, a shorter one trails the byte the longer one left there.
    ASSERT_TRUE(link.buildWrite(9, 115, QStringLiteral("3000")));   // 23 bytes
    ASSERT_TRUE(link.buildWrite(11, 1, QStringLiteral("13")));      // 21 bytes: the CR at 21 trails
    EXPECT_EQ(link.pendingWrite().size(), 22);
    EXPECT_EQ(link.pendingWrite().right(1), QByteArray("\r"));
    // Marking the frame as sent is what clears the pending state. The constant area then builds
    // nothing and reports false.
    link.writeSent();
    EXPECT_FALSE(link.writePending());
    EXPECT_FALSE(link.buildWrite(999, 0, QStringLiteral("1")));
}

// One byte beyond a multiple of four does not change the result: "123456789" matches "12345678",
// and a single byte matches the empty image. Two or three extra bytes do change it.
TEST(ImageCrc, Vectors)
{
    QByteArray ramp;
    for (int r = 0; r < 4; ++r)
        for (int b = 0; b < 256; ++b)
            ramp += char(b);
    struct Case { QByteArray image; quint32 crc; };
    const QList<Case> cases = {
        {QByteArray(), 0xFFFFFFFFu}, {hex("01"), 0xFFFFFFFFu}, {hex("00000000"), 0xC704DD7Bu},
        {hex("01000000"), 0xC3C5C0CCu}, {hex("01020304"), 0x1DABE74Fu}, {QByteArray("12345678"), 0xFEFC54F9u},
        {QByteArray("123456789"), 0xFEFC54F9u}, {hex("010203040506"), 0x21697DC9u},
        {hex("01020304050607"), 0x260BCFD5u}, {ramp, 0x8ADA4578u},
    };
    // Both implementations are compared with fixed numbers, not with each other, so an error they
    // share would still show.
    for (const Case& c : cases) {
        EXPECT_EQ(plc::imageCrc(c.image), c.crc) << c.image.toHex().constData();
        // The stand-in checks downloads with its own reading of the rule.
        EXPECT_EQ(fakeplc::imageCrc(c.image), c.crc) << c.image.toHex().constData();
    }
}

} // namespace
