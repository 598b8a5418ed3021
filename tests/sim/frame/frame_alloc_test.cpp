// frame_alloc_test.cpp -- the per-frame stages allocate nothing: burn, kindling, events, particles
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cpu_cap.h"
#include "sim/stages/burn.h"
#include "sim/stages/burn_dispatch.h"
#include "sim/stages/events.h"
#include "sim/stages/kindle.h"
#include "sim/stages/particles.h"
#include "sim/state/random.h"
#include "sim/stages/round_pool.h"
#include "sim/state/state.h"
#include "tests/alloc_counter.h"

namespace {

// Allocations made by one call of `stage`, after a first call that may settle anything
// chosen lazily.
template <typename Stage>
int AllocationsOf(Stage stage) {
    stage();
    countingAllocations = true;
    allocationsCounted = 0;
    stage();
    countingAllocations = false;
    return allocationsCounted;
}

// Each burn path (and Best) on one thread, and in bands on four (the workers are started
// before counting); a path the CPU cannot run or the cap excludes is skipped.
class BurnAllocation : public ::testing::TestWithParam<BurnPath> {};

TEST_P(BurnAllocation, NoBurnPathAllocatesDuringAPass) {
    const BurnPath path = GetParam();
    if (!BurnPathSupported(path)) {
        GTEST_SKIP() << "the " << BurnPathName(path) << " burn is above what this CPU runs ("
                     << CpuLevelName(MachineCpuLevel()) << ") or the cap ("
                     << CpuLevelName(CpuCap()) << ")";
    }
    const int32_t width = 640, height = 480;
    std::vector<uint8_t> frame(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i * 37 + i / 640);
    lockInfo = LockedBuffer{1, width, height, width, frame.data()};
    simWidth = width;
    simHeight = height;
    sim::srand(3);
    ASSERT_EQ(SelectBurnPath(path), 1);
    for (int32_t threads : {1, 4}) {
        SetRoundThreads(threads);
        EXPECT_EQ(AllocationsOf(BurnFire), 0)
            << BurnPathName(path) << " on " << threads << " threads";
    }
    SetRoundThreads(1);
    SelectBurnPath(BurnPath::Best);
}

INSTANTIATE_TEST_SUITE_P(Paths, BurnAllocation,
                         ::testing::Values(BurnPath::Scalar, BurnPath::Sse2, BurnPath::Avx2,
                                           BurnPath::Avx512, BurnPath::Best),
                         [](const ::testing::TestParamInfo<BurnPath>& info) {
                             return std::string(BurnPathName(info.param));
                         });

// The counter itself works: a vector allocates.
TEST(FrameAllocation, TheCounterSeesAnAllocation) {
    countingAllocations = true;
    allocationsCounted = 0;
    std::vector<int> probe(16);
    countingAllocations = false;
    volatile int* const kept = probe.data();  // the vector must not be optimised away
    (void)kept;
    EXPECT_GE(allocationsCounted, 1);
}

// Kindling in both modes, every particle event, and the particle stages with the steering
// on one thread and shared among several (the workers are started before counting).
TEST(FrameAllocation, KindlingEventsAndParticlesAllocateNothing) {
    const int32_t width = 640, height = 480;
    std::vector<uint8_t> frame(static_cast<std::size_t>(width) * height);
    ResetProgramState();
    lockInfo = LockedBuffer{1, width, height, width, frame.data()};
    simWidth = width;
    simHeight = height;
    sim::srand(5);
    for (int32_t noise : {0, 1}) {
        perlinFire = noise;
        EXPECT_EQ(AllocationsOf(KindleFire), 0) << "kindling, noise " << noise;
    }
    ScatterParticles();
    particleCount = MAX_PARTICLES;
    gravityY = 0.1;
    int32_t* const requests[] = {&kickRequested, &freezeRequested, &explodeRequested,
                                 &cometRequested, &emitterRequested};
    for (int32_t* request : requests) {
        EXPECT_EQ(AllocationsOf([request] {
                      *request = 1;
                      ApplyParticleEvents();
                  }),
                  0)
            << "event " << (request - requests[0]);
    }
    for (int32_t threads : {1, 4}) {
        SetRoundThreads(threads);
        EXPECT_EQ(AllocationsOf([] {
                      AssignTargets();
                      AdvanceIdleAngle();
                      MoveParticles(lockInfo);
                  }),
                  0)
            << "particles on " << threads << " threads";
    }
    SetRoundThreads(1);
    ResetProgramState();
}

}  // namespace
