// burn_test.cpp -- burn pass cases: single pixels, uniform heat, sparks, borders, draws
#include <gtest/gtest.h>

#include <vector>

#include "sim/stages/burn.h"
#include "tests/sim/stage_fixture.h"

namespace {

class BurnTest : public StageTest {};

// Number of groups the burn works on is width/4 - 2; pixels outside columns 4..4*W4-5
// and rows 2..H-3 are never written.
bool InBurnArea(int32_t x, int32_t y, int32_t w, int32_t h) {
    return y >= 2 && y <= h - 3 && x >= 4 && x <= 4 * (w / 4) - 5;
}

// Inside the burn area each pixel becomes (three below + itself - 6) / 4: for uniform heat
// h that is (4h - 6) / 4 rounded down, h - 2 from h = 2 on; 0 for 0 and 1, whose sums are
// not above 0.
TEST_F(BurnTest, UniformHeatCoolsByTwoInsideTheBurnArea) {
    struct Case {
        int h, inside;
    };
    // 33..127 would spark, so the table keeps to values that cannot.
    const Case cases[] = {{0, 0},   {1, 0},     {2, 0},     {3, 1},    {20, 18},
                          {32, 30}, {128, 126}, {200, 198}, {255, 253}};
    for (const auto& [h, expected] : cases) {
        SCOPED_TRACE(h);
        ResetProgramState();
        TestBuffer buf(48, 14, 52);
        for (int32_t y = 0; y < 14; ++y)
            for (int32_t x = 0; x < 48; ++x) buf.at(x, y) = static_cast<uint8_t>(h);
        buf.Install();
        BurnFirePlain();
        for (int32_t y = 0; y < 14; ++y)
            for (int32_t x = 0; x < 48; ++x)
                ASSERT_EQ(buf.at(x, y), InBurnArea(x, y, 48, 14) ? expected : h) << x << "," << y;
        EXPECT_TRUE(buf.GuardsIntact());
    }
}

// A lone pixel of 255 in row 3 rises into row 2: three pixels of 62 when it sits inside
// its group, two when it sits on a group's edge and the neighbour group is skipped; a
// neighbour's flag left set by the previous pass brings the third pixel back. Row 2 is
// the first row of the pass, so the flags set here are the ones it sees.
TEST_F(BurnTest, SinglePixelRisesAndSpreadsWithinGroups) {
    struct Case {
        int32_t column;
        uint8_t leftFlag, rightFlag;
        std::vector<int32_t> row2;  // columns of row 2 that become 62; all else 0
    };
    const Case cases[] = {
        {13, 0, 0, {12, 13, 14}}, {12, 0, 0, {12, 13}},     {12, 1, 0, {11, 12, 13}},
        {15, 0, 0, {14, 15}},     {15, 0, 1, {14, 15, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        ResetProgramState();
        sim::srand(99);
        TestBuffer buf(32, 10);
        buf.at(c.column, 3) = 255;
        buf.Install();
        burnActive[2] = c.leftFlag;
        burnActive[4] = c.rightFlag;
        BurnFirePlain();
        for (int32_t y = 0; y < 10; ++y) {
            for (int32_t x = 0; x < 32; ++x) {
                int expected = 0;
                if (y == 2) {
                    for (int32_t col : c.row2)
                        if (col == x) expected = 62;
                }
                // The pixel itself cools in place once the row below it turns out cold.
                if (y == 3 && x == c.column) expected = 62;
                ASSERT_EQ(buf.at(x, y), expected) << x << "," << y;
            }
        }
        for (int32_t j = 0; j < 8; ++j) EXPECT_EQ(burnActive[j], 0) << j;  // bottom is cold
    }
}

// The spark of row 3 picks column 5 + rand() % (W - 10); a value of 33..127 there throws
// 2v onto its neighbours, and the one in row 2 (already burned) shows it unchanged.
TEST_F(BurnTest, SparkThresholds) {
    struct Case {
        int v;
        int aboveAfterPass;  // pixel (c, 2): 2v with a spark, else the burn of row 2
    };
    // Without a spark, pixel (c, 2) is burned from the lone v below it: (v - 6) / 4, so 32
    // gives 26 / 4 = 6 and 128 gives 122 / 4 = 30.
    const Case cases[] = {{32, 6}, {33, 66}, {127, 254}, {128, 30}};
    // The seeds' first draws are 41, 45, 48 and 290 (state * 214013 + 2531011, bits
    // 16..30): row 3's spark column 5 + draw % 30.
    struct Spark {
        uint32_t seed;
        int32_t column;
    };
    const Spark sparks[] = {{1, 16}, {2, 20}, {3, 23}, {77, 25}};
    constexpr int32_t W = 40, H = 12;
    for (const Case& k : cases) {
        for (const auto& [seed, c] : sparks) {
            SCOPED_TRACE(testing::Message() << "v=" << k.v << " seed=" << seed);
            ResetProgramState();
            TestBuffer buf(W, H);
            buf.at(c, 3) = static_cast<uint8_t>(k.v);
            buf.Install();
            sim::srand(seed);
            BurnFirePlain();
            EXPECT_EQ(buf.at(c, 2), k.aboveAfterPass);
        }
    }
}

TEST_F(BurnTest, DrawsOneNumberPerSparkRow) {
    struct Case {
        int32_t w, h;
        bool randomContent;
    };
    const Case cases[] = {{12, 6, false}, {16, 7, true},    {40, 20, false},
                          {40, 20, true}, {320, 240, true}, {640, 480, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ResetProgramState();
        TestBuffer buf(c.w, c.h);
        sim::srand(5);
        if (c.randomContent)
            for (int32_t y = 0; y < c.h; ++y)
                for (int32_t x = 0; x < c.w; ++x) buf.at(x, y) = static_cast<uint8_t>(sim::rand());
        buf.Install();
        const uint32_t before = sim::RandomState();
        BurnFirePlain();
        EXPECT_EQ(DrawsSince(before), c.h - 6);
    }
}

TEST_F(BurnTest, AllZeroBufferStaysZero) {
    TestBuffer buf(64, 16);
    buf.Install();
    for (int pass = 0; pass < 5; ++pass) BurnFirePlain();
    for (uint8_t v : buf.Pixels()) ASSERT_EQ(v, 0);
    for (int32_t j = 0; j < BURN_GROUPS; ++j) ASSERT_EQ(burnActive[j], 0);
}

// Row 2 is examined with the flags the bottom of the previous pass left behind: after a
// cold bottom row a hot group of row 2 over a cold row 3 keeps its heat, while a flag left
// set makes it cool.
TEST_F(BurnTest, FirstRowUsesFlagsOfThePreviousPass) {
    for (int leftSet : {0, 1}) {
        SCOPED_TRACE(leftSet);
        ResetProgramState();
        TestBuffer buf(32, 10);
        buf.Install();
        BurnFirePlain();  // cold bottom rows: every flag ends 0
        for (int32_t x = 8; x < 12; ++x) buf.at(x, 2) = 200;
        burnActive[2] = static_cast<uint8_t>(leftSet);
        BurnFirePlain();
        // Burned over a cold row: (200 - 6) / 4 = 48.
        const int expected = leftSet ? 48 : 200;
        for (int32_t x = 8; x < 12; ++x) EXPECT_EQ(buf.at(x, 2), expected) << x;
    }
}

TEST_F(BurnTest, BordersAndKindlingRowAreNeverWritten) {
    for (const Resolution& r :
         {resolutionTable[0], Resolution{"", 24, 9}, Resolution{"", 64, 33}}) {
        SCOPED_TRACE(r.width);
        ResetProgramState();
        sim::srand(1234);
        TestBuffer buf(r.width, r.height, r.width + 8);
        for (int32_t y = 0; y < r.height; ++y)
            for (int32_t x = 0; x < r.width; ++x) buf.at(x, y) = static_cast<uint8_t>(sim::rand());
        const TestBuffer original = buf;
        buf.Install();
        for (int pass = 0; pass < 40; ++pass) {
            BurnFirePlain();
            // A hot kindling row keeps feeding the fire, as it does in the program.
            for (int32_t x = 0; x < r.width; ++x)
                buf.at(x, r.height - 2) = static_cast<uint8_t>(200 + (x + pass) % 56);
        }
        for (int32_t y = 0; y < r.height; ++y) {
            for (int32_t x = 0; x < r.width; ++x) {
                if (y == r.height - 2 || InBurnArea(x, y, r.width, r.height)) continue;
                ASSERT_EQ(buf.at(x, y), original.at(x, y)) << x << "," << y;
            }
        }
        EXPECT_TRUE(buf.GuardsIntact());
    }
}

}  // namespace
