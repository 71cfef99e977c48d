/*
 * Converts instruction texts between editor form and stored form, and reads and writes them as
 * rows of one table. The row methods store a text as given, so conversion is left to the caller.
 * They share one WHERE clause bound to the element's KId; where several rows carry the same USED,
 * the lowest rowid counts.
 */
#include "ladder/InstructionTexts.h"

#include "core/TDM1.h"
#include "ladder/LadderShapes.h"

namespace ladder {

namespace {

const QString kTable = QStringLiteral("OPRDESCLISTE");
// KId fills the first placeholder, so it must lead every parameter list; conditions appended to
// this text bind after it.
const QString kWhere = QStringLiteral(" WHERE OPR = '' AND ADRES = 99999 AND OPRTIPID = ?");

} // namespace

QString toStoredText(const QString& editorText)
{
    QString t = editorText;
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Splitting an empty string would still give one empty line and store a lone CR LF.
    if (t.isEmpty())
        return t; // no line at all
    QString out;
    for (const QString& line : t.split(QLatin1Char('\n')))
        out += line + QStringLiteral("\r\n");
    return out;
}

QString fromStoredText(const QString& stored)
{
    QString t = stored;
    // Only one ending is dropped, so an empty last line survives: A CR LF CR LF comes back as A
    // and one line break.
    if (t.endsWith(QStringLiteral("\r\n")))
        t.chop(2);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

int InstructionTextRows::count() const
{
    return dm_.D1.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + kTable + kWhere, {KId_}).toInt();
}

QString InstructionTextRows::text(int used) const
{
    return dm_.D1
        .scalar(QStringLiteral("SELECT DESCRIPTION FROM ") + kTable + kWhere + QStringLiteral(" AND USED = ? ORDER BY rowid LIMIT 1"),
                {KId_, used})
        .toString();
}

QString InstructionTextRows::firstText() const
{
    return dm_.D1.scalar(QStringLiteral("SELECT DESCRIPTION FROM ") + kTable + kWhere + QStringLiteral(" ORDER BY rowid LIMIT 1"),
                         {KId_})
        .toString();
}

bool InstructionTextRows::createWhenMissing(const QList<int>& used)
{
    if (count() > 0)
        return false;
    // One transaction for the whole set: a partly created set would pass the count test above next
    // time and stay incomplete.
    db::Transaction tx(dm_.D1);
    for (int u : used)
        dm_.D1.insert(kTable, {QStringLiteral("OPR"), QStringLiteral("ADRES"), QStringLiteral("OPRTIPID"), QStringLiteral("USED"),
                               QStringLiteral("DESCRIPTION")},
                      {QString(QLatin1String("")), kInstructionTextAdres, KId_, u, QString(QLatin1String(""))});
    tx.commit();
    return true;
}

void InstructionTextRows::setText(int used, const QString& text)
{
    // The rowid ties the update to the row that text() reads; an update by USED would overwrite
    // duplicates too.
    const QVariant rowid = dm_.D1.scalar(
        QStringLiteral("SELECT rowid FROM ") + kTable + kWhere + QStringLiteral(" AND USED = ? ORDER BY rowid LIMIT 1"), {KId_, used});
    if (rowid.isValid() && !rowid.isNull())
        dm_.D1.exec(QStringLiteral("UPDATE ") + kTable + QStringLiteral(" SET DESCRIPTION = ? WHERE rowid = ?"), {text, rowid});
    else
        dm_.D1.insert(kTable, {QStringLiteral("OPR"), QStringLiteral("ADRES"), QStringLiteral("OPRTIPID"), QStringLiteral("USED"),
                               QStringLiteral("DESCRIPTION")},
                      {QString(QLatin1String("")), kInstructionTextAdres, KId_, used, text});
}

void forcePlaceholderBoxes(core::TDM1& dm, TSCDKontak& element)
{
    for (int i = 0; i < element.ParSayisi(); ++i) {
        TKontakParametre& b = element.box(i);
        b.Opr = QStringLiteral("MI");
        b.AdresStr = QStringLiteral("1023");
        b.Oprid = 7;
        b.OPS = QString();
        b.Aciklama = QString();
        b.aciklama_id = 0;
        // Called after the fields are set, because it takes the new operand from the box itself.
        dm.DBParUpdate(element.KId, b.pid, b.AdresStr, b.Opr, b.Oprid);
    }
}

} // namespace ladder
