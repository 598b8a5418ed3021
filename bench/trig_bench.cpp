// trig_bench.cpp -- Sin, Cos and Atan2 against the C library's, alone and in a steering-shaped mix
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_registry.h"
#include "support/trig.h"
#include "support/trig_batch.h"

namespace {

// Registers a set of trigonometry benchmarks during static initialisation, before main runs. The
// scalar stages go through one timing loop and the batch stages through another, and both read the
// same lazily built input arrays, so paired stages do identical work on identical numbers. The
// ratios registered last name two stages each by string, so a stage name and its use in a ratio
// must change together.
constexpr int INPUT_COUNT = 10000;  // one frame's worth of particles

// Headings in [-3.5, 3.5], velocities in [-16, 16] and distances in [-1600, 1600].
struct Inputs {
    std::vector<double> heading, vx, vy, dx, dy;
    Inputs() {
        // The fixed seed gives every run the same inputs, which keeps timings comparable.
        uint64_t state = 0x7219;
        auto uniform = [&](double lo, double hi) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The top 53 bits times 2^-53 give a fraction in [0, 1) that a double holds exactly. A
            // shifted state of 2^52 gives 0.5, which maps [-3.5, 3.5] to 0.
            return lo + (hi - lo) * (double(state >> 11) * 0x1p-53);
        };
        for (int i = 0; i < INPUT_COUNT; ++i) {
            heading.push_back(uniform(-3.5, 3.5));
            vx.push_back(uniform(-16, 16));
            vy.push_back(uniform(-16, 16));
            dx.push_back(uniform(-1600, 1600));
            dy.push_back(uniform(-1600, 1600));
        }
    }
};

const Inputs& TheInputs() {
    static const Inputs inputs;
    return inputs;
}

template <typename Body>
void Run(benchmark::State& state, Body body) {
    // Fetched ahead of the loop, so that building the inputs on first use is not timed.
    const Inputs& in = TheInputs();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < INPUT_COUNT; ++i) sum += body(in, i);
        // Using the sum keeps the compiler from dropping the calls whose results it collects.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * INPUT_COUNT);
}

// The arithmetic of one steering particle: a speed, two angles, a turn and a new velocity.
template <double (*SIN)(double), double (*COS)(double), double (*ATAN2)(double, double)>
double SteerShaped(const Inputs& in, int i) {
    const double speed = std::sqrt(in.vx[i] * in.vx[i] + in.vy[i] * in.vy[i]);
    const double heading = ATAN2(in.vy[i], in.vx[i]);
    const double error = ATAN2(in.dy[i], in.dx[i]) - heading;
    // This equals 0.95 of the heading plus 0.05 of the target angle, so it stays between the two.
    // Heading 3 and target -3 give an error of -6 and a turned angle of 2.7.
    const double turned = heading + 0.05 * error;
    return speed * COS(turned) + speed * SIN(turned);
}

// One batch over a frame's 10000 headings (SinCosBatch) or velocities (Atan2Batch) per
// iteration, on the given path.
void RunBatch(benchmark::State& state, TrigBatchPath path, bool atan2) {
    if (SelectTrigBatchPath(path) != 1) {
        state.SkipWithError("this CPU or the cap does not run the path");
        return;
    }
    const Inputs& in = TheInputs();
    // Allocated outside the timed loop. Only SinCosBatch fills the second array.
    std::vector<double> first(INPUT_COUNT), second(INPUT_COUNT);
    for (auto _ : state) {
        if (atan2) {
            Atan2Batch(in.vy.data(), in.vx.data(), first.data(), INPUT_COUNT);
        } else {
            SinCosBatch(in.heading.data(), first.data(), second.data(), INPUT_COUNT);
        }
        benchmark::DoNotOptimize(first.data());
        benchmark::DoNotOptimize(second.data());
        // With both pointers escaped above, this makes the stored results count as read, so no
        // iteration's writes can be removed.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * INPUT_COUNT);
    // The chosen path outlives this call, so it is put back for whatever runs next.
    SelectTrigBatchPath(TrigBatchPath::Best);
}

// std::sin is overloaded; a plain function of one signature can serve as SteerShaped's template
// argument.
double LibSin(double x) { return std::sin(x); }
double LibCos(double x) { return std::cos(x); }
double LibAtan2(double y, double x) { return std::atan2(y, x); }

const bool registered = [] {
    AddStage("trig/sin/ours", [](benchmark::State& s) {
        Run(s, [](const Inputs& in, int i) { return Sin(in.heading[i]); });
    });
    AddStage("trig/sin/libm", [](benchmark::State& s) {
        Run(s, [](const Inputs& in, int i) { return LibSin(in.heading[i]); });
    });
    AddStage("trig/cos/ours", [](benchmark::State& s) {
        Run(s, [](const Inputs& in, int i) { return Cos(in.heading[i]); });
    });
    AddStage("trig/cos/libm", [](benchmark::State& s) {
        Run(s, [](const Inputs& in, int i) { return LibCos(in.heading[i]); });
    });
    AddStage("trig/atan2/ours", [](benchmark::State& s) {
        Run(s, [](const Inputs& in, int i) { return Atan2(in.vy[i], in.vx[i]); });
    });
    AddStage("trig/atan2/libm", [](benchmark::State& s) {
        Run(s, [](const Inputs& in, int i) { return LibAtan2(in.vy[i], in.vx[i]); });
    });
    AddStage("trig/steer/ours", [](benchmark::State& s) { Run(s, SteerShaped<Sin, Cos, Atan2>); });
    AddStage("trig/steer/libm",
             [](benchmark::State& s) { Run(s, SteerShaped<LibSin, LibCos, LibAtan2>); });
    for (const TrigBatchPath path : {TrigBatchPath::Scalar, TrigBatchPath::Avx512}) {
        const std::string name = TrigBatchPathName(path);
        // The path is captured by value because the stage runs long after this loop variable is
        // gone.
        AddStage("trig/sincos-batch/" + name,
                 [path](benchmark::State& s) { RunBatch(s, path, false); });
        AddStage("trig/atan2-batch/" + name,
                 [path](benchmark::State& s) { RunBatch(s, path, true); });
    }
    // Correctly rounded, yet within 2x (2.5x for Atan2) of the C library's own functions.
    AddRatio("Sin / libm sin", "trig/sin/ours", "trig/sin/libm", 2.0);
    AddRatio("Cos / libm cos", "trig/cos/ours", "trig/cos/libm", 2.0);
    AddRatio("Atan2 / libm atan2", "trig/atan2/ours", "trig/atan2/libm", 2.5);
    // The eight-lane batches at least 3x faster per element than one scalar call each.
    AddRatio("SinCosBatch avx512 / scalar", "trig/sincos-batch/avx512", "trig/sincos-batch/scalar",
             1.0 / 3.0);
    AddRatio("Atan2Batch avx512 / scalar", "trig/atan2-batch/avx512", "trig/atan2-batch/scalar",
             1.0 / 3.0);
    AddRatio("steering arithmetic, ours / libm", "trig/steer/ours", "trig/steer/libm", 0);
    return true;
}();

}  // namespace
