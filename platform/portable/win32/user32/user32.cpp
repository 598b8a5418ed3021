// user32.cpp -- window classes, window records, styles, placement, activation, cursor and icons
#include "platform/portable/api/user32.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/portable/host/icon_image.h"
#include "platform/portable/win32/layer.h"
#include "platform/portable/host/x11_desktop.h"
#include "platform/portable/host/x11_hand_over.h"

// The layer's own names (its records and helpers) are in namespace portable.
using namespace portable;

// An icon or cursor handle names its resource; a window shows its class's icon from the
// program's icon resources (system icons and cursors draw as the desktop's own).
struct HICON__ {
    int32_t id;
};

namespace {

std::string Lowered(const char* text) {
    std::string lowered(text ? text : "");
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

const PortableLayer::WindowClass* FindClass(LPCSTR name) {
    for (const PortableLayer::WindowClass& windowClass : Layer().classes) {
        if (IS_INTRESOURCE(name) ? windowClass.atom == RESOURCE_NUMBER(name) : windowClass.name == Lowered(name))
            return &windowClass;
    }
    return nullptr;
}

bool IsTopLevel(HWND window) { return (window->style & WS_CHILD) == 0; }

HWND TopLevelOf(HWND window) {
    while (window && !IsTopLevel(window) && window->owner) window = window->owner;
    return window;
}

// Client rectangle origin on the screen.
POINT ClientOrigin(HWND window) {
    const RECT frame = FrameOf(window->style, window->exStyle);
    return POINT{window->windowRect.left + frame.left, window->windowRect.top + frame.top};
}

void ComputeClient(HWND window) {
    const RECT frame = FrameOf(window->style, window->exStyle);
    const LONG width = window->windowRect.right - window->windowRect.left - frame.left - frame.right;
    const LONG height = window->windowRect.bottom - window->windowRect.top - frame.top - frame.bottom;
    window->clientWidth = std::max<LONG>(width, 0);
    window->clientHeight = std::max<LONG>(height, 0);
}

// Gives SDL the window's geometry, unless the window shows a full-screen display mode.
void ApplyGeometry(HWND window) {
    if (!window->sdlWindow || window->fullScreenDisplay) return;
    const POINT origin = ClientOrigin(window);
    SDL_SetWindowPosition(window->sdlWindow, origin.x, origin.y);
    SDL_SetWindowSize(window->sdlWindow, std::max(window->clientWidth, 1), std::max(window->clientHeight, 1));
    window->sizeCheckDue = true;
    window->sizeAskedAt = SDL_GetTicks();
}

void ApplyStyle(HWND window) {
    if (!window->sdlWindow) return;
    const bool decorated = (window->style & WS_POPUP) == 0 || (window->style & WS_CAPTION) != 0;
    SDL_SetWindowBordered(window->sdlWindow, decorated ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window->sdlWindow, (window->style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(window->sdlWindow, (window->exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
}

void SendSizeAndMove(HWND window, bool sized, bool moved) {
    if (moved) {
        const POINT origin = ClientOrigin(window);
        CallProcedure(window, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    if (sized && LiveWindow(window)) {
        const WPARAM kind = window->minimized ? SIZE_MINIMIZED : window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        CallProcedure(window, WM_SIZE, kind, MAKELPARAM(window->clientWidth, window->clientHeight));
    }
}

}  // namespace

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpfnWndProc) return 0;
    if (!windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName)) return 0;
    if (windowClass->lpszClassName[0] == '\0' || FindClass(windowClass->lpszClassName)) return 0;
    PortableLayer& layer = Layer();
    PortableLayer::WindowClass entry{*windowClass, Lowered(windowClass->lpszClassName), layer.nextAtom++};
    entry.record.lpszClassName = nullptr;  // the caller's text need not outlive the call
    entry.record.lpszMenuName = nullptr;
    layer.classes.push_back(entry);
    return entry.atom;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    (void)param;
    const PortableLayer::WindowClass* windowClass = FindClass(className);
    if (!windowClass) return nullptr;
    if (parent && !LiveWindow(parent)) return nullptr;
    if (!StartVideo()) return nullptr;
    PortableLayer& layer = Layer();

    HWND window = new HWND__;
    window->className = windowClass->name;
    window->title = windowName ? windowName : "";
    window->procedure = windowClass->record.lpfnWndProc;
    window->instance = instance;
    window->icon = windowClass->record.hIcon;
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->owner = parent;
    window->id = (style & WS_CHILD) ? static_cast<LONG>(reinterpret_cast<ULONG_PTR>(menu)) : 0;
    window->windowRect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    window->queue = ThreadQueue();
    ComputeClient(window);

    if ((style & WS_CHILD) == 0 && layer.failingWindowCreations > 0) {
        --layer.failingWindowCreations;
        delete window;
        return nullptr;
    }
    if ((style & WS_CHILD) == 0) {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
        if ((style & WS_POPUP) && (style & WS_CAPTION) == 0) flags |= SDL_WINDOW_BORDERLESS;
        const POINT origin = ClientOrigin(window);
        // An owned top-level window is a dialog to a window manager (EWMH's window type), kept
        // above its owner and placed by the manager's rules for dialogs.
        SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, parent ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
        window->sdlWindow = SDL_CreateWindow(window->title.c_str(), origin.x, origin.y,
                                             std::max(window->clientWidth, 1), std::max(window->clientHeight, 1),
                                             flags);
        if (!window->sdlWindow) {
            delete window;
            return nullptr;
        }
        window->sdlWindowId = SDL_GetWindowID(window->sdlWindow);
        // Ids of system icons carry bit 16 (see LoadIconA); the program's own do not.
        if (window->icon && (window->icon->id & 0x10000) == 0) portable::ApplyWindowIcon(window->sdlWindow, window->icon->id);
        ApplyStyle(window);
    }
    layer.windows.push_back(window);

    if (CallProcedure(window, WM_NCCREATE, 0, 0) == 0 || CallProcedure(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if (!LiveWindow(window)) return nullptr;
    SendSizeAndMove(window, true, true);
    if (LiveWindow(window) && (style & WS_VISIBLE)) ShowWindow(window, SW_SHOWNORMAL);
    return LiveWindow(window);
}

BOOL WINAPI IsWindow(HWND window) { return LiveWindow(window) ? TRUE : FALSE; }

BOOL WINAPI DestroyWindow(HWND window) {
    if (!LiveWindow(window) || window->destroyed) return FALSE;
    PortableLayer& layer = Layer();
    window->destroyed = true;
    if (window->sdlWindow) SDL_HideWindow(window->sdlWindow);
    // Owned and child windows go first, as on Windows.
    std::vector<HWND> owned;
    for (HWND other : layer.windows)
        if (other->owner == window) owned.push_back(other);
    for (HWND other : owned) DestroyWindow(other);

    if (layer.focusWindow == window) layer.focusWindow = nullptr;
    if (layer.activeWindow == window) layer.activeWindow = nullptr;
    if (layer.exclusiveWindow == window) layer.exclusiveWindow = nullptr;
    if (layer.keyboardFocusAsked == window) layer.keyboardFocusAsked = nullptr;
    if (layer.keysChosen == window) layer.keysChosen = nullptr;
    if (layer.activationPending == window) layer.activationPending = nullptr;
    if (layer.pretendedKeyboardFocus == window) layer.pretendedKeyboardFocus = nullptr;
    CallProcedure(window, WM_DESTROY, 0, 0);
    CallProcedure(window, WM_NCDESTROY, 0, 0);

    layer.windows.erase(std::remove(layer.windows.begin(), layer.windows.end(), window), layer.windows.end());
    {
        std::lock_guard<std::mutex> guard(window->queue->lock);
        std::deque<MSG>& posted = window->queue->posted;
        posted.erase(std::remove_if(posted.begin(), posted.end(), [window](const MSG& m) { return m.hwnd == window; }),
                     posted.end());
    }
    if (window->sdlWindow) {
        ReleaseHandOver(window->sdlWindow);
        SDL_DestroyWindow(window->sdlWindow);
    }
    window->sdlWindow = nullptr;
    layer.graveyard.push_back(window);
    FreeDestroyedWindows();
    UpdateAppActivation();
    return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    if (!LiveWindow(window)) return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ACTIVATE:
        // An activated window that is not minimized takes the keyboard focus.
        if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) SetFocus(window);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_F4)) SendMessageA(window, WM_CLOSE, 0, 0);  // Alt+F4
        return 0;
    default:
        return 0;
    }
}

LONG WINAPI SetWindowLongA(HWND window, int index, LONG value) {
    if (!LiveWindow(window)) return 0;
    switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        DWORD& field = index == GWL_STYLE ? window->style : window->exStyle;
        const DWORD old = field;
        STYLESTRUCT change{old, static_cast<DWORD>(value)};
        CallProcedure(window, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
        if (!LiveWindow(window)) return 0;
        field = change.styleNew;
        ApplyStyle(window);
        CallProcedure(window, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
        // The frame follows the new style at the next move, as on Windows.
        return static_cast<LONG>(old);
    }
    case GWL_USERDATA: {
        const LONG old = window->userData;
        window->userData = value;
        return old;
    }
    case GWL_ID: {
        const LONG old = window->id;
        window->id = value;
        return old;
    }
    default:
        return 0;
    }
}

LONG WINAPI GetWindowLongA(HWND window, int index) {
    if (!LiveWindow(window)) return 0;
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(window->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(window->exStyle);
    case GWL_USERDATA:
        return window->userData;
    case GWL_ID:
        return window->id;
    default:
        return 0;
    }
}

BOOL WINAPI ShowWindow(HWND window, int command) {
    if (!LiveWindow(window)) return FALSE;
    const BOOL wasVisible = (window->style & WS_VISIBLE) ? TRUE : FALSE;
    if (command == SW_HIDE) {
        if (!wasVisible) return FALSE;
        CallProcedure(window, WM_SHOWWINDOW, FALSE, 0);
        if (!LiveWindow(window)) return wasVisible;
        window->style &= ~WS_VISIBLE;
        if (window->sdlWindow) SDL_HideWindow(window->sdlWindow);
        if (Layer().activeWindow == window) DeactivateWindow(window);
        return wasVisible;
    }
    if (!wasVisible) {
        CallProcedure(window, WM_SHOWWINDOW, TRUE, 0);
        if (!LiveWindow(window)) return FALSE;
        window->style |= WS_VISIBLE;
        // An owned window comes back beside its owner, wherever that went meanwhile.
        if (window->ownerChangedHook) window->ownerChangedHook(window);
        if (!LiveWindow(window)) return FALSE;
        if (window->sdlWindow) {
            // Without a window manager SDL gives a window it maps the keyboard focus; the
            // window that had it keeps it, as the user chose it.
            if (!Layer().headless && !Layer().pretendKeyboardFocus) SDL_PumpEvents();  // the focus as it is now
            HWND holder = ServerKeyboardFocus();
            SDL_ShowWindow(window->sdlWindow);
            if (holder && holder != window && LiveWindow(holder)) GiveServerKeyboardFocus(holder, true);
        }
        window->needsPaint = true;
    }
    const bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED;
    const bool maximize = command == SW_SHOWMAXIMIZED;
    const bool restore = !minimize && !maximize && (window->minimized || window->maximized);
    if (minimize && !window->minimized) {
        window->minimized = true;
        window->style |= WS_MINIMIZE;
        if (window->sdlWindow) SDL_MinimizeWindow(window->sdlWindow);
        DeactivateWindow(window);
        SendSizeAndMove(window, true, false);
        return wasVisible;
    }
    if (maximize && window->sdlWindow) SDL_MaximizeWindow(window->sdlWindow);
    if (restore) {
        window->minimized = false;
        window->maximized = false;
        window->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        if (window->sdlWindow) SDL_RestoreWindow(window->sdlWindow);
        SendSizeAndMove(window, true, false);
        if (!LiveWindow(window)) return wasVisible;
    }
    if (IsTopLevel(window)) {
        RaiseOnScreen(window);
        KeepOwnedAbove(window);
        // Shown again while on the screen (a change of display mode does so): the window is
        // made the active one, and the keys go with the activation from another window of
        // the program; another program that has them keeps them.
        const HWND holder = wasVisible ? ServerKeyboardFocus() : nullptr;
        if (holder && holder != window) GiveServerKeyboardFocus(window, true);
        ActivateWindow(window, WA_ACTIVE);
    }
    return wasVisible;
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    if (!LiveWindow(window)) return FALSE;
    const RECT old = window->windowRect;
    const int32_t oldWidth = window->clientWidth, oldHeight = window->clientHeight;
    window->windowRect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    ComputeClient(window);
    ApplyGeometry(window);
    const bool moved = old.left != window->windowRect.left || old.top != window->windowRect.top;
    const bool sized = oldWidth != window->clientWidth || oldHeight != window->clientHeight;
    if (repaint || sized) InvalidateRect(window, nullptr, TRUE);
    SendSizeAndMove(window, sized, moved);
    if ((moved || sized) && LiveWindow(window)) TellOwnedWindows(window);
    return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    (void)menu;  // no window here has a menu bar
    const RECT frame = FrameOf(style, exStyle);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
    if (!LiveWindow(window) || !rect) return FALSE;
    *rect = RECT{0, 0, window->clientWidth, window->clientHeight};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
    if (!LiveWindow(window) || !rect) return FALSE;
    *rect = window->windowRect;
    return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
    const PortableLayer& layer = Layer();
    int32_t width = 0, height = 0;
    if (layer.mode.set) {
        width = layer.mode.width;
        height = layer.mode.height;
    } else {
        DesktopSize(&width, &height);
    }
    switch (index) {
    case SM_CXSCREEN:
        return width;
    case SM_CYSCREEN:
        return height;
    default:
        return 0;
    }
}

HWND WINAPI GetFocus() { return Layer().focusWindow; }

HWND WINAPI SetFocus(HWND window) {
    PortableLayer& layer = Layer();
    const HWND previous = layer.focusWindow;
    if (!window) {
        layer.focusWindow = nullptr;
        if (previous) CallProcedure(previous, WM_KILLFOCUS, 0, 0);
        return previous;
    }
    if (!LiveWindow(window)) return nullptr;
    if (previous == window) return previous;
    const HWND top = TopLevelOf(window);
    // Under a window manager, a focus that activates another top-level window of the
    // program asks for the keys there, from the window of ours that has them. A focus set
    // while the window is already the active one (its own activation, which the server's
    // focus may have brought) asks for nothing: it would take the keys back from a window
    // the user has just clicked. Without a manager the keys follow the user's clicks and the
    // windows shown (ShowWindow), as before.
    const bool activates = top && layer.activeWindow != top;
    if (activates) {
        ActivateWindow(top, WA_ACTIVE);  // its DefWindowProc may have focused it already
        if (!LiveWindow(window)) return previous;
        const HWND holder = ServerKeyboardFocus();
        if (LiveWindow(top) && top->sdlWindow && holder && holder != top && WindowManagerPresent(top->sdlWindow))
            GiveServerKeyboardFocus(top, true);
        if (layer.focusWindow == window) return previous;
    }
    const HWND before = layer.focusWindow;
    layer.focusWindow = window;
    if (before) CallProcedure(before, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (LiveWindow(window)) CallProcedure(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(before), 0);
    if (window->sdlWindow) {
        RaiseOnScreen(window);
        KeepOwnedAbove(window);
    }
    return previous;
}

namespace portable {

RECT OwnFrame(HWND window) {
    RECT frame{};
    if (LiveWindow(window) && window->sdlWindow && FrameExtents(window->sdlWindow, &frame)) return frame;
    return LiveWindow(window) ? FrameOf(window->style, window->exStyle) : frame;
}

RECT ScreenFrame(HWND window) {
    if (!LiveWindow(window)) return RECT{};
    // Where the server has the window now: a window manager may have put it elsewhere than
    // asked without saying so (weston's does, for a window it maps).
    POINT origin = ClientOrigin(window);
    int x = 0, y = 0;
    if (window->sdlWindow && !window->fullScreenDisplay && ClientPlaceNow(window->sdlWindow, &x, &y)) origin = POINT{x, y};
    const RECT frame = OwnFrame(window);
    return RECT{origin.x - frame.left, origin.y - frame.top, origin.x + window->clientWidth + frame.right,
                origin.y + window->clientHeight + frame.bottom};
}

RECT WorkAreaNear(HWND window) {
    RECT area{};
    if (LiveWindow(window) && window->sdlWindow && WorkArea(window->sdlWindow, &area)) return area;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void ActivateWindow(HWND window, WORD how) {
    PortableLayer& layer = Layer();
    if (!LiveWindow(window) || window->destroyed) return;
    if (!layer.appActive) {
        layer.appActive = true;
        BroadcastMessage(WM_ACTIVATEAPP, TRUE, 0);
        if (!LiveWindow(window)) return;
    }
    if (layer.activeWindow == window) return;
    const HWND previous = layer.activeWindow;
    layer.activeWindow = window;
    if (previous && LiveWindow(previous))
        CallProcedure(previous, WM_ACTIVATE, MAKELONG(WA_INACTIVE, previous->minimized ? 1 : 0),
                      reinterpret_cast<LPARAM>(window));
    if (LiveWindow(window))
        CallProcedure(window, WM_ACTIVATE, static_cast<WPARAM>(MAKELONG(how, window->minimized ? 1 : 0)),
                      reinterpret_cast<LPARAM>(previous));
}

void DeactivateWindow(HWND window) {
    PortableLayer& layer = Layer();
    if (!LiveWindow(window)) return;
    if (layer.activeWindow == window) {
        layer.activeWindow = nullptr;
        CallProcedure(window, WM_ACTIVATE, static_cast<WPARAM>(MAKELONG(WA_INACTIVE, window->minimized ? 1 : 0)), 0);
    }
    if (layer.focusWindow && TopLevelOf(layer.focusWindow) == window) SetFocus(nullptr);
}

void UpdateAppActivation() {
    PortableLayer& layer = Layer();
    if (!layer.appActive || layer.activeWindow) return;
    // No window of ours is active: the application is, unless SDL says one has the focus.
    SDL_Window* focused = layer.videoReady ? SDL_GetKeyboardFocus() : nullptr;
    for (HWND window : layer.windows)
        if (focused && window->sdlWindow == focused && !window->destroyed) return;
    layer.appActive = false;
    BroadcastMessage(WM_ACTIVATEAPP, FALSE, 0);
}

HWND ServerKeyboardFocus() {
    PortableLayer& layer = Layer();
    HWND found = nullptr;
    if (layer.pretendKeyboardFocus) {
        found = LiveWindow(layer.pretendedKeyboardFocus);
    } else if (layer.videoReady && !layer.headless) {
        SDL_Window* focused = SDL_GetKeyboardFocus();
        for (HWND window : layer.windows)
            if (focused && window->sdlWindow == focused) found = window;
    }
    if (!found || found->destroyed || !IsTopLevel(found)) return nullptr;
    if ((found->style & WS_VISIBLE) == 0 || found->minimized) return nullptr;
    return found;
}

void RaiseOnScreen(HWND window) {
    // SDL's raise also asks a window manager to activate the window, with the time of the
    // user's last input: late, and out of turn with the layer's own requests for the keys.
    // A window manager stacks the windows it activates; without one SDL restacks.
    if (!window->sdlWindow || WindowManagerPresent(window->sdlWindow)) return;
    SDL_RaiseWindow(window->sdlWindow);
}

void GiveServerKeyboardFocus(HWND window, bool evenIfHeld) {
    PortableLayer& layer = Layer();
    if (!LiveWindow(window) || window->destroyed || !IsTopLevel(window)) return;
    if (layer.pretendKeyboardFocus) {
        layer.pretendedKeyboardFocus = window;
        return;
    }
    if (!layer.videoReady || layer.headless || !window->sdlWindow) return;
    if (!evenIfHeld && SDL_GetKeyboardFocus() == window->sdlWindow) return;
    // A window manager decides who has the keys: it is asked, once the program has done
    // what it is doing now. Without one the layer sets the server's focus itself.
    if (WindowManagerPresent(window->sdlWindow))
        layer.activationPending = window;
    else
        SDL_SetWindowInputFocus(window->sdlWindow);
    layer.keyboardFocusAsked = window;
    layer.keyboardFocusAskedAt = SDL_GetTicks();
}

void AskPendingActivation() {
    PortableLayer& layer = Layer();
    const HWND window = layer.activationPending;
    layer.activationPending = nullptr;
    if (!LiveWindow(window) || window->destroyed || !window->sdlWindow) return;
    unsigned long askedAt = 0;
    if (!AskForActivation(window->sdlWindow, &askedAt)) {
        SDL_SetWindowInputFocus(window->sdlWindow);
        return;
    }
    layer.keysChosen = window;
    layer.keysChosenTime = askedAt;
    layer.keyboardFocusAskedAt = SDL_GetTicks();
}

void FollowServerKeyboardFocus() {
    PortableLayer& layer = Layer();
    HWND holder = ServerKeyboardFocus();
    // The server has not yet answered a focus the layer asked for: SDL still names the old
    // holder, which must not take the activation back (half a second at most).
    if (LiveWindow(layer.keyboardFocusAsked) && holder != layer.keyboardFocusAsked &&
        SDL_GetTicks() - layer.keyboardFocusAskedAt < 500)
        return;
    layer.keyboardFocusAsked = nullptr;
    if (!holder || layer.activeWindow == holder || holder->fullScreenDisplay) return;
    // A full-screen window keeps the activation its mode needs.
    if (layer.exclusiveWindow && LiveWindow(layer.exclusiveWindow) && layer.exclusiveWindow->fullScreenDisplay) return;
    ActivateWindow(holder, WA_ACTIVE);
}

void TellOwnedWindows(HWND owner) {
    const std::vector<HWND> windows = Layer().windows;
    for (HWND window : windows) {
        if (!LiveWindow(window) || window->destroyed || window->owner != owner || !IsTopLevel(window)) continue;
        if (window->ownerChangedHook) window->ownerChangedHook(window);
    }
    KeepOwnedAbove(owner);
}

void KeepOwnedAbove(HWND owner) {
    if (!LiveWindow(owner)) return;
    for (HWND window : Layer().windows) {
        if (window->destroyed || window->owner != owner || !IsTopLevel(window)) continue;
        if ((window->style & WS_VISIBLE) == 0 || window->minimized) continue;
        RaiseWithoutActivating(window);
    }
}

void BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const std::vector<HWND> windows = Layer().windows;
    for (HWND window : windows)
        if (LiveWindow(window) && IsTopLevel(window) && !window->destroyed)
            CallProcedure(window, message, wParam, lParam);
}

}  // namespace portable

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    (void)rect;  // the whole client area is repainted
    (void)erase;
    if (!LiveWindow(window)) return FALSE;
    window->needsPaint = true;
    return TRUE;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // Only the system's arrow exists; the program has no cursor resources.
    if (instance || name != IDC_ARROW) return nullptr;
    PortableLayer& layer = Layer();
    if (!layer.arrowCursor) layer.arrowCursor = new HICON__{32512};
    return layer.arrowCursor;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (!IS_INTRESOURCE(name)) return nullptr;
    std::vector<HICON__*>& icons = Layer().icons;
    const int32_t id = RESOURCE_NUMBER(name) | (instance ? 0 : 0x10000);
    for (HICON__* icon : icons)
        if (icon->id == id) return icon;
    if (!instance && name != IDI_APPLICATION) return nullptr;
    icons.push_back(new HICON__{id});
    return icons.back();
}

int WINAPI ShowCursor(BOOL show) {
    PortableLayer& layer = Layer();
    layer.cursorCount += show ? 1 : -1;
    if (layer.videoReady) SDL_ShowCursor(layer.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return layer.cursorCount;
}
