// burn.h -- the burn pass that turns the 8-bit buffer into rising flame
#pragma once

#include "sim/state/state.h"

// Rewrites rows 2 .. simHeight-3 of lockInfo's buffer top to bottom, each pixel from itself
// and the three pixels below it, with one spark draw per row 3 .. simHeight-4. Called by
// the frame step once per drawn frame, after the kindling and before the unlock. With more
// than one round thread (round_pool.h) bands of rows are burned at once, with the same
// bytes, flags and draws.
void BurnFire();

// The same pass written plainly, one pixel at a time (burn_plain.cpp): the yardstick that
// every faster path is held to, byte for byte, draw for draw. For tests and benchmarks.
void BurnFirePlain();
