// sdl_events.cpp -- SDL's events turned into window messages, routed by SDL window id
#include <SDL.h>

#include <algorithm>

#include "platform/portable/api/user32.h"
#include "platform/portable/host/sdl_host.h"
#include "platform/portable/host/x11_desktop.h"
#include "platform/portable/win32/dialog/dialog_internal.h"

// The layer's own names (its records and helpers) are in namespace portable.
using namespace portable;

namespace {

HWND WindowOfId(uint32_t id) {
    for (HWND window : Layer().windows)
        if (window->hostWindowId == id && !window->destroyed) return window;
    return nullptr;
}

// The virtual-key code of an SDL key, 0 for keys the program never sees.
int VirtualKey(const SDL_Keysym& key) {
    const SDL_Keycode code = key.sym;
    if (code >= SDLK_a && code <= SDLK_z) return 'A' + (code - SDLK_a);
    if (code >= SDLK_0 && code <= SDLK_9) return '0' + (code - SDLK_0);
    if (code >= SDLK_F1 && code <= SDLK_F12) return VK_F1 + (code - SDLK_F1);
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)  // non-Latin layouts
        return 'A' + (key.scancode - SDL_SCANCODE_A);
    switch (code) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
    }
}

bool IsExtendedKey(int key) {
    return (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_INSERT || key == VK_DELETE;
}

void PostKey(HWND window, const SDL_KeyboardEvent& event) {
    const int key = VirtualKey(event.keysym);
    if (key == 0) return;
    const bool down = event.type == SDL_KEYDOWN;
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    // lParam: repeat count 1, extended-key bit 24, context (Alt) bit 29, previous state
    // bit 30 (set on repeats and releases), transition bit 31 (set on releases).
    uint32_t bits = 1;
    if (IsExtendedKey(key)) bits |= 1u << 24;
    if (alt) bits |= 1u << 29;
    if (!down || event.repeat) bits |= 1u << 30;
    if (!down) bits |= 1u << 31;
    const bool system = alt || key == VK_F10 || key == VK_MENU;
    const UINT message =
        down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Keys go to the window with the focus when it belongs to this one.
    HWND target = window;
    for (HWND focus = Layer().focusWindow; focus; focus = focus->owner) {
        if (focus == window) {
            target = Layer().focusWindow;
            break;
        }
        if ((focus->style & WS_CHILD) == 0) break;
    }
    PostMessageA(target, message, static_cast<WPARAM>(key),
                 static_cast<LPARAM>(static_cast<LONG>(bits)));
}

// SDL's window pixels to client coordinates; in full-screen mode through the scaling of the
// mode's picture onto the display.
POINT ClientPoint(HWND window, int32_t x, int32_t y) {
    const PortableLayer& layer = Layer();
    const SDL_Rect& picture = SdlHost().fullScreenPicture;
    if (window->fullScreenDisplay && layer.mode.set && picture.w > 0 && picture.h > 0) {
        x = static_cast<int32_t>((static_cast<int64_t>(x - picture.x) * layer.mode.width) /
                                 picture.w);
        y = static_cast<int32_t>((static_cast<int64_t>(y - picture.y) * layer.mode.height) /
                                 picture.h);
    }
    return POINT{x, y};
}

WPARAM ButtonState() {
    const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    const SDL_Keymod mods = SDL_GetModState();
    WPARAM state = 0;
    if (buttons & SDL_BUTTON_LMASK) state |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) state |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) state |= MK_MBUTTON;
    if (mods & KMOD_SHIFT) state |= MK_SHIFT;
    if (mods & KMOD_CTRL) state |= MK_CONTROL;
    return state;
}

void PostMouse(HWND window, UINT message, int32_t x, int32_t y) {
    const POINT point = ClientPoint(window, x, y);
    PostMessageA(window, message, ButtonState(), MAKELPARAM(point.x, point.y));
}

// The window's client area lies at (x, y), or where the server says it lies now: SDL's move
// events can be answers to an earlier request that arrive after a later one. The record
// follows, the window hears of it, and what lies beside it takes its place again.
void TakePlaceFromServer(HWND window, int x, int y) {
    ClientPlaceNow(SdlOf(window), &x, &y);
    const RECT frame = FrameOf(window->style, window->exStyle);
    const LONG left = x - frame.left, top = y - frame.top;
    if (left == window->windowRect.left && top == window->windowRect.top) return;
    const LONG width = window->windowRect.right - window->windowRect.left;
    const LONG height = window->windowRect.bottom - window->windowRect.top;
    window->windowRect = RECT{left, top, left + width, top + height};
    SendMessageA(window, WM_MOVE, 0, MAKELPARAM(x, y));
    if (LiveWindow(window)) TellOwnedWindows(window);
}

}  // namespace

