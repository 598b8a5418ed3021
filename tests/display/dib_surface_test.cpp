// dib_surface_test.cpp -- the windowed back buffer: sizes, depths, colours and palette lifetime
#include <cstring>

#include "display/dib_surface.h"
#include "tests/portable_test_support.h"

using namespace testing_support;

namespace {

// Fixture for the tests that need a real window to blit into. The 64 by 48 window is made anew for
// each test and is larger than, or the same size as, what the tests draw, so a pixel read back at
// (x, y) is the one the surface put there.
class DibSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = MakeTestWindow(64, 48);
        // A fatal failure here keeps the test body from running, so the bodies may use the window
        // unchecked.
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
    }
    void TearDown() override { DestroyWindow(window); }

    // Copies the section unscaled to the window and reads back the pixel at (x, y).
    uint32_t ShownPixel(DibSurface& dib, int x, int y) {
        // The order matters: BeginBlit obtains the device context that Blit draws through, and
        // EndBlit gives it back before the window is read.
        EXPECT_NE(dib.BeginBlit(), nullptr);
        EXPECT_NE(dib.Blit(0, 0, 0, 0, dib.Width(), dib.Height()), 0);
        dib.EndBlit();
        std::vector<uint32_t> pixels;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(portable::ReadWindowPixels(window, &pixels, &w, &h));
        // Rows are w pixels apart, the width reported for the window and not the section's. at()
        // throws if the read failed and left the vector empty.
        return pixels.at(static_cast<size_t>(y) * w + x);
    }

    // Makes entries whose three colours differ, so swapped channels show. The shift moves red
    // only: entry 200 is (200, 55, 100) with shift 0 and (201, 55, 100) with shift 1. The cast
    // wraps red past 255.
    static void FillPalette(uint8_t (&entries)[256][4], int shift) {
        for (int i = 0; i < 256; ++i) {
            entries[i][0] = static_cast<uint8_t>(i + shift);
            entries[i][1] = static_cast<uint8_t>(255 - i);
            entries[i][2] = static_cast<uint8_t>(i / 2);
            // The fourth byte is deliberately not zero; the colours expected on screen take
            // nothing from it.
            entries[i][3] = 0xEE;
        }
    }

    HWND window = nullptr;
};

// A request and what Create must make of it; a refused request expects 0 in all three result
// fields.
struct SizeCase {
    int32_t width, height, requestedDepth;
    int32_t result, pitch, depth;
};

TEST_F(DibSurfaceTest, PitchAndDepthFollowTheRequest) {
    // Depth rounds down to a multiple of eight: 12 gives 8 and 39 gives 32, while 7 falls to 0 and
    // 40 exceeds 32, so both are refused. Pitch rounds up to four bytes: 642 gives 644, and 3
    // pixels of 24 bits take 9 bytes, padded to 12.
    const SizeCase cases[] = {
        {640, 480, 8, 1, 640, 8}, {642, 480, 8, 1, 644, 8}, {3, 2, 24, 1, 12, 24},
        {3, 2, 16, 1, 8, 16},     {5, 5, 32, 1, 20, 32},    {10, 10, 12, 1, 12, 8},
        {10, 10, 39, 1, 40, 32},  {10, 10, 7, 0, 0, 0},     {10, 10, 40, 0, 0, 0},
        {0, 10, 8, 0, 0, 0},      {10, 0, 8, 0, 0, 0},      {-4, 10, 8, 0, 0, 0},
        {10, -1, 8, 0, 0, 0},     {10, 10, -8, 0, 0, 0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << " x " << c.height << " at " << c.requestedDepth);
        // A new surface for each case, so a refused one is checked without leftovers from the case
        // before.
        DibSurface dib;
        EXPECT_EQ(dib.Create(window, c.width, c.height, c.requestedDepth), c.result);
        EXPECT_EQ(dib.Pitch(), c.pitch);
        EXPECT_EQ(dib.BitsPerPixel(), c.depth);
        EXPECT_EQ(dib.Width(), c.result ? c.width : 0);
        EXPECT_EQ(dib.Height(), c.result ? c.height : 0);  // positive though the header is negative
        EXPECT_EQ(dib.Bits() != nullptr, c.result == 1);
        if (c.result) {
            const uintptr_t address = reinterpret_cast<uintptr_t>(dib.Bits());
            EXPECT_EQ(address % 64, 0u);
            // The whole padded section is writable (ASan catches a short allocation).
            std::memset(dib.Bits(), 0x5A, static_cast<size_t>(dib.Pitch()) * dib.Height());
        }
    }
}

TEST_F(DibSurfaceTest, FailedCreateEmptiesTheSurface) {
    DibSurface dib;
    ASSERT_EQ(dib.Create(window, 32, 16, 8), 1);
    // The refused depth must also drop the 32 by 16 section made just before, not leave it usable.
    EXPECT_EQ(dib.Create(window, 32, 16, 7), 0);
    EXPECT_EQ(dib.Bits(), nullptr);
    EXPECT_EQ(dib.Width(), 0);
    EXPECT_EQ(dib.BeginBlit(), nullptr);
    EXPECT_EQ(dib.Blit(0, 0, 0, 0, 32, 16), 0);
    EXPECT_EQ(dib.StretchBlit(0, 0, 64, 32, 0, 0, 32, 16), 0);
    // Must be harmless although BeginBlit returned null.
    dib.EndBlit();
}

