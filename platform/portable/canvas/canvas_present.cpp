// canvas_present.cpp -- what a window shows: the frame through its palette, once a frame, on the GPU or into RGBA
//
// A present that fills the client area goes to the canvas as 8-bit pixels and their colours
// (canvas_gl.cpp); any other drawing is converted here into the window's RGBA picture, which
// the canvas takes whole when the window is flushed.
#include <emscripten.h>

#include <algorithm>

#include "platform/portable/canvas/canvas_host.h"
#include "platform/portable/win32/ddraw/ddraw_internal.h"
#include "platform/portable/win32/gdi32/gdi32_internal.h"

namespace portable {

namespace {

// Full screen covers the page with the window's element (the page's key buttons stay above
// it); the canvas keeps the mode's size.
// clang-format off
EM_JS(void, JsFullScreen, (int32_t id, int32_t on), {
    var frame = document.getElementById("cw-window-" + id);
    if (!frame) return;
    if (on) {
        frame.classList.add("cw-full");
        var page = document.documentElement;
        if (!document.fullscreenElement && page.requestFullscreen) {
            page.requestFullscreen().catch(function() { Module.cwFullScreenRefused = true; });
        }
    } else {
        frame.classList.remove("cw-full");
        if (document.fullscreenElement) document.exitFullscreen().catch(function() {});
    }
});
// clang-format on

// 0x00RRGGBB as the canvas's bytes R, G, B, A in memory (little-endian).
constexpr uint32_t Rgba(uint32_t rgb) {
    return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// Makes the window's picture width x height, keeping nothing when the size changes.
void SizePicture(HostWindow* host, int32_t width, int32_t height) {
    if (host->pixelWidth == width && host->pixelHeight == height) return;
    host->pixelWidth = width;
    host->pixelHeight = height;
    host->rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
}

void Hand(HostWindow* host) {
    if (host->pixelWidth <= 0 || host->pixelHeight <= 0) return;
    ShowRgba(host, host->rgba.data(), host->pixelWidth, host->pixelHeight);
    host->dirty = false;
}

// The palette's colours as the canvas's bytes.
void CanvasColours(const BuiltPalette& palette, uint32_t colours[256]) {
    for (int i = 0; i < 256; ++i) colours[i] = Rgba(palette.table.rgb[i]);
}

}  // namespace

void FlushWindow(HWND window) {
    HostWindow* host = CanvasOf(window);
    if (host && host->dirty && !window->fullScreenDisplay) Hand(host);
}

void UpdateFullScreenDisplay() {
    PortableLayer& layer = Layer();
    for (HWND window : layer.windows) {
        const bool wanted = WantsFullScreenDisplay(window);
        if (wanted == window->fullScreenDisplay || !CanvasOf(window)) continue;
        window->fullScreenDisplay = wanted;
        JsFullScreen(CanvasOf(window)->id, wanted ? 1 : 0);
        if (!wanted) {
            const RECT frame = FrameOf(window->style, window->exStyle);
            HostPlaceWindow(window, window->windowRect.left + frame.left,
                            window->windowRect.top + frame.top, std::max(window->clientWidth, 1),
                            std::max(window->clientHeight, 1));
        }
        window->needsPaint = true;
    }
    TellEveryOwnerOnTheDesktop();
}

bool WriteWindowPixels(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                       const uint32_t* pixels) {
    HostWindow* host = CanvasOf(window);
    if (!host || window->fullScreenDisplay) return false;
    if (Layer().discardWindowPixels) return true;
    SizePicture(host, std::max(window->clientWidth, 1), std::max(window->clientHeight, 1));
    const int32_t left = std::max(x, 0), right = std::min(x + width, host->pixelWidth);
    for (int32_t row = std::max(y, 0); row < std::min(y + height, host->pixelHeight); ++row) {
        const uint32_t* in = pixels + static_cast<size_t>(row - y) * width + (left - x);
        uint32_t* out = host->rgba.data() + static_cast<size_t>(row) * host->pixelWidth;
        for (int32_t column = left; column < right; ++column) out[column] = Rgba(*in++);
    }
    host->dirty = true;
    window->drawn = true;
    return true;
}

bool PresentPaletted(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                     const PalettedPicture& picture, int32_t sourceX, int32_t sourceY,
                     int32_t sourceWidth, int32_t sourceHeight) {
    HostWindow* host = CanvasOf(window);
    if (!host || window->fullScreenDisplay || sourceWidth <= 0 || sourceHeight <= 0) return false;
    if (Layer().discardWindowPixels) return true;
    uint32_t colors[256];
    CanvasColours(*picture.palette, colors);
    // The frame filling the client area, as the program presents it: the GPU converts it.
    // (A later drawing of part of the window then shows the RGBA picture around it.)
    const int32_t clientWidth = std::max(window->clientWidth, 1);
    const int32_t clientHeight = std::max(window->clientHeight, 1);
    if (x == 0 && y == 0 && width == clientWidth && height == clientHeight &&
        ShowIndexed(host, picture.bits + static_cast<ptrdiff_t>(sourceY) * picture.pitch + sourceX,
                    picture.pitch, sourceWidth, sourceHeight, colors, width, height)) {
        host->dirty = false;  // what was drawn before lies beneath it
        window->drawn = true;
        return true;
    }
    SizePicture(host, clientWidth, clientHeight);
    BlitNearest({picture.bits, picture.pitch, sourceX, sourceY, sourceWidth, sourceHeight, x, y,
                 width, height},
                colors, host->rgba.data(), host->pixelWidth, host->pixelHeight);
    host->dirty = true;
    window->drawn = true;
    return true;
}

void PresentPrimary(SurfaceObject* primary) {
    PortableLayer& layer = Layer();
    HWND window = LiveWindow(layer.exclusiveWindow);
    if (!window || !window->fullScreenDisplay || !primary || primary->width <= 0 ||
        primary->height <= 0 || !CanvasOf(window))
        return;
    if (layer.discardWindowPixels) return;
    HostWindow* host = CanvasOf(window);
    const BuiltPalette& palette = primary->palette ? primary->palette->built : BlackPalette();
    uint32_t colours[256];
    CanvasColours(palette, colours);
    if (primary->bitsPerPixel == 8 &&
        ShowIndexed(host, primary->bits, primary->pitch, primary->width, primary->height, colours,
                    primary->width, primary->height))
        return;
    SizePicture(host, primary->width, primary->height);
    for (int32_t row = 0; row < primary->height; ++row) {
        const uint8_t* in = primary->bits + static_cast<size_t>(row) * primary->pitch;
        uint32_t* out = host->rgba.data() + static_cast<size_t>(row) * primary->width;
        if (primary->bitsPerPixel == 8) {
            for (int32_t x = 0; x < primary->width; ++x) out[x] = colours[in[x]];
        } else {
            const int32_t bytes = primary->bitsPerPixel / 8;
            for (int32_t x = 0; x < primary->width; ++x) {
                const uint8_t* p = in + x * bytes;
                out[x] = bytes >= 3 ? Rgba(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0])
                                    : 0xFF000000u;
            }
        }
    }
    Hand(host);
}

}  // namespace portable
