// palette_rows.h -- the present's palette rows: 8-bit pixels to 0x00RRGGBB, and their kernels
//
// The layer's present converts every row through these; the headless renderer names the
// kernel in use, and the tests and benchmarks select one and time or hold the rows alone.
#pragma once

#include <cstdint>

#include "platform/portable/api/gdi32.h"

namespace portable {

// Which instructions the rows use: the plain loops, or the AVX-512 VBMI byte permutations
// where the CPU runs them and the cap (platform/cpu_cap.h) is avx512 or lifted. Chosen on
// first use and again after the cap changes; tests that hold the paths to each other, the
// renderer's kernel report and the benchmarks select or read it here.
enum class PaletteRowPath { Best, Plain, Avx512 };

// True when this CPU can run the path and the cap admits it; Best and Plain always are.
bool PaletteRowPathSupported(PaletteRowPath path);

// Makes the rows use the path from now on (Best: the fastest supported one), until the cap
// changes. Returns 1, or 0 and changes nothing when the path is not supported.
int32_t SelectPaletteRowPath(PaletteRowPath path);

// The path in use now; never Best.
PaletteRowPath CurrentPaletteRowPath();

// "best", "plain" or "avx512".
const char* PaletteRowPathName(PaletteRowPath path);

// One palette in the forms the rows read: 0x00RRGGBB per index, and the blue, green and red
// bytes as three 256-byte planes for the vector lookup.
struct PaletteTable {
    uint32_t rgb[256];
    alignas(64) uint8_t planes[3][256];
};

// Fills table from a DIB colour table (blue, green, red, reserved per entry).
void BuildPaletteTable(const RGBQUAD* colors, PaletteTable* table);

// dst[i] = table.rgb[src[i]] for i < count. stream: store past the caches (non-temporal
// stores); only the vector path streams, and only where the destination can be brought onto
// a 64-byte boundary. The layer's internal palette_rows.h has the enlarged and mapped rows.
void PaletteRow(const PaletteTable& table, const uint8_t* src, uint32_t* dst, int32_t count,
                bool stream = false);

// Orders the streamed stores before everything after it (a store fence); called once after
// the last row that streamed, before the destination is read or shown.
void FinishStreamedRows();

}  // namespace portable
