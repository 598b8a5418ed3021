// stopwatch.h -- interval timing on the high-resolution performance counter
#pragma once

#include <cstdint>

// Measures from the last Start to each Elapsed in whole ticks of the caller's choosing.
// The frame step times each of its stages with the one instance, frameTimer.
class Stopwatch {
public:
    // Reads the counter frequency once; its result is not tested.
    Stopwatch();

    // Reads the counter into start.
    void Start();

    // Reads the counter into now and returns (now - start) * ticksPerSecond / frequency,
    // truncated toward zero. Does not restart. A frequency of 0 (no high-resolution
    // counter) gives 0. A product beyond 64 bits is still divided exactly; an interval or
    // a quotient beyond 64 bits saturates at INT64_MAX or INT64_MIN.
    int64_t Elapsed(int32_t ticksPerSecond);

    int64_t start = 0;      // counter value read by the last Start
    int64_t frequency = 0;  // counter units per second
    int64_t now = 0;        // counter value read by the last Elapsed
};

// Times the frame step's stages in 0.1 ms ticks; constructed during static
// initialisation (support/global_objects.cpp), after fireNoise and before screen.
extern Stopwatch frameTimer;
