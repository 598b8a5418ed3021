// app_startup_test.cpp -- start-up, the exit code, and whole frames drawn on a real display surface
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cstdio>
#include <string>

#include "app/app.h"
#include "display/display_surface.h"
#include "platform/platform.h"
#include "sim/clock.h"
#include "sim/frame_step.h"
#include "sim/random.h"
#include "sim/state.h"
#include "sim/window_handles.h"
#include "tests/app_test_display.h"
#include "support/palette.h"

namespace {

// Starts the whole program on a test display and checks its windows, its exit code and the frames
// it draws. The fixture swaps the calendar clock for a scripted one before StartProgram, so the
// random seed and the start times are known in advance. Tests then steer through the program's
// shared globals: they set the size, fullScreen and modeChangePending, call FrameStep, and read
// frameCount and lockInfo to see whether a frame was drawn and how large.
constexpr int64_t START_SECONDS = 1700000000;
int64_t scriptedNow = START_SECONDS;
int64_t ScriptedClock() { return scriptedNow; }

// Repeats the generator's step to predict its state after a number of draws. Unsigned arithmetic
// wraps modulo 2 to the 32nd, which the recurrence relies on. From state 1, one draw gives 214013
// + 2531011 = 2745024.
uint32_t Advance(uint32_t state, int32_t draws) {
    for (int32_t i = 0; i < draws; ++i) state = state * 214013u + 2531011u;
    return state;
}

bool Visible(HWND window) {
    return (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_VISIBLE) != 0;
}

constexpr const char* STATISTICS_FORMAT =
    "Average burn in %f ms, fire kindle in %f ms, particles in %f ms, blit in %f ms.\n";

// Counts the lines of the output that are statistics lines: four figures read back and
// printed again give the very same text.
int32_t CountStatisticsLines(const std::string& output) {
    int32_t count = 0;
    size_t start = 0;
    while (start < output.size()) {
        const size_t end = output.find('\n', start);
        // The line keeps its newline because the format ends in one; a last line cut off before
        // the newline can therefore not match.
        const std::string line = output.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        start = end == std::string::npos ? output.size() : end + 1;
        double figures[4];
        // A result of 4 shows only that the four figures were read: sscanf does not report a
        // mismatch in the text after the last one. Printing them again and comparing catches that.
        if (std::sscanf(line.c_str(), "Average burn in %lf ms, fire kindle in %lf ms, particles in %lf ms, blit in %lf ms.",
                        &figures[0], &figures[1], &figures[2], &figures[3]) != 4)
            continue;
        char again[256];
        std::snprintf(again, sizeof again, STATISTICS_FORMAT, figures[0], figures[1], figures[2], figures[3]);
        if (line == again) ++count;
    }
    return count;
}

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseTestDisplay();
        ResetProgramState();
        scriptedNow = START_SECONDS;
        calendarClock = ScriptedClock;
        ASSERT_EQ(StartProgram(nullptr), 1);
        DrainQueue();
    }
    void TearDown() override {
        screen.Destroy();
        if (mainWindow && IsWindow(mainWindow)) DestroyWindow(mainWindow);
        // Destroying the window can leave messages behind, and a WM_QUIT among them would end the
        // next test's main loop at once. The handles are cleared only afterwards because
        // DrainQueue still reads controlDialog.
        DrainQueue();
        mainWindow = controlDialog = nullptr;
        calendarClock = ReadCalendarTime;
        ResetProgramState();
    }
    static void DrainQueue() {
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_QUIT && !IsDialogMessageA(controlDialog, &msg)) DispatchMessageA(&msg);
        }
    }
};

