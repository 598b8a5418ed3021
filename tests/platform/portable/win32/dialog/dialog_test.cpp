// dialog_test.cpp -- the portable dialog as a window: creation, items, keys, mouse, close
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/resource.h"
#include "platform/platform.h"
#include "platform/portable/win32/dialog/dialog_layout.h"
#include "platform/portable/api/headless.h"
#include "platform/portable/api/test_hooks.h"
#include "platform/portable/api/sdl_test_hooks.h"
#include "tests/dialog_owner.h"

namespace {

// Runs a real dialog made from the IDD_CONTROLS template under headless video and checks what its
// procedure is told. The fixture makes an owner window, a test makes the dialog with Create, and
// input goes in as posted messages or pushed SDL events, which Pump drains through
// IsDialogMessageA. RecordingProc notes each message in seen before behaviour may answer it, and
// the tests then compare seen, or the pairs Commands() draws from it, with what they expect. Both
// are shared by the whole file, so SetUp resets them and a test clears seen just before the step
// it measures.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the dialog procedure saw, and what a test wants it to do.
std::vector<Seen> seen;
// Empty means the plain answers of RecordingProc. A test that wants to answer WM_INITDIALOG has to
// set this before Create, because that message arrives during the call.
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> behaviour;

// The message is recorded before behaviour runs, so messages that behaviour causes land after it
// in seen, and a behaviour that destroys the dialog still leaves its trace. TRUE for WM_INITDIALOG
// lets the dialog manager set the default focus; FALSE elsewhere leaves the message to the default
// handling.
INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({message, wParam, lParam});
    if (behaviour) return behaviour(dialog, message, wParam, lParam);
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Splits wParam into control number (low word) and notification code (high word), in order of
// arrival. The control's handle in lParam is dropped, so a test that needs it has to look in seen.
std::vector<std::pair<int, int>> Commands() {
    std::vector<std::pair<int, int>> commands;
    for (const Seen& s : seen) {
        if (s.message == WM_COMMAND) commands.emplace_back(LOWORD(s.wParam), HIWORD(s.wParam));
    }
    return commands;
}

class PortableDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The headless driver has to be chosen before the first window is made.
        portable::UseHeadlessVideo();
        dialog_owner::RegisterOwnerClass("DialogTestOwner");
        owner = dialog_owner::MakeOwner("DialogTestOwner", 100, 100, 320, 240);
        ASSERT_NE(owner, nullptr);
        seen.clear();
        behaviour = nullptr;
    }

    // The test's behaviour is dropped first so that it does not answer the messages of the
    // teardown. Destroying the owner takes the dialog with it; the owner itself may already be
    // gone, hence the IsWindow check. The last Pump keeps left-over messages from reaching the
    // next test.
    void TearDown() override {
        behaviour = nullptr;
        if (IsWindow(owner)) DestroyWindow(owner);
        Pump();
    }

    // The 77 comes back as lParam of WM_INITDIALOG. EXPECT_NE is used because the ASSERT macros
    // only work in functions that return void. The caller has to store the result in dialog, which
    // Pump and Click read.
    HWND Create() {
        HWND made =
            CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_CONTROLS), owner, RecordingProc, 77);
        EXPECT_NE(made, nullptr);
        return made;
    }

    // The main loop's handling of every waiting message, dialog first.
    void Pump() {
        MSG msg;
        // The guard ends the loop after 1000 messages, so a message that keeps posting another
        // fails a test instead of hanging it.
        for (int guard = 0; guard < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
            if (msg.message == WM_QUIT) continue;
            // A message the dialog manager has taken must not be dispatched as well, or the
            // control would get it twice. Without a dialog everything is dispatched directly.
            if (!dialog || !IsDialogMessageA(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }

    void Key(HWND target, int vk) {
        // Posted rather than sent: only messages taken from the queue pass through
        // IsDialogMessageA, where Tab and Escape are handled.
        PostMessageA(target, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
        PostMessageA(target, WM_KEYUP, static_cast<WPARAM>(vk), static_cast<LPARAM>(0xC0000001u));
        Pump();
    }

    // A left click at a point of the dialog's client area, as SDL reports it.
    void Click(int x, int y) {
        SDL_Window* window = portable::SdlWindowOf(dialog);
        ASSERT_NE(window, nullptr);
        // Press and release are both queued before Pump runs, so they are handled in one drain, as
        // with a quick click.
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event event{};
            event.type = type;
            event.button.windowID = SDL_GetWindowID(window);
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = x;
            event.button.y = y;
            SDL_PushEvent(&event);
        }
        Pump();
    }

    // The window manager gives a window the keyboard focus.
    void Activate(HWND window) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        // Only the gain is pushed. That the window which had the focus loses it is left to the
        // platform layer, and the focus test relies on that.
        event.window.windowID = SDL_GetWindowID(portable::SdlWindowOf(window));
        event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&event);
        Pump();
    }

    // Finds the item in the template and turns its dialog units into pixels with the layout's own
    // ControlRect, so the tests hold no pixel positions of their own. The first item with the
    // number wins, which matters for a number used more than once, such as IDC_STATIC.
    portable::PixelRect RectOf(int id) {
        const DialogTemplate* dialogTemplate = FindDialogTemplate(IDD_CONTROLS);
        for (int i = 0; i < dialogTemplate->itemCount; ++i) {
            const DialogItem& item = dialogTemplate->items[i];
            if (item.id != id) continue;
            portable::DialogControl control;
            control.x = item.x;
            control.y = item.y;
            control.cx = item.cx;
            control.cy = item.cy;
            // Lists are laid out by a kind of their own; a list added to the template has to be
            // named here too if a test wants its rectangle.
            control.kind = id == IDC_RESOLUTION || id == IDC_COLOR_SCHEME
                               ? portable::ControlKind::ComboBox
                               : portable::ControlKind::Other;
            return portable::ControlRect(control);
        }
        // The test is marked as failed but runs on with an empty rectangle.
        ADD_FAILURE() << "no item " << id;
        return {};
    }

    HWND owner = nullptr;
    HWND dialog = nullptr;
};

