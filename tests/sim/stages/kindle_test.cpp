// kindle_test.cpp -- the kindling row: random walk, noise mode, untouched borders
#include <gtest/gtest.h>

#include <vector>

#include "sim/stages/kindle.h"
#include "tests/sim/stage_fixture.h"
#include "support/noise_field.h"

namespace {

class KindleTest : public StageTest {};

// True when every column 5 .. width-5 of `after` lies within a step of +-32 of what the
// walk builds on there: the column's own value before the frame where that was not 0,
// otherwise the new value of the column to its left. Column 4 builds on a draw of its own.
bool StepsStayWithinTheirBounds(const std::vector<uint8_t>& before,
                                const std::vector<uint8_t>& after) {
    for (std::size_t x = 5; x + 4 < after.size(); ++x) {
        const int base = before[x] != 0 ? before[x] : after[x - 1];
        const int v = after[x];
        // A clamped step ends at 0 or 255, with the base nearer than 32 to it.
        const bool inReach = v >= base - 32 && v <= base + 32;
        if (!inReach) return false;
    }
    return true;
}

std::vector<uint8_t> Row(const TestBuffer& buf, int32_t y) {
    std::vector<uint8_t> out;
    for (int32_t x = 0; x < buf.width(); ++x) out.push_back(buf.at(x, y));
    return out;
}

TEST_F(KindleTest, RandomWalkFollowsTheRowAndDrawsWidthMinusSeven) {
    struct Case {
        int32_t w, h;
        int zeroEvery;  // initial row: every n-th pixel 0, the rest random; 1 = all zero
    };
    const Case cases[] = {{16, 6, 1},    {40, 10, 1},   {40, 10, 3},
                          {320, 240, 1}, {640, 480, 7}, {1600, 1200, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " zero every " << c.zeroEvery);
        ResetProgramState();
        TestBuffer buf(c.w, c.h, c.w + 4);
        sim::srand(static_cast<uint32_t>(c.w + c.zeroEvery));
        for (int32_t x = 0; x < c.w; ++x)
            buf.at(x, c.h - 2) =
                x % c.zeroEvery == 0 ? 0 : static_cast<uint8_t>(1 + sim::rand() % 255);
        buf.Install();
        for (int frame = 0; frame < 3; ++frame) {
            const uint32_t seed = sim::RandomState();
            const std::vector<uint8_t> before = Row(buf, c.h - 2);
            KindleFire();
            const std::vector<uint8_t> after = Row(buf, c.h - 2);
            ASSERT_TRUE(StepsStayWithinTheirBounds(before, after)) << "frame " << frame;
            for (int32_t x : {0, 1, 2, 3, c.w - 4, c.w - 3, c.w - 2, c.w - 1})
                ASSERT_EQ(after[x], before[x]) << "frame " << frame << " column " << x;
            ASSERT_EQ(DrawsSince(seed), c.w - 7) << "frame " << frame;
        }
        EXPECT_TRUE(buf.GuardsIntact());
    }
}

// Two frames of the walk on a row of 16 (columns 4 .. 11), worked out by hand. From seed
// 367 the draws are 1237, 20224, 23789, 19081, 25984, 11115, 3755, 6551, 8124, then 2495,
// 17108, 11498, 32414, 10703, 5829, 22008, 20748, 5366 (state = state * 214013 + 2531011,
// bits 16..30). Each frame's first draw starts the walk at its low byte (1237 & 255 = 213);
// each column's draw gives its step, draw % 65 - 32: -23, +32, +4, +17, -32, +18, +19, +32
// in the first frame and -19, +26, +12, +11, +12, +6, -19, +4 in the second. A column that
// holds heat walks on from it; a cold one from its left neighbour's new value; the sum is
// clamped into 0 .. 255.
TEST_F(KindleTest, RandomWalkWorkedByHand) {
    constexpr int32_t W = 16, H = 8;
    const std::vector<uint8_t> start = {77, 77, 77, 77,  0,  240, 0,  30,
                                        20, 0,  0,  200, 77, 77,  77, 77};
    // 213 - 23; 240 + 32 clamped; 255 + 4 clamped; 30 + 17; 20 - 32 clamped; 0 + 18 from
    // the left; 18 + 19; 200 + 32.
    const std::vector<uint8_t> first = {77, 77, 77, 77,  190, 255, 255, 47,
                                        0,  18, 37, 232, 77,  77,  77,  77};
    // 190 - 19; 255 + 26 clamped; 255 + 12 clamped; 47 + 11; 0: 58 + 12 from the left;
    // 18 + 6; 37 - 19; 232 + 4.
    const std::vector<uint8_t> second = {77, 77, 77, 77,  171, 255, 255, 58,
                                         70, 24, 18, 236, 77,  77,  77,  77};
    TestBuffer buf(W, H);
    for (int32_t x = 0; x < W; ++x) buf.at(x, H - 2) = start[x];
    buf.Install();
    sim::srand(367);
    KindleFire();
    EXPECT_EQ(Row(buf, H - 2), first);
    EXPECT_EQ(DrawsSince(367), 9);
    KindleFire();
    EXPECT_EQ(Row(buf, H - 2), second);
    EXPECT_EQ(DrawsSince(367), 18);
    EXPECT_TRUE(buf.GuardsIntact());
}

TEST_F(KindleTest, OnlyTheInnerKindlingRowIsWrittenInBothModes) {
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ResetProgramState();
        perlinFire = mode;
        TestBuffer buf(48, 12, 56);
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 48; ++x) buf.at(x, y) = static_cast<uint8_t>(sim::rand());
        const TestBuffer original = buf;
        buf.Install();
        for (int frame = 0; frame < 20; ++frame) KindleFire();
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 48; ++x) {
                if (y != 10 || x < 4 || x > 43) {
                    ASSERT_EQ(buf.at(x, y), original.at(x, y)) << x << "," << y;
                }
            }
        EXPECT_TRUE(buf.GuardsIntact());
    }
}

