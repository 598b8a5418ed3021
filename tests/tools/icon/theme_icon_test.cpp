// theme_icon_test.cpp -- the theme's icons: the sizes installed, the flame at each, clean edges
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "tools/icon/icon_art.h"

namespace {

// Little-endian fields of the .ico file.
uint32_t Word(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Dword(const std::vector<uint8_t>& b, size_t at) {
    return Word(b, at) | (Word(b, at + 2) << 16);
}

TEST(ThemeIcon, ComesInTheSizesTheThemeInstalls) {
    const std::vector<int> sizes(std::begin(THEME_ICON_SIZES), std::end(THEME_ICON_SIZES));
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
}

// Each size is opaque where the flame is and wholly clear around it (no dark fringe where
// a desktop blends a clear pixel's colour), and keeps the flame's shape and place: about
// the same share lit, and as much room left as right of it.
TEST(ThemeIcon, IsTheSameFlameAtEverySizeWithCleanEdges) {
    double largestShare = 0.0;
    for (const int size : {256, 48, 32, 16}) {
        const std::vector<uint8_t> pixels = BuildThemeIcon(size);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(size * size * 4)) << size;
        int lit = 0, left = size, right = -1;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
                if (p[3] == 0) {
                    EXPECT_EQ(p[0] | p[1] | p[2], 0)
                        << size << " px: a clear pixel with a colour at " << x << "," << y;
                    continue;
                }
                EXPECT_EQ(p[3], 255) << size << " px at " << x << "," << y;
                EXPECT_GT(p[0], 0) << size << " px: every lit pixel is warm, at " << x << "," << y;
                ++lit;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        const double share = static_cast<double>(lit) / (size * size);
        if (size == 256) largestShare = share;
        EXPECT_GT(share, 0.2) << size;
        EXPECT_LT(share, 0.6) << size;
        EXPECT_NEAR(share, largestShare, 0.06) << size << " px against 256 px";
        EXPECT_LE(std::abs(left - (size - 1 - right)), size / 8 + 1)
            << size << " px: lit from " << left << " to " << right;
    }
}

// At 32 pixels the theme's icon is the .ico's 256-colour image: its colour table's colour
// where the mask is clear, transparent where the mask lets the desktop through.
TEST(ThemeIcon, At32PixelsIsTheIconFilesTrueColourImage) {
    const std::vector<uint8_t> ico = BuildProgramIcon();
    const uint32_t count = Word(ico, 4);
    size_t image = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + 16 * i;
        if (ico[entry] == 32 && Word(ico, entry + 6) == 8) image = Dword(ico, entry + 12);
    }
    ASSERT_NE(image, 0u) << "the .ico holds a 32-pixel 256-colour image";
    const size_t table = image + 40, xorRows = table + 256 * 4, andRows = xorRows + 32 * 32;
    const std::vector<uint8_t> theme = BuildThemeIcon(32);
    for (int y = 0; y < 32; ++y) {
        const int row = 31 - y;  // the bitmap is stored bottom-up
        for (int x = 0; x < 32; ++x) {
            const uint8_t* p = &theme[(static_cast<size_t>(y) * 32 + x) * 4];
            const bool clear = (ico[andRows + row * 4 + x / 8] & (0x80 >> (x % 8))) != 0;
            ASSERT_EQ(p[3], clear ? 0 : 255) << x << "," << y;
            if (clear) continue;
            const uint8_t* bgr = &ico[table + ico[xorRows + row * 32 + x] * 4];
            EXPECT_EQ(p[0], bgr[2]) << x << "," << y;
            EXPECT_EQ(p[1], bgr[1]) << x << "," << y;
            EXPECT_EQ(p[2], bgr[0]) << x << "," << y;
        }
    }
}

}  // namespace
