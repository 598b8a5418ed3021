// trig_sets.h -- the argument sets the trig checks hold Sin, Cos and Atan2 to MPFR on: the
// same numbers on every build (splitmix64 and exact double operations)
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/trig_inputs.h"

namespace trig_sets {

enum class Function { Sin, Cos, Atan2 };

inline const char* FunctionName(Function f) {
    return f == Function::Sin ? "Sin" : f == Function::Cos ? "Cos" : "Atan2";
}

// One argument (y is unused by Sin and Cos).
struct Argument {
    double y, x;
};

// A set: its name, whether it samples the program's ranges (the rest cover every double),
// how many arguments a full run and a sample take, and how to draw the i-th of them.
struct Set {
    const char* name;
    Function function;
    bool programRange;
    int64_t full, sample;
    Argument (*draw)(Inputs& in, int64_t i, int64_t count);
};

// Any finite double, uniformly over bit patterns.
inline double AnyFinite(Inputs& in) {
    for (;;) {
        const double d = in.AnyBits();
        if (std::fabs(d) <= DBL_MAX) return d;
    }
}

// Random sign, exponent between lo and hi, random mantissa.
inline double Magnitude(Inputs& in, int lo, int hi) {
    const double v = std::ldexp(in.Uniform(1.0, 2.0), lo + int(in.Next() % uint64_t(hi - lo + 1)));
    return in.Next() & 1 ? -v : v;
}

// Up to 2^20 doubles away from v, most within a few.
inline double Around(Inputs& in, double v) {
    const int64_t steps = (in.Next() & 3) == 0 ? int64_t(in.Next() % (1 << 21)) - (1 << 20)
                                               : int64_t(in.Next() % 17) - 8;
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    b += uint64_t(steps);
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

constexpr double PI = 3.14159265358979323846;
constexpr double PIO4 = PI / 4;

inline Argument Angle(double x) { return {0.0, x}; }

// ---- Sine and cosine ----------------------------------------------------------------------

inline Argument Heading(Inputs& in, int64_t, int64_t) { return Angle(in.Uniform(-2 * PI, 2 * PI)); }
inline Argument WideAngle(Inputs& in, int64_t, int64_t) {
    return Angle(in.Uniform(-1000.0, 1000.0));
}
inline Argument MediumAngle(Inputs& in, int64_t, int64_t) { return Angle(in.Uniform(-2e6, 2e6)); }
inline Argument AnyAngle(Inputs& in, int64_t, int64_t) { return Angle(AnyFinite(in)); }
inline Argument AnyExponentAngle(Inputs& in, int64_t, int64_t) {
    return Angle(Magnitude(in, -1074, 1023));
}
// Next to k pi/4 for k up to 2^24 (every quadrant and octant boundary, small and large).
inline Argument NearQuarterPi(Inputs& in, int64_t, int64_t) {
    const int shift = int(in.Next() % 25);
    const double k = double(int64_t(in.Next() % (uint64_t(1) << shift)) + 1);
    return Angle((in.Next() & 1 ? -1 : 1) * Around(in, k * PIO4));
}
inline Argument TinyAngle(Inputs& in, int64_t, int64_t) { return Angle(Magnitude(in, -1074, -20)); }
inline Argument HugeAngle(Inputs& in, int64_t, int64_t) {
    return Angle(in.Next() % 8 == 0 ? Around(in, DBL_MAX) : Magnitude(in, 900, 1023));
}
// Where a Taylor term crosses an odd number of half ulps, results lie within a whisker of a
// midpoint for runs of consecutive arguments: sin(x) ~ x - x^3/6 with x^3/6 = (k + 1/2)
// ulp(x) (x = cbrt(3) 2^-26, cbrt(2.25, 3.75, 5.25, 6.75) 2^-25), cos(x) ~ 1 - x^2/2 with
// x^2/2 = (2k + 1) 2^-54 (x = sqrt(2k + 1) 2^-26.5).
inline Argument SinTaylorEdge(Inputs& in, int64_t i, int64_t) {
    static const double CENTERS[] = {0x1.7137449123ef6p-26, 0x1.4f747439b348ap-25,
                                     0x1.8db9cb7511e9dp-25, 0x1.bcee70ebe7ec9p-25,
                                     0x1.e3cf476542bd0p-25};
    const double c = CENTERS[i % 5];
    return Angle((i / 5) % 2 ? -Around(in, c) : Around(in, c));
}
inline Argument CosTaylorEdge(Inputs& in, int64_t i, int64_t) {
    static const double CENTERS[] = {0x1.6a09e667f3bcdp-27, 0x1.3988e1409212fp-26,
                                     0x1.94c583ada5b53p-26, 0x1.deeea11683f4ap-26};
    return Angle(Around(in, CENTERS[i % 4]));
}

// ---- Arctangent ---------------------------------------------------------------------------

inline Argument Velocity(Inputs& in, int64_t, int64_t) {
    return {in.Uniform(-20, 20), in.Uniform(-20, 20)};
}
inline Argument Distance(Inputs& in, int64_t, int64_t) {
    return {in.Uniform(-4000, 4000), in.Uniform(-4000, 4000)};
}
// |y/x| between 2^-80 and 2^-1, either sign of x.
inline Argument RatioNearZero(Inputs& in, int64_t, int64_t) {
    const double x = in.Uniform(-20, 20);
    return {x * Magnitude(in, -80, -1), x};
}
// |y/x| within 2^-10 of 1.
inline Argument RatioNearOne(Inputs& in, int64_t, int64_t) {
    const double x = in.Uniform(-20, 20);
    return {x * (in.Next() & 1 ? -1 : 1) * (1.0 + in.Uniform(-0x1p-10, 0x1p-10)), x};
}
// |y/x| between 2 and 2^80.
inline Argument RatioLarge(Inputs& in, int64_t, int64_t) {
    const double y = in.Uniform(-20, 20);
    return {y, y * Magnitude(in, -80, -1)};
}
inline Argument AnyPoint(Inputs& in, int64_t, int64_t) { return {AnyFinite(in), AnyFinite(in)}; }
inline Argument AnyExponentPoint(Inputs& in, int64_t, int64_t) {
    return {Magnitude(in, -1074, 1023), Magnitude(in, -1074, 1023)};
}
// Tiny ratios right of the axis: the exact division, subnormal results and their ties.
inline Argument TinyRatio(Inputs& in, int64_t i, int64_t) {
    if (i % 4 == 0) {  // odd multiples of 2^-1074 over small powers of two: exact ties
        const double y = double(2 * (in.Next() % 1000) + 1) * 0x1p-1074;
        return {in.Next() & 1 ? -y : y, std::ldexp(1.0, 1 + int(in.Next() % 12))};
    }
    const double x = Magnitude(in, -200, 1023);
    return {Magnitude(in, -1074, -60) * std::fabs(x), std::fabs(x)};
}
// atan(t) ~ t - t^3/3 next to a midpoint where t^3/3 = (k + 1/2) ulp(t) (t = cbrt(1.5,
// 4.5, 7.5) 2^-26, cbrt(1.875) 2^-25), and where the exact division gives way (t ~ 2^-60).
inline Argument AtanTaylorEdge(Inputs& in, int64_t i, int64_t) {
    static const double CENTERS[] = {0x1.250bfe1b082f5p-26, 0x1.a6a58d55e307cp-26,
                                     0x1.f51a62037e955p-26, 0x1.3bacd6561ff5dp-25, 0x1.0p-60};
    const double t = Around(in, CENTERS[i % 5]);
    if (i % 2) return {t, 1.0};  // exact ratios: t itself
    const double x = in.Uniform(1.0, 2.0);
    return {t * x, x};
}
// Zeros, infinities and NaN against everything.
inline Argument SpecialPoint(Inputs& in, int64_t i, int64_t) {
    static const double SPECIALS[] = {0.0,      -0.0,      INFINITY,   -INFINITY, NAN, DBL_MAX,
                                      -DBL_MAX, 0x1p-1074, -0x1p-1074, 1.0,       -1.0};
    const double a = SPECIALS[i % 11], b = i % 3 == 0 ? SPECIALS[(i / 11) % 11] : AnyFinite(in);
    return (i / 121) % 2 ? Argument{a, b} : Argument{b, a};
}

// The sets; a full run takes at least 10^7 arguments of the program's ranges and 10^6 of
// the whole double range per function, a sample 10^6 per function in all.
inline const std::vector<Set>& Sets() {
    static const std::vector<Set> sets = {
        {"headings in [-2pi, 2pi]", Function::Sin, true, 7000000, 500000, Heading},
        {"angles in [-1000, 1000]", Function::Sin, true, 2000000, 100000, WideAngle},
        {"angles in [-2e6, 2e6]", Function::Sin, true, 1000000, 60000, MediumAngle},
        {"next to multiples of pi/4", Function::Sin, true, 1000000, 60000, NearQuarterPi},
        {"Taylor edges", Function::Sin, true, 200000, 40000, SinTaylorEdge},
        {"any finite bits", Function::Sin, false, 1000000, 100000, AnyAngle},
        {"any exponent", Function::Sin, false, 500000, 60000, AnyExponentAngle},
        {"tiny and subnormal", Function::Sin, false, 200000, 40000, TinyAngle},
        {"largest", Function::Sin, false, 200000, 40000, HugeAngle},
        {"headings in [-2pi, 2pi]", Function::Cos, true, 7000000, 500000, Heading},
        {"angles in [-1000, 1000]", Function::Cos, true, 2000000, 100000, WideAngle},
        {"angles in [-2e6, 2e6]", Function::Cos, true, 1000000, 60000, MediumAngle},
        {"next to multiples of pi/4", Function::Cos, true, 1000000, 60000, NearQuarterPi},
        {"Taylor edges", Function::Cos, true, 200000, 40000, CosTaylorEdge},
        {"any finite bits", Function::Cos, false, 1000000, 100000, AnyAngle},
        {"any exponent", Function::Cos, false, 500000, 60000, AnyExponentAngle},
        {"tiny and subnormal", Function::Cos, false, 200000, 40000, TinyAngle},
        {"largest", Function::Cos, false, 200000, 40000, HugeAngle},
        {"velocities in [-20, 20]^2", Function::Atan2, true, 5000000, 400000, Velocity},
        {"distances in [-4000, 4000]^2", Function::Atan2, true, 2000000, 150000, Distance},
        {"ratios near 0", Function::Atan2, true, 1000000, 80000, RatioNearZero},
        {"ratios near +-1", Function::Atan2, true, 1000000, 80000, RatioNearOne},
        {"very large ratios", Function::Atan2, true, 1000000, 80000, RatioLarge},
        {"Taylor edges", Function::Atan2, true, 200000, 20000, AtanTaylorEdge},
        {"any finite bits", Function::Atan2, false, 1000000, 100000, AnyPoint},
        {"any exponents", Function::Atan2, false, 500000, 50000, AnyExponentPoint},
        {"tiny ratios", Function::Atan2, false, 200000, 20000, TinyRatio},
        {"zeros, infinities and NaN", Function::Atan2, false, 50000, 20000, SpecialPoint},
    };
    return sets;
}

// The arguments of a set, count of them, from a seed of its own.
inline std::vector<Argument> Draw(const Set& set, int64_t count) {
    uint64_t seed = 0x7121C0DEULL + uint64_t(set.function) * 1000003ULL;
    for (const char* c = set.name; *c; ++c) seed = seed * 131 + uint64_t(*c);
    Inputs in{seed};
    std::vector<Argument> args(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) args[size_t(i)] = set.draw(in, i, count);
    return args;
}

}  // namespace trig_sets
