// burn_pass.cpp -- the burn pass: rows two at a time, with each row's spark, top to bottom
//
// The pass gives the bytes, flags and draws of the plain pass (burn_reference.cpp), which
// burns one row at a time with that row's spark just before it. Burning two rows in one
// sweep moves the lower row's spark: see BurnFire.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sim/burn.h"
#include "sim/burn_rows.h"
#include "sim/random.h"

namespace {

// The spark columns 5 + rand() % span, one draw each. The remainder is taken with a
// multiply: for draws below 2^15 and spans below 2^13, floor(r * ceil(2^32 / span) / 2^32)
// is exactly r / span. A width of exactly 10 leaves no column to choose from; the draw is
// still made and the spark goes to column 5. Narrower widths (a negative span) give the
// remainder that C++ gives, which has the sign of the draw: r % |span|.
class SparkDraw {
public:
    explicit SparkDraw(int32_t span)
        : span_(static_cast<uint32_t>(span == 0 ? 1 : span < 0 ? -span : span)),
          reciprocal_(static_cast<uint32_t>((uint64_t{1} << 32) / span_ + 1)),
          exact_(span_ < 8192) {}

    int32_t Column() const {
        const uint32_t r = static_cast<uint32_t>(sim::rand());
        if (!exact_) return 5 + static_cast<int32_t>(r % span_);
        const uint32_t q = static_cast<uint32_t>((uint64_t{r} * reciprocal_) >> 32);
        return 5 + static_cast<int32_t>(r - q * span_);
    }

private:
    uint32_t span_, reciprocal_;
    bool exact_;
};

// The heat a spark throws from a pixel of heat v, or 0 when v is outside 33..127 and
// nothing is thrown. Masks, not branches, here and below: whether a spark fires is a coin
// toss, and a mispredicted branch costs more than the rest of the spark.
inline uint32_t SparkHeat(uint32_t v) {
    return (2 * v) & (0u - static_cast<uint32_t>(v - 33 <= 127 - 33));
}

// a when pick is set, else b.
inline uint32_t Pick(bool pick, uint32_t a, uint32_t b) {
    const uint32_t mask = 0u - static_cast<uint32_t>(pick);
    return (a & mask) | (b & ~mask);
}

// Stores value at p when fired, else into *sink: a store with no load before it and no
// branch. Reading back a byte that the sweep has just stored as part of a vector would
// wait for the store queue to drain.
inline void StoreOrSink(uint8_t* p, bool fired, uint32_t value, uint8_t* sink) {
    *(fired ? p : sink) = static_cast<uint8_t>(value);
}

// The four bytes of group j of a row, made non-zero when `heated` says a spark that is not
// stored yet heats one of them.
inline uint32_t GroupWord(const uint8_t* row, int32_t j, bool heated) {
    uint32_t w;
    std::memcpy(&w, row + 4 * j, 4);
    return w | static_cast<uint32_t>(heated);
}

// A pair's sparks, and what the lower one does to its side pixels after the sweep.
struct PairPlan {
    PairSparks sparks;
    // The side pixels' groups are rewritten by the lower row's burn: the group lies in the
    // pass's range and the row below or the row itself (as the upper row's burn saw it,
    // which is the flag the upper row leaves) holds heat.
    bool leftUpdated, rightUpdated;
};

// Draws and settles the sparks of the pair at rows y, y+1. (aboveX, aboveHot) is the byte
// that the previous pair's lower spark throws into row y, which its kernel has not stored
// yet. Reads only rows y .. y+2, which the previous pair no longer writes apart from that
// byte: so each pair is settled while the one before it burns.
inline PairPlan SettlePair(const SparkDraw& draw, const uint8_t* row, std::ptrdiff_t pitch,
                           int32_t y, int32_t lastSpark, int32_t groups, int32_t aboveX,
                           uint32_t aboveHot) {
    const uint8_t* const row1 = row + pitch;
    const uint8_t* const row2 = row1 + pitch;
    PairPlan plan;
    PairSparks& s = plan.sparks;
    const bool has0 = y >= 3 && y <= lastSpark;
    s.x0 = has0 ? draw.Column() : 5;
    const uint32_t own = Pick((s.x0 == aboveX) & (aboveHot != 0), aboveHot, row[s.x0]);
    s.hot0 = SparkHeat(own) & (0u - static_cast<uint32_t>(has0));
    // The lower spark reads its pixel as the upper one left it.
    const bool has1 = y + 1 >= 3 && y + 1 <= lastSpark;
    s.x1 = has1 ? draw.Column() : 5;
    const uint32_t seen = Pick((s.x1 == s.x0) & (s.hot0 != 0), s.hot0, row1[s.x1]);
    s.hot1 = SparkHeat(seen) & (0u - static_cast<uint32_t>(has1));
    const int32_t jl = (s.x1 - 1) / 4, jr = (s.x1 + 1) / 4;
    const bool fired0 = s.hot0 != 0, fired1 = s.hot1 != 0;
    const uint32_t wl = GroupWord(row1, jl, fired0 & (s.x0 / 4 == jl)) |
                        GroupWord(row2, jl, fired1 & (s.x1 / 4 == jl));
    const uint32_t wr = GroupWord(row1, jr, fired0 & (s.x0 / 4 == jr)) |
                        GroupWord(row2, jr, fired1 & (s.x1 / 4 == jr));
    plan.leftUpdated = (jl >= 1) & (jl <= groups - 2) & (wl != 0);
    plan.rightUpdated = (jr >= 1) & (jr <= groups - 2) & (wr != 0);
    return plan;
}

// Pixel x of a pair's lower row after its spark of heat hot and the burn: burned from the
// row below with hot as its old value where its group is rewritten, else hot itself.
inline uint32_t SparkSide(const uint8_t* below, int32_t x, uint32_t hot, bool updated) {
    const int32_t sum = below[x - 1] + below[x] + below[x + 1] + static_cast<int32_t>(hot) - 6;
    return Pick(updated, static_cast<uint32_t>(sum > 0 ? sum : 0) >> 2, hot);
}

// A pair through the row kernel, for paths without a pair kernel.
void BurnPairByRows(BurnRowFn kernel, uint8_t* row, std::ptrdiff_t pitch, uint8_t* flags,
                    int32_t groups, PairSparks s) {
    uint8_t* const row1 = row + pitch;
    uint8_t* const row2 = row1 + pitch;
    if (s.hot0 != 0) row1[s.x0] = row[s.x0 - 1] = row[s.x0 + 1] = static_cast<uint8_t>(s.hot0);
    if (s.hot1 != 0) row2[s.x1] = static_cast<uint8_t>(s.hot1);
    kernel(row, row1, flags, groups);
    kernel(row1, row2, flags, groups);
}

// The spark of a row burned on its own: a pixel of 33..127 throws twice its heat onto its
// four neighbours.
void SparkAt(uint8_t* row, std::ptrdiff_t pitch, int32_t c) {
    const int32_t v = row[c];
    if (v >= 33 && v <= 127) {
        const uint8_t hot = static_cast<uint8_t>(2 * v);
        row[c - pitch] = row[c + pitch] = row[c - 1] = row[c + 1] = hot;
    }
}

}  // namespace

