// gdi32.cpp -- device contexts, DIB sections, logical palettes and the blits onto windows
#include "platform/portable/api/gdi32.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/portable/win32/layer.h"
#include "platform/portable/host/host.h"

// The layer's own names (its records and helpers) are in namespace portable.
using namespace portable;

namespace {

// Pixel buffers (sections, surfaces, the window surfaces' copies) are made and freed at
// every mode change, at sizes from 77 KB to 7.7 MB. glibc maps large blocks of their own
// and gives them back when freed, but after the first such free it raises the size it maps
// from to that block's, so later buffers come from the heap, which freed buffers of other
// sizes leave fragmented: the resident size crept up by a megabyte every few minutes of
// mode changes. A fixed threshold keeps every large block mapped and returned.
#if defined(__GLIBC__)
constexpr int LARGE_BLOCK_BYTES = 128 * 1024;
const bool largeBlocksMapped = mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK_BYTES) == 1;
#endif

// The 20 static colours of the default palette: ten at each end of a 256-colour display.
const PALETTEENTRY STATIC_COLORS[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

void MakeStockObjects() {
    PortableLayer& layer = Layer();
    if (layer.defaultPalette) return;
    layer.defaultPalette = new HPALETTE__;
    layer.defaultPalette->stock = true;
    layer.defaultPalette->entries.assign(std::begin(STATIC_COLORS), std::end(STATIC_COLORS));
    layer.gdiObjects[layer.defaultPalette] = layer.defaultPalette;
    layer.defaultBitmap = new HBITMAP__;
    layer.defaultBitmap->stock = true;
    layer.defaultBitmap->width = 1;
    layer.defaultBitmap->height = 1;
    layer.defaultBitmap->bitsPerPixel = 1;
    layer.gdiObjects[layer.defaultBitmap] = layer.defaultBitmap;
}

// Device-context records kept for reuse: the program takes and gives back two DCs every
// frame, which would otherwise be two allocations a frame. More DCs at once than this come
// from the heap.
HDC TakeDeviceContextRecord() {
    HDC__* pooledDCs = Layer().pooledDCs;
    bool* pooledDCInUse = Layer().pooledDCInUse;
    for (int i = 0; i < POOLED_DCS; ++i) {
        if (!pooledDCInUse[i]) {
            pooledDCInUse[i] = true;
            pooledDCs[i] = HDC__{};
            return &pooledDCs[i];
        }
    }
    return new HDC__;
}

void GiveBackDeviceContextRecord(HDC dc) {
    HDC__* pooledDCs = Layer().pooledDCs;
    bool* pooledDCInUse = Layer().pooledDCInUse;
    if (dc >= pooledDCs && dc < pooledDCs + POOLED_DCS) {
        pooledDCInUse[dc - pooledDCs] = false;
    } else {
        delete dc;
    }
}

GdiObject* FindObject(HGDIOBJ object) {
    auto it = Layer().gdiObjects.find(object);
    return it == Layer().gdiObjects.end() ? nullptr : it->second;
}

HBITMAP FindBitmap(HGDIOBJ object) {
    GdiObject* found = FindObject(object);
    return found && found->kind == GdiKind::Bitmap ? static_cast<HBITMAP>(found) : nullptr;
}

HPALETTE FindPalette(HGDIOBJ object) {
    GdiObject* found = FindObject(object);
    return found && found->kind == GdiKind::Palette ? static_cast<HPALETTE>(found) : nullptr;
}

uint32_t Rgb(BYTE r, BYTE g, BYTE b) { return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b; }

// Marks a destination pixel whose source lies outside the bitmap: it is left as it was.
constexpr uint32_t SKIP_PIXEL = 0xFF000000u;

uint32_t SourcePixel(const HBITMAP__& bitmap, const uint32_t* lut, int32_t x, int32_t y) {
    const uint8_t* row = bitmap.bits + static_cast<size_t>(y) * bitmap.pitch;
    switch (bitmap.bitsPerPixel) {
    case 8: return lut[row[x]];
    case 16: {
        const uint16_t v = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
        const auto five = [](int c) { return static_cast<BYTE>((c << 3) | (c >> 2)); };
        return Rgb(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
    }
    case 24: return Rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: return Rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
}

bool ValidSource(HDC source) {
    return DeviceContextIsLive(source) && source->memory && source->bitmap &&
           source->bitmap->bits && source->bitmap->bitsPerPixel >= 8;
}

BOOL Transfer(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
              int sourceWidth, int sourceHeight, DWORD rop) {
    if (rop != SRCCOPY || !DeviceContextIsLive(dest) || !ValidSource(source)) return FALSE;
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) return FALSE;
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return TRUE;
    const HBITMAP__& bitmap = *source->bitmap;
    // The program's path: an 8-bit section onto a window, from inside the section.
    if (dest->window && bitmap.bitsPerPixel == 8 && sourceX >= 0 && sourceY >= 0 &&
        int64_t{sourceX} + sourceWidth <= bitmap.width &&
        int64_t{sourceY} + sourceHeight <= bitmap.height && LiveWindow(dest->window)) {
        if (PresentPaletted(dest->window, x, y, width, height,
                            {bitmap.bits, bitmap.pitch, &bitmap.built}, sourceX, sourceY,
                            sourceWidth, sourceHeight))
            return TRUE;
    }
    const uint32_t* const lut = bitmap.built.table.rgb;

    // Nearest source pixel to each destination pixel's centre: an unscaled copy when the
    // sizes agree, each source pixel repeated when enlarging.
    std::vector<uint32_t>& picture = Layer().blitPicture;
    picture.resize(static_cast<size_t>(width) * height);
    for (int j = 0; j < height; ++j) {
        const int64_t sy = int64_t{sourceY} + NearestSource(j, height, sourceHeight);
        uint32_t* out = picture.data() + static_cast<size_t>(j) * width;
        for (int i = 0; i < width; ++i) {
            const int64_t sx = int64_t{sourceX} + NearestSource(i, width, sourceWidth);
            const bool inside = sx >= 0 && sy >= 0 && sx < bitmap.width && sy < bitmap.height;
            out[i] = inside ? SourcePixel(bitmap, lut, static_cast<int32_t>(sx),
                                          static_cast<int32_t>(sy))
                            : SKIP_PIXEL;
        }
    }
    if (dest->window)
        return WriteWindowPixels(dest->window, x, y, width, height, picture.data()) ? TRUE : FALSE;
    if (!dest->memory || !dest->bitmap || dest->bitmap->bitsPerPixel != 32 || !dest->bitmap->bits)
        return FALSE;
    HBITMAP__& target = *dest->bitmap;
    for (int j = 0; j < height; ++j) {
        const int ty = y + j;
        if (ty < 0 || ty >= target.height) continue;
        for (int i = 0; i < width; ++i) {
            const int tx = x + i;
            const uint32_t pixel = picture[static_cast<size_t>(j) * width + i];
            if (tx < 0 || tx >= target.width || pixel == SKIP_PIXEL) continue;
            std::memcpy(
                target.bits + static_cast<size_t>(ty) * target.pitch + 4 * static_cast<size_t>(tx),
                &pixel, 4);
        }
    }
    return TRUE;
}

}  // namespace

namespace portable {

uint8_t* AllocatePixels(size_t bytes) {
    PortableLayer& layer = Layer();
    if (layer.failingPixelAllocations > 0) {
        --layer.failingPixelAllocations;
        return nullptr;
    }
    const size_t rounded = (std::max<size_t>(bytes, 1) + 63) & ~static_cast<size_t>(63);
    void* pixels = std::aligned_alloc(64, rounded);
    if (pixels) std::memset(pixels, 0, rounded);
    return static_cast<uint8_t*>(pixels);
}

void FreePixels(uint8_t* pixels) { std::free(pixels); }

bool DeviceContextIsLive(HDC dc) {
    if (!dc) return false;
    const std::vector<HDC>& dcs = Layer().deviceContexts;
    return std::find(dcs.begin(), dcs.end(), dc) != dcs.end();
}

HDC NewDeviceContext(HWND window, bool memory) {
    MakeStockObjects();
    PortableLayer& layer = Layer();
    HDC dc = TakeDeviceContextRecord();
    dc->window = window;
    dc->memory = memory;
    dc->palette = layer.defaultPalette;
    if (memory) dc->bitmap = layer.defaultBitmap;
    layer.deviceContexts.push_back(dc);
    return dc;
}

void FreeDeviceContext(HDC dc) {
    PortableLayer& layer = Layer();
    if (dc->bitmap && !dc->bitmap->stock) --dc->bitmap->selections;
    if (dc->palette && !dc->palette->stock) --dc->palette->selections;
    layer.deviceContexts.erase(
        std::remove(layer.deviceContexts.begin(), layer.deviceContexts.end(), dc),
        layer.deviceContexts.end());
    GiveBackDeviceContextRecord(dc);
}

}  // namespace portable

HDC WINAPI CreateCompatibleDC(HDC dc) {
    if (dc && !DeviceContextIsLive(dc)) return nullptr;
    return NewDeviceContext(nullptr, true);
}

BOOL WINAPI DeleteDC(HDC dc) {
    // Window DCs go back through ReleaseDC, as on Windows.
    if (!DeviceContextIsLive(dc) || !dc->memory) return FALSE;
    FreeDeviceContext(dc);
    return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    if (!DeviceContextIsLive(dc)) return nullptr;
    HBITMAP bitmap = FindBitmap(object);
    // Palettes go through SelectPalette; bitmaps only into memory DCs, one DC at a time.
    if (!bitmap || !dc->memory) return nullptr;
    if (bitmap == dc->bitmap) return bitmap;
    if (!bitmap->stock && bitmap->selections > 0) return nullptr;
    HBITMAP previous = dc->bitmap;
    if (previous && !previous->stock) --previous->selections;
    if (!bitmap->stock) ++bitmap->selections;
    dc->bitmap = bitmap;
    return previous;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    GdiObject* found = FindObject(object);
    if (!found) return FALSE;
    if (found->stock) return TRUE;
    if (found->selections > 0) return FALSE;  // still selected into a device context
    Layer().gdiObjects.erase(object);
    if (found->kind == GdiKind::Bitmap) {
        HBITMAP bitmap = static_cast<HBITMAP>(found);
        FreePixels(bitmap->bits);
        delete bitmap;
    } else {
        delete static_cast<HPALETTE>(found);
    }
    return TRUE;
}

HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                HANDLE section, DWORD offset) {
    if (bits) *bits = nullptr;
    if (!info || section || offset != 0 || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const int depth = header.biBitCount;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 ||
        header.biCompression != BI_RGB)
        return nullptr;
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return nullptr;
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN) return nullptr;
    if (usage == DIB_PAL_COLORS && !DeviceContextIsLive(dc)) return nullptr;
    const int64_t width = header.biWidth;
    const int64_t height =
        header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    const int64_t pitch = ((width * depth + 31) / 32) * 4;
    if (pitch * height > (int64_t{1} << 31)) return nullptr;  // GDI's limit on one section

    MakeStockObjects();
    HBITMAP bitmap = new HBITMAP__;
    bitmap->width = static_cast<int32_t>(width);
    bitmap->height = static_cast<int32_t>(height);
    bitmap->bitsPerPixel = depth;
    bitmap->pitch = static_cast<int32_t>(pitch);
    bitmap->bits = AllocatePixels(static_cast<size_t>(pitch * height));
    if (!bitmap->bits) {
        delete bitmap;
        return nullptr;
    }
    if (depth == 8) {
        const uint32_t used =
            header.biClrUsed == 0 || header.biClrUsed > 256 ? 256 : header.biClrUsed;
        if (usage == DIB_RGB_COLORS) {
            std::memcpy(bitmap->colors, info->bmiColors, used * sizeof(RGBQUAD));
        } else {
            // The table holds 16-bit indices into the palette selected into the DC.
            const auto* indices = reinterpret_cast<const uint16_t*>(info->bmiColors);
            const std::vector<PALETTEENTRY>& entries = dc->palette->entries;
            for (uint32_t i = 0; i < used; ++i) {
                const PALETTEENTRY& e = entries[indices[i] < entries.size() ? indices[i] : 0];
                bitmap->colors[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
            }
        }
        BuildPalette(bitmap->colors, &bitmap->built);
    }
    Layer().gdiObjects[bitmap] = bitmap;
    if (bits) *bits = bitmap->bits;
    return bitmap;
}

