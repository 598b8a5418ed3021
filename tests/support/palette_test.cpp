// palette_test.cpp -- colour scheme ramps, unknown schemes and edge shades
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "sim/state/state.h"
#include "support/palette.h"

namespace {

// Checks paletteTable as filled by BuildPalette and edgeShade as filled by BuildEdgeShades. Both
// are global, so the fixture resets the program state before and after each test. Ramps are probed
// at their ends and around the bend at 128, unknown schemes must leave the table as it was, and
// edge shades are compared by value and by the pattern they repeat.
class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
};

TEST_F(PaletteTest, SchemeNames) {
    EXPECT_STREQ(colorSchemeNames[0], "Fiery Orange");
    EXPECT_STREQ(colorSchemeNames[1], "Skyish Teal");
    EXPECT_STREQ(colorSchemeNames[2], "Barney Purple");
    EXPECT_EQ(sizeof colorSchemeNames[0], 100u);
}

TEST_F(PaletteTest, RampEntries) {
    struct Case {
        int32_t scheme, index;
        uint8_t r, g, b;
    };
    // Scheme 0 has red at twice the index, held at 255 from 128 on, and green at the index: 64
    // gives 128 and 64. Scheme 1 does the same with blue in place of red. Scheme 2 has red and
    // blue at the index and green at index - 128 from 128 on, so 129 gives 1.
    const Case cases[] = {
        {0, 0, 0, 0, 0},         {0, 1, 2, 1, 0},       {0, 64, 128, 64, 0},
        {0, 127, 254, 127, 0},   {0, 128, 255, 128, 0}, {0, 200, 255, 200, 0},
        {0, 255, 255, 255, 0},   {1, 0, 0, 0, 0},       {1, 127, 0, 127, 254},
        {1, 128, 0, 128, 255},   {1, 255, 0, 255, 255}, {2, 0, 0, 0, 0},
        {2, 127, 127, 0, 127},   {2, 128, 128, 0, 128}, {2, 129, 129, 1, 129},
        {2, 255, 255, 127, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << " entry " << c.index);
        // No expected component is 0xEE, so a byte left unwritten would show.
        std::memset(paletteTable, 0xEE, sizeof paletteTable);
        for (auto& entry : paletteTable) entry[3] = 0x5A;
        BuildPalette(c.scheme);
        EXPECT_EQ(paletteTable[c.index][0], c.r);
        EXPECT_EQ(paletteTable[c.index][1], c.g);
        EXPECT_EQ(paletteTable[c.index][2], c.b);
        for (auto& entry : paletteTable)
            ASSERT_EQ(entry[3], 0x5A);  // the fourth byte is never written
    }
}

TEST_F(PaletteTest, UnknownSchemeWritesNothing) {
    // With each known scheme built first in turn, a fallback to one of them would differ from the
    // table left by another.
    for (int32_t previous : {0, 1, 2}) {
        for (int32_t unknown :
             {-1, 3, 5, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
            SCOPED_TRACE(testing::Message() << previous << " then " << unknown);
            BuildPalette(previous);
            uint8_t before[256][4];
            std::memcpy(before, paletteTable, sizeof before);
            BuildPalette(unknown);
            EXPECT_EQ(0, std::memcmp(before, paletteTable, sizeof before));
        }
    }
    // Before any scheme was built the table stays all zero.
    ResetProgramState();
    BuildPalette(9);
    for (auto& entry : paletteTable)
        for (uint8_t v : entry) ASSERT_EQ(v, 0);
}

TEST_F(PaletteTest, EdgeShadeValues) {
    BuildEdgeShades();
    // Shades do not simply rise with the colour: 159 gives 148, but 160 drops to 128, the start of
    // its band.
    const int telling[][2] = {{0, 0},     {3, 2},     {63, 42},   {64, 64},
                              {127, 106}, {128, 128}, {159, 148}, {160, 128},
                              {176, 160}, {191, 170}, {192, 192}, {255, 234}};
    for (const auto& t : telling) EXPECT_EQ(edgeShade[t[0]], t[1]) << t[0];
    for (int c = 0; c < 256; ++c) {
        ASSERT_LE(edgeShade[c], c);
        // c & 192 is the start of the band of 64 that holds c: 127 lies 63 above 64, and 63 has
        // shade 42, so 127 gets 64 + 42 = 106.
        ASSERT_GE(edgeShade[c], c & 192);
        // The four bands share one pattern of offsets above their start.
        ASSERT_EQ(edgeShade[c] - (c & 192), edgeShade[c & 63]) << c;
    }
}

}  // namespace
