// trig_table_values.h -- every number of the trigonometry tables, from its definition (MPFR)
#pragma once

#include <cstdint>
#include <vector>

namespace trig_table_values {

// Working precision of every quantity before it is rounded to what a table holds.
inline constexpr int WORK_BITS = 2000;

// The nearest double to a value and the nearest double to what that leaves.
struct DoubleDouble {
    double hi, lo;
};

// The named constants of the fast path (trig_tables.h), each rounded as its comment says.
struct FastConstants {
    DoubleDouble pi, pio2;
    double pio4, threePio4, twoOverPi;
    double pio2Part[5];  // four 33-bit parts, the fifth rounded to double
    double pio2Short3;   // pi/2 - part 1 - part 2, rounded
    int sinCosEntries;   // j from 0 to the nearest 256th of pi/4, plus one
    double sinPoly[3], cosPoly[3], atanPoly[4];
};

// One entry of the sine and cosine table: sin(j/256) and cos(j/256), their negations,
// and the 26-bit heads of cos(j/256) and -sin(j/256) with what they leave.
struct SinCosRow {
    DoubleDouble sin, cos, negSin;
    DoubleDouble cosHalves, negSinHalves;  // {head, tail}
};

// Called once by the generator and the tests; each allocates and frees its own numbers.
FastConstants ComputeFastConstants();
SinCosRow ComputeSinCosRow(int j);
DoubleDouble ComputeAtanRow(int i);  // atan(i/256)

// The slow path's tables (trig_wide_tables.h): 2/pi's bits after the point, `words` 32-bit
// words, most significant first; pi/2 and atan(i/16) truncated to `fractionBits` bits as
// `limbs` 32-bit limbs, least significant first.
std::vector<uint32_t> ComputeTwoOverPiWords(int words);
std::vector<uint32_t> ComputePio2Wide(int limbs, int fractionBits);
std::vector<uint32_t> ComputeAtanWide(int i, int limbs, int fractionBits);

// value rounded to nearest (ties to even) with `bits` significant bits.
double RoundToBits(double value, int bits);

}  // namespace trig_table_values
