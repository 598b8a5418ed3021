// stopwatch_test.cpp -- counter arithmetic of the stopwatch, without waiting
#include <gtest/gtest.h>

#include <limits>

#include "platform/platform.h"
#include "support/stopwatch.h"

namespace {

constexpr int64_t TOP = std::numeric_limits<int64_t>::max();
constexpr int64_t BOTTOM = std::numeric_limits<int64_t>::min();

int64_t Counter() {
    LARGE_INTEGER v;
    QueryPerformanceCounter(&v);
    return v.QuadPart;
}

uint64_t Magnitude(int64_t v) {
    return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// What Elapsed should have returned for the `now` it read: the product in 128 bits from
// 32-bit limbs, then a bit-by-bit long division (no 128-bit type on 32-bit targets).
int64_t Expected(const Stopwatch& sw, int32_t ticks) {
    const int64_t d = sw.now - sw.start;  // the callers keep this within 64 bits
    const bool negative = ((d < 0) != (ticks < 0)) != (sw.frequency < 0);
    const uint64_t a = Magnitude(d), b = Magnitude(ticks), c = Magnitude(sw.frequency);
    const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;  // b < 2^32
    const uint64_t low = a0 * b, mid = a1 * b + (low >> 32);
    const uint64_t hi = mid >> 32, lo = (mid << 32) | (low & 0xFFFFFFFFu);
    uint64_t qhi = 0, qlo = 0, rem = 0;
    for (int bit = 127; bit >= 0; --bit) {
        const uint64_t next = bit >= 64 ? (hi >> (bit - 64)) & 1 : (lo >> bit) & 1;
        const bool carry = rem >> 63;
        rem = (rem << 1) | next;
        qhi = (qhi << 1) | (qlo >> 63);
        qlo <<= 1;
        if (carry || rem >= c) {
            rem -= c;
            qlo |= 1;
        }
    }
    const uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(TOP);
    if (qhi != 0 || qlo > limit) return negative ? BOTTOM : TOP;
    return negative ? static_cast<int64_t>(0 - qlo) : static_cast<int64_t>(qlo);
}

TEST(Stopwatch, ReadsTheCounterFrequency) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    Stopwatch sw;
    EXPECT_EQ(sw.frequency, f.QuadPart);
    EXPECT_EQ(frameTimer.frequency, f.QuadPart);
    EXPECT_GT(sw.frequency, 0);
}

TEST(Stopwatch, ElapsedMeasuresFromStartWithoutRestarting) {
    Stopwatch sw;
    sw.Start();
    const int64_t started = sw.start;
    EXPECT_GE(sw.Elapsed(10000), 0);
    // An interval of 1.5 ms or a little more: the start is put back by that much.
    sw.start = Counter() - sw.frequency * 15 / 10000;
    const int64_t first = sw.Elapsed(1000);
    EXPECT_EQ(first, Expected(sw, 1000));
    EXPECT_GE(first, 1);
    const int64_t second = sw.Elapsed(10000);
    EXPECT_EQ(second, Expected(sw, 10000));
    EXPECT_GE(second, 15);
    EXPECT_GE(second, 10 * first);  // same start, later end, ten times finer ticks
    EXPECT_NE(sw.start, started);
    const int64_t third = sw.Elapsed(10000);
    EXPECT_GE(third, second);
}

TEST(Stopwatch, ZeroFrequencyGivesZero) {
    Stopwatch sw;
    sw.frequency = 0;
    sw.start = Counter() - 123456789;
    EXPECT_EQ(sw.Elapsed(10000), 0);
    EXPECT_EQ(sw.Elapsed(std::numeric_limits<int32_t>::min()), 0);
}

TEST(Stopwatch, LargeIntervalsAreExactOrSaturate) {
    struct Case {
        int64_t startBack;  // how far before the counter the start is put
        int64_t frequency;
        int32_t ticks;
    };
    const Case cases[] = {
        {int64_t{1} << 62, 1000000000, 10000},  // the product needs 77 bits
        {int64_t{1} << 62, 1000000000, -10000},
        {-(int64_t{1} << 61), 3579545, 2147483647},        // start in the future
        {int64_t{1} << 62, int64_t{1} << 40, 2147483647},  // remainder term beyond 64 bits
        {int64_t{1} << 62, (int64_t{1} << 62) + 12345, std::numeric_limits<int32_t>::min()},
        {int64_t{1} << 62, 1, 10000},  // quotient beyond 64 bits
        {int64_t{1} << 62, -1, 10000},
        {int64_t{1} << 62, -7, std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startBack << " " << c.frequency << " " << c.ticks);
        Stopwatch sw;
        sw.frequency = c.frequency;
        sw.start = Counter() - c.startBack;
        const int64_t got = sw.Elapsed(c.ticks);
        EXPECT_EQ(got, Expected(sw, c.ticks));
    }
    // An interval that does not fit 64 bits saturates too.
    Stopwatch sw;
    sw.start = BOTTOM;
    EXPECT_EQ(sw.Elapsed(1), TOP);
    sw.start = TOP;
    sw.frequency = 1;
    const int64_t backwards = sw.Elapsed(1);
    EXPECT_EQ(backwards, sw.now - TOP);
}

}  // namespace
