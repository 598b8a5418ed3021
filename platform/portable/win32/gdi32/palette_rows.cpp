// palette_rows.cpp -- palette lookups of 8-bit rows: plain loops and AVX-512 byte permutations
//
// The vector path splits the palette into blue, green and red planes of 256 bytes, four
// registers each, and looks up 64 pixels per plane with two-table byte permutations; the
// planes are then interleaved into 0x00RRGGBB words. The input is reordered first so that
// the in-lane interleave leaves the pixels in order. Large blits stream their stores past
// the caches.
#include "platform/portable/win32/gdi32/palette_rows.h"
#include "platform/portable/win32/gdi32/gdi32_internal.h"
#include "platform/portable/win32/layer.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/cpu_cap.h"

#define CINDER_VBMI __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

namespace portable {

namespace {

bool VectorsAllowed() { return CpuAllows(CpuLevel::Avx512); }

PaletteRowPath BestPath() {
    return VectorsAllowed() ? PaletteRowPath::Avx512 : PaletteRowPath::Plain;
}

// The path the rows run, chosen again when the cap has changed since.
constinit KernelChoice<PaletteRowPath> rowChoice(BestPath);

#if CINDER_X86_KERNELS  // the AVX-512 rows; the browser build has the plain ones only

bool UseVectors() { return rowChoice.Current() == PaletteRowPath::Avx512; }

// (The masked forms of the permutations below, with every lane set, keep GCC from warning
// about the undefined pass-through operand of the plain forms.)

// 64 pixels looked up and interleaved: out[0..3] hold pixels 0-15, 16-31, 32-47, 48-63.
struct Looked {
    __m512i out[4];
};

class VectorPalette {
public:
    CINDER_VBMI explicit VectorPalette(const PaletteTable& table) {
        for (int32_t p = 0; p < 3; ++p)
            for (int32_t q = 0; q < 4; ++q)
                plane_[p][q] = _mm512_load_si512(table.planes[p] + 64 * q);
        // Byte 4k + m of lane L takes pixel 16k + 4L + m: after the in-lane unpacks, lane L of
        // output k then holds pixels 16k + 4L .. 16k + 4L + 3.
        alignas(64) uint8_t order[64];
        for (int32_t lane = 0; lane < 4; ++lane)
            for (int32_t k = 0; k < 4; ++k)
                for (int32_t m = 0; m < 4; ++m)
                    order[16 * lane + 4 * k + m] = static_cast<uint8_t>(16 * k + 4 * lane + m);
        order_ = _mm512_load_si512(order);
    }

    CINDER_VBMI Looked Lookup(const uint8_t* src) const {
        return Interleaved(_mm512_loadu_si512(src));
    }

    // The first n (< 64) pixels only, reading no byte past them; the rest are index 0.
    CINDER_VBMI Looked LookupFirst(const uint8_t* src, int32_t n) const {
        return Interleaved(_mm512_maskz_loadu_epi8((__mmask64{1} << n) - 1, src));
    }

private:
    CINDER_VBMI Looked Interleaved(__m512i indices) const {
        const __m512i v = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order_, indices);
        const __mmask64 high = _mm512_movepi8_mask(v);
        const __m512i b = Plane(0, v, high), g = Plane(1, v, high), r = Plane(2, v, high);
        const __m512i zero = _mm512_setzero_si512();
        const __m512i bgLow = _mm512_unpacklo_epi8(b, g), bgHigh = _mm512_unpackhi_epi8(b, g);
        const __m512i rLow = _mm512_unpacklo_epi8(r, zero), rHigh = _mm512_unpackhi_epi8(r, zero);
        return Looked{{_mm512_unpacklo_epi16(bgLow, rLow), _mm512_unpackhi_epi16(bgLow, rLow),
                       _mm512_unpacklo_epi16(bgHigh, rHigh), _mm512_unpackhi_epi16(bgHigh, rHigh)}};
    }

    // Entries 0..127 from the first two registers, 128..255 from the last two.
    CINDER_VBMI __m512i Plane(int32_t p, __m512i v, __mmask64 high) const {
        return _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(plane_[p][0], v, plane_[p][1]),
                                      _mm512_permutex2var_epi8(plane_[p][2], v, plane_[p][3]));
    }

    __m512i plane_[3][4];
    __m512i order_;
};

// Pixels of pixelBytes each before dst reaches a 64-byte boundary.
inline int32_t PixelsToLine(const void* dst, int32_t pixelBytes) {
    const auto offset = static_cast<int32_t>(reinterpret_cast<uintptr_t>(dst) & 63);
    return offset == 0 ? 0 : (64 - offset) / pixelBytes;
}

inline bool AlignedTo(const void* p, uintptr_t bytes) {
    return (reinterpret_cast<uintptr_t>(p) & (bytes - 1)) == 0;
}

