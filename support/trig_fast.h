// trig_fast.h -- the fast paths of Sin, Cos and Atan2 before their rounding test
//
// trig.cpp evaluates each function in double-double to within FAST_PATH_BOUND of the
// result (each path's derivation is in the source), returns the rounding of that when
// every value within the bound rounds the same, and otherwise calls the slow path
// (trig_wide.h). The checks in tests/trig measure these paths against MPFR.
#pragma once

// Relative error bound of every fast path, and the larger factor the rounding test uses
// (see RoundsSurely in trig.cpp), which also covers its own roundings.
inline constexpr double FAST_PATH_BOUND = 0x1p-68;
inline constexpr double FAST_PATH_EPS = 0x1.4p-68;

// sin(x) (cosine = false) or cos(x) for finite |x| >= 2^-26, as hi + lo (lo not
// necessarily below hi's last bit).
void SinCosFast(double x, bool cosine, double& hi, double& lo);

// atan2(y, x) as hi + lo, for finite nonzero x and y; false (and nothing set) where
// Atan2 takes another way: a ratio |y/x| below 2^-60 with x > 0 is divided exactly.
bool Atan2Fast(double y, double x, double& hi, double& lo);
