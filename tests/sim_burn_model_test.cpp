// sim_burn_model_test.cpp -- the burn pass against an independent model, and BurnFire
// against BurnFirePlain, on random buffers and flag states
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sim/burn.h"
#include "stage_fixture.h"

namespace {

// The burn restated from the rules, on a plain width x height picture: each row is
// computed into a fresh row from copies of itself and of the row below, after its spark.
struct BurnModel {
    int32_t w, h;
    std::vector<uint8_t> img;
    // One flag per column group, not per row: row y reads what row y - 1 left there, and row 2
    // reads what the last row of the previous pass left.
    std::vector<uint8_t> flags;

    // Rows lie w bytes apart here, whatever pitch the buffer under test has.
    uint8_t& at(int32_t x, int32_t y) { return img[static_cast<std::size_t>(y) * w + x]; }

    // Draws from the shared sim::rand, so a caller that compares it with a real pass must put the
    // generator back in between.
    void Pass() {
        // Top to bottom, so each row reads a row below that is not yet burned in this pass, and
        // averaging carries heat up one row per pass. The last row burned, h - 3, reads row h - 2,
        // which is never averaged itself.
        for (int32_t y = 2; y <= h - 3; ++y) {
            if (y >= 3 && y <= h - 4) {
                // The draw happens whether or not the pixel sparks, so the number of draws depends
                // on the height alone. With w = 12 the column is 5 or 6, and its neighbours stay
                // within 4..7, the only burned group.
                const int32_t c = 5 + sim::rand() % (w - 10);
                const int v = at(c, y);
                if (v >= 33 && v <= 127) {
                    at(c, y - 1) = at(c, y + 1) = at(c - 1, y) = at(c + 1, y) =
                        static_cast<uint8_t>(2 * v);
                }
            }
            // Copied after the spark, so its heat in rows y and y + 1 counts at once. Row y - 1 is
            // already burned and keeps its spark heat until the next pass.
            const std::vector<uint8_t> self(img.begin() + y * w, img.begin() + (y + 1) * w);
            const std::vector<uint8_t> below(img.begin() + (y + 1) * w, img.begin() + (y + 2) * w);
            for (int32_t g = 1; g <= w / 4 - 2; ++g) {
                bool hot = false;
                for (int32_t x = 4 * g; x < 4 * g + 4; ++x) hot = hot || below[x] != 0;
                // A set flag earns a group one more update over a cold row below, which lets its
                // old heat fade.
                const bool update = hot || flags[g] != 0;
                flags[g] = hot ? 1 : 0;
                if (!update) continue;
                for (int32_t x = 4 * g; x < 4 * g + 4; ++x) {
                    // Below 10, 20, 30 and self 6 give 66 - 6 = 60, stored as 15. A sum of 6 or
                    // less gives 0, and four times 255 gives 1014 / 4 = 253, so the byte never
                    // overflows.
                    const int s = below[x - 1] + below[x] + below[x + 1] + self[x] - 6;
                    at(x, y) = static_cast<uint8_t>(s <= 0 ? 0 : s / 4);
                }
            }
        }
    }
};

// Content styles: the fast path must agree on dense, sparse and spark-rich pictures.
enum class Fill { Dense, Sparse, SparkValues, Stripes, Cold };

void FillBuffer(TestBuffer& buf, Fill fill) {
    for (int32_t y = 0; y < buf.height(); ++y) {
        for (int32_t x = 0; x < buf.width(); ++x) {
            // Drawn for every pixel, even in styles that ignore it, so the generator ends in the
            // same state for a given size whatever the style.
            const int32_t r = sim::rand();
            uint8_t v = 0;
            switch (fill) {
            case Fill::Dense: v = static_cast<uint8_t>(r); break;
            case Fill::Sparse: v = r % 23 == 0 ? static_cast<uint8_t>(r >> 7) : 0; break;
            // 33 + r % 95 spans exactly the sparking range 33..127; multiples of 3 stay cold.
            case Fill::SparkValues: v = static_cast<uint8_t>(r % 3 ? 33 + r % 95 : 0); break;
            // x / 4 is constant across a group, so whole groups are hot or cold, shifting by one
            // group per row.
            case Fill::Stripes: v = (x / 4 + y) % 3 == 0 ? 255 : 0; break;
            case Fill::Cold: v = 0; break;
            }
            buf.at(x, y) = v;
        }
    }
}

void RandomFlags() {
    for (int32_t j = 0; j < BURN_GROUPS; ++j) burnActive[j] = static_cast<uint8_t>(sim::rand() & 1);
}

struct Size {
    int32_t w, h, extraPitch;
};

std::vector<Size> Sizes() {
    // 12x6 is the least case: one burned group and no spark row. 16x7 has a single spark row, row
    // 3.
    std::vector<Size> sizes = {{12, 6, 0}, {12, 8, 4}, {16, 7, 0}, {20, 10, 12},
                               {24, 9, 0}, {40, 12, 4}, {64, 6, 0}, {100, 30, 28}};
    for (const Resolution& r : resolutionTable) sizes.push_back({r.width, r.height, 0});
    sizes.push_back({640, 480, 64});
    return sizes;
}

class BurnModelTest : public StageTest {};

TEST_F(BurnModelTest, PlainMatchesTheModel) {
    for (const Size& size : Sizes()) {
        for (Fill fill : {Fill::Dense, Fill::Sparse, Fill::SparkValues, Fill::Stripes}) {
            SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " pitch+" << size.extraPitch
                                            << " fill " << static_cast<int>(fill));
            ResetProgramState();
            sim::srand(static_cast<uint32_t>(size.w * 131 + size.h * 7 + static_cast<int>(fill)));
            TestBuffer buf(size.w, size.h, size.w + size.extraPitch);
            FillBuffer(buf, fill);
            RandomFlags();
            buf.Install();
            // Must follow the fill and the flags, since the model starts from copies of both.
            BurnModel model{size.w, size.h, buf.Pixels(),
                            std::vector<uint8_t>(burnActive, burnActive + BURN_GROUPS)};
            const int passes = size.w * size.h > 300000 ? 2 : 4;
            for (int pass = 0; pass < passes; ++pass) {
                // The model takes its draws first, then the generator is rewound so that
                // BurnFirePlain sees the same ones. Equal end states let the next pass go on from
                // there.
                const uint32_t seed = sim::RandomState();
                model.Pass();
                const uint32_t modelState = sim::RandomState();
                sim::srand(seed);
                BurnFirePlain();
                ASSERT_EQ(sim::RandomState(), modelState) << "pass " << pass;
                ASSERT_EQ(buf.Pixels(), model.img) << "pass " << pass;
                ASSERT_EQ(0, std::memcmp(burnActive, model.flags.data(), BURN_GROUPS)) << "pass " << pass;
            }
            EXPECT_TRUE(buf.GuardsIntact());
        }
    }
}

