#pragma once
// The project image that a controller build appends to its program image, so that the
// project can be read back from the controller; or the short marker of a project that does
// not allow that. All numbers little-endian 16-bit (values cut to their low 16 bits).

#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>

namespace compiler {

// The image of the open project (uploadimajyaz). `uploadSifre` (may be null) gets the
// password written: ProjeData.PassWord trimmed, or "NOUPLOAD1" with the marker.
QByteArray uploadimajyaz(db::Database& project, bool uploadEnabled, QString* uploadSifre = nullptr);

} // namespace compiler
