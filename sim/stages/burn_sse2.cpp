// burn_sse2.cpp -- the burn row kernel sixteen pixels (four groups) at a time with SSE2
//
// The cooled average max(0, (l + c + r + s - 6) >> 2) is computed exactly in bytes from
// rounding averages (see Cooled). A group is kept as it is when its row below is zero and
// its flag is clear, exactly the groups the plain pass skips. The last vector of a row
// overlaps the one before it, so it is computed first, from the row as it stands, and stored
// last: the overlapped pixels get the same values from both.
#include <emmintrin.h>

#include <cstring>

#include "sim/stages/burn_kernels.h"

namespace {

constexpr int32_t VECTOR_PIXELS = 16;                // pixels per vector
constexpr int32_t BLOCK_PIXELS = 4 * VECTOR_PIXELS;  // pixels per block test

// A load kept in a register (GCC would otherwise load each input once per use). On wasm
// SIMD (the browser build) there is no x86 register constraint, nor the need.
inline __m128i Load(const uint8_t* p) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
#if defined(__i386__) || defined(__x86_64__)
    __asm__("" : "+x"(v));
#endif
    return v;
}

inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// max(0, (l + c + r + s - 6) >> 2) for sixteen pixels, exactly, in bytes. With
// u = avg(l, r) and v = avg(c, s) (averages rounded up), avg(u, v) is (sum + 2) >> 2 or one
// more; it is one more exactly when a pair sum was odd and u + v is odd. The saturating
// subtraction of 2 then gives (sum - 6) >> 2 clamped at 0.
inline __m128i Cooled(__m128i l, __m128i c, __m128i r, __m128i s) {
    const __m128i u = _mm_avg_epu8(l, r);
    const __m128i v = _mm_avg_epu8(c, s);
    const __m128i odd = _mm_or_si128(_mm_xor_si128(l, r), _mm_xor_si128(c, s));
    const __m128i over = _mm_and_si128(_mm_and_si128(odd, _mm_xor_si128(u, v)), _mm_set1_epi8(1));
    const __m128i rounded = _mm_sub_epi8(_mm_avg_epu8(u, v), over);
    return _mm_subs_epu8(rounded, _mm_set1_epi8(2));
}

// One vector's worth of a row: the new pixels and flags, computed from the row as it stands.
struct Chunk {
    __m128i pixels;
    uint32_t flags;
    bool changed;  // false: every group is kept, nothing needs to be stored
};

inline Chunk BurnChunk(const uint8_t* row, const uint8_t* below, const uint8_t* flags, int32_t x,
                       __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    uint32_t oldFlags;
    std::memcpy(&oldFlags, flags + x / 4, 4);
    const __m128i belowCold = _mm_cmpeq_epi32(c, zero);
    __m128i flagClear = _mm_cmpeq_epi8(_mm_cvtsi32_si128(static_cast<int>(oldFlags)), zero);
    flagClear = _mm_unpacklo_epi8(flagClear, flagClear);
    flagClear = _mm_unpacklo_epi16(flagClear, flagClear);
    const __m128i keep = _mm_and_si128(belowCold, flagClear);
    // Flag bytes 1 where the group below is warm: each cold lane is all ones, +1 makes it 0.
    const __m128i warm = _mm_add_epi32(belowCold, _mm_set1_epi32(1));
    const __m128i packed = _mm_packs_epi32(warm, warm);
    Chunk out;
    out.flags = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));
    const __m128i s = Load(row + x);
    if (_mm_movemask_epi8(keep) == 0xFFFF) {
        out.pixels = s;
        out.changed = false;
        return out;
    }
    const __m128i cooled = Cooled(Load(below + x - 1), c, Load(below + x + 1), s);
    out.pixels = _mm_or_si128(_mm_and_si128(keep, s), _mm_andnot_si128(keep, cooled));
    out.changed = true;
    return out;
}

inline void Commit(uint8_t* row, uint8_t* flags, int32_t x, const Chunk& chunk) {
    if (!chunk.changed) return;
    Store(row + x, chunk.pixels);
    std::memcpy(flags + x / 4, &chunk.flags, 4);
}

