// dialog_scale_test.cpp -- the dialog and its font follow the screen's DPI
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/resource.h"
#include "platform/portable/host/dialog_scale.h"
#include "platform/platform.h"
#include "platform/portable/api/headless.h"
#include "platform/portable/api/test_hooks.h"
#include "platform/portable/api/sdl_test_hooks.h"

namespace {

TEST(ScreenDpi, ReadFromTheDesktopsResources) {
    struct Case {
        const char* resources;
        int32_t dpi;
    };
    // A fraction is cut off (96.5 gives 96) and the last line needs no newline. No entry, a value
    // that is not a number, trailing letters or a negative number all give 0, and the key must
    // match from the start of its line, so XXft.dpi does not count.
    const Case cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
        {"Xft.dpi: 96.5", 96},
        {"Xft.dpi:\t120", 120},
        {"", 0},
        {"Xft.antialias:\t1\n", 0},
        {"Xft.dpi:\tlarge\n", 0},
        {"Xft.dpi:\t192px\n", 0},
        {"Xft.dpi:\t-96\n", 0},
        {"Xft.dpi:\n", 0},
        {"XXft.dpi:\t192\n", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portable::DpiFromResources(c.resources), c.dpi) << '"' << c.resources << '"';
    EXPECT_EQ(portable::DpiFromResources(nullptr), 0);
}

// The scale is in quarters, 4 being 96 dpi. A chosen 120 gives 120 * 4 / 96 = 5, while a measured
// 150, about 1.56 times, falls to the whole step 4. Both kinds stay between 4 and 16: 72 is raised
// to 4 and 1000 is held at 16.
TEST(ScreenDpi, ScaleIsQuartersOfChosenAndWholeStepsOfMeasuredDpi) {
    struct Case {
        int32_t dpi;
        bool chosen;
        int32_t quarters;
    };
    const Case cases[] = {
        {96, true, 4},    {120, true, 5},  {144, true, 6},   {192, true, 8},
        {288, true, 12},  {0, true, 4},    {72, true, 4},    {100, true, 4},
        {1000, true, 16}, {96, false, 4},  {110, false, 4},  {150, false, 4},
        {192, false, 8},  {200, false, 8}, {288, false, 12}, {5000, false, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portable::ScaleForDpi(c.dpi, c.chosen), c.quarters)
            << c.dpi << (c.chosen ? " chosen" : " measured");
}

// It handles no WM_COMMAND, so a tick that changes in these tests was changed by the check box
// itself.
INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class ScaledDialog : public ::testing::Test {
protected:
    void SetUp() override { portable::UseHeadlessVideo(); }
    // The pretended DPI and the message queue outlive a test, so both are cleared here lest the
    // next test inherit them.
    void TearDown() override {
        portable::PretendScreenDpi(0);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    struct Look {
        int32_t width = 0, height = 0;
        int32_t textPixels = 0;  // black pixels: the captions' glyphs and the few black edges
        bool ticked = false;     // whether a click on the Gravity box changed it
    };
    // Makes the dialog on a screen of this DPI, reads what it shows, clicks Gravity's box
    // where it lies at that scale, and closes it again.
    Look Open(int32_t dpi) {
        Look look;
        // Set before the dialog is created, so that it is laid out at this scale from the start.
        portable::PretendScreenDpi(dpi);
        HWND dialog =
            CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_CONTROLS), nullptr, QuietProc, 0);
        EXPECT_NE(dialog, nullptr);
        // EXPECT_NE does not stop the function, so a failed creation returns here with the zeroed
        // Look.
        if (!dialog) return look;
        RECT outer{};
        GetWindowRect(dialog, &outer);
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(portable::ReadDialogPixels(dialog, &pixels, &look.width, &look.height));
        EXPECT_EQ(outer.right - outer.left, look.width);
        for (uint32_t p : pixels) look.textPixels += p == 0;

        // The click is judged by a change of state, so the box may start ticked or not.
        const int32_t before = static_cast<int32_t>(IsDlgButtonChecked(dialog, IDC_GRAVITY));
        HWND box = GetDlgItem(dialog, IDC_GRAVITY);
        RECT rect{};
        GetWindowRect(box, &rect);  // a child's rectangle: its place in the dialog's client area
        // Press and release both land on the box's centre: with edges at 20 and 120, x is 20 + 100
        // / 2 = 70.
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event event{};
            event.type = type;
            event.button.windowID = SDL_GetWindowID(portable::SdlWindowOf(dialog));
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = rect.left + (rect.right - rect.left) / 2;
            event.button.y = rect.top + (rect.bottom - rect.top) / 2;
            // This only queues the event; the message loop below has to run before the box can
            // react.
            SDL_PushEvent(&event);
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // IsDialogMessageA dispatches what it accepts, so only the messages it declines are
            // dispatched here; doing both would deliver a message twice.
            if (!IsDialogMessageA(dialog, &msg)) DispatchMessageA(&msg);
        }
        // Read before DestroyWindow, which takes the box away with its dialog.
        look.ticked = static_cast<int32_t>(IsDlgButtonChecked(dialog, IDC_GRAVITY)) != before;
        DestroyWindow(dialog);
        return look;
    }
};

TEST_F(ScaledDialog, TwiceTheDpiIsTwiceTheDialogAndItsFont) {
    const Look normal = Open(96);
    const Look dense = Open(192);
    // 234 x 130 dialog units: 6/4 and 13/8 pixels each at 96 dpi, 12/4 and 26/8 at 192.
    EXPECT_EQ(normal.width, 351);
    EXPECT_EQ(normal.height, 211);
    EXPECT_EQ(dense.width, 702);
    // The size comes from dialog units at each DPI, not from doubling the 96 dpi result: 130 * 26
    // / 8 = 422.5 rounds to 423, whereas twice 211 would be 422.
    EXPECT_EQ(dense.height, 423);
    // Glyphs twice as tall and wide cover about four times the pixels.
    EXPECT_GT(dense.textPixels, 3 * normal.textPixels) << normal.textPixels << " at 96 dpi";
    EXPECT_TRUE(normal.ticked);
    EXPECT_TRUE(dense.ticked) << "the click lands on the box where it is drawn";
    // A scale of one and a half checks the rounding between whole steps: 526.5 becomes 527 and
    // 316.875 becomes 317.
    const Look between = Open(144);
    EXPECT_EQ(between.width, 527) << "234 x 9/4, rounded";
    EXPECT_EQ(between.height, 317) << "130 x 19.5/8, rounded";
    EXPECT_TRUE(between.ticked);
}

}  // namespace