TEST_F(PortableDialog, InitDialogComesFirstAndItsOwnNotificationsReachTheProcedure) {
    // This runs inside Create. SetDlgItemInt notifies the procedure while WM_INITDIALOG is still
    // being handled, which gives the order WM_INITDIALOG, EN_UPDATE, EN_CHANGE in seen. Setting
    // the check box by message adds no WM_COMMAND before them.
    behaviour = [](HWND d, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            SendDlgItemMessageA(d, IDC_GRAVITY, BM_SETCHECK, 1, 0);
            SetDlgItemInt(d, IDC_PARTICLES, 3000, FALSE);
            return TRUE;
        }
        return FALSE;
    };
    dialog = Create();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].message, WM_INITDIALOG);
    EXPECT_EQ(seen[0].lParam, 77);
    EXPECT_EQ(reinterpret_cast<HWND>(seen[0].wParam), GetDlgItem(dialog, IDC_RESOLUTION))
        << "the first tab stop";
    // Stops the test before seen[1] and seen[2] are read from a list that is too short.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[1].message, WM_COMMAND);
    EXPECT_EQ(seen[1].wParam, static_cast<WPARAM>(MAKELONG(IDC_PARTICLES, EN_UPDATE)));
    EXPECT_EQ(reinterpret_cast<HWND>(seen[1].lParam), GetDlgItem(dialog, IDC_PARTICLES));
    EXPECT_EQ(seen[2].wParam, static_cast<WPARAM>(MAKELONG(IDC_PARTICLES, EN_CHANGE)));
    EXPECT_EQ(GetDlgItemInt(dialog, IDC_PARTICLES, nullptr, FALSE), 3000u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_GRAVITY), 1u);
    // Shown and given the default focus: the first tab stop, which says so.
    EXPECT_TRUE(GetWindowLongA(dialog, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_RESOLUTION));
    const auto commands = Commands();
    // The focus is given after WM_INITDIALOG returns TRUE, so its notification is looked for at
    // the end and not at a fixed index.
    EXPECT_EQ(commands.back(), std::make_pair(IDC_RESOLUTION, int(CBN_SETFOCUS)));
}

