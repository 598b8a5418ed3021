// palette_handover_test.cpp -- a colour scheme, once built, is what the screen shows
//
// BuildPalette fills the program's palette table and hands it to the screen; without the
// hand-over the picture keeps its old colours, which only a whole run would otherwise show.
#include <cstring>

#include "display/display_surface.h"
#include "sim/state/state.h"
#include "support/palette.h"
#include "tests/portable_test_support.h"

using namespace testing_support;

namespace {

TEST(PaletteHandOver, EachBuiltSchemeIsWhatTheScreenShows) {
    StartHeadless();
    ResetProgramState();
    HWND window = nullptr;
    ASSERT_EQ(
        screen.Create(64, 48, "CinderwickPaletteHandOver", nullptr, &window, RecordingProc, 0), 1);
    // 16 x 16 pixels: pixel (x, y) holds index 16y + x, so the picture shows every entry.
    ASSERT_EQ(screen.SetMode(16, 16, 8, 0), 1);
    LockedBuffer buffer{};
    ASSERT_EQ(screen.Lock(&buffer), 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            buffer.bits[y * buffer.pitch + x] = static_cast<uint8_t>(16 * y + x);
    ASSERT_EQ(screen.Unlock(), 1);

    // Entries worked out from the ramps by hand: index 128 and 255 of each scheme.
    struct Case {
        int32_t scheme;
        uint32_t at128, at255;
    };
    for (const Case& c :
         {Case{0, Rgb(255, 128, 0), Rgb(255, 255, 0)}, Case{1, Rgb(0, 128, 255), Rgb(0, 255, 255)},
          Case{2, Rgb(128, 0, 128), Rgb(255, 127, 255)}}) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme);
        BuildPalette(c.scheme);
        ASSERT_EQ(screen.Present(0), 1);
        std::vector<uint32_t> pixels;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(portable::ReadWindowPixels(window, &pixels, &w, &h));
        ASSERT_GE(w, 16);
        ASSERT_GE(h, 16);
        const auto shown = [&](int index) {
            return pixels[static_cast<size_t>(index / 16) * w + index % 16];
        };
        EXPECT_EQ(shown(128), c.at128);
        EXPECT_EQ(shown(255), c.at255);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(shown(i), Rgb(paletteTable[i][0], paletteTable[i][1], paletteTable[i][2]))
                << "entry " << i;
    }
    screen.Destroy();
    DestroyWindow(window);
    ResetProgramState();
}

}  // namespace
