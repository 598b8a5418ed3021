// frame_step_test.cpp -- the frame step's stages: clock, gravity cycle, random events, totals
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sim/state/clock.h"
#include "sim/frame/frame_step.h"
#include "sim/state/random.h"
#include "sim/state/state.h"
#include "sim/state/window_handles.h"
#include "tests/sim/random_event_seeds.h"
#include "tests/sim/stage_fixture.h"

namespace {

// A clock the test sets by hand.
int64_t scriptedNow = 0;
int64_t ScriptedClock() { return scriptedNow; }

// Runs the frame step's stages one at a time, not through FrameStep, so a test sets the globals a
// stage reads, calls it and checks the globals it leaves. Those globals outlive a test, hence the
// reset on both sides.
class FrameStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        // UpdateClock reads the time through this pointer. scriptedNow is not reset here, so a
        // test that calls UpdateClock sets it first.
        calendarClock = ScriptedClock;
        mainWindow = controlDialog = nullptr;
        simWidth = 320;
        simHeight = 240;
    }
    void TearDown() override {
        calendarClock = ReadCalendarTime;
        ResetProgramState();
    }
    // Adds the five request flags; as a request sets its flag to 1, the sum is the number of
    // requests pending.
    static int32_t PendingRequests() {
        return kickRequested + freezeRequested + explodeRequested + cometRequested +
               emitterRequested;
    }
};

// The phase is whole 40-second steps since start-up, modulo 4: down, left, up, right. At 361 s,
// 361 / 40 = 9 and 9 % 4 = 1, so left. At -40 s the quotient is -1 and -1 % 4 stays -1 in C++,
// which matches no phase, so gravity is left alone.
TEST_F(FrameStepTest, GravityTurnsEveryFortySecondsAndIgnoresAClockBehindStartUp) {
    struct Case {
        int32_t secondsSinceStart;
        double x, y;
    };
    // Sentinels show where the step leaves the previous gravity in place. Before start-up,
    // -39 s truncates toward zero, still phase 0, and at -160 s -4 % 4 is 0: down again.
    constexpr double KEPT = 7.0;
    const Case cases[] = {
        {0, 0.0, 0.1},    {39, 0.0, 0.1},    {40, -0.1, 0.0},    {79, -0.1, 0.0},  {80, 0.0, -0.1},
        {119, 0.0, -0.1}, {120, 0.1, 0.0},   {159, 0.1, 0.0},    {160, 0.0, 0.1},  {361, -0.1, 0.0},
        {-39, 0.0, 0.1},  {-40, KEPT, KEPT}, {-200, KEPT, KEPT}, {-160, 0.0, 0.1},
    };
    for (const Case& c : cases) {
        startTime = 1000000;
        currentTime = startTime + c.secondsSinceStart;
        // Set again for each case, or a kept value would be the previous case's result.
        gravityX = gravityY = KEPT;
        UpdateGravity();
        EXPECT_EQ(gravityX, c.x) << c.secondsSinceStart << " s";
        EXPECT_EQ(gravityY, c.y) << c.secondsSinceStart << " s";
    }
}

TEST_F(FrameStepTest, ClockShiftsTheLastReadingAndKeepsTheLow32Bits) {
    currentTime = 500;
    scriptedNow = 501;
    UpdateClock();
    EXPECT_EQ(lastTime, 500);
    EXPECT_EQ(currentTime, 501);

    // 2^32 + 77 leaves 77 in the low 32 bits, so the new reading is smaller than the last one.
    scriptedNow = (int64_t{1} << 32) + 77;  // a 64-bit calendar beyond 2106
    UpdateClock();
    EXPECT_EQ(lastTime, 501);
    EXPECT_EQ(currentTime, 77);
}

