// frame_alloc_test.cpp -- whole frames on the headless layer allocate nothing once under way
#include <gtest/gtest.h>

#include "display/display_surface.h"
#include "platform/portable/api/headless.h"
#include "sim/state/clock.h"
#include "sim/stages/events.h"
#include "sim/frame/frame_step.h"
#include "sim/state/random.h"
#include "sim/stages/round_pool.h"
#include "sim/state/state.h"
#include "sim/state/window_handles.h"
#include "support/palette.h"
#include "tests/alloc_counter.h"

namespace {

int64_t StillClock() { return 1700000000; }

LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Frames at a small size and at the largest, with the window the frame's size (BitBlt)
// and twice it (StretchBlt), 10000 particles following on several threads, and the
// statistics line (every tenth frame) among them.
TEST(FrameAllocation, FrameStepsAllocateNothingOnceUnderWay) {
    portable::UseHeadlessVideo();
    ResetProgramState();
    calendarClock = StillClock;
    startTime = currentTime = lastTime = static_cast<uint32_t>(StillClock());
    HWND window = nullptr;
    ASSERT_EQ(screen.Create(320, 240, "CinderwickAllocTest", nullptr, &window, FrameWindowProc, 0),
              1);
    mainWindow = window;
    controlDialog = nullptr;
    BuildPalette(0);
    sim::srand(3);
    ScatterParticles();
    particleCount = MAX_PARTICLES;
    SetRoundThreads(4);
    struct Shape {
        int32_t resolution, clientScale;
    };
    for (const Shape& shape : {Shape{0, 1}, Shape{0, 2}, Shape{6, 1}, Shape{6, 2}}) {
        SCOPED_TRACE(::testing::Message()
                     << "resolution " << shape.resolution << " window x" << shape.clientScale);
        simWidth = resolutionTable[shape.resolution].width;
        simHeight = resolutionTable[shape.resolution].height;
        ASSERT_EQ(screen.SetMode(simWidth, simHeight, 8, 0), 1);
        ASSERT_EQ(screen.FitWindow(shape.clientScale * simWidth, shape.clientScale * simHeight), 1);
        ASSERT_EQ(screen.SetPalette(reinterpret_cast<const uint8_t*>(paletteTable)), 1);
        for (int32_t i = 0; i < 12; ++i) FrameStep();
        countingAllocations = true;
        allocationsCounted = 0;
        for (int32_t i = 0; i < 20; ++i) FrameStep();
        countingAllocations = false;
        EXPECT_EQ(allocationsCounted, 0);
        EXPECT_GT(frameCount, 0);  // the frames were drawn, not refused
    }
    SetRoundThreads(1);
    screen.Destroy();
    DestroyWindow(window);
    mainWindow = nullptr;
    calendarClock = ReadCalendarTime;
    ResetProgramState();
}

}  // namespace
