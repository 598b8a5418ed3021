// window_surface.cpp -- what a window shows: its SDL surface, and the full-screen picture on it
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>

#include "platform/portable/host/sdl_host.h"
#include "platform/portable/host/present.h"
#include "platform/portable/host/x11_desktop.h"
#include "platform/portable/host/x11_hand_over.h"

namespace portable {

namespace {

// The colours a surface is shown through: its palette's, built when they were set; black
// throughout when it has none.
const BuiltPalette& PaletteOf(const SurfaceObject* surface) {
    return surface->palette ? surface->palette->built : BlackPalette();
}

void PutPixel(SDL_Surface* surface, int x, int y, uint32_t mapped) {
    uint8_t* p = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch +
                 static_cast<size_t>(x) * surface->format->BytesPerPixel;
    switch (surface->format->BytesPerPixel) {
    case 4: std::memcpy(p, &mapped, 4); break;
    case 3:
        p[0] = static_cast<uint8_t>(mapped);
        p[1] = static_cast<uint8_t>(mapped >> 8);
        p[2] = static_cast<uint8_t>(mapped >> 16);
        break;
    case 2: {
        const uint16_t v = static_cast<uint16_t>(mapped);
        std::memcpy(p, &v, 2);
        break;
    }
    default: *p = static_cast<uint8_t>(mapped); break;
    }
}

uint32_t Map(const SDL_Surface* surface, uint32_t rgb) {
    return SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                      static_cast<Uint8>(rgb));
}

}  // namespace

SDL_Surface* WindowSurface(HWND window) {
    if (!LiveWindow(window) || !SdlOf(window)) return nullptr;
    // A full-screen window, and a window of another program's that a screensaver fills,
    // hand their frames to the server without waiting for it.
    if (window->fullScreenDisplay || window->adopted)
        if (SDL_Surface* shared = HandOverSurface(SdlOf(window))) return shared;
    return SDL_GetWindowSurface(SdlOf(window));
}

void ShowWindowRects(HWND window, const SDL_Rect* rects, int count) {
    if (!SdlOf(window) || HandOver(SdlOf(window), rects, count)) return;
    if (rects) SDL_UpdateWindowSurfaceRects(SdlOf(window), rects, count);
    else SDL_UpdateWindowSurface(SdlOf(window));
}

void FlushWindow(HWND window) {
    if (!window->drawn || !SdlOf(window)) return;
    window->drawn = false;
    ShowWindowRects(window, nullptr, 0);
}

