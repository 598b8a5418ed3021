// burn_kernels.h -- the burn's row kernels, one per instruction set, and its one-thread sweeps
//
// Each burns groups 1 .. groups-2 of one row from the row below, exactly as the plain pass
// does, and keeps burnActive's flags for those groups. Only the pass calls them, once per
// row, after that row's spark: the sweeps below on one thread, the bands on several.
#pragma once

#include <cstddef>
#include <cstdint>

// row: pixel 0 of the row being rewritten; below: pixel 0 of the next row (read only);
// flags: burnActive; groups: the row's width / 4. A kernel reads the row only in its
// pixels 0 .. 4 * (groups - 1) - 1 and the row below only from 64 bytes before its pixel 0
// to its pixel 4 * (groups - 1), the right neighbour of the last group, so the banded pass
// can burn a band's last rows while the next band rewrites the rows under them.
using BurnRowFn = void (*)(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t groups);

void BurnRowScalar(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t groups);
void BurnRowSse2(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t groups);
void BurnRowAvx2(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t groups);
void BurnRowAvx512(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t groups);

// For the vector kernels: the spare groups at a row's end, or all groups of a row too narrow
// for a vector, one group at a time. first and last are group indices, inclusive.
void BurnGroupsScalar(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t first,
                      int32_t last);

// The one-thread pass over a frame: rows 2 .. lastRow top to bottom, each after its
// spark (rows 3 .. lastSpark, one draw each, in order).
struct BurnSweep {
    uint8_t* bits;
    std::ptrdiff_t pitch;
    int32_t lastRow;    // simHeight - 3
    int32_t lastSpark;  // simHeight - 4
    int32_t span;       // simWidth - 10: the columns a spark can fall on
    int32_t groups;
};
using BurnSweepFn = void (*)(const BurnSweep& sweep, uint8_t* flags);

// The sweep with the chosen row kernel called row by row, and the AVX-512 kernel's own,
// which burns its rows inline.
void BurnSweepRows(const BurnSweep& sweep, uint8_t* flags);
void BurnSweepAvx512(const BurnSweep& sweep, uint8_t* flags);

// The row kernel BurnFire uses now: the chosen path's (the fastest, until a test or a
// benchmark selects another).
BurnRowFn ChosenBurnRow();

// The sweep BurnFire uses now on one thread: the chosen path's.
BurnSweepFn ChosenBurnSweep();
