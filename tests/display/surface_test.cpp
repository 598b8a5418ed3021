// surface_test.cpp -- the display surface: refusals, locks, palettes, placement, fall-back, loss
#include <cstring>

#include "display/display_surface.h"
#include "tests/portable_test_support.h"

using namespace testing_support;

namespace {

// Drives a display surface through its life as a caller would and checks what reaches the screen,
// pixel by pixel where it matters. The fixture leaves a test with a created 640 x 480 window but
// no picture memory, so a test sets a mode before it locks, draws and presents. Expected colours
// are worked out from the same palette and pattern that were handed to the surface, then compared
// with pixels read back from the window or the primary surface. Refusals count as much as
// successes: a refused call must return 0 and leave the earlier state in place.
constexpr const char* kTitle = "CinderwickDisplayTest";

class DisplaySurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartHeadless();
        // The message list outlives a single test, so it is emptied before Create; otherwise the
        // exact count of one WM_CREATE would include earlier windows.
        ReceivedMessages().clear();
        ASSERT_EQ(surface.Create(640, 480, kTitle, nullptr, &window, RecordingProc, 0), 1);
        ASSERT_NE(window, nullptr);
        for (int i = 0; i < 256; ++i) {
            // Red equals the index, so no two entries share a colour and a wrong index always
            // shows. Entry 200 becomes (200, 55, 120), since 1400 & 255 is 120.
            colours[i][0] = static_cast<uint8_t>(i);
            colours[i][1] = static_cast<uint8_t>(255 - i);
            colours[i][2] = static_cast<uint8_t>((i * 7) & 255);
            colours[i][3] = 0x99;  // ignored
        }
    }
    void TearDown() override {
        // The surface goes first, while its window still exists, and the fixture then destroys the
        // window through its own copy of the handle. One test has already called Destroy by this
        // point, so a second call must do no harm.
        surface.Destroy();
        DestroyWindow(window);
        // Refused modes are kept outside the fixture; left in place, they would change which sizes
        // later tests can set.
        portable::ClearRefusedModes();
    }

    // The value indexes the table unchecked and must lie in 0 to 255.
    uint32_t Colour(int value) const {
        return Rgb(colours[value][0], colours[value][1], colours[value][2]);
    }

    // Locks, fills pixel (x, y) with Pattern(x, y), unlocks.
    static uint8_t Pattern(int x, int y) { return static_cast<uint8_t>((x * 3 + y * 5) & 255); }
    // Takes its size from the lock, so it fits whatever mode is set. A failed assertion here
    // leaves only this helper, and the calling test carries on.
    void DrawPattern() {
        LockedBuffer buffer{};
        ASSERT_EQ(surface.Lock(&buffer), 1);
        for (int y = 0; y < buffer.height; ++y)
            for (int x = 0; x < buffer.width; ++x)
                buffer.bits[y * buffer.pitch + x] = Pattern(x, y);
        ASSERT_EQ(surface.Unlock(), 1);
    }

    // Uses EXPECT because ASSERT needs a function returning void; after a failed read the caller
    // still gets the vector, which may be empty.
    std::vector<uint32_t> Primary(int32_t* w, int32_t* h) {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(portable::ReadPrimaryPixels(&pixels, w, h));
        return pixels;
    }

    DisplaySurface surface;
    HWND window = nullptr;
    uint8_t colours[256][4];
};

