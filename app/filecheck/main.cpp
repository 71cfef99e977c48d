// talosoft-check: checks a project or subprogram file from outside in a process of its own
// (see core/ProjectFileCheck.h). The environment starts it; it is not meant for a user.

#include "core/ProjectFileCheck.h"

int main(int argc, char** argv) { return core::fileCheckMain(argc, argv); }
