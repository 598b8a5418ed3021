// round_pool_sleep_test.cpp -- the pool's workers sleep between rounds a frame apart
//
// A small frame shares only its burn: one round a frame, and a worker that looks out for
// the next round after it spins for nothing. Rounds that come long after the one before
// must find the workers asleep at once; rounds that follow each other closely (a large
// frame's targets, motion and burn) keep them looking out, and every round still runs
// each item exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "sim/stages/round_pool.h"

namespace {

// The workers' spin lasts 250 us; these gaps lie well either side of it.
constexpr auto FRAME_GAP = std::chrono::milliseconds(4);
constexpr int32_t ITEMS = 8;

struct Tally {
    std::atomic<int32_t> runs[ITEMS];
};

void CountItem(void* context, int32_t item, int32_t /*thread*/) {
    static_cast<Tally*>(context)->runs[item].fetch_add(1, std::memory_order_relaxed);
}

// Runs `frames` frames of `roundsPerFrame` back-to-back rounds, FRAME_GAP apart, checking
// that each round ran every item once; returns how many spins timed out in the last
// `measured` frames, and whether the workers were set to spin at the end.
RoundPoolCounts RunFrames(int32_t frames, int32_t roundsPerFrame, int32_t measured,
                          uint64_t* timedOut) {
    uint64_t before = 0;
    for (int32_t f = 0; f < frames; ++f) {
        if (f == frames - measured) {
            std::this_thread::sleep_for(FRAME_GAP);  // the spins of earlier frames end
            before = GetRoundPoolCounts().spinsTimedOut;
        }
        for (int32_t r = 0; r < roundsPerFrame; ++r) {
            Tally tally{};
            RunRound({CountItem, nullptr, nullptr, false, &tally}, ITEMS, 0, 4);
            for (int32_t i = 0; i < ITEMS; ++i)
                EXPECT_EQ(tally.runs[i].load(), 1) << "frame " << f << " item " << i;
        }
        std::this_thread::sleep_for(FRAME_GAP);
    }
    const RoundPoolCounts counts = GetRoundPoolCounts();
    *timedOut = counts.spinsTimedOut - before;
    return counts;
}

struct SleepCase {
    const char* name;
    int32_t roundsPerFrame;
    bool spinning;  // whether the workers still look out for the next round
};

const SleepCase SLEEP_CASES[] = {
    {"one round a frame: the workers sleep at once", 1, false},
    {"three rounds back to back a frame: the workers spin between them", 3, true},
};

TEST(RoundPoolSleep, WorkersSpinOnlyWhileRoundsFollowClosely) {
    SetRoundThreads(4);
    for (const SleepCase& c : SLEEP_CASES) {
        SCOPED_TRACE(c.name);
        uint64_t timedOut = 0;
        // 48 frames: more than the pool's look-back of 32 rounds even at one round a frame.
        const RoundPoolCounts counts = RunFrames(48, c.roundsPerFrame, 8, &timedOut);
        EXPECT_EQ(counts.spinning, c.spinning);
        // Asleep, no worker spins until its time runs out; spinning, the last round of
        // each frame leaves them spinning into the gap.
        if (c.spinning) EXPECT_GT(timedOut, 0u);
        else EXPECT_EQ(timedOut, 0u);
    }
}

}  // namespace
