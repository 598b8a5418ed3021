// full_screen_hand_over_test.cpp -- on X: full screen's frames go through shared memory
//
// A full-screen mode's frames are handed to the server from an image shared with it, and
// the present does not wait for the server to have taken them. Whatever the server shows
// once it has must be exactly the frame: the picture scaled between black bars, after the
// first frame, after a few changed pixels, after a palette change. Leaving full screen
// gives the shared memory back, however often it is done.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/portable/api/test_hooks.h"
#include "platform/portable/api/sdl_test_hooks.h"
#include "tests/full_screen_primary.h"
// The layer's own: linked through cinderwick_platform_internal
#include "platform/portable/host/x11_hand_over.h"

namespace {

LRESULT CALLBACK QuietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

void Pump() {
    for (int i = 0; i < 10; ++i) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        SDL_Delay(10);
    }
}

// The System V segments this process made that still exist.
int OwnSegments() {
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);  // the heading
    int count = 0;
    const std::string pid = std::to_string(getpid());
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string key, shmid, perms, size, cpid;
        fields >> key >> shmid >> perms >> size >> cpid;
        if (cpid == pid) ++count;
    }
    return count;
}

using testing_support::FullScreenPrimary;

void Fill(FullScreenPrimary* s, int shift) {
    for (int i = 0; i < 256; ++i)
        s->entries[i] = PALETTEENTRY{static_cast<BYTE>(i * 5 + shift), static_cast<BYTE>(255 - i),
                                     static_cast<BYTE>(i ^ shift), 0};
}

void Enter(FullScreenPrimary* s, int width, int height) {
    Fill(s, 0);
    testing_support::OpenFullScreen(s, width, height);
    Pump();  // mapped, placed and exposed
}

void Leave(FullScreenPrimary* s) {
    testing_support::CloseFullScreen(s);
    Pump();
}

void Show(FullScreenPrimary* s) { testing_support::ShowPicture(s); }

// What the server shows on the whole screen, once it has taken every hand-over.
void ExpectScreenShows(Display* x, const FullScreenPrimary& s) {
    portable::FinishHandOver();
    const int w = DisplayWidth(x, DefaultScreen(x)), h = DisplayHeight(x, DefaultScreen(x));
    XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    std::vector<uint32_t> shown(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int xx = 0; xx < w; ++xx)
            shown[static_cast<size_t>(y) * w + xx] =
                static_cast<uint32_t>(XGetPixel(image, xx, y) & 0xFFFFFF);
    XDestroyImage(image);
    EXPECT_EQ(
        testing_support::CountWrongPixels(shown, testing_support::ExpectedDisplay(s, w, h), w), 0);
}

class FullScreenHandOver : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display)
            << "this test needs an X server (tools/run-tests.sh starts an Xvfb)";
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        if (!XShmQueryExtension(x))
            GTEST_SKIP() << "this X server shares no memory with its clients (no MIT-SHM)";
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(WNDCLASSEXA);
        windowClass.lpfnWndProc = QuietProc;
        windowClass.lpszClassName = "CinderwickHandOverTest";
        RegisterClassExA(&windowClass);
        s.window =
            CreateWindowExA(0, "CinderwickHandOverTest", "hand-over test", WS_POPUP | WS_VISIBLE, 0,
                            0, 200, 150, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(s.window, nullptr);
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    }
    void TearDown() override {
        if (s.window) DestroyWindow(s.window);
        if (x) XCloseDisplay(x);
    }
    Display* x = nullptr;
    FullScreenPrimary s;
};

TEST_F(FullScreenHandOver, TheServerShowsEveryFrameExactly) {
    struct Mode {
        int width, height;
    };
    for (const Mode mode : {Mode{640, 480}, Mode{320, 200}}) {
        SCOPED_TRACE(std::to_string(mode.width) + " x " + std::to_string(mode.height));
        Enter(&s, mode.width, mode.height);
        for (int y = 0; y < s.height; ++y)
            for (int xx = 0; xx < s.width; ++xx)
                s.picture[static_cast<size_t>(y) * s.width + xx] =
                    static_cast<uint8_t>(1 + (xx * 7 + y * 13) % 255);
        Show(&s);
        ASSERT_TRUE(portable::HandOverInUse(portable::SdlWindowOf(s.window)))
            << "full screen fell back to SDL's surface on a server with shared memory";
        ExpectScreenShows(x, s);
        // A few pixels, one of them the last, then a band of rows: only they are sent.
        s.picture[static_cast<size_t>(s.height / 2 * s.width + 7)] ^= 0x55;
        s.picture.back() ^= 0x0F;
        Show(&s);
        ExpectScreenShows(x, s);
        std::memset(s.picture.data() + s.width * 10, 9, static_cast<size_t>(s.width) * 30);
        Show(&s);
        ExpectScreenShows(x, s);
        // Frames back to back, none waited for by the test: the last is what stays.
        for (int frame = 0; frame < 20; ++frame) {
            for (int i = 0; i < 500; ++i)
                s.picture[static_cast<size_t>((frame * 7919 + i * 104729) % (s.width * s.height))] =
                    static_cast<uint8_t>(frame + i);
            Show(&s);
        }
        ExpectScreenShows(x, s);
        Fill(&s, 40);
        ASSERT_EQ(s.palette->SetEntries(0, 0, 256, s.entries), DD_OK);  // presents itself
        ExpectScreenShows(x, s);
        Leave(&s);
        EXPECT_FALSE(portable::HandOverInUse(portable::SdlWindowOf(s.window)));
    }
}

TEST_F(FullScreenHandOver, LeavingFullScreenGivesTheSharedMemoryBack) {
    const int before = OwnSegments();
    for (int round = 0; round < 8; ++round) {
        Enter(&s, round % 2 ? 320 : 640, round % 2 ? 200 : 480);
        Show(&s);
        ASSERT_TRUE(portable::HandOverInUse(portable::SdlWindowOf(s.window)));
        Leave(&s);
    }
    // SDL's own surface of the window, back on the desktop, may hold one of its own.
    EXPECT_LE(OwnSegments(), before + 1);
    Enter(&s, 640, 480);
    Show(&s);
    const int inFullScreen = OwnSegments();
    Leave(&s);
    EXPECT_LE(OwnSegments(), inFullScreen);
    EXPECT_LE(OwnSegments(), before + 1);
}

}  // namespace
