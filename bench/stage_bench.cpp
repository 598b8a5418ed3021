// stage_bench.cpp -- the drawing stages of a frame other than the burn: kindling, particles
#include <cstring>

#include "bench/bench_frame.h"
#include "bench/bench_registry.h"
#include "sim/stages/events.h"
#include "sim/stages/kindle.h"
#include "sim/stages/particles.h"
#include "sim/state/random.h"
#include "sim/stages/round_pool.h"
#include "support/noise_field.h"
#include "support/palette.h"

namespace {

// One KindleFire per iteration on a frame of this size: the random walk or the noise row.
void BenchKindle(benchmark::State& state, BenchSize size, bool noise) {
    ResetProgramState();
    AlignedFrame frame(size.width, size.height);
    frame.Install();
    perlinFire = noise ? 1 : 0;
    sim::srand(9);
    for (auto _ : state) {
        KindleFire();
        benchmark::ClobberMemory();
    }
    ResetProgramState();
}

// One frame's particle work: targets, idle angle and MoveParticles with its trails, for
// `count` live particles scattered over the frame and then following their leaders (or
// only falling). The swarm moves on from iteration to iteration as it would in the program.
void BenchParticles(benchmark::State& state, BenchSize size, int32_t count, bool follow) {
    ResetProgramState();
    AlignedFrame frame(size.width, size.height);
    frame.Install();
    BuildPalette(0);
    sim::srand(10);
    ScatterParticles();
    particleCount = count;
    followLeader = follow ? 1 : 0;
    gravityY = 0.1;
    const LockedBuffer buffer = lockInfo;
    for (auto _ : state) {
        AssignTargets();
        AdvanceIdleAngle();
        MoveParticles(buffer);
        benchmark::ClobberMemory();
    }
    ResetProgramState();
}

const bool registered = [] {
    for (int32_t i = 0; i < RESOLUTION_COUNT; ++i) {
        const BenchSize size = SizeOf(i);
        const std::string label = SizeLabel(size.width, size.height);
        AddStage("kindle/walk/" + label,
                 [size](benchmark::State& s) { BenchKindle(s, size, false); });
        AddStage("kindle/noise/" + label,
                 [size](benchmark::State& s) { BenchKindle(s, size, true); });
        for (int32_t count : {300, MAX_PARTICLES}) {
            for (bool follow : {true, false}) {
                AddStage(
                    "particles/" + std::to_string(count) + (follow ? "/follow/" : "/fall/") + label,
                    [=](benchmark::State& s) { BenchParticles(s, size, count, follow); });
            }
        }
    }
    AddRatio("kindle walk 1600x1200 / copy8", "kindle/walk/1600x1200", "copy8/1600x1200", 0);
    AddRatio("kindle noise 1600x1200 / copy8", "kindle/noise/1600x1200", "copy8/1600x1200", 0);
    AddRatio("particles 10000 follow 1600x1200 / copy8", "particles/10000/follow/1600x1200",
             "copy8/1600x1200", 0);
    AddRatio("particles 300 follow 640x480 / copy8", "particles/300/follow/640x480",
             "copy8/640x480", 0);
    return true;
}();

}  // namespace
