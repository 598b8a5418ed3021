// null_host_test.cpp -- the program's start-up, frames and shutdown on the null host, no display
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "app/app.h"
#include "display/dib_surface.h"
#include "platform/portable/api/foreign_window.h"
#include "platform/portable/main/program_module.h"
#include "sim/frame/frame_step.h"
#include "sim/state/window_handles.h"
#include "tests/null_host/null_host.h"

namespace {

// How many pixels of a window are not black.
int64_t LitPixels(const null_host::Window& window) {
    return std::count_if(window.pixels.begin(), window.pixels.end(),
                         [](uint32_t pixel) { return pixel != 0; });
}

// The program as WinMain runs it, through the host interface alone: it makes its window and
// dialog, draws frames into the window, and ends when the window is closed, leaving no
// window of the host's behind.
TEST(NullHost, RunsTheProgramsStartFramesAndShutdown) {
    ASSERT_EQ(StartProgram(portable::ProgramModule()), 1);
    const null_host::Calls& seen = null_host::Seen();
    EXPECT_EQ(seen.videoStarts, 1);
    EXPECT_EQ(seen.windowsMade, 2) << "the fire window and the control dialog";
    ASSERT_EQ(null_host::LiveWindows().size(), 2u);
    const null_host::Window& fire = *null_host::LiveWindows()[0];
    EXPECT_TRUE(fire.shown);
    EXPECT_EQ(fire.width, 640);
    EXPECT_EQ(fire.height, 480);

    const int32_t presentsBefore = seen.presents;
    int64_t lit = 0;
    for (int32_t frame = 0; frame < 200 && lit == 0; ++frame) {
        FrameStep();
        lit = LitPixels(fire);
    }
    EXPECT_GT(seen.presents, presentsBefore) << "frames reach the host's window by the present";
    EXPECT_GT(lit, 0) << "and a fire shows in it";

    PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(RunMainLoop(), 0);
    EXPECT_FALSE(IsWindow(mainWindow));
    EXPECT_TRUE(null_host::LiveWindows().empty());
    EXPECT_EQ(seen.windowsDestroyed, seen.windowsMade);
    EXPECT_GT(seen.pumps, 0);
}

// The null host takes the blit of an 8-bit section itself (the present, which the renderer
// built for node draws through): each pixel of the window's rectangle gets the palette's
// colour of the source pixel nearest its centre; what lies outside the window is cut off.
TEST(NullHost, PresentsAnEightBitSectionThroughItsPalette) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "NullHostPresent";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    constexpr int32_t WIDTH = 80, HEIGHT = 60, SOURCE_WIDTH = 40, SOURCE_HEIGHT = 30;
    HWND window = CreateWindowExA(0, "NullHostPresent", "present", WS_POPUP, 0, 0, WIDTH, HEIGHT,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    const null_host::Window& shown = *null_host::LiveWindows().back();
    ASSERT_EQ(shown.width, WIDTH);

    DibSurface dib;
    ASSERT_EQ(dib.Create(window, SOURCE_WIDTH, SOURCE_HEIGHT, 8), 1);
    uint8_t entries[256][4];
    for (int32_t i = 0; i < 256; ++i) {
        entries[i][0] = static_cast<uint8_t>(i);
        entries[i][1] = static_cast<uint8_t>(255 - i);
        entries[i][2] = static_cast<uint8_t>(i / 2);
        entries[i][3] = 0;
    }
    dib.SetPalette(&entries[0][0]);
    for (int32_t y = 0; y < SOURCE_HEIGHT; ++y)
        for (int32_t x = 0; x < SOURCE_WIDTH; ++x)
            dib.Bits()[y * dib.Pitch() + x] = static_cast<uint8_t>(7 * x + 3 * y + 1);

    struct Case {
        const char* what;
        int32_t x, y, width, height;  // the rectangle in the window
    };
    const Case cases[] = {
        {"unscaled", 0, 0, SOURCE_WIDTH, SOURCE_HEIGHT},
        {"enlarged twice", 0, 0, 2 * SOURCE_WIDTH, 2 * SOURCE_HEIGHT},
        {"by another scale, past the right and the bottom", 30, 20, 70, 50},
        {"shrunk, past the left and the top", -7, -5, 20, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t presentsBefore = null_host::Seen().presents;
        const int32_t writesBefore = null_host::Seen().pixelWrites;
        ASSERT_NE(dib.BeginBlit(), nullptr);
        ASSERT_NE(dib.StretchBlit(c.x, c.y, c.width, c.height, 0, 0, SOURCE_WIDTH, SOURCE_HEIGHT),
                  0);
        dib.EndBlit();
        EXPECT_EQ(null_host::Seen().presents, presentsBefore + 1);
        EXPECT_EQ(null_host::Seen().pixelWrites, writesBefore) << "not the general way";
        int32_t wrong = 0;
        for (int32_t ty = std::max(c.y, 0); ty < std::min(c.y + c.height, HEIGHT); ++ty) {
            for (int32_t tx = std::max(c.x, 0); tx < std::min(c.x + c.width, WIDTH); ++tx) {
                const int32_t sx = (2 * (tx - c.x) + 1) * SOURCE_WIDTH / (2 * c.width);
                const int32_t sy = (2 * (ty - c.y) + 1) * SOURCE_HEIGHT / (2 * c.height);
                const uint8_t index = dib.Bits()[sy * dib.Pitch() + sx];
                const uint32_t want = (uint32_t{entries[index][0]} << 16) |
                                      (uint32_t{entries[index][1]} << 8) | entries[index][2];
                wrong += shown.pixels[static_cast<size_t>(ty) * WIDTH + tx] != want;
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels of another colour";
    }
    dib.Destroy();
    DestroyWindow(window);
}

// A host with no display has no window of another program's to draw into: the adoption is
// refused without a window made, and the next window is made as any other.
TEST(NullHost, RefusesAWindowOfAnotherProgramAndMakesTheNextOneAsUsual) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "Adopted";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    const null_host::Calls& seen = null_host::Seen();
    const int32_t made = seen.windowsMade;
    const size_t live = null_host::LiveWindows().size();
    EXPECT_EQ(portable::AdoptForeignWindow(0x200001, "Adopted", portable::ProgramModule()),
              nullptr);
    EXPECT_EQ(portable::AdoptForeignWindow(portable::ROOT_WINDOW, "Adopted", nullptr), nullptr);
    EXPECT_EQ(seen.windowsMade, made);
    EXPECT_EQ(null_host::LiveWindows().size(), live);
    HWND ordinary = CreateWindowExA(0, "Adopted", "", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(ordinary, nullptr);
    EXPECT_EQ(seen.windowsMade, made + 1);
    EXPECT_EQ(null_host::LiveWindows().back()->width, 40);
    DestroyWindow(ordinary);
}

}  // namespace
