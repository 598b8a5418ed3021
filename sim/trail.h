// trail.h -- one particle's trail: a line three pixels wide
#pragma once

#include <cstdint>

#include "sim/state.h"

// Draws the line from (prevX, prevY) to (x, y), both truncated toward zero, into the
// buffer: the low byte of color at each centre pixel, edgeShade[color] on its two sides
// across the line's major axis. Nothing is drawn unless the start lies in the inner box
// [5, simWidth-5) x [3, simHeight-3); the end is also required to lie there, which it
// always does after MoveParticles' bounces (this only refuses non-finite or stray ends).
// color is 0..255. Used by MoveParticles.
void DrawTrail(const LockedBuffer& buffer, double prevX, double prevY, double x, double y,
               int32_t color);
