// window_test.cpp -- portable windows: messages in creation and placement, metrics, destruction
#include <algorithm>

#include "tests/portable_test_support.h"

using namespace testing_support;

namespace {

// Drives the portable window layer through its public calls and checks it by what the calls return
// and by the messages that RecordingProc logs. The log is one list shared by all windows and all
// tests, so SetUp empties it, and a test empties it again before a step whose messages it
// examines. MessagesOf copies out one window's messages and Before compares positions in such a
// copy, while CountOf counts over every window. Entries outlive their window, so the order of
// destruction can still be read after the handles have gone stale.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Needed here although MakeTestWindow does the same, because some tests never make a
        // window through it.
        StartHeadless();
        ReceivedMessages().clear();
    }
    std::vector<UINT> MessagesOf(HWND window) const {
        std::vector<UINT> list;
        for (const Received& r : ReceivedMessages())
            if (r.window == window) list.push_back(r.message);
        return list;
    }
    static bool Before(const std::vector<UINT>& list, UINT first, UINT second) {
        // Only the first occurrence of each message counts, and a missing one gives false, so a
        // true result also proves that both arrived. With WM_SIZE, WM_CREATE, WM_SIZE in the list,
        // asking for WM_CREATE before WM_SIZE fails: 1 is not less than 0.
        auto a = std::find(list.begin(), list.end(), first),
             b = std::find(list.begin(), list.end(), second);
        return a != list.end() && b != list.end() && a < b;
    }
};

TEST_F(WindowTest, CreationShowingAndPlacementSendTheirMessages) {
    HWND window = MakeTestWindow(300, 200);
    ASSERT_NE(window, nullptr);
    std::vector<UINT> list = MessagesOf(window);
    EXPECT_TRUE(Before(list, WM_NCCREATE, WM_CREATE));
    EXPECT_TRUE(Before(list, WM_CREATE, WM_SIZE));
    EXPECT_EQ(std::count(list.begin(), list.end(), WM_ACTIVATE), 0);  // not visible yet

    ReceivedMessages().clear();
    ShowWindow(window, SW_SHOWNORMAL);
    list = MessagesOf(window);
    EXPECT_TRUE(Before(list, WM_SHOWWINDOW, WM_ACTIVATE));
    EXPECT_TRUE(
        Before(list, WM_ACTIVATE, WM_SETFOCUS));  // DefWindowProcA focuses an activated window
    EXPECT_EQ(GetFocus(), window);

    ReceivedMessages().clear();
    ASSERT_TRUE(MoveWindow(window, 10, 20, 400, 300, TRUE));
    EXPECT_EQ(CountOf(WM_MOVE), 1);
    ASSERT_EQ(CountOf(WM_SIZE), 1);
    // Growing an empty rectangle leaves just the borders and caption. If it came back as left -8
    // and right 8, the frame would take 16 of the 400 pixels and the client width would be 384.
    const RECT frame = [] {
        RECT r{0, 0, 0, 0};
        AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
        return r;
    }();
    // WM_SIZE carries the client size, not the outer size given to MoveWindow. The count asserted
    // above ensures that this loop really checks one message.
    for (const Received& r : ReceivedMessages())
        if (r.message == WM_SIZE) {
            EXPECT_EQ(LOWORD(r.lParam), 400 - (frame.right - frame.left));
            EXPECT_EQ(HIWORD(r.lParam), 300 - (frame.bottom - frame.top));
        }
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 400 - (frame.right - frame.left));

    ReceivedMessages().clear();
    // The call returns the style it replaces. WS_VISIBLE was not asked for at creation; ShowWindow
    // added it. The new value replaces the whole style, so WS_POPUP alone is read back.
    EXPECT_EQ(SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP)),
              static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    EXPECT_TRUE(Before(MessagesOf(window), WM_STYLECHANGING, WM_STYLECHANGED));
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), static_cast<LONG>(WS_POPUP));
    SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(WS_EX_TOPMOST));
    EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE), static_cast<LONG>(WS_EX_TOPMOST));

    ReceivedMessages().clear();
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(Before(MessagesOf(window), WM_DESTROY, WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window));  // a stale handle is refused, not followed
    EXPECT_FALSE(ShowWindow(window, SW_SHOWNORMAL));
    // Zero is the failure value here, as the handle no longer names a window.
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), 0);
}

