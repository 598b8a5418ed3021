// x11_desktop.h -- what the layer asks an X desktop's window manager, by ICCCM and EWMH alone
//
// Under a window manager the layer asks and does not fight: full screen and focus are
// requests to the manager, and it places windows by the frames the manager draws. On a
// server with no window manager (or no X11 at all) every call here answers "none", and the
// layer does those things itself.
#pragma once

#include "platform/portable/api/win_types.h"

struct SDL_Window;

namespace portable {

// Whether a window manager manages the window's screen: the root's _NET_SUPPORTING_WM_CHECK
// names a window whose own property names itself. Asked again at most twice a second.
bool WindowManagerPresent(SDL_Window* window);

// The frame the window manager puts around the window (_NET_FRAME_EXTENTS), as left, top,
// right and bottom thickness; false when it has published none.
bool FrameExtents(SDL_Window* window, RECT* frame);

// The work area of the current desktop (_NET_WORKAREA) in screen coordinates; false when
// the window manager publishes none.
bool WorkArea(SDL_Window* window, RECT* area);

// Asks the window manager to make the window the active one with the keyboard focus
// (_NET_ACTIVE_WINDOW, as an application, stamped with the server's time now, which goes
// into *askedAt); false when there is no window manager to ask. For moving the keys between
// the program's own windows.
bool AskForActivation(SDL_Window* window, unsigned long* askedAt);

// Keeps the time of the user's last key or button from an SDL_SYSWMEVENT's message: an
// activation is asked with it when the server's time cannot be had.
void NoteUserTime(const void* systemMessage);

// Whether the window manager shows the window in its full-screen state
// (_NET_WM_STATE_FULLSCREEN); and asking it to put the window into it or out of it.
bool FullScreenStateOf(SDL_Window* window);
bool AskForFullScreenState(SDL_Window* window, bool fullScreen);

// Where the window's client area lies on the screen now, asked of the server; false where
// the window is not on X11. SDL's move events can be answers to an earlier request that
// arrive after a later one: the server's answer is the place as it is.
bool ClientPlaceNow(SDL_Window* window, int* x, int* y);

// The size the window's client area has now, asked of the server; false off X11.
bool ClientSizeNow(SDL_Window* window, int* width, int* height);

// The X window whose frame the window manager changed, when the event (an SDL_SYSWMEVENT's
// message) says so through _NET_FRAME_EXTENTS; 0 for any other event.
unsigned long FrameChangedIn(const void* systemMessage);
// The X window a window manager offers the focus to, when the event is its WM_TAKE_FOCUS
// (ICCCM), with the time of the offer in *time; 0 for any other event.
unsigned long FocusOfferedIn(const void* systemMessage, unsigned long* time);
// Whether server time `a` comes before `b` (the 32-bit clock wraps after 49 days).
bool ServerTimeBefore(unsigned long a, unsigned long b);
// Takes the focus offered at `time`. The server ignores a focus set with a time older than
// its last change of focus, so an offer answered late loses to what came after it.
void TakeOfferedFocus(SDL_Window* window, unsigned long time);
// Whether the SDL window is that X window.
bool IsX11Window(SDL_Window* window, unsigned long xwindow);

}  // namespace portable