// The draw count tells how far the event got: 0 when the clock or the switch stops it, 1 when the
// first draw misses, 2 when a hit goes on to pick a kind. A 60-second gap still gets a single
// roll.
TEST_F(FrameStepTest, RandomEventDrawsOnlyOnANewSecondWithEventsOn) {
    struct Case {
        const char* name;
        int32_t randomEventsOn;
        int32_t last, now;
        bool hit;
        int32_t draws;
        int32_t pending;  // requests made
    };
    const Case cases[] = {
        {"same second", 1, 100, 100, true, 0, 0},
        {"clock went back", 1, 101, 100, true, 0, 0},
        {"events off", 0, 100, 101, true, 0, 0},
        {"new second, miss", 1, 100, 101, false, 1, 0},
        {"new second, hit", 1, 100, 101, true, 2, 1},
        {"long pause, hit", 1, 100, 160, true, 2, 1},
    };
    for (const Case& c : cases) {
        kickRequested = freezeRequested = explodeRequested = cometRequested = emitterRequested = 0;
        randomEvents = c.randomEventsOn;
        lastTime = c.last;
        currentTime = c.now;
        // Rows that must not draw also take the hit seed, so a wrongly made roll would show up as
        // a request as well as a draw.
        const uint32_t seed = c.hit ? EVENT_KIND_SEEDS[0] : EVENT_MISS_SEED;
        sim::srand(seed);
        FireRandomEvent();
        // DrawsSince gives -1 when the state is not reached within 64 draws, which fails the case
        // too.
        EXPECT_EQ(DrawsSince(seed, 64), c.draws) << c.name;
        EXPECT_EQ(PendingRequests(), c.pending) << c.name;
    }
}

TEST_F(FrameStepTest, RandomEventPicksTheRequestByTheSecondDraw) {
    // Same order as EVENT_KIND_SEEDS, as one index picks both the seed and the flag expected from
    // it.
    int32_t* const flags[5] = {&kickRequested, &freezeRequested, &explodeRequested, &cometRequested,
                               &emitterRequested};
    for (int32_t kind = 0; kind < 5; ++kind) {
        kickRequested = freezeRequested = explodeRequested = cometRequested = emitterRequested = 0;
        lastTime = 10;
        currentTime = 11;
        sim::srand(EVENT_KIND_SEEDS[kind]);
        FireRandomEvent();
        EXPECT_EQ(*flags[kind], 1) << "kind " << kind;
        // With the check above, shows that no other flag was raised.
        EXPECT_EQ(PendingRequests(), 1) << "kind " << kind;
    }
}

TEST_F(FrameStepTest, StatisticsLineUsesTheSinglePrecisionHundredth) {
    struct Case {
        int32_t burn, kindle, particle, blit;
        const char* text;
    };
    // The blit row needs a double product: 2147483647 times the float hundredth is about
    // 21474835.99, which a float would round to 21474836.
    const Case cases[] = {
        {0, 0, 0, 0,
         "Average burn in 0.000000 ms, fire kindle in 0.000000 ms, particles in 0.000000 ms, blit "
         "in 0.000000 ms.\n"},
        // 12345 x 0.0099999998 falls short of 123.45 in the sixth decimal.
        {12345, 1, 100, 2147483647,
         "Average burn in 123.449997 ms, fire kindle in 0.010000 ms, particles in 1.000000 ms, "
         "blit in 21474835.990000 ms.\n"},
        {-5, 7, 0, 250,
         "Average burn in -0.050000 ms, fire kindle in 0.070000 ms, particles in 0.000000 ms, blit "
         "in 2.500000 ms.\n"},
    };
    for (const Case& c : cases) {
        burnTicks = c.burn;
        kindleTicks = c.kindle;
        particleTicks = c.particle;
        blitTicks = c.blit;
        char line[256];
        const int32_t length = FormatStatistics(line, sizeof line);
        EXPECT_EQ(std::string(line), c.text);
        // The returned length leaves out the terminating zero.
        EXPECT_EQ(length, static_cast<int32_t>(std::string(c.text).size()));
    }
}

TEST_F(FrameStepTest, StatisticsLineIsCutToASmallBuffer) {
    burnTicks = 12345;
    char line[16];
    FormatStatistics(line, sizeof line);
    // Fifteen characters and the terminating zero fill the 16 bytes.
    EXPECT_EQ(std::string(line), "Average burn in");
}

TEST_F(FrameStepTest, TimingTotalsTakeTheLow32BitsAndWrap) {
    struct Case {
        int32_t total;
        int64_t elapsed;
        int32_t expected;
    };
    // 2147483647 + 1 wraps to the lowest int32_t; 2^32 + 3 counts as 3, so 5 becomes 8; a negative
    // elapsed time lowers the total.
    const Case cases[] = {
        {0, 15, 15},
        {100, 0, 100},
        {2147483647, 1, -2147483647 - 1},
        {5, (int64_t{1} << 32) + 3, 8},
        {5, -1, 4},
    };
    for (const Case& c : cases) {
        // AddTicks changes its first argument in place, so it gets a copy of the constant case's
        // total.
        int32_t total = c.total;
        AddTicks(total, c.elapsed);
        EXPECT_EQ(total, c.expected) << c.total << " + " << c.elapsed;
    }
}

}  // namespace
