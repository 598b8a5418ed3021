// present.h -- the present: an 8-bit section shown on a window through its colour table
//
// The host's side of PresentPaletted (host.h), which BitBlt and StretchBlt call for the
// program's windowed path, an 8-bit DIB section onto a window, and the full-screen present
// for an 8-bit primary surface; the palette rows (palette_rows.h) are its helpers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/portable/host/host.h"
#include "platform/portable/win32/gdi32/gdi32_internal.h"
#include "platform/portable/win32/gdi32/palette_rows.h"

namespace portable {

// Presents that write more bytes than this store past the caches (non-temporal stores).
// Streamed stores run at one rate whether or not the destination is cached; ordinary ones
// are faster while it stays cached. The bound lies between the largest present that was
// faster with ordinary stores and the smallest that was faster streamed, about where a
// surface no longer fits the last-level cache (docs/performance.md).
constexpr size_t STREAMED_PRESENT_BYTES = size_t{24} << 20;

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
bool PresentFullScreen(HWND window, const PicturePlace& place, const PalettedPicture& picture,
                       int32_t width, int32_t height);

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
