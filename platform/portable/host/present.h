// present.h -- the present: an 8-bit section shown on a window through its colour table
//
// Included by the layer's sources only (its private include directory). BitBlt and
// StretchBlt call it for the program's windowed path, an 8-bit DIB section onto a window,
// and the full-screen present for an 8-bit primary surface; the palette rows
// (palette_rows.h) are its helpers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/portable/win32/gdi32/gdi32_internal.h"
#include "platform/portable/host/palette_rows.h"

namespace portable {

// Presents that write more bytes than this store past the caches (non-temporal stores).
// Streamed stores run at one rate whether or not the destination is cached; ordinary ones
// are faster while it stays cached. The bound lies between the largest present that was
// faster with ordinary stores and the smallest that was faster streamed, about where a
// surface no longer fits the last-level cache (docs/performance.md).
constexpr size_t STREAMED_PRESENT_BYTES = size_t{24} << 20;

// The source pixel nearest the centre of destination pixel i of n, for a source of m: the
// one scaling rule of every stretched blit and present.
inline int32_t NearestSource(int64_t i, int64_t n, int64_t m) {
    return static_cast<int32_t>(((2 * i + 1) * m) / (2 * n));
}

// 8-bit pixels, pitch bytes a row, and the palette they are shown through: a DIB section
// with its colour table, or a DirectDraw primary with its palette, as built when set.
struct PalettedPicture {
    const uint8_t* bits;
    int32_t pitch;
    const BuiltPalette* palette;
};

// Copies the picture's source rectangle (which lies wholly inside it) through its palette
// into the window's rectangle, scaled to the nearest pixel and clipped to the surface,
// straight into the window's 32-bit SDL surface. False, with nothing drawn, when the
// surface is not 0x00RRGGBB: the caller then takes the general way.
bool PresentPaletted(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, const PalettedPicture& picture,
                     int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight);

// Where a full-screen mode's picture lies on the display.
struct PicturePlace {
    int32_t x, y, width, height;
};

// Shows an 8-bit primary of width x height on the full-screen window: the picture scaled
// into `place`, black around it, and hands the display only what changed since the last
// full-screen present: the bars once per mode, then the rows whose pixels changed (every
// row after a palette change). Whatever else may have changed what the window shows (a
// new surface, an expose, another write to it) makes the next present send everything.
// False, with nothing drawn, when the surface is not 0x00RRGGBB.
bool PresentFullScreen(HWND window, const PicturePlace& place, const PalettedPicture& picture, int32_t width,
                       int32_t height);

// The next full-screen present of this window draws and sends everything (null: of any).
void ForgetFullScreenPicture(HWND window);

// What the latest full-screen present sent the display, for tests: how many pixels of the
// picture, and whether the bars went too.
struct FullScreenSent {
    int64_t picturePixels;
    bool bars;
};
FullScreenSent LastFullScreenSent();

}  // namespace portable
