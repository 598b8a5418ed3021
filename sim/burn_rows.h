// burn_rows.h -- the row kernels behind BurnFire, one per instruction set
//
// Each burns groups 1 .. groups-2 of one row from the row below, exactly as the plain pass
// does, and keeps burnActive's flags for those groups. Only the pass (burn_pass.cpp) calls
// them, once per row, after that row's spark.
#pragma once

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

// The row kernel BurnFire uses now: the chosen path's (the fastest, until a test or a
// benchmark selects another).
BurnRowFn ChosenBurnRow();
