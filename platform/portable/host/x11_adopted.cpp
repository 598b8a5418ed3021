// x11_adopted.cpp -- windows of other programs drawn into over SDL: taken, followed in size, let go
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/portable/host/sdl_host.h"
#include "platform/portable/host/x11_desktop.h"
#include "platform/portable/host/x11_hand_over.h"

namespace portable {

namespace {

// How often the adopted windows' sizes are asked of the server: SDL hears nothing of a size
// change of a window it did not make, so the layer looks, a round trip each time.
constexpr uint32_t SIZE_CHECK_MS = 100;

// The screen's root window, asked on a connection of its own: SDL has none to lend before
// it has a window.
unsigned long RootWindowId() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    const unsigned long root = DefaultRootWindow(display);
    XCloseDisplay(display);
    return root;
}

// An SDL window over the X window, its size from the server; null when there is none. SDL
// takes an id that names no window as well, with a size it never had: the server is asked.
SDL_Window* WindowOver(unsigned long xwindow, int* width, int* height) {
    SDL_Window* sdl = SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t{xwindow}));
    if (!sdl) return nullptr;
    if (ClientSizeNow(sdl, width, height) && *width > 0 && *height > 0) return sdl;
    SDL_DestroyWindow(sdl);
    return nullptr;
}

void TakeHostWindow(HWND window, SDL_Window* sdl) {
    window->hostWindow = reinterpret_cast<HostWindow*>(sdl);
    window->hostWindowId = SDL_GetWindowID(sdl);
}

}  // namespace

bool HostAdoptWindow(HWND window, unsigned long id) {
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) {
        std::fprintf(stderr,
                     "portable layer: another program's window can be drawn into only "
                     "on X11, not on \"%s\"\n",
                     SDL_GetCurrentVideoDriver());
        return false;
    }
    const unsigned long xwindow = id == 0 ? RootWindowId() : id;
    int width = 0, height = 0;
    SDL_Window* sdl = xwindow ? WindowOver(xwindow, &width, &height) : nullptr;
    if (!sdl) {
        std::fprintf(stderr, "portable layer: no window 0x%lx on the display\n", xwindow);
        return false;
    }
    TakeHostWindow(window, sdl);
    window->adopted = true;
    window->windowRect = RECT{0, 0, width, height};
    window->clientWidth = width;
    window->clientHeight = height;
    return true;
}

void FollowAdoptedWindows() {
    uint32_t& checkedAt = SdlHost().adoptedSizesCheckedAt;
    const uint32_t now = SDL_GetTicks();
    if (now - checkedAt < SIZE_CHECK_MS) return;
    checkedAt = now;
    const std::vector<HWND> windows = Layer().windows;
    for (HWND window : windows) {
        if (!LiveWindow(window) || window->destroyed || !window->adopted || !SdlOf(window))
            continue;
        // A window that went away fails here: the error handler notes it as lost.
        int width = 0, height = 0;
        if (!ClientSizeNow(SdlOf(window), &width, &height)) continue;
        if (width == window->clientWidth && height == window->clientHeight) continue;
        // SDL keeps the size it found when it took the window, and so the size of its
        // surface: a new SDL window over the same X window has the new one. It is made while
        // the old one still stands, so that a window gone meanwhile is found lost.
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(SdlOf(window), &info)) continue;
        SDL_Window* sdl = WindowOver(info.info.x11.window, &width, &height);
        if (!sdl) continue;
        ReleaseHandOver(SdlOf(window));
        SDL_DestroyWindow(SdlOf(window));
        TakeHostWindow(window, sdl);
        TakeSizeFromServer(window, width, height);
    }
}

}  // namespace portable
