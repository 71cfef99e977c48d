#pragma once
// Live operand values in controller memory: the byte address of an element, its value as
// text and back, and the byte-coded frames of the command channel that carry them (the read
// request, the decode of its reply items and the write frame). The areas are those of
// core::kOperandAreas, plus the write-only area 12.

#include "core/OperandAreas.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace plc {

// The area that can be written: 1 to 11 and the write-only area 12; nullptr otherwise.
const core::OperandArea* writableArea(int id);
// The area that can be read: 1 to 11; nullptr for 12, 999 and anything else.
const core::OperandArea* readableArea(int id);

// base + element x size of a writable area; nullopt for an id without one.
std::optional<int> byteAddress(int id, int element);

// The text of a value read from a reply item or from memory (`bytes` holds at least the
// element's size; a reply item holds 4): signed decimal for 1, 8, 9; "0.000" for 2; the
// byte for 3 to 7 and 10; unsigned 16-bit for 11. Empty for an area that cannot be read.
QString valueText(int id, const char* bytes);
QString valueText(int id, const QByteArray& bytes);

// The bytes of a written text, the element's size long (little-endian): integers are read
// as 64-bit decimal (0 when the text is none) and cut to the element's size; MF reads a
// decimal with "." (0 when none). Empty for an id without a writable area.
QByteArray valueBytes(int id, const QString& text);
// Whether the text is a number the area accepts as it stands (a value editor refuses the
// others instead of writing 0 to a running controller).
bool isValueText(int id, const QString& text);

// "readplcm " + decimal 2n + " " + n little-endian 16-bit addresses; no line end.
QByteArray readRequest(const QList<quint16>& addresses);
// One reply item (4 bytes) decoded as the area's value text; empty for an area that cannot
// be read.
inline QString decodeItem(int id, const char* item) { return valueText(id, item); }

// The content of a write frame: "writeplc " + decimal address + " " + size digit + " " +
// value bytes + CR LF. Empty for an id without a writable area.
QByteArray writeFrameContent(int id, int element, const QString& text);

// The command channel's shared buffers of the live values: the read request being built,
// the reply buffer with its decode position, and the pending write frame.
class LinkBuffers {
public:
    static constexpr int kReplySize = 1000;
    static constexpr int kFrameSize = 104;

    LinkBuffers();

    // ---- Read request -------------------------------------------------------------------
    void clearRequest();
    // `LinkSoruEkle`: appends the element's address; an area that cannot be read adds none.
    void LinkSoruEkle(int id, int element);
    int requestCount() const { return static_cast<int>(SoruBlogu.size() / 2); }
    QByteArray request() const;

    // ---- Reply --------------------------------------------------------------------------
    // Copies `bytes` into the reply buffer from its start (at most kReplySize) and sets the
    // decode position to 0.
    void setReply(const QByteArray& bytes);
    // `DegerVer2`: the next 4-byte item decoded for the area, the position advanced by 4; an
    // area that cannot be read gives empty text and does not advance. An item past the buffer
    // gives empty text.
    QString DegerVer2(int id, int element);

    // ---- Write frame --------------------------------------------------------------------
    // `DegerYaz`'s frame: built into the frame buffer from its start (an unsent frame is
    // replaced). False for an id without a writable area.
    bool buildWrite(int id, int element, const QString& text);
    bool writePending() const { return YazmaUzunlugu != 0; }
    // The pending frame as sent: its content and the one byte after it in the buffer.
    QByteArray pendingWrite() const;
    void writeSent() { YazmaUzunlugu = 0; }

    QByteArray SoruBlogu;
    QByteArray CevapTamponu;
    int CevapKonumu = 0;
    QByteArray YazmaCercevesi;
    int YazmaUzunlugu = 0;
};

} // namespace plc
