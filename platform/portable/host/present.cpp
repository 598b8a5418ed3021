// present.cpp -- the present: 8-bit pixels through their palette into a window's surface
#include "platform/portable/host/present.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/portable/host/sdl_host.h"

namespace portable {

namespace {

// The full-screen present compares the primary with what the window shows in bands of at
// least MIN_BAND_ROWS rows, at most MAX_SENT_BANDS of them, and sends a rectangle a band:
// each is a request to the display server, and a fire changes about a fifth of its
// pixels a frame, most rows somewhere.
constexpr int32_t MIN_BAND_ROWS = 8;
constexpr int32_t MAX_SENT_BANDS = 64;

// The first index below count where a and b differ, or count.
int32_t FirstDifference(const uint8_t* a, const uint8_t* b, int32_t count) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
    }
    while (i < count && a[i] == b[i]) ++i;
    return i;
}

// The last index where a and b differ (they differ somewhere).
int32_t LastDifference(const uint8_t* a, const uint8_t* b, int32_t count) {
    int32_t i = count;
    for (; i >= 8; i -= 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i - 8, 8);
        std::memcpy(&y, b + i - 8, 8);
        if (x != y) break;
    }
    while (i > 0 && a[i - 1] == b[i - 1]) --i;
    return i - 1;
}

// The first of n destination pixels whose nearest source pixel (of m) is `source` or
// later; n when none is.
int32_t FirstShowing(int32_t source, int32_t n, int32_t m) {
    int64_t i = (2 * int64_t{source} * n - m) / (2 * int64_t{m});
    i = std::max<int64_t>(i - 1, 0);
    while (i < n && NearestSource(i, n, m) < source) ++i;
    return static_cast<int32_t>(i);
}

// A clip rectangle: left, top, right, bottom.
struct Clip {
    int32_t left, top, right, bottom;
};

}  // namespace

// What the full-screen window shows, as its last present left it: on which surface, where,
// through which palette, and the primary's pixels then (width bytes a row).
struct FullScreenShown {
    bool valid = false;
    SDL_Window* window = nullptr;
    const void* pixels = nullptr;
    int32_t surfaceWidth = 0, surfaceHeight = 0, surfacePitch = 0;
    PicturePlace place{};
    int32_t width = 0, height = 0;
    uint64_t paletteSerial = 0;  // the shown palette's build, and its colours
    uint32_t rgb[256] = {};
    std::vector<uint8_t> rows;
    std::vector<SDL_Rect> runs;  // the rectangles the present being made sends
    bool watching = false;
    FullScreenSent sent{};
};

