#pragma once
// The expansion module code of a controller build, written into the main code list. For
// now the output of a rack that holds the CPU only (an empty MODULLER counts as that).

#include "platform/db/Database.h"

#include <QStringList>

namespace compiler {

// Revisions 271 to 300: a CPU alone needs no bus code.
void ModulCompile4(QStringList& mainCode, db::Database& project);
// Revisions 500 to 600: the module map, the tick copy, get_module_map_info and the head of
// app_proc into the main code; the filter lines of the expansion inputs into the start-up
// code (`initCode`).
void ModulCompile5_NewCPU(QStringList& mainCode, QStringList& initCode, db::Database& project);

} // namespace compiler
