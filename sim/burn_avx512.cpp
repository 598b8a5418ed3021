// burn_avx512.cpp -- the burn row kernel sixty-four pixels (sixteen groups) at a time
//
// The AVX2 kernel's layout at twice the width, with AVX-512 masks doing the per-group work:
// a group is a 32-bit lane, so keeping a group, storing only the groups the pass works on
// and writing its flag are each one masked instruction. The arithmetic folds the carry
// fix-up into three-input logic operations, and the row below is loaded once, on the grid,
// its shifted copies made with byte permutations (VBMI).
#include <immintrin.h>

#include <cstdint>

#include "sim/burn_rows.h"

#define CINDER_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

namespace {

constexpr int32_t kChunk = 64;          // pixels per vector
constexpr int32_t kBlock = 2 * kChunk;  // pixels per block test

// A load kept in a register (GCC would otherwise load each input once per use).
CINDER_AVX512 inline __m512i Load(const uint8_t* p) {
    __m512i v = _mm512_loadu_si512(p);
    __asm__("" : "+v"(v));
    return v;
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
    const __m512i from = _mm512_set_epi8(62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47,
                                         46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31,
                                         30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                         14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 127);
    return _mm512_permutex2var_epi8(c, from, prev);
}
CINDER_AVX512 inline __m512i Right(__m512i c, __m512i next) {  // pixel x+1 at x
    const __m512i from = _mm512_set_epi8(64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49,
                                         48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33,
                                         32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17,
                                         16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    return _mm512_permutex2var_epi8(c, from, next);
}

// The vector at x group by group; only the groups in `inRange` are stored and flagged.
CINDER_AVX512 inline void BurnMixed(uint8_t* row, uint8_t* flags, int32_t x, __m512i l, __m512i c,
                                    __m512i r, __mmask16 inRange) {
    const __mmask16 warm = _mm512_test_epi32_mask(c, c);
    const __m128i oldFlags = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags + x / 4));
    const __mmask16 flagged = _mm_test_epi8_mask(oldFlags, oldFlags);
    const __mmask16 keep = static_cast<__mmask16>(~(warm | flagged));
    const __m512i s = Load(row + x);
    const __m512i out = _mm512_mask_mov_epi32(Cooled(l, c, r, s), keep, s);
    const __m128i newFlags = _mm_maskz_mov_epi8(warm, _mm_set1_epi8(1));
    _mm512_mask_storeu_epi32(row + x, inRange, out);
    _mm_mask_storeu_epi8(flags + x / 4, inRange, newFlags);
}

// The vector at x when all its groups below are warm: every group is updated.
CINDER_AVX512 inline void BurnWarm(uint8_t* row, int32_t x, __m512i l, __m512i c, __m512i r) {
    _mm512_storeu_si512(row + x, Cooled(l, c, r, Load(row + x)));
}

// True when bytes first .. last-1 of p are all zero (last - first >= 1). The loads sit on a
// 64-byte grid from p, masked at both ends, and are tested four at a time.
CINDER_AVX512 inline bool RangeIsZero(const uint8_t* p, int32_t first, int32_t last) {
    int32_t i = first / kChunk * kChunk;
    const int32_t lastChunk = (last - 1) / kChunk * kChunk;
    const __mmask64 all = ~__mmask64{0};
    const __mmask64 head = all << (first - i);
    const __mmask64 tail = all >> (kChunk - 1 - (last - 1 - lastChunk));
    if (i == lastChunk) {
        const __m512i v = _mm512_maskz_loadu_epi8(head & tail, p + i);
        return _mm512_test_epi64_mask(v, v) == 0;
    }
    __m512i any = _mm512_maskz_loadu_epi8(head, p + i);
    for (i += kChunk; i + 4 * kChunk <= lastChunk; i += 4 * kChunk) {
        any = _mm512_ternarylogic_epi64(any, Load(p + i), Load(p + i + kChunk), 0xFE);
        any = _mm512_ternarylogic_epi64(any, Load(p + i + 2 * kChunk), Load(p + i + 3 * kChunk), 0xFE);
        if (_mm512_test_epi64_mask(any, any) != 0) return false;
    }
    for (; i < lastChunk; i += kChunk) any = _mm512_or_si512(any, Load(p + i));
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

}  // namespace

CINDER_AVX512 void BurnRowAvx512(uint8_t* row, const uint8_t* below, uint8_t* flags,
                                 int32_t groups) {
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
    const int32_t lastX = (end - 1) / kChunk * kChunk;  // the vector holding the last group
    // prev, c and next are the row below at x - 64, x and x + 64. Only the last byte of the
    // first prev matters (pixel -1: the end of the row above) and only the first byte of the
    // last next, which is all that is loaded of it.
    __m512i prev = Load(below - kChunk);
    __m512i next = Load(below + kChunk);
    BurnMixed(row, flags, 0, Left(prev, c), c, Right(c, next), firstGroups);
    prev = c;
    c = next;
    int32_t x = kChunk;
    for (; x + kBlock <= lastX; x += kBlock) {
        const __m512i c1 = Load(below + x + kChunk);
        next = Load(below + x + 2 * kChunk);
        const __m512i l0 = Left(prev, c), r0 = Right(c, c1);
        const __m512i l1 = Left(c, c1), r1 = Right(c1, next);
        const __mmask16 warm0 = _mm512_test_epi32_mask(c, c);
        const __mmask16 warm1 = _mm512_test_epi32_mask(c1, c1);
        if ((warm0 & warm1) == 0xFFFF) {
            // All 32 groups below are warm: all are updated and all flags become 1.
            BurnWarm(row, x, l0, c, r0);
            BurnWarm(row, x + kChunk, l1, c1, r1);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(flags + x / 4), _mm256_set1_epi8(1));
        } else {
            const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(flags + x / 4));
            if ((warm0 | warm1) != 0 || !_mm256_testz_si256(f, f)) {  // else cold, flags clear
                BurnMixed(row, flags, x, l0, c, r0, 0xFFFF);
                BurnMixed(row, flags, x + kChunk, l1, c1, r1, 0xFFFF);
            }
        }
        prev = c1;
        c = next;
    }
    for (; x < lastX; x += kChunk) {
        next = Load(below + x + kChunk);
        BurnMixed(row, flags, x, Left(prev, c), c, Right(c, next), 0xFFFF);
        prev = c;
        c = next;
    }
    next = _mm512_maskz_loadu_epi8(1, below + lastX + kChunk);
    BurnMixed(row, flags, lastX, Left(prev, c), c, Right(c, next), GroupsInRange(lastX, groups));
}
