// foreign_window.h -- a window of another program's, drawn into as a window of this one
//
// A screensaver draws into the window its daemon gives it (or the screen's root window) and
// must leave that window as it is: the layer takes it as the host window of a new HWND.
#pragma once

#include "platform/portable/api/win_types.h"

namespace portable {

// The id that names the screen's root window.
constexpr unsigned long ROOT_WINDOW = 0;

// Makes a visible top-level window of the registered class `className` whose client area is
// the display's window `id`: it gets WM_CREATE and WM_SIZE with that window's size, WM_SIZE
// again whenever the other program changes it, and WM_PAINT; its pixels go into that window
// through the usual present. The layer never maps, moves, resizes, restyles or destroys the
// window (DestroyWindow only lets go of it). When the window goes away the layer reports a
// lost window (AnswerLostWindow). Null, with a line on standard error, when the display has
// no such window or is not an X11 one.
HWND AdoptForeignWindow(unsigned long id, const char* className, HINSTANCE instance);

}  // namespace portable
