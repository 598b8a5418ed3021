// null_host_test.cpp -- the program's start-up, frames and shutdown on the null host, no display
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "app/app.h"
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

    const int32_t writesBefore = seen.pixelWrites;
    int64_t lit = 0;
    for (int32_t frame = 0; frame < 200 && lit == 0; ++frame) {
        FrameStep();
        lit = LitPixels(fire);
    }
    EXPECT_GT(seen.pixelWrites, writesBefore) << "frames reach the host's window";
    EXPECT_GT(seen.presents, 0) << "through the present first";
    EXPECT_GT(lit, 0) << "and a fire shows in it";

    PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(RunMainLoop(), 0);
    EXPECT_FALSE(IsWindow(mainWindow));
    EXPECT_TRUE(null_host::LiveWindows().empty());
    EXPECT_EQ(seen.windowsDestroyed, seen.windowsMade);
    EXPECT_GT(seen.pumps, 0);
}

}  // namespace
