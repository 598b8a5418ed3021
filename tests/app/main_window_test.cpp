// main_window_test.cpp -- the main window's procedure: keys, buttons, pointer mapping, closing
#include <gtest/gtest.h>

#include <cstdint>

#include "app/app.h"
#include "app/resource.h"
#include "platform/platform.h"
#include "sim/state/state.h"
#include "sim/state/window_handles.h"
#include "tests/app/test_display.h"

namespace {

// Feeds hand-made messages to the main window's procedure and checks the globals it leaves behind.
// The test window's class uses the same procedure, so messages the system sends while the window
// is created, resized or destroyed change those globals as well; SetUp therefore empties the queue
// and resets the state again once the window exists. Send() bypasses the queue and returns the
// procedure's own answer. DrainQueue() counts the quit messages it removes, which lets the closing
// test see that exactly one was posted.
constexpr const char* TEST_CLASS = "CinderwickMainWindowTest";

// Packs a position as mouse messages carry it, y in the high word and x in the low one: (100, 50)
// becomes 50 * 65536 + 100 = 3276900.
LPARAM PointerAt(uint32_t x, uint32_t y) {
    return static_cast<LPARAM>(((y & 0xFFFF) << 16) | (x & 0xFFFF));
}

// The key message's lParam: repeat count 1, and bit 30 set for an auto-repeated press.
LPARAM KeyData(bool repeated) { return static_cast<LPARAM>(1u | (repeated ? (1u << 30) : 0u)); }

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UseTestDisplay();
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = MainWindowProc;
        windowClass.lpszClassName = TEST_CLASS;
        RegisterClassExA(&windowClass);
    }

    void SetUp() override {
        ResetProgramState();
        simWidth = 640;
        simHeight = 480;
        // A popup window has no frame: its client area is its whole size.
        window = CreateWindowExA(0, TEST_CLASS, "test", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        mainWindow = window;
        controlDialog = nullptr;
        DrainQueue();
        ResetProgramState();  // creation may have delivered activation messages
        // The second reset has wiped the size set above, and the pointer mapping depends on it.
        simWidth = 640;
        simHeight = 480;
    }

    void TearDown() override {
        // The dialog goes first: it is owned by the window, and destroying the owner would destroy
        // it too.
        if (controlDialog) DestroyWindow(controlDialog);
        if (IsWindow(window)) DestroyWindow(window);
        DrainQueue();
        mainWindow = controlDialog = nullptr;
        ResetProgramState();
    }

    // Removes what the tests leave in the queue, the quit message of a destroyed window too.
    static int32_t DrainQueue(WPARAM* quitCode = nullptr) {
        MSG msg{};
        int32_t quits = 0;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ++quits;
                if (quitCode) *quitCode = msg.wParam;
            } else {
                DispatchMessageA(&msg);  // a paint stays queued until it is handled
            }
        }
        return quits;
    }

    void Resize(int32_t width, int32_t height) {
        ASSERT_TRUE(MoveWindow(window, 0, 0, width, height, FALSE));
        // The pointer mapping scales by the client area, so a window that did not take the
        // requested size would make the expected positions meaningless.
        RECT client{};
        ASSERT_TRUE(GetClientRect(window, &client));
        ASSERT_EQ(client.right - client.left, width);
        ASSERT_EQ(client.bottom - client.top, height);
    }

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
        return MainWindowProc(window, message, wParam, lParam);
    }

    HWND window = nullptr;
};

TEST_F(MainWindowTest, KeysRaiseTheirRequestsOnEveryPressAndRepeat) {
    struct Case {
        WPARAM key;
        int32_t* flag;
    };
    const Case cases[] = {
        {VK_BACK, &emitterRequested},
        {VK_RETURN, &cometRequested},
        {VK_SPACE, &freezeRequested},
    };
    for (const Case& c : cases) {
        // One fresh press, then two auto-repeats as from a held key; each must raise the flag
        // again after it was cleared.
        for (const bool repeated : {false, true, true}) {
            *c.flag = 0;  // the frame step consumed the last one
            Send(WM_KEYDOWN, c.key, KeyData(repeated));
            EXPECT_EQ(*c.flag, 1) << "key " << c.key << (repeated ? " repeated" : "");
        }
    }
    // Other keys, and releases, ask for nothing.
    emitterRequested = cometRequested = freezeRequested = 0;
    for (const WPARAM key : {WPARAM{'A'}, WPARAM{VK_F1}, WPARAM{VK_TAB}, WPARAM{VK_LEFT}})
        Send(WM_KEYDOWN, key, KeyData(false));
    Send(WM_KEYUP, VK_SPACE, KeyData(false));
    EXPECT_EQ(
        emitterRequested + cometRequested + freezeRequested + explodeRequested + kickRequested, 0);
    EXPECT_EQ(modeChangePending + fullScreen, 0);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(MainWindowTest, F12TogglesFullScreenAndMovesTheDialogsBox) {
    // The procedure reaches the dialog through this global, so it must be set before the key
    // arrives.
    controlDialog =
        CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_CONTROLS), window, ControlDialogProc, 0);
    ASSERT_NE(controlDialog, nullptr);
    const int32_t expected[] = {1, 0, 1, 0};
    // Auto-repeats toggle just like fresh presses: the mode runs 1, 0, 1, 0 although the last two
    // presses carry the repeat bit.
    for (int32_t press = 0; press < 4; ++press) {
        modeChangePending = 0;
        Send(WM_KEYDOWN, VK_F12, KeyData(press >= 2));  // the last two are auto-repeats
        EXPECT_EQ(fullScreen, expected[press]) << "press " << press;
        EXPECT_EQ(modeChangePending, 1) << "press " << press;
        EXPECT_EQ(static_cast<int32_t>(
                      SendDlgItemMessageA(controlDialog, IDC_FULLSCREEN, BM_GETCHECK, 0, 0)),
                  expected[press])
            << "press " << press;
    }
}

