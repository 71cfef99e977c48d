/*
 * Reads a project back from the controller and writes it into a newly made project database. The
 * reply is fetched over the command channel, the project image is cut out of it and decoded, the
 * password is compared, and the rows are then stored in one transaction. Decoding and the password
 * check both come before the current project is given up, so a malformed image or a wrong password
 * leaves it alone. Multi-byte numbers are little-endian throughout.
 */
#include "plc/Upload.h"

#include "plc/ImageCrc.h"
#include "plc/PlcActions.h"

#include "platform/prompts/Prompts.h"

#include <QHash>
#include <QSet>
#include <QtEndian>

#include <cmath>
#include <cstring>

using core::TXT;
using platform::Prompts;

namespace plc {

namespace {

quint16 u16At(const QByteArray& b, qsizetype pos) { return qFromLittleEndian<quint16>(b.constData() + pos); }

} // namespace

// Searches backwards for the six-byte trailer CD AB, length, BE AF, where the 16-bit length counts
// the image bytes before the trailer. With the trailer's first byte at 140 and a length of 100,
// the image starts at 40. The result keeps the trailer and whatever follows it, except a matching
// CRC word.
std::optional<QByteArray> projectImageOf(const QByteArray& reply)
{
    // A newer-family image ends with the CRC of the bytes before it: the trailer lies before
    // that word, and the word's bytes are never taken for a trailer.
    qsizetype size = reply.size();
    // The minimum is one trailer plus the CRC word. If the last word does not match, the reply is
    // not refused but searched to its very end.
    if (size >= 4 + 6 && qFromLittleEndian<quint32>(reply.constData() + size - 4) == imageCrc(reply.left(size - 4)))
        size -= 4;
    const auto* b = reinterpret_cast<const uchar*>(reply.constData());
    for (qsizetype i = size - 1; i >= 5; --i) {
        if (b[i] == 0xAF && b[i - 1] == 0xBE && b[i - 4] == 0xAB && b[i - 5] == 0xCD) {
            const qsizetype length = u16At(reply, i - 3);
            const qsizetype start = i - 5 - length;
            // A length reaching back past the start of the reply ends the search; no earlier
            // trailer is tried.
            if (start < 0)
                return std::nullopt;
            return reply.mid(start, size - start);
        }
    }
    return std::nullopt;
}

// Layout: ten password words (bytes 0 to 19), four counts and settings, 17 module words (28 to
// 61), then 12-byte elements and parameters of varying size. With L = 2 the parameters begin at 62
// + 24 = 86. Any part that would run past the end gives nullopt.
std::optional<ProjectImageData> readProjectImage(const QByteArray& image)
{
    ProjectImageData d;
    if (image.size() < 20)
        return std::nullopt;
    for (int k = 0; k < 10; ++k)
        d.password += QChar(u16At(image, 2 * k) & 0xFF);
    // Such an image needs only its first 20 bytes, so this test must come before the length check
    // for the full header.
    if (d.marker())
        return d;
    if (image.size() < 62)
        return std::nullopt;
    d.L = u16At(image, 20);
    d.P = u16At(image, 22);
    d.N = u16At(image, 24);
    d.NetBoy = u16At(image, 26);
    for (int s = 0; s < 17; ++s)
        d.modules[size_t(s)] = u16At(image, 28 + 2 * s);
    qsizetype pos = 62;
    // Elements have a fixed size, so this one check covers every read in the loop below;
    // parameters differ in size and are checked one by one.
    if (pos + 12 * qsizetype(d.L) > image.size())
        return std::nullopt;
    for (int e = 0; e < d.L; ++e, pos += 12) {
        ImageElement el;
        el.KId = u16At(image, pos);
        el.KTipID = u16At(image, pos + 2);
        el.Kx = u16At(image, pos + 4);
        el.Ky = u16At(image, pos + 6);
        el.layer = u16At(image, pos + 8);
        el.KnetNo = u16At(image, pos + 10);
        d.elements << el;
    }
    // P counts the skipped records too: kinds 0 and 1 take 12 bytes, any other kind just its
    // 2-byte kind word.
    for (int p = 0; p < d.P; ++p) {
        if (pos + 2 > image.size())
            return std::nullopt;
        ImageParameter pr;
        pr.kind = u16At(image, pos);
        pos += 2;
        if (pr.kind > 1)
            continue;   // nothing more of such a record is read
        if (pos + 10 > image.size())
            return std::nullopt;
        pr.KeyKontId = u16At(image, pos);
        pr.KeyprmtId = u16At(image, pos + 2);
        pr.value = qFromLittleEndian<quint32>(image.constData() + pos + 4);
        pr.Oprid = u16At(image, pos + 8);
        pos += 10;
        d.parameters << pr;
    }
    return d;
}

// Gives the shortest fixed-point text, with at least three decimals, that reads back as the same
// float: 0.5 gives "0.500" and 0.0001 gives "0.0001". Infinity and NaN become "0.000".
QString realText(float value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.000");
    for (int decimals = 3; decimals <= 60; ++decimals) {
        const QString t = QString::number(double(value), 'f', decimals);
        bool ok = false;
        if (t.toFloat(&ok) == value && ok)
            return t;
    }
    return QString::number(double(value), 'f', 3);
}

// Brings typed text into the form readProjectImage gives the password: low bytes only, padded with
// spaces to ten characters. Longer text is not cut, so it can never match.
QString uploadPasswordText(const QString& typed)
{
    QString t;
    for (QChar c : typed)
        t += QChar(c.unicode() & 0xFF);
    return t.leftJustified(10, QLatin1Char(' '));
}

void restoreProject(db::Database& project, db::Database& catalogue, const ProjectImageData& d, const QString& password)
{
    db::Transaction tx(project);
    project.exec(QStringLiteral("delete from moduller;"));
    for (int s = 0; s < 17; ++s)
        if (d.modules[size_t(s)] != 999)
            project.insert(QStringLiteral("MODULLER"), {QStringLiteral("MODULID"), QStringLiteral("SLOTNO")},
                           {int(d.modules[size_t(s)]), s});
    // Index 0 gets no row here; N = 3 adds "Modul 2" and "Modul 3" at indexes 1 and 2.
    for (int i = 1; i < d.N; ++i)
        project.insert(QStringLiteral("Layerlist"), {QStringLiteral("Layerindex"), QStringLiteral("LayerAd")},
                       {i, QStringLiteral("Modul ") + QString::number(i + 1)});
    // The subprogram of each index, by its key in this project.
    QHash<int, int> keyOf;
    {
        db::Query q(project, QStringLiteral("SELECT KeyID, Layerindex FROM Layerlist ORDER BY KeyID"));
        q.open();
        // Rows come in key order, so the lowest key wins if an index occurs twice.
        for (; !q.eof(); q.next())
            if (!keyOf.contains(q.row().asInteger(QStringLiteral("Layerindex"))))
                keyOf.insert(q.row().asInteger(QStringLiteral("Layerindex")), q.row().asInteger(QStringLiteral("KeyID")));
    }
    QSet<int> elements;
    for (const ImageElement& e : d.elements) {
        if (elements.contains(e.KId))
            continue;   // a second row of one id (ids cut to 16 bits) cannot be kept
        elements.insert(e.KId);
        // A layer without a Layerlist row falls back to its index plus one as the page key, so
        // layer 4 gives 5.
        project.insert(QStringLiteral("KontakLayout"),
                       {QStringLiteral("KId"), QStringLiteral("KTipID"), QStringLiteral("Kx"), QStringLiteral("Ky"),
                        QStringLiteral("KPageNo"), QStringLiteral("KnetNo")},
                       {int(e.KId), int(e.KTipID), int(e.Kx), int(e.Ky), keyOf.value(e.layer, e.layer + 1),
                        int(e.KnetNo)});
    }
    QHash<int, QString> oprad;
    if (catalogue.isOpen()) {
        db::Query q(catalogue, QStringLiteral("SELECT KEYID, OPRAD FROM oprliste"));
        q.open();
        for (; !q.eof(); q.next())
            oprad.insert(q.row().asInteger(QStringLiteral("KEYID")), q.row().asString(QStringLiteral("OPRAD")));
    }
    for (const ImageParameter& p : d.parameters) {
        if (!elements.contains(p.KeyKontId))
            continue;   // the message-variable rows and rows of lost elements
        QString value;
        // The 32 bits are reinterpreted, not converted: for kind 1, 0x3F800000 is the float 1.0
        // and gives "1.000"; for kind 0, 0xFFFFFFFF is signed and gives "-1".
        if (p.kind == 1) {
            float f = 0;
            std::memcpy(&f, &p.value, 4);
            value = realText(f);
        } else {
            value = QString::number(qint32(p.value));
        }
        const QString opr = p.Oprid == 999 ? QStringLiteral("#") : oprad.value(p.Oprid);
        project.insert(QStringLiteral("KontakParList"),
                       {QStringLiteral("KeyKontId"), QStringLiteral("KeyprmtId"), QStringLiteral("AdresStr"),
                        QStringLiteral("Oprid"), QStringLiteral("Opr")},
                       {int(p.KeyKontId), int(p.KeyprmtId), value, int(p.Oprid), opr});
    }
    project.exec(QStringLiteral("UPDATE ProjeData SET NetBoy = ?, PassWord = ?"), {int(d.NetBoy), password});
    tx.commit();
}

Upload::Upload(PlcActions& plc, const core::Language& language, Prompts& prompts, int waitMs)
    : plc_(plc), language_(language), prompts_(prompts), waitMs_(waitMs)
{
}

QString Upload::text(int id) const { return language_.caption(TXT(id)); }

void Upload::prgupload()
{
    CommandChannel& cmd = plc_.channel();
    QByteArray reply;
    {
        PlcActions::BusyScope busy(plc_.state());
        // The channel is dropped because the rest of a half-read reply could otherwise be taken
        // for the start of the next one.
        auto failed = [&] {
            cmd.drop();
            plc_.PLCButonAyarla();
            prompts_.message(text(236), Prompts::Icon::Error);
        };
        cmd.drain();
        if (!cmd.sendLine(QStringLiteral("upload")))
            return failed();
        plc_.bekle(waitMs_);
        const std::optional<QByteArray> head = cmd.readBytes(4, plc_.timing().readMs);
        if (!head)
            return failed();
        const quint32 n = qFromLittleEndian<quint32>(head->constData());
        // The length is checked before the body is read, so an absurd value causes no huge read or
        // long wait.
        if (n > kMaxUploadBytes) {
            cmd.drop();
            plc_.PLCButonAyarla();
            prompts_.message(text(4132), Prompts::Icon::Warning);
            return;
        }
        const std::optional<QByteArray> body = cmd.readBytes(n, plc_.timing().readMs);
        if (!body)
            return failed();
        reply = *body;
    }
    // Runs after the inner block has ended the BusyScope, so the password prompt does not open
    // inside it.
    readReply(reply);
}

bool Upload::readReply(const QByteArray& reply)
{
    const std::optional<QByteArray> image = projectImageOf(reply);
    if (!image) {
        prompts_.message(text(4132), Prompts::Icon::Warning);
        return false;
    }
    return uploadimajoku(*image);
}

bool Upload::uploadimajoku(const QByteArray& image)
{
    const std::optional<ProjectImageData> d = readProjectImage(image);
    if (!d) {
        prompts_.message(text(4132), Prompts::Icon::Warning);
        return false;
    }
    if (d->marker()) {
        prompts_.message(text(519));
        return false;
    }
    const std::optional<QString> typed = prompts_.inputSecret(text(4143), text(358));
    if (!typed)
        return false;
    // Only the comparison uses the padded form; restoreProject stores the password as typed.
    UploadSifre = uploadPasswordText(*typed);
    if (UploadSifre != d->password) {
        prompts_.message(text(360), Prompts::Icon::Warning);
        return false;
    }
    // Unsaved work is saved or given up first; Cancel ends here.
    if (host.asksave && host.asksave() == 0)
        return false;
    // Unlike the other hooks, newProject is required: without it nothing is restored.
    if (!host.newProject || !host.newProject())
        return false;
    if (host.busyCursor)
        host.busyCursor(true);
    try {
        // Both databases are fetched only after newProject has succeeded, so the rows go into the
        // new project. Without a catalogue hook, restoreProject gets a default Database and tests
        // it with isOpen.
        db::Database project = host.project();
        db::Database catalogue = host.catalogue ? host.catalogue() : db::Database();
        restoreProject(project, catalogue, *d, *typed);
    } catch (const db::Error& e) {
        if (host.busyCursor)
            host.busyCursor(false);
        prompts_.message(e.message(), Prompts::Icon::Error);
        return false;
    }
    if (host.reload)
        host.reload();
    if (host.busyCursor)
        host.busyCursor(false);
    plc_.state().projectModified = true;
    prompts_.message(text(4131));
    return true;
}

} // namespace plc
