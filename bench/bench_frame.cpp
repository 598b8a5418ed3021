// bench_frame.cpp -- aligned frame buffers and scene painting for the benchmarks
#include "bench/bench_frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

// Rows are packed, so the pitch is exactly width times bytesPerPixel. Only the allocation is
// rounded up to 64: a 100 x 3 frame at one byte a pixel allocates 320 bytes, while size_ stays
// 300.
AlignedFrame::AlignedFrame(int32_t width, int32_t height, int32_t bytesPerPixel)
    : width_(width),
      height_(height),
      pitch_(width * bytesPerPixel),
      size_(static_cast<std::size_t>(pitch_) * height) {
    // aligned_alloc wants a multiple of the alignment.
    bits_ = static_cast<uint8_t*>(std::aligned_alloc(64, (size_ + 63) & ~std::size_t{63}));
    if (bits_ == nullptr) {
        std::fprintf(stderr, "cinderwick_bench: no memory for a %zu-byte frame\n", size_);
        std::exit(1);
    }
    std::memset(bits_, 0, size_);
}

AlignedFrame::~AlignedFrame() { std::free(bits_); }

// The globals borrow bits_ without owning it, so this frame must outlive every stage that reads
// lockInfo.
void AlignedFrame::Install() {
    lockInfo = LockedBuffer{1, width_, height_, pitch_, bits_};
    simWidth = width_;
    simHeight = height_;
}

const char* SceneName(Scene scene) {
    switch (scene) {
    case Scene::Empty: return "empty";
    case Scene::Sparse: return "sparse";
    case Scene::Dense: return "dense";
    }
    return "unknown";
}

void PaintScene(AlignedFrame& frame, Scene scene, uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> heat(0, 255);
    // Frame and flags are cleared first, so nothing of an earlier scene survives and Empty needs
    // no further work.
    std::memset(frame.bits(), 0, frame.size());
    std::memset(burnActive, 0, sizeof burnActive);
    const int32_t w = frame.width(), h = frame.height();
    switch (scene) {
    case Scene::Empty: break;
    case Scene::Sparse:
        // Four columns at each side stay cold: at width 640, x runs from 4 to 635.
        for (int32_t x = 4; x < w - 4; ++x) frame.Row(h - 2)[x] = static_cast<uint8_t>(heat(gen));
        break;
    case Scene::Dense:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) frame.Row(y)[x] = static_cast<uint8_t>(heat(gen));
        // Every byte becomes 1, which leaves each flag nonzero whatever its width.
        std::memset(burnActive, 1, sizeof burnActive);
        break;
    }
}