bool WriteWindowPixels(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                       const uint32_t* pixels) {
    SDL_Surface* surface = WindowSurface(window);
    if (!surface) return false;
    if (Layer().discardWindowPixels) return true;
    // Client pixels are the surface's own, except on a full-screen window, where SDL's
    // surface covers the desktop and the client is the display mode.
    const int32_t right = std::min(x + width, surface->w);
    const int32_t bottom = std::min(y + height, surface->h);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888;
    for (int32_t ty = std::max(y, 0); ty < bottom; ++ty) {
        const uint32_t* row = pixels + static_cast<size_t>(ty - y) * width;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                static_cast<size_t>(ty) * surface->pitch);
        for (int32_t tx = std::max(x, 0); tx < right; ++tx) {
            const uint32_t pixel = row[tx - x];
            if (pixel & 0xFF000000u) continue;  // no source pixel there
            if (direct) out[tx] = pixel;
            else PutPixel(surface, tx, ty, Map(surface, pixel));
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    window->drawn = true;
    ForgetFullScreenPicture(window);  // the full-screen present must draw over this again
    return true;
}

void UpdateFullScreenDisplay() {
    PortableLayer& layer = Layer();
    for (HWND window : layer.windows) {
        const bool wanted = WantsFullScreenDisplay(window);
        if (wanted == window->fullScreenDisplay || !SdlOf(window)) continue;
        window->fullScreenDisplay = wanted;
        window->fullScreenSettled = !WindowManagerPresent(SdlOf(window));
        window->fullScreenAskedAt = SDL_GetTicks();
        window->fullScreenAsks = 1;
        if (wanted) {
            // Cover the desktop even where the video driver has no full-screen state of its own.
            // A window manager does that itself, and keeps the window's place and size for
            // its return only when nothing moved it first.
            int32_t width = 0, height = 0;
            if (!WindowManagerPresent(SdlOf(window)) && DesktopSize(&width, &height)) {
                SDL_SetWindowPosition(SdlOf(window), 0, 0);
                SDL_SetWindowSize(SdlOf(window), width, height);
            }
            SDL_SetWindowFullscreen(SdlOf(window), SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            // Back to SDL's surface, which the next present fills again.
            ReleaseHandOver(SdlOf(window));
            ForgetFullScreenPicture(window);
            SDL_SetWindowFullscreen(SdlOf(window), 0);
            // Back on the desktop: the window takes the place its record says.
            const RECT frame = FrameOf(window->style, window->exStyle);
            SDL_SetWindowPosition(SdlOf(window), window->windowRect.left + frame.left,
                                  window->windowRect.top + frame.top);
            SDL_SetWindowSize(SdlOf(window), std::max(window->clientWidth, 1),
                              std::max(window->clientHeight, 1));
        }
        window->needsPaint = true;
    }
    TellEveryOwnerOnTheDesktop();
}

void SettleFullScreenState() {
    // A window manager busy with the window (a frame made anew, a focus change) now and then
    // drops a state request; a quarter of a second without an answer asks again.
    constexpr uint32_t ANSWER_MS = 250;
    constexpr int32_t MOST_ASKS = 8;
    const uint32_t now = SDL_GetTicks();
    for (HWND window : Layer().windows) {
        if (window->fullScreenSettled || !SdlOf(window) || window->destroyed) continue;
        if (now - window->fullScreenAskedAt < ANSWER_MS) continue;
        if (FullScreenStateOf(SdlOf(window)) == window->fullScreenDisplay ||
            window->fullScreenAsks >= MOST_ASKS) {
            window->fullScreenSettled = true;
            continue;
        }
        AskForFullScreenState(SdlOf(window), window->fullScreenDisplay);
        window->fullScreenAskedAt = now;
        ++window->fullScreenAsks;
    }
}

void RaiseWithoutActivating(HWND window) {
    if (!LiveWindow(window) || !SdlOf(window)) return;
    // A window manager keeps an owned window above its owner itself, and takes a raise it
    // did not decide for a request to activate the window.
    if (WindowManagerPresent(SdlOf(window))) return;
    // SDL's raise also asks a window manager to activate the window; on X the window is
    // restacked alone. Other video drivers have no stacking of their own to keep.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(SdlOf(window), &info) && info.subsystem == SDL_SYSWM_X11) {
        XRaiseWindow(info.info.x11.display, info.info.x11.window);
        XFlush(info.info.x11.display);
    }
}

void SurfaceToRgb(const SurfaceObject* surface, std::vector<uint32_t>* pixels) {
    pixels->assign(static_cast<size_t>(surface->width) * surface->height, 0);
    const uint32_t* const lut = PaletteOf(surface).table.rgb;
    for (int32_t y = 0; y < surface->height; ++y) {
        const uint8_t* row = surface->bits + static_cast<size_t>(y) * surface->pitch;
        uint32_t* out = pixels->data() + static_cast<size_t>(y) * surface->width;
        for (int32_t x = 0; x < surface->width; ++x) {
            switch (surface->bitsPerPixel) {
            case 8: out[x] = lut[row[x]]; break;
            case 16: {
                const uint16_t v = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
                out[x] = ((((v >> 11) & 31) * 255 / 31) << 16) |
                         ((((v >> 5) & 63) * 255 / 63) << 8) | ((v & 31) * 255 / 31);
                break;
            }
            case 24:
                out[x] =
                    (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
                break;
            default:
                out[x] =
                    (uint32_t{row[4 * x + 2]} << 16) | (uint32_t{row[4 * x + 1]} << 8) | row[4 * x];
                break;
            }
        }
    }
}

void PresentPrimary(SurfaceObject* primary) {
    PortableLayer& layer = Layer();
    HWND window = LiveWindow(layer.exclusiveWindow);
    if (!window || !window->fullScreenDisplay || !primary || primary->width <= 0 ||
        primary->height <= 0)
        return;
    if (layer.discardWindowPixels) return;
    SDL_Surface* surface = WindowSurface(window);
    if (!surface || surface->w <= 0 || surface->h <= 0) return;

    // The mode's picture fills the display as far as its shape allows; the rest is black,
    // as on a monitor that keeps the mode's aspect.
    const int64_t sw = surface->w, sh = surface->h, mw = primary->width, mh = primary->height;
    SDL_Rect place{};
    if (sw * mh <= sh * mw) {
        place.w = static_cast<int>(sw);
        place.h = static_cast<int>(sw * mh / mw);
    } else {
        place.h = static_cast<int>(sh);
        place.w = static_cast<int>(sh * mw / mh);
    }
    place.x = (surface->w - place.w) / 2;
    place.y = (surface->h - place.h) / 2;
    SdlHost().fullScreenPicture = place;

    // The program's modes are 8-bit: the one present draws them and sends what changed.
    if (primary->bitsPerPixel == 8 && surface->format->format == SDL_PIXELFORMAT_RGB888) {
        if (PresentFullScreen(window, {place.x, place.y, place.w, place.h},
                              {primary->bits, primary->pitch, &PaletteOf(primary)}, primary->width,
                              primary->height))
            return;
    }

    ForgetFullScreenPicture(window);
    std::vector<uint32_t>& picture = layer.primaryPicture;
    SurfaceToRgb(primary, &picture);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888;
    for (int y = 0; y < place.h; ++y) {
        const int64_t sy = NearestSource(y, place.h, mh);
        const uint32_t* row = picture.data() + static_cast<size_t>(sy) * primary->width;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                static_cast<size_t>(y + place.y) * surface->pitch);
        for (int x = 0; x < place.w; ++x) {
            const int64_t sx = NearestSource(x, place.w, mw);
            if (direct) out[x + place.x] = row[sx];
            else PutPixel(surface, x + place.x, y + place.y, Map(surface, row[sx]));
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    ShowWindowRects(window, nullptr, 0);
}

}  // namespace portable
