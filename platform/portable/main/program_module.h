// program_module.h -- the program's module handle: its resources, as rc_to_data made them
#pragma once

#include "platform/portable/api/win_types.h"

namespace portable {

// The module handle main() passes to WinMain; CreateDialogParamA and LoadIconA find the
// program's dialog template and icon through it. Linking it links the generated resources.
HINSTANCE ProgramModule();

}  // namespace portable