// The first n pixels of v at p: a whole vector (streamed past the caches when STREAMED, which
// needs p on a 64-byte boundary), the first n words (n < 16) with an ordinary masked store,
// or nothing.
template <bool STREAMED>
CINDER_VBMI inline void StoreFirst(uint32_t* p, __m512i v, int32_t n) {
    if (n >= 16) {
        if constexpr (STREAMED) {
            _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v);
        } else {
            _mm512_storeu_si512(p, v);
        }
    } else if (n > 0) {
        _mm512_mask_storeu_epi32(p, static_cast<__mmask16>((1u << n) - 1), v);
    }
}

// The first n (<= 64) of 64 looked-up pixels at dst.
template <bool STREAMED>
CINDER_VBMI inline void StorePixels(uint32_t* dst, const Looked& px, int32_t n) {
    for (int32_t k = 0; k < 4; ++k) StoreFirst<STREAMED>(dst + 16 * k, px.out[k], n - 16 * k);
}

// The first n (<= 64) of 64 looked-up pixels, each twice, at dst and at second when not null.
template <bool STREAMED>
CINDER_VBMI inline void StorePixelsTwice(uint32_t* dst, uint32_t* second, const Looked& px,
                                         int32_t n) {
    const __m512i firstHalf = _mm512_set_epi32(7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0);
    const __m512i secondHalf =
        _mm512_set_epi32(15, 15, 14, 14, 13, 13, 12, 12, 11, 11, 10, 10, 9, 9, 8, 8);
    for (int32_t k = 0; k < 4 && 16 * k < n; ++k) {
        const __m512i a = _mm512_maskz_permutexvar_epi32(0xFFFF, firstHalf, px.out[k]);
        const __m512i b = _mm512_maskz_permutexvar_epi32(0xFFFF, secondHalf, px.out[k]);
        const int32_t left = 2 * (n - 16 * k);  // destination pixels from dst + 32k on
        StoreFirst<STREAMED>(dst + 32 * k, a, left);
        StoreFirst<STREAMED>(dst + 32 * k + 16, b, left - 16);
        if (second != nullptr) {
            StoreFirst<STREAMED>(second + 32 * k, a, left);
            StoreFirst<STREAMED>(second + 32 * k + 16, b, left - 16);
        }
    }
}

// Streaming: the pixels before the first 64-byte boundary with masked ordinary stores, then
// every whole vector on a boundary; the last part vector of a row is masked too.
template <bool STREAMED>
CINDER_VBMI void RowVector(const PaletteTable& table, const uint8_t* src, uint32_t* dst,
                           int32_t count) {
    const VectorPalette palette(table);
    int32_t i = 0;
    if constexpr (STREAMED) {
        i = std::min(count, PixelsToLine(dst, 4));
        if (i > 0) StorePixels<false>(dst, palette.LookupFirst(src, i), i);
    }
    for (; i + 64 <= count; i += 64) StorePixels<STREAMED>(dst + i, palette.Lookup(src + i), 64);
    if (i < count)
        StorePixels<STREAMED>(dst + i, palette.LookupFirst(src + i, count - i), count - i);
}

// Streaming needs dst 8-byte aligned (a source pixel is 8 destination bytes) and second on
// the same offset within a 64-byte line.
template <bool STREAMED>
CINDER_VBMI void RowDoubledVector(const PaletteTable& table, const uint8_t* src, uint32_t* dst,
                                  uint32_t* second, int32_t count) {
    const VectorPalette palette(table);
    const auto at = [second](int32_t i) { return second != nullptr ? second + 2 * i : nullptr; };
    int32_t i = 0;
    if constexpr (STREAMED) {
        i = std::min(count, PixelsToLine(dst, 8));
        if (i > 0) StorePixelsTwice<false>(dst, second, palette.LookupFirst(src, i), i);
    }
    for (; i + 64 <= count; i += 64)
        StorePixelsTwice<STREAMED>(dst + 2 * i, at(i), palette.Lookup(src + i), 64);
    if (i < count)
        StorePixelsTwice<STREAMED>(dst + 2 * i, at(i), palette.LookupFirst(src + i, count - i),
                                   count - i);
}

// Eight pixels per step, two colours per 64-bit store.
#endif  // CINDER_X86_KERNELS

void RowPlain(const PaletteTable& table, const uint8_t* src, uint32_t* dst, int32_t count) {
    const uint32_t* const rgb = table.rgb;
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t w;
        std::memcpy(&w, src + i, 8);
        for (int32_t k = 0; k < 4; ++k, w >>= 16) {
            const uint64_t two = rgb[w & 255] | (uint64_t{rgb[(w >> 8) & 255]} << 32);
            std::memcpy(dst + i + 2 * k, &two, 8);
        }
    }
    for (; i < count; ++i) dst[i] = rgb[src[i]];
}

}  // namespace

