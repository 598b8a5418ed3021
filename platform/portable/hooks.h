// hooks.h -- the portable layer's test hook: refused modes, lost surfaces, no screen, read-back
//
// Tests call these to put the layer into situations a real display produces now and then,
// and to see what a window shows. The program itself never calls them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/portable/store_choice.h"
#include "platform/portable/win_types.h"

struct SDL_Window;

namespace portable {

// Run on SDL's offscreen video driver: windows, surfaces and blits work with no display
// at all. Takes effect when the layer first starts SDL's video, so call it before the
// first window or DirectDraw object.
void UseHeadlessVideo();

// Blits onto windows succeed and leave the window as it is, from now on (or again write
// their pixels, with false): a frame can then be timed without making its picture.
void DiscardWindowPixels(bool discard);

// How blits onto windows larger than the streaming size (palette_rows.h) store their
// pixels: the faster of streamed and ordinary stores by timing both (BlitStores::Timed, the
// program's way), or always one of them, so that tests see both paths.
void ChooseBlitStores(BlitStores stores);

// SetDisplayMode refuses this size (any depth) from now on, as a driver without the mode
// would; ClearRefusedModes accepts every size that fits the desktop again.
void RefuseDisplayMode(int32_t width, int32_t height);
void ClearRefusedModes();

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

}  // namespace portable