namespace {

FullScreenShown& Shown() {
    SdlHostState& host = SdlHost();
    if (!host.fullScreenShown) host.fullScreenShown = new FullScreenShown;  // kept, like the record
    return *host.fullScreenShown;
}

// Anything that can change what the server shows of the window, or the surface SDL gives
// for it, makes the next present send everything.
int ForgetOnWindowEvent(void* /*unused*/, SDL_Event* event) {
    FullScreenShown& shown = Shown();
    if (event->type != SDL_WINDOWEVENT || !shown.window ||
        event->window.windowID != SDL_GetWindowID(shown.window))
        return 0;
    switch (event->window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: shown.valid = false; break;
    default: break;
    }
    return 0;
}

// The part of PresentPaletted's destination rectangle inside clip (and the surface).
void PresentRows(HWND window, SDL_Surface* surface, int32_t x, int32_t y, int32_t width,
                 int32_t height, const PalettedPicture& picture, int32_t sourceX, int32_t sourceY,
                 int32_t sourceWidth, int32_t sourceHeight, const Clip& clip) {
    PortableLayer& layer = Layer();
    const int32_t left = std::max({x, 0, clip.left}),
                  right = std::min({x + width, surface->w, clip.right});
    const int32_t top = std::max({y, 0, clip.top}),
                  bottom = std::min({y + height, surface->h, clip.bottom});
    window->drawn = true;
    if (left >= right || top >= bottom) return;
    const int32_t count = right - left;
    const int32_t first = left - x;  // first visible destination column, from the rectangle's left
    enum class Scale { One, Two, Other };
    const Scale scale = width == sourceWidth       ? Scale::One
                        : width == 2 * sourceWidth ? Scale::Two
                                                   : Scale::Other;
    std::vector<int32_t>& scaledColumns = layer.scaledColumns;
    if (scale == Scale::Other) {
        if (scaledColumns.size() < static_cast<size_t>(count))
            scaledColumns.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            scaledColumns[i] = sourceX + NearestSource(first + i, width, sourceWidth);
    }
    const PaletteTable& table = picture.palette->table;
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
        const int32_t sy = sourceY + NearestSource(ty - y, height, sourceHeight);
        auto* const out =
            reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(ty) * surface->pitch) + left;
        if (sy == previousRow && !stream) {  // enlarged: the row above again
            std::memcpy(out, previous, 4 * static_cast<size_t>(count));
            continue;
        }
        const uint8_t* const src = picture.bits + static_cast<size_t>(sy) * picture.pitch;
        switch (scale) {
        case Scale::One: PaletteRow(table, src + sourceX + first, out, count, stream); break;
        case Scale::Two: {
            // The next row shows the same source row when it is visible too: both at once.
            const bool twice =
                ty + 1 < bottom && sourceY + NearestSource(ty + 1 - y, height, sourceHeight) == sy;
            uint32_t* const second =
                twice
                    ? reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + surface->pitch)
                    : nullptr;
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
            PaletteRowDoubled(table, src + sourceX + i / 2, out + done,
                              second ? second + done : nullptr, pairs, stream);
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
}

}  // namespace

bool PresentPaletted(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                     const PalettedPicture& picture, int32_t sourceX, int32_t sourceY,
                     int32_t sourceWidth, int32_t sourceHeight) {
    SDL_Surface* surface = WindowSurface(window);
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888) return false;
    if (Layer().discardWindowPixels) return true;
    // A window of another program's covered whole (a screensaver's): like a full screen, it
    // gets only the rows that changed. SDL hears of no expose of such a window, so every
    // 64th present sends everything, mending what another window left on it.
    if (window->adopted && x == 0 && y == 0 && width == window->clientWidth &&
        height == window->clientHeight && sourceX == 0 && sourceY == 0) {
        if (++SdlHost().adoptedPresents % 64 == 0) ForgetFullScreenPicture(window);
        return PresentFullScreen(window, PicturePlace{0, 0, width, height}, picture, sourceWidth,
                                 sourceHeight);
    }
    ForgetFullScreenPicture(window);
    PresentRows(window, surface, x, y, width, height, picture, sourceX, sourceY, sourceWidth,
                sourceHeight, {x, y, x + width, y + height});
    return true;
}