TEST_F(DisplaySurfaceTest, CreateRunsTheWindowProcedureAndCentresTheWindow) {
    EXPECT_EQ(CountOf(WM_CREATE), 1);
    // Activation and size messages may arrive more than once, so only a minimum is checked.
    EXPECT_GE(CountOf(WM_ACTIVATEAPP), 1);
    EXPECT_GE(CountOf(WM_SIZE), 1);
    // The high word of wParam is nonzero for a minimised window, so this looks for a plain
    // activation of a visible one.
    bool active = false;
    for (const Received& r : ReceivedMessages())
        if (r.message == WM_ACTIVATE && LOWORD(r.wParam) == WA_ACTIVE && HIWORD(r.wParam) == 0)
            active = true;
    EXPECT_TRUE(active);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    // The outer window, frame included, is what gets centred, not the client area. The floor at 0
    // matters only when the window is larger than the screen.
    EXPECT_EQ(surface.WindowX(),
              std::max(0, (GetSystemMetrics(SM_CXSCREEN) - surface.WindowWidth()) / 2));
    EXPECT_EQ(surface.WindowY(),
              std::max(0, (GetSystemMetrics(SM_CYSCREEN) - surface.WindowHeight()) / 2));
    EXPECT_EQ(GetFocus(), window);
    // Created, but no back buffer yet.
    LockedBuffer buffer{};
    EXPECT_EQ(surface.Lock(&buffer), 0);
    EXPECT_EQ(surface.Present(1), 0);
}

TEST_F(DisplaySurfaceTest, WindowLargerThanTheScreenSitsAtTheCorner) {
    // Guards the premise: on a wider screen the centred position would be positive and the clamp
    // would go untested. With a screen 1024 wide, even the bare client width gives (1024 - 1600) /
    // 2 = -288, which becomes 0.
    ASSERT_LT(GetSystemMetrics(SM_CXSCREEN), 1600);
    ASSERT_EQ(surface.FitWindow(1600, 1200), 1);
    EXPECT_EQ(surface.WindowX(), 0);
    EXPECT_EQ(surface.WindowY(), 0);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 1600);
    EXPECT_EQ(client.bottom, 1200);
}

TEST_F(DisplaySurfaceTest, RefusedSetModeChangesNothing) {
    // A good mode comes first, so that a refused request has something it could wrongly alter.
    ASSERT_EQ(surface.SetMode(320, 240, 8, 0), 1);
    struct Case {
        int32_t width, height, depth, fullScreen;
    };
    // Each row has a single bad value. 642 is not a multiple of four, unlike the widths accepted
    // elsewhere in these tests; -4 is one, so its sign alone must get it refused.
    const Case refused[] = {{642, 480, 8, 0}, {0, 480, 8, 0},  {640, 0, 8, 0},  {640, 480, 0, 0},
                            {642, 480, 8, 1}, {-4, 480, 8, 1}, {640, -1, 8, 1}, {640, 480, -8, 1}};
    for (const Case& c : refused) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << " x " << c.height << " x " << c.depth << " fs " << c.fullScreen);
        EXPECT_EQ(surface.SetMode(c.width, c.height, c.depth, c.fullScreen), 0);
        EXPECT_EQ(surface.IsFullScreen(), 0);
        EXPECT_EQ(surface.Dib().Width(), 320);
        EXPECT_EQ(surface.Dib().Height(), 240);
    }
    // While locked, a valid request is refused as well.
    LockedBuffer buffer{};
    // The caller now holds a pointer into the picture memory, which a mode change would replace
    // under it.
    ASSERT_EQ(surface.Lock(&buffer), 1);
    EXPECT_EQ(surface.SetMode(640, 480, 8, 0), 0);
    EXPECT_EQ(surface.SetMode(640, 480, 8, 1), 0);
    EXPECT_EQ(surface.Create(640, 480, kTitle, nullptr, nullptr, RecordingProc, 0), 0);
    EXPECT_EQ(surface.Dib().Width(), 320);
    EXPECT_EQ(surface.IsFullScreen(), 0);
    ASSERT_EQ(surface.Unlock(), 1);
}

