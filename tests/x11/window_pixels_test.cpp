// window_pixels_test.cpp -- on X: the window shows the 8-bit frame's palette colours, scaled
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

#include "display/display_surface.h"
#include "platform/portable/api/test_hooks.h"
#include "platform/portable/api/sdl_test_hooks.h"

namespace {

// Draws a known 8-bit pattern through a DisplaySurface, then reads the window back from the X
// server and checks every pixel against the palette. The window procedure reaches the test's local
// surface through this pointer, so it is set before the window is created and cleared before the
// surface is destroyed. While it is null, paint messages get default handling.
DisplaySurface* shown = nullptr;

LRESULT CALLBACK PaintingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && shown) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        shown->Present(1);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Blocks of 8 x 8 pixels, with an index from 0 to 15: (17, 9) gives 2 + 1 * 3 = 5.
uint8_t Pattern(int x, int y) { return static_cast<uint8_t>(((x / 8) + (y / 8) * 3) & 15); }

TEST(X11WindowPixels, WindowShowsThePaletteColoursScaled) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display)
        << "this test needs an X server (tools/run-tests.sh starts an Xvfb)";
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    ASSERT_TRUE(driver && std::string(driver) == "x11") << "run with SDL_VIDEODRIVER=x11";

    DisplaySurface surface;
    shown = &surface;
    HWND window = nullptr;
    ASSERT_EQ(surface.Create(160, 120, "CinderwickX11Test", nullptr, &window, PaintingProc, 0), 1)
        << SDL_GetError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    ASSERT_EQ(surface.SetMode(160, 120, 8, 0), 1);
    ASSERT_EQ(surface.FitWindow(320, 240), 1);  // the frame is stretched twice over

    uint8_t colours[256][4] = {};
    for (int i = 0; i < 16; ++i) {
        // Red differs for each of the 16 indices, so a wrong index cannot pass as the right
        // colour. Index 5 becomes 95, 175, 169, the blue being 425 & 255.
        colours[i][0] = static_cast<uint8_t>(i * 16 + 15);
        colours[i][1] = static_cast<uint8_t>(255 - i * 16);
        colours[i][2] = static_cast<uint8_t>((i * 85) & 255);
    }
    ASSERT_EQ(surface.SetPalette(&colours[0][0]), 1);
    surface.RealizePalette();
    LockedBuffer buffer{};
    ASSERT_EQ(surface.Lock(&buffer), 1);
    // Rows are stepped by pitch, which may exceed the width.
    for (int y = 0; y < buffer.height; ++y)
        for (int x = 0; x < buffer.width; ++x) buffer.bits[y * buffer.pitch + x] = Pattern(x, y);
    ASSERT_EQ(surface.Unlock(), 1);

    // Let the server map and expose the window, then show the frame once more.
    for (int i = 0; i < 20; ++i) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        SDL_Delay(10);
    }
    ASSERT_EQ(surface.Present(1), 1);

    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the caller's version in the struct before the call.
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(portable::SdlWindowOf(window), &info)) << SDL_GetError();
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* x = info.info.x11.display;
    // This is the connection SDL itself draws on, so the sync makes the server process the present
    // before the image is read.
    XSync(x, False);
    XImage* image = XGetImage(x, info.info.x11.window, 0, 0, 320, 240, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int wrong = 0;
    for (int py = 0; py < 240; ++py)
        for (int px = 0; px < 320; ++px) {
            const unsigned long pixel = XGetPixel(image, px, py);
            // Shifting by the mask's trailing zeros brings the channel down to bit 0: with mask
            // 0xff0000, pixel 0x5fafa9 gives 0x5f = 95. Comparing with the table needs channels
            // eight bits wide.
            const int r =
                static_cast<int>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
            const int g =
                static_cast<int>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
            const int b =
                static_cast<int>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            // Halving undoes the stretch: window pixel (35, 19) comes from frame pixel (17, 9),
            // index 5. Colours blended at block edges would fail.
            const uint8_t* c = colours[Pattern(px / 2, py / 2)];
            if (r != c[0] || g != c[1] || b != c[2]) {
                // Only the first five mismatches are printed; the rest are just counted.
                if (wrong < 5)
                    ADD_FAILURE() << "pixel " << px << "," << py << " is " << r << "," << g << ","
                                  << b;
                ++wrong;
            }
        }
    XDestroyImage(image);
    EXPECT_EQ(wrong, 0);

    shown = nullptr;
    surface.Destroy();
    DestroyWindow(window);
}

}  // namespace
