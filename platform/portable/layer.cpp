// layer.cpp -- the portable layer's one state record, SDL start-up and the helpers its files share
#include "layer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// D-Bus, which SDL starts for the desktop's services, keeps one allocation until the
// process ends; the leak checker of sanitizer builds is told so. Unused elsewhere.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace portable {

PortableLayer& Layer() {
    // Made on first use (thread-safe, and before any file's state could be wanted) and never
    // destroyed: static destructors of the program's objects may still call the layer.
    static PortableLayer* layer = new PortableLayer;
    return *layer;
}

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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "portable layer: no video: %s\n", SDL_GetError());
        return false;
    }
    layer.videoReady = true;
    return true;
}

std::shared_ptr<MessageQueue> ThreadQueue() {
    thread_local std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();
    return queue;
}

HWND LiveWindow(HWND window) {
    if (!window) return nullptr;
    const std::vector<HWND>& windows = Layer().windows;
    return std::find(windows.begin(), windows.end(), window) != windows.end() ? window : nullptr;
}

LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!LiveWindow(window) || !window->procedure) return 0;
    PortableLayer& layer = Layer();
    ++layer.dispatchDepth;
    const LRESULT result = window->procedure(window, message, wParam, lParam);
    --layer.dispatchDepth;
    return result;
}

void FreeDestroyedWindows() {
    PortableLayer& layer = Layer();
    if (layer.dispatchDepth > 0) return;
    std::vector<HWND> dead;
    dead.swap(layer.graveyard);
    for (HWND window : dead) delete window;
}

RECT FrameOf(DWORD style, DWORD /*exStyle*/) {
    RECT frame{};  // left, top, right, bottom thickness
    const bool decorated = (style & WS_POPUP) == 0 || (style & (WS_CAPTION | WS_THICKFRAME)) != 0;
    if (!decorated || (style & WS_CHILD) != 0) return frame;
    // The window manager draws the frame; SDL knows its size once a decorated window of
    // ours is on the screen. Until then (and with no window manager) there is none.
    for (HWND window : Layer().windows) {
        if (!window->sdlWindow || window->fullScreenDisplay) continue;
        if ((SDL_GetWindowFlags(window->sdlWindow) & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN)) != 0) continue;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window->sdlWindow, &top, &left, &bottom, &right) == 0) {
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

uint8_t* AllocatePixels(size_t bytes) {
    PortableLayer& layer = Layer();
    if (layer.failingPixelAllocations > 0) {
        --layer.failingPixelAllocations;
        return nullptr;
    }
    const size_t rounded = (std::max<size_t>(bytes, 1) + 63) & ~static_cast<size_t>(63);
    void* pixels = std::aligned_alloc(64, rounded);
    if (pixels) std::memset(pixels, 0, rounded);
    return static_cast<uint8_t*>(pixels);
}

void FreePixels(uint8_t* pixels) { std::free(pixels); }

}  // namespace portable
