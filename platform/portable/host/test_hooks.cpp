// test_hooks.cpp -- the test hooks' view into the portable layer
#include "platform/portable/api/test_hooks.h"
#include "platform/portable/api/sdl_test_hooks.h"

#include <algorithm>

#include "platform/portable/host/sdl_host.h"

namespace portable {

// Tests steer the portable layer through switches and counts kept in the record Layer() returns,
// which the host code consults as it runs. Other hooks read results back: window or primary pixels
// as 0x00RRGGBB values, and counts of live objects. A pretended state holds until a later call
// changes it, so it can reach into the next test.
void AllowInvisibleVideo() { Layer().invisibleVideoAllowed = true; }

void FailWindowCreations(int32_t count) { Layer().failingWindowCreations = count; }

// While set, WriteWindowPixels still returns true for a window with a surface but neither writes
// nor marks it drawn, and PresentPrimary returns before drawing.
void DiscardWindowPixels(bool discard) { Layer().discardWindowPixels = discard; }

void RefuseDisplayMode(int32_t width, int32_t height) {
    Layer().refusedModes.emplace_back(width, height);
}

void ClearRefusedModes() { Layer().refusedModes.clear(); }

void LoseSurfaces() { LoseAllSurfaces(); }

void PretendDesktopSize(int32_t width, int32_t height) {
    // Both sides must be positive or both become 0: 800 by 0 stores 0 by 0, never half a size.
    Layer().pretendedDesktopWidth = width > 0 && height > 0 ? width : 0;
    Layer().pretendedDesktopHeight = width > 0 && height > 0 ? height : 0;
}

void PretendKeyboardFocus(HWND window) {
    // From here ServerKeyboardFocus answers from the record instead of SDL, and
    // GiveServerKeyboardFocus only changes the record.
    Layer().pretendKeyboardFocus = true;
    Layer().pretendedKeyboardFocus = window;
}

void StopPretendingKeyboardFocus() {
    Layer().pretendKeyboardFocus = false;
    Layer().pretendedKeyboardFocus = nullptr;
}

HWND KeyboardFocusHolder() { return ServerKeyboardFocus(); }

void PretendScreenDpi(int32_t dpi) { Layer().pretendedDpi = dpi > 0 ? dpi : 0; }

void FailPixelAllocations(int32_t count) {
    Layer().failingPixelAllocations = count > 0 ? count : 0;
}

bool ReadWindowPixels(HWND window, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    SDL_Surface* surface = WindowSurface(window);
    if (!surface || !pixels || !width || !height) return false;
    *width = surface->w;
    *height = surface->h;
    pixels->assign(static_cast<size_t>(surface->w) * surface->h, 0);
    const int converted =
        SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                          surface->pitch, SDL_PIXELFORMAT_RGB888, pixels->data(), surface->w * 4);
    // On failure the sizes are already written and the vector resized.
    if (converted != 0) return false;
    // The format's top byte carries no colour; clearing it turns 0xFF102030 into 0x00102030, so
    // pixels compare equal by colour.
    for (uint32_t& p : *pixels) p &= 0x00FFFFFFu;
    return true;
}

bool ReadPrimaryPixels(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    SurfaceObject* primary = LivePrimary();
    if (!primary || !pixels || !width || !height) return false;
    // This reads the mode's own pixels, before PresentPrimary scales them to the display.
    SurfaceToRgb(primary, pixels);
    *width = primary->width;
    *height = primary->height;
    return true;
}

LiveObjects CountLiveObjects() {
    const PortableLayer& layer = Layer();
    LiveObjects live{};
    live.windows = static_cast<int32_t>(layer.windows.size());
    live.deviceContexts = static_cast<int32_t>(layer.deviceContexts.size());
    for (const auto& entry : layer.gdiObjects) {
        if (entry.second->stock) continue;
        if (entry.second->kind == GdiKind::Bitmap) ++live.bitmaps;
        else ++live.palettes;
    }
    live.directDraws = static_cast<int32_t>(layer.directDraws.size());
    live.surfaces = layer.surfaceCount;
    live.directDrawPalettes = layer.paletteCount;
    return live;
}

int32_t CursorCount() { return Layer().cursorCount; }

int64_t DialogDrawCount() { return Layer().dialogDraws; }

SDL_Window* SdlWindowOf(HWND window) { return LiveWindow(window) ? SdlOf(window) : nullptr; }

}  // namespace portable