UINT WINAPI SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors) {
    if (!DeviceContextIsLive(dc) || !dc->memory || !colors) return 0;
    HBITMAP bitmap = dc->bitmap;
    if (!bitmap || bitmap->stock || bitmap->bitsPerPixel != 8 || start >= 256) return 0;
    const UINT n = std::min<UINT>(count, 256 - start);
    std::memcpy(bitmap->colors + start, colors, n * sizeof(RGBQUAD));
    BuildPalette(bitmap->colors, &bitmap->built);
    return n;
}

HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0 ||
        palette->palNumEntries > 1024)
        return nullptr;
    HPALETTE created = new HPALETTE__;
    created->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    Layer().gdiObjects[created] = created;
    return created;
}

HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
    (void)forceBackground;  // on a true-colour display foreground and background agree
    if (!DeviceContextIsLive(dc) || !FindPalette(palette)) return nullptr;
    HPALETTE previous = dc->palette;
    if (previous && !previous->stock) --previous->selections;
    if (!palette->stock) ++palette->selections;
    dc->palette = palette;
    return previous;
}

UINT WINAPI RealizePalette(HDC dc) {
    // The display has true colour: no system palette entry ever changes.
    return DeviceContextIsLive(dc) ? 0 : GDI_ERROR;
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX,
                   int sourceY, DWORD rop) {
    return Transfer(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX,
                       int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
    return Transfer(dest, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                    rop);
}

BOOL WINAPI GdiFlush() { return TRUE; }
