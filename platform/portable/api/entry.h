// entry.h -- the program's entry function, which the portable main() calls
#pragma once

#include "platform/portable/api/win_types.h"

// Written by the program; called once by main() with the module's instance handle, no
// previous instance, the command line after the program's name and SW_SHOWNORMAL.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
