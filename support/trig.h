// trig.h -- sine, cosine and two-argument arctangent computed the same, bit for bit, everywhere
#pragma once

// The steering and the particle events turn angles into directions and back with these
// instead of the C library's, whose last bits differ from one platform's runtime to the
// next. Each returns the correctly rounded result: the exact value rounded to the nearest
// double, ties to even, for every finite argument, so every build, CPU and path gives the
// same bits, and so does any C library that rounds these functions correctly. They use
// only double additions, multiplications and divisions in a fixed order (the build forbids
// contraction into fused multiply-adds and, on 32-bit x86, uses SSE2 doubles) and 32-bit
// limb integer arithmetic: a double-double fast path with a proven error bound, a test of
// whether that bound decides the rounding, and a 384-bit slow path for the rest, about
// one call in 20,000 (trig_fast.h, trig_wide.h).

// Sine of x radians. NaN and +-infinity give NaN; Sin(-x) == -Sin(x) exactly, -0 gives -0.
double Sin(double x);

// Cosine of x radians. NaN and +-infinity give NaN; Cos(-x) == Cos(x) exactly.
double Cos(double x);

// Angle of the point (x, y) in [-pi, pi], with the special cases of C99's atan2: signed
// zeros choose between +-0 and +-pi, infinities give multiples of pi/4, NaN gives NaN.
// Atan2(-y, x) == -Atan2(y, x) exactly.
double Atan2(double y, double x);
