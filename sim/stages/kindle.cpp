// kindle.cpp -- the kindling row: a random walk or a row of lattice noise
#include "sim/stages/kindle.h"

#include <cstddef>

#include "sim/state/random.h"
#include "sim/state/state.h"
#include "support/noise_field.h"

namespace {

// Each pixel wanders by -32..+32 from its own value; a cold pixel starts again from the
// value just written to its left.
void KindleRandomWalk(uint8_t* row) {
    int32_t v = sim::rand() & 255;
    for (int32_t x = 4; x <= simWidth - 5; ++x) {
        if (row[x] != 0) v = row[x];
        v = v + (sim::rand() % 65 - 32);
        if (v < 0) v = 0;
        if (v > 255) v = 255;
        row[x] = static_cast<uint8_t>(v);
    }
}

// Three octaves along x at the current time; the result is always 64..255.
void KindleNoise(uint8_t* row) {
    noiseTime = noiseTime + noiseStep;
    for (int32_t x = 4; x <= simWidth - 5; ++x) {
        const double s = fireNoise.Sample(static_cast<double>(x) * noiseStep, noiseTime, 2, 0, 0);
        row[x] = static_cast<uint8_t>(static_cast<int32_t>(s * 191.0) + 64);
    }
}

}  // namespace

void KindleFire() {
    if (lockInfo.bits == nullptr || simHeight < 3) return;
    uint8_t* row = lockInfo.bits + static_cast<std::ptrdiff_t>(simHeight - 2) * lockInfo.pitch;
    if (perlinFire == 0) {
        KindleRandomWalk(row);
    } else {
        KindleNoise(row);
    }
}
