// user32_internal.h -- the window record behind every HWND, the message queues, and the window calls
//
// Included by the layer's sources only (its private include directory). A dialog or other
// window kind hooks into the window record through eventHook and drawHook.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/portable/api/user32.h"

// The number of a resource named by MAKEINTRESOURCEA.
#define RESOURCE_NUMBER(p) (static_cast<WORD>(reinterpret_cast<ULONG_PTR>(p) & 0xFFFF))

namespace portable {

// Posted messages of one thread, and its quit request.
struct MessageQueue {
    std::mutex lock;
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
};

}  // namespace portable

// The record behind an HWND.
struct HWND__ {
    std::string className;
    std::string title;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG userData = 0;
    LONG id = 0;
    HWND owner = nullptr;  // owner or parent; owned windows go when it is destroyed

    RECT windowRect{};      // outer rectangle in screen (or display-mode) coordinates
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;

    bool minimized = false;
    bool maximized = false;
    bool destroyed = false;   // DestroyWindow has run; the record is freed at a safe point
    bool needsPaint = false;  // the update region is not empty: WM_PAINT (or drawHook) is due
    bool drawn = false;       // pixels were written since the SDL window was last updated

    SDL_Window* sdlWindow = nullptr;
    uint32_t sdlWindowId = 0;
    bool fullScreenDisplay = false;  // the SDL window shows a display mode over the desktop
    // Under a window manager: whether it has yet shown the full-screen state (or its end)
    // asked last, when that was asked, and how many times.
    bool fullScreenSettled = true;
    // A size the layer asked for, and when: a window manager may give another one.
    bool sizeCheckDue = false;
    uint32_t sizeAskedAt = 0;
    uint32_t fullScreenAskedAt = 0;
    int32_t fullScreenAsks = 0;

    std::shared_ptr<portable::MessageQueue> queue;  // the creating thread's queue

    // Sees every SDL event of this window first; returning true keeps the default
    // translation into messages from running.
    std::function<bool(HWND, const SDL_Event&)> eventHook;
    // When set, the window is painted by this call instead of by WM_PAINT.
    std::function<void(HWND)> drawHook;
    // Called on an owned window after its owner's size or position changed, and when the
    // owned window is shown again, so that it can take its place beside the owner.
    std::function<void(HWND)> ownerChangedHook;
    void* hookData = nullptr;
};

namespace portable {

class SurfaceObject;  // ddraw_internal.h

// The calling thread's message queue. Each thread has its own, as on Windows, so it is the
// one piece of the layer's state kept per thread instead of in the layer record.
std::shared_ptr<MessageQueue> ThreadQueue();
// The record if the handle names a live window, else null.
HWND LiveWindow(HWND window);
// Calls the window's procedure, keeping the record alive while it runs.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Frees destroyed window records once no window procedure runs.
void FreeDestroyedWindows();
// The frame around the client area of a window of this style, in pixels.
RECT FrameOf(DWORD style, DWORD exStyle);
// The frame the window manager has put around this window (left, top, right and bottom
// thickness), else the one FrameOf assumes for its style.
RECT OwnFrame(HWND window);
// The window's frame on the screen: its client area with OwnFrame around it.
RECT ScreenFrame(HWND window);
// The desktop's work area on the window's screen (the screen less the panels, as the window
// manager publishes it), else the whole desktop.
RECT WorkAreaNear(HWND window);

// The window's client area has this size now (the user or the window manager resized it):
// the record follows and the window hears WM_SIZE; what lies beside it follows.
void TakeSizeFromServer(HWND window, int32_t width, int32_t height);
// Half a second after the layer asked a window manager for a window's size, takes the size
// the window has if the manager gave another (a tiling one does); called after every pump.
void SettleWindowSizes();
// Reads SDL's events into messages; with wait, blocks until at least one arrives. Called by
// the message calls and by the dialog while it waits.
void PumpEvents(bool wait);
// Draws the windows painted by a draw hook whose look changed. Called by the message calls
// only when no message waits (before they block, or when a peek finds nothing), so that a
// burst of events costs one draw once it has been handled, and a frame at most one.
void RunDrawHooks();
// Makes the window active and focused as a click or ShowWindow would.
void ActivateWindow(HWND window, WORD how);
void DeactivateWindow(HWND window);
// The top-level window of ours that holds the display server's keyboard focus, or null
// (none of ours has it, or the video driver knows no focus, as the headless one).
HWND ServerKeyboardFocus();
// Gives the display server's keyboard focus to the window: when the user presses a button
// in a window of ours that has it not, as a window manager would, or (evenIfHeld, since
// SDL may not have heard yet that it moved) back to where it was after SDL took it away.
void GiveServerKeyboardFocus(HWND window, bool evenIfHeld = false);
// Puts a top-level window above the others where no window manager does that.
void RaiseOnScreen(HWND window);
// Sends the window manager the last activation GiveServerKeyboardFocus left for it, if any.
void AskPendingActivation();
// Makes the active window the one that holds the server's keyboard focus, if that is one of
// ours: keys go where the server sends them, so the dialog that has them is the active one
// even when the program's own calls activated another. Called at the end of every pump.
void FollowServerKeyboardFocus();
// Re-checks whether one of our windows holds the input focus and tells every top-level
// window with WM_ACTIVATEAPP when that changes.
void UpdateAppActivation();
// After a change of the owner's size or position: the owned windows take their places
// again (ownerChangedHook), and stay above it.
void TellOwnedWindows(HWND owner);
// Raises the window's visible owned windows above it, as Windows keeps owned windows above
// their owner; called after the owner is raised. Without a window manager nothing else would.
void KeepOwnedAbove(HWND owner);
// Puts a window above its siblings on the screen without making it the active one.
void RaiseWithoutActivating(HWND window);

// Sends the message to every top-level window; DirectDraw's mode changes send
// WM_DISPLAYCHANGE with it.
void BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam);

// ---- What a window shows (window_surface.cpp) ----
// A window's surface to draw in, or null: SDL's, or in full screen on X11 a shared image
// of the layer's own (x11_hand_over.h).
SDL_Surface* WindowSurface(HWND window);
// Shows what was drawn into the window's surface; called once the window is painted.
void FlushWindow(HWND window);
// Hands the display rectangles of the window's surface (null: all of it).
void ShowWindowRects(HWND window, const SDL_Rect* rects, int count);
// Puts the full-screen window into or out of the desktop-filling state that the display
// mode and the exclusive level ask for; called by DirectDraw after either changes.
void UpdateFullScreenDisplay();
// Under a window manager, asks again for a full-screen state (or its end) that the manager
// has not shown yet, a few times at most; called after every pump of events.
void SettleFullScreenState();
// Writes 0x00RRGGBB pixels of a rectangle into a window's SDL surface, clipped to it.
// Used by the GDI blits that are not the present; the source rows are `width` pixels apart.
bool WriteWindowPixels(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels);
// Shows the primary surface on the exclusive window, scaled to fill the display; called by
// the primary's Blt and Unlock.
void PresentPrimary(SurfaceObject* primary);
// The whole surface as 0x00RRGGBB pixels, through its palette at 8 bits.
void SurfaceToRgb(const SurfaceObject* surface, std::vector<uint32_t>* pixels);

}  // namespace portable
