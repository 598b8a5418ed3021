// gdi_ddraw_test.cpp -- portable GDI sections, DCs and blits; DirectDraw surfaces and palettes
#include <cstring>
#include <string>

#include "tests/portable_test_support.h"

using namespace testing_support;

namespace {

// BITMAPINFO declares room for a single colour; this has the same layout with a full table of 256.
// It is passed through a cast, so the header must stay first and the colours directly after it.
struct SectionInfo {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

// Returns null when the section is refused. Otherwise *bits points at the pixels, which belong to
// the section and last until the caller deletes the bitmap.
HBITMAP MakeSection(int width, int height, int depth, void** bits, UINT usage = DIB_RGB_COLORS) {
    SectionInfo info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the section top-down: row 0 comes first in memory, so the tests can
    // reach row y at bits + y * pitch.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(depth);
    info.bmiHeader.biCompression = BI_RGB;
    // RGBQUAD is ordered blue, green, red. Index 7 therefore becomes blue 7 and red 248, and no
    // two indices share a colour.
    for (int i = 0; i < 256; ++i)
        info.bmiColors[i] = RGBQUAD{static_cast<BYTE>(i), 0, static_cast<BYTE>(255 - i), 0};
    HDC screenDC = GetDC(nullptr);
    HBITMAP bitmap =
        CreateDIBSection(screenDC, reinterpret_cast<BITMAPINFO*>(&info), usage, bits, nullptr, 0);
    ReleaseDC(nullptr, screenDC);
    return bitmap;
}

// Gives each test its own shown 40 x 30 window and a count of live objects to compare with at the
// end.
class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = MakeTestWindow(40, 30);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // window without checking it.
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        // Counted after the window exists, so whatever the window itself holds is part of the
        // baseline and is not taken for a leak.
        before = portable::CountLiveObjects();
    }
    void TearDown() override { DestroyWindow(window); }

    // Blits the section stretched over the whole window and reads the window back.
    std::vector<uint32_t> ShowStretched(HBITMAP bitmap, int sw, int sh) {
        HDC windowDC = GetDC(window);
        HDC memoryDC = CreateCompatibleDC(windowDC);
        HGDIOBJ old = SelectObject(memoryDC, bitmap);
        // ASSERT macros return without a value and cannot be used in this function, so a failure
        // is recorded and the steps go on.
        EXPECT_NE(old, nullptr);
        EXPECT_TRUE(StretchBlt(windowDC, 0, 0, 40, 30, memoryDC, 0, 0, sw, sh, SRCCOPY));
        // The bitmap must leave the DC before the caller can delete it: DeleteObject refuses a
        // bitmap that is still selected.
        SelectObject(memoryDC, old);
        DeleteDC(memoryDC);
        ReleaseDC(window, windowDC);
        std::vector<uint32_t> pixels;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(portable::ReadWindowPixels(window, &pixels, &w, &h));
        // Callers index the result as y * 40 + x, which holds only for this width.
        EXPECT_EQ(w, 40);
        return pixels;
    }

    HWND window = nullptr;
    portable::LiveObjects before{};
};

