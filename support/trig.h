// trig.h -- sine, cosine and two-argument arctangent computed the same, bit for bit, everywhere
#pragma once

// The steering and the particle events turn angles into directions and back with these
// instead of the C library's, whose last bits differ from one platform's runtime to the
// next. They use only double additions, multiplications and divisions in a fixed order
// (the build forbids contraction into fused multiply-adds and, on 32-bit x86, uses SSE2
// doubles), so every build returns the same bits for the same argument.
//
// Accuracy: less than one unit in the last place for every finite argument (Sin and Cos
// within about 0.8, Atan2 within about 0.53). Sin and Cos of arguments beyond 1.6e6 in
// magnitude take a slower reduction by 2/pi to 1200 bits, just as accurate.

// Sine of x radians. NaN and +-infinity give NaN; Sin(-x) == -Sin(x) exactly, -0 gives -0.
double Sin(double x);

// Cosine of x radians. NaN and +-infinity give NaN; Cos(-x) == Cos(x) exactly.
double Cos(double x);

// Angle of the point (x, y) in [-pi, pi], with the special cases of C99's atan2: signed
// zeros choose between +-0 and +-pi, infinities give multiples of pi/4, NaN gives NaN.
// Atan2(-y, x) == -Atan2(y, x) exactly.
double Atan2(double y, double x);
