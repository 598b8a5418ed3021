// trail.h -- one particle's trail: a line three pixels wide
#pragma once

#include <cstdint>

#include "sim/state/state.h"

// Draws the line from (prevX, prevY) to (x, y), both truncated toward zero, into the
// buffer: the low byte of color at each centre pixel, edgeShade[color] on its two sides
// across the line's major axis. Nothing is drawn unless the start lies in the inner box
// [5, simWidth-5) x [3, simHeight-3); the end is also required to lie there, which it
// always does after MoveParticles' bounces (this only refuses non-finite or stray ends).
// color is 0..255. Used by MoveParticles.
void DrawTrail(const LockedBuffer& buffer, double prevX, double prevY, double x, double y,
               int32_t color);

// A trail as DrawTrail draws it: both ends truncated toward zero, and its colour; px is -1
// when the trail draws nothing (an end outside the inner box).
struct TrailLine {
    int32_t px, py, cx, cy;
    int32_t color;
};
// (Inline: MoveParticles makes one per particle, and a call would hand the five fields
// back through memory.)
inline TrailLine TrailLineOf(double prevX, double prevY, double x, double y, int32_t color) {
    // The box in which a whole three-pixel line stays inside the drawable area. Compared on
    // the doubles, which for finite values is the same as comparing their truncations, and
    // keeps a NaN or huge coordinate from ever being converted.
    const auto inside = [](double px, double py) {
        return px >= 5 && px < simWidth - 5 && py >= 3 && py < simHeight - 3;
    };
    if (!inside(prevX, prevY) || !inside(x, y)) return TrailLine{-1, 0, 0, 0, color};
    return TrailLine{static_cast<int32_t>(prevX), static_cast<int32_t>(prevY),
                     static_cast<int32_t>(x), static_cast<int32_t>(y), color};
}

// Rows first .. last-1 hold every pixel of a trail that is drawn.
struct TrailRows {
    int32_t first, last;
};
inline TrailRows RowsOf(const TrailLine& line) {
    return line.py < line.cy ? TrailRows{line.py - 1, line.cy + 2}
                             : TrailRows{line.cy - 1, line.py + 2};
}

// The pixels of a trail that lie on rows first .. last-1, and no others. Drawing every
// trail in index order this way, band of rows by band of rows, leaves every pixel as
// DrawTrail one trail after the other does: within a band the later trail still
// overwrites the earlier. Used by MoveParticles to share the drawing among threads.
void DrawTrailRows(const LockedBuffer& buffer, const TrailLine& line, int32_t first, int32_t last);
