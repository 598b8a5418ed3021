// palette_rows.h -- 8-bit pixels turned into 32-bit colours through a palette, a row at a time
//
// The blits of an 8-bit section onto a window (window_pixels.cpp) call these once per row.
// Every function gives exactly table.rgb[index] for every pixel, whichever instructions it
// uses and whether or not it streams.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/portable/gdi32.h"

// One palette in the forms the row functions read: 0x00RRGGBB per index, and the blue,
// green and red bytes as three 256-byte planes for the vector lookup.
struct PaletteTable {
    uint32_t rgb[256];
    alignas(64) uint8_t planes[3][256];
};

// Fills table from a DIB colour table (blue, green, red, reserved per entry).
void BuildPaletteTable(const RGBQUAD* colors, PaletteTable* table);

// stream: store past the caches (non-temporal stores), for a blit whose destination is far
// larger than the caches, so that it neither waits to read the lines it overwrites nor
// evicts what the frame works on. Only the vector path streams, and only where the
// destination can be brought onto a 64-byte boundary; a caller that streamed calls
// FinishStreamedRows once after its last row, before the destination is read or unlocked.

// Blits that write more bytes than this may stream their rows. Streamed stores run at one
// rate whether or not the destination is cached: about 0.6 times the speed of ordinary
// stores into a cached one, 1.7 times into one that is not. A window surface of up to about
// 5 MB stays cached between whole frames here; larger ones have been seen both to stay and
// to leave, with what else the machine ran, so their blits time both stores and keep to
// the faster (store_choice.h).
constexpr size_t kStreamedBlitBytes = size_t{6} << 20;

// dst[i] = table.rgb[src[i]] for i < count.
void PaletteRow(const PaletteTable& table, const uint8_t* src, uint32_t* dst, int32_t count, bool stream = false);

// Each of count source pixels twice: dst[2i] = dst[2i+1] = table.rgb[src[i]]. The same
// pixels also go to second when it is not null (the next row of a picture enlarged twice).
// Streams only when dst is 8-byte aligned and second lies a multiple of 64 bytes from it.
void PaletteRowDoubled(const PaletteTable& table, const uint8_t* src, uint32_t* dst, uint32_t* second,
                       int32_t count, bool stream = false);

// Orders the streamed stores before everything after it (a store fence); called once per
// blit that streamed, before the surface is unlocked or shown.
void FinishStreamedRows();

// dst[i] = table.rgb[src[columns[i]]] for i < count: any other scale.
void PaletteRowMapped(const PaletteTable& table, const uint8_t* src, const int32_t* columns, uint32_t* dst,
                      int32_t count);

// Which instructions the row functions use: the plain loops, or the AVX-512 VBMI byte
// permutations where the CPU runs them and the cap (platform/cpu_cap.h) is avx512 or
// lifted. Chosen on first use and again after the cap changes; tests that hold the paths
// to each other and benchmarks select one.
enum class PaletteRowPath { Best, Plain, Avx512 };

// True when this CPU can run the path and the cap admits it; Best and Plain always are.
bool PaletteRowPathSupported(PaletteRowPath path);

// Makes the row functions use the path from now on (Best: the fastest supported one), until
// the cap changes. Returns 1, or 0 and changes nothing when the path is not supported.
int32_t SelectPaletteRowPath(PaletteRowPath path);

// The path in use now; never Best.
PaletteRowPath CurrentPaletteRowPath();

// "best", "plain" or "avx512".
const char* PaletteRowPathName(PaletteRowPath path);
