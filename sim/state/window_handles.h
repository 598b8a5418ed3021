// window_handles.h -- the two top-level windows of the program
#pragma once

#include "platform/platform.h"

// The main window, stored by screen.Create at start-up; read by the main loop and the
// control dialog (whose close box closes it).
extern HWND mainWindow;

// The modeless control dialog, created at start-up (null if that failed); read by the main
// loop (IsDialogMessageA), the F12 key and the frame step's mode change.
extern HWND controlDialog;
