// startup_test.cpp -- start-up, the exit code, and whole frames drawn on a real display surface
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/app.h"
#include "app/resource.h"
#include "display/display_surface.h"
#include "platform/platform.h"
#include "platform/portable/api/test_hooks.h"
#include "platform/portable/api/sdl_test_hooks.h"
#include "sim/state/clock.h"
#include "sim/frame/frame_step.h"
#include "sim/state/random.h"
#include "sim/stages/round_pool.h"
#include "sim/state/state.h"
#include "sim/state/window_handles.h"
#include "tests/alloc_counter.h"
#include "tests/app/test_display.h"
#include "support/palette.h"

namespace {

constexpr int64_t START_SECONDS = 1700000000;
int64_t scriptedNow = START_SECONDS;
int64_t ScriptedClock() { return scriptedNow; }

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
        const std::string line =
            output.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        start = end == std::string::npos ? output.size() : end + 1;
        double figures[4];
        if (std::sscanf(line.c_str(),
                        "Average burn in %lf ms, fire kindle in %lf ms, particles in %lf ms, blit "
                        "in %lf ms.",
                        &figures[0], &figures[1], &figures[2], &figures[3]) != 4)
            continue;
        char again[256];
        std::snprintf(again, sizeof again, STATISTICS_FORMAT, figures[0], figures[1], figures[2],
                      figures[3]);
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
        DrainQueue();
        mainWindow = controlDialog = nullptr;
        calendarClock = ReadCalendarTime;
        ResetProgramState();
    }
    static void DrainQueue() {
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_QUIT && !IsDialogMessageA(controlDialog, &msg))
                DispatchMessageA(&msg);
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
    uint8_t built[256][4];
    std::memcpy(built, paletteTable, sizeof built);
    BuildPalette(0);
    EXPECT_EQ(std::memcmp(built, paletteTable, sizeof built), 0) << "the first scheme's palette";
}

TEST_F(StartUpTest, TheQuitMessagesCodeIsTheExitCode) {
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

TEST_F(StartUpTest, AModeChangeWithoutABackBufferSaysSoAndTheNextOneMends) {
    randomEvents = 0;
    FrameStep();
    const int32_t drawn = frameCount;
    simWidth = 800;
    simHeight = 600;
    modeChangePending = 1;
    portable::FailPixelAllocations(1);
    ::testing::internal::CaptureStderr();
    FrameStep();
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("no 800 x 600 back buffer could be made"), std::string::npos) << output;
    EXPECT_EQ(frameCount, drawn) << "nothing to draw into";
    EXPECT_TRUE(IsWindow(mainWindow)) << "the program runs on";

    modeChangePending = 1;
    FrameStep();
    EXPECT_EQ(frameCount, drawn + 1);
    EXPECT_EQ(lockInfo.width, 800);
}

TEST_F(StartUpTest, TheDialogStaysBesideTheWindowThroughResolutionChanges) {
    // Each row: a screen, the row of the resolution list closed in the dialog, and where the
    // dialog then is (worked out by hand: the window centred, the dialog 351 x 211, 8 apart
    // where there is room for that, else touching).
    struct Case {
        int32_t screenWidth, screenHeight, row;
        LONG x, y;
        bool clear;  // whether it keeps off the window
        const char* what;
    };
    const Case cases[] = {
        {1280, 1024, 0, 808, 392, true, "320 x 240: on the right"},
        {1280, 1024, 1, 320, 760, true, "640 x 480: below"},
        {1280, 1024, 2, 240, 812, true, "800 x 600: no room 8 apart, below, touching"},
        {1280, 1024, 6, 929, 0, false, "1600 x 1200 on a smaller screen"},
        {1600, 1200, 1, 1128, 360, true, "640 x 480 on a larger screen: on the right"},
        {1600, 1200, 3, 288, 984, true, "1024 x 768: below, touching"},
        {1280, 1024, 1, 320, 760, true, "back to 640 x 480"},
    };
    for (const Case& c : cases) {
        portable::PretendDesktopSize(c.screenWidth, c.screenHeight);
        SendDlgItemMessageA(controlDialog, IDC_RESOLUTION, CB_SETCURSEL, static_cast<WPARAM>(c.row),
                            0);
        SendMessageA(controlDialog, WM_COMMAND, MAKELONG(IDC_RESOLUTION, CBN_CLOSEUP),
                     reinterpret_cast<LPARAM>(GetDlgItem(controlDialog, IDC_RESOLUTION)));
        FrameStep();
        RECT window{}, dialog{};
        ASSERT_TRUE(GetWindowRect(mainWindow, &window));
        ASSERT_TRUE(GetWindowRect(controlDialog, &dialog));
        EXPECT_EQ(window.right - window.left, resolutionTable[c.row].width) << c.what;
        EXPECT_EQ(dialog.left, c.x) << c.what;
        EXPECT_EQ(dialog.top, c.y) << c.what;
        EXPECT_TRUE(dialog.left >= 0 && dialog.top >= 0 && dialog.right <= c.screenWidth &&
                    dialog.bottom <= c.screenHeight)
            << c.what << ": on the screen";
        const bool overlaps = dialog.left < window.right && window.left < dialog.right &&
                              dialog.top < window.bottom && window.top < dialog.bottom;
        EXPECT_EQ(!overlaps, c.clear) << c.what;
        EXPECT_TRUE(Visible(controlDialog)) << c.what;
    }
    portable::PretendDesktopSize(0, 0);
}