TEST_F(PortableDialog, MissingTemplatesAndItemsFailQuietly) {
    EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCEA(999), owner, RecordingProc, 0), nullptr);
    EXPECT_EQ(CreateDialogParamA(nullptr, "CONTROLS", owner, RecordingProc, 0), nullptr);
    // A creation that fails must not have called the procedure at all.
    EXPECT_TRUE(seen.empty());
    dialog = Create();
    EXPECT_EQ(GetDlgItem(dialog, 9999), nullptr);
    EXPECT_EQ(GetDlgItem(owner, IDC_GRAVITY), nullptr) << "not a dialog";
    // Starts as TRUE so that the FALSE below proves the call wrote it.
    BOOL translated = TRUE;
    EXPECT_EQ(GetDlgItemInt(dialog, 9999, &translated, FALSE), 0u);
    EXPECT_EQ(translated, FALSE);
    EXPECT_EQ(SendDlgItemMessageA(dialog, 9999, BM_GETCHECK, 0, 0), 0);
    EXPECT_FALSE(SetDlgItemInt(dialog, 9999, 1, FALSE));
}

TEST_F(PortableDialog, ItemCallsReachTheControls) {
    dialog = Create();
    const char* names[] = {"Fiery Orange", "Skyish Teal", "Barney Purple"};
    // CB_ADDSTRING returns the index of the new row. "Barney Purple" must come back as 2; a sorted
    // list would have put it at 0.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_COLOR_SCHEME, CB_ADDSTRING, 0,
                                      reinterpret_cast<LPARAM>(names[i])),
                  i);
    }
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_COLOR_SCHEME, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_COLOR_SCHEME, CB_GETCURSEL, 0, 0), 2);
    char text[32];
    // The count leaves out the terminating zero: "Barney Purple" has 13 characters.
    EXPECT_EQ(GetDlgItemTextA(dialog, IDC_COLOR_SCHEME, text, sizeof text), 13u);
    EXPECT_STREQ(text, "Barney Purple");
    EXPECT_TRUE(CheckDlgButton(dialog, IDC_PERLIN_FIRE, BST_CHECKED));
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDC_PERLIN_FIRE), BM_GETCHECK, 0, 0), 1);
    // This is 2 to the power of 32, one more than a UINT can hold. The call gives 0 with
    // translated FALSE, as it does for the empty field below; the flag is what tells these from a
    // real 0.
    SetDlgItemTextA(dialog, IDC_PARTICLES, "4294967296");
    BOOL translated = TRUE;
    EXPECT_EQ(GetDlgItemInt(dialog, IDC_PARTICLES, &translated, FALSE), 0u);
    EXPECT_EQ(translated, FALSE);
    SetDlgItemTextA(dialog, IDC_PARTICLES, "");
    EXPECT_EQ(GetDlgItemInt(dialog, IDC_PARTICLES, &translated, FALSE), 0u);
    EXPECT_EQ(translated, FALSE);
}

TEST_F(PortableDialog, TabMovesTheFocusAndEscapeSendsCancelNotAKey) {
    dialog = Create();
    Pump();
    ASSERT_EQ(GetFocus(), GetDlgItem(dialog, IDC_RESOLUTION));
    Key(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_FULLSCREEN));
    // The key message does not say whether Shift is down, so the state is set in SDL. It has to be
    // cleared afterwards, or later keys would count as shifted too.
    SDL_SetModState(KMOD_LSHIFT);
    Key(GetFocus(), VK_TAB);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_RESOLUTION));

    seen.clear();
    Key(GetFocus(), VK_ESCAPE);
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0], std::make_pair(IDCANCEL, int(BN_CLICKED)));
    // A command sent by a button would carry the button's handle here.
    EXPECT_EQ(seen[0].lParam, 0) << "there is no Cancel button";
    for (const Seen& s : seen)
        EXPECT_NE(s.message, WM_KEYDOWN) << "the dialog manager keeps Escape";
    EXPECT_TRUE(IsWindow(dialog)) << "a modeless dialog stays";
    // A message for a window outside the dialog must be refused, even a Tab, so that the main loop
    // dispatches it to the owner.
    MSG other{};
    other.hwnd = owner;
    other.message = WM_KEYDOWN;
    other.wParam = VK_TAB;
    EXPECT_FALSE(IsDialogMessageA(dialog, &other));
}

