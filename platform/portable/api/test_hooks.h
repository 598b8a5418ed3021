// test_hooks.h -- the portable layer's hooks for tests and the benchmarks
//
// Tests call these to put the layer into situations a real display produces now and then,
// and to see what a window shows; the benchmarks time a frame without its picture. The
// program and the headless renderer never call them (headless.h and palette_rows.h hold
// what the renderer needs).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/portable/api/win_types.h"

namespace portable {

// Lets the layer start on a video driver that shows nothing when the environment names one
// (SDL_VIDEODRIVER=offscreen), as the test binaries' environment does; the program refuses
// such a driver. Call before the first window or DirectDraw object.
void AllowInvisibleVideo();

// Blits onto windows succeed and leave the window as it is, from now on (or again write
// their pixels, with false): a frame can then be timed without making its picture.
void DiscardWindowPixels(bool discard);

// SetDisplayMode refuses this size (any depth) from now on, as a driver without the mode
// would; ClearRefusedModes accepts every size that fits the desktop again.
void RefuseDisplayMode(int32_t width, int32_t height);
void ClearRefusedModes();

// The desktop is width x height from now on, whatever the video driver says (placement and
// the display modes that fit follow it); 0 x 0 gives the driver's desktop back.
void PretendDesktopSize(int32_t width, int32_t height);

// The display server's keyboard focus is on this window from now on, as if the user had
// given it (null: on none of ours), and moves only when the layer gives it to a window;
// the layer's activation follows it at the next pump of events. StopPretendingKeyboardFocus
// goes back to what the video driver says.
void PretendKeyboardFocus(HWND window);
void StopPretendingKeyboardFocus();
// The window the layer takes to hold the server's keyboard focus, or null.
HWND KeyboardFocusHolder();

// Dialogs made from now on are laid out for a screen of this DPI, whatever the desktop or the
// monitor says (0: ask them again, as the layer does).
void PretendScreenDpi(int32_t dpi);

// The next `count` top-level windows cannot be made, as when the display refuses them:
// CreateWindowExA returns null. 0 ends it.
void FailWindowCreations(int32_t count);

// The next `count` pixel buffers of DIB sections and DirectDraw surfaces cannot be made, as
// when memory runs out: CreateDIBSection returns null, CreateSurface fails. 0 ends it.
void FailPixelAllocations(int32_t count);

// Marks every DirectDraw surface lost, as a switch to another application does: Blt and
// Lock answer DDERR_SURFACELOST until the surface is restored.
void LoseSurfaces();

// What a window shows: its client area as 0x00RRGGBB pixels, row by row. In full-screen
// mode this is the whole display, the mode's picture scaled to it. False without a window
// or a picture.
bool ReadWindowPixels(HWND window, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);

// What the current full-screen display mode shows: the primary surface through its palette,
// at the mode's own size. False while no primary surface exists.
bool ReadPrimaryPixels(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);

// How many objects of each kind are alive, to show that nothing accumulates.
struct LiveObjects {
    int32_t windows;
    int32_t deviceContexts;
    int32_t bitmaps;
    int32_t palettes;
    int32_t directDraws;
    int32_t surfaces;
    int32_t directDrawPalettes;
};
LiveObjects CountLiveObjects();

// The cursor's display counter (0 or more: shown).
int32_t CursorCount();

// What a dialog shows: draws it now and reads back its client area as 0x00RRGGBB pixels,
// row by row. False when the handle is no dialog or it cannot be drawn.
bool ReadDialogPixels(HWND dialog, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);

// How many times a dialog has been drawn since the process started (dialogs are drawn
// when a message loop finds no message waiting and something in them changed).
int64_t DialogDrawCount();

// The program ShellExecuteA starts instead of xdg-open, and whether it waits for it to end
// (so that a test can look at what it did). Null restores xdg-open.
void SetShellOpener(const char* program, bool wait);

}  // namespace portable
