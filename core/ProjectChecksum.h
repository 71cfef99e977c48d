#pragma once
// The program checksum kept in the project: the NetworkList row with NetLayerNo 1500 and
// NetNo 0 (never drawn, since labels are loaded with NetNo not 0). The row is made empty on
// first use and there is never more than one. Neither operation sets the project-modified
// flag.

#include "platform/db/Database.h"

#include <QString>

namespace core {

// The stored checksum text; "" for a project never built (the row is created then).
QString ProjeChekSumVer(db::Database& project);
// Stores the checksum text in the row (created when missing).
void ProjeChekSumKaydet(db::Database& project, const QString& checksum);

} // namespace core
