// null_host.cpp -- a host with no display for the Win32 answers: records for windows, memory pixels
#include "tests/null_host/null_host.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/portable/host/host.h"
#include "platform/portable/win32/gdi32/gdi32_internal.h"
#include "platform/portable/win32/layer.h"

// The host's window is a record of the null host's own.
struct portable::HostWindow : null_host::Window {};

namespace null_host {
namespace {

Calls calls;
std::vector<const Window*> live;

portable::HostWindow* Of(HWND window) { return window->hostWindow; }

}  // namespace

const Calls& Seen() { return calls; }
const std::vector<const Window*>& LiveWindows() { return live; }

}  // namespace null_host

namespace portable {

using null_host::calls;
using null_host::Of;

// The desktop the null host pretends to have, unless a test chose another.
constexpr int32_t DESKTOP_WIDTH = 1280;
constexpr int32_t DESKTOP_HEIGHT = 1024;

bool StartVideo() {
    PortableLayer& layer = Layer();
    if (!layer.videoTried) ++calls.videoStarts;
    layer.videoTried = true;
    layer.videoReady = true;
    return true;
}

bool DesktopSize(int32_t* width, int32_t* height) {
    const PortableLayer& layer = Layer();
    const bool pretended = layer.pretendedDesktopWidth > 0 && layer.pretendedDesktopHeight > 0;
    *width = pretended ? layer.pretendedDesktopWidth : DESKTOP_WIDTH;
    *height = pretended ? layer.pretendedDesktopHeight : DESKTOP_HEIGHT;
    return StartVideo();
}

uint32_t HostTicks() {
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

HostKeys HostKeysHeld() { return HostKeys{false, false, false}; }
void HostWake() {}
void HostShowCursor(bool) {}
bool HostOpenLink(const char*) { return false; }

bool HostCreateWindow(HWND window, int32_t x, int32_t y, const uint8_t*, size_t) {
    HostWindow* made = new HostWindow;
    made->x = x;
    made->y = y;
    made->width = std::max(window->clientWidth, 1);
    made->height = std::max(window->clientHeight, 1);
    made->pixels.assign(static_cast<size_t>(made->width) * made->height, 0);
    window->hostWindow = made;
    null_host::live.push_back(made);
    ++calls.windowsMade;
    return true;
}

// It has no display, and so no window of another program's to draw into.
bool HostAdoptWindow(HWND, unsigned long) { return false; }

void HostHideWindow(HWND window) { Of(window)->shown = false; }

void HostDestroyWindow(HWND window) {
    HostWindow* gone = Of(window);
    null_host::live.erase(std::remove(null_host::live.begin(), null_host::live.end(), gone),
                          null_host::live.end());
    delete gone;
    ++calls.windowsDestroyed;
}

void HostPlaceWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height) {
    HostWindow* host = Of(window);
    host->x = x;
    host->y = y;
    if (width != host->width || height != host->height) {
        host->width = width;
        host->height = height;
        host->pixels.assign(static_cast<size_t>(width) * height, 0);
    }
}

void HostStyleWindow(HWND, bool, bool, bool) {}
void HostShowWindow(HWND window) { Of(window)->shown = true; }
void HostMinimizeWindow(HWND) {}
void HostMaximizeWindow(HWND) {}
void HostRestoreWindow(HWND) {}
void HostSetModalFor(HWND, HWND) {}

// No window manager: no frames, the place asked is the place had, the desktop is all work area.
RECT FrameOf(DWORD, DWORD) { return RECT{}; }
RECT OwnFrame(HWND) { return RECT{}; }
bool HostClientPlaceNow(HWND, int32_t*, int32_t*) { return false; }

RECT WorkAreaNear(HWND) {
    int32_t width = 0, height = 0;
    DesktopSize(&width, &height);
    return RECT{0, 0, width, height};
}

// Nothing arrives but what the program posts itself.
void PumpEvents(bool) {
    ++calls.pumps;
    UpdateAppActivation();
    FreeDestroyedWindows();
}

HWND ServerKeyboardFocus() { return nullptr; }
void GiveServerKeyboardFocus(HWND, bool) {}
void RaiseOnScreen(HWND) {}
bool HostWindowManaged(HWND) { return false; }  // nothing manages its windows
void RaiseWithoutActivating(HWND) {}

// With no keyboard focus anywhere, the application is active only while one of its windows is.
void UpdateAppActivation() {
    PortableLayer& layer = Layer();
    if (!layer.appActive || layer.activeWindow) return;
    layer.appActive = false;
    BroadcastMessage(WM_ACTIVATEAPP, FALSE, 0);
}

void ChooseDialogScale(HWND) {}
bool DialogEventHook(HWND, const HostEvent&) { return false; }
// The dialogs work undrawn.
DialogRenderer* CreateRenderer(DialogState&) { return nullptr; }
void DrawDialog(DialogState&) {}
void DestroyRenderer(DialogRenderer*) {}

void FlushWindow(HWND) { ++calls.flushes; }
void UpdateFullScreenDisplay() {}

bool WriteWindowPixels(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                       const uint32_t* pixels) {
    ++calls.pixelWrites;
    if (!window->hostWindow) return false;
    HostWindow* host = Of(window);
    for (int32_t row = std::max(y, 0); row < std::min(y + height, host->height); ++row) {
        const int32_t left = std::max(x, 0), right = std::min(x + width, host->width);
        if (left >= right) continue;
        std::memcpy(&host->pixels[static_cast<size_t>(row) * host->width + left],
                    pixels + static_cast<size_t>(row - y) * width + (left - x),
                    sizeof(uint32_t) * (right - left));
    }
    return true;
}

// Through the palette a row at a time, as the desktop's present: the nearest source pixel
// to each pixel's centre, clipped to the window.
bool PresentPaletted(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                     const PalettedPicture& picture, int32_t sourceX, int32_t sourceY,
                     int32_t sourceWidth, int32_t sourceHeight) {
    ++calls.presents;
    if (!window->hostWindow) return false;
    HostWindow* host = Of(window);
    BlitNearest({picture.bits, picture.pitch, sourceX, sourceY, sourceWidth, sourceHeight, x, y,
                 width, height},
                picture.palette->table.rgb, host->pixels.data(), host->width, host->height);
    return true;
}

void PresentPrimary(SurfaceObject*) {}

}  // namespace portable