// Rows are burned two at a time, as two plain steps would burn them. Both sparks of a pair
// are drawn and read in order before its sweep, but their stores land at three moments:
// the upper spark's and the lower one's store below the pair go into the rows before the
// sweep (by the pair kernel, which can store them the way it then loads them); the lower
// spark's store into the upper row and into its two side pixels, which the upper row's burn
// must not see, come after the sweep, where the side pixels are burned once more from
// their spark heat.
void BurnFire() {
    const BurnKernels kernels = ChosenBurnKernels();
    uint8_t* const bits = lockInfo.bits;
    if (bits == nullptr) return;
    const std::ptrdiff_t pitch = lockInfo.pitch;
    // burnActive has one flag per group of an 8192-pixel row; wider rows keep their
    // columns beyond that as they are instead of writing past the flags.
    int32_t groups = lockInfo.width / 4;
    if (groups > BURN_GROUPS) groups = BURN_GROUPS;
    const int32_t lastRow = simHeight - 3;
    const int32_t lastSpark = simHeight - 4;
    const SparkDraw draw(simWidth - 10);
    uint8_t sink = 0;  // where the stores of sparks that did not fire go
    int32_t y = 2;
    PairPlan next{};
    if (y + 1 <= lastRow) next = SettlePair(draw, bits + y * pitch, pitch, y, lastSpark, groups, -1, 0);
    for (; y + 1 <= lastRow; y += 2) {
        uint8_t* const row = bits + y * pitch;
        uint8_t* const row1 = row + pitch;
        uint8_t* const row2 = row1 + pitch;
        const PairPlan plan = next;
        const PairSparks s = plan.sparks;
        if (y + 3 <= lastRow) {
            next = SettlePair(draw, row2, pitch, y + 2, lastSpark, groups, s.x1, s.hot1);
        }
        // The upper spark's store into the finished row above.
        StoreOrSink(row - pitch + s.x0, s.hot0 != 0, s.hot0, &sink);
        if (kernels.pair != nullptr) {
            kernels.pair(row, pitch, burnActive, groups, s);
        } else {
            BurnPairByRows(kernels.row, row, pitch, burnActive, groups, s);
        }
        const bool fired = s.hot1 != 0;
        StoreOrSink(row1 + s.x1 - 1, fired, SparkSide(row2, s.x1 - 1, s.hot1, plan.leftUpdated), &sink);
        StoreOrSink(row1 + s.x1 + 1, fired, SparkSide(row2, s.x1 + 1, s.hot1, plan.rightUpdated), &sink);
        StoreOrSink(row + s.x1, fired, s.hot1, &sink);
    }
    if (y <= lastRow) {
        uint8_t* const row = bits + y * pitch;
        if (y >= 3 && y <= lastSpark) SparkAt(row, pitch, draw.Column());
        kernels.row(row, row + pitch, burnActive, groups);
    }
}
