// host.h -- what the Win32 answers (win32/) ask of the host that shows them: all they see of it
//
// The first host is the desktop's: SDL windows, X11 and its window manager, Dear ImGui for the
// dialogs (host/). Another host (a browser canvas, the tests' null host) implements these
// same calls. Everything here runs on the thread that runs the windows, in these turns:
//   - start-up: StartVideo before the first window, DirectDraw object or desktop query;
//   - windows: user32 calls the Host*Window calls as CreateWindowExA, SetWindowPos,
//     ShowWindow and DestroyWindow run; the host keeps its own window in window->hostWindow;
//   - input: the message calls call PumpEvents; the host turns its events into messages for
//     the windows (through the Win32 calls and user32_internal.h), and runs a window's
//     eventHook first, with its own HostEvent;
//   - keys and activation: user32 asks the host who holds the keyboard and hands it on;
//   - pixels: GDI's blits and DirectDraw's primary call the present calls at the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/portable/api/win_types.h"
#include "platform/portable/win32/gdi32/palette_rows.h"

namespace portable {

struct HostWindow;      // the host's window behind a top-level HWND
struct HostEvent;       // one event of the host's, as a window's eventHook sees it
class SurfaceObject;    // ddraw_internal.h
struct DialogState;     // dialog_internal.h
struct DialogRenderer;  // the host's drawing of one dialog

// ---- Start-up and the clock ----
// Starts the host's video once; false when no display could be had (said on standard error).
bool StartVideo();
// The desktop's size (not the display mode's); false without video.
bool DesktopSize(int32_t* width, int32_t* height);
// Milliseconds since the video started, for message times and the layer's waits.
uint32_t HostTicks();
// The modifier keys held now, as GetKeyState and TranslateMessage would tell.
struct HostKeys {
    bool shift, control, capsLock;
};
HostKeys HostKeysHeld();
// Wakes the windows' thread when it waits in PumpEvents (a message posted from another thread).
void HostWake();
// Shows or hides the pointer over the program's windows.
void HostShowCursor(bool shown);
// Opens a link or document in the host's own way where it has one (a page: a new tab), for
// ShellExecuteA; false leaves it to the shell's opener program (xdg-open).
bool HostOpenLink(const char* target);

// ---- Windows (user32) ----
// Makes the host's window of a new top-level window at its client origin, hidden, with the
// icon of an .ico file of the program's resources (null: the desktop's own); false when
// none could be made.
bool HostCreateWindow(HWND window, int32_t x, int32_t y, const uint8_t* iconFile, size_t iconSize);
// Takes the display's window `id` (0: the screen's root), another program's, as the host's
// window of a new top-level window: the record gets its size and place (window->adopted is
// set), nothing is asked of the window itself; false, said on standard error, without it.
bool HostAdoptWindow(HWND window, unsigned long id);
// Hides the host's window at once (DestroyWindow's first act), then frees it.
void HostHideWindow(HWND window);
void HostDestroyWindow(HWND window);
// The window's client origin and size, as SetWindowPos gave them.
void HostPlaceWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height);
// The frame, sizing border and topmost state its style asks for.
void HostStyleWindow(HWND window, bool decorated, bool resizable, bool topmost);
// Shows the window, leaving the keyboard with the window of ours that had it.
void HostShowWindow(HWND window);
void HostMinimizeWindow(HWND window);
void HostMaximizeWindow(HWND window);
void HostRestoreWindow(HWND window);
// Keeps a dialog above its owner, and the owner from input while it is shown.
void HostSetModalFor(HWND dialog, HWND owner);

// ---- The desktop: frames, places, keys (the window manager's answers where there is one) ----
// The frame around the client area of a window of this style, in pixels.
RECT FrameOf(DWORD style, DWORD exStyle);
// The frame the window manager has put around this window, else FrameOf's.
RECT OwnFrame(HWND window);
// Where the window's client area lies on the screen now, asked of the display; false when
// it cannot say.
bool HostClientPlaceNow(HWND window, int32_t* x, int32_t* y);
// The desktop's work area on the window's screen, else the whole desktop.
RECT WorkAreaNear(HWND window);
// Reads the host's events into messages; with wait, blocks until at least one arrives.
void PumpEvents(bool wait);
// The top-level window of ours that holds the keyboard, or null.
HWND ServerKeyboardFocus();
// Gives the keyboard to the window (evenIfHeld: though the host says it has it already).
void GiveServerKeyboardFocus(HWND window, bool evenIfHeld = false);
// Puts a top-level window above the others where no window manager does that.
void RaiseOnScreen(HWND window);
// Whether a window manager decides the window's keys and stacking (the host then asks it).
bool HostWindowManaged(HWND window);
// Puts a window above its siblings without making it the active one.
void RaiseWithoutActivating(HWND window);
// Re-checks whether one of our windows holds the input focus; WM_ACTIVATEAPP when that changes.
void UpdateAppActivation();

// ---- Dialogs (the dialog's calls, win32/dialog/) ----
// Sets the dialogs' scale (Layer().dialogScale) from the screen near the window (or null);
// called before a dialog is laid out.
void ChooseDialogScale(HWND near);
// The dialog's eventHook: the host's event told to DialogInput (dialog_internal.h).
bool DialogEventHook(HWND dialog, const HostEvent& event);
// The dialog's drawing: made once the dialog's window exists, drawn from its draw hook,
// freed with the dialog.
DialogRenderer* CreateRenderer(DialogState& state);
void DrawDialog(DialogState& state);
void DestroyRenderer(DialogRenderer* renderer);

// ---- Pixels: what a window shows ----
// Shows what was drawn into the window's surface; called once the window is painted.
void FlushWindow(HWND window);
// Puts the full-screen window into or out of the desktop-filling state that the display
// mode and the exclusive level ask for; called by DirectDraw after either changes.
void UpdateFullScreenDisplay();
// Writes 0x00RRGGBB pixels of a rectangle into the window, clipped to it; the source rows
// are `width` pixels apart. The GDI blits that are not the present.
bool WriteWindowPixels(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                       const uint32_t* pixels);
// 8-bit pixels, pitch bytes a row, and the palette they are shown through.
struct PalettedPicture {
    const uint8_t* bits;
    int32_t pitch;
    const BuiltPalette* palette;
};
// Copies the picture's source rectangle through its palette into the window's rectangle,
// scaled to the nearest pixel; false, with nothing drawn, when the caller is to take the
// general way (WriteWindowPixels).
bool PresentPaletted(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                     const PalettedPicture& picture, int32_t sourceX, int32_t sourceY,
                     int32_t sourceWidth, int32_t sourceHeight);
// Shows the primary surface on the exclusive window, scaled to fill the display; called by
// the primary's Blt, Unlock and palette changes.
void PresentPrimary(SurfaceObject* primary);

}  // namespace portable