TEST_F(PortableDialog, TypedKeysBecomeDigitsInTheField) {
    dialog = Create();
    Pump();
    SetFocus(GetDlgItem(dialog, IDC_PARTICLES));
    seen.clear();
    // The field takes the digits and ignores 'A' and the space: 2, 5, 0 makes 250 and three
    // EN_CHANGE, not five. Backspace then leaves 25.
    for (int vk : {int('2'), int('A'), int('5'), VK_SPACE, int('0')})
        Key(GetDlgItem(dialog, IDC_PARTICLES), vk);
    EXPECT_EQ(GetDlgItemInt(dialog, IDC_PARTICLES, nullptr, FALSE), 250u);
    int changes = 0;
    for (const auto& command : Commands())
        changes += command == std::make_pair(IDC_PARTICLES, int(EN_CHANGE));
    EXPECT_EQ(changes, 3);
    Key(GetDlgItem(dialog, IDC_PARTICLES), VK_BACK);
    EXPECT_EQ(GetDlgItemInt(dialog, IDC_PARTICLES, nullptr, FALSE), 25u);
}

TEST_F(PortableDialog, FocusLeavingTheDialogKillsTheFieldsFocusAndComesBack) {
    dialog = Create();
    Pump();
    SetFocus(GetDlgItem(dialog, IDC_PARTICLES));
    // Clears the notifications of the SetFocus above, since the comparisons below are with the
    // whole list of commands. A dialog that went back to its first tab stop would fail the second
    // one.
    seen.clear();
    Activate(owner);  // the user clicks the main window
    EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{IDC_PARTICLES, EN_KILLFOCUS}}));
    EXPECT_EQ(GetFocus(), owner);
    seen.clear();
    Activate(dialog);  // and back: the dialog hands the focus to the control it had
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_PARTICLES));
    EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{IDC_PARTICLES, EN_SETFOCUS}}));
}

TEST_F(PortableDialog, MouseClicksToggleBoxesAndPickFromLists) {
    dialog = Create();
    for (const char* label : {"a", "b", "c"}) {
        SendDlgItemMessageA(dialog, IDC_RESOLUTION, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(label));
    }
    // Row 0 is chosen first, so that the 2 found later can only come from the click.
    SendDlgItemMessageA(dialog, IDC_RESOLUTION, CB_SETCURSEL, 0, 0);
    Pump();
    seen.clear();
    const portable::PixelRect box = RectOf(IDC_GRAVITY);
    // Five pixels in from the left and halfway down lies on the square of the check box.
    Click(box.x + 5, box.y + box.height / 2);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_GRAVITY), 1u);
    // The list had the focus; the box takes it when pressed and clicks when let go.
    ASSERT_EQ(Commands(), (std::vector<std::pair<int, int>>{{IDC_RESOLUTION, CBN_KILLFOCUS},
                                                            {IDC_GRAVITY, BN_CLICKED}}));
    // Commands() has no handles, so the sender of the click is checked in seen itself.
    for (const Seen& s : seen) {
        if (s.message == WM_COMMAND && LOWORD(s.wParam) == IDC_GRAVITY) {
            EXPECT_EQ(reinterpret_cast<HWND>(s.lParam), GetDlgItem(dialog, IDC_GRAVITY));
        }
    }
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_GRAVITY));

    const portable::PixelRect face = RectOf(IDC_RESOLUTION);
    Click(face.x + 10, face.y + 5);
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_RESOLUTION, CB_GETDROPPEDSTATE, 0, 0), 1);
    seen.clear();
    // The third row of the open list, below the face.
    Click(face.x + 10, face.y + face.height + 1 + 2 * portable::LIST_ROW_HEIGHT + 5);
    // The click went one pixel past the face, two rows down and five pixels into the row, which is
    // index 2. It both picks the row and closes the list.
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_RESOLUTION, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_RESOLUTION, CB_GETCURSEL, 0, 0), 2);
    const auto commands = Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), std::make_pair(IDC_RESOLUTION, int(CBN_CLOSEUP)));

    // A click on a static text does nothing.
    seen.clear();
    Click(RectOf(IDC_STATIC).x + 2,
          RectOf(IDC_STATIC).y + 2);  // the first IDC_STATIC is a group box
    EXPECT_TRUE(Commands().empty());
}