TEST_F(MainWindowTest, F12WithoutADialogStillTogglesTheMode) {
    // SetUp left controlDialog null, so there is no box to update, yet the mode must still change.
    Send(WM_KEYDOWN, VK_F12, KeyData(false));
    EXPECT_EQ(fullScreen, 1);
    EXPECT_EQ(modeChangePending, 1);
}

TEST_F(MainWindowTest, ActivationIsRecordedFromBothMessages) {
    // The high word of WM_ACTIVATE's wParam is nonzero for a minimized window, and the low word
    // tells how it was activated.
    Send(WM_ACTIVATE, (WPARAM{1} << 16) | WA_INACTIVE, 0);
    EXPECT_NE(minimized, 0);
    Send(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(minimized, 0);
    Send(WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_NE(appActive, 0);
    Send(WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(appActive, 0);
}

TEST_F(MainWindowTest, LeftButtonIsHeldFromDownToUp) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, PointerAt(10, 10));
    EXPECT_EQ(leftButtonDown, 1);
    Send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, PointerAt(10, 10));
    EXPECT_EQ(leftButtonDown, 1) << "an explosion does not let go of the pointer";
    Send(WM_LBUTTONUP, 0, PointerAt(10, 10));
    EXPECT_EQ(leftButtonDown, 0);
}

TEST_F(MainWindowTest, PointerPositionsAreMappedIntoSimulationPixels) {
    struct Case {
        int32_t clientWidth, clientHeight;
        uint32_t x, y;
        int32_t simX, simY;
    };
    // Each position is scaled by simulation size over client size and truncated. At 1280x960, y =
    // 51 gives 51 * 480 / 960 = 25.5, so 25; at 800x600, x = 799 gives 799 * 640 / 800 = 639.2, so
    // 639. In the last case a signed reading of the word would give -1.
    const Case cases[] = {
        {640, 480, 100, 50, 100, 50},  // frame shown at its own size
        {640, 480, 639, 479, 639, 479},
        {1280, 960, 100, 51, 50, 25},  // twice the size: halves, truncated
        {1280, 960, 1, 1, 0, 0},       // maps to 0: "no position" for an explosion
        {1280, 960, 1279, 959, 639, 479},
        {800, 600, 799, 599, 639, 479},  // uneven stretch
        {800, 600, 400, 300, 320, 240},
        {320, 240, 160, 120, 320, 240},          // shrunk window: doubled
        {640, 480, 65535, 65535, 65535, 65535},  // a word of all ones stays unsigned
    };
    for (const Case& c : cases) {
        Resize(c.clientWidth, c.clientHeight);
        Send(WM_MOUSEMOVE, 0, PointerAt(c.x, c.y));
        EXPECT_EQ(mouseX, c.simX) << c.clientWidth << "x" << c.clientHeight << " at " << c.x;
        EXPECT_EQ(mouseY, c.simY) << c.clientWidth << "x" << c.clientHeight << " at " << c.y;
        explodeRequested = 0;
        // The explosion's centre must come from the same mapping as the pointer's position, so the
        // same case is checked again through the right button.
        Send(WM_RBUTTONDOWN, MK_RBUTTON, PointerAt(c.x, c.y));
        EXPECT_EQ(explodeRequested, 1);
        EXPECT_EQ(explodeX, c.simX);
        EXPECT_EQ(explodeY, c.simY);
    }
}

TEST_F(MainWindowTest, ClickOnTheEdgeGivesNoExplosionCentre) {
    Resize(640, 480);
    // The request is still raised, and only the coordinate on the edge is 0; y keeps its value.
    Send(WM_RBUTTONDOWN, MK_RBUTTON, PointerAt(0, 200));
    EXPECT_EQ(explodeRequested, 1);
    EXPECT_EQ(explodeX, 0);
    EXPECT_EQ(explodeY, 200);
}

TEST_F(MainWindowTest, HandledMessagesAnswerZero) {
    EXPECT_EQ(Send(WM_CREATE, 0, 0), 0);
    EXPECT_EQ(Send(WM_PAINT, 0, 0), 0);
}

TEST_F(MainWindowTest, CloseAndEscapeDestroyTheWindowAndPostQuitZero) {
    for (const bool byEscape : {false, true}) {
        // The first round destroyed the window, so the second needs a new one.
        if (!IsWindow(window)) {
            window = CreateWindowExA(0, TEST_CLASS, "test", WS_POPUP, 0, 0, 64, 48, nullptr,
                                     nullptr, nullptr, nullptr);
            ASSERT_NE(window, nullptr);
            // Clears what the creation queued, so that the count below covers only the closing.
            DrainQueue();
        }
        const LRESULT result =
            byEscape ? Send(WM_KEYDOWN, VK_ESCAPE, KeyData(false)) : Send(WM_CLOSE, 0, 0);
        if (!byEscape) {
            EXPECT_EQ(result, 0);
        }
        EXPECT_FALSE(IsWindow(window)) << (byEscape ? "Escape" : "WM_CLOSE");
        // 99 is a value the procedure should not post, so reading 0 afterwards shows that the code
        // came from the quit message.
        WPARAM code = 99;
        EXPECT_EQ(DrainQueue(&code), 1) << (byEscape ? "Escape" : "WM_CLOSE");
        EXPECT_EQ(code, 0u);
    }
}

}  // namespace
