/*
 * Reads an instruction's parameter templates from the catalogue and copies them into parameter
 * boxes. fillBox lets applyTemplate set the template's part and then puts the operand and
 * description on top.
 */
#include "ladder/ParameterTemplates.h"

#include "platform/db/Database.h"

namespace ladder {

std::vector<ParTemplate> readTemplates(db::Database& catalogue, int kid)
{
    std::vector<ParTemplate> out;
    db::Query q(catalogue, QStringLiteral("SELECT * FROM prmt WHERE kid = ? ORDER BY pid"));
    q.open({kid});
    // ParTemplate is filled by position, so the values must follow the order of its fields; as
    // eight of them are int, a swapped pair would still compile. An unknown kid gives an empty
    // list.
    for (const db::Row& r : q.rows())
        out.push_back(ParTemplate{r.asInteger(QStringLiteral("pid")), r.asInteger(QStringLiteral("partip")),
                                  r.asInteger(QStringLiteral("top")), r.asInteger(QStringLiteral("left")),
                                  r.asInteger(QStringLiteral("bottom")), r.asInteger(QStringLiteral("right")),
                                  r.asInteger(QStringLiteral("aciklama_id")),
                                  r.asInteger(QStringLiteral("par_inout_tip")), r.asString(QStringLiteral("OPS"))});
    return out;
}

void applyTemplate(TKontakParametre& b, const ParTemplate& t)
{
    b.pid = t.pid;
    b.partip = t.partip;
    b.top = t.top;
    b.left = t.left;
    b.bottom = t.bottom;
    b.right = t.right;
    b.aciklama_id = t.aciklama_id;
    b.par_inout_tip = t.par_inout_tip;
    b.OPS = t.OPS;
}

void fillBox(TKontakParametre& b, const ParTemplate& t, const QString& Opr, int Oprid, const QString& AdresStr,
             const QString& description)
{
    applyTemplate(b, t);
    b.Opr = Opr;
    b.Oprid = Oprid;
    b.AdresStr = AdresStr;
    b.Aciklama = description;
    // Reset so that a box used before carries nothing over from its earlier operand.
    b.LinkDeger = QString();
    b.Secili = false;
}

} // namespace ladder
