// burn_bench.cpp -- the burn pass on empty, sparse and dense frames, every path and the plain one
#include <cstring>
#include <vector>

#include "bench/bench_frame.h"
#include "bench/bench_registry.h"
#include "sim/stages/burn.h"
#include "sim/stages/burn_dispatch.h"
#include "sim/state/random.h"

namespace {

// A dense frame cools by about 1.5 per pass; it is painted again (untimed) this often, long
// before any group can go cold.
constexpr int32_t DENSE_REPAINT = 16;

// `path` Best with `plain` set times BurnFirePlain instead of BurnFire.
void BenchBurn(benchmark::State& state, Scene scene, BenchSize size, BurnPath path, bool plain) {
    // A plain run skips the selection, because && stops at `plain`, and so never depends on what
    // this CPU supports. For the others any result but 1 ends the benchmark before a frame is
    // built.
    if (!plain && SelectBurnPath(path) != 1) {
        state.SkipWithError("this CPU cannot run the path");
        return;
    }
    AlignedFrame frame(size.width, size.height);
    PaintScene(frame, scene, 20240);
    // Copies of the pixels and of the group flags, both taken right after painting. They are put
    // back together, since each set of flags belongs to one picture.
    const std::vector<uint8_t> painted(frame.bits(), frame.bits() + frame.size());
    const std::vector<uint8_t> paintedFlags(burnActive, burnActive + BURN_GROUPS);
    frame.Install();
    sim::srand(1);
    uint8_t* const warmedRow = frame.Row(size.height - 3);
    int32_t passes = 0;
    for (auto _ : state) {
        if (plain) {
            BurnFirePlain();
        } else {
            BurnFire();
        }
        // Each scene is kept in its own way. Empty needs nothing; Sparse clears one row inside the
        // timing, 1600 bytes at 1600x1200, so its figures include that; Dense repaints with the
        // timer stopped after 16 passes, about 24 levels of cooling.
        if (scene == Scene::Sparse) {
            // Only the kindling row stays hot: undo the one row the pass warmed from it.
            std::memset(warmedRow, 0, static_cast<std::size_t>(size.width));
        } else if (scene == Scene::Dense && ++passes == DENSE_REPAINT) {
            state.PauseTiming();
            std::memcpy(frame.bits(), painted.data(), painted.size());
            std::memcpy(burnActive, paintedFlags.data(), BURN_GROUPS);
            passes = 0;
            state.ResumeTiming();
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(frame.size()));
    // The chosen path outlives this call, so Best is put back for whatever burns next.
    SelectBurnPath(BurnPath::Best);
}

// Initialising this constant does the registering, before main runs. Each size gets 18 stages:
// three scenes, each with the plain pass and five paths. The lambdas capture by value because the
// loop variables are gone when the bodies run.
const bool registered = [] {
    const Scene scenes[] = {Scene::Empty, Scene::Sparse, Scene::Dense};
    const BurnPath paths[] = {BurnPath::Best, BurnPath::Scalar, BurnPath::Sse2, BurnPath::Avx2,
                              BurnPath::Avx512};
    for (int32_t i = 0; i < RESOLUTION_COUNT; ++i) {
        const BenchSize size = SizeOf(i);
        const std::string label = SizeLabel(size.width, size.height);
        for (Scene scene : scenes) {
            const std::string stem = std::string("burn/") + SceneName(scene) + "/";
            AddStage(stem + "plain/" + label,
                     [=](benchmark::State& s) { BenchBurn(s, scene, size, BurnPath::Best, true); });
            for (BurnPath path : paths) {
                AddStage(stem + BurnPathName(path) + "/" + label,
                         [=](benchmark::State& s) { BenchBurn(s, scene, size, path, false); });
            }
        }
    }
    // Both names must match registered stage names letter for letter. A limit of 1.5 lets the burn
    // take up to one and a half copies.
    AddRatio("burn dense 1600x1200 / copy8", "burn/dense/best/1600x1200", "copy8/1600x1200", 1.5);
    AddRatio("burn dense 640x480 / copy8", "burn/dense/best/640x480", "copy8/640x480", 2.3);
    AddRatio("burn sparse 1600x1200 / copy8", "burn/sparse/best/1600x1200", "copy8/1600x1200", 1.0);
    AddRatio("burn empty 1600x1200 / copy8", "burn/empty/best/1600x1200", "copy8/1600x1200", 0);
    // The plain pass is on top here, so -15 asks that it take at least 15 times as long as the
    // best path.
    AddRatio("plain / burn, dense 1600x1200", "burn/dense/plain/1600x1200",
             "burn/dense/best/1600x1200", -15);
    AddRatio("plain / burn, dense 640x480", "burn/dense/plain/640x480", "burn/dense/best/640x480",
             -15);
    AddRatio("plain / burn, sparse 1600x1200", "burn/sparse/plain/1600x1200",
             "burn/sparse/best/1600x1200", 0);
    AddRatio("sse2 / best, dense 1600x1200", "burn/dense/sse2/1600x1200",
             "burn/dense/best/1600x1200", 0);
    AddRatio("avx2 / best, dense 1600x1200", "burn/dense/avx2/1600x1200",
             "burn/dense/best/1600x1200", 0);
    return true;
}();

}  // namespace