TEST_F(KindleTest, NoiseModeSamplesTheFieldAndAdvancesOnlyWhenUsed) {
    TestBuffer buf(64, 10);
    buf.Install();
    const auto expectRowAt = [&](double time) {
        for (int32_t x = 4; x <= 59; ++x) {
            const double s = fireNoise.Sample(static_cast<double>(x) * noiseStep, time, 2, 0, 0);
            ASSERT_EQ(buf.at(x, 8), static_cast<int>(s * 191.0) + 64) << x;
            ASSERT_GE(buf.at(x, 8), 64);
        }
    };
    perlinFire = 1;
    const uint32_t seed = sim::RandomState();
    KindleFire();
    EXPECT_EQ(DrawsSince(seed), 0);
    EXPECT_EQ(noiseTime, 0.03);
    EXPECT_EQ(4 * noiseStep, 0.12);  // column 4 is sampled at x = 0.12
    expectRowAt(0.03);

    // Random-walk frames leave the time alone; each column then walks from its own value,
    // since no noise pixel is 0: at most 32 away from it.
    perlinFire = 0;
    const std::vector<uint8_t> noiseRow = Row(buf, 8);
    const uint32_t walkSeed = sim::RandomState();
    KindleFire();
    const std::vector<uint8_t> walked = Row(buf, 8);
    EXPECT_EQ(DrawsSince(walkSeed), 64 - 7);
    for (int32_t x = 4; x <= 59; ++x) {
        ASSERT_GE(walked[x], noiseRow[x] - 32) << x;
        ASSERT_LE(walked[x], noiseRow[x] + 32) << x;
    }
    EXPECT_NE(walked, noiseRow);
    KindleFire();
    EXPECT_EQ(noiseTime, 0.03);

    perlinFire = 1;
    KindleFire();
    EXPECT_EQ(noiseTime, 0.03 + 0.03);
    expectRowAt(0.03 + 0.03);
}

TEST_F(KindleTest, DegenerateBuffersAreLeftAlone) {
    simWidth = 64;
    simHeight = 10;
    lockInfo = LockedBuffer{1, 64, 10, 64, nullptr};
    const uint32_t seed = sim::RandomState();
    KindleFire();
    EXPECT_EQ(DrawsSince(seed), 0);
    TestBuffer tiny(16, 2);
    tiny.Install();
    KindleFire();
    EXPECT_TRUE(tiny.GuardsIntact());
    for (uint8_t v : tiny.Pixels()) EXPECT_EQ(v, 0);
}

}  // namespace
