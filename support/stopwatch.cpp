// stopwatch.cpp -- the stopwatch over QueryPerformanceCounter
#include "support/stopwatch.h"

#include <limits>

#include "platform/platform.h"

namespace {

constexpr int64_t INT64_TOP = std::numeric_limits<int64_t>::max();
constexpr uint64_t BOTTOM_MAGNITUDE = uint64_t{1} << 63;  // magnitude of INT64_MIN

uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : v; }

// floor(r * b / c) for r < c, exact even where r * b needs more than 64 bits: the product
// is built bit by bit of b as a quotient and a remainder modulo c.
uint64_t ScaledFraction(uint64_t r, uint64_t b, uint64_t c) {
    uint64_t product;
    if (!__builtin_mul_overflow(r, b, &product)) return product / c;
    uint64_t quotient = 0, remainder = 0;  // invariant: value = quotient * c + remainder
    for (int bit = 63; bit >= 0; --bit) {
        quotient <<= 1;
        const uint64_t spare = c - remainder;  // remainder < c <= 2^63: no wrap below
        if (remainder >= spare) {
            remainder -= spare;
            quotient += 1;
        } else {
            remainder <<= 1;
        }
        if ((b >> bit) & 1) {
            if (remainder >= c - r) {
                remainder -= c - r;
                quotient += 1;
            } else {
                remainder += r;
            }
        }
    }
    return quotient;
}

// a * b / c truncated toward zero, for c != 0, without overflow in the intermediate;
// a quotient beyond 64 bits saturates on its side of zero.
int64_t ScaleTicks(int64_t a, int64_t b, int64_t c) {
    const bool negative = ((a < 0) != (b < 0)) != (c < 0);
    const uint64_t ua = Magnitude(a), ub = Magnitude(b), uc = Magnitude(c);
    const uint64_t q = ua / uc, r = ua % uc;
    uint64_t whole, total;
    const uint64_t limit = negative ? BOTTOM_MAGNITUDE : static_cast<uint64_t>(INT64_TOP);
    if (__builtin_mul_overflow(q, ub, &whole) ||
        __builtin_add_overflow(whole, ScaledFraction(r, ub, uc), &total) || total > limit) {
        return negative ? std::numeric_limits<int64_t>::min() : INT64_TOP;
    }
    return negative ? static_cast<int64_t>(0 - total) : static_cast<int64_t>(total);
}

}  // namespace

Stopwatch::Stopwatch() {
    LARGE_INTEGER value;
    value.QuadPart = 0;
    QueryPerformanceFrequency(&value);
    frequency = value.QuadPart;
}

void Stopwatch::Start() {
    LARGE_INTEGER value;
    value.QuadPart = 0;
    QueryPerformanceCounter(&value);
    start = value.QuadPart;
}

int64_t Stopwatch::Elapsed(int32_t ticksPerSecond) {
    LARGE_INTEGER value;
    value.QuadPart = 0;
    QueryPerformanceCounter(&value);
    now = value.QuadPart;
    if (frequency == 0) return 0;
    int64_t d;
    if (__builtin_sub_overflow(now, start, &d)) {
        return now < start ? std::numeric_limits<int64_t>::min() : INT64_TOP;
    }
    return ScaleTicks(d, ticksPerSecond, frequency);
}
