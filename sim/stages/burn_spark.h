// burn_spark.h -- each row's spark, shared by the one-thread sweeps
//
// Header-only so that a vector kernel's sweep (compiled for its own instruction set) can
// inline the spark between its rows; the code itself is plain.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/stages/burn_kernels.h"
#include "sim/state/random.h"

// What a spark on a pixel of heat v throws onto its four neighbours: twice its heat for
// 33..127, else 0 (no spark).
inline uint8_t SparkHeat(int32_t v) {
    return static_cast<uint8_t>(v >= 33 && v <= 127 ? 2 * v : 0);
}

// The spark of one row at column c.
inline void SparkAt(uint8_t* row, std::ptrdiff_t pitch, int32_t c) {
    const uint8_t hot = SparkHeat(row[c]);
    if (hot != 0) {
        row[c - pitch] = hot;
        row[c + pitch] = hot;
        row[c - 1] = hot;
        row[c + 1] = hot;
    }
}

// The column of the next spark: one draw, as the plain pass makes it. A width of exactly 10
// leaves no column to choose from; the draw is still made and the spark goes to column 5.
inline int32_t DrawSparkColumn(int32_t span) {
    const int32_t r = sim::rand();
    return span == 0 ? 5 : 5 + r % span;
}

// Each row's spark column is drawn one row ahead, so that its store address is known long
// before the row is burned; the draws keep their order, one per row 3 .. lastSpark.
// The first draw, before row 2:
inline int32_t FirstSparkColumn(const BurnSweep& s) {
    return s.lastSpark >= 3 ? DrawSparkColumn(s.span) : 0;
}

// Row y's spark, if it has one, and the draw for the row after it.
inline void SparkBeforeRow(const BurnSweep& s, uint8_t* row, int32_t y, int32_t& column) {
    if (y >= 3 && y <= s.lastSpark) {
        const int32_t c = column;
        if (y < s.lastSpark) column = DrawSparkColumn(s.span);
        SparkAt(row, s.pitch, c);
    }
}
