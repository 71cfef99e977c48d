#pragma once
// The parameter templates of an instruction (prmt rows, by pid) and the filling of one
// parameter box from a template and a stored parameter row, shared by insertion, paste
// and instruction replacement.

#include "ladder/LadderShapes.h"

#include <QString>

#include <vector>

namespace db { class Database; }

namespace ladder {

struct ParTemplate {
    int pid = 0, partip = 0, top = 0, left = 0, bottom = 0, right = 0, aciklama_id = 0, par_inout_tip = 0;
    QString OPS;
};

// The templates of an instruction in ascending pid.
std::vector<ParTemplate> readTemplates(db::Database& catalogue, int kid);

// The template's fields of a box (position, kind, direction, allowed areas, caption id),
// for every element kind; the operand, description and live value stay as they are.
void applyTemplate(TKontakParametre& b, const ParTemplate& t);

// Box fields from the template (every field, for every element kind), the operand from
// the row, the description given, and an empty live value.
void fillBox(TKontakParametre& b, const ParTemplate& t, const QString& Opr, int Oprid, const QString& AdresStr,
             const QString& description);

} // namespace ladder
