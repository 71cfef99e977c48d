/*
 * Builds the image as one flat run of 16-bit words, so the order of the u16 calls is itself the
 * format. The head carries the password, the record counts, the net size and the module of each
 * slot. The layout records and then the parameter records follow, and trailer closes the run.
 * Nothing in the stream names its fields, so adding, dropping or moving a single call shifts
 * everything behind it for the reader.
 */
#include "compiler/ProjectImage.h"

#include <QHash>

#include <cstring>

namespace compiler {

namespace {

// Takes a wide signed type so that sizes and negative numbers can be passed as they are: -1
// becomes FF FF, and 70000 is cut to 4464.
void u16(QByteArray& out, qint64 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// Fills exactly ten words, 20 bytes, whatever the length of the text, so the fields behind it keep
// a fixed offset.
void password(QByteArray& out, const QString& text)
{
    const QString t = text.left(10).leftJustified(10, QLatin1Char(' '));
    for (QChar c : t)
        u16(out, c.unicode() & 0xFF);
}

void trailer(QByteArray& out)
{
    // Measured before the three trailer words are added, so it leaves them out. For the marker it
    // is 30: 20 bytes of password, 8 of zeros and 2 for 999.
    const qint64 length = out.size();
    u16(out, 0xABCD);
    u16(out, length);
    u16(out, 0xAFBE);
}

} // namespace

QByteArray uploadimajyaz(db::Database& project, bool uploadEnabled, QString* uploadSifre)
{
    QByteArray out;
    if (!uploadEnabled) {
        if (uploadSifre)
            *uploadSifre = QStringLiteral("NOUPLOAD1");
        password(out, QStringLiteral("NOUPLOAD1"));
        for (int i = 0; i < 4; ++i)
            u16(out, 0);
        u16(out, 999);
        trailer(out);
        return out;
    }
    const QString sifre = project.scalar(QStringLiteral("SELECT PassWord FROM ProjeData LIMIT 1")).toString().trimmed();
    if (uploadSifre)
        *uploadSifre = sifre;
    password(out, sifre);

    // Layout rows refer to a page by its layer's database key, while the image carries the layer's
    // index; this map translates.
    QHash<int, int> layerIndex;
    {
        db::Query q(project, QStringLiteral("SELECT KeyID, Layerindex FROM Layerlist"));
        q.open();
        for (; !q.eof(); q.next())
            layerIndex.insert(q.row().asInteger(QStringLiteral("KeyID")), q.row().asInteger(QStringLiteral("Layerindex")));
    }
    db::Query layout(project, QStringLiteral("SELECT KId, KTipID, Kx, Ky, KPageNo, KnetNo FROM KontakLayout ORDER BY rowid"));
    layout.open();
    db::Query params(project,
                     QStringLiteral("SELECT KeyKontId, KeyprmtId, AdresStr, Oprid FROM KontakParList ORDER BY rowid"));
    params.open();
    // Both queries are opened before any record is written because their counts stand ahead of the
    // records.
    u16(out, layout.recordCount());
    u16(out, params.recordCount());
    u16(out, layerIndex.size());
    u16(out, project.scalar(QStringLiteral("SELECT NetBoy FROM ProjeData LIMIT 1")).toInt());

    QHash<int, int> rack;
    {
        db::Query q(project, QStringLiteral("SELECT MODULID, SLOTNO FROM MODULLER ORDER BY SLOTNO ASC"));
        q.open();
        for (; !q.eof(); q.next())
            rack.insert(q.row().asInteger(QStringLiteral("SLOTNO")), q.row().asInteger(QStringLiteral("MODULID")));
    }
    // Writes 17 slots, 0 to 16, with 999 for a slot that has no module. A row with a slot number
    // outside that range is left out.
    for (int s = 0; s <= 16; ++s)
        u16(out, rack.value(s, 999));

    for (; !layout.eof(); layout.next()) {
        const db::Row& r = layout.row();
        u16(out, r.asInteger(QStringLiteral("KId")));
        u16(out, r.asInteger(QStringLiteral("KTipID")));
        u16(out, r.asInteger(QStringLiteral("Kx")));
        u16(out, r.asInteger(QStringLiteral("Ky")));
        // A page whose key is not in Layerlist is written as index 0.
        u16(out, layerIndex.value(r.asInteger(QStringLiteral("KPageNo")), 0));
        u16(out, r.asInteger(QStringLiteral("KnetNo")));
    }
    for (; !params.eof(); params.next()) {
        const db::Row& r = params.row();
        QString a = r.asString(QStringLiteral("AdresStr")).trimmed();
        // The text alone decides the kind of the value: a point or comma makes it a float. "1,5"
        // gives the bits 0x3FC00000, written as the words 0x0000 and 0x3FC0.
        const bool real = a.contains(QLatin1Char('.')) || a.contains(QLatin1Char(','));
        u16(out, real ? 1 : 0);
        u16(out, r.asInteger(QStringLiteral("KeyKontId")));
        u16(out, r.asInteger(QStringLiteral("KeyprmtId")));
        quint32 bits = 0;
        if (real) {
            // A decimal comma is read as the point, so "1,5" keeps its value.
            const float f = a.replace(QLatin1Char(','), QLatin1Char('.')).toFloat();
            std::memcpy(&bits, &f, 4);
        } else {
            // Read as 64 bits and then cut, so 4294967295 and -1 both give 0xFFFFFFFF. Text that
            // is no number gives 0.
            bits = quint32(qint32(a.toLongLong()));
        }
        u16(out, bits & 0xFFFF);
        u16(out, bits >> 16);
        u16(out, r.asInteger(QStringLiteral("Oprid")));
    }
    trailer(out);
    return out;
}

} // namespace compiler
