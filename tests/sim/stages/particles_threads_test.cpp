// particles_threads_test.cpp -- motion with the steering shared among threads, in plain order
//
// Each case runs the same frames twice from the same start: once with MoveParticlesPlain,
// once with MoveParticles on some number of threads, and demands the same particle
// records, the same pixels and the same generator state after every frame.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "sim/stages/events.h"
#include "sim/stages/particles.h"
#include "sim/stages/round_pool.h"
#include "tests/sim/stage_fixture.h"

namespace {

class ParticleThreadsTest : public StageTest {
protected:
    void TearDown() override {
        SetRoundThreads(1);
        StageTest::TearDown();
    }
};

struct Setting {
    int32_t count, follow, multiple, button, gravity;
    double gravityX, gravityY;
};

// Starts a run: the particles scattered, then an explosion so that many cross the borders.
void StartRun(const Setting& s) {
    ResetProgramState();
    sim::srand(777);
    simWidth = 320;
    simHeight = 240;
    ScatterParticles();
    particleCount = s.count;
    followLeader = s.follow;
    multipleLeaders = s.multiple;
    leftButtonDown = s.button;
    gravityOn = s.gravity;
    gravityX = s.gravityX;
    gravityY = s.gravityY;
    mouseX = 40;
    mouseY = 200;
    explodeRequested = 1;
    ApplyParticleEvents();
}

// Frames of one run, with `threads` sharing the steering (0: the plain order).
struct RunResult {
    std::vector<std::vector<uint8_t>> records, pixels;
    std::vector<uint32_t> draws;
};

RunResult RunFrames(const Setting& s, int32_t threads, int32_t frames) {
    StartRun(s);
    if (threads > 0) SetRoundThreads(threads);
    TestBuffer buffer(simWidth, simHeight);
    buffer.Install();
    RunResult out;
    for (int32_t f = 0; f < frames; ++f) {
        if (f == frames / 2) leftButtonDown = !leftButtonDown;  // targets change mid-run
        AssignTargets();
        AdvanceIdleAngle();
        if (threads > 0) {
            MoveParticles(buffer.Locked());
        } else {
            MoveParticlesPlain(buffer.Locked());
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(particles);
        out.records.emplace_back(bytes, bytes + sizeof(Particle) * MAX_PARTICLES);
        out.pixels.push_back(buffer.Pixels());
        out.draws.push_back(sim::RandomState());
        EXPECT_TRUE(buffer.GuardsIntact());
    }
    return out;
}

TEST_F(ParticleThreadsTest, AnyThreadCountGivesThePlainOrdersBytes) {
    const Setting settings[] = {
        {MAX_PARTICLES, 1, 1, 0, 1, 0.0, 0.1},  // the benchmark's case: every follower steers
        {MAX_PARTICLES, 1, 0, 1, 1, -0.1, 0.0},
        {MAX_PARTICLES, 0, 0, 1, 0, 0.0, 0.0},  // everyone to the pointer
        {3000, 1, 1, 1, 1, 0.1, 0.0},
        {1500, 0, 1, 0, 1, 0.0, -0.1},  // nobody steers: gravity only
        {700, 1, 1, 0, 1, 0.0, 0.1},    // too few for the workers
    };
    constexpr int32_t kFrames = 40;
    for (const Setting& s : settings) {
        SCOPED_TRACE("count " + std::to_string(s.count) + " follow " + std::to_string(s.follow) +
                     " multiple " + std::to_string(s.multiple) + " button " +
                     std::to_string(s.button));
        const RunResult plain = RunFrames(s, 0, kFrames);
        for (int32_t threads : {1, 2, 3, 8}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            const RunResult shared = RunFrames(s, threads, kFrames);
            EXPECT_EQ(RoundThreads(), threads);
            for (int32_t f = 0; f < kFrames; ++f) {
                ASSERT_EQ(shared.draws[f], plain.draws[f]) << "frame " << f;
                ASSERT_TRUE(shared.records[f] == plain.records[f])
                    << "particle records differ in frame " << f;
                ASSERT_TRUE(shared.pixels[f] == plain.pixels[f]) << "pixels differ in frame " << f;
            }
        }
    }
    // The runs bounced particles (draws) and moved them: the comparison had something to see.
    const RunResult check = RunFrames(settings[0], 2, kFrames);
    EXPECT_NE(check.draws.back(), check.draws.front());
    EXPECT_FALSE(check.records.back() == check.records.front());
}

// Thread counts outside 1..16 are clamped, and the count can go down and up again.
TEST_F(ParticleThreadsTest, ThreadCountIsClampedAndChangeable) {
    SetRoundThreads(0);
    EXPECT_EQ(RoundThreads(), 1);
    SetRoundThreads(100);
    EXPECT_EQ(RoundThreads(), 16);
    SetRoundThreads(3);
    EXPECT_EQ(RoundThreads(), 3);
}

// Every item of each half runs once, on a thread numbered below the thread count and with
// the job's context, whether first-half items have owners or not; the meeting runs once,
// after every first-half item and before any second-half item.
TEST_F(ParticleThreadsTest, JobHalvesMeetInOrder) {
    constexpr int32_t kFirst = 37, kSecond = 11;
    static std::atomic<int32_t> firstRuns[kFirst], secondRuns[kSecond];
    static std::atomic<int32_t> firstDone, meetings, lateMeetings, earlySeconds, badThreads,
        threadCount;
    static std::atomic<int32_t> badContexts;
    static int32_t roundContext;
    for (int32_t threads : {1, 3, 4})
        for (bool owned : {false, true}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + (owned ? " owned" : " shared"));
            SetRoundThreads(threads);
            threadCount = threads;
            lateMeetings = earlySeconds = badThreads = badContexts = 0;
            for (auto& r : firstRuns) r = 0;
            for (auto& r : secondRuns) r = 0;
            const RoundJob job{[](void* context, int32_t item, int32_t thread) {
                                   if (context != &roundContext) ++badContexts;
                                   if (thread < 0 || thread >= threadCount) ++badThreads;
                                   ++firstRuns[item];
                                   ++firstDone;
                               },
                               [](void* context, int32_t) {
                                   if (context != &roundContext) ++badContexts;
                                   if (firstDone != kFirst) ++lateMeetings;
                                   ++meetings;
                               },
                               [](void* context, int32_t item, int32_t thread) {
                                   if (context != &roundContext) ++badContexts;
                                   if (thread < 0 || thread >= threadCount) ++badThreads;
                                   if (meetings != 1) ++earlySeconds;
                                   ++secondRuns[item];
                               },
                               owned, &roundContext};
            constexpr int32_t kRounds = 200;
            for (int32_t round = 0; round < kRounds; ++round) {
                firstDone = meetings = 0;
                RunRound(job, kFirst, kSecond, threads);
                ASSERT_EQ(meetings, 1);
            }
            EXPECT_EQ(lateMeetings, 0);
            EXPECT_EQ(earlySeconds, 0);
            EXPECT_EQ(badThreads, 0);
            EXPECT_EQ(badContexts, 0);
            for (const auto& r : firstRuns) EXPECT_EQ(r, kRounds);
            for (const auto& r : secondRuns) EXPECT_EQ(r, kRounds);
        }
}

}  // namespace