TEST_F(GdiTest, SectionsOfEachDepthShowTheirColours) {
    struct DepthCase {
        int depth;
        // Rows are padded to a multiple of 4 bytes. Five pixels take 5, 10, 15 and 20 bytes at the
        // four depths, which gives 8, 12, 16 and 20.
        int pitch;  // for a width of 5
        uint8_t pixel[4];
        uint32_t shown;
    };
    // Pixels are listed as bytes in memory order. At 16 bits, 1F 7C is the word 0x7C1F: bits 10 to
    // 14 and bits 0 to 4 are all set, and a full 5-bit channel of 31 has to widen to 255, not to
    // 248.
    const DepthCase cases[] = {
        {8, 8, {7}, Rgb(255 - 7, 0, 7)},  // through the colour table (blue = i, red = 255 - i)
        {16, 12, {0x1F, 0x7C}, Rgb(255, 0, 255)},             // x1555: red 31, blue 31
        {24, 16, {0x10, 0x20, 0x30}, Rgb(0x30, 0x20, 0x10)},  // blue, green, red
        {32, 20, {0x01, 0x02, 0x03, 0xFF}, Rgb(3, 2, 1)},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.depth);
        void* bits = nullptr;
        HBITMAP bitmap = MakeSection(5, 3, c.depth, &bits);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_NE(bits, nullptr);
        // The pixel memory starts on a 64-byte boundary, which is stricter than the 4-byte rule
        // for rows.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bits) % 64, 0u);
        auto* bytes = static_cast<uint8_t*>(bits);
        // Copies depth / 8 bytes per pixel and skips the padding at the end of each row, so a
        // wrong pitch would show up as wrong colours.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                std::memcpy(bytes + y * c.pitch + x * (c.depth / 8), c.pixel, c.depth / 8);
        std::vector<uint32_t> shown = ShowStretched(bitmap, 5, 3);
        // The section has one colour throughout, so the first and the last window pixel together
        // show that the stretch reached both corners.
        EXPECT_EQ(shown[0], c.shown);
        EXPECT_EQ(shown[29 * 40 + 39], c.shown);
        EXPECT_TRUE(DeleteObject(bitmap));
    }
    // Equal counts show that each round gave back its section and its DCs.
    EXPECT_EQ(portable::CountLiveObjects().bitmaps, before.bitmaps);
    EXPECT_EQ(portable::CountLiveObjects().deviceContexts, before.deviceContexts);
}

TEST_F(GdiTest, BadSectionsAndSelectionsAreRefused) {
    // Starts as a non-null value, so the null check below proves that a refused call clears the
    // pointer.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(MakeSection(5, 3, 4, &bits), nullptr);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(MakeSection(0, 3, 8, &bits), nullptr);
    EXPECT_EQ(MakeSection(5, 0, 8, &bits), nullptr);
    // At 4 bytes per pixel this would be 2^20 * 2^12 * 4 = 2^34 bytes, which does not fit in a
    // 32-bit size.
    EXPECT_EQ(MakeSection(1 << 20, 1 << 12, 32, &bits), nullptr);  // more than GDI allows
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);

    HBITMAP bitmap = MakeSection(4, 4, 8, &bits);
    ASSERT_NE(bitmap, nullptr);
    HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
    // The bitmap that was selected before is kept, because putting it back is the way to free the
    // section for deletion.
    HGDIOBJ stock = SelectObject(first, bitmap);
    EXPECT_NE(stock, nullptr);
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);  // one DC at a time
    EXPECT_FALSE(DeleteObject(bitmap));                // still selected
    HDC windowDC = GetDC(window);
    EXPECT_EQ(SelectObject(windowDC, bitmap), nullptr);  // not into a window's DC
    EXPECT_FALSE(DeleteDC(windowDC));                    // that goes back through ReleaseDC
    EXPECT_FALSE(BitBlt(windowDC, 0, 0, 4, 4, first, 0, 0, 0x00EE0086));  // only SRCCOPY
    // The DC named second still has no section, because the selection into it was refused above.
    EXPECT_FALSE(BitBlt(windowDC, 0, 0, 4, 4, second, 0, 0, SRCCOPY));    // no section in it
    // The target rectangle starts off the window, and 8 x 8 also reaches past the 4 x 4 source.
    // The call still succeeds.
    EXPECT_TRUE(BitBlt(windowDC, -2, -2, 8, 8, first, 0, 0, SRCCOPY));    // clipped, not refused
    EXPECT_EQ(ReleaseDC(window, windowDC), 1);
    // The DC was already given back, so a second release reports 0.
    EXPECT_EQ(ReleaseDC(window, windowDC), 0);

    RGBQUAD colours[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    // The result is the number of entries set. From 254 two entries fit; from 255 only one does,
    // so the count is cut and the call is not refused. A DC without a section sets none.
    EXPECT_EQ(SetDIBColorTable(first, 254, 2, colours), 2u);
    EXPECT_EQ(SetDIBColorTable(first, 255, 2, colours), 1u);
    EXPECT_EQ(SetDIBColorTable(second, 0, 2, colours), 0u);
    // Must come before DeleteObject, which failed above while the section was selected.
    SelectObject(first, stock);
    EXPECT_TRUE(DeleteObject(bitmap));
    // Handles that are already deleted are refused, here for the bitmap and below for the DC.
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_FALSE(DeleteDC(first));

    LOGPALETTE bad{};
    // The zeroed structure has no version and no entries, and is refused.
    EXPECT_EQ(CreatePalette(&bad), nullptr);
    EXPECT_EQ(SelectPalette(nullptr, nullptr, FALSE), nullptr);
    const portable::LiveObjects after = portable::CountLiveObjects();
    EXPECT_EQ(after.bitmaps, before.bitmaps);
    EXPECT_EQ(after.deviceContexts, before.deviceContexts);
}

