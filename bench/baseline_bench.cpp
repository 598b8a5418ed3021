// baseline_bench.cpp -- the yardsticks: copying the 8-bit frame and a 32-bit frame of its size
#include <cstring>

#include "bench/bench_frame.h"
#include "bench/bench_registry.h"

// Times one whole-frame memcpy per iteration between two separate aligned buffers. A static
// initialiser registers the copy at 1 and at 4 bytes per pixel for each row of resolutionTable, so
// a 640x480 frame moves 307,200 or 1,228,800 bytes. The ratio lines of the other benchmarks look
// up the copy8 stages by name, so a renamed stage silently drops their rows.
void BenchCopyFrame(benchmark::State& state, BenchSize size, int32_t bytesPerPixel) {
    AlignedFrame source(size.width, size.height, bytesPerPixel);
    AlignedFrame target(size.width, size.height, bytesPerPixel);
    std::memset(source.bits(), 0x3C, source.size());
    for (auto _ : state) {
        std::memcpy(target.bits(), source.bits(), source.size());
        benchmark::DoNotOptimize(target.bits());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(source.size()));
}

namespace {

const bool registered = [] {
    for (int32_t i = 0; i < RESOLUTION_COUNT; ++i) {
        const BenchSize size = SizeOf(i);
        const std::string label = SizeLabel(size.width, size.height);
        AddStage("copy8/" + label, [size](benchmark::State& s) { BenchCopyFrame(s, size, 1); });
        AddStage("copy32/" + label, [size](benchmark::State& s) { BenchCopyFrame(s, size, 4); });
    }
    return true;
}();

}  // namespace
