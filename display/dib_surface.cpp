// dib_surface.cpp -- the windowed back buffer: section creation, colour table, palette and blits
#include "display/dib_surface.h"

#include <cstring>

DibSurface::DibSurface()
    : pitch(0),
      bitsPerPixel(0),
      window(nullptr),
      memoryDC(nullptr),
      windowDC(nullptr),
      bitmapInfo(),
      bitmap(nullptr),
      previousObject(nullptr),
      bits(nullptr),
      logPalette(),
      palette(nullptr) {}

DibSurface::~DibSurface() { Destroy(); }

void DibSurface::ClearBitmapInfo() { std::memset(&bitmapInfo, 0, sizeof(bitmapInfo)); }

int32_t DibSurface::Height() const {
    if (!bitmap) return 0;
    const LONG height = bitmapInfo.bmiHeader.biHeight;
    return height < 0 ? -height : height;
}

int32_t DibSurface::Create(HWND window_, int32_t width, int32_t height, int32_t bitsPerPixel_) {
    // The old section goes first, whatever comes of the new one; the palette stays.
    FreeBitmap();

    const int32_t depth = bitsPerPixel_ & ~7;
    if (depth < 8 || depth > 32 || width <= 0 || height <= 0) return 0;

    window = window_;
    HDC dc = GetDC(window);
    bitsPerPixel = depth;

    BITMAPINFOHEADER& header = bitmapInfo.bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = -height;  // negative: the top row comes first in memory
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(depth);
    header.biCompression = BI_RGB;

    // Rows are padded to a multiple of 4 bytes. Computed in 64 bits so that no width
    // overflows; GDI refuses such a section anyway.
    const int64_t rowBytes =
        (static_cast<int64_t>(depth / 8) * width + 3) & ~static_cast<int64_t>(3);
    pitch = rowBytes > INT32_MAX ? 0 : static_cast<int32_t>(rowBytes);

    // DIB_PAL_COLORS with a table of zeros: every colour is entry 0 of the DC's palette,
    // black, until SetPalette fills the table.
    bitmap = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&bitmapInfo), DIB_PAL_COLORS,
                              reinterpret_cast<void**>(&bits), nullptr, 0);
    ReleaseDC(window, dc);
    return bitmap && bits ? 1 : 0;
}

void DibSurface::FreeBitmap() {
    ClearBitmapInfo();
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
    previousObject = nullptr;
    bits = nullptr;
    window = nullptr;
    pitch = 0;
    bitsPerPixel = 0;
}

void DibSurface::SetPalette(const uint8_t* entries) {
    if (!bitmap || !entries) return;
    logPalette.palVersion = 0x300;
    logPalette.palNumEntries = 256;
    if (palette) {
        DeleteObject(palette);
        palette = nullptr;
    }
    for (int i = 0; i < 256; ++i) {
        const uint8_t r = entries[4 * i], g = entries[4 * i + 1], b = entries[4 * i + 2];
        logPalette.palPalEntry[i] = PALETTEENTRY{r, g, b, PC_NOCOLLAPSE};
        bitmapInfo.bmiColors[i] = RGBQUAD{b, g, r, 0};
    }
    palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logPalette));

    HDC dc = CreateCompatibleDC(nullptr);
    previousObject = SelectObject(dc, bitmap);
    SetDIBColorTable(dc, 0, 256, bitmapInfo.bmiColors);
    SelectObject(dc, previousObject);
    DeleteDC(dc);
}

void DibSurface::RealizePalette() {
    if (!palette) return;
    HDC dc = GetDC(window);
    HPALETTE old = SelectPalette(dc, palette, FALSE);
    ::RealizePalette(dc);
    SelectPalette(dc, old, TRUE);
    ReleaseDC(window, dc);
}

uint8_t* DibSurface::BeginBlit() {
    if (!bitmap) return nullptr;
    GdiFlush();
    if (!windowDC) windowDC = GetDC(window);
    if (!memoryDC) memoryDC = CreateCompatibleDC(windowDC);
    previousObject = SelectObject(memoryDC, bitmap);
    return bits;
}

int32_t DibSurface::Blit(int32_t xDest, int32_t yDest, int32_t xSrc, int32_t ySrc, int32_t width,
                         int32_t height) {
    if (!bitmap) return 0;
    SelectPalette(windowDC, palette, FALSE);
    return BitBlt(windowDC, xDest, yDest, width, height, memoryDC, xSrc, ySrc, SRCCOPY);
}

int32_t DibSurface::StretchBlit(int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight,
                                int32_t xSrc, int32_t ySrc, int32_t srcWidth, int32_t srcHeight) {
    if (!bitmap) return 0;
    SelectPalette(windowDC, palette, FALSE);
    return StretchBlt(windowDC, xDest, yDest, destWidth, destHeight, memoryDC, xSrc, ySrc, srcWidth,
                      srcHeight, SRCCOPY);
}

void DibSurface::EndBlit() {
    if (!bitmap) return;
    SelectObject(memoryDC, previousObject);
    DeleteDC(memoryDC);
    memoryDC = nullptr;
    ReleaseDC(window, windowDC);
    windowDC = nullptr;
}

void DibSurface::Destroy() {
    // An unfinished blit's device contexts go first: GDI does not delete a section or a
    // palette that is still selected into one.
    const HWND blitWindow = window;
    if (memoryDC) {
        DeleteDC(memoryDC);
        memoryDC = nullptr;
    }
    if (windowDC) {
        ReleaseDC(blitWindow, windowDC);
        windowDC = nullptr;
    }
    FreeBitmap();
    std::memset(&logPalette, 0, sizeof(logPalette));
    if (palette) {
        DeleteObject(palette);
        palette = nullptr;
    }
}