TEST_F(GdiTest, PaletteColouredSectionTakesTheDCsPalette) {
    void* bits = nullptr;
    // DIB_PAL_COLORS with a table of zero indices: every colour is entry 0 of the DC's
    // default palette, black.
    SectionInfo info{};
    // With DIB_PAL_COLORS the table holds 16-bit palette indices in place of RGBQUADs, so the
    // zeroed colour array reads as 256 indices of 0.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, -4, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    HDC windowDC = GetDC(window);
    HBITMAP bitmap = CreateDIBSection(windowDC, reinterpret_cast<BITMAPINFO*>(&info),
                                      DIB_PAL_COLORS, &bits, nullptr, 0);
    ReleaseDC(window, windowDC);
    ASSERT_NE(bitmap, nullptr);
    // Four 8-bit pixels fill a row without padding, so 16 bytes cover the section. The index 200
    // is arbitrary, as every table entry leads to the same colour.
    std::memset(bits, 200, 16);
    EXPECT_EQ(ShowStretched(bitmap, 4, 4)[5], Rgb(0, 0, 0));
    DeleteObject(bitmap);
}

// A 16 x 16 section holding every index once, blitted unscaled onto the window (the
// present's path) and into a 32-bit section (the general path): the 256 pixels each shows.
struct EveryIndexShown {
    // Both run row by row, so when pixel i of the section holds index i, element i is the colour
    // shown for index i.
    std::vector<uint32_t> window, section;
};

// The section must not be selected in any DC on entry, or the selection here would fail. It is
// deselected again before the return, so the caller can select it to change its colours.
EveryIndexShown ShowEveryIndex(HWND window, HBITMAP paletted) {
    EveryIndexShown shown;
    void* bits = nullptr;
    HBITMAP copy = MakeSection(16, 16, 32, &bits);
    EXPECT_NE(copy, nullptr);
    HDC windowDC = GetDC(window);
    HDC source = CreateCompatibleDC(windowDC), target = CreateCompatibleDC(windowDC);
    HGDIOBJ oldSource = SelectObject(source, paletted), oldTarget = SelectObject(target, copy);
    EXPECT_TRUE(BitBlt(windowDC, 0, 0, 16, 16, source, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(target, 0, 0, 16, 16, source, 0, 0, SRCCOPY));
    SelectObject(source, oldSource);
    SelectObject(target, oldTarget);
    DeleteDC(source);
    DeleteDC(target);
    ReleaseDC(window, windowDC);
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    EXPECT_TRUE(portable::ReadWindowPixels(window, &pixels, &w, &h));
    // Window rows are w pixels wide, so only the first 16 of each are taken. A window of fewer
    // than 16 rows yields a shorter vector, which then fails the caller's comparison.
    for (int y = 0; y < 16 && y < h; ++y)
        shown.window.insert(shown.window.end(), pixels.begin() + y * w,
                            pixels.begin() + y * w + 16);
    // A 32-bit row of 16 pixels is 64 bytes without padding, so the 256 pixels lie together. They
    // are copied before DeleteObject, because the memory goes with the section.
    shown.section.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + 256);
    DeleteObject(copy);
    return shown;
}

