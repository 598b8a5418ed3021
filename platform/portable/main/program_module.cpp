// program_module.cpp -- the program's module handle over the resource lookups of its script
#include "platform/portable/main/program_module.h"

#include "platform/portable/win32/resource_data.h"

namespace portable {

namespace {

HINSTANCE__ programModule{FindDialogTemplate, FindIconResource};

}  // namespace

HINSTANCE ProgramModule() { return &programModule; }

}  // namespace portable
