// random_test.cpp -- the program's own random recurrence
#include <gtest/gtest.h>

#include "sim/state/random.h"
#include "tests/sim/stage_fixture.h"

TEST(Random, KnownSequenceAfterSeedOne) {
    sim::srand(1);
    EXPECT_EQ(sim::rand(), 41);
    EXPECT_EQ(sim::rand(), 18467);
    EXPECT_EQ(sim::rand(), 6334);
}

TEST(Random, SpreadIsOneDrawInItsRange) {
    sim::srand(7);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t before = sim::RandomState();
        const int32_t v = sim::RandomSpread();
        ASSERT_GE(v, -5000);
        ASSERT_LT(v, 5000);
        ASSERT_EQ(DrawsSince(before, 2), 1);
    }
}