TEST_F(DibSurfaceTest, NewSectionShowsBlackUntilItsPaletteIsSet) {
    DibSurface dib;
    ASSERT_EQ(dib.Create(window, 16, 8, 8), 1);
    dib.Bits()[3] = 200;
    EXPECT_EQ(ShownPixel(dib, 3, 0), Rgb(0, 0, 0));

    uint8_t entries[256][4];
    FillPalette(entries, 0);
    dib.SetPalette(&entries[0][0]);
    EXPECT_EQ(ShownPixel(dib, 3, 0), Rgb(200, 55, 100));
    // Pixel 4 was never written, so it also shows that a new section starts filled with index 0,
    // here green.
    EXPECT_EQ(ShownPixel(dib, 4, 0), Rgb(0, 255, 0));

    // A second section keeps the logical palette but shows black until SetPalette.
    ASSERT_EQ(dib.Create(window, 16, 8, 8), 1);
    dib.Bits()[3] = 200;
    EXPECT_EQ(ShownPixel(dib, 3, 0), Rgb(0, 0, 0));
    // Shift 1 turns red from 200 to 201, which tells the new colours from the earlier ones.
    FillPalette(entries, 1);
    dib.SetPalette(&entries[0][0]);
    EXPECT_EQ(ShownPixel(dib, 3, 0), Rgb(201, 55, 100));
}

TEST_F(DibSurfaceTest, PaletteNeedsASectionAndOutlivesFreeBitmap) {
    // Counts are compared with this baseline because the fixture's window already exists.
    const portable::LiveObjects before = portable::CountLiveObjects();
    {
        DibSurface dib;
        uint8_t entries[256][4];
        FillPalette(entries, 0);
        dib.SetPalette(&entries[0][0]);  // no section: nothing built
        dib.RealizePalette();            // no palette: nothing happens
        EXPECT_EQ(portable::CountLiveObjects().palettes, before.palettes);

        ASSERT_EQ(dib.Create(window, 8, 8, 8), 1);
        dib.SetPalette(&entries[0][0]);
        dib.RealizePalette();
        EXPECT_EQ(portable::CountLiveObjects().palettes, before.palettes + 1);
        dib.FreeBitmap();
        dib.FreeBitmap();  // on an empty surface: nothing changes
        EXPECT_EQ(portable::CountLiveObjects().bitmaps, before.bitmaps);
        EXPECT_EQ(portable::CountLiveObjects().palettes, before.palettes + 1);
        EXPECT_EQ(dib.Pitch(), 0);
    }
    // The destructor releases the palette too.
    EXPECT_EQ(portable::CountLiveObjects().palettes, before.palettes);
}

// Each of the 4 by 2 source pixels must cover 16 by 24 window pixels.
TEST_F(DibSurfaceTest, StretchBlitScalesToTheRectangle) {
    DibSurface dib;
    ASSERT_EQ(dib.Create(window, 4, 2, 8), 1);
    uint8_t entries[256][4] = {};
    entries[1][0] = 255;  // 1 red
    entries[2][2] = 255;  // 2 blue
    dib.SetPalette(&entries[0][0]);
    for (int x = 0; x < 4; ++x) {
        dib.Bits()[x] = 1;
        // The second row starts one pitch after the first, which is its padded length and not the
        // width in general.
        dib.Bits()[dib.Pitch() + x] = 2;
    }
    // One odd pixel in the top left corner makes a mirrored picture differ, as the two unlike rows
    // do for one turned upside down.
    dib.Bits()[0] = 2;
    ASSERT_NE(dib.BeginBlit(), nullptr);
    EXPECT_NE(dib.StretchBlit(0, 0, 64, 48, 0, 0, 4, 2), 0);
    dib.EndBlit();
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(portable::ReadWindowPixels(window, &pixels, &w, &h));
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // Blue is the lower source row, from y = 24, and the corner pixel, widened to x below
            // 16.
            const bool blue = y >= 24 || x < 16;
            // Stops at the first wrong pixel, so a bad scale does not report thousands.
            ASSERT_EQ(pixels[static_cast<size_t>(y) * 64 + x],
                      blue ? Rgb(0, 0, 255) : Rgb(255, 0, 0))
                << x << "," << y;
        }
}

// EndBlit is left out on purpose, so the destructor has to release the device contexts while a
// blit is still open.
TEST_F(DibSurfaceTest, UnfinishedBlitIsReleasedByTheDestructor) {
    const portable::LiveObjects before = portable::CountLiveObjects();
    {
        DibSurface dib;
        ASSERT_EQ(dib.Create(window, 8, 8, 8), 1);
        uint8_t entries[256][4] = {};
        dib.SetPalette(&entries[0][0]);
        ASSERT_NE(dib.BeginBlit(), nullptr);
        ASSERT_NE(dib.BeginBlit(), nullptr);  // reuses the device contexts it holds
        EXPECT_NE(dib.Blit(0, 0, 0, 0, 8, 8), 0);
    }
    // Read after the inner scope closes, when the destructor has run. A second BeginBlit that took
    // new contexts and lost the first ones would show here as a higher count.
    const portable::LiveObjects after = portable::CountLiveObjects();
    EXPECT_EQ(after.deviceContexts, before.deviceContexts);
    EXPECT_EQ(after.bitmaps, before.bitmaps);
    EXPECT_EQ(after.palettes, before.palettes);
}

}  // namespace
