// user32_internal.h -- the window record behind every HWND, the message queues, window calls
//
// Included by the layer's sources only (its private include directory). A dialog or other
// window kind hooks into the window record through eventHook and drawHook.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/portable/api/user32.h"
#include "platform/portable/host/host.h"
#include "platform/portable/win32/resource_data.h"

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

    RECT windowRect{};  // outer rectangle in screen (or display-mode) coordinates
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;

    bool minimized = false;
    bool maximized = false;
    bool destroyed = false;   // DestroyWindow has run; the record is freed at a safe point
    bool needsPaint = false;  // the update region is not empty: WM_PAINT (or drawHook) is due
    bool drawn = false;       // pixels were written since the host's window was last updated

    portable::HostWindow* hostWindow = nullptr;  // top-level windows only (host.h)
    // The host's window belongs to another program (foreign_window.h): the layer draws into
    // it and follows its size, and never maps, moves, restyles or destroys it.
    bool adopted = false;
    uint32_t hostWindowId = 0;
    bool fullScreenDisplay = false;  // the host's window shows a display mode over the desktop
    // Under a window manager: whether it has yet shown the full-screen state (or its end)
    // asked last, when that was asked, and how many times.
    bool fullScreenSettled = true;
    // A size the layer asked for, and when: a window manager may give another one.
    bool sizeCheckDue = false;
    uint32_t sizeAskedAt = 0;
    uint32_t fullScreenAskedAt = 0;
    int32_t fullScreenAsks = 0;

    std::shared_ptr<portable::MessageQueue> queue;  // the creating thread's queue

    // Sees every event of the host's for this window first; returning true keeps the default
    // translation into messages from running.
    std::function<bool(HWND, const portable::HostEvent&)> eventHook;
    // When set, the window is painted by this call instead of by WM_PAINT.
    std::function<void(HWND)> drawHook;
    // Called on an owned window after its owner's size or position changed, and when the
    // owned window is shown again, so that it can take its place beside the owner.
    std::function<void(HWND)> ownerChangedHook;
    void* hookData = nullptr;
};

namespace portable {

// Whether the window is a top-level one (no child).
inline bool IsTopLevel(HWND window) { return (window->style & WS_CHILD) == 0; }
// The dialog template or icon resource `id` of the module (null: the process's), or null.
const DialogTemplate* ModuleDialogTemplate(HINSTANCE module, int id);
const IconResource* ModuleIconResource(HINSTANCE module, int id);
// The calling thread's message queue. Each thread has its own, as on Windows, so it is the
// one piece of the layer's state kept per thread instead of in the layer record.
std::shared_ptr<MessageQueue> ThreadQueue();
// The record if the handle names a live window, else null.
HWND LiveWindow(HWND window);
// Calls the window's procedure, keeping the record alive while it runs.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Frees destroyed window records once no window procedure runs.
void FreeDestroyedWindows();
// The window's frame on the screen: its client area with OwnFrame around it.
RECT ScreenFrame(HWND window);

// Draws the windows painted by a draw hook whose look changed. Called by the message calls
// only when no message waits (before they block, or when a peek finds nothing), so that a
// burst of events costs one draw once it has been handled, and a frame at most one.
void RunDrawHooks();
// Makes the window active and focused as a click or ShowWindow would.
void ActivateWindow(HWND window, WORD how);
void DeactivateWindow(HWND window);
// After a change of the owner's size or position: the owned windows take their places
// again (ownerChangedHook), and stay above it.
void TellOwnedWindows(HWND owner);
// Whether the window is to show the display mode over the desktop: the exclusive window while
// a mode is set. The host's UpdateFullScreenDisplay follows it.
bool WantsFullScreenDisplay(HWND window);
// After the full-screen state changed: the owned windows of every window on the desktop take
// their places beside it again.
void TellEveryOwnerOnTheDesktop();
// Raises the window's visible owned windows above it, as Windows keeps owned windows above
// their owner; called after the owner is raised. Without a window manager nothing else would.
void KeepOwnedAbove(HWND owner);

// Sends the message to every top-level window; DirectDraw's mode changes send
// WM_DISPLAYCHANGE with it.
void BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace portable
