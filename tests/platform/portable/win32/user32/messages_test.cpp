// messages_test.cpp -- the message queue and SDL's events as window messages
#include <SDL.h>

#include <thread>

#include "platform/portable/host/sdl_host.h"
#include "platform/portable/api/sdl_test_hooks.h"
#include "tests/portable_test_support.h"

using namespace testing_support;

namespace {

// Feeds made-up SDL events and posted messages into the layer and checks what comes out as window
// messages. A test either takes messages one by one with Next, or lets DrainMessages dispatch them
// and then searches ReceivedMessages, the record of what the window procedure got. The window, its
// SDL id and an emptied record are set up afresh for each test; pushed events carry that id, which
// ties them to the window. Tests that look at one step at a time clear the record between steps.
class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = MakeTestWindow(320, 240);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        // Creating and showing the window may leave messages of their own. They are dispatched
        // first and the record cleared second, since dispatching adds to the record.
        DrainMessages();
        ReceivedMessages().clear();
        id = SDL_GetWindowID(portable::SdlWindowOf(window));
    }
    void TearDown() override {
        // The close test has already destroyed its window by now. The drain after it keeps
        // leftovers, such as an unread key or paint, from the next test.
        if (IsWindow(window)) DestroyWindow(window);
        DrainMessages();
    }

    void PushKey(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = id;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&event);
    }
    void PushWindowEvent(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = id;
        event.window.event = what;
        SDL_PushEvent(&event);
    }
    // The next message for the window, handled as the program's loop does.
    MSG Next() {
        MSG msg{};
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
        // With nothing queued the zeroed message is returned, and the caller's own comparisons
        // fail as well.
        EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        return msg;
    }

    HWND window = nullptr;
    Uint32 id = 0;
};

TEST_F(MessagesTest, PostedMessagesComeInOrderAndQuitEndsGetMessage) {
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PostMessageA(window, WM_USER + 1, 11, 12));
    ASSERT_TRUE(PostMessageA(window, WM_USER + 2, 21, 22));
    // Requested before either posted message is read, so the reads below show that quitting does
    // not overtake them.
    PostQuitMessage(7);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // nothing was removed
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.wParam, 11u);
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_EQ(CountOf(WM_USER + 1), 1);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER + 2);
    // The quit request comes after the posted messages; GetMessageA answers 0 with its code.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    // WM_QUIT is handed out once; after it the queue is empty again.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // Sending calls the procedure directly, so the count rises with no dispatch in between.
    EXPECT_EQ(SendMessageA(window, WM_USER + 3, 0, 0), 0);
    EXPECT_EQ(CountOf(WM_USER + 3), 1);
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(&id), WM_USER, 0, 0));  // not a window
}

TEST_F(MessagesTest, PaintIsDueUntilBeginPaint) {
    ASSERT_TRUE(InvalidateRect(window, nullptr, FALSE));
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    // PM_REMOVE does not use up a paint: WM_PAINT is produced for as long as part of the window is
    // invalid, so a second peek finds it again.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // not yet validated
    EXPECT_EQ(msg.message, WM_PAINT);
    DispatchMessageA(&msg);  // DefWindowProcA validates it
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    PAINTSTRUCT paint{};
    InvalidateRect(window, nullptr, FALSE);
    ASSERT_NE(BeginPaint(window, &paint), nullptr);
    // The null rectangle above invalidated the whole client area, so the paint rectangle reaches
    // the full width of 320.
    EXPECT_EQ(paint.rcPaint.right, 320);
    EXPECT_TRUE(EndPaint(window, &paint));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // An exposed window is due for painting again.
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
}

TEST_F(MessagesTest, KeysBecomeVirtualKeyMessages) {
    struct KeyCase {
        SDL_Keycode key;
        WPARAM virtualKey;
    };
    // Letters use their upper-case code as virtual key, whatever the case of the SDL key: SDLK_a
    // is 97, the expected wParam is 65.
    const KeyCase keys[] = {{SDLK_BACKSPACE, 8}, {SDLK_RETURN, 13}, {SDLK_ESCAPE, 27},
                            {SDLK_SPACE, 32},    {SDLK_F12, 123},   {SDLK_a, 'A'},
                            {SDLK_z, 'Z'},       {SDLK_0, '0'},     {SDLK_9, '9'},
                            {SDLK_TAB, 9},       {SDLK_LEFT, 0x25}, {SDLK_UP, 0x26},
                            {SDLK_RIGHT, 0x27},  {SDLK_DOWN, 0x28}};
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(SDL_GetKeyName(k.key));
        PushKey(SDL_KEYDOWN, k.key);
        PushKey(SDL_KEYDOWN, k.key, 1);  // auto-repeat: one more WM_KEYDOWN
        PushKey(SDL_KEYUP, k.key);
        // Declarators are initialised from left to right, so the three calls to Next run in the
        // order the events were pushed.
        MSG down = Next(), again = Next(), up = Next();
        EXPECT_EQ(down.message, WM_KEYDOWN);
        EXPECT_EQ(down.hwnd, window);
        EXPECT_EQ(down.wParam, k.virtualKey);
        // The low 16 bits of lParam hold the repeat count. An auto-repeat arrives as a message of
        // its own and is told apart by bit 30, the previous key state.
        EXPECT_EQ(down.lParam & 0xFFFF, 1);
        EXPECT_EQ((down.lParam >> 30) & 1, 0);  // first press
        EXPECT_EQ(again.message, WM_KEYDOWN);
        EXPECT_EQ(again.wParam, k.virtualKey);
        EXPECT_EQ((again.lParam >> 30) & 1, 1);  // held before
        EXPECT_EQ(up.message, WM_KEYUP);
        EXPECT_EQ(up.wParam, k.virtualKey);
    }
    // TranslateMessage gives letters their characters.
    PushKey(SDL_KEYDOWN, SDLK_q);
    MSG key = Next();
    EXPECT_TRUE(TranslateMessage(&key));
    // The character is a separate message that TranslateMessage queues. It keeps the lower case,
    // 113 for q, where the key message carries 81.
    MSG character = Next();
    EXPECT_EQ(character.message, WM_CHAR);
    EXPECT_EQ(character.wParam, static_cast<WPARAM>('q'));
}