TEST_F(WindowTest, ClassesAndBadArgumentsAreRefused) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = 48 + 1;  // neither size of the record
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "CinderwickBadClass";
    EXPECT_EQ(RegisterClassExA(&windowClass), 0);
    // Only the size changes, so the success that follows shows that the size caused the refusal,
    // and that the refused attempt did not claim the name.
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    EXPECT_NE(RegisterClassExA(&windowClass), 0);
    EXPECT_EQ(RegisterClassExA(&windowClass), 0);  // already there
    EXPECT_EQ(RegisterClassExA(nullptr), 0);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, WS_OVERLAPPEDWINDOW, FALSE, 0));
    EXPECT_FALSE(GetClientRect(nullptr, nullptr));
}

TEST_F(WindowTest, ScreenMetricsAreTheDesktopOrTheDisplayMode) {
    // Read before any mode is set, since the same metrics report the display mode while one is in
    // force.
    const int desktopWidth = GetSystemMetrics(SM_CXSCREEN),
              desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(desktopWidth, 0);
    ASSERT_GT(desktopHeight, 0);
    HWND window = MakeTestWindow(100, 100);
    LPDIRECTDRAW directDraw = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
    ASSERT_EQ(directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // Drops what creation and the cooperative level may have logged, so that the single
    // WM_DISPLAYCHANGE belongs to SetDisplayMode.
    ReceivedMessages().clear();
    ASSERT_EQ(directDraw->SetDisplayMode(640, 480, 8), DD_OK);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_EQ(CountOf(WM_DISPLAYCHANGE), 1);
    // Larger than the desktop, or refused by the driver: no mode.
    EXPECT_EQ(directDraw->SetDisplayMode(desktopWidth + 4, desktopHeight, 8), DDERR_INVALIDMODE);
    portable::RefuseDisplayMode(320, 240);
    EXPECT_EQ(directDraw->SetDisplayMode(320, 240, 8), DDERR_INVALIDMODE);
    // The refusal holds until cleared; the same mode must then succeed, which shows the refusal
    // was its only obstacle.
    portable::ClearRefusedModes();
    EXPECT_EQ(directDraw->SetDisplayMode(320, 240, 8), DD_OK);
    // The size was accepted just before, so the depth of 12 is what fails. The failed call leaves
    // the 320 wide mode in force.
    EXPECT_EQ(directDraw->SetDisplayMode(320, 240, 12), DDERR_INVALIDMODE);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
    EXPECT_EQ(directDraw->RestoreDisplayMode(), DD_OK);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), desktopWidth);
    // Releasing the object that set a mode gives the desktop back as well.
    ASSERT_EQ(directDraw->SetDisplayMode(640, 480, 8), DD_OK);
    EXPECT_EQ(directDraw->Release(), 0u);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), desktopWidth);
    DestroyWindow(window);
}

TEST_F(WindowTest, CursorIsACounter) {
    // Everything is measured from the count found here, and the two hides are matched by two
    // shows, so the counter is left as it was: from 0 it goes -1, -2, -1, 0.
    const int start = portable::CursorCount();
    EXPECT_EQ(ShowCursor(FALSE), start - 1);
    EXPECT_EQ(ShowCursor(FALSE), start - 2);
    EXPECT_EQ(ShowCursor(TRUE), start - 1);
    EXPECT_EQ(ShowCursor(TRUE), start);
}

TEST_F(WindowTest, OwnedWindowsGoWithTheirOwner) {
    HWND owner = MakeTestWindow(100, 100);
    ASSERT_NE(owner, nullptr);
    // Uses the class that MakeTestWindow registered, so the owner has to be made first. Without
    // WS_CHILD, the parent argument makes this an owned window, not a child.
    HWND owned = CreateWindowExA(0, "CinderwickTestWindow", "owned", WS_OVERLAPPEDWINDOW, 0, 0, 50,
                                 50, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(owned, nullptr);
    // Taken once both windows exist, so destroying the owner must lower it by exactly 2.
    const int before = portable::CountLiveObjects().windows;
    ReceivedMessages().clear();
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_EQ(portable::CountLiveObjects().windows, before - 2);
    EXPECT_TRUE(Before(MessagesOf(owned), WM_DESTROY, WM_NCDESTROY));
    ASSERT_FALSE(ReceivedMessages().empty());
    EXPECT_EQ(ReceivedMessages().front().window, owned);  // the owned window first
}

}  // namespace
