// sim_kindle_test.cpp -- the kindling row: random walk, noise mode, untouched borders
#include <gtest/gtest.h>

#include <vector>

#include "sim/kindle.h"
#include "stage_fixture.h"
#include "support/noise_field.h"

namespace {

// Checks KindleFire, which rewrites the inner part of the second row from the bottom, against
// expected rows worked out in the tests. For the random walk the model replays the same draws from
// a saved generator state; for noise mode it samples fireNoise itself. The buffer, the generator,
// perlinFire and noiseTime are shared program state, so a generator state has to be read before
// the frame it belongs to. Other cases pin the clamping, the untouched pixels and buffers with
// nothing to write into.
class KindleTest : public StageTest {};

int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The walk the row should take from `row` with the generator at `seed`.
std::vector<uint8_t> ExpectedWalk(std::vector<uint8_t> row, uint32_t seed) {
    // The model draws from the shared generator, so its state is put back at the end and the next
    // KindleFire sees the same draws.
    const uint32_t saved = sim::RandomState();
    sim::srand(seed);
    // This draw is spent even when column 4 is not 0 and replaces it at once, so the first step is
    // draw number 1.
    int v = sim::rand() & 255;
    for (std::size_t x = 4; x + 4 < row.size(); ++x) {
        if (row[x] != 0) v = row[x];
        // rand() % 65 is 0 to 64, so a step lies in -32 to 32. The clamped value is carried on:
        // 250 + 32 is stored as 255, and a step of -5 then gives 250.
        v = Clamp255(v + sim::rand() % 65 - 32);
        row[x] = static_cast<uint8_t>(v);
    }
    sim::srand(saved);
    return row;
}

std::vector<uint8_t> Row(const TestBuffer& buf, int32_t y) {
    std::vector<uint8_t> out;
    for (int32_t x = 0; x < buf.width(); ++x) out.push_back(buf.at(x, y));
    return out;
}

// The first seed from `from` on whose draw number `index` (0-based) gives rand() % 65 ==
// `step` + 32.
uint32_t SeedWithStep(int index, int step, uint32_t from = 1) {
    // The search has no upper bound and leaves the generator after the last draw tried, so callers
    // must seed it again with the result.
    for (uint32_t seed = from;; ++seed) {
        sim::srand(seed);
        int32_t r = 0;
        for (int i = 0; i <= index; ++i) r = sim::rand();
        if (r % 65 == step + 32) return seed;
    }
}

TEST_F(KindleTest, RandomWalkFollowsTheRowAndDrawsWidthMinusSeven) {
    struct Case {
        int32_t w, h;
        int zeroEvery;  // initial row: every n-th pixel 0, the rest random; 1 = all zero
    };
    const Case cases[] = {{16, 6, 1}, {40, 10, 1}, {40, 10, 3}, {320, 240, 1}, {640, 480, 7},
                          {1600, 1200, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " zero every " << c.zeroEvery);
        ResetProgramState();
        TestBuffer buf(c.w, c.h, c.w + 4);
        sim::srand(static_cast<uint32_t>(c.w + c.zeroEvery));
        // Random pixels are 1 to 255, so 0 stands exactly at the multiples of zeroEvery. Later
        // frames start from the row the frame before wrote.
        for (int32_t x = 0; x < c.w; ++x)
            buf.at(x, c.h - 2) = x % c.zeroEvery == 0 ? 0 : static_cast<uint8_t>(1 + sim::rand() % 255);
        buf.Install();
        for (int frame = 0; frame < 3; ++frame) {
            const uint32_t seed = sim::RandomState();
            const std::vector<uint8_t> expected = ExpectedWalk(Row(buf, c.h - 2), seed);
            KindleFire();
            ASSERT_EQ(Row(buf, c.h - 2), expected) << "frame " << frame;
            // One starting draw plus one for each column from 4 to w - 5: at width 16 that is 1 +
            // 8 = 9.
            ASSERT_EQ(DrawsSince(seed), c.w - 7) << "frame " << frame;
        }
        EXPECT_TRUE(buf.GuardsIntact());
    }
}

TEST_F(KindleTest, RandomWalkClampsAndRestartsFromTheLeft) {
    constexpr int32_t W = 24, H = 8;
    {
        // 255 with a step of +32 stays 255 (draw 1 is column 4's step).
        sim::srand(SeedWithStep(1, +32));
        TestBuffer buf(W, H);
        buf.at(4, H - 2) = 255;
        buf.Install();
        KindleFire();
        EXPECT_EQ(buf.at(4, H - 2), 255);
    }
    {
        // 10 with a step of -32 becomes 0 (draw 2 is column 5's step) ...
        const uint32_t seed = SeedWithStep(2, -32);
        sim::srand(seed);
        TestBuffer buf(W, H);
        buf.at(4, H - 2) = 100;
        // Not 0, so column 5 starts from its own 10 rather than from column 4's value: 10 - 32 =
        // -22, which clamps to 0.
        buf.at(5, H - 2) = 10;
        buf.Install();
        KindleFire();
        EXPECT_EQ(buf.at(5, H - 2), 0);
        // ... and in the next frame column 5 walks on from column 4's new value.
        const uint32_t next = sim::RandomState();
        // Skips the frame's starting draw. Column 4 holds 68 to 132 by now, so it restarts the
        // walk from its own value.
        sim::rand();
        const int stepOf4 = sim::rand() % 65 - 32;
        const int stepOf5 = sim::rand() % 65 - 32;
        sim::srand(next);
        const int before4 = buf.at(4, H - 2);
        KindleFire();
        EXPECT_EQ(buf.at(4, H - 2), Clamp255(before4 + stepOf4));
        EXPECT_EQ(buf.at(5, H - 2), Clamp255(buf.at(4, H - 2) + stepOf5));
    }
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
                // Row 10 is 12 - 2, and columns 4 to 43 leave four pixels untouched at each side.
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
            // A sample of 0 to 1 becomes 64 to 255; 0.5 gives 95.5, cut to 95, so 159.
            ASSERT_EQ(buf.at(x, 8), static_cast<int>(s * 191.0) + 64) << x;
            ASSERT_GE(buf.at(x, 8), 64);
        }
    };
    perlinFire = 1;
    const uint32_t seed = sim::RandomState();
    KindleFire();
    EXPECT_EQ(DrawsSince(seed), 0);
    // The time moves before the row is sampled, so the first noise row already belongs to 0.03.
    EXPECT_EQ(noiseTime, 0.03);
    EXPECT_EQ(4 * noiseStep, 0.12);  // column 4 is sampled at x = 0.12
    expectRowAt(0.03);

    // Random-walk frames leave the time alone; each column then walks from its own value,
    // since no noise pixel is 0.
    perlinFire = 0;
    const std::vector<uint8_t> noiseRow = Row(buf, 8);
    const uint32_t walkSeed = sim::RandomState();
    const std::vector<uint8_t> expected = ExpectedWalk(noiseRow, walkSeed);
    sim::rand();
    for (int32_t x = 4; x <= 59; ++x) {
        const int step = sim::rand() % 65 - 32;
        ASSERT_EQ(expected[x], Clamp255(noiseRow[x] + step)) << x;
    }
    // The loop above used up the frame's draws, so the state is wound back before the real call.
    sim::srand(walkSeed);
    KindleFire();
    EXPECT_EQ(Row(buf, 8), expected);
    KindleFire();
    EXPECT_EQ(noiseTime, 0.03);

    perlinFire = 1;
    KindleFire();
    // Had the two walk frames advanced the time, it would be at 0.12 here.
    EXPECT_EQ(noiseTime, 0.03 + 0.03);
    expectRowAt(0.03 + 0.03);
}

TEST_F(KindleTest, DegenerateBuffersAreLeftAlone) {
    simWidth = 64;
    simHeight = 10;
    // The sizes are plausible and only the pixel pointer is null, so that alone must end the call
    // before its first draw.
    lockInfo = LockedBuffer{1, 64, 10, 64, nullptr};
    const uint32_t seed = sim::RandomState();
    KindleFire();
    EXPECT_EQ(DrawsSince(seed), 0);
    // With two rows the kindling row, height - 2, would be row 0; the width would still leave
    // eight columns to write.
    TestBuffer tiny(16, 2);
    tiny.Install();
    KindleFire();
    EXPECT_TRUE(tiny.GuardsIntact());
    for (uint8_t v : tiny.Pixels()) EXPECT_EQ(v, 0);
}

}  // namespace
