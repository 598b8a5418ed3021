// burn_avx2.cpp -- the burn row kernel thirty-two pixels (eight groups) at a time with AVX2
//
// Same arithmetic as the SSE2 kernel, twice as wide. The vectors sit on a grid from the
// row's first pixel, so on a 32-byte aligned row every load of the row and every store is
// aligned; the first and last vectors store only the groups the pass works on. A row whose
// row below and flags are all zero is left after one scan; blocks of 128 pixels are tested
// whole, so a block whose groups below are all warm skips the per-group bookkeeping.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "sim/stages/burn_kernels.h"

#define CINDER_AVX2 __attribute__((target("avx2")))

namespace {

constexpr int32_t VECTOR_PIXELS = 32;                // pixels per vector
constexpr int32_t BLOCK_PIXELS = 4 * VECTOR_PIXELS;  // pixels per block test

// For each 8-bit mask of warm groups, the eight flag bytes (0 or 1) it stands for.
struct FlagBytes {
    uint64_t bytes[256];
    constexpr FlagBytes() : bytes() {
        for (int32_t m = 0; m < 256; ++m) {
            uint64_t v = 0;
            for (int32_t g = 0; g < 8; ++g) {
                if (m & (1 << g)) v |= uint64_t{1} << (8 * g);
            }
            bytes[m] = v;
        }
    }
};
constexpr FlagBytes FLAG_BYTES;

// A load kept in a register: left alone, GCC folds each use into its own memory operand
// and loads every input twice, which makes the loop load-bound.
CINDER_AVX2 inline __m256i Load(const uint8_t* p) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __asm__("" : "+x"(v));
    return v;
}

CINDER_AVX2 inline void Store(uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// All ones in 32-bit lane g where bit g of `groups` is set.
CINDER_AVX2 inline __m256i LaneMask(int32_t groups) {
    const __m256i lanes = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(groups), lanes), lanes);
}

// The 32-bit lanes of p where `lanes` is set, zero elsewhere; the others are not read.
CINDER_AVX2 inline __m256i MaskedLoad(const uint8_t* p, __m256i lanes) {
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), lanes);
}

// max(0, (l + c + r + s - 6) >> 2) for thirty-two pixels, exactly, in bytes. With
// u = avg(l, r) and v = avg(c, s) (averages rounded up), avg(u, v) is (sum + 2) >> 2 or one
// more; it is one more exactly when a pair sum was odd and u + v is odd. The saturating
// subtraction of 2 then gives (sum - 6) >> 2 clamped at 0.
CINDER_AVX2 inline __m256i Cooled(__m256i l, __m256i c, __m256i r, __m256i s) {
    const __m256i u = _mm256_avg_epu8(l, r);
    const __m256i v = _mm256_avg_epu8(c, s);
    const __m256i odd = _mm256_or_si256(_mm256_xor_si256(l, r), _mm256_xor_si256(c, s));
    const __m256i over =
        _mm256_and_si256(_mm256_and_si256(odd, _mm256_xor_si256(u, v)), _mm256_set1_epi8(1));
    const __m256i rounded = _mm256_sub_epi8(_mm256_avg_epu8(u, v), over);
    return _mm256_subs_epu8(rounded, _mm256_set1_epi8(2));
}

// The vector at x when every group of its row below is warm: every group is updated.
CINDER_AVX2 inline void BurnWarm(uint8_t* row, const uint8_t* below, int32_t x, __m256i c) {
    Store(row + x, Cooled(Load(below + x - 1), c, Load(below + x + 1), Load(row + x)));
}

// The vector at x group by group: a group is updated when its row below is warm or its flag
// is set, and its flag becomes whether its row below is warm. `inRange` has bit g set for the
// groups of this vector the pass works on; the others are neither stored nor flagged. l, c
// and r are the row below at x - 1, x and x + 1, s the row itself at x.
CINDER_AVX2 inline void BurnGroups(uint8_t* row, uint8_t* flags, int32_t x, __m256i l, __m256i c,
                                   __m256i r, __m256i s, int32_t inRange) {
    const __m256i belowCold = _mm256_cmpeq_epi32(c, _mm256_setzero_si256());
    const __m128i oldFlags = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(flags + x / 4));
    const __m256i flagClear = _mm256_cvtepi8_epi32(_mm_cmpeq_epi8(oldFlags, _mm_setzero_si128()));
    const __m256i keep = _mm256_and_si256(belowCold, flagClear);
    const __m256i out = _mm256_blendv_epi8(Cooled(l, c, r, s), s, keep);
    const int32_t warm = _mm256_movemask_ps(_mm256_castsi256_ps(belowCold)) ^ 0xFF;
    uint64_t newFlags = FLAG_BYTES.bytes[warm];
    if (inRange == 0xFF) {
        Store(row + x, out);
    } else {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(row + x), LaneMask(inRange), out);
        uint64_t before;
        std::memcpy(&before, flags + x / 4, 8);
        const uint64_t take = FLAG_BYTES.bytes[inRange] * 0xFF;
        newFlags = (newFlags & take) | (before & ~take);
    }
    std::memcpy(flags + x / 4, &newFlags, 8);
}

CINDER_AVX2 inline void BurnMixed(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t x,
                                  __m256i c, int32_t inRange) {
    BurnGroups(row, flags, x, Load(below + x - 1), c, Load(below + x + 1), Load(row + x), inRange);
}

