// random.h -- the program's own random generator, one sequence for the whole simulation
//
// It is part of the program, not the C library's rand (whose recurrence differs between
// platforms), so the same seed gives the same frames everywhere. It lives in a namespace
// because the names rand and srand belong to the C library at global scope.
#pragma once

#include <cstdint>

namespace sim {

// Sets the state. Start-up seeds once from the calendar clock; nothing else seeds it.
void srand(uint32_t seed);

// The one generator state; written only by srand and rand.
extern uint32_t randomState;

// state = state * 214013 + 2531011 (mod 2^32); returns bits 16..30: 0 .. 32767. Inline, so
// that the loops drawing once per pixel or per row (kindling, sparks) do not call out for
// every draw.
inline int32_t rand() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
}

// rand() % 10000 - 5000: an integer in [-5000, 5000) from exactly one draw.
int32_t RandomSpread();

// The generator's state, for tests and tools that save and compare it.
uint32_t RandomState();

}  // namespace sim
