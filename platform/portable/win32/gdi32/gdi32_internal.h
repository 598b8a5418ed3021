// gdi32_internal.h -- the GDI records behind the handles, and the device contexts other DLLs make
//
// Included by the layer's sources only (its private include directory): user32 makes and
// frees the device contexts of GetDC and BeginPaint, the present reads the 8-bit sections
// and their built colour tables.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/portable/win32/gdi32/palette_rows.h"
#include "platform/portable/api/gdi32.h"

namespace portable {

// Pixels of sections and surfaces: 64-byte aligned and zeroed.
uint8_t* AllocatePixels(size_t bytes);
void FreePixels(uint8_t* pixels);

// The source pixel nearest the centre of destination pixel i of n, for a source of m: the
// one scaling rule of every stretched blit and present.
inline int32_t NearestSource(int64_t i, int64_t n, int64_t m) {
    return static_cast<int32_t>(((2 * i + 1) * m) / (2 * n));
}

// What a GDI handle names; the handle records derive from this.
enum class GdiKind { Bitmap, Palette };

struct GdiObject {
    GdiKind kind;
    bool stock = false;
    int32_t selections = 0;  // device contexts holding it
    explicit GdiObject(GdiKind k) : kind(k) {}
};

}  // namespace portable

// The records behind HBITMAP, HPALETTE and HDC.
struct HBITMAP__ : portable::GdiObject {
    HBITMAP__() : GdiObject(portable::GdiKind::Bitmap) {}
    int32_t width = 0, height = 0, bitsPerPixel = 0, pitch = 0;
    uint8_t* bits = nullptr;  // 64-byte aligned, top row first
    RGBQUAD colors[256]{};
    portable::BuiltPalette built;  // colors as the blits read them, built whenever they are set
};

struct HPALETTE__ : portable::GdiObject {
    HPALETTE__() : GdiObject(portable::GdiKind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct HDC__ {
    HWND window = nullptr;  // the window drawn to, for DCs of GetDC and BeginPaint
    bool memory = false;    // made by CreateCompatibleDC
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
};

namespace portable {

// Whether dc names a device context that has not been released or deleted.
bool DeviceContextIsLive(HDC dc);
// A DC drawing to the window (null: the screen) or, with memory, a memory DC; called by
// GetDC, BeginPaint and CreateCompatibleDC.
HDC NewDeviceContext(HWND window, bool memory);
// Called by ReleaseDC, EndPaint and DeleteDC.
void FreeDeviceContext(HDC dc);

// How many device contexts the layer keeps records for without the heap; a frame's GetDC
// and ReleaseDC then allocate nothing.
constexpr int POOLED_DCS = 8;

}  // namespace portable