// A key as the display server delivers it: to the SDL window that holds the keyboard.
void PressKey(HWND window, SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(portable::SdlWindowOf(window));
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void GainFocus(HWND window) {
    portable::PretendKeyboardFocus(window);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(portable::SdlWindowOf(window));
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&event);
}

TEST_F(StartUpTest, AResolutionChangeGivesTheFireWindowTheKeys) {
    HWND list = GetDlgItem(controlDialog, IDC_RESOLUTION);
    // The user clicks the resolution list: the dialog takes the keyboard, the list the focus.
    portable::PretendKeyboardFocus(mainWindow);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SDL_GetWindowID(portable::SdlWindowOf(controlDialog));
    click.button.button = SDL_BUTTON_LEFT;
    click.button.state = SDL_PRESSED;
    click.button.x = 2;  // the group box's edge: nothing is pressed, only the window is
    click.button.y = 2;
    SDL_PushEvent(&click);
    DrainQueue();
    EXPECT_EQ(portable::KeyboardFocusHolder(), controlDialog)
        << "a click gives the dialog the keyboard";
    SetFocus(list);
    // It closes on another row: the mode changes in the next frame, and the new mode gives
    // the fire window the focus and with it the keyboard, as SetFocus does on Windows.
    SendDlgItemMessageA(controlDialog, IDC_RESOLUTION, CB_SETCURSEL, 0, 0);
    SendMessageA(controlDialog, WM_COMMAND, MAKELONG(IDC_RESOLUTION, CBN_CLOSEUP),
                 reinterpret_cast<LPARAM>(list));
    FrameStep();
    DrainQueue();
    EXPECT_EQ(GetFocus(), mainWindow) << "the fire window has the focus after the change";
    EXPECT_EQ(portable::KeyboardFocusHolder(), mainWindow) << "and the keyboard";
    FrameStep();

    // The user gives the fire window the keyboard: it keeps it, frame after frame, and F12
    // reaches it at once and later.
    GainFocus(mainWindow);
    DrainQueue();
    for (int32_t frame = 0; frame < 5; ++frame) {
        FrameStep();
        DrainQueue();
        EXPECT_EQ(GetFocus(), mainWindow) << "frame " << frame;
    }
    for (int32_t press = 0; press < 2; ++press) {
        const int32_t before = fullScreen;
        PressKey(mainWindow, SDLK_F12);
        DrainQueue();
        EXPECT_NE(fullScreen, before) << "F12 press " << press;
        FrameStep();
        DrainQueue();
    }
    EXPECT_EQ(fullScreen, 0);
    EXPECT_EQ(GetFocus(), mainWindow) << "back from full screen, the fire window has the keys";
    portable::StopPretendingKeyboardFocus();
}

