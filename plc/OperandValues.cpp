/*
 * Converts between operand elements and the bytes that carry them on the command channel. An area
 * id is first resolved to its table entry, whose base, size and value type then decide address,
 * decoding and encoding; an id without an entry gives an empty result, not an error. LinkBuffers
 * keeps one exchange: addresses are collected, the caller sends the request and stores the reply,
 * and the items are decoded in the order they were asked for. A write frame stays pending until it
 * is marked as sent.
 */
#include "plc/OperandValues.h"

#include <QLocale>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace plc {

namespace {

// Numbers must not depend on the computer's regional settings: the decimal sign is "." and "1,000"
// is refused rather than read as 1000.
QLocale cLocale()
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return c;
}

std::optional<qint64> integerOf(const QString& text)
{
    bool ok = false;
    const qint64 v = cLocale().toLongLong(text, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<float> floatOf(const QString& text)
{
    bool ok = false;
    const double v = cLocale().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return static_cast<float>(v);
}

} // namespace

const core::OperandArea* writableArea(int id)
{
    if (id == core::kWriteOnlyArea.typeId)
        return &core::kWriteOnlyArea;
    return core::operandAreaById(id);
}

const core::OperandArea* readableArea(int id) { return core::operandAreaById(id); }

std::optional<int> byteAddress(int id, int element)
{
    const core::OperandArea* a = writableArea(id);
    if (!a)
        return std::nullopt;
    return a->base + element * a->size;
}

QString valueText(int id, const char* bytes)
{
    const core::OperandArea* a = readableArea(id);
    if (!a || !bytes)
        return {};
    switch (a->valueType) {
    case core::AreaValueType::Int32:
        return QString::number(qFromLittleEndian<qint32>(bytes));
    case core::AreaValueType::Float32: {
        // Read as an integer first, so the byte order is right on any processor; memcpy then moves
        // the bits without an undefined pointer cast.
        const quint32 raw = qFromLittleEndian<quint32>(bytes);
        float f;
        std::memcpy(&f, &raw, sizeof f);
        return QString::number(double(f), 'f', 3);
    }
    case core::AreaValueType::Byte:
        return QString::number(static_cast<quint8>(bytes[0]));
    case core::AreaValueType::UInt16:
        return QString::number(qFromLittleEndian<quint16>(bytes));
    }
    return {};
}

QString valueText(int id, const QByteArray& bytes)
{
    const core::OperandArea* a = readableArea(id);
    if (!a || bytes.size() < a->size)
        return {};
    return valueText(id, bytes.constData());
}

QByteArray valueBytes(int id, const QString& text)
{
    const core::OperandArea* a = writableArea(id);
    if (!a)
        return {};
    QByteArray out(a->size, '\0');
    if (a->valueType == core::AreaValueType::Float32) {
        const float f = floatOf(text).value_or(0.0f);
        quint32 raw;
        std::memcpy(&raw, &f, sizeof raw);
        qToLittleEndian(raw, out.data());
    } else {
        // Two's complement: the low bytes of the 64-bit value.
        const quint64 v = static_cast<quint64>(integerOf(text).value_or(0));
        // Low byte first: -2 in a two-byte area gives FE FF. 300 in a one-byte area is cut to 2C,
        // which is 44; isValueText refuses such a text.
        for (int i = 0; i < a->size; ++i)
            out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return out;
}

bool isValueText(int id, const QString& text)
{
    const core::OperandArea* a = writableArea(id);
    if (!a)
        return false;
    if (a->valueType == core::AreaValueType::Float32) {
        const std::optional<float> f = floatOf(text);
        return f && std::isfinite(*f);
    }
    const std::optional<qint64> v = integerOf(text);
    if (!v)
        return false;
    switch (a->valueType) {
    case core::AreaValueType::Int32: return *v >= INT32_MIN && *v <= INT32_MAX;
    case core::AreaValueType::UInt16: return *v >= 0 && *v <= 0xFFFF;
    default: return *v >= 0 && *v <= 0xFF;
    }
}

QByteArray readRequest(const QList<quint16>& addresses)
{
    QByteArray out("readplcm ");
    // The number sent counts bytes, not addresses: three addresses give "readplcm 6 " and six
    // bytes.
    out += QByteArray::number(2 * addresses.size());
    out += ' ';
    for (quint16 a : addresses) {
        out += static_cast<char>(a & 0xFF);
        out += static_cast<char>(a >> 8);
    }
    return out;
}

QByteArray writeFrameContent(int id, int element, const QString& text)
{
    const core::OperandArea* a = writableArea(id);
    if (!a)
        return {};
    // Value 5 in a two-byte area at address 100 becomes "writeplc 100 2 ", the bytes 05 00 and CR
    // LF. The value is binary and may itself contain CR or LF.
    QByteArray out("writeplc ");
    out += QByteArray::number(a->base + element * a->size);
    out += ' ';
    out += QByteArray::number(a->size);
    out += ' ';
    out += valueBytes(id, text);
    out += "\r\n";
    return out;
}

// ---- LinkBuffers ------------------------------------------------------------------------

LinkBuffers::LinkBuffers()
    : CevapTamponu(kReplySize, '\0'), YazmaCercevesi(kFrameSize, '\0')
{
}

void LinkBuffers::clearRequest() { SoruBlogu.clear(); }

void LinkBuffers::LinkSoruEkle(int id, int element)
{
    const core::OperandArea* a = readableArea(id);
    // An unreadable area adds nothing here and does not advance DegerVer2 either, so addresses and
    // reply items stay in step.
    if (!a)
        return;
    const quint16 address = static_cast<quint16>(a->base + element * a->size);
    SoruBlogu += static_cast<char>(address & 0xFF);
    SoruBlogu += static_cast<char>(address >> 8);
}

QByteArray LinkBuffers::request() const
{
    QByteArray out("readplcm ");
    out += QByteArray::number(SoruBlogu.size());
    out += ' ';
    out += SoruBlogu;
    return out;
}

void LinkBuffers::setReply(const QByteArray& bytes)
{
    // A shorter reply leaves the bytes of an earlier one behind it, so the caller has to check the
    // length before decoding.
    const int n = std::min<int>(bytes.size(), kReplySize);
    std::memcpy(CevapTamponu.data(), bytes.constData(), n);
    CevapKonumu = 0;
}

QString LinkBuffers::DegerVer2(int id, int element)
{
    Q_UNUSED(element);
    if (!readableArea(id))
        return {};
    // Each item takes four bytes whatever the area's size, so the buffer holds 250. Item 251 would
    // start at 1000 and gives empty text.
    if (CevapKonumu + 4 > kReplySize) {
        CevapKonumu += 4;
        return {};
    }
    const QString text = decodeItem(id, CevapTamponu.constData() + CevapKonumu);
    CevapKonumu += 4;
    return text;
}

bool LinkBuffers::buildWrite(int id, int element, const QString& text)
{
    const QByteArray frame = writeFrameContent(id, element, text);
    if (frame.isEmpty())
        return false;
    std::memcpy(YazmaCercevesi.data(), frame.constData(), frame.size());
    YazmaUzunlugu = static_cast<int>(frame.size());
    return true;
}

QByteArray LinkBuffers::pendingWrite() const
{
    if (YazmaUzunlugu == 0)
        return {};
    return YazmaCercevesi.left(YazmaUzunlugu + 1);
}

} // namespace plc
