// drawing_test.cpp -- the dialog is drawn once a burst of messages is handled, only if changed
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/resource.h"
#include "platform/platform.h"
#include "platform/portable/api/headless.h"
#include "platform/portable/api/test_hooks.h"
#include "platform/portable/api/sdl_test_hooks.h"
#include "tests/dialog_owner.h"

namespace {

using dialog_owner::QuietProc;

// Counts how many times the dialog is drawn for a given piece of work. Loop drains the queue the
// way the main loop does and returns by how much portable::DialogDrawCount rose meanwhile; a test
// causes changes, calls Loop and compares. SetUp and the tests also call Loop just to use up draws
// that are not to be measured, so a change made before such a call does not count in the next
// result.
class DialogDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        portable::UseHeadlessVideo();
        dialog_owner::RegisterOwnerClass("DrawingTestOwner");
        owner = dialog_owner::MakeOwner("DrawingTestOwner", 0, 0, 320, 240);
        ASSERT_NE(owner, nullptr);
        // The numbers the tests expect hold for a dialog that has settled, so the draws of its
        // creation are used up by the Loop at the end of SetUp.
        dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_CONTROLS), owner, QuietProc, 0);
        ASSERT_NE(dialog, nullptr);
        Loop();
    }
    void TearDown() override {
        if (IsWindow(owner)) DestroyWindow(owner);
        Loop();
    }

    // The program's main loop until it would draw a frame: every waiting message through
    // the dialog first; returns the dialog draws this cost.
    int64_t Loop() {
        // The counter is not reset between tests, so only the difference means something.
        const int64_t before = portable::DialogDrawCount();
        MSG msg;
        // The limit has to stay well above the largest burst: two thousand keys are 4000 posted
        // messages before any that follow from them.
        for (int guard = 0; guard < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
             ++guard) {
            if (msg.message == WM_QUIT) continue;
            if (!IsDialogMessageA(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        return portable::DialogDrawCount() - before;
    }

    // Only queues the event; the window number decides whether the dialog or the owner gets it,
    // and nothing happens until Loop runs.
    void PushWindowEvent(HWND window, Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(portable::SdlWindowOf(window));
        event.window.event = what;
        SDL_PushEvent(&event);
    }

    HWND owner = nullptr;
    HWND dialog = nullptr;
};

TEST_F(DialogDrawing, ABurstOfTypedKeysCostsOneDraw) {
    HWND field = GetDlgItem(dialog, IDC_PARTICLES);
    SetFocus(field);
    SetDlgItemTextA(dialog, IDC_PARTICLES, "");
    // Uses up the draws for the new focus and the emptied field, so the first case starts from 0.
    Loop();
    struct Case {
        const char* what;
        int keys;
    };
    for (const Case& c :
         {Case{"one key", 1}, Case{"ten keys", 10}, Case{"two thousand keys", 2000}}) {
        for (int i = 0; i < c.keys; ++i) {
            PostMessageA(field, WM_KEYDOWN, '7', 1);
            PostMessageA(field, WM_KEYUP, '7', static_cast<LPARAM>(0xC0000001u));
        }
        EXPECT_EQ(Loop(), 1) << c.what;
    }
    // The field holds 1 + 10 + 2000 sevens by now. A buffer of 16 takes the first 15 and the
    // terminating zero.
    char text[16] = {};
    GetDlgItemTextA(dialog, IDC_PARTICLES, text, sizeof text);
    EXPECT_EQ(std::string(text), "777777777777777") << "every key reached the field";

    // The same burst as the display server delivers it: SDL's key events, all waiting at once.
    SetDlgItemTextA(dialog, IDC_PARTICLES, "");
    Loop();
    for (int i = 0; i < 500; ++i) {
        for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
            SDL_Event event{};
            event.type = type;
            // The event names the dialog's window and not a control; the digits arrive in the
            // field because it still has the focus.
            event.key.windowID = SDL_GetWindowID(portable::SdlWindowOf(dialog));
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.sym = SDLK_3;
            SDL_PushEvent(&event);
        }
    }
    EXPECT_EQ(Loop(), 1) << "five hundred key events";
    EXPECT_EQ(GetDlgItemInt(dialog, IDC_PARTICLES, nullptr, FALSE), 0u)
        << "a number beyond 32 bits reads as 0";
    GetDlgItemTextA(dialog, IDC_PARTICLES, text, sizeof text);
    EXPECT_EQ(std::string(text), "333333333333333");
}

TEST_F(DialogDrawing, OnlyAChangeOrAnExposeDrawsTheDialog) {
    struct Case {
        const char* what;
        std::function<void()> act;
        int64_t draws;
    };
    // The cases run in this order on one dialog, and each starts from the state the one before
    // left.
    const Case cases[] = {
        {"nothing happened", [] {}, 0},
        {"the state is only read",
         [this] {
             // Reading goes through the same message path as changing, but must not mark the
             // dialog as changed.
             for (int i = 0; i < 50; ++i) {
                 SendDlgItemMessageA(dialog, IDC_GRAVITY, BM_GETCHECK, 0, 0);
                 SendDlgItemMessageA(dialog, IDC_RESOLUTION, CB_GETCURSEL, 0, 0);
                 SendDlgItemMessageA(dialog, IDC_RESOLUTION, CB_GETDROPPEDSTATE, 0, 0);
             }
         },
         0},
        {"a check box is set", [this] { CheckDlgButton(dialog, IDC_GRAVITY, BST_CHECKED); }, 1},
        {"a field's text is set", [this] { SetDlgItemTextA(dialog, IDC_PARTICLES, "123"); }, 1},
        {"the dialog is exposed", [this] { PushWindowEvent(dialog, SDL_WINDOWEVENT_EXPOSED); }, 1},
        {"only the main window is exposed",
         [this] { PushWindowEvent(owner, SDL_WINDOWEVENT_EXPOSED); }, 0},
        {"fifty changes between two frames",
         [this] {
             // The last round, i = 49, checks the box again, which is the state the earlier case
             // left. The one draw is therefore owed to the changes themselves, not to a difference
             // between start and end.
             for (int i = 0; i < 50; ++i)
                 CheckDlgButton(dialog, IDC_GRAVITY, i % 2 ? BST_CHECKED : BST_UNCHECKED);
         },
         1},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(Loop(), c.draws) << c.what;
    }
}

TEST_F(DialogDrawing, ALongFieldIsDrawnAndEditedToTheEnd) {
    // Five thousand digits: the field scrolls to its caret and keeps every character.
    const std::string digits(5000, '9');
    SetDlgItemTextA(dialog, IDC_PARTICLES, digits.c_str());
    EXPECT_EQ(Loop(), 1);
    HWND field = GetDlgItem(dialog, IDC_PARTICLES);
    SetFocus(field);
    // End comes first so that Backspace removes the last digit. Both keys and the change of focus
    // together cost one draw.
    PostMessageA(field, WM_KEYDOWN, VK_END, 1);
    PostMessageA(field, WM_KEYDOWN, VK_BACK, 1);
    EXPECT_EQ(Loop(), 1);
    // Larger than the text, so nothing is cut off; the returned length then trims the string to
    // the 4999 digits that are left.
    std::string text(6000, '\0');
    text.resize(GetDlgItemTextA(dialog, IDC_PARTICLES, text.data(), static_cast<int>(text.size())));
    EXPECT_EQ(text, std::string(4999, '9'));
}

}  // namespace
