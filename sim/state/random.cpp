// random.cpp -- the linear congruential generator behind every random choice
#include "sim/state/random.h"

namespace sim {

uint32_t randomState = 1;

void srand(uint32_t seed) { randomState = seed; }

int32_t RandomSpread() { return rand() % 10000 - 5000; }

uint32_t RandomState() { return randomState; }

}  // namespace sim
