/*
 * Appends the C lines of an empty module map, the function that reports its address and size, and
 * the opening of app_proc to the main code list.
 */
#include "compiler/ModuleCode.h"

namespace compiler {

void ModulCompile4(QStringList& mainCode, db::Database& project)
{
    Q_UNUSED(mainCode);
    Q_UNUSED(project);
}

void ModulCompile5_NewCPU(QStringList& mainCode, QStringList& initCode, db::Database& project)
{
    Q_UNUSED(project);
    Q_UNUSED(initCode); // a CPU alone has no expansion inputs
    // The closing 0 is the map's only entry, so the reported size is 1 - 1 = 0.
    mainCode << QStringLiteral("static const U32 ModuleMap[]={") << QStringLiteral("0};") << QStringLiteral("U8 cl_v1ms;")
             << QStringLiteral("void get_module_map_info(U32 *addr, U32 *size){")
             << QStringLiteral("*addr = (U32)ModuleMap;")
             << QStringLiteral("*size = (sizeof(ModuleMap)/sizeof(ModuleMap[0]))-1;}")
             << QStringLiteral("int app_proc(void){") << QStringLiteral(" int params[20];");
}

} // namespace compiler