namespace portable {

void TakeSizeFromServer(HWND window, int32_t width, int32_t height) {
    if (window->fullScreenDisplay || window->minimized) return;
    if (width == window->clientWidth && height == window->clientHeight) return;
    // The user or the window manager resized it.
    const RECT frame = FrameOf(window->style, window->exStyle);
    window->clientWidth = width;
    window->clientHeight = height;
    window->windowRect.right = window->windowRect.left + frame.left + width + frame.right;
    window->windowRect.bottom = window->windowRect.top + frame.top + height + frame.bottom;
    window->needsPaint = true;
    SendMessageA(window, WM_SIZE, window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 MAKELPARAM(width, height));
    if (LiveWindow(window)) TellOwnedWindows(window);
}

void SettleWindowSizes() {
    // Long enough for any window manager at work to have answered a request; a manager that
    // gives the window another size (a tiling one) has by then said so in the window itself.
    constexpr uint32_t ANSWER_MS = 500;
    const uint32_t now = SDL_GetTicks();
    const std::vector<HWND> windows = Layer().windows;
    for (HWND window : windows) {
        if (!LiveWindow(window) || !window->sizeCheckDue || window->destroyed || !SdlOf(window) ||
            window->adopted)
            continue;
        if (now - window->sizeAskedAt < ANSWER_MS) continue;
        window->sizeCheckDue = false;
        int width = 0, height = 0;
        if (window->fullScreenDisplay || !WindowManagerPresent(SdlOf(window)) ||
            !ClientSizeNow(SdlOf(window), &width, &height))
            continue;
        if (width == window->clientWidth && height == window->clientHeight) continue;
        // SDL keeps the size it asked for: its surface takes the size the window has.
        SDL_SetWindowSize(SdlOf(window), width, height);
        TakeSizeFromServer(window, width, height);
    }
}
}  // namespace portable

