// burn_avx512.cpp -- the burn row kernel sixty-four pixels (sixteen groups) at a time
//
// The AVX2 kernel's layout at twice the width, with AVX-512 masks doing the per-group work:
// a group is a 32-bit lane, so keeping a group, storing only the groups the pass works on
// and writing its flag are each one masked instruction. The arithmetic folds the carry
// fix-up into three-input logic operations, and the row below is loaded once, on the grid,
// its shifted copies made with byte permutations (VBMI).
#include <immintrin.h>

#include <cstdint>

#include "sim/stages/burn_kernels.h"
#include "sim/stages/burn_spark.h"

#define CINDER_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

namespace {

constexpr int32_t VECTOR_PIXELS = 64;                // pixels per vector
constexpr int32_t BLOCK_PIXELS = 4 * VECTOR_PIXELS;  // pixels per block test

// A load kept in a register (GCC would otherwise load each input once per use).
CINDER_AVX512 inline __m512i Load(const uint8_t* p) {
    __m512i v = _mm512_loadu_si512(p);
    __asm__("" : "+v"(v));
    return v;
}

// The unsigned minimum of each 32-bit lane (spelled with a full mask: GCC 12 warns about the
// undefined source of the plain intrinsic).
CINDER_AVX512 inline __m512i Min32(__m512i a, __m512i b) {
    return _mm512_mask_min_epu32(a, 0xFFFF, a, b);
}

// max(0, (l + c + r + s - 6) >> 2) for sixty-four pixels; see burn_avx2.cpp. The one-bit
// correction and the cooling by 2 are subtracted together, saturating: (over & 1) | 2.
CINDER_AVX512 inline __m512i Cooled(__m512i l, __m512i c, __m512i r, __m512i s) {
    const __m512i u = _mm512_avg_epu8(l, r);
    const __m512i v = _mm512_avg_epu8(c, s);
    const __m512i odd = _mm512_ternarylogic_epi32(l, r, _mm512_xor_si512(c, s), 0xBE);  // (l^r)|cs
    const __m512i over = _mm512_ternarylogic_epi32(odd, u, v, 0x60);                    // odd&(u^v)
    const __m512i cool = _mm512_ternarylogic_epi32(over, _mm512_set1_epi8(1), _mm512_set1_epi8(2),
                                                   0xEA);  // (over & 1) | 2
    return _mm512_subs_epu8(_mm512_avg_epu8(u, v), cool);
}

// The row below shifted by one pixel, built from the vectors beside c instead of loaded
// again: one two-source byte permutation each.
CINDER_AVX512 inline __m512i Left(__m512i prev, __m512i c) {  // pixel x-1 at x
    const __m512i from = _mm512_set_epi8(
        62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40,
        39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17,
        16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 127);
    return _mm512_permutex2var_epi8(c, from, prev);
}
CINDER_AVX512 inline __m512i Right(__m512i c, __m512i next) {  // pixel x+1 at x
    const __m512i from = _mm512_set_epi8(
        64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42,
        41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19,
        18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    return _mm512_permutex2var_epi8(c, from, next);
}

// The vector at x group by group; only the groups in `inRange` are stored and flagged.
// s is the row's own vector at x.
CINDER_AVX512 inline void BurnMixed(uint8_t* row, uint8_t* flags, int32_t x, __m512i l, __m512i c,
                                    __m512i r, __m512i s, __mmask16 inRange) {
    const __mmask16 warm = _mm512_test_epi32_mask(c, c);
    const __m128i oldFlags = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags + x / 4));
    const __mmask16 flagged = _mm_test_epi8_mask(oldFlags, oldFlags);
    const __mmask16 keep = static_cast<__mmask16>(~(warm | flagged));
    const __m512i out = _mm512_mask_mov_epi32(Cooled(l, c, r, s), keep, s);
    const __m128i newFlags = _mm_maskz_mov_epi8(warm, _mm_set1_epi8(1));
    _mm512_mask_storeu_epi32(row + x, inRange, out);
    _mm_mask_storeu_epi8(flags + x / 4, inRange, newFlags);
}

