// burn_pass.cpp -- the burn pass: each row's spark, then the row kernel, top to bottom
//
// The pass gives the bytes, flags and draws of the plain pass (burn_reference.cpp); only
// the row kernel, chosen once for this CPU, differs.
#include <cstddef>
#include <cstdint>

#include "sim/burn.h"
#include "sim/burn_rows.h"
#include "sim/random.h"

namespace {

// The spark of one row at column c: a pixel of 33..127 throws twice its heat onto its four
// neighbours.
inline void SparkAt(uint8_t* row, std::ptrdiff_t pitch, int32_t c) {
    const int32_t v = row[c];
    if (v >= 33 && v <= 127) {
        const uint8_t hot = static_cast<uint8_t>(2 * v);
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

}  // namespace

void BurnFire() {
    const BurnRowFn kernel = ChosenBurnRow();
    uint8_t* const bits = lockInfo.bits;
    if (bits == nullptr) return;
    const std::ptrdiff_t pitch = lockInfo.pitch;
    // burnActive has one flag per group of an 8192-pixel row; wider rows keep their
    // columns beyond that as they are instead of writing past the flags.
    int32_t groups = lockInfo.width / 4;
    if (groups > BURN_GROUPS) groups = BURN_GROUPS;
    const int32_t span = simWidth - 10;
    const int32_t lastSpark = simHeight - 4;
    // Each row's spark column is drawn one row ahead, so that its store address is known
    // long before the row is burned; the draws keep their order, one per row 3..lastSpark.
    int32_t column = lastSpark >= 3 ? DrawSparkColumn(span) : 0;
    for (int32_t y = 2; y <= simHeight - 3; ++y) {
        uint8_t* row = bits + y * pitch;
        if (y >= 3 && y <= lastSpark) {
            const int32_t c = column;
            if (y < lastSpark) column = DrawSparkColumn(span);
            SparkAt(row, pitch, c);
        }
        kernel(row, row + pitch, burnActive, groups);
    }
}
