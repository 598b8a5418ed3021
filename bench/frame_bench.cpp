// frame_bench.cpp -- whole frames of the program on the headless layer, one core or several
//
// The program's own start-up runs once (window, display mode, dialog, palette, scatter) on
// SDL's offscreen driver; each iteration is one FrameStep: particles, kindling, burn and
// Present. The calendar clock stands still and random events are off, so that every frame
// does the same kind of work. "headless" frames run the same steps with the layer told to
// make no picture of the blits: the frame's own work without showing it.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "bench/bench_frame.h"
#include "bench/bench_registry.h"
#include "display/display_surface.h"
#include "platform/portable/api/headless.h"
#include "platform/portable/api/test_hooks.h"
#include "platform/portable/main/program_module.h"
#include "sim/state/clock.h"
#include "sim/stages/events.h"
#include "sim/frame/frame_step.h"
#include "sim/state/random.h"
#include "sim/stages/round_pool.h"
#include "sim/state/window_handles.h"

namespace {

int64_t StillClock() { return 1700000000; }
uint32_t FixedSeed() { return 12345; }

// Starts the program once, at the first frame benchmark; false when it could not start.
bool Started() {
    static const bool started = [] {
        portable::UseHeadlessVideo();
        calendarClock = StillClock;
        startupSeed = FixedSeed;
        return StartProgram(portable::ProgramModule()) != 0;
    }();
    return started;
}

constexpr uint32_t SWARM_SEED = 4242;

// Frames flown untimed after the swarm is scattered afresh: the fire reaches its steady
// height (heat climbs one row a frame and is cold about 130 rows above a trail) and the
// swarm is under way. CINDER_SETTLE_FRAMES overrides it, to see how the cost moves with it.
int32_t SettleFrames() {
    static const int32_t frames = [] {
        const char* text = std::getenv("CINDER_SETTLE_FRAMES");
        const long n = text != nullptr ? std::strtol(text, nullptr, 10) : 240;
        return static_cast<int32_t>(n < 0 ? 0 : n > 100000 ? 100000 : n);
    }();
    return frames;
}

// Every repetition times the same frames: the swarm scattered over this size from one seed,
// the fire and its flags cleared, then SettleFrames() frames. A frame's cost depends on the
// swarm (how far the particles fly, so how long their trails are); without this each run
// timed whatever swarm the benchmarks before it had left at other sizes.
void RestartSwarm() {
    sim::srand(SWARM_SEED);
    ScatterParticles();
    idleAngle = 3.0;  // its value at start-up
    std::memset(burnActive, 0, sizeof burnActive);
    LockedBuffer buffer{};
    if (screen.Lock(&buffer)) {
        for (int32_t y = 0; y < buffer.height; ++y)
            std::memset(buffer.bits + static_cast<std::ptrdiff_t>(y) * buffer.pitch, 0,
                        buffer.width);
        screen.Unlock();
    }
    for (int32_t i = 0; i < SettleFrames(); ++i) FrameStep();
}

// One frame at a time of the program at this resolution, with the steering shared on
// `threads` threads; with `picture` false the window blits make no picture (the frame
// without showing it).
void BenchFrame(benchmark::State& state, int32_t resolution, int32_t threads, bool picture) {
    if (!Started()) {
        state.SkipWithError("the program did not start headless");
        return;
    }
    appActive = 1;
    randomEvents = 0;
    particleCount = MAX_PARTICLES;
    followLeader = 1;
    multipleLeaders = 1;
    gravityOn = 1;
    if (resolutionIndex != resolution) {
        resolutionIndex = resolution;
        simWidth = resolutionTable[resolution].width;
        simHeight = resolutionTable[resolution].height;
        modeChangePending = 1;
    }
    const int32_t before = RoundThreads();
    SetRoundThreads(threads);
    for (int32_t i = 0; i < 20; ++i) FrameStep();  // the mode change, and the swarm under way
    // Workers that slept through the other benchmarks take a while to get their cores back
    // on this shared machine; a tenth of a second of frames first, so that the timing sees
    // the frames the program runs one after the other.
    if (threads > 1) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (std::chrono::steady_clock::now() < until) FrameStep();
    }
    portable::DiscardWindowPixels(!picture);
    RestartSwarm();
    for (auto _ : state) {
        FrameStep();
        benchmark::ClobberMemory();
    }
    portable::DiscardWindowPixels(false);
    SetRoundThreads(before);
}

const bool registered = [] {
    for (int32_t i = 0; i < RESOLUTION_COUNT; ++i) {
        const std::string label = SizeLabel(resolutionTable[i].width, resolutionTable[i].height);
        AddStage("frame/1thread/" + label, [i](benchmark::State& s) { BenchFrame(s, i, 1, true); });
        AddStage(
            "frame/threads/" + label,
            [i](benchmark::State& s) { BenchFrame(s, i, FRAME_THREADS, true); }, true);
        AddStage("frame/headless/1thread/" + label,
                 [i](benchmark::State& s) { BenchFrame(s, i, 1, false); });
        AddStage(
            "frame/headless/threads/" + label,
            [i](benchmark::State& s) { BenchFrame(s, i, FRAME_THREADS, false); }, true);
    }
    const std::string threads = std::to_string(FRAME_THREADS) + " threads";
    AddRatio("frame 1600x1200, 10000 following, headless, 1 thread / copy8",
             "frame/headless/1thread/1600x1200", "copy8/1600x1200", 0);
    AddRatio("frame 1600x1200, 10000 following, headless, " + threads + " / copy8",
             "frame/headless/threads/1600x1200", "copy8/1600x1200", 12);
    AddRatio("frame 1600x1200, 10000 following, shown, 1 thread / copy8", "frame/1thread/1600x1200",
             "copy8/1600x1200", 0);
    AddRatio("frame 1600x1200, 10000 following, shown, " + threads + " / copy8",
             "frame/threads/1600x1200", "copy8/1600x1200", 0);
    return true;
}();

}  // namespace
