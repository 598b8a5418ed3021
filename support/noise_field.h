// noise_field.h -- smooth two-dimensional value noise summed over octaves
#pragma once

#include <cstdint>

// A lattice of random values blended with a smooth step, summed over up to seven octaves.
// It has its own generator and never touches the simulation's random sequence. The
// noise-driven kindling reads one row of it per frame.
class NoiseField {
public:
    // Tables all zero until Seed is called.
    NoiseField() = default;
    // Seeds at construction: the global instance is seeded before start-up this way.
    explicit NoiseField(int32_t seed) { Seed(seed); }

    // Rebuilds both tables from a 32-bit linear congruential sequence started at seed:
    // 256 steps for the hash, then two steps per value entry.
    void Seed(int32_t seed);

    // Noise at (x, y) in lattice units, summing octaves 0 .. lastOctave, in [0, 1].
    // periodX/periodY wrap the first octave every that many cells (doubling per octave);
    // 0 or a negative period means no wrapping. Defined answers for odd arguments:
    // lastOctave outside 0..6 gives 0.5; so does a coordinate that is not finite or whose
    // value in any summed octave (after the offsets and doublings) lies outside the open
    // range (-2^31, 2^31), where its cell would not fit a signed 32-bit integer. Periods
    // are doubled in 64 bits, so a large period never overflows.
    double Sample(double x, double y, int32_t lastOctave, int32_t periodX, int32_t periodY) const;

    uint8_t latticeHash[256] = {};  // random bytes 0..255 (values repeat)
    double latticeValue[256] = {};  // random values in [0, 1]

    // 2^-k: the weight of octave k.
    static constexpr double OCTAVE_AMPLITUDE[7] = {
        1.0, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625,
    };
    // 1 / (sum of the weights of octaves 0..k): keeps the sum within [0, 1].
    static constexpr double OCTAVE_NORMALIZER[7] = {
        1.0,
        0.6666666666666666,
        0.5714285714285714,
        0.5333333333333333,
        0.5161290322580645,
        0.5079365079365079,
        0.5039370078740157,
    };
};

// The noise behind the noise-driven kindling; seeded with 0 during static initialisation
// (support/global_objects.cpp) and read-only afterwards.
extern NoiseField fireNoise;
