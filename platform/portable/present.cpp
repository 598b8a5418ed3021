// present.cpp -- the present: 8-bit pixels through their palette into a window's surface
#include "present.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "layer.h"

namespace portable {

namespace {

// Nearest source pixel to the centre of destination pixel i of n, for a source of m.
inline int32_t Nearest(int64_t i, int64_t n, int64_t m) { return static_cast<int32_t>(((2 * i + 1) * m) / (2 * n)); }

}  // namespace

bool PresentPaletted(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, const PalettedPicture& picture,
                     int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight) {
    SDL_Surface* surface = WindowSurface(window);
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888) return false;
    PortableLayer& layer = Layer();
    if (layer.discardWindowPixels) return true;
    const int32_t left = std::max(x, 0), right = std::min(x + width, surface->w);
    const int32_t top = std::max(y, 0), bottom = std::min(y + height, surface->h);
    window->drawn = true;
    if (left >= right || top >= bottom) return true;
    const int32_t count = right - left;
    const int32_t first = left - x;  // first visible destination column, from the rectangle's left
    enum class Scale { One, Two, Other };
    const Scale scale = width == sourceWidth ? Scale::One : width == 2 * sourceWidth ? Scale::Two : Scale::Other;
    std::vector<int32_t>& scaledColumns = layer.scaledColumns;
    if (scale == Scale::Other) {
        if (scaledColumns.size() < static_cast<size_t>(count)) scaledColumns.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) scaledColumns[i] = sourceX + Nearest(first + i, width, sourceWidth);
    }
    const PaletteTable& table = *picture.table;
    // Presents far larger than the caches store past them (the mapped rows of other scales
    // never stream); a streamed row is converted again rather than copied, which would read
    // it back.
    const size_t bytes = 4 * static_cast<size_t>(count) * static_cast<size_t>(bottom - top);
    const bool stream = scale != Scale::Other && bytes > STREAMED_PRESENT_BYTES;

    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    auto* const pixels = static_cast<uint8_t*>(surface->pixels);
    const uint32_t* previous = nullptr;  // the last row converted, and its source row
    int32_t previousRow = -1;
    for (int32_t ty = top; ty < bottom; ++ty) {
        const int32_t sy = sourceY + Nearest(ty - y, height, sourceHeight);
        auto* const out = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(ty) * surface->pitch) + left;
        if (sy == previousRow && !stream) {  // enlarged: the row above again
            std::memcpy(out, previous, 4 * static_cast<size_t>(count));
            continue;
        }
        const uint8_t* const src = picture.bits + static_cast<size_t>(sy) * picture.pitch;
        switch (scale) {
        case Scale::One: PaletteRow(table, src + sourceX + first, out, count, stream); break;
        case Scale::Two: {
            // The next row shows the same source row when it is visible too: both at once.
            const bool twice = ty + 1 < bottom && sourceY + Nearest(ty + 1 - y, height, sourceHeight) == sy;
            uint32_t* const second =
                twice ? reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + surface->pitch) : nullptr;
            // Destination column i shows source column i / 2: a lone column at an odd start
            // and at an odd end, pairs between.
            int32_t i = first, done = 0;
            const int32_t end = first + count;
            if (i & 1) {
                out[0] = table.rgb[src[sourceX + i / 2]];
                if (second) second[0] = out[0];
                ++i;
                ++done;
            }
            const int32_t pairs = (end - i) / 2;
            PaletteRowDoubled(table, src + sourceX + i / 2, out + done, second ? second + done : nullptr, pairs,
                              stream);
            i += 2 * pairs;
            done += 2 * pairs;
            if (i < end) {
                out[done] = table.rgb[src[sourceX + i / 2]];
                if (second) second[done] = out[done];
            }
            if (twice) ++ty;
            break;
        }
        case Scale::Other: PaletteRowMapped(table, src, scaledColumns.data(), out, count); break;
        }
        previous = out;
        previousRow = sy;
    }
    if (stream) FinishStreamedRows();
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

}  // namespace portable