TEST_F(MessagesTest, MouseMessagesCarryClientCoordinates) {
    struct MouseCase {
        Uint32 type;
        Uint8 button;
        UINT message;
    };
    const MouseCase cases[] = {{SDL_MOUSEMOTION, 0, WM_MOUSEMOVE},
                               {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, WM_LBUTTONDOWN},
                               {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, WM_LBUTTONUP},
                               {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, WM_RBUTTONDOWN},
                               {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, WM_RBUTTONUP}};
    // Grows after each case, the motion included, so the four button events use x 50, 100, 150 and
    // 200. With y 239, the last row of the 240, a swapped or shifted coordinate shows.
    int x = 0;
    for (const MouseCase& c : cases) {
        SDL_Event event{};
        event.type = c.type;
        if (c.type == SDL_MOUSEMOTION) {
            event.motion.windowID = id;
            event.motion.x = 300;
            event.motion.y = 7;
        } else {
            event.button.windowID = id;
            event.button.button = c.button;
            event.button.x = x;
            event.button.y = 239;
        }
        SDL_PushEvent(&event);
        MSG msg = Next();
        EXPECT_EQ(msg.message, c.message);
        EXPECT_EQ(msg.hwnd, window);
        // The low word of lParam is x and the high word y.
        EXPECT_EQ(LOWORD(msg.lParam), c.type == SDL_MOUSEMOTION ? 300 : x);
        EXPECT_EQ(HIWORD(msg.lParam), c.type == SDL_MOUSEMOTION ? 7 : 239);
        x += 50;
    }
}

TEST_F(MessagesTest, FocusMinimiseAndCloseReachTheProcedure) {
    // Minimised: WM_ACTIVATE says so in its high word; restored: active and not minimised.
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    DrainMessages();
    bool sawMinimised = false;
    for (const Received& r : ReceivedMessages())
        if (r.message == WM_ACTIVATE && HIWORD(r.wParam) != 0) sawMinimised = true;
    EXPECT_TRUE(sawMinimised);
    MSG msg{};
    // The window is made invalid on purpose, so the missing WM_PAINT is due to its being
    // minimised. The filter on WM_PAINT keeps other waiting messages from mattering.
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_FALSE(
        PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));  // no paint while minimised
    ReceivedMessages().clear();
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    DrainMessages();
    // Must be an ASSERT: with no WM_ACTIVATE recorded, last would stay null and be dereferenced
    // below.
    ASSERT_GE(CountOf(WM_ACTIVATE), 1);
    // Restoring may send more than one WM_ACTIVATE, and the final one tells the state the window
    // ends in. The pointer refers into the record, so it is used before the next clear.
    const Received* last = nullptr;
    for (const Received& r : ReceivedMessages())
        if (r.message == WM_ACTIVATE) last = &r;
    EXPECT_EQ(LOWORD(last->wParam), WA_ACTIVE);
    EXPECT_EQ(HIWORD(last->wParam), 0);

    // Losing the focus to another program deactivates the application.
    ReceivedMessages().clear();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    DrainMessages();
    bool appInactive = false;
    for (const Received& r : ReceivedMessages())
        if (r.message == WM_ACTIVATEAPP && r.wParam == FALSE) appInactive = true;
    EXPECT_TRUE(appInactive);
    ReceivedMessages().clear();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    DrainMessages();
    bool appActive = false;
    for (const Received& r : ReceivedMessages())
        if (r.message == WM_ACTIVATEAPP && r.wParam == TRUE) appActive = true;
    EXPECT_TRUE(appActive);

    // The close box: WM_CLOSE, whose default destroys the window.
    ReceivedMessages().clear();
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    DrainMessages();
    EXPECT_EQ(CountOf(WM_CLOSE), 1);
    EXPECT_EQ(CountOf(WM_DESTROY), 1);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(MessagesTest, WaitMessageReturnsWhenSomethingArrives) {
    std::thread poster([this] {
        // The delay gives the main thread time to be waiting already when the message is posted
        // from this one.
        SDL_Delay(50);
        PostMessageA(window, WM_USER + 9, 0, 0);
    });
    EXPECT_TRUE(WaitMessage());
    poster.join();
    MSG msg{};
    // WaitMessage only reports that something arrived and leaves it queued, so the message is
    // still here to be taken.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 9);
}

TEST_F(MessagesTest, EventHookSeesTheWindowsEventsFirst) {
    int seen = 0;
    // The hook answers true to swallow an event and false to let it go on to become a message.
    window->eventHook = [&seen](HWND, const portable::HostEvent& event) {
        if (event.sdl.type != SDL_KEYDOWN) return false;
        ++seen;
        return true;  // consumed: no WM_KEYDOWN
    };
    PushKey(SDL_KEYDOWN, SDLK_SPACE);
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    // The key was pushed first, so getting WM_PAINT here shows that it left no WM_KEYDOWN behind.
    MSG msg = Next();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(msg.message, WM_PAINT);
    // The hook refers to the local seen, and TearDown still destroys the window and drains
    // messages after seen is gone, so it is removed here.
    window->eventHook = nullptr;
}

}  // namespace
