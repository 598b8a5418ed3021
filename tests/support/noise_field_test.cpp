// noise_field_test.cpp -- seeding, lattice values, wrapping and odd arguments
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/state/random.h"
#include "support/noise_field.h"

namespace {

class NoiseFieldTest : public ::testing::Test {
protected:
    NoiseField noise{0};
    // The value the first octave gives at lattice point (a, b).
    double Lattice(int32_t a, int32_t b) const {
        const uint8_t inner = noise.latticeHash[static_cast<uint32_t>(b) & 255];
        return noise.latticeValue[noise.latticeHash[(static_cast<uint32_t>(a) + inner) & 255]];
    }
};

TEST_F(NoiseFieldTest, SeedZeroTables) {
    const uint8_t first[8] = {0, 220, 4, 101, 170, 31, 173, 29};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(noise.latticeHash[i], first[i]) << i;
    // Both tables follow the generator: 256 steps for the hash, two per value entry with
    // the value from the first of the two.
    for (int32_t seed : {0, 1, -1, 123456789}) {
        SCOPED_TRACE(seed);
        NoiseField n(seed);
        uint32_t s = static_cast<uint32_t>(seed);
        for (int i = 0; i < 256; ++i) {
            s = s * 1103515245u + 12345u;
            ASSERT_EQ(n.latticeHash[i], (s >> 16) & 255) << i;
        }
        for (int i = 0; i < 256; ++i) {
            s = s * 1103515245u + 12345u;
            const uint32_t v = (s & 0x7FFF0000u) >> 16;
            s = s * 1103515245u + 12345u;
            // Scaled by the double nearest to 1/32767, which maps 32767 to exactly 1.0.
            ASSERT_EQ(n.latticeValue[i], v * (1.0 / 32767)) << i;
            ASSERT_GE(n.latticeValue[i], 0.0);
            ASSERT_LE(n.latticeValue[i], 1.0);
        }
    }
}

TEST_F(NoiseFieldTest, OctaveTables) {
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(NoiseField::OCTAVE_AMPLITUDE[k], std::ldexp(1.0, -k));
        EXPECT_EQ(NoiseField::OCTAVE_NORMALIZER[k], 1.0 / (2.0 - std::ldexp(1.0, -k)));
    }
}

TEST_F(NoiseFieldTest, SeedLeavesTheSimulationGeneratorAlone) {
    sim::srand(99);
    NoiseField n(5);
    (void)n.Sample(1.5, 2.5, 6, 0, 0);
    EXPECT_EQ(sim::RandomState(), 99u);
}

TEST_F(NoiseFieldTest, LatticePointsGiveTheirTableValue) {
    EXPECT_EQ(noise.Sample(0, 0, 0, 0, 0), noise.latticeValue[0]);
    EXPECT_EQ(noise.latticeHash[0], 0);
    const int32_t points[][2] = {{-2, 0},  {3, 5},     {5, 3},     {-1, -1},
                                 {255, 7}, {-300, 41}, {1000, -77}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
        EXPECT_EQ(noise.Sample(p[0], p[1], 0, 0, 0), Lattice(p[0], p[1]));
        // Without a period the lattice repeats every 256 cells.
        EXPECT_EQ(noise.Sample(p[0] + 256, p[1] - 512, 0, 0, 0), Lattice(p[0], p[1]));
    }
}

// Octave k sits at 2^k (x + 14) - 14 of the caller's coordinate: the offset of 7 comes
// before each doubling. With coordinates on a 1/64 grid every step is exact, so a model
// written with that closed form and with floor must agree to the bit.
TEST_F(NoiseFieldTest, OctavesMatchTheClosedForm) {
    const auto smooth = [](double f) { return f * f * (3 - 2 * f); };
    uint32_t s = 5;
    for (int i = 0; i < 3000; ++i) {
        s = s * 1664525u + 1013904223u;
        const double x = (static_cast<int32_t>(s >> 16) - 32768) / 64.0;
        s = s * 1664525u + 1013904223u;
        const double y = (static_cast<int32_t>(s >> 16) - 32768) / 64.0;
        const int32_t last = i % 7;
        double sum = 0;
        for (int32_t k = 0; k <= last; ++k) {
            const double ox = std::ldexp(x + 14, k) - 14, oy = std::ldexp(y + 14, k) - 14;
            const int32_t ix = static_cast<int32_t>(std::floor(ox)),
                          iy = static_cast<int32_t>(std::floor(oy));
            const double wx = smooth(ox - ix), wy = smooth(oy - iy);
            const double row0 = Lattice(ix, iy) * (1 - wx) + Lattice(ix + 1, iy) * wx;
            const double row1 = Lattice(ix, iy + 1) * (1 - wx) + Lattice(ix + 1, iy + 1) * wx;
            sum = sum + (row0 * (1 - wy) + row1 * wy) * NoiseField::OCTAVE_AMPLITUDE[k];
        }
        ASSERT_EQ(noise.Sample(x, y, last, 0, 0), sum * NoiseField::OCTAVE_NORMALIZER[last])
            << x << "," << y << " octaves to " << last;
    }
}