// Colours set after a section was shown are what the next blit shows, whether all of its
// table changes or a part: each blit reads the table built when the colours were set.
TEST_F(GdiTest, ColoursSetAfterASectionWasShownAreWhatTheNextBlitShows) {
    const struct {
        const char* what;
        UINT start, count;
    } changes[] = {
        {"the whole table", 0, 256}, {"five entries", 100, 5}, {"the last entry", 255, 1}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        void* bits = nullptr;
        // Each change gets a new section, so its colours do not depend on the change tested before
        // it.
        HBITMAP bitmap = MakeSection(16, 16, 8, &bits);
        ASSERT_NE(bitmap, nullptr);
        for (int i = 0; i < 256; ++i) static_cast<uint8_t*>(bits)[i] = static_cast<uint8_t>(i);
        std::vector<uint32_t> expected(256);
        for (int i = 0; i < 256; ++i) expected[i] = Rgb(255 - i, 0, i);  // MakeSection's colours
        // This first showing matters: a blit that kept an earlier colour table would pass here and
        // fail after the change. The local name hides the fixture's member of the same name.
        EveryIndexShown before = ShowEveryIndex(window, bitmap);
        EXPECT_EQ(before.window, expected);
        EXPECT_EQ(before.section, expected);

        RGBQUAD fresh[256];
        for (int i = 0; i < 256; ++i) {
            // The casts wrap modulo 256. For i = 100, blue is 700 - 512 = 188, green is 100 and
            // red is 255 - 300 + 256 = 211.
            fresh[i] = RGBQUAD{static_cast<BYTE>(i * 7), static_cast<BYTE>(i),
                               static_cast<BYTE>(255 - i * 3), 0};
            // Only the entries in the changed range get a new expectation. The others keep the old
            // colours, so a partial change that touched its neighbours would be noticed.
            if (i >= static_cast<int>(change.start) &&
                i < static_cast<int>(change.start + change.count))
                expected[i] = Rgb(fresh[i].rgbRed, fresh[i].rgbGreen, fresh[i].rgbBlue);
        }
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // The first colour passed goes to entry start, so the pointer is advanced by the same
        // amount to keep index i paired with fresh[i].
        EXPECT_EQ(SetDIBColorTable(dc, change.start, change.count, fresh + change.start),
                  change.count);
        // The section has to be free again before ShowEveryIndex selects it into its own DC.
        SelectObject(dc, old);
        DeleteDC(dc);
        EveryIndexShown after = ShowEveryIndex(window, bitmap);
        EXPECT_EQ(after.window, expected);
        EXPECT_EQ(after.section, expected);
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

TEST(DirectDrawTest, SurfacesLocksBlitsAndPalettes) {
    StartHeadless();
    const portable::LiveObjects before = portable::CountLiveObjects();
    LPDIRECTDRAW directDraw = nullptr;
    // Any non-null driver GUID is refused. The pointer passed here only has to be non-null.
    EXPECT_EQ(DirectDrawCreate(reinterpret_cast<GUID*>(&directDraw), &directDraw, nullptr),
              DDERR_INVALIDPARAMS);
    ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);

    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(DDSURFACEDESC);
    // The flags say which fields of the description count: without the size flags the width and
    // height below would not be part of the request.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = 10;
    desc.dwHeight = 4;
    desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    desc.ddpfPixelFormat.dwRGBBitCount = 8;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    LPDIRECTDRAWSURFACE small = nullptr, large = nullptr;
    ASSERT_EQ(directDraw->CreateSurface(&desc, &small, nullptr), DD_OK);
    // The same description is reused at twice the size, so the blit below has a scale of exactly
    // two.
    desc.dwWidth = 20;
    desc.dwHeight = 8;
    ASSERT_EQ(directDraw->CreateSurface(&desc, &large, nullptr), DD_OK);
    // A dwSize that does not match the structure is refused, and the output pointer stays null.
    desc.dwSize = 12;
    LPDIRECTDRAWSURFACE refused = nullptr;
    EXPECT_EQ(directDraw->CreateSurface(&desc, &refused, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(refused, nullptr);

    // Lock: the pitch, the busy and the not-locked answers.
    DDSURFACEDESC locked{};
    locked.dwSize = sizeof(DDSURFACEDESC);
    ASSERT_EQ(small->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    // The pitch may exceed the width, so the pixels have to be addressed through lPitch.
    EXPECT_GE(locked.lPitch, 10);
    EXPECT_EQ(locked.dwWidth, 10u);
    auto* pixels = static_cast<uint8_t*>(locked.lpSurface);
    // Values run from 0 to 39 and none repeats, so a pixel copied to the wrong place is visible.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            pixels[y * locked.lPitch + x] = static_cast<uint8_t>(y * 10 + x);
    DDSURFACEDESC again{};
    again.dwSize = sizeof(DDSURFACEDESC);
    // A second lock is answered as busy even with DDLOCK_WAIT. While the lock lasts, the surface
    // cannot serve as the source of a blit either.
    EXPECT_EQ(small->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(large->Blt(nullptr, small, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(small->Unlock(locked.lpSurface), DD_OK);
    EXPECT_EQ(small->Unlock(nullptr), DDERR_NOTLOCKED);

    // Blt scales by two; rectangles outside a surface are refused.
    ASSERT_EQ(large->Blt(nullptr, small, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    ASSERT_EQ(large->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    pixels = static_cast<uint8_t*>(locked.lpSurface);
    // Each source pixel covers a 2 x 2 block: the pixel at x = 7, y = 5 comes from x = 3, y = 2
    // and holds 23.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(pixels[y * locked.lPitch + x], (y / 2) * 10 + x / 2) << x << "," << y;
    large->Unlock(nullptr);
    // One column wider than the 10-pixel source. The rectangle is refused, not clipped as in the
    // GDI blit.
    RECT outside{0, 0, 11, 4};
    EXPECT_EQ(large->Blt(nullptr, small, &outside, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    // Left equals right, so the rectangle has no area and is refused as well.
    RECT empty{3, 0, 3, 4};
    EXPECT_EQ(large->Blt(&empty, small, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);

    // Lost until restored.
    portable::LoseSurfaces();
    EXPECT_EQ(small->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(large->Blt(nullptr, small, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(small->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    // Each surface is restored on its own, and the blit below needs both.
    EXPECT_EQ(small->Restore(), DD_OK);
    EXPECT_EQ(large->Restore(), DD_OK);
    EXPECT_EQ(small->IsLost(), DD_OK);
    EXPECT_EQ(large->Blt(nullptr, small, nullptr, DDBLT_WAIT, nullptr), DD_OK);

    // Palettes: bounds, and the reference a surface holds.
    PALETTEENTRY entries[256] = {};
    LPDIRECTDRAWPALETTE palette = nullptr;
    ASSERT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
    // 250 + 7 = 257 runs past the 256 entries, and the whole call is refused. SetDIBColorTable, by
    // contrast, sets the part that fits.
    EXPECT_EQ(palette->SetEntries(0, 250, 7, entries), DDERR_INVALIDPARAMS);
    EXPECT_EQ(palette->SetEntries(0, 0, 256, entries), DD_OK);
    EXPECT_EQ(small->SetPalette(palette), DD_OK);
    // Creation gave one reference and SetPalette added the surface's own. After this release the
    // palette lives only as long as the surface holds it, so the pointer is not used again.
    EXPECT_EQ(palette->Release(), 1u);  // the surface still holds it
    EXPECT_EQ(portable::CountLiveObjects().directDrawPalettes, before.directDrawPalettes + 1);
    // AddRef and Release return the new count. At 0 the surface is destroyed and lets go of the
    // palette, which brings the palette count back to its start.
    EXPECT_EQ(small->AddRef(), 2u);
    EXPECT_EQ(small->Release(), 1u);
    EXPECT_EQ(small->Release(), 0u);
    EXPECT_EQ(portable::CountLiveObjects().directDrawPalettes, before.directDrawPalettes);
    // Releasing the object takes what it still owns with it.
    EXPECT_EQ(directDraw->Release(), 0u);
    const portable::LiveObjects after = portable::CountLiveObjects();
    // The large surface was never released by hand, so equal counts show that it went with the
    // DirectDraw object. Its pointer is no longer valid at this point.
    EXPECT_EQ(after.surfaces, before.surfaces);
    EXPECT_EQ(after.directDraws, before.directDraws);
}

TEST(DirectDrawTest, PrimaryFollowsTheModeAndOnlyOneExists) {
    HWND window = MakeTestWindow(100, 100);
    LPDIRECTDRAW directDraw = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
    ASSERT_EQ(directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // Exclusive mode is accepted only together with full screen.
    EXPECT_EQ(directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    ASSERT_EQ(directDraw->SetDisplayMode(640, 480, 8), DD_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(DDSURFACEDESC);
    // Only the caps are given: a primary takes its size and depth from the display mode, as the
    // description read back below shows.
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    LPDIRECTDRAWSURFACE primary = nullptr, second = nullptr;
    ASSERT_EQ(directDraw->CreateSurface(&desc, &primary, nullptr), DD_OK);
    EXPECT_EQ(directDraw->CreateSurface(&desc, &second, nullptr),
              DDERR_PRIMARYSURFACEALREADYEXISTS);
    ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 640u);
    EXPECT_EQ(desc.dwHeight, 480u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 8u);
    EXPECT_NE(desc.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8, 0u);
    // A primary of an older mode cannot be restored.
    ASSERT_EQ(directDraw->SetDisplayMode(800, 600, 8), DD_OK);
    EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
    // Unlike after LoseSurfaces, restoring does not help here: the surface has the size of the 640
    // x 480 mode while the display is now at 800 x 600.
    EXPECT_EQ(primary->Restore(), DDERR_WRONGMODE);
    // Released before the DirectDraw object, which takes its remaining surfaces with it and would
    // leave this pointer dangling.
    primary->Release();
    directDraw->Release();
    DestroyWindow(window);
}

// In full screen the display shows the mode's 8-bit primary through its palette, as large as
// its shape allows, centred, nearest pixel, with black bars beside or above and below it.
TEST(DirectDrawTest, FullScreenShowsThePrimaryScaledBetweenBlackBars) {
    struct Mode {
        int width, height;
    };
    // The three shapes are wider than 4:3, narrower than 4:3 and exactly 4:3, so on a 4:3 display
    // the bars lie above and below, then at the sides, then nowhere.
    for (const Mode mode : {Mode{640, 400}, Mode{512, 480}, Mode{320, 240}}) {
        SCOPED_TRACE(std::to_string(mode.width) + " x " + std::to_string(mode.height));
        HWND window = MakeTestWindow(100, 100);
        LPDIRECTDRAW directDraw = nullptr;
        ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
        ASSERT_EQ(directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
                  DD_OK);
        ASSERT_EQ(directDraw->SetDisplayMode(mode.width, mode.height, 8), DD_OK);
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(DDSURFACEDESC);
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        LPDIRECTDRAWSURFACE primary = nullptr;
        ASSERT_EQ(directDraw->CreateSurface(&desc, &primary, nullptr), DD_OK);
        PALETTEENTRY entries[256];
        // Red alone already differs for each index, so a wrong index always gives a wrong colour.
        for (int i = 0; i < 256; ++i)
            entries[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                                      static_cast<BYTE>(i * 3), 0};
        LPDIRECTDRAWPALETTE palette = nullptr;
        ASSERT_EQ(
            directDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr),
            DD_OK);
        ASSERT_EQ(primary->SetPalette(palette), DD_OK);
        // Index 0 is not black here, so a bar drawn through the palette shows.
        auto index = [](int x, int y) { return static_cast<uint8_t>(1 + (x * 7 + y * 13) % 255); };
        ASSERT_EQ(primary->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        auto* bits = static_cast<uint8_t*>(desc.lpSurface);
        // The indices stay within 1 to 255: x = 0, y = 0 gives 1 and x = 1, y = 0 gives 8.
        // Neighbouring pixels differ, which exposes a sampling error of one pixel.
        for (int y = 0; y < mode.height; ++y)
            for (int x = 0; x < mode.width; ++x)
                bits[static_cast<size_t>(y) * desc.lPitch + x] = index(x, y);
        // The window is read back right after this, with no blit or flip in between: what is
        // written to the primary has to show by itself.
        ASSERT_EQ(primary->Unlock(nullptr), DD_OK);

        std::vector<uint32_t> shown;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(portable::ReadWindowPixels(window, &shown, &w, &h));
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        // The picture's place: the whole width or the whole height, whichever is tighter.
        int64_t pw = w, ph = int64_t{w} * mode.height / mode.width;
        // On a 1024 x 768 display, 640 x 400 fits at full width with a height of 640. For 512 x
        // 480 the full width would need 960 rows, so the height becomes 768 and the width 768 *
        // 512 / 480 = 819.
        if (ph > h) ph = h, pw = int64_t{h} * mode.width / mode.height;
        // The division rounds down, so an odd spare pixel goes to the right or the bottom: 1024 -
        // 819 = 205 leaves 102 on the left and 103 on the right.
        const int64_t px = (w - pw) / 2, py = (h - ph) / 2;
        // Bars must appear unless the mode is 4:3, as 320 x 240 is with 960 on both sides. This
        // keeps the test from passing without checking a bar.
        EXPECT_TRUE(px > 0 || py > 0 || mode.width * 3 == mode.height * 4);
        int wrong = 0;
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) {
                // Bars are plain black whatever the palette holds.
                uint32_t expected = 0;
                if (x >= px && x < px + pw && y >= py && y < py + ph) {
                    // Samples at the centre of each display pixel, hence the doubled offset plus
                    // 1. With 640 columns shown on 1024, offset 1 gives 3 * 640 / 2048 = 0 and
                    // offset 2 gives 5 * 640 / 2048 = 1. The last offset, 1023, gives 639, so the
                    // index stays inside the picture.
                    const int sx = static_cast<int>(((x - px) * 2 + 1) * mode.width / (2 * pw));
                    const int sy = static_cast<int>(((y - py) * 2 + 1) * mode.height / (2 * ph));
                    const PALETTEENTRY& e = entries[index(sx, sy)];
                    expected = Rgb(e.peRed, e.peGreen, e.peBlue);
                }
                // The counter rises only on a mismatch, and just the first three are printed, so a
                // fully wrong picture does not flood the log. The total is checked after the loop.
                if (shown[static_cast<size_t>(y * w + x)] != expected && ++wrong <= 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex
                                  << shown[static_cast<size_t>(y * w + x)] << " instead of "
                                  << expected;
            }
        EXPECT_EQ(wrong, 0);
        palette->Release();
        primary->Release();
        directDraw->Release();
        DestroyWindow(window);
    }
}

}  // namespace
