// ddraw_internal.h -- the DirectDraw objects behind the interfaces, and what user32 asks of them
//
// Included by the layer's sources only (its private include directory).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/portable/win32/gdi32/palette_rows.h"
#include "platform/portable/api/ddraw.h"

namespace portable {

class SurfaceObject;
class PaletteObject;

class DirectDrawObject : public IDirectDraw {
public:
    ULONG refs = 1;
    HWND cooperativeWindow = nullptr;
    DWORD cooperativeFlags = 0;
    std::vector<SurfaceObject*> surfaces;
    std::vector<PaletteObject*> palettes;
};

class SurfaceObject : public IDirectDrawSurface {
public:
    ULONG refs = 1;
    DirectDrawObject* owner = nullptr;
    bool primary = false;
    DWORD caps = 0;
    int32_t width = 0, height = 0, bitsPerPixel = 0, pitch = 0;
    uint8_t* bits = nullptr;  // 64-byte aligned
    bool locked = false;
    bool lost = false;
    uint32_t modeSerial = 0;  // display mode the primary was made for
    PaletteObject* palette = nullptr;
};

class PaletteObject : public IDirectDrawPalette {
public:
    ULONG refs = 1;
    DirectDrawObject* owner = nullptr;
    PALETTEENTRY entries[256]{};
    BuiltPalette built;  // the entries as the full-screen present reads them, built at every change
};

// The primary surface of the display mode, or null; the full-screen present and the read-back
// hook show it.
SurfaceObject* LivePrimary();
// Marks every DirectDraw surface lost: mode changes, the exclusive window losing the focus,
// and the test hook.
void LoseAllSurfaces();

}  // namespace portable
