// random_event_seeds.h -- generator seeds with which the random event misses or fires each kind
#pragma once

#include <cstdint>

// Worked out by hand from the generator (state = state * 214013 + 2531011, a draw is bits
// 16..30 of the new state): on a new second the event fires when its first draw is a
// multiple of 20, and then the second draw % 5 picks kick, freeze, explosion, comet or
// emitter.
constexpr uint32_t EVENT_MISS_SEED = 1;  // first draw 41: 41 % 20 = 1
constexpr uint32_t EVENT_KIND_SEEDS[5] = {
    25,   // first draw 120 (% 20 = 0), second 14285 (% 5 = 0): kick
    19,   // 100, then 15331 (% 5 = 1): freeze
    172,  // 600, then 21437 (% 5 = 2): explosion
    123,  // 440, then 19053 (% 5 = 3): comet
    74,   // 280, then 16669 (% 5 = 4): emitter
};