TEST_F(DisplaySurfaceTest, NestedLocksShareOneLock) {
    // Windowed and full-screen frames live in different memory, yet the lock count must follow the
    // same rules for both.
    for (int fullScreen = 0; fullScreen <= 1; ++fullScreen) {
        SCOPED_TRACE(fullScreen ? "full-screen" : "windowed");
        ASSERT_EQ(surface.SetMode(320, 240, 8, fullScreen), 1);
        surface.SetPalette(&colours[0][0]);
        LockedBuffer first{}, second{};
        ASSERT_EQ(surface.Lock(&first), 1);
        ASSERT_EQ(surface.Lock(&second), 1);
        EXPECT_EQ(surface.LockCount(), 2);
        EXPECT_EQ(first.bits, second.bits);
        EXPECT_EQ(first.pitch, second.pitch);
        EXPECT_EQ(first.bytesPerPixel, 1);
        EXPECT_EQ(first.width, 320);
        EXPECT_EQ(first.height, 240);
        std::memset(first.bits, 77, static_cast<size_t>(first.pitch) * first.height);
        EXPECT_EQ(surface.Present(1), 0);  // never while locked
        EXPECT_EQ(surface.Unlock(), 1);
        // One of the two locks is still held here, so the frame may not be shown yet, unscaled
        // either.
        EXPECT_EQ(surface.Present(0), 0);
        EXPECT_EQ(surface.Unlock(), 1);
        EXPECT_EQ(surface.Unlock(), 0);  // a third one: nothing to unlock
        EXPECT_EQ(surface.LockCount(), 0);
        // Unlocked for real: the frame reaches the screen.
        ASSERT_EQ(surface.Present(1), 1);
        std::vector<uint32_t> pixels;
        int32_t w = 0, h = 0;
        if (fullScreen) pixels = Primary(&w, &h);
        else ASSERT_TRUE(portable::ReadWindowPixels(window, &pixels, &w, &h));
        ASSERT_FALSE(pixels.empty());
        // The whole frame holds index 77, so the pixel picked does not depend on scaling or
        // placement.
        EXPECT_EQ(pixels[pixels.size() / 2], Colour(77));
    }
}

