// app.h -- the application shell: entry-point helpers, window and dialog procedures
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Start-up, called once by WinMain: window, display mode, control dialog, palette, shades,
// seed, particle scatter and the three clock globals. Returns 0 when the window or the
// display mode cannot be had; the program then ends with exit code 0.
int32_t StartProgram(HINSTANCE instance);

// The message loop: one waiting message per pass, through the control dialog first; with
// none waiting, either a blocking wait (minimized, or full-screen and inactive) or one
// frame and a 1 ms sleep. Returns the quit message's code, the process exit code.
int RunMainLoop();

// Window procedure of the main window; start-up hands it to screen.Create, which registers
// it with the window class. Turns keys and the mouse into requests and input state.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Dialog procedure of the modeless control dialog (template IDD_CONTROLS), created at
// start-up. Mirrors the settings into the controls and writes back what the user changes.
INT_PTR CALLBACK ControlDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shell targets of the two credit buttons.
constexpr const char* AUTHOR_MAIL_LINK = "mailto:team@cinderwick.example.org";
constexpr const char* MAKER_WEB_PAGE = "https://www.cinderwick.example.org/";
