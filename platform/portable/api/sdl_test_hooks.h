// sdl_test_hooks.h -- the desktop host's hook for tests: the SDL window behind a handle
//
// Tests that send SDL events to a window or read it through SDL need it; the other hooks,
// which every host answers, are in api/test_hooks.h.
#pragma once

#include "platform/portable/api/win_types.h"

struct SDL_Window;

namespace portable {

// The SDL window behind a window handle, or null.
SDL_Window* SdlWindowOf(HWND window);

}  // namespace portable