// The vector at x outside the four-vector blocks: when every group in `inRange` is warm
// below, all of them are updated and flagged without looking at the old flags.
CINDER_AVX512 inline void BurnSingle(uint8_t* row, uint8_t* flags, int32_t x, __m512i l, __m512i c,
                                     __m512i r, __m512i s, __mmask16 inRange) {
    const __mmask16 warm = _mm512_test_epi32_mask(c, c);
    if ((warm & inRange) != inRange) {
        BurnMixed(row, flags, x, l, c, r, s, inRange);
        return;
    }
    _mm512_mask_storeu_epi32(row + x, inRange, Cooled(l, c, r, s));
    _mm_mask_storeu_epi8(flags + x / 4, inRange, _mm_set1_epi8(1));
}

// The vector at x when all its groups below are warm: every group is updated. prev is the
// row below's vector before c.
CINDER_AVX512 inline void BurnWarm(uint8_t* row, const uint8_t* below, int32_t x, __m512i prev,
                                   __m512i c) {
    _mm512_storeu_si512(row + x, Cooled(Left(prev, c), c, Load(below + x + 1), Load(row + x)));
}

// True when bytes first .. last-1 of p are all zero (last - first >= 1). The loads sit on a
// 64-byte grid from p, masked at both ends, and are tested four at a time.
CINDER_AVX512 inline bool RangeIsZero(const uint8_t* p, int32_t first, int32_t last) {
    int32_t i = first / VECTOR_PIXELS * VECTOR_PIXELS;
    const int32_t lastChunk = (last - 1) / VECTOR_PIXELS * VECTOR_PIXELS;
    const __mmask64 all = ~__mmask64{0};
    const __mmask64 head = all << (first - i);
    const __mmask64 tail = all >> (VECTOR_PIXELS - 1 - (last - 1 - lastChunk));
    if (i == lastChunk) {
        const __m512i v = _mm512_maskz_loadu_epi8(head & tail, p + i);
        return _mm512_test_epi64_mask(v, v) == 0;
    }
    __m512i any = _mm512_maskz_loadu_epi8(head, p + i);
    for (i += VECTOR_PIXELS; i + 4 * VECTOR_PIXELS <= lastChunk; i += 4 * VECTOR_PIXELS) {
        any = _mm512_ternarylogic_epi64(any, Load(p + i), Load(p + i + VECTOR_PIXELS), 0xFE);
        any = _mm512_ternarylogic_epi64(any, Load(p + i + 2 * VECTOR_PIXELS),
                                        Load(p + i + 3 * VECTOR_PIXELS), 0xFE);
        if (_mm512_test_epi64_mask(any, any) != 0) return false;
    }
    for (; i < lastChunk; i += VECTOR_PIXELS) any = _mm512_or_si512(any, Load(p + i));
    any = _mm512_or_si512(any, _mm512_maskz_loadu_epi8(tail, p + lastChunk));
    return _mm512_test_epi64_mask(any, any) == 0;
}

// Bits of the groups of the vector at x that lie in 1 .. groups-2.
inline __mmask16 GroupsInRange(int32_t x, int32_t groups) {
    const int32_t first = x / 4;
    const int32_t lo = first < 1 ? 1 - first : 0;
    const int32_t hi = groups - 2 - first < 15 ? groups - 2 - first : 15;
    if (hi < lo) return 0;
    return static_cast<__mmask16>((2u << hi) - (1u << lo));
}

