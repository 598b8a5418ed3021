// random.cpp -- the linear congruential generator behind every random choice
#include "sim/random.h"

namespace sim {

// The one generator state; written only by srand and rand.
static uint32_t randomState = 1;

void srand(uint32_t seed) { randomState = seed; }

int32_t rand() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
}

int32_t RandomSpread() { return rand() % 10000 - 5000; }

uint32_t RandomState() { return randomState; }

}  // namespace sim