TEST_F(NoiseFieldTest, StaysWithinZeroAndOne) {
    uint32_t s = 17;
    for (int i = 0; i < 20000; ++i) {
        s = s * 1664525u + 1013904223u;
        const double x = (static_cast<int32_t>(s) >> 8) / 1024.0;
        s = s * 1664525u + 1013904223u;
        const double y = (static_cast<int32_t>(s) >> 12) / 512.0;
        const double v = noise.Sample(x, y, i % 7, 0, 0);
        ASSERT_GE(v, 0.0) << x << "," << y;
        ASSERT_LE(v, 1.0) << x << "," << y;
    }
}

TEST_F(NoiseFieldTest, OctaveOutOfRangeGivesHalf) {
    for (int32_t k : {-1, 7, 100, std::numeric_limits<int32_t>::min()})
        EXPECT_EQ(noise.Sample(1.3, 2.7, k, 0, 0), 0.5);
}

TEST_F(NoiseFieldTest, PeriodsWrapTheNoise) {
    // Period 1: both x corners are cell 0, so x does not matter in the first octave.
    EXPECT_EQ(noise.Sample(3.7, 1.2, 0, 1, 0), noise.Sample(0.2, 1.2, 0, 1, 0));
    // Every octave repeats when the caller's coordinate moves by the period. Dyadic
    // coordinates keep the arithmetic exact.
    for (int32_t p : {1, 2, 3, 4, 5, 7}) {
        for (int32_t k = 0; k <= 3; ++k) {
            for (double x : {-9.75, -2.0, -0.5, 0.0, 0.25, 1.5, 6.125}) {
                SCOPED_TRACE(testing::Message() << "p " << p << " k " << k << " x " << x);
                EXPECT_EQ(noise.Sample(x + p, 2.25, k, p, 0), noise.Sample(x, 2.25, k, p, 0));
                EXPECT_EQ(noise.Sample(1.75, x - p, k, 0, p), noise.Sample(1.75, x, k, 0, p));
            }
        }
    }
}

TEST_F(NoiseFieldTest, OddPeriodsAreDefined) {
    for (double x : {-40.5, -3.0, 0.0, 0.75, 12.5}) {
        SCOPED_TRACE(x);
        const double plain = noise.Sample(x, x / 3, 6, 0, 0);
        // A negative period means no wrapping.
        EXPECT_EQ(noise.Sample(x, x / 3, 6, -4, -1), plain);
        EXPECT_EQ(noise.Sample(x, x / 3, 6, std::numeric_limits<int32_t>::min(), 0), plain);
        // A period that is a multiple of 256 and far beyond the coordinates changes nothing,
        // even where doubling takes it past 32 bits.
        EXPECT_EQ(noise.Sample(x, x / 3, 6, 1 << 30, 1 << 30), plain);
        const double huge = noise.Sample(x, x / 3, 6, std::numeric_limits<int32_t>::max(), 0);
        EXPECT_GE(huge, 0.0);
        EXPECT_LE(huge, 1.0);
    }
}

TEST_F(NoiseFieldTest, CoordinatesBeyondTheCellRangeGiveHalf) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double INF = std::numeric_limits<double>::infinity();
    const double LIMIT = 2147483648.0;  // 2^31
    struct Case {
        double x, y;
        int32_t lastOctave;
        bool half;
    };
    const Case cases[] = {
        {NaN, 0, 0, true},
        {0, NaN, 3, true},
        {INF, 1, 0, true},
        {1, -INF, 0, true},
        {LIMIT, 0, 0, true},
        {-LIMIT, 0, 0, true},
        {1e300, 0, 0, true},
        {LIMIT - 0.5, 0, 0, false},
        {-LIMIT + 0.5, 0, 0, false},
        // After six doublings octave 6 sits at 64 * (x + 14) - 14.
        {LIMIT / 64, 0, 6, true},
        {LIMIT / 64, 0, 0, false},
        {0, -LIMIT / 64 - 14, 6, true},
        {LIMIT / 64 - 15, 0, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " octaves to " << c.lastOctave);
        const double v = noise.Sample(c.x, c.y, c.lastOctave, 0, 0);
        if (c.half) {
            EXPECT_EQ(v, 0.5);
        } else {
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1.0);
            // At a lattice point the value is a table value (0.5 only by coincidence).
            if (c.lastOctave == 0 && c.x == std::floor(c.x)) {
                EXPECT_EQ(v, Lattice(static_cast<int32_t>(c.x), static_cast<int32_t>(c.y)));
            }
        }
    }
}

TEST(NoiseFieldGlobal, FireNoiseIsSeededWithZero) {
    const NoiseField zero(0);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(fireNoise.latticeHash[i], zero.latticeHash[i]);
        ASSERT_EQ(fireNoise.latticeValue[i], zero.latticeValue[i]);
    }
}

}  // namespace