bool PresentFullScreen(HWND window, const PicturePlace& place, const PalettedPicture& picture,
                       int32_t width, int32_t height) {
    SDL_Surface* surface = WindowSurface(window);
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888 || width <= 0 || height <= 0)
        return false;
    if (Layer().discardWindowPixels) return true;
    FullScreenShown& shown = Shown();
    if (!shown.watching) {
        SDL_AddEventWatch(ForgetOnWindowEvent, nullptr);
        shown.watching = true;
    }
    // The bars and every row go again unless the window shows this mode, placed so, on this
    // surface, with nothing else drawn on it since.
    const bool sameFrame =
        shown.valid && !window->drawn && shown.window == SdlOf(window) &&
        shown.pixels == surface->pixels && shown.surfaceWidth == surface->w &&
        shown.surfaceHeight == surface->h && shown.surfacePitch == surface->pitch &&
        shown.place.x == place.x && shown.place.y == place.y && shown.place.width == place.width &&
        shown.place.height == place.height && shown.width == width && shown.height == height;
    // The palette's serial says when it was built again; its colours may still be the same.
    const uint32_t* const rgb = picture.palette->table.rgb;
    const bool rebuilt = shown.paletteSerial != picture.palette->serial;
    const bool samePalette =
        sameFrame && (!rebuilt || std::memcmp(shown.rgb, rgb, sizeof shown.rgb) == 0);
    shown.valid = false;
    shown.window = SdlOf(window);
    shown.pixels = surface->pixels;
    shown.surfaceWidth = surface->w;
    shown.surfaceHeight = surface->h;
    shown.surfacePitch = surface->pitch;
    shown.place = place;
    shown.width = width;
    shown.height = height;
    if (rebuilt) std::memcpy(shown.rgb, rgb, sizeof shown.rgb);
    shown.paletteSerial = picture.palette->serial;

    if (!sameFrame) {
        const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        const SDL_Rect bars[4] = {
            {0, 0, surface->w, place.y},
            {0, place.y + place.height, surface->w, surface->h - place.y - place.height},
            {0, place.y, place.x, place.height},
            {place.x + place.width, place.y, surface->w - place.x - place.width, place.height}};
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
    }
    // The primary in bands of rows; of each band, the columns from the first pixel that
    // differs from what the window shows to the last.
    const size_t rowBytes = static_cast<size_t>(width);
    const int32_t bandRows =
        std::max(MIN_BAND_ROWS, (height + MAX_SENT_BANDS - 1) / MAX_SENT_BANDS);
    shown.rows.resize(rowBytes * static_cast<size_t>(height));
    std::vector<SDL_Rect>& sent = shown.runs;
    sent.clear();
    int64_t sentPixels = 0;
    for (int32_t first = 0; first < height; first += bandRows) {
        const int32_t end = std::min(first + bandRows, height);
        int32_t left = samePalette ? width : 0, right = samePalette ? 0 : width;
        for (int32_t sy = first; sy < end; ++sy) {
            const uint8_t* const src = picture.bits + static_cast<size_t>(sy) * picture.pitch;
            uint8_t* const kept = shown.rows.data() + static_cast<size_t>(sy) * rowBytes;
            if (samePalette) {
                const int32_t a = FirstDifference(kept, src, width);
                if (a == width) continue;
                left = std::min(left, a);
                right = std::max(right, LastDifference(kept, src, width) + 1);
            }
            std::memcpy(kept, src, rowBytes);
        }
        if (left >= right) continue;
        // The destination pixels that show those source pixels.
        const SDL_Rect part{place.x + FirstShowing(left, place.width, width),
                            place.y + FirstShowing(first, place.height, height), 0, 0};
        const int32_t partRight = place.x + FirstShowing(right, place.width, width);
        const int32_t partBottom = place.y + FirstShowing(end, place.height, height);
        if (partRight <= part.x || partBottom <= part.y) continue;
        sent.push_back({part.x, part.y, partRight - part.x, partBottom - part.y});
        const SDL_Rect& r = sent.back();
        sentPixels += int64_t{r.w} * r.h;
        PresentRows(window, surface, place.x, place.y, place.width, place.height, picture, 0, 0,
                    width, height, {r.x, r.y, r.x + r.w, r.y + r.h});
    }
    // The surface now holds the frame: nothing of it waits for another hand-over.
    window->drawn = false;
    if (!sameFrame) ShowWindowRects(window, nullptr, 0);
    else if (!sent.empty()) ShowWindowRects(window, sent.data(), static_cast<int>(sent.size()));
    shown.sent = {sameFrame ? sentPixels : int64_t{place.width} * place.height, !sameFrame};
    shown.valid = true;
    return true;
}

void ForgetFullScreenPicture(HWND window) {
    FullScreenShown& shown = Shown();
    if (!window || (LiveWindow(window) && SdlOf(window) == shown.window)) shown.valid = false;
}

FullScreenSent LastFullScreenSent() { return Shown().sent; }

}  // namespace portable