// Start-up whose first display mode gets no back buffer: it stops, as start-ups that fail
// do, and says why.
TEST(StartUpFailure, NoBackBufferEndsStartUpWithAReason) {
    UseTestDisplay();
    ResetProgramState();
    portable::FailPixelAllocations(1);
    ::testing::internal::CaptureStderr();
    const int32_t started = StartProgram(nullptr);
    const std::string output = ::testing::internal::GetCapturedStderr();
    portable::FailPixelAllocations(0);
    EXPECT_EQ(started, 0);
    EXPECT_NE(output.find("no 640 x 480 back buffer could be made"), std::string::npos) << output;
    EXPECT_NE(output.find("start-up stopped"), std::string::npos) << output;
    EXPECT_EQ(controlDialog, nullptr) << "no dialog for a program that does not run";
    screen.Destroy();
    if (mainWindow && IsWindow(mainWindow)) DestroyWindow(mainWindow);
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    mainWindow = controlDialog = nullptr;
    ResetProgramState();
}

// Start-up whose window cannot be made stops with the reason, before anything else is made.
TEST(StartUpFailure, NoWindowEndsStartUpWithAReason) {
    UseTestDisplay();
    ResetProgramState();
    portable::FailWindowCreations(1);
    ::testing::internal::CaptureStderr();
    const int32_t started = StartProgram(nullptr);
    const std::string output = ::testing::internal::GetCapturedStderr();
    portable::FailWindowCreations(0);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(output, "Cinderwick: start-up stopped: the window could not be made\n");
    EXPECT_EQ(mainWindow, nullptr);
    EXPECT_EQ(controlDialog, nullptr);
    screen.Destroy();
    ResetProgramState();
}

// The child's variable: the allocation its start-up makes fail.
constexpr const char* FAILING_ALLOCATION_VARIABLE = "CINDER_TEST_FAILING_ALLOCATION";

// Start-up as the program runs it, in a new process of this test binary running this test
// alone (a fork alone would inherit this process's worker threads' locks half-held), its
// `failing`-th allocation made to fail. Returns how it went, 0 stopped, 1 started, 2
// started having made fewer allocations than `failing`, with what it wrote on standard
// error in *output. A start-up that fails ends the program, so the child ends there too.
int StartInChild(int failing, std::string* output) {
    const std::string filter = std::string("--gtest_filter=") +
                               ::testing::UnitTest::GetInstance()->current_test_suite()->name() +
                               "." +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string variable =
        std::string(FAILING_ALLOCATION_VARIABLE) + "=" + std::to_string(failing);
    char* arguments[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()),
                         nullptr};
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Between fork and exec only calls that take no lock.
        dup2(pipeEnds[1], 2);
        const int nothing = open("/dev/null", O_WRONLY);
        if (nothing >= 0) dup2(nothing, 1);
        putenv(const_cast<char*>(variable.c_str()));
        execv(arguments[0], arguments);
        _exit(127);
    }
    close(pipeEnds[1]);
    output->clear();
    char buffer[512];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output->append(buffer, got);
    close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Start-up in which one allocation fails, each of its allocations in turn: it stops with
// one line saying so instead of ending in an uncaught std::bad_alloc. The turns end with
// the first start-up that makes fewer allocations than the one to fail.
TEST(StartUpFailure, AnAllocationThatFailsEndsStartUpWithAReason) {
    if (const char* failing = std::getenv(FAILING_ALLOCATION_VARIABLE)) {  // the child
        UseTestDisplay();
        ResetProgramState();
        failingAllocation = std::atoi(failing);
        countingAllocations = true;
        const int32_t started = StartProgram(nullptr);
        countingAllocations = false;
        std::fflush(stderr);
        std::_Exit(started == 0 ? 0 : allocationsCounted < failingAllocation ? 2 : 1);
    }
    int failing = 1;
    std::string output;
    for (; failing < 100000; ++failing) {
        const int outcome = StartInChild(failing, &output);
        if (outcome == 2) break;
        EXPECT_EQ(outcome, 0) << "allocation " << failing << " failed: " << output;
        // The first allocations are the workers' records: then a worker cannot start.
        EXPECT_TRUE(output == "Cinderwick: start-up stopped: out of memory\n" ||
                    output ==
                        "Cinderwick: start-up stopped: a worker thread could not be started: "
                        "Cannot allocate memory\n")
            << "allocation " << failing << ": " << output;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(output, "") << "a start-up that has all it asks for";
    EXPECT_GT(failing, 1) << "start-up allocates nothing that could fail";
}

}  // namespace
