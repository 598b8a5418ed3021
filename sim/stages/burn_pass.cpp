// burn_pass.cpp -- the burn pass: each row's spark, then the row kernel, top to bottom
//
// The pass gives the bytes, flags and draws of the plain pass (burn_plain.cpp); only
// the row kernel, chosen once for this CPU, differs, and on several threads the rows are
// burned in bands at once (below).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sim/stages/burn.h"
#include "sim/stages/burn_kernels.h"
#include "sim/stages/burn_spark.h"
#include "sim/stages/round_pool.h"

namespace {

// ---- Bands ------------------------------------------------------------------------------
//
// Each row is burned from the row below as it stood before, so bands of rows can be burned
// at once if the row under each band is copied first. What else crosses a band's edge:
// - the sparks: their columns are drawn in order beforehand, and whether each fires (its
//   pixel may be the spark above's write, when both share a column) is worked out from the
//   rows as they are, since a spark's own pixel is written by nothing else before it;
// - the flags: on entering a band they say which groups of its first row held heat as the
//   row above was burned, which the copy of that row tells;
// - a band's first spark writes into the row above, which the band above burns; that one
//   pixel is written after all bands are done, as it is after that row in the plain pass;
//   and the last spark of the band above writes into the band's first row, which the band
//   itself does (and the copy already has) before burning it;
// - the kernels' reads: none reads a row past the pixel right of its last group, so a band's
//   last rows never read the next band's first row, which that band is rewriting. Before
//   the row below the AVX-512 kernel reads 64 bytes (it keeps only the last, in a group
//   outside the pass): for a copy, the end of the copy before it.

constexpr int32_t MAX_BANDS = 16;
constexpr int32_t MIN_BAND_ROWS = 32;     // thinner bands cost more in copies than they save
constexpr int32_t MAX_BAND_ROWS = 2048;   // taller buffers are burned on one thread
constexpr int32_t MAX_BAND_PITCH = 8320;  // wider rows likewise

// One banded pass: the spark of each row (column, and heat when it fires), the bands, the
// copy of the row under each band but the last, and each band's flags. The round's
// context; too large for a stack, so BurnFireBanded keeps one.
struct BandedPass {
    BurnRowFn kernel;
    uint8_t* bits;
    std::ptrdiff_t pitch;
    int32_t groups, lastSpark, bands;
    int32_t column[MAX_BAND_ROWS];
    uint8_t heat[MAX_BAND_ROWS];  // 2v when the row's spark fires, else 0
    int32_t firstRow[MAX_BANDS + 1];
    alignas(64) uint8_t under[MAX_BANDS][MAX_BAND_PITCH];
    alignas(64) uint8_t flags[MAX_BANDS][BURN_GROUPS];
};

bool SparkFires(const BandedPass& pass, int32_t y) {
    return y >= 3 && y <= pass.lastSpark && pass.heat[y] != 0;
}

// The rows of band b, burned as the plain pass burns them.
void BurnBand(void* context, int32_t b, int32_t) {
    BandedPass& pass = *static_cast<BandedPass*>(context);
    const std::ptrdiff_t pitch = pass.pitch;
    const int32_t first = pass.firstRow[b], last = pass.firstRow[b + 1] - 1;
    const bool lastBand = b == pass.bands - 1;
    uint8_t* const top = pass.bits + first * pitch;
    if (b > 0 && SparkFires(pass, first - 1)) top[pass.column[first - 1]] = pass.heat[first - 1];
    for (int32_t y = first; y <= last; ++y) {
        uint8_t* const row = pass.bits + y * pitch;
        if (SparkFires(pass, y)) {
            const int32_t c = pass.column[y];
            const uint8_t hot = pass.heat[y];
            if (b == 0 || y > first) row[c - pitch] = hot;
            if (lastBand || y < last) row[c + pitch] = hot;
            row[c - 1] = hot;
            row[c + 1] = hot;
        }
        const uint8_t* const below = (y == last && !lastBand) ? pass.under[b + 1] : row + pitch;
        pass.kernel(row, below, pass.flags[b], pass.groups);
    }
}

// Whether the banded pass can run, and on how many threads.
int32_t BurnThreads() {
    if (simHeight - 4 < 2 * MIN_BAND_ROWS || simHeight > MAX_BAND_ROWS ||
        lockInfo.pitch > MAX_BAND_PITCH || lockInfo.pitch < lockInfo.width || simWidth < 10)
        return 1;
    return RoundThreads();
}

void BurnFireBanded(BurnRowFn kernel, uint8_t* bits, std::ptrdiff_t pitch, int32_t groups,
                    int32_t threads) {
    static BandedPass pass;
    pass.kernel = kernel;
    pass.bits = bits;
    pass.pitch = pitch;
    pass.groups = groups;
    pass.lastSpark = simHeight - 4;
    const int32_t span = simWidth - 10;
    // The draws, in the plain pass's order, and which sparks fire.
    for (int32_t y = 3; y <= pass.lastSpark; ++y) {
        const int32_t c = DrawSparkColumn(span);
        pass.column[y] = c;
        const bool aboveHere = SparkFires(pass, y - 1) && pass.column[y - 1] == c;
        const int32_t v = aboveHere ? pass.heat[y - 1] : bits[y * pitch + c];
        pass.heat[y] = SparkHeat(v);
    }
    const int32_t rows = simHeight - 4;  // rows 2 .. simHeight-3
    int32_t bands = 2 * threads;
    if (bands > rows / MIN_BAND_ROWS) bands = rows / MIN_BAND_ROWS;
    if (bands > MAX_BANDS) bands = MAX_BANDS;
    pass.bands = bands;
    for (int32_t b = 0; b <= bands; ++b) pass.firstRow[b] = 2 + rows * b / bands;
    std::memcpy(pass.flags[0], burnActive, BURN_GROUPS);
    for (int32_t b = 1; b < bands; ++b) {
        // The row under band b-1 as that band's last row will see it: with the spark above's
        // write, which band b makes in the buffer itself.
        const int32_t y = pass.firstRow[b];
        uint8_t* const copy = pass.under[b];
        std::memcpy(copy, bits + y * pitch, static_cast<size_t>(pitch));
        if (SparkFires(pass, y - 1)) copy[pass.column[y - 1]] = pass.heat[y - 1];
        for (int32_t j = 1; j <= groups - 2; ++j) {
            uint32_t word;
            std::memcpy(&word, copy + 4 * j, 4);
            pass.flags[b][j] = word != 0 ? 1 : 0;
        }
    }
    const RoundJob job{BurnBand, nullptr, nullptr, false, &pass};
    RunRound(job, bands, 0, threads);
    for (int32_t b = 1; b < bands; ++b) {
        const int32_t y = pass.firstRow[b];
        if (SparkFires(pass, y)) bits[(y - 1) * pitch + pass.column[y]] = pass.heat[y];
    }
    // The flags the pass works on are the last band's; the others stay as they were.
    if (groups > 2)
        std::memcpy(burnActive + 1, pass.flags[bands - 1] + 1, static_cast<size_t>(groups - 2));
}

}  // namespace

void BurnFire() {
    uint8_t* const bits = lockInfo.bits;
    if (bits == nullptr) return;
    const std::ptrdiff_t pitch = lockInfo.pitch;
    // burnActive has one flag per group of an 8192-pixel row; wider rows keep their
    // columns beyond that as they are instead of writing past the flags.
    int32_t groups = lockInfo.width / 4;
    if (groups > BURN_GROUPS) groups = BURN_GROUPS;
    const int32_t threads = BurnThreads();
    if (threads > 1) {
        BurnFireBanded(ChosenBurnRow(), bits, pitch, groups, threads);
        return;
    }
    ChosenBurnSweep()({bits, pitch, simHeight - 3, simHeight - 4, simWidth - 10, groups},
                      burnActive);
}

void BurnSweepRows(const BurnSweep& s, uint8_t* flags) {
    const BurnRowFn kernel = ChosenBurnRow();
    int32_t column = FirstSparkColumn(s);
    for (int32_t y = 2; y <= s.lastRow; ++y) {
        uint8_t* const row = s.bits + y * s.pitch;
        SparkBeforeRow(s, row, y, column);
        kernel(row, row + s.pitch, flags, s.groups);
    }
}
