// test_hooks.h -- the portable layer's hooks for tests, the renderer and the benchmarks
//
// Tests call these to put the layer into situations a real display produces now and then,
// and to see what a window shows; the headless renderer and the benchmarks run the layer
// without a screen and choose its kernels through them. The program itself never calls them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/portable/api/gdi32.h"
#include "platform/portable/api/win_types.h"

struct SDL_Window;

namespace portable {

// Run on SDL's offscreen video driver: windows, surfaces and blits work with no display
// at all. Takes effect when the layer first starts SDL's video, so call it before the
// first window or DirectDraw object.
void UseHeadlessVideo();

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

// The SDL window behind a window handle, or null.
SDL_Window* SdlWindowOf(HWND window);

// What a dialog shows: draws it now and reads back its client area as 0x00RRGGBB pixels,
// row by row. False when the handle is no dialog or it cannot be drawn.
bool ReadDialogPixels(HWND dialog, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);

// How many times a dialog has been drawn since the process started (dialogs are drawn
// when a message loop finds no message waiting and something in them changed).
int64_t DialogDrawCount();

// The program ShellExecuteA starts instead of xdg-open, and whether it waits for it to end
// (so that a test can look at what it did). Null restores xdg-open.
void SetShellOpener(const char* program, bool wait);

// ---- The present's palette rows ----
// Which instructions the rows use: the plain loops, or the AVX-512 VBMI byte permutations
// where the CPU runs them and the cap (platform/cpu_cap.h) is avx512 or lifted. Chosen on
// first use and again after the cap changes; tests that hold the paths to each other, the
// renderer's kernel report and the benchmarks select or read it here.
enum class PaletteRowPath { Best, Plain, Avx512 };

// True when this CPU can run the path and the cap admits it; Best and Plain always are.
bool PaletteRowPathSupported(PaletteRowPath path);

// Makes the rows use the path from now on (Best: the fastest supported one), until the cap
// changes. Returns 1, or 0 and changes nothing when the path is not supported.
int32_t SelectPaletteRowPath(PaletteRowPath path);

// The path in use now; never Best.
PaletteRowPath CurrentPaletteRowPath();

// "best", "plain" or "avx512".
const char* PaletteRowPathName(PaletteRowPath path);

// The rows alone, for the benchmarks that time the conversion without a window (the layer's
// present calls them once per row; palette_rows.h has the enlarged and mapped rows too).
// One palette in the forms the rows read: 0x00RRGGBB per index, and the blue, green and red
// bytes as three 256-byte planes for the vector lookup.
struct PaletteTable {
    uint32_t rgb[256];
    alignas(64) uint8_t planes[3][256];
};

// Fills table from a DIB colour table (blue, green, red, reserved per entry).
void BuildPaletteTable(const RGBQUAD* colors, PaletteTable* table);

// dst[i] = table.rgb[src[i]] for i < count. stream: store past the caches (non-temporal
// stores); only the vector path streams, and only where the destination can be brought onto
// a 64-byte boundary.
void PaletteRow(const PaletteTable& table, const uint8_t* src, uint32_t* dst, int32_t count, bool stream = false);

// Orders the streamed stores before everything after it (a store fence); called once after
// the last row that streamed, before the destination is read or shown.
void FinishStreamedRows();

}  // namespace portable
