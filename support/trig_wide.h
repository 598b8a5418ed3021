// trig_wide.h -- the slow path of Sin, Cos and Atan2: 384-bit fixed point, correctly rounded
#pragma once

#include <cstdint>

// Each takes finite positive arguments and returns the exact value rounded to the nearest
// double. They work in fixed point with 384 fraction bits (absolute error below 2^-370,
// relative below 2^-300 for every result they are given), so they round correctly unless
// the exact value lies within 2^-300 of a midpoint between two doubles. The hardest
// doubles known for sin and cos lie about 2^-120 from one; for the pairs of atan2 no such
// search exists, and the nearest the checks of tests/trig construct lie about 2^-105 from
// one. Slow (about 4 microseconds): trig.cpp calls them only where its fast path cannot
// decide the rounding.

// sin(ax) and cos(ax) for 2^-27 <= ax <= DBL_MAX.
double SinWide(double ax);
double CosWide(double ax);

// The angle of (ax, ay) with ax, ay > 0 and finite, or of (-ax, ay) when `left`, for
// atan(min / max) of at least 2^-60 when the point lies in the right half: in [0, pi].
double Atan2Wide(double ay, double ax, bool left);

// How many times the functions above have been called since the program started (all
// threads together): how often the fast path could not decide.
uint64_t TrigWideCalls();