void BuildPaletteTable(const RGBQUAD* colors, PaletteTable* table) {
    for (int32_t i = 0; i < 256; ++i) {
        const RGBQUAD& c = colors[i];
        table->rgb[i] = (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
        table->planes[0][i] = c.rgbBlue;
        table->planes[1][i] = c.rgbGreen;
        table->planes[2][i] = c.rgbRed;
    }
}

void BuildPalette(const RGBQUAD* colors, BuiltPalette* built) {
    BuildPaletteTable(colors, &built->table);
    built->serial = ++Layer().paletteBuilds;
}

void BuildPalette(const PALETTEENTRY* entries, BuiltPalette* built) {
    RGBQUAD colors[256];
    for (int32_t i = 0; i < 256; ++i)
        colors[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    BuildPalette(colors, built);
}

const BuiltPalette& BlackPalette() {
    static const BuiltPalette black;
    return black;
}

void PaletteRow(const PaletteTable& table, const uint8_t* src, uint32_t* dst, int32_t count,
                [[maybe_unused]] bool stream) {
#if CINDER_X86_KERNELS
    if (UseVectors()) {
        if (stream && AlignedTo(dst, 4)) {
            RowVector<true>(table, src, dst, count);
        } else {
            RowVector<false>(table, src, dst, count);
        }
        return;
    }
#endif
    RowPlain(table, src, dst, count);
}

void PaletteRowDoubled(const PaletteTable& table, const uint8_t* src, uint32_t* dst,
                       uint32_t* second, int32_t count, [[maybe_unused]] bool stream) {
#if CINDER_X86_KERNELS
    if (UseVectors()) {
        const bool lined =
            AlignedTo(dst, 8) &&
            (second == nullptr ||
             ((reinterpret_cast<uintptr_t>(second) - reinterpret_cast<uintptr_t>(dst)) & 63) == 0);
        if (stream && lined) {
            RowDoubledVector<true>(table, src, dst, second, count);
        } else {
            RowDoubledVector<false>(table, src, dst, second, count);
        }
        return;
    }
#endif
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t c = table.rgb[src[i]];
        dst[2 * i] = dst[2 * i + 1] = c;
    }
    if (second != nullptr) std::memcpy(second, dst, 8 * static_cast<size_t>(count));
}

void PaletteRowMapped(const PaletteTable& table, const uint8_t* src, const int32_t* columns,
                      uint32_t* dst, int32_t count) {
    for (int32_t i = 0; i < count; ++i) dst[i] = table.rgb[src[columns[i]]];
}

void FinishStreamedRows() { _mm_sfence(); }

void BlitNearest(const NearestBlit& blit, const uint32_t* colours, uint32_t* image,
                 int32_t imageWidth, int32_t imageHeight) {
    const int32_t left = std::max(blit.x, 0), right = std::min(blit.x + blit.width, imageWidth);
    const int32_t top = std::max(blit.y, 0), bottom = std::min(blit.y + blit.height, imageHeight);
    if (left >= right || top >= bottom) return;
    const int32_t count = right - left;
    const bool scaled = blit.width != blit.sourceWidth;
    std::vector<int32_t>& columns = Layer().scaledColumns;
    if (scaled) {
        if (columns.size() < static_cast<size_t>(count)) columns.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            columns[i] =
                blit.sourceX + NearestSource(left - blit.x + i, blit.width, blit.sourceWidth);
    }
    for (int32_t ty = top; ty < bottom; ++ty) {
        const int32_t sy =
            blit.sourceY + NearestSource(ty - blit.y, blit.height, blit.sourceHeight);
        const uint8_t* const row = blit.bits + static_cast<ptrdiff_t>(sy) * blit.pitch;
        uint32_t* const out = image + static_cast<size_t>(ty) * imageWidth + left;
        if (scaled) {
            for (int32_t i = 0; i < count; ++i) out[i] = colours[row[columns[i]]];
        } else {
            const uint8_t* const run = row + blit.sourceX + (left - blit.x);
            for (int32_t i = 0; i < count; ++i) out[i] = colours[run[i]];
        }
    }
}

bool PaletteRowPathSupported(PaletteRowPath path) {
    return path != PaletteRowPath::Avx512 || VectorsAllowed();
}

int32_t SelectPaletteRowPath(PaletteRowPath path) {
    if (!PaletteRowPathSupported(path)) return 0;
    rowChoice.Select(path);
    return 1;
}

PaletteRowPath CurrentPaletteRowPath() { return rowChoice.Current(); }

const char* PaletteRowPathName(PaletteRowPath path) {
    switch (path) {
    case PaletteRowPath::Best: return "best";
    case PaletteRowPath::Plain: return "plain";
    case PaletteRowPath::Avx512: return "avx512";
    }
    return "unknown";
}

}  // namespace portable
