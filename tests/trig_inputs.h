// trig_inputs.h -- the trig tests' arguments: splitmix64, the same numbers on every platform
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// A splitmix64 stream of test arguments.
struct Inputs {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double Uniform(double lo, double hi) {
        return lo + (hi - lo) * (double(Next() >> 11) * 0x1p-53);
    }
    // Any double at all: every exponent, NaNs and infinities included.
    double AnyBits() {
        const uint64_t b = Next();
        double d;
        std::memcpy(&d, &b, sizeof d);
        return d;
    }
    // Random sign, exponent spread evenly over the whole range.
    double AnyMagnitude() {
        return (Next() & 1 ? -1.0 : 1.0) * std::ldexp(Uniform(1.0, 2.0), int(Next() % 2100) - 1075);
    }
    // Up to four doubles away from v.
    double Near(double v) {
        for (int64_t steps = int64_t(Next() % 9) - 4; steps != 0; steps += steps > 0 ? -1 : 1)
            v = std::nextafter(v, steps > 0 ? std::numeric_limits<double>::infinity()
                                            : -std::numeric_limits<double>::infinity());
        return v;
    }
};