namespace {

void HandleWindowEvent(HWND window, const SDL_WindowEvent& event) {
    PortableLayer& layer = Layer();
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (window->fullScreenDisplay) {
            if (SurfaceObject* primary = LivePrimary()) PresentPrimary(primary);
        }
        window->needsPaint = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: TakeSizeFromServer(window, event.data1, event.data2); break;
    case SDL_WINDOWEVENT_MOVED:
        if (!window->fullScreenDisplay) TakePlaceFromServer(window, event.data1, event.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (!window->minimized) {
            window->minimized = true;
            window->style |= WS_MINIMIZE;
            DeactivateWindow(window);
            if (LiveWindow(window)) SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        window->maximized = true;
        window->style |= WS_MAXIMIZE;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (window->minimized || window->maximized) {
            const bool wasMinimized = window->minimized;
            window->minimized = false;
            window->maximized = false;
            window->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            window->needsPaint = true;
            SendMessageA(window, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(window->clientWidth, window->clientHeight));
            // A window restored from the task bar is the active one again.
            if (wasMinimized && LiveWindow(window)) {
                if (layer.activeWindow == window) layer.activeWindow = nullptr;
                ActivateWindow(window, WA_ACTIVE);
            }
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: ActivateWindow(window, WA_ACTIVE); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (layer.exclusiveWindow == window)
            LoseAllSurfaces();  // as an exclusive program switched away from
        DeactivateWindow(window);
        break;
    default: break;
    }
}

// The window manager framed a window of ours, or framed it anew: what lies beside it (or the
// window itself, when it lies beside its owner) takes its place again, frame to frame.
void FollowFrameChange(const SDL_Event& event) {
    const unsigned long changed = FrameChangedIn(event.syswm.msg);
    if (!changed) return;
    const std::vector<HWND> windows = Layer().windows;
    for (HWND window : windows) {
        if (!LiveWindow(window) || window->destroyed || !IsX11Window(SdlOf(window), changed))
            continue;
        // A new frame can put the window elsewhere than asked, without a move event yet.
        if (!window->fullScreenDisplay) {
            const RECT frame = FrameOf(window->style, window->exStyle);
            TakePlaceFromServer(window, window->windowRect.left + frame.left,
                                window->windowRect.top + frame.top);
        }
        if (!LiveWindow(window)) continue;
        TellOwnedWindows(window);
        if (LiveWindow(window) && window->ownerChangedHook && (window->style & WS_VISIBLE))
            window->ownerChangedHook(window);
    }
}

// A window manager that offers the focus (ICCCM's WM_TAKE_FOCUS, on a click or a switch of
// windows) leaves it to the program to take it, in the window of its choice, as a Windows
// window takes the activation a click gives it. The offer is answered with its own time, so
// that an offer which waited in the queue loses to a focus set after it. An offer stamped
// before the program's last request for the keys was made before it (the manager focusing a
// window just shown, say): the keys stay with the window the program asked them for, as
// Windows leaves them with the window of the last SetFocus. A click after it comes later.
void TakeFocusOffered(const SDL_Event& event) {
    unsigned long time = 0;
    const unsigned long offered = FocusOfferedIn(event.syswm.msg, &time);
    if (!offered) return;
    const PortableLayer& layer = Layer();
    for (HWND window : layer.windows) {
        if (!LiveWindow(window) || window->destroyed || !IsX11Window(SdlOf(window), offered))
            continue;
        HWND taker = window;
        const HWND chosen = layer.keysChosen;
        if (LiveWindow(chosen) && !chosen->destroyed && time != 0 &&
            ServerTimeBefore(time, layer.keysChosenTime))
            taker = chosen;
        if ((taker->style & WS_VISIBLE) && !taker->minimized) TakeOfferedFocus(SdlOf(taker), time);
        return;
    }
}

void HandleEvent(const SDL_Event& event) {
    uint32_t id = 0;
    switch (event.type) {
    case SDL_WINDOWEVENT: id = event.window.windowID; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: id = event.key.windowID; break;
    case SDL_TEXTINPUT: id = event.text.windowID; break;
    case SDL_TEXTEDITING: id = event.edit.windowID; break;
    case SDL_MOUSEMOTION: id = event.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: id = event.button.windowID; break;
    case SDL_MOUSEWHEEL: id = event.wheel.windowID; break;
    case SDL_SYSWMEVENT:
        NoteUserTime(event.syswm.msg);
        TakeFocusOffered(event);
        FollowFrameChange(event);
        return;
    default: return;  // quit requests, wake-ups and devices mean nothing to a window
    }
    HWND window = WindowOfId(id);
    if (!window) return;
    // A press in a window that has not the keyboard gives it the keyboard, as a window
    // manager that focuses on click does; without one nothing else would. A window manager
    // decides that itself (and offers the focus, see TakeFocusOffered).
    if (event.type == SDL_MOUSEBUTTONDOWN && ServerKeyboardFocus() != window &&
        !WindowManagerPresent(SdlOf(window)))
        GiveServerKeyboardFocus(window);
    if (window->eventHook && window->eventHook(window, HostEvent{event})) return;
    if (!LiveWindow(window)) return;
    switch (event.type) {
    case SDL_WINDOWEVENT: HandleWindowEvent(window, event.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: PostKey(window, event.key); break;
    case SDL_MOUSEMOTION: PostMouse(window, WM_MOUSEMOVE, event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        UINT message = 0;
        if (event.button.button == SDL_BUTTON_LEFT) message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (event.button.button == SDL_BUTTON_RIGHT) message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        if (event.button.button == SDL_BUTTON_MIDDLE)
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        if (message) PostMouse(window, message, event.button.x, event.button.y);
        break;
    }
    default: break;
    }
}

}  // namespace

namespace portable {

void PumpEvents(bool wait) {
    PortableLayer& layer = Layer();
    if (!layer.videoReady) return;
    AskPendingActivation();
    SDL_Event event;
    if (wait && SDL_WaitEvent(&event)) HandleEvent(event);
    while (SDL_PollEvent(&event)) HandleEvent(event);
    UpdateAppActivation();
    FollowServerKeyboardFocus();
    SettleFullScreenState();
    SettleWindowSizes();
    FollowAdoptedWindows();
    FreeDestroyedWindows();
    ReportLostWindows();
}

}  // namespace portable

namespace portable {

bool DialogEventHook(HWND dialog, const HostEvent& hostEvent) {
    const SDL_Event& event = hostEvent.sdl;
    DialogInputKind kind = DialogInputKind::OTHER;
    int32_t x = 0, y = 0;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        kind = DialogInputKind::MOVE;
        x = event.motion.x;
        y = event.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) {
            kind = DialogInputKind::SWALLOWED;
            break;
        }
        kind = event.type == SDL_MOUSEBUTTONDOWN ? DialogInputKind::LEFT_DOWN
                                                 : DialogInputKind::LEFT_UP;
        x = event.button.x;
        y = event.button.y;
        break;
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING: kind = DialogInputKind::SWALLOWED; break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            event.window.event == SDL_WINDOWEVENT_LEAVE)
            kind = DialogInputKind::POINTER_GONE;
        break;
    default: break;
    }
    return DialogInput(dialog, kind, x, y);
}

}  // namespace portable
