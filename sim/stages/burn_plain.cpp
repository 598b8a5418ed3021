// burn_plain.cpp -- the plain burn pass, the yardstick that the fast one is held to
#include <cstddef>
#include <cstring>

#include "sim/stages/burn.h"
#include "sim/state/random.h"

namespace {

// One spark: a pixel of 33..127 throws twice its heat onto its four neighbours.
void Spark(uint8_t* row, int32_t pitch) {
    const int32_t c = 5 + sim::rand() % (simWidth - 10);
    const int32_t v = row[c];
    if (v >= 33 && v <= 127) {
        // The upper bound of 127 keeps the doubled heat at 254 at most, so the cast loses nothing.
        const uint8_t hot = static_cast<uint8_t>(2 * v);
        row[c - pitch] = hot;
        row[c + pitch] = hot;
        row[c - 1] = hot;
        row[c + 1] = hot;
    }
}

}  // namespace

void BurnFirePlain() {
    const int32_t pitch = lockInfo.pitch;
    const int32_t groups = lockInfo.width / 4;
    uint8_t* const bits = lockInfo.bits;
    for (int32_t y = 2; y <= simHeight - 3; ++y) {
        uint8_t* row = bits + static_cast<std::ptrdiff_t>(y) * pitch;
        const uint8_t* below = row + pitch;
        // The spark goes first because its write into the row below feeds this row's warm test and
        // sums; its write above lands in a row already burned.
        if (y >= 3 && y <= simHeight - 4) Spark(row, pitch);
        for (int32_t j = 1; j <= groups - 2; ++j) {
            const int32_t x0 = 4 * j;
            uint32_t word;
            std::memcpy(&word, below + x0, 4);
            if (word != 0) {
                burnActive[j] = 1;
            } else if (burnActive[j]) {
                // The flag carries over from the row above, so a cold group right after a warm one
                // is still burned once.
                burnActive[j] = 0;
            } else {
                continue;
            }
            for (int32_t x = x0; x < x0 + 4; ++x) {
                // The row below is not yet burned here; four pixels of 40 give 154 >> 2 = 38.
                const int32_t sum = below[x - 1] + below[x] + below[x + 1] + row[x] - 6;
                row[x] = static_cast<uint8_t>(sum > 0 ? sum >> 2 : 0);
            }
        }
    }
}