TEST_F(DisplaySurfaceTest, RefusedFullScreenSizeFallsBackToTwiceItsSize) {
    portable::RefuseDisplayMode(320, 240);
    ASSERT_EQ(surface.SetMode(320, 240, 8, 1), 1);
    EXPECT_EQ(surface.IsFullScreen(), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    ASSERT_EQ(surface.SetPalette(&colours[0][0]), 1);
    DrawPattern();

    // Scaled by two onto the whole 640 x 480 mode.
    ASSERT_EQ(surface.Present(1), 1);
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels = Primary(&w, &h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    // Each source pixel covers a 2 x 2 block. Screen pixel (101, 51) comes from (50, 25), whose
    // pattern value is 275 & 255 = 19.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(pixels[static_cast<size_t>(y) * 640 + x], Colour(Pattern(x / 2, y / 2)))
                << x << "," << y;

    // Unscaled in the middle; the rest of the screen keeps what it had.
    LockedBuffer buffer{};
    ASSERT_EQ(surface.Lock(&buffer), 1);
    // The complement never equals the value it replaces, as 255 is odd, so the new frame can be
    // told from the old.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            buffer.bits[y * buffer.pitch + x] = static_cast<uint8_t>(255 - Pattern(x, y));
    ASSERT_EQ(surface.Unlock(), 1);
    ASSERT_EQ(surface.Present(0), 1);
    pixels = Primary(&w, &h);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The 320 x 240 frame is centred: (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120.
            // Outside it the scaled picture from the previous Present must survive.
            const bool inside = x >= 160 && x < 480 && y >= 120 && y < 360;
            const uint32_t expected =
                inside ? Colour(255 - Pattern(x - 160, y - 120)) : Colour(Pattern(x / 2, y / 2));
            ASSERT_EQ(pixels[static_cast<size_t>(y) * 640 + x], expected) << x << "," << y;
        }

    // The display shows the mode's picture over the whole desktop.
    std::vector<uint32_t> shown;
    ASSERT_TRUE(portable::ReadWindowPixels(window, &shown, &w, &h));
    EXPECT_GT(w, 640);
    // The middle of the window shows the middle of the mode, (320, 240), which is frame pixel
    // (160, 120). Its pattern value is 1080 & 255 = 56, so the index is 199.
    EXPECT_EQ(shown[static_cast<size_t>(h / 2) * w + w / 2], Colour(255 - Pattern(160, 120)));
}

TEST_F(DisplaySurfaceTest, SetPaletteWithNullGivesANewSectionTheStoredColours) {
    ASSERT_EQ(surface.SetMode(64, 48, 8, 0), 1);
    ASSERT_EQ(surface.SetPalette(&colours[0][0]), 1);
    // The second mode replaces the section that received the colours; the stored copy must outlive
    // it.
    ASSERT_EQ(surface.SetMode(32, 16, 8, 0), 1);
    LockedBuffer buffer{};
    ASSERT_EQ(surface.Lock(&buffer), 1);
    std::memset(buffer.bits, 200, static_cast<size_t>(buffer.pitch) * buffer.height);
    surface.Unlock();
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    ASSERT_EQ(surface.Present(0), 1);
    ASSERT_TRUE(portable::ReadWindowPixels(window, &pixels, &w, &h));
    EXPECT_EQ(pixels[0], Rgb(0, 0, 0));  // a new section is black
    ASSERT_EQ(surface.SetPalette(nullptr), 1);
    EXPECT_EQ(surface.RealizePalette(), 1);
    ASSERT_EQ(surface.Present(0), 1);
    ASSERT_TRUE(portable::ReadWindowPixels(window, &pixels, &w, &h));
    EXPECT_EQ(pixels[0], Colour(200));
    // Bottom right pixel of the 32 x 16 frame. The row step is the width read back, which need not
    // be 32.
    EXPECT_EQ(pixels[static_cast<size_t>(15) * w + 31], Colour(200));
    // The colours also reach a full-screen palette made later.
    ASSERT_EQ(surface.SetMode(320, 240, 8, 1), 1);
    DrawPattern();
    ASSERT_EQ(surface.Present(1), 1);
    std::vector<uint32_t> primary = Primary(&w, &h);
    EXPECT_EQ(primary[static_cast<size_t>(7) * w + 9], Colour(Pattern(9, 7)));
}

TEST_F(DisplaySurfaceTest, FitWindowDuringFullScreenWaitsForTheWindow) {
    ASSERT_EQ(surface.SetMode(640, 480, 8, 1), 1);
    EXPECT_EQ(surface.FitWindow(320, 240), 0);
    ASSERT_EQ(surface.SetMode(320, 240, 8, 0), 1);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    // Comparing the masked style with the full constant demands every bit of it; a nonzero test
    // would pass with just one.
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & static_cast<LONG>(WS_OVERLAPPEDWINDOW),
              static_cast<LONG>(WS_OVERLAPPEDWINDOW));
}

TEST_F(DisplaySurfaceTest, FullScreenPitchIsTheDriversAndMayExceedTheWidth) {
    ASSERT_EQ(surface.SetMode(800, 600, 8, 1), 1);
    ASSERT_EQ(surface.SetPalette(&colours[0][0]), 1);
    LockedBuffer buffer{};
    ASSERT_EQ(surface.Lock(&buffer), 1);
    EXPECT_EQ(buffer.bytesPerPixel, 1);
    EXPECT_EQ(buffer.width, 800);
    EXPECT_EQ(buffer.height, 600);
    EXPECT_GT(buffer.pitch, buffer.width);
    for (int y = 0; y < 600; ++y) {
        // Only the 800 visible bytes of a row are written, never the padding. Code that stepped by
        // width instead of pitch would drift further with each row and move the marker out of
        // column 799.
        std::memset(buffer.bits + y * buffer.pitch, 10, 800);
        buffer.bits[y * buffer.pitch + 799] = 20;  // last pixel of each row
    }
    surface.Unlock();
    ASSERT_EQ(surface.Present(1), 1);
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels = Primary(&w, &h);
    ASSERT_EQ(w, 800);
    for (int y = 0; y < 600; ++y) {
        ASSERT_EQ(pixels[static_cast<size_t>(y) * 800 + 799], Colour(20)) << y;
        ASSERT_EQ(pixels[static_cast<size_t>(y) * 800], Colour(10)) << y;
    }
}

TEST_F(DisplaySurfaceTest, LostSurfacesAreRestored) {
    ASSERT_EQ(surface.SetMode(320, 240, 8, 1), 1);
    ASSERT_EQ(surface.SetPalette(&colours[0][0]), 1);
    DrawPattern();
    portable::LoseSurfaces();
    LockedBuffer buffer{};
    EXPECT_EQ(surface.Lock(&buffer), 0);
    EXPECT_EQ(surface.LockCount(), 0);  // a failed lock does not count
    EXPECT_EQ(surface.Present(1), 0);   // reports the loss and restores both surfaces
    EXPECT_EQ(surface.Present(1), 1);
    // Restoring brings back the surfaces' memory, not their contents, so the frame is drawn again
    // before its pixels are checked.
    DrawPattern();
    ASSERT_EQ(surface.Present(1), 1);
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels = Primary(&w, &h);
    // Scaling the coordinates by the mode's real size covers both a true 320 x 240 mode and the
    // doubled one. At 640 x 480, screen pixel (33, 101) maps to (16, 50), with pattern value 298 &
    // 255 = 42.
    EXPECT_EQ(pixels[static_cast<size_t>(101) * w + 33],
              Colour(Pattern(33 * 320 / w, 101 * 240 / h)));
}

TEST_F(DisplaySurfaceTest, LeavingFullScreenGivesTheDesktopAndCursorBack) {
    const int32_t cursor = portable::CursorCount();
    const int desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    ASSERT_EQ(surface.SetMode(640, 480, 8, 1), 1);
    // Windows shows the cursor while its display count is 0 or more, so a negative count means
    // hidden.
    EXPECT_LT(portable::CursorCount(), 0);
    // Going from one full-screen mode to another must not unbalance the cursor count or replace
    // the remembered desktop size, which the checks after the return to a window would reveal.
    ASSERT_EQ(surface.SetMode(320, 240, 8, 1), 1);  // another full-screen mode
    ASSERT_EQ(surface.SetMode(320, 240, 8, 0), 1);
    EXPECT_EQ(portable::CursorCount(), cursor);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), desktopWidth);
    EXPECT_EQ(surface.IsFullScreen(), 0);

    ASSERT_EQ(surface.SetMode(640, 480, 8, 1), 1);
    // Destroy is called straight from full screen, so it must do the restoring that a windowed
    // SetMode does otherwise.
    surface.Destroy();  // as at process exit
    EXPECT_EQ(portable::CursorCount(), cursor);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), desktopWidth);
    EXPECT_FALSE(surface.HasDirectDraw());
    EXPECT_EQ(surface.Window(), nullptr);
}