// One row; inlined into the sweep below, so that its constants stay in registers from row
// to row.
CINDER_AVX512 __attribute__((always_inline)) inline void BurnRow(uint8_t* row, const uint8_t* below,
                                                                 uint8_t* flags, int32_t groups) {
    if (groups < 18) {  // fewer than sixteen groups to burn: no full vector
        BurnRowAvx2(row, below, flags, groups);
        return;
    }
    const int32_t end = 4 * (groups - 1);  // one past the last pixel of group groups-2
    const __mmask16 firstGroups = GroupsInRange(0, groups);
    __m512i c = Load(below);
    // A row whose row below and flags are all zero is left as it is, flags and all. A warm
    // group in the first vector, the common case in a burning frame, settles it at once.
    if ((_mm512_test_epi32_mask(c, c) & firstGroups) == 0 && RangeIsZero(below, 4, end) &&
        RangeIsZero(flags, 1, groups - 1)) {
        return;
    }
    const int32_t lastX =
        (end - 1) / VECTOR_PIXELS * VECTOR_PIXELS;  // the vector holding the last group
    // prev is the row below at x - 64: only its last byte (pixel x - 1) is used. The pixels
    // right of each vector are loaded one byte on.
    __m512i prev = Load(below - VECTOR_PIXELS);
    BurnSingle(row, flags, 0, Left(prev, c), c, Load(below + 1), Load(row), firstGroups);
    prev = c;
    int32_t x = VECTOR_PIXELS;
    for (; x + BLOCK_PIXELS <= lastX; x += BLOCK_PIXELS) {
        const __m512i c0 = Load(below + x);
        const __m512i c1 = Load(below + x + VECTOR_PIXELS);
        const __m512i c2 = Load(below + x + 2 * VECTOR_PIXELS);
        const __m512i c3 = Load(below + x + 3 * VECTOR_PIXELS);
        // A group lane of the unsigned minimum is zero when that group is cold in any vector.
        const __m512i least = Min32(Min32(c0, c1), Min32(c2, c3));
        if (_mm512_test_epi32_mask(least, least) == 0xFFFF) {
            // All 64 groups below are warm: all are updated and all flags become 1.
            BurnWarm(row, below, x, prev, c0);
            BurnWarm(row, below, x + VECTOR_PIXELS, c0, c1);
            BurnWarm(row, below, x + 2 * VECTOR_PIXELS, c1, c2);
            BurnWarm(row, below, x + 3 * VECTOR_PIXELS, c2, c3);
            _mm512_storeu_si512(flags + x / 4, _mm512_set1_epi8(1));
        } else {
            const __m512i f = Load(flags + x / 4);
            const __m512i any =
                _mm512_ternarylogic_epi64(_mm512_ternarylogic_epi64(c0, c1, c2, 0xFE), c3, f, 0xFE);
            if (_mm512_test_epi64_mask(any, any) != 0) {  // else cold, flags clear: unchanged
                BurnMixed(row, flags, x, Left(prev, c0), c0, Load(below + x + 1), Load(row + x),
                          0xFFFF);
                BurnMixed(row, flags, x + VECTOR_PIXELS, Left(c0, c1), c1,
                          Load(below + x + VECTOR_PIXELS + 1), Load(row + x + VECTOR_PIXELS),
                          0xFFFF);
                BurnMixed(row, flags, x + 2 * VECTOR_PIXELS, Left(c1, c2), c2,
                          Load(below + x + 2 * VECTOR_PIXELS + 1),
                          Load(row + x + 2 * VECTOR_PIXELS), 0xFFFF);
                BurnMixed(row, flags, x + 3 * VECTOR_PIXELS, Left(c2, c3), c3,
                          Load(below + x + 3 * VECTOR_PIXELS + 1),
                          Load(row + x + 3 * VECTOR_PIXELS), 0xFFFF);
            }
        }
        prev = c3;
    }
    for (; x < lastX; x += VECTOR_PIXELS) {
        c = Load(below + x);
        BurnSingle(row, flags, x, Left(prev, c), c, Load(below + x + 1), Load(row + x), 0xFFFF);
        prev = c;
    }
    // The last vector reads only up to pixel `end` of the row below (the right neighbour of
    // the last group) and up to the last group of the row: the bytes past them belong to the
    // next rows, which another band may be rewriting. The lanes left out are zero and
    // belong to groups that are neither stored nor flagged.
    const __mmask64 inRow = ~__mmask64{0} >> (VECTOR_PIXELS - (end - lastX));
    c = _mm512_maskz_loadu_epi8(inRow, below + lastX);
    BurnSingle(row, flags, lastX, Left(prev, c), c,
               _mm512_maskz_loadu_epi8(inRow, below + lastX + 1),
               _mm512_maskz_loadu_epi8(inRow, row + lastX), GroupsInRange(lastX, groups));
}

}  // namespace

CINDER_AVX512 void BurnRowAvx512(uint8_t* row, const uint8_t* below, uint8_t* flags,
                                 int32_t groups) {
    BurnRow(row, below, flags, groups);
}

CINDER_AVX512 void BurnSweepAvx512(const BurnSweep& s, uint8_t* flags) {
    int32_t column = FirstSparkColumn(s);
    for (int32_t y = 2; y <= s.lastRow; ++y) {
        uint8_t* const row = s.bits + y * s.pitch;
        SparkBeforeRow(s, row, y, column);
        BurnRow(row, row + s.pitch, flags, s.groups);
    }
}
