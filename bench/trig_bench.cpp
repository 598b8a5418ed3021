// trig_bench.cpp -- Sin, Cos and Atan2 against the C library's, alone and in a steering-shaped mix
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/bench_registry.h"
#include "support/trig.h"

namespace {

// Compares Sin, Cos and Atan2 with the C library's functions on identical data. TheInputs builds
// the shared arrays once, Run sums a body over all of them in each iteration, and the stages come
// in ours/libm pairs whose names the ratios join. SteerShaped takes its three functions as
// template arguments, so both sides do the same surrounding arithmetic.
constexpr int INPUT_COUNT = 10000;  // one frame's worth of particles

// Headings in [-3.5, 3.5], velocities in [-16, 16] and distances in [-1600, 1600].
struct Inputs {
    std::vector<double> heading, vx, vy, dx, dy;
    Inputs() {
        uint64_t state = 0x7219;
        auto uniform = [&](double lo, double hi) {
            // A linear congruential step that relies on unsigned wrap at 2^64. The fixed start
            // gives the same inputs in each run.
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The shift keeps the top 53 bits, which a double holds exactly, and the scale brings
            // them into [0, 1). A fraction of 0.5 over [-16, 16] gives 0.
            return lo + (hi - lo) * (double(state >> 11) * 0x1p-53);
        };
        for (int i = 0; i < INPUT_COUNT; ++i) {
            // The five draws share one sequence, so reordering them changes the values in all the
            // arrays.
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
    // Fetched before the timed loop, so the first caller's construction of the arrays is not
    // measured.
    const Inputs& in = TheInputs();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < INPUT_COUNT; ++i) sum += body(in, i);
        // Using the sum keeps the compiler from discarding the calls that produced it.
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
    // This equals 0.95 of the heading plus 0.05 of the target angle, so it stays between the two
    // without wrapping the difference: heading 3 and target -3 give error -6 and a result of 2.7.
    const double turned = heading + 0.05 * error;
    return speed * COS(turned) + speed * SIN(turned);
}

// std::sin and its kin are overloaded; these wrappers give each a single double signature that can
// serve as a template argument.
double LibSin(double x) { return std::sin(x); }
double LibCos(double x) { return std::cos(x); }
double LibAtan2(double y, double x) { return std::atan2(y, x); }

const bool registered = [] {
    AddStage("trig/sin/ours", [](benchmark::State& s) { Run(s, [](const Inputs& in, int i) { return Sin(in.heading[i]); }); });
    AddStage("trig/sin/libm", [](benchmark::State& s) { Run(s, [](const Inputs& in, int i) { return LibSin(in.heading[i]); }); });
    AddStage("trig/cos/ours", [](benchmark::State& s) { Run(s, [](const Inputs& in, int i) { return Cos(in.heading[i]); }); });
    AddStage("trig/cos/libm", [](benchmark::State& s) { Run(s, [](const Inputs& in, int i) { return LibCos(in.heading[i]); }); });
    AddStage("trig/atan2/ours", [](benchmark::State& s) {
        Run(s, [](const Inputs& in, int i) { return Atan2(in.vy[i], in.vx[i]); });
    });
    AddStage("trig/atan2/libm", [](benchmark::State& s) {
        Run(s, [](const Inputs& in, int i) { return LibAtan2(in.vy[i], in.vx[i]); });
    });
    AddStage("trig/steer/ours", [](benchmark::State& s) { Run(s, SteerShaped<Sin, Cos, Atan2>); });
    AddStage("trig/steer/libm", [](benchmark::State& s) { Run(s, SteerShaped<LibSin, LibCos, LibAtan2>); });
    AddRatio("Sin / libm sin", "trig/sin/ours", "trig/sin/libm", 0);
    AddRatio("Cos / libm cos", "trig/cos/ours", "trig/cos/libm", 0);
    AddRatio("Atan2 / libm atan2", "trig/atan2/ours", "trig/atan2/libm", 0);
    AddRatio("steering arithmetic, ours / libm", "trig/steer/ours", "trig/steer/libm", 0);
    return true;
}();

}  // namespace
