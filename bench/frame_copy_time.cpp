// frame_copy_time.cpp -- the yardstick of the live present: one memcpy of a 32-bit frame
//
// Prints the median time of copying a WIDTH x HEIGHT frame of 32-bit pixels from one buffer
// to another, in milliseconds, over repeated copies (the buffers stay where the copies left
// them, as the suite's copy32 stages do). bench/live_cost.sh divides the full-screen
// present by it.
// Usage: frame_copy_time WIDTH HEIGHT
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int COPIES = 101;

}  // namespace

int main(int argc, char** argv) {
    const long width = argc == 3 ? std::strtol(argv[1], nullptr, 10) : 0;
    const long height = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        std::fprintf(stderr, "usage: frame_copy_time WIDTH HEIGHT (1 to 16384 each)\n");
        return 2;
    }
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::vector<unsigned char> source(bytes, 0x3C), target(bytes, 0);
    std::vector<double> times;
    for (int i = 0; i < COPIES; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(target.data(), source.data(), bytes);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        source[static_cast<size_t>(i)] =
            target[bytes - 1 - static_cast<size_t>(i)];  // keeps the copies apart
    }
    std::nth_element(times.begin(), times.begin() + COPIES / 2, times.end());
    std::printf("%.4f\n", times[COPIES / 2]);
    return 0;
}