TEST_F(StartUpTest, OpensTheWindowAndDialogAndSeedsBeforeTheScatter) {
    EXPECT_NE(mainWindow, nullptr);
    EXPECT_NE(controlDialog, nullptr);
    EXPECT_EQ(simWidth, 640);
    EXPECT_EQ(simHeight, 480);
    RECT client{};
    ASSERT_TRUE(GetClientRect(mainWindow, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_EQ(startTime, static_cast<int32_t>(START_SECONDS));
    EXPECT_EQ(currentTime, startTime);
    EXPECT_EQ(lastTime, startTime);
    // Seeded from the clock, then three draws for each of the 10000 records and no more.
    EXPECT_EQ(sim::RandomState(), Advance(static_cast<uint32_t>(START_SECONDS), 3 * MAX_PARTICLES));
    for (int32_t i : {0, 4999, MAX_PARTICLES - 1}) {
        EXPECT_GE(particles[i].x, 5.0);
        EXPECT_LE(particles[i].x, 640.0 - 6.0);
        EXPECT_GE(particles[i].color, 128);
    }
    // The table is copied before BuildPalette(0) overwrites it, so the comparison sets the
    // start-up palette against a freshly built one.
    uint8_t built[256][4];
    std::memcpy(built, paletteTable, sizeof built);
    BuildPalette(0);
    EXPECT_EQ(std::memcmp(built, paletteTable, sizeof built), 0) << "the first scheme's palette";
}

TEST_F(StartUpTest, TheQuitMessagesCodeIsTheExitCode) {
    // The 7 shows that the code is passed on, and the 0 after it that nothing is left over from
    // the first run.
    for (const int code : {7, 0}) {
        PostQuitMessage(code);
        EXPECT_EQ(RunMainLoop(), code);
    }
}

TEST_F(StartUpTest, ClosingTheMainWindowEndsTheLoopWithZero) {
    PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(RunMainLoop(), 0);
    EXPECT_FALSE(IsWindow(mainWindow));
}

TEST_F(StartUpTest, EveryTenthDrawnFrameReportsOnce) {
    randomEvents = 0;
    ::testing::internal::CaptureStderr();
    // 21 frames are the fewest that reach the second report; a report in the very first frame as
    // well would make the count 3.
    for (int32_t frame = 0; frame < 21; ++frame) FrameStep();
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(frameCount, 21);
    EXPECT_EQ(CountStatisticsLines(output), 2) << output;  // in the 11th and the 21st frame
}

TEST_F(StartUpTest, ModeChangeHidesTheDialogInFullScreenAndResizesTheBuffer) {
    ASSERT_TRUE(Visible(controlDialog));
    simWidth = 320;
    simHeight = 240;
    fullScreen = 1;
    modeChangePending = 1;
    const int32_t before = frameCount;
    FrameStep();
    EXPECT_EQ(modeChangePending, 0);
    EXPECT_FALSE(Visible(controlDialog));
    EXPECT_EQ(frameCount, before + 1);
    EXPECT_EQ(lockInfo.width, 320);
    EXPECT_EQ(lockInfo.height, 240);

    fullScreen = 0;
    modeChangePending = 1;
    FrameStep();
    EXPECT_TRUE(Visible(controlDialog));
    EXPECT_EQ(frameCount, before + 2);
    RECT client{};
    ASSERT_TRUE(GetClientRect(mainWindow, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
}

TEST_F(StartUpTest, AFrameLargerThanTheBufferIsNotDrawnUntilAModeFits) {
    randomEvents = 0;
    FrameStep();
    const int32_t drawn = frameCount;
    // The display refuses a width that is not a multiple of 4 and keeps its 640 x 480
    // buffer, which a 642-pixel frame would overrun.
    simWidth = 642;
    modeChangePending = 1;
    for (int32_t frame = 0; frame < 3; ++frame) FrameStep();
    // The refusal uses up the request: the flag is cleared, yet no frame is drawn for as long as
    // simWidth stays 642.
    EXPECT_EQ(modeChangePending, 0);
    EXPECT_EQ(frameCount, drawn);

    simWidth = 800;
    simHeight = 600;
    modeChangePending = 1;
    FrameStep();
    EXPECT_EQ(frameCount, drawn + 1);
    EXPECT_EQ(lockInfo.width, 800);
    EXPECT_EQ(lockInfo.height, 600);
}

}  // namespace
