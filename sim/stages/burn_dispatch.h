// burn_dispatch.h -- choosing the instruction set that BurnFire runs on
//
// BurnFire picks the fastest path that this CPU and the cap (platform/cpu_cap.h) allow the
// first time it runs, and again after the cap changes. Tests and benchmarks force each path
// in turn to hold every one of them to the plain pass.
#pragma once

#include <cstdint>

enum class BurnPath : int32_t {
    Best,    // the fastest path this CPU and the cap allow
    Scalar,  // one group of four pixels at a time, no vector instructions
    Sse2,    // sixteen pixels at a time; every x86-64 CPU and the 32-bit Windows build
    Avx2,    // thirty-two pixels at a time, where the CPU and the OS support it
    Avx512,  // sixty-four pixels at a time (AVX-512 F, BW, VL and VBMI), where supported
};

// True when this CPU can run the path and the cap admits it; Best and Scalar always are.
bool BurnPathSupported(BurnPath path);

// Makes BurnFire use the path from now on (Best: the fastest supported one), until the cap
// changes. Returns 1, or 0 and changes nothing when the path is not supported.
int32_t SelectBurnPath(BurnPath path);

// The path BurnFire runs now; never Best.
BurnPath CurrentBurnPath();

// "scalar", "sse2", "avx2", "avx512" or "best": for test names and benchmark labels.
const char* BurnPathName(BurnPath path);
