// entry.h -- the program's entry function, which the portable main() calls
#pragma once

#include "platform/portable/api/win_types.h"

// Written by the program; called once by main() with the module's instance handle, no
// previous instance, the command line after the program's name and SW_SHOWNORMAL.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace portable {

// Starts the layer's display and checks that the dialog's renderer can start; called by
// main() before WinMain. False, with one line on standard error saying what was tried, where
// there is no display to show windows on (no X server, a video driver that shows nothing).
bool StartDisplay();

// The module the process was started from, where resource calls given no module look (the
// program's dialog template and icon); main() sets it before WinMain, a test binary for itself.
void UseProcessModule(HINSTANCE module);

// What the caller does when the display loses one of the program's own windows (another
// client destroyed it): called with a sentence saying which, from the next pump of events.
// Without an answer the layer writes the sentence on standard error and exits with code 1.
void AnswerLostWindow(void (*answer)(const char* what));

}  // namespace portable