TEST_F(DisplaySurfaceTest, ModeChangesLeaveNothingBehind) {
    portable::LiveObjects first{};
    for (int round = 0; round < 12; ++round) {
        // Even rounds are windowed and odd ones full-screen.
        ASSERT_EQ(surface.SetMode(320, 240, 8, round % 2), 1);
        surface.FitWindow(320, 240);
        // Only round 0 supplies colours; later rounds pass null and rely on the stored ones.
        surface.SetPalette(round == 0 ? &colours[0][0] : nullptr);
        surface.RealizePalette();
        DrawPattern();
        surface.Present(1);
        surface.Present(0);
        // Pending messages are handled before counting, so that work they trigger is not mistaken
        // for a leak.
        DrainMessages();
        const portable::LiveObjects now = portable::CountLiveObjects();
        if (round < 2) {
            // Round 1 is the baseline because both kinds of mode have then run once. Later odd
            // rounds, 3 to 11, are compared with it, full screen against full screen, so one
            // object leaked per change would show by round 3.
            if (round == 1) first = now;
            continue;
        }
        if (round % 2 == 1) {
            EXPECT_EQ(now.deviceContexts, first.deviceContexts);
            EXPECT_EQ(now.bitmaps, first.bitmaps);
            EXPECT_EQ(now.palettes, first.palettes);
            EXPECT_EQ(now.surfaces, first.surfaces);
            EXPECT_EQ(now.directDrawPalettes, first.directDrawPalettes);
            EXPECT_EQ(now.windows, first.windows);
        }
    }
}

}  // namespace
