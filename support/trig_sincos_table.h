// trig_sincos_table.h -- the sine and cosine table as the kernels read it, made at compile time
//
// trig_tables.h stores sin(j/256) and cos(j/256); the negation of the sine and the halves
// that exact products need follow from them, so they are computed here rather than stored.
#pragma once

#include "support/trig_tables.h"

namespace trig_tables {

// hi + lo == a with hi holding the upper 26 bits (Veltkamp's split by 2^27 + 1); the no-FMA
// way to multiply exactly. The kernels split with it at run time and the table's halves
// below are its halves, so that both sides of an exact product are split alike.
constexpr void Split(double a, double& hi, double& lo) {
    const double t = 134217729.0 * a;  // 2^27 + 1
    hi = t - (t - a);
    lo = a - hi;
}

// Each entry {Sa, Sa low, Ca, Ca low, -Sa, -Sa low, Ca head, Ca tail, -Sa head, -Sa tail}:
// the sine's kernel reads A, A low, B, B low from the entry's start and B's halves from 6
// on, the cosine's all two places on: (A, B) = (Sa, Ca) or (Ca, -Sa).
struct SinCosTable {
    double entry[SINCOS_ENTRIES][10];
};

constexpr SinCosTable ExpandSinCos() {
    SinCosTable table{};
    for (int j = 0; j < SINCOS_ENTRIES; ++j) {
        const double* stored = SINCOS_VALUES[j];
        double* e = table.entry[j];
        for (int k = 0; k < 4; ++k) e[k] = stored[k];
        e[4] = -stored[0];
        e[5] = -stored[1];
        Split(e[2], e[6], e[7]);
        Split(e[4], e[8], e[9]);
    }
    return table;
}

inline constexpr SinCosTable SINCOS_EXPANDED = ExpandSinCos();
// What trig.cpp and trig_batch.cpp index: SINCOS_TABLE[j][k].
inline constexpr const double (&SINCOS_TABLE)[SINCOS_ENTRIES][10] = SINCOS_EXPANDED.entry;

}  // namespace trig_tables