TEST_F(PortableDialog, CloseBoxSendsCloseToTheProcedure) {
    dialog = Create();
    Pump();
    seen.clear();
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(portable::SdlWindowOf(dialog));
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
    Pump();
    bool closed = false;
    // Other messages may come with the close, so the whole record is searched.
    for (const Seen& s : seen) closed |= s.message == WM_CLOSE;
    EXPECT_TRUE(closed);
    EXPECT_TRUE(IsWindow(dialog)) << "closing is the procedure's business";
    // Left to the default handling, WM_CLOSE means Cancel.
    seen.clear();
    // RecordingProc returns FALSE for this, which hands it to the default handling. Pump follows
    // so that the command is seen whether it is sent or posted.
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{IDCANCEL, BN_CLICKED}}));
}

TEST_F(PortableDialog, HidingHidesTheWindowAndTheOwnerTakesItAlong) {
    dialog = Create();
    SDL_Window* window = portable::SdlWindowOf(dialog);
    ShowWindow(dialog, SW_HIDE);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
    ShowWindow(dialog, SW_SHOWNORMAL);
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
    seen.clear();
    // The dialog is owned, so it has to go within this call, and its procedure still has to get
    // WM_DESTROY.
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(dialog));
    bool destroyed = false;
    for (const Seen& s : seen) destroyed |= s.message == WM_DESTROY;
    EXPECT_TRUE(destroyed);
    // The handle is dead; with nullptr here the Pump in TearDown does not hand it to
    // IsDialogMessageA.
    dialog = nullptr;
}

TEST_F(PortableDialog, ProcedureMayDestroyTheDialogFromANotification) {
    // The dialog and the box go away while the box is still in the middle of handling the button's
    // release, so the code that sent the notification must not touch either of them afterwards.
    behaviour = [](HWND d, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == IDC_GRAVITY) DestroyWindow(d);
        return message == WM_INITDIALOG;
    };
    dialog = Create();
    // Posted straight to the control, so the point is relative to the box and not to the dialog as
    // in Click.
    PostMessageA(GetDlgItem(dialog, IDC_GRAVITY), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageA(GetDlgItem(dialog, IDC_GRAVITY), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    Pump();
    EXPECT_FALSE(IsWindow(dialog));
    dialog = nullptr;
}

TEST_F(PortableDialog, DrawnInTheClassicLook) {
    dialog = Create();
    CheckDlgButton(dialog, IDC_GRAVITY, BST_CHECKED);
    CheckDlgButton(dialog, IDC_FOLLOW_LEADER, BST_UNCHECKED);
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(portable::ReadDialogPixels(dialog, &pixels, &width, &height));
    EXPECT_EQ(width, 351) << "234 dialog units of 6/4 pixels";
    // 130 * 13 / 8 is 211.25, and the fraction is dropped.
    EXPECT_EQ(height, 211) << "130 dialog units of 13/8 pixels";
    // The pixels are stored row by row, top row first, without padding: (x, y) is at y * width +
    // x.
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
    EXPECT_EQ(at(2, height - 2), 0xC0C0C0u) << "the grey face";
    // Counts black pixels inside the square, which sits at the left of the item and is centred in
    // its height. Two pixels are left out on each side so that the dark edge does not count as
    // part of a tick.
    auto blackInBox = [&](int id) {
        const portable::PixelRect r = RectOf(id);
        const int top = r.y + (r.height - portable::CHECK_BOX_SIZE) / 2;
        int black = 0;
        for (int y = top + 2; y < top + portable::CHECK_BOX_SIZE - 2; ++y)
            for (int x = r.x + 2; x < r.x + portable::CHECK_BOX_SIZE - 2; ++x)
                black += at(x, y) == 0;
        return black;
    };
    EXPECT_GE(blackInBox(IDC_GRAVITY), 15) << "a tick";
    EXPECT_EQ(blackInBox(IDC_FOLLOW_LEADER), 0);
    const portable::PixelRect field = RectOf(IDC_PARTICLES);
    // Near the right edge and halfway down, inside the border and away from where text begins.
    EXPECT_EQ(at(field.x + field.width - 4, field.y + field.height / 2), 0xFFFFFFu)
        << "the field's white well";
    EXPECT_EQ(at(field.x, field.y), 0x808080u) << "its sunken edge";
    // The owner is a window but not a dialog, so there is nothing to read.
    EXPECT_FALSE(portable::ReadDialogPixels(owner, &pixels, &width, &height));
}

}  // namespace
