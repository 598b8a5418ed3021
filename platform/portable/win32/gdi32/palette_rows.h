// palette_rows.h -- 8-bit pixels turned into 32-bit colours through a palette, a row at a time
//
// The present (present.cpp) calls these once per row; the layer's private include
// directory keeps them inside it, and the tests of the rows link cinderwick_platform_internal.
// Every row gives exactly table.rgb[index] for every pixel, whichever instructions it
// uses and whether or not it streams.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/portable/api/gdi32.h"
#include "platform/portable/api/palette_rows.h"

namespace portable {

// PaletteTable, BuildPaletteTable, PaletteRow and FinishStreamedRows are declared in the
// public palette_rows.h (api/), for the benchmarks that time them alone. stream: store past the
// caches, for a present whose destination is far larger than the caches (present.h says when).

// Each of count source pixels twice: dst[2i] = dst[2i+1] = table.rgb[src[i]]. The same
// pixels also go to second when it is not null (the next row of a picture enlarged twice).
// Streams only when dst is 8-byte aligned and second lies a multiple of 64 bytes from it.
void PaletteRowDoubled(const PaletteTable& table, const uint8_t* src, uint32_t* dst,
                       uint32_t* second, int32_t count, bool stream = false);

// dst[i] = table.rgb[src[columns[i]]] for i < count: any other scale.
void PaletteRowMapped(const PaletteTable& table, const uint8_t* src, const int32_t* columns,
                      uint32_t* dst, int32_t count);

// An 8-bit source rectangle and the rectangle of a 32-bit image it is drawn into.
struct NearestBlit {
    const uint8_t* bits;
    int32_t pitch;
    int32_t sourceX, sourceY, sourceWidth, sourceHeight;
    int32_t x, y, width, height;
};
// Each pixel of the blit's rectangle, clipped to the image (imageWidth x imageHeight pixels,
// row after row), takes colours[] of its nearest source pixel (NearestSource): the plain
// present of a host that has no faster one of its own (the null host, the canvas's 2D way).
void BlitNearest(const NearestBlit& blit, const uint32_t* colours, uint32_t* image,
                 int32_t imageWidth, int32_t imageHeight);

// A palette's colours as the presents and blits read them. Built where the colours are set
// (CreateDIBSection and SetDIBColorTable, the DirectDraw palette's creation and SetEntries),
// never at a present. Every build takes a new serial, so a present that kept the serial of
// the table it showed knows the colours unchanged; serial 0 is the all-black table of a
// record whose colours were never set.
struct BuiltPalette {
    PaletteTable table{};
    uint64_t serial = 0;
};

// Fills built from a DIB colour table or from 256 palette entries, with a new serial.
void BuildPalette(const RGBQUAD* colors, BuiltPalette* built);
void BuildPalette(const PALETTEENTRY* entries, BuiltPalette* built);

// The table of a primary without a palette: black throughout, serial 0.
const BuiltPalette& BlackPalette();

// Which instructions the rows use is chosen on first use and again after the cap changes;
// tests and benchmarks select one through PaletteRowPath (api/palette_rows.h).

}  // namespace portable