// Everything the pass leaves behind: pixels with padding, flags and generator state.
struct BurnOutcome {
    std::vector<uint8_t> storage;
    std::vector<uint8_t> flags;
    uint32_t randomState;
    bool operator==(const BurnOutcome&) const = default;
};

// Fill, flags, passes and kindling rows share one generator, so a pass that takes a different
// number of draws also changes the heat that follows it.
BurnOutcome RunPasses(void (*pass)(), const Size& size, Fill fill, uint32_t seed, int passes) {
    ResetProgramState();
    sim::srand(seed);
    TestBuffer buf(size.w, size.h, size.w + size.extraPitch);
    FillBuffer(buf, fill);
    RandomFlags();
    buf.Install();
    for (int i = 0; i < passes; ++i) {
        pass();
        // A kindling-like bottom row keeps the picture alive from pass to pass.
        for (int32_t x = 4; x <= size.w - 5; ++x)
            buf.at(x, size.h - 2) = static_cast<uint8_t>(sim::rand() & 255);
    }
    BurnOutcome out{{}, std::vector<uint8_t>(burnActive, burnActive + BURN_GROUPS),
                    sim::RandomState()};
    out.storage = buf.Pixels();
    // The guard check travels as one extra byte, so operator== covers it too.
    out.storage.push_back(buf.GuardsIntact() ? 1 : 0);
    return out;
}

TEST_F(BurnModelTest, FastPassEqualsPlain) {
    for (const Size& size : Sizes()) {
        // Cold is worth running here because RunPasses adds a hot row after each pass, and heat
        // then climbs into an empty picture.
        for (Fill fill : {Fill::Dense, Fill::Sparse, Fill::SparkValues, Fill::Stripes, Fill::Cold}) {
            SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " pitch+" << size.extraPitch
                                            << " fill " << static_cast<int>(fill));
            const uint32_t seed = static_cast<uint32_t>(size.w * 17 + size.h + static_cast<int>(fill));
            const int passes = size.w * size.h > 300000 ? 3 : 8;
            const BurnOutcome fast = RunPasses(BurnFire, size, fill, seed, passes);
            const BurnOutcome plain = RunPasses(BurnFirePlain, size, fill, seed, passes);
            ASSERT_TRUE(fast == plain);
        }
    }
}

}  // namespace