// The last vector of a row: every load is masked to the groups in `inRange`, so that it
// reads nothing past pixel `end` of the row below (the right neighbour of the last group)
// or past the last group of the row: those bytes belong to the next rows, which another
// band may be rewriting. The lanes left out are zero and are neither stored nor flagged.
CINDER_AVX2 inline void BurnLast(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t x,
                                 int32_t inRange) {
    const __m256i lanes = LaneMask(inRange);
    BurnGroups(row, flags, x, MaskedLoad(below + x - 1, lanes), MaskedLoad(below + x, lanes),
               MaskedLoad(below + x + 1, lanes), MaskedLoad(row + x, lanes), inRange);
}

// True when groups 1 .. groups-2 of the row below are all zero and their flags all clear:
// the plain pass then leaves the row and its flags as they are. Needs groups >= 10.
CINDER_AVX2 inline bool RowIsCold(const uint8_t* below, const uint8_t* flags, int32_t groups) {
    const int32_t end = 4 * (groups - 1);
    __m256i any = _mm256_setzero_si256();
    int32_t x = 4;
    for (; x + BLOCK_PIXELS <= end; x += BLOCK_PIXELS) {
        any = _mm256_or_si256(_mm256_or_si256(Load(below + x), Load(below + x + VECTOR_PIXELS)),
                              _mm256_or_si256(Load(below + x + 2 * VECTOR_PIXELS),
                                              Load(below + x + 3 * VECTOR_PIXELS)));
        if (!_mm256_testz_si256(any, any)) return false;
    }
    for (; x + VECTOR_PIXELS <= end; x += VECTOR_PIXELS)
        any = _mm256_or_si256(any, Load(below + x));
    any = _mm256_or_si256(any, Load(below + end - VECTOR_PIXELS));
    // Flags 1 .. groups-2, in 32- or 8-byte steps, the last step ending on the last flag.
    const int32_t count = groups - 2;
    if (count >= VECTOR_PIXELS) {
        for (int32_t j = 1; j + VECTOR_PIXELS <= count + 1; j += VECTOR_PIXELS) {
            any = _mm256_or_si256(any, Load(flags + j));
        }
        any = _mm256_or_si256(any, Load(flags + count + 1 - VECTOR_PIXELS));
    } else {
        uint64_t f = 0, part;
        for (int32_t j = 1; j + 8 <= count + 1; j += 8) {
            std::memcpy(&part, flags + j, 8);
            f |= part;
        }
        std::memcpy(&part, flags + count + 1 - 8, 8);
        if ((f | part) != 0) return false;
    }
    return _mm256_testz_si256(any, any);
}

// Bits of the groups of the vector at x that lie in 1 .. groups-2.
inline int32_t GroupsInRange(int32_t x, int32_t groups) {
    int32_t bits = 0;
    for (int32_t g = 0; g < 8; ++g) {
        const int32_t j = x / 4 + g;
        if (j >= 1 && j <= groups - 2) bits |= 1 << g;
    }
    return bits;
}

}  // namespace

CINDER_AVX2 void BurnRowAvx2(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t groups) {
    if (groups < 10) {  // fewer than eight groups to burn: no full vector
        BurnRowSse2(row, below, flags, groups);
        return;
    }
    if (RowIsCold(below, flags, groups)) return;
    const int32_t end = 4 * (groups - 1);  // one past the last pixel of group groups-2
    const int32_t lastX =
        (end - 1) / VECTOR_PIXELS * VECTOR_PIXELS;  // the vector holding the last group
    // The first vector holds group 0, which the pass never touches.
    BurnMixed(row, below, flags, 0, Load(below), GroupsInRange(0, groups));
    int32_t x = VECTOR_PIXELS;
    for (; x + BLOCK_PIXELS <= lastX; x += BLOCK_PIXELS) {
        const __m256i c0 = Load(below + x);
        const __m256i c1 = Load(below + x + VECTOR_PIXELS);
        const __m256i c2 = Load(below + x + 2 * VECTOR_PIXELS);
        const __m256i c3 = Load(below + x + 3 * VECTOR_PIXELS);
        const __m256i zero = _mm256_setzero_si256();
        const __m256i anyCold = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi32(c0, zero), _mm256_cmpeq_epi32(c1, zero)),
            _mm256_or_si256(_mm256_cmpeq_epi32(c2, zero), _mm256_cmpeq_epi32(c3, zero)));
        if (_mm256_testz_si256(anyCold, anyCold)) {
            // All 32 groups below are warm: all are updated and all flags become 1.
            BurnWarm(row, below, x, c0);
            BurnWarm(row, below, x + VECTOR_PIXELS, c1);
            BurnWarm(row, below, x + 2 * VECTOR_PIXELS, c2);
            BurnWarm(row, below, x + 3 * VECTOR_PIXELS, c3);
            Store(flags + x / 4, _mm256_set1_epi8(1));
            continue;
        }
        const __m256i any = _mm256_or_si256(
            _mm256_or_si256(_mm256_or_si256(c0, c1), Load(flags + x / 4)), _mm256_or_si256(c2, c3));
        if (_mm256_testz_si256(any, any)) continue;  // all cold with clear flags: unchanged
        BurnMixed(row, below, flags, x, c0, 0xFF);
        BurnMixed(row, below, flags, x + VECTOR_PIXELS, c1, 0xFF);
        BurnMixed(row, below, flags, x + 2 * VECTOR_PIXELS, c2, 0xFF);
        BurnMixed(row, below, flags, x + 3 * VECTOR_PIXELS, c3, 0xFF);
    }
    for (; x < lastX; x += VECTOR_PIXELS) BurnMixed(row, below, flags, x, Load(below + x), 0xFF);
    BurnLast(row, below, flags, lastX, GroupsInRange(lastX, groups));  // lastX >= 32: groups >= 10
}
