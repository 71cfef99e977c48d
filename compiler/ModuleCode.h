#pragma once
// The expansion module code of a controller build, written into the main code list.
//
// Revisions 271 to 300 (ModulCompile4): the frame declarations, one map block per module in
// slot order and the bus runtime that exchanges the frames every scan. Revisions 500 to 600
// (ModulCompile5_NewCPU): the constant module map the firmware reads, the input filter lines
// of the start-up code and the head of app_proc.
//
// A rack the family cannot serve, or a settings value that is no whole number fitting its
// entry or no address inside its area, is a build error naming the slot and the row key
// (the build then stops before the toolchain runs).

#include "compiler/BuildErrors.h"
#include "core/Language.h"
#include "platform/db/Database.h"

#include <QStringList>

namespace compiler {

// What unused channels of a map point at: storage of the skeleton outside every operand area.
inline constexpr const char* kDummyPointer = "(uint32_t)&PLC_DUMMY[0]";

// Revisions below 271: the older bus protocol. A rack with the CPU only gives "//ModulSon".
void ModulCompile2(QStringList& mainCode, db::Database& project, BuildErrorList& errors,
                   const core::Language* language = nullptr);
// Revisions 271 to 300. A rack with the CPU only (or an empty one) gives " SI[55] = 5;".
void ModulCompile4(QStringList& mainCode, db::Database& project, BuildErrorList& errors,
                   const core::Language* language = nullptr);
// Revisions 500 to 600: the map, the tick copy, get_module_map_info and the head of app_proc
// into mainCode; the input filter lines into initCode.
void ModulCompile5_NewCPU(QStringList& mainCode, QStringList& initCode, db::Database& project, BuildErrorList& errors,
                          const core::Language* language = nullptr);

} // namespace compiler
