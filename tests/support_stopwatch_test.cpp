// support_stopwatch_test.cpp -- counter arithmetic of the stopwatch, without waiting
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

// What Elapsed should have returned for the `now` it read, computed in 128 bits.
int64_t Expected(const Stopwatch& sw, int32_t ticks) {
    const __int128 q = (static_cast<__int128>(sw.now) - sw.start) * ticks / sw.frequency;
    if (q > TOP) return TOP;
    if (q < BOTTOM) return BOTTOM;
    return static_cast<int64_t>(q);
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
        {int64_t{1} << 62, 1000000000, 10000},         // the product needs 77 bits
        {int64_t{1} << 62, 1000000000, -10000},
        {-(int64_t{1} << 61), 3579545, 2147483647},    // start in the future
        {int64_t{1} << 62, int64_t{1} << 40, 2147483647},  // remainder term beyond 64 bits
        {int64_t{1} << 62, (int64_t{1} << 62) + 12345, std::numeric_limits<int32_t>::min()},
        {int64_t{1} << 62, 1, 10000},                  // quotient beyond 64 bits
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
