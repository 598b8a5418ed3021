// bench_frame.h -- 64-byte aligned frame buffers and the scenes the stages are timed on
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/state/state.h"

namespace benchmark {
class State;
}

// One frame buffer on a 64-byte boundary (a misaligned one makes even memcpy slower).
class AlignedFrame {
public:
    AlignedFrame(int32_t width, int32_t height, int32_t bytesPerPixel = 1);
    ~AlignedFrame();
    AlignedFrame(const AlignedFrame&) = delete;
    AlignedFrame& operator=(const AlignedFrame&) = delete;

    uint8_t* bits() { return bits_; }
    std::size_t size() const { return size_; }
    uint8_t* Row(int32_t y) { return bits_ + static_cast<std::size_t>(y) * pitch_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t pitch() const { return pitch_; }

    // Makes this the locked frame: lockInfo, simWidth and simHeight.
    void Install();

private:
    int32_t width_, height_, pitch_;
    std::size_t size_;
    uint8_t* bits_;
};

// What the fire looks like when a stage is timed.
enum class Scene {
    Empty,   // all cold, flags clear: every group is skipped
    Sparse,  // only the kindling row hot: all but the bottom rows are skipped
    Dense,   // heat in every pixel, every flag set: no group is skipped
};

const char* SceneName(Scene scene);

// Fills `frame` (and burnActive) with the scene; the same seed gives the same frame.
void PaintScene(AlignedFrame& frame, Scene scene, uint32_t seed);

// The display sizes the benchmarks run at: the rows of resolutionTable.
struct BenchSize {
    int32_t width, height;
};
inline BenchSize SizeOf(int32_t index) {
    return {resolutionTable[index].width, resolutionTable[index].height};
}

// The yardstick: one memcpy of a frame of this size, both buffers 64-byte aligned and hot.
void BenchCopyFrame(benchmark::State& state, BenchSize size, int32_t bytesPerPixel);
