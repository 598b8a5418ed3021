// frame_step_frames_test.cpp -- whole frames with no display: nothing drawn, requests consumed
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

// The display surface is never created here, so every Lock and Present fails: these are
// the frames of a program whose display mode could not be set.

int64_t scriptedNow = 0;
int64_t ScriptedClock() { return scriptedNow; }

class UndrawnFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        calendarClock = ScriptedClock;
        mainWindow = controlDialog = nullptr;
        simWidth = 320;
        simHeight = 240;
        scriptedNow = 5000;
        startTime = currentTime = lastTime = 5000;
    }
    void TearDown() override {
        calendarClock = ReadCalendarTime;
        ResetProgramState();
    }
};

TEST_F(UndrawnFrameTest, RequestsAreConsumedButNothingIsCountedOrReported) {
    particleCount = 5;
    burnTicks = 11;
    kindleTicks = 22;
    particleTicks = 33;
    blitTicks = 44;
    ::testing::internal::CaptureStderr();  // where the debugger output goes off Windows
    for (int32_t frame = 0; frame < 25; ++frame) {
        kickRequested = freezeRequested = explodeRequested = cometRequested = emitterRequested = 1;
        modeChangePending = 1;
        const double angleBefore = idleAngle;
        FrameStep();
        EXPECT_EQ(
            kickRequested + freezeRequested + explodeRequested + cometRequested + emitterRequested,
            0);
        EXPECT_EQ(modeChangePending, 0) << "a failed mode change still clears the request";
        EXPECT_NE(idleAngle, angleBefore);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("Average burn"), std::string::npos);
    EXPECT_EQ(frameCount, 0);
    // A report would have zeroed all four; the drawing totals never moved.
    EXPECT_EQ(burnTicks, 11);
    EXPECT_EQ(kindleTicks, 22);
    EXPECT_EQ(particleTicks, 33);
    EXPECT_GE(blitTicks, 44);
}

TEST_F(UndrawnFrameTest, FirstFrameAfterStartUpDrawsNothingAndPointsGravityDown) {
    const uint32_t seed = EVENT_KIND_SEEDS[0];  // would fire at once if the second had changed
    sim::srand(seed);
    particleCount = 0;
    FrameStep();
    EXPECT_EQ(sim::RandomState(), seed);
    EXPECT_EQ(gravityX, 0.0);
    EXPECT_EQ(gravityY, 0.1);
    EXPECT_EQ(lastTime, 5000);
    EXPECT_EQ(currentTime, 5000);
}

TEST_F(UndrawnFrameTest, EventDrawsFollowTheClockAndTheSwitch) {
    particleCount = 0;  // no particle work: the only draws are the random event's
    struct Case {
        const char* name;
        int32_t eventsOn;
        int32_t secondsPerFrame;
        int32_t drawsPerFrame;
    };
    const Case cases[] = {
        {"events off, clock running", 0, 1, 0},
        {"events on, clock standing", 1, 0, 0},
        {"events on, one second per frame", 1, 1, 1},
        {"events on, a long pause per frame", 1, 30, 1},
    };
    for (const Case& c : cases) {
        randomEvents = c.eventsOn;
        const uint32_t seed = EVENT_MISS_SEED;  // re-seeded every frame: a miss each time
        for (int32_t frame = 0; frame < 10; ++frame) {
            sim::srand(seed);
            scriptedNow += c.secondsPerFrame;
            FrameStep();
            EXPECT_EQ(DrawsSince(seed, 64), c.drawsPerFrame) << c.name << ", frame " << frame;
            EXPECT_EQ(currentTime, static_cast<int32_t>(scriptedNow)) << c.name;
        }
    }
}

TEST_F(UndrawnFrameTest, ARandomKickPushesAgainstThisFramesGravity) {
    particleCount = 1;
    particles[0].vx = particles[0].vy = 0.0;
    gravityX = 0.0;  // last frame's gravity pointed down
    gravityY = 0.1;
    startTime = 5000 - 40;  // this frame is the first of the "left" phase
    sim::srand(EVENT_KIND_SEEDS[0]);
    scriptedNow = 5001;
    FrameStep();
    EXPECT_EQ(gravityX, -0.1);
    EXPECT_EQ(kickRequested, 0);
    EXPECT_DOUBLE_EQ(particles[0].vx, 4.0);
    EXPECT_DOUBLE_EQ(particles[0].vy, 0.0);
}

}  // namespace
