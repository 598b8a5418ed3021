// burn_rows.h -- the row kernels behind BurnFire, one per instruction set
//
// Each burns groups 1 .. groups-2 of one row (or of two rows, for a pair kernel) from the
// row below, exactly as the plain pass does, and keeps burnActive's flags for those groups.
// Only burn.cpp calls them.
#pragma once

#include <cstddef>
#include <cstdint>

// row: pixel 0 of the row being rewritten; below: pixel 0 of the next row (read only);
// flags: burnActive; groups: the row's width / 4.
using BurnRowFn = void (*)(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t groups);

void BurnRowScalar(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t groups);
void BurnRowSse2(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t groups);
void BurnRowAvx2(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t groups);
void BurnRowAvx512(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t groups);

// For the vector kernels: the spare groups at a row's end, or all groups of a row too narrow
// for a vector, one group at a time. first and last are group indices, inclusive.
void BurnGroupsScalar(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t first,
                      int32_t last);

// The two sparks of a pair of rows y, y+1, as the pair kernel stores them before its sweep:
// hot0 into (x0, y+1), (x0-1, y) and (x0+1, y); hot1 into (x1, y+2). Heat 0 stores nothing.
struct PairSparks {
    int32_t x0, x1;
    uint32_t hot0, hot1;
};

// Burns two rows in one sweep: first the sparks' bytes go into the rows, then row is burned
// from row + pitch and row + pitch from row + 2 * pitch, with the flags carried from the
// first to the second exactly as two row kernels would. Each loaded row serves as the row
// below of one and as the old pixels of the other.
using BurnPairFn = void (*)(uint8_t* row, std::ptrdiff_t pitch, uint8_t* flags, int32_t groups,
                            PairSparks sparks);

void BurnPairAvx512(uint8_t* row, std::ptrdiff_t pitch, uint8_t* flags, int32_t groups,
                    PairSparks sparks);

// The kernels BurnFire uses now: the chosen path's row kernel, and its pair kernel or null
// where the path has none (the pass then burns a pair as two rows).
struct BurnKernels {
    BurnRowFn row;
    BurnPairFn pair;
};
BurnKernels ChosenBurnKernels();
