// dib_surface.h -- the windowed back buffer: a top-down DIB section with its GDI palette
//
// The display surface owns one as its member `dib`: it creates the section on entering
// windowed mode, frees it on entering full-screen mode, draws into it in place and copies
// it to the window once per presented frame with BeginBlit, Blit or StretchBlit, EndBlit.
#pragma once

#include <cstdint>

#include "platform/platform.h"

class DibSurface {
public:
    DibSurface();
    ~DibSurface();
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    // Makes a section of width x height for the window; the depth is rounded down to a
    // multiple of 8 and must be 8 to 32. 1 if a section exists afterwards. It shows black
    // until SetPalette.
    int32_t Create(HWND window, int32_t width, int32_t height, int32_t bitsPerPixel);
    // Throws the section away; the palette stays.
    void FreeBitmap();
    // 256 entries of 4 bytes (red, green, blue, ignored) become the logical palette and the
    // section's colour table. Does nothing without a section.
    void SetPalette(const uint8_t* entries);
    // Realizes the logical palette on the window's device context.
    void RealizePalette();

    // The blit bracket of one presented frame: BeginBlit answers the pixels or null.
    uint8_t* BeginBlit();
    int32_t Blit(int32_t xDest, int32_t yDest, int32_t xSrc, int32_t ySrc, int32_t width,
                 int32_t height);
    int32_t StretchBlit(int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight,
                        int32_t xSrc, int32_t ySrc, int32_t srcWidth, int32_t srcHeight);
    void EndBlit();

    // Each answers 0 (null for Bits) while there is no section.
    uint8_t* Bits() const { return bitmap ? bits : nullptr; }
    int32_t Width() const { return bitmap ? bitmapInfo.bmiHeader.biWidth : 0; }
    int32_t Height() const;  // positive, although the header holds the negative height
    int32_t Pitch() const { return bitmap ? pitch : 0; }
    int32_t BitsPerPixel() const { return bitmap ? bitsPerPixel : 0; }

    // Releases the section, the palette and any device contexts of an unfinished blit.
    void Destroy();

private:
    // A BITMAPINFO with room for the whole 256-colour table.
    struct BitmapInfo256 {
        BITMAPINFOHEADER bmiHeader;
        RGBQUAD bmiColors[256];
    };
    // A LOGPALETTE with room for 256 entries.
    struct LogPalette256 {
        WORD palVersion;
        WORD palNumEntries;
        PALETTEENTRY palPalEntry[256];
    };

    void ClearBitmapInfo();

    int32_t pitch;
    int32_t bitsPerPixel;
    HWND window;
    HDC memoryDC;
    HDC windowDC;
    BitmapInfo256 bitmapInfo;
    HBITMAP bitmap;
    HGDIOBJ previousObject;
    uint8_t* bits;
    LogPalette256 logPalette;
    HPALETTE palette;
};
