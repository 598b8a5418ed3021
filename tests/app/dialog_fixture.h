// dialog_fixture.h -- a control dialog from the real template, owned by a stand-in main window
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/app.h"
#include "app/resource.h"
#include "platform/platform.h"
#include "sim/state/state.h"
#include "sim/state/window_handles.h"
#include "tests/app/test_display.h"

// Gives each test a control dialog built from the real template, with a plain window as its owner.
// The display is chosen before any window exists; SetUp then resets the state and creates the
// owner, but the test calls Open() itself, so it can first set the values the controls should
// show. Notify() calls ControlDialogProc directly, which makes its result the procedure's own
// answer and not the dialog manager's.
constexpr const char* OWNER_CLASS = "CinderwickDialogOwnerTest";

// Packs a WM_COMMAND wParam: code in the high word, id in the low one, so code 8 from control 1010
// gives 8 * 65536 + 1010 = 525298.
inline WPARAM Command(int id, WORD code) {
    return static_cast<WPARAM>((static_cast<uint32_t>(code) << 16) | static_cast<uint16_t>(id));
}

class ControlDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UseTestDisplay();
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = OWNER_CLASS;
        RegisterClassExA(&windowClass);
    }

    void SetUp() override {
        ResetProgramState();
        owner = CreateWindowExA(0, OWNER_CLASS, "owner", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        mainWindow = owner;
    }

    void TearDown() override {
        if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
        if (IsWindow(owner)) DestroyWindow(owner);
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_QUIT)
                DispatchMessageA(&msg);  // a paint stays queued until handled
        }
        mainWindow = controlDialog = nullptr;
        ResetProgramState();
    }

    void Open() {
        dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_CONTROLS), owner,
                                    ControlDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        controlDialog = dialog;
    }

    LRESULT Item(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
    }

    INT_PTR Notify(int id, WORD code) {
        return ControlDialogProc(dialog, WM_COMMAND, Command(id, code),
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }

    // A box's answer to BM_GETCHECK: 0 unchecked, 1 checked.
    int32_t Check(int id) { return static_cast<int32_t>(Item(id, BM_GETCHECK)); }

    std::string ListText(int id, int32_t row) {
        char text[128] = {};
        // CB_GETLBTEXT takes no buffer size, so the length is asked for first; 127 characters and
        // the terminator just fit.
        if (Item(id, CB_GETLBTEXTLEN, static_cast<WPARAM>(row)) >=
            static_cast<LRESULT>(sizeof text))
            return "<too long>";
        Item(id, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
        return text;
    }

    HWND owner = nullptr;
    HWND dialog = nullptr;
};