// The vector at x when every group below is warm: updated, flags left for the caller.
inline void BurnWarm(uint8_t* row, const uint8_t* below, int32_t x, __m128i c) {
    Store(row + x, Cooled(Load(below + x - 1), c, Load(below + x + 1), Load(row + x)));
}

// True when pixels 4 .. end-1 of the row below and flags 1 .. end/4-1 are all zero.
// Needs end - 4 >= 16.
bool RowIsCold(const uint8_t* below, const uint8_t* flags, int32_t end) {
    __m128i any = _mm_setzero_si128();
    int32_t x = 4;
    for (; x + BLOCK_PIXELS <= end; x += BLOCK_PIXELS) {
        any = _mm_or_si128(
            _mm_or_si128(Load(below + x), Load(below + x + VECTOR_PIXELS)),
            _mm_or_si128(Load(below + x + 2 * VECTOR_PIXELS), Load(below + x + 3 * VECTOR_PIXELS)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF) return false;
    }
    for (; x + VECTOR_PIXELS <= end; x += VECTOR_PIXELS) any = _mm_or_si128(any, Load(below + x));
    any = _mm_or_si128(any, Load(below + end - VECTOR_PIXELS));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF) return false;
    uint32_t f = 0, part;
    const int32_t last = end / 4 - 1;  // flags 1 .. last, at least four of them
    for (int32_t j = 1; j + 4 <= last + 1; j += 4) {
        std::memcpy(&part, flags + j, 4);
        f |= part;
    }
    std::memcpy(&part, flags + last - 3, 4);
    return (f | part) == 0;
}

}  // namespace

void BurnRowSse2(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t groups) {
    const int32_t begin = 4;
    const int32_t end = 4 * (groups - 1);  // one past the last pixel of group groups-2
    if (end - begin < VECTOR_PIXELS) {
        BurnGroupsScalar(row, below, flags, 1, groups - 2);
        return;
    }
    if (RowIsCold(below, flags, end)) return;
    const int32_t lastX = end - VECTOR_PIXELS;
    const Chunk tail = BurnChunk(row, below, flags, lastX, Load(below + lastX));
    int32_t x = begin;
    for (; x + BLOCK_PIXELS <= end; x += BLOCK_PIXELS) {
        const __m128i c0 = Load(below + x);
        const __m128i c1 = Load(below + x + VECTOR_PIXELS);
        const __m128i c2 = Load(below + x + 2 * VECTOR_PIXELS);
        const __m128i c3 = Load(below + x + 3 * VECTOR_PIXELS);
        const __m128i zero = _mm_setzero_si128();
        const __m128i anyCold =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(c0, zero), _mm_cmpeq_epi32(c1, zero)),
                         _mm_or_si128(_mm_cmpeq_epi32(c2, zero), _mm_cmpeq_epi32(c3, zero)));
        if (_mm_movemask_epi8(anyCold) == 0) {
            // All sixteen groups below are warm: all are updated and all flags become 1.
            BurnWarm(row, below, x, c0);
            BurnWarm(row, below, x + VECTOR_PIXELS, c1);
            BurnWarm(row, below, x + 2 * VECTOR_PIXELS, c2);
            BurnWarm(row, below, x + 3 * VECTOR_PIXELS, c3);
            Store(flags + x / 4, _mm_set1_epi8(1));
            continue;
        }
        Commit(row, flags, x, BurnChunk(row, below, flags, x, c0));
        Commit(row, flags, x + VECTOR_PIXELS, BurnChunk(row, below, flags, x + VECTOR_PIXELS, c1));
        Commit(row, flags, x + 2 * VECTOR_PIXELS,
               BurnChunk(row, below, flags, x + 2 * VECTOR_PIXELS, c2));
        Commit(row, flags, x + 3 * VECTOR_PIXELS,
               BurnChunk(row, below, flags, x + 3 * VECTOR_PIXELS, c3));
    }
    for (; x + VECTOR_PIXELS <= end; x += VECTOR_PIXELS) {
        Commit(row, flags, x, BurnChunk(row, below, flags, x, Load(below + x)));
    }
    if (x < end) Commit(row, flags, lastX, tail);
}
