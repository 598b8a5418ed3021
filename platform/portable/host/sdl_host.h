// sdl_host.h -- the desktop host's own record and calls, shared by its files (SDL, X11, ImGui)
//
// The Win32 answers see none of this: they call the host through host.h. The host's files
// reach the window records and the layer's state through the Win32 side's headers.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/portable/host/host.h"
#include "platform/portable/win32/layer.h"

namespace portable {

// The SDL window behind a window record's host window.
inline SDL_Window* SdlOf(HWND window) { return reinterpret_cast<SDL_Window*>(window->hostWindow); }

// An event of the host's, as a window's eventHook sees it.
struct HostEvent {
    const SDL_Event& sdl;
};

struct FullScreenShown;  // present.cpp
struct SharedImage;      // x11_hand_over.cpp
struct X11DesktopSeen;   // x11_desktop.cpp
struct XErrorWatch;      // x11_errors.cpp

// What the desktop host keeps between calls, beside the layer's record.
struct SdlHostState {
    SDL_Rect fullScreenPicture{};  // where the mode's picture lies on the full-screen window
    // One ImGui context exists, for one dialog at a time; a second dialog works undrawn.
    bool imguiContextInUse = false;
    // What the full-screen window shows as its last present left it, and the full-screen
    // window's image shared with the X server: made on first use by the file whose types
    // they are, and kept, like the record.
    FullScreenShown* fullScreenShown = nullptr;
    SharedImage* sharedImage = nullptr;
    // What the window-manager calls and the X error handler keep between calls.
    X11DesktopSeen* x11Desktop = nullptr;
    XErrorWatch* xErrors = nullptr;
    // Whole presents into windows of other programs, of which every 64th sends everything;
    // and when the sizes of those windows were last asked of the display.
    uint32_t adoptedPresents = 0;
    uint32_t adoptedSizesCheckedAt = 0;
};
// Made on first use and never destroyed, like the layer's record.
SdlHostState& SdlHost();

// Reports a window of the program's that the display lost (destroyed by another client) to
// the layer's caller; called after every pump of events.
void ReportLostWindows();

// ---- Events (sdl_events.cpp) ----
// The window's client area has this size now (the user or the window manager resized it):
// the record follows and the window hears WM_SIZE; what lies beside it follows.
void TakeSizeFromServer(HWND window, int32_t width, int32_t height);
// Half a second after the layer asked a window manager for a window's size, takes the size
// the window has if the manager gave another (a tiling one does); called after every pump.
void SettleWindowSizes();

// Asks the server the size of each window of another program's the layer draws into
// (x11_adopted.cpp), a few times a second: a changed one gets a new SDL window over it and
// its record follows (WM_SIZE). Called after every pump of events.
void FollowAdoptedWindows();

// ---- Keys and activation (desktop_focus.cpp) ----
// Sends the window manager the last activation GiveServerKeyboardFocus left for it, if any.
void AskPendingActivation();
// Makes the active window the one that holds the server's keyboard focus, if that is one of
// ours: keys go where the server sends them, so the dialog that has them is the active one
// even when the program's own calls activated another. Called at the end of every pump.
void FollowServerKeyboardFocus();

// ---- What a window shows (window_surface.cpp) ----
// A window's surface to draw in, or null: SDL's, or in full screen on X11 a shared image
// of the layer's own (x11_hand_over.h).
SDL_Surface* WindowSurface(HWND window);
// Hands the display rectangles of the window's surface (null: all of it).
void ShowWindowRects(HWND window, const SDL_Rect* rects, int count);
// Under a window manager, asks again for a full-screen state (or its end) that the manager
// has not shown yet, a few times at most; called after every pump of events.
void SettleFullScreenState();
// The whole surface as 0x00RRGGBB pixels, through its palette at 8 bits.
void SurfaceToRgb(const SurfaceObject* surface, std::vector<uint32_t>* pixels);

}  // namespace portable
