// sdl_video.cpp -- the desktop host's start-up over SDL: clock, keys, cursor, desktop, frames
#include "platform/portable/host/sdl_host.h"
#include "platform/portable/host/x11_errors.h"

#include "platform/portable/api/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// D-Bus, which SDL starts for the desktop's services, keeps one allocation until the
// process ends; the leak checker of sanitizer builds is told so. Unused elsewhere.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace portable {

void UseHeadlessVideo() { Layer().headless = true; }

namespace {

// SDL's drivers that show nothing: fine for the tests and the renderer, which ask for them
// (headless.h, and the tests' hook AllowInvisibleVideo), but a program started on one would run
// unseen for ever.
bool ShowsNothing(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

// One line saying what was tried, for a start that found no display.
void SayNoDisplay(const char* named) {
    if (named) {
        std::fprintf(stderr, "portable layer: cannot start the video driver \"%s\": %s\n", named,
                     SDL_GetError());
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (display && *display)
        std::fprintf(stderr, "portable layer: cannot open display \"%s\"\n", display);
    else if (wayland && *wayland)
        std::fprintf(stderr,
                     "portable layer: cannot open Wayland display \"%s\" (DISPLAY is not set)\n",
                     wayland);
    else std::fprintf(stderr, "portable layer: cannot open display: DISPLAY is not set\n");
}

}  // namespace

bool StartVideo() {
    PortableLayer& layer = Layer();
    if (layer.videoTried) return layer.videoReady;
    layer.videoTried = true;
    if (layer.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Windows are drawn through their SDL surfaces, never with GL: naming no EGL
        // library keeps the offscreen driver from loading a GPU driver it would not use.
        setenv("SDL_VIDEO_EGL_DRIVER", "none", 0);
    }
    // Ctrl+C in a terminal ends the program at once, as it does a Windows console program;
    // SDL would otherwise turn it into a quit event that nothing here reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A full-screen window that loses the focus stays where it is; DirectDraw's
    // lost-surface report tells the program.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL would capture the mouse for the window with the keyboard focus whenever a button is
    // held, so a click on the dialog while the fire window has the keys would be released
    // into the fire window and lost. Windows captures only on SetCapture; the dialog keeps
    // its own pressed control (dialog_controls.cpp).
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // A window's surface is the video driver's own (shared memory on X11). Left to itself,
    // SDL backs it with a GL texture instead, which loads a GL driver (on a machine without
    // a GPU, Mesa's rasteriser: 100 MB and a thread per core) and makes full screen slower.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if (named && !*named) named = nullptr;
    if (named && ShowsNothing(named) && !layer.headless && !layer.invisibleVideoAllowed) {
        std::fprintf(
            stderr, "portable layer: the video driver \"%s\" shows nothing; no display to run on\n",
            named);
        return false;
    }
    bool started = false;
    if (named) {
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    } else {
        // Left alone, SDL falls back on its offscreen driver where no display opens. Under a
        // Wayland session X11 comes first, through Xwayland, which the layer's window calls
        // are made for; Wayland itself only where there is no X display.
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        for (const char* driver : {"x11", "wayland"}) {
            if (std::strcmp(driver, "wayland") == 0 && (!wayland || !*wayland)) continue;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
                started = true;
                break;
            }
        }
    }
    if (!started) {
        SayNoDisplay(named);
        return false;
    }
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        WatchXErrors();
        // The window manager's frames are told in property changes SDL keeps to itself.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    layer.videoReady = true;
    return true;
}

bool StartDisplay() {
    if (!StartVideo()) return false;
    // The dialog draws through an SDL renderer of its own window; one that cannot be made is
    // found now, before the program has shown anything.
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = probe ? SDL_CreateRenderer(probe, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer)
        std::fprintf(stderr, "portable layer: the dialog's renderer cannot start: %s\n",
                     SDL_GetError());
    if (renderer) SDL_DestroyRenderer(renderer);
    if (probe) SDL_DestroyWindow(probe);
    return renderer != nullptr;
}

void AnswerLostWindow(void (*answer)(const char* what)) { Layer().lostWindowAnswer = answer; }

void ReportLostWindows() {
    const char* what = nullptr;
    if (!TakeLostWindow(&what)) return;
    PortableLayer& layer = Layer();
    if (layer.lostWindowAnswer) {
        layer.lostWindowAnswer(what);
        return;
    }
    std::fprintf(stderr, "portable layer: %s\n", what);
    std::exit(1);
}

RECT FrameOf(DWORD style, DWORD /*exStyle*/) {
    RECT frame{};  // left, top, right, bottom thickness
    const bool decorated = (style & WS_POPUP) == 0 || (style & (WS_CAPTION | WS_THICKFRAME)) != 0;
    if (!decorated || (style & WS_CHILD) != 0) return frame;
    // The window manager draws the frame; SDL knows its size once a decorated window of
    // ours is on the screen. Until then (and with no window manager) there is none.
    for (HWND window : Layer().windows) {
        if (!SdlOf(window) || window->fullScreenDisplay) continue;
        if ((SDL_GetWindowFlags(SdlOf(window)) & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN)) != 0)
            continue;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(SdlOf(window), &top, &left, &bottom, &right) == 0) {
            frame = RECT{left, top, right, bottom};
            break;
        }
    }
    return frame;
}

bool DesktopSize(int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    if (!StartVideo()) return false;
    const PortableLayer& layer = Layer();
    if (layer.pretendedDesktopWidth > 0 && layer.pretendedDesktopHeight > 0) {
        *width = layer.pretendedDesktopWidth;
        *height = layer.pretendedDesktopHeight;
        return true;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

uint32_t HostTicks() { return SDL_GetTicks(); }

HostKeys HostKeysHeld() {
    const SDL_Keymod mods = Layer().videoReady ? SDL_GetModState() : KMOD_NONE;
    return HostKeys{(mods & KMOD_SHIFT) != 0, (mods & KMOD_CTRL) != 0, (mods & KMOD_CAPS) != 0};
}

void HostWake() {
    if (!Layer().videoReady) return;
    // Wakes a thread blocked in SDL_WaitEvent.
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
}

bool HostOpenLink(const char*) { return false; }  // the desktop's opener program does it

void HostShowCursor(bool shown) {
    if (Layer().videoReady) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace portable
