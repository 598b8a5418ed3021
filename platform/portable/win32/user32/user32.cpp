// user32.cpp -- window classes, window records, styles, placement, activation, cursor and icons
#include "platform/portable/api/user32.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/portable/win32/layer.h"

// The layer's own names (its records and helpers) are in namespace portable.
using namespace portable;

// An icon or cursor handle names its resource and the module that holds it; a window shows
// its class's icon from that module's icon resources (system icons and cursors draw as the
// desktop's own).
struct HICON__ {
    // For icons this is the 16-bit resource number, with 0x10000 added when the module is null.
    // LoadIconA compares id and module together.
    int32_t id;
    HINSTANCE module;
};

namespace {

// Null text gives an empty string. The cast to unsigned char is needed because tolower is
// undefined for negative char values.
std::string Lowered(const char* text) {
    std::string lowered(text ? text : "");
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// The name may be an atom or text; text is matched without regard to case, since the stored names
// are already lowered. The result points into the layer's class list and is not a copy.
const PortableLayer::WindowClass* FindClass(LPCSTR name) {
    for (const PortableLayer::WindowClass& windowClass : Layer().classes) {
        if (IS_INTRESOURCE(name) ? windowClass.atom == RESOURCE_NUMBER(name)
                                 : windowClass.name == Lowered(name))
            return &windowClass;
    }
    return nullptr;
}

// Climbs from a child to the first window that is not a child and stops there, so an owned popup
// counts as its own top level and not as part of its owner.
HWND TopLevelOf(HWND window) {
    while (window && !IsTopLevel(window) && window->owner) window = window->owner;
    return window;
}

// Client rectangle origin on the screen.
POINT ClientOrigin(HWND window) {
    // The frame is four edge widths, not a rectangle. With a left edge of 4 and a top edge of 24,
    // a window at (100, 50) has its client area at (104, 74).
    const RECT frame = FrameOf(window->style, window->exStyle);
    return POINT{window->windowRect.left + frame.left, window->windowRect.top + frame.top};
}

// Must run after each change of windowRect that should show in the client size. An outer width of
// 640 with edges of 4 and 4 gives 632; a window smaller than its frame gets 0, not a negative
// size.
void ComputeClient(HWND window) {
    const RECT frame = FrameOf(window->style, window->exStyle);
    const LONG width =
        window->windowRect.right - window->windowRect.left - frame.left - frame.right;
    const LONG height =
        window->windowRect.bottom - window->windowRect.top - frame.top - frame.bottom;
    window->clientWidth = std::max<LONG>(width, 0);
    window->clientHeight = std::max<LONG>(height, 0);
}

// Gives the host the window's geometry, unless the window shows a full-screen display mode.
void ApplyGeometry(HWND window) {
    if (!window->hostWindow || window->fullScreenDisplay) return;
    const POINT origin = ClientOrigin(window);
    // The host is asked for at least 1 by 1, while the record keeps a client size of 0 and reports
    // that to the program.
    HostPlaceWindow(window, origin.x, origin.y, std::max(window->clientWidth, 1),
                    std::max(window->clientHeight, 1));
    window->sizeCheckDue = true;
    window->sizeAskedAt = HostTicks();
}

void ApplyStyle(HWND window) {
    if (!window->hostWindow) return;
    // Any window that is not a popup is decorated; a popup is decorated if it has caption bits.
    const bool decorated = (window->style & WS_POPUP) == 0 || (window->style & WS_CAPTION) != 0;
    HostStyleWindow(window, decorated, (window->style & WS_THICKFRAME) != 0,
                    (window->exStyle & WS_EX_TOPMOST) != 0);
}

// Both messages describe the client area: WM_MOVE carries its screen origin, not the outer corner.
// The procedure may destroy the window during WM_MOVE, hence the second check before WM_SIZE.
void SendSizeAndMove(HWND window, bool sized, bool moved) {
    if (moved) {
        const POINT origin = ClientOrigin(window);
        CallProcedure(window, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    if (sized && LiveWindow(window)) {
        // Minimized is tested first, so a maximized window that was then minimized reports
        // SIZE_MINIMIZED.
        const WPARAM kind = window->minimized   ? SIZE_MINIMIZED
                            : window->maximized ? SIZE_MAXIMIZED
                                                : SIZE_RESTORED;
        CallProcedure(window, WM_SIZE, kind, MAKELPARAM(window->clientWidth, window->clientHeight));
    }
}

}  // namespace

// Returns 0 for a wrong structure size, a missing procedure, a class name that is absent, empty or
// a number, or a name already registered in any mix of case. An atom is used up only after all
// these checks pass.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpfnWndProc)
        return 0;
    if (!windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName)) return 0;
    if (windowClass->lpszClassName[0] == '\0' || FindClass(windowClass->lpszClassName)) return 0;
    PortableLayer& layer = Layer();
    // The name is stored lowered because FindClass lowers the text it searches for and compares
    // the two exactly.
    PortableLayer::WindowClass entry{*windowClass, Lowered(windowClass->lpszClassName),
                                     layer.nextAtom++};
    entry.record.lpszClassName = nullptr;  // the caller's text need not outlive the call
    entry.record.lpszMenuName = nullptr;
    layer.classes.push_back(entry);
    return entry.atom;
}

// Builds the record, gets a host window for it if it is not a child, lists it, and only then sends
// messages. Until it is listed, a failure needs no more than deleting the record; after that, it
// must go through DestroyWindow.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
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
    // The window starts hidden even when WS_VISIBLE was asked for. ShowWindow at the end then sees
    // a real change from hidden to visible, sends WM_SHOWWINDOW and sets the bit itself.
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->owner = parent;
    // For a child window the menu argument carries the control's id, as in the Windows API; other
    // windows get id 0.
    window->id = (style & WS_CHILD) ? static_cast<LONG>(reinterpret_cast<ULONG_PTR>(menu)) : 0;
    // A negative width or height counts as 0, so x = 10 with width = -5 gives left and right both
    // 10.
    window->windowRect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    window->queue = ThreadQueue();
    ComputeClient(window);

    // Each forced failure uses up one count: with a count of 2, the next two windows that are not
    // children fail here and the third goes on. Child windows neither fail nor count.
    if ((style & WS_CHILD) == 0 && layer.failingWindowCreations > 0) {
        --layer.failingWindowCreations;
        delete window;
        return nullptr;
    }
    if ((style & WS_CHILD) == 0) {
        const POINT origin = ClientOrigin(window);
        // Ids of system icons carry bit 16 (see LoadIconA); the program's own do not.
        const IconResource* icon = window->icon && (window->icon->id & 0x10000) == 0
                                       ? ModuleIconResource(window->icon->module, window->icon->id)
                                       : nullptr;
        // While the layer is adopting, the host takes the existing window named by adoptedId;
        // otherwise it makes a new one at the client origin with the class's icon, if one was
        // found.
        const bool made =
            layer.adopting ? HostAdoptWindow(window, layer.adoptedId)
                           : HostCreateWindow(window, origin.x, origin.y,
                                              icon ? icon->bytes : nullptr, icon ? icon->size : 0);
        if (!made) {
            delete window;
            return nullptr;
        }
        ApplyStyle(window);
    }
    // The window must be listed before WM_NCCREATE, because CallProcedure drops messages for a
    // window that LiveWindow does not find.
    layer.windows.push_back(window);

    // The program can refuse the window by answering 0 to WM_NCCREATE or -1 to WM_CREATE. After a
    // refused WM_NCCREATE, WM_CREATE is not sent.
    if (CallProcedure(window, WM_NCCREATE, 0, 0) == 0 ||
        CallProcedure(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    // A procedure can destroy its window during WM_CREATE and still return 0, which passes the
    // test above.
    if (!LiveWindow(window)) return nullptr;
    SendSizeAndMove(window, true, true);
    if (LiveWindow(window) && (style & WS_VISIBLE)) ShowWindow(window, SW_SHOWNORMAL);
    // The size, move and show messages may also have ended the window; the caller then gets null
    // instead of a dead handle.
    return LiveWindow(window);
}

BOOL WINAPI IsWindow(HWND window) { return LiveWindow(window) ? TRUE : FALSE; }

// The window stays listed until WM_NCDESTROY has been handled, so that CallProcedure still
// delivers the last messages. The record itself is freed later, through the graveyard.
BOOL WINAPI DestroyWindow(HWND window) {
    if (!LiveWindow(window) || window->destroyed) return FALSE;
    PortableLayer& layer = Layer();
    // Set before anything else runs, so that a nested call for the same window, from its own
    // WM_DESTROY for example, returns FALSE instead of starting over.
    window->destroyed = true;
    if (window->hostWindow) HostHideWindow(window);
    // Owned and child windows go first, as on Windows.
    std::vector<HWND> owned;
    // The owned windows are collected first because each nested DestroyWindow erases from
    // layer.windows, which would break a loop running over it. One that dies along with an earlier
    // one is turned away by the check at the top.
    for (HWND other : layer.windows)
        if (other->owner == window) owned.push_back(other);
    for (HWND other : owned) DestroyWindow(other);

    // The layer's pointers to this window are cleared before WM_DESTROY, so its procedure no
    // longer finds itself focused or active, and none of them outlives the record.
    if (layer.focusWindow == window) layer.focusWindow = nullptr;
    if (layer.activeWindow == window) layer.activeWindow = nullptr;
    if (layer.exclusiveWindow == window) layer.exclusiveWindow = nullptr;
    if (layer.keyboardFocusAsked == window) layer.keyboardFocusAsked = nullptr;
    if (layer.keysChosen == window) layer.keysChosen = nullptr;
    if (layer.activationPending == window) layer.activationPending = nullptr;
    if (layer.pretendedKeyboardFocus == window) layer.pretendedKeyboardFocus = nullptr;
    CallProcedure(window, WM_DESTROY, 0, 0);
    CallProcedure(window, WM_NCDESTROY, 0, 0);

    // From here on LiveWindow rejects the handle.
    layer.windows.erase(std::remove(layer.windows.begin(), layer.windows.end(), window),
                        layer.windows.end());
    {
        // Messages still waiting for this window are dropped, and those for the thread's other
        // windows keep their order. The lock is needed because the queue is shared between
        // threads.
        std::lock_guard<std::mutex> guard(window->queue->lock);
        std::deque<MSG>& posted = window->queue->posted;
        posted.erase(std::remove_if(posted.begin(), posted.end(),
                                    [window](const MSG& m) { return m.hwnd == window; }),
                     posted.end());
    }
    if (window->hostWindow) HostDestroyWindow(window);
    window->hostWindow = nullptr;
    // The record is not deleted here, since this call may come from the window's own procedure. On
    // WM_CLOSE, for example, dispatchDepth is at least 1, so FreeDestroyedWindows leaves the
    // record for a later call.
    layer.graveyard.push_back(window);
    FreeDestroyedWindows();
    UpdateAppActivation();
    return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    if (!LiveWindow(window)) return 0;
    switch (message) {
    // Any answer but 0 lets CreateWindowExA go on; the 0 of the default case would cancel the
    // creation.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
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
        // WM_CLOSE goes through the window's own procedure, so the program can refuse or confirm
        // before anything is destroyed.
        if (wParam == static_cast<WPARAM>(VK_F4)) SendMessageA(window, WM_CLOSE, 0, 0);  // Alt+F4
        return 0;
    default: return 0;
    }
}

// Returns the former value. A dead window or an unsupported index gives 0, which looks the same as
// a former value of 0.
LONG WINAPI SetWindowLongA(HWND window, int index, LONG value) {
    if (!LiveWindow(window)) return 0;
    switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        DWORD& field = index == GWL_STYLE ? window->style : window->exStyle;
        const DWORD old = field;
        STYLESTRUCT change{old, static_cast<DWORD>(value)};
        // Sent before the style is stored, because the procedure may edit the structure: what ends
        // up in the record is change.styleNew, not the value passed in.
        CallProcedure(window, WM_STYLECHANGING, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(&change));
        // The field is a reference into the record, so it must not be written once the procedure
        // has destroyed the window.
        if (!LiveWindow(window)) return 0;
        field = change.styleNew;
        ApplyStyle(window);
        CallProcedure(window, WM_STYLECHANGED, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(&change));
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
    default: return 0;
    }
}

LONG WINAPI GetWindowLongA(HWND window, int index) {
    if (!LiveWindow(window)) return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
    case GWL_USERDATA: return window->userData;
    case GWL_ID: return window->id;
    default: return 0;
    }
}

// The result says whether the window was visible before the call, not whether the call worked.
BOOL WINAPI ShowWindow(HWND window, int command) {
    if (!LiveWindow(window)) return FALSE;
    const BOOL wasVisible = (window->style & WS_VISIBLE) ? TRUE : FALSE;
    if (command == SW_HIDE) {
        if (!wasVisible) return FALSE;
        // The procedure hears of the change while WS_VISIBLE still has its old value, both here
        // and when the window is shown.
        CallProcedure(window, WM_SHOWWINDOW, FALSE, 0);
        if (!LiveWindow(window)) return wasVisible;
        window->style &= ~WS_VISIBLE;
        if (window->hostWindow) HostHideWindow(window);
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
        if (window->hostWindow) HostShowWindow(window);
        window->needsPaint = true;
    }
    const bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED;
    const bool maximize = command == SW_SHOWMAXIMIZED;
    // Any command that neither minimizes nor maximizes, such as SW_SHOWNORMAL, brings a minimized
    // or maximized window back; for a normal window there is nothing to restore.
    const bool restore = !minimize && !maximize && (window->minimized || window->maximized);
    // Minimizing returns early, so the window is not raised and activated by the code at the end.
    // The flag is set before DeactivateWindow so that WM_ACTIVATE reports the window as minimized.
    if (minimize && !window->minimized) {
        window->minimized = true;
        window->style |= WS_MINIMIZE;
        if (window->hostWindow) HostMinimizeWindow(window);
        DeactivateWindow(window);
        SendSizeAndMove(window, true, false);
        return wasVisible;
    }
    if (maximize && window->hostWindow) HostMaximizeWindow(window);
    if (restore) {
        window->minimized = false;
        window->maximized = false;
        window->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        if (window->hostWindow) HostRestoreWindow(window);
        SendSizeAndMove(window, true, false);
        if (!LiveWindow(window)) return wasVisible;
    }
    if (IsTopLevel(window)) {
        // The order matters: raising the window may cover the windows it owns, so they are raised
        // after it.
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
    // A move is judged by the outer corner and a resize by the client size. Going from (0, 0) to
    // (50, 0) at the same size sends WM_MOVE but no WM_SIZE.
    const bool moved = old.left != window->windowRect.left || old.top != window->windowRect.top;
    const bool sized = oldWidth != window->clientWidth || oldHeight != window->clientHeight;
    // A change of client size invalidates the window even when the caller asked for no repaint.
    if (repaint || sized) InvalidateRect(window, nullptr, TRUE);
    SendSizeAndMove(window, sized, moved);
    // Owned windows follow after the program has handled its own messages, which may have ended
    // this window.
    if ((moved || sized) && LiveWindow(window)) TellOwnedWindows(window);
    return TRUE;
}

// The reverse of ComputeClient: turns a wanted client rectangle into the outer one. With edges of
// 4, 24, 4 and 4, the rectangle (0, 0, 640, 480) becomes (-4, -24, 644, 484).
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

// While a display mode is set, the screen size is that of the mode, so a program that chose 640 by
// 480 reads those numbers whatever the desktop's size. Other indexes give 0.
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
    case SM_CXSCREEN: return width;
    case SM_CYSCREEN: return height;
    default: return 0;
    }
}

HWND WINAPI GetFocus() { return Layer().focusWindow; }

HWND WINAPI SetFocus(HWND window) {
    PortableLayer& layer = Layer();
    const HWND previous = layer.focusWindow;
    if (!window) {
        // Cleared before WM_KILLFOCUS, so a handler that calls GetFocus already sees null.
        layer.focusWindow = nullptr;
        if (previous) CallProcedure(previous, WM_KILLFOCUS, 0, 0);
        return previous;
    }
    if (!LiveWindow(window)) return nullptr;
    if (previous == window) return previous;
    // The focus may go to a child, but activation applies to the top-level window above it.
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
        if (LiveWindow(top) && top->hostWindow && holder && holder != top && HostWindowManaged(top))
            GiveServerKeyboardFocus(top, true);
        // The activation above sends WM_ACTIVATE, and DefWindowProcA answers it by calling
        // SetFocus. If that nested call focused this same window, its messages have been sent and
        // must not be repeated.
        if (layer.focusWindow == window) return previous;
    }
    // Read again because the activation may have moved the focus since previous was taken.
    // WM_KILLFOCUS must go to the window that holds it now, while the caller still gets the holder
    // from before the call.
    const HWND before = layer.focusWindow;
    layer.focusWindow = window;
    if (before) CallProcedure(before, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The handler of WM_KILLFOCUS may have destroyed the new window.
    if (LiveWindow(window)) CallProcedure(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(before), 0);
    if (window->hostWindow) {
        RaiseOnScreen(window);
        KeepOwnedAbove(window);
    }
    return previous;
}

namespace portable {

// Compares addresses without reading the record, so a handle whose record is already freed can be
// tested. A window still handling WM_DESTROY counts as live, which is why several callers also
// test destroyed.
HWND LiveWindow(HWND window) {
    if (!window) return nullptr;
    const std::vector<HWND>& windows = Layer().windows;
    return std::find(windows.begin(), windows.end(), window) != windows.end() ? window : nullptr;
}

LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!LiveWindow(window) || !window->procedure) return 0;
    PortableLayer& layer = Layer();
    // Counts nested calls: a procedure that sends a message to another window raises it to 2.
    // Records are freed only at 0, so a window destroyed inside its procedure can still be read
    // there.
    ++layer.dispatchDepth;
    const LRESULT result = window->procedure(window, message, wParam, lParam);
    --layer.dispatchDepth;
    return result;
}

void FreeDestroyedWindows() {
    PortableLayer& layer = Layer();
    if (layer.dispatchDepth > 0) return;
    std::vector<HWND> dead;
    // The graveyard is emptied before the records are deleted, so no record can be deleted twice.
    dead.swap(layer.graveyard);
    for (HWND window : dead) delete window;
}

RECT ScreenFrame(HWND window) {
    if (!LiveWindow(window)) return RECT{};
    // Where the server has the window now: a window manager may have put it elsewhere than
    // asked without saying so (weston's does, for a window it maps).
    POINT origin = ClientOrigin(window);
    int32_t x = 0, y = 0;
    // Only the origin comes from the host; the size is the record's. The recorded origin stands if
    // there is no host window, if the window shows a display mode, or if the host cannot tell the
    // place.
    if (window->hostWindow && !window->fullScreenDisplay && HostClientPlaceNow(window, &x, &y))
        origin = POINT{x, y};
    const RECT frame = OwnFrame(window);
    return RECT{origin.x - frame.left, origin.y - frame.top,
                origin.x + window->clientWidth + frame.right,
                origin.y + window->clientHeight + frame.bottom};
}

// The order is WM_ACTIVATEAPP to the top-level windows if the program was inactive, then
// WM_ACTIVATE to the window losing activation, then to the new one. Each step may run program code
// that destroys windows, hence the repeated checks.
void ActivateWindow(HWND window, WORD how) {
    PortableLayer& layer = Layer();
    if (!LiveWindow(window) || window->destroyed) return;
    if (!layer.appActive) {
        // Set before the broadcast, so that an activation made by one of its handlers does not
        // broadcast again.
        layer.appActive = true;
        BroadcastMessage(WM_ACTIVATEAPP, TRUE, 0);
        if (!LiveWindow(window)) return;
    }
    // Tested after the broadcast, because a handler may already have activated this window.
    if (layer.activeWindow == window) return;
    const HWND previous = layer.activeWindow;
    // Stored before the messages go out. When the new window answers WM_ACTIVATE with SetFocus,
    // that call finds its top-level window already active and does not activate it again.
    layer.activeWindow = window;
    if (previous && LiveWindow(previous))
        CallProcedure(previous, WM_ACTIVATE, MAKELONG(WA_INACTIVE, previous->minimized ? 1 : 0),
                      reinterpret_cast<LPARAM>(window));
    if (LiveWindow(window))
        CallProcedure(window, WM_ACTIVATE,
                      static_cast<WPARAM>(MAKELONG(how, window->minimized ? 1 : 0)),
                      reinterpret_cast<LPARAM>(previous));
}

void DeactivateWindow(HWND window) {
    PortableLayer& layer = Layer();
    if (!LiveWindow(window)) return;
    if (layer.activeWindow == window) {
        layer.activeWindow = nullptr;
        CallProcedure(window, WM_ACTIVATE,
                      static_cast<WPARAM>(MAKELONG(WA_INACTIVE, window->minimized ? 1 : 0)), 0);
    }
    // The focus may be in a child, so its top-level window is compared. This runs even when the
    // window was not the active one.
    if (layer.focusWindow && TopLevelOf(layer.focusWindow) == window) SetFocus(nullptr);
}

bool WantsFullScreenDisplay(HWND window) {
    const PortableLayer& layer = Layer();
    // DestroyWindow sets destroyed before it hides the host's window, so the answer is already
    // false then, although exclusiveWindow still names the window.
    return layer.mode.set && window == layer.exclusiveWindow && !window->destroyed;
}

void TellEveryOwnerOnTheDesktop() {
    // Works on a copy, since the hooks may create or destroy windows; each entry is checked for
    // life before it is read.
    const std::vector<HWND> windows = Layer().windows;
    for (HWND window : windows)
        if (LiveWindow(window) && !window->fullScreenDisplay && !window->destroyed)
            TellOwnedWindows(window);
}

void TellOwnedWindows(HWND owner) {
    const std::vector<HWND> windows = Layer().windows;
    for (HWND window : windows) {
        if (!LiveWindow(window) || window->destroyed || window->owner != owner ||
            !IsTopLevel(window))
            continue;
        if (window->ownerChangedHook) window->ownerChangedHook(window);
    }
    // Done last, once the hooks have put the owned windows in their places.
    KeepOwnedAbove(owner);
}

void KeepOwnedAbove(HWND owner) {
    if (!LiveWindow(owner)) return;
    // Raises in list order, so of several owned windows the one created last ends on top. The loop
    // runs over the layer's own list, so nothing called in it may add or remove windows.
    for (HWND window : Layer().windows) {
        if (window->destroyed || window->owner != owner || !IsTopLevel(window)) continue;
        if ((window->style & WS_VISIBLE) == 0 || window->minimized) continue;
        RaiseWithoutActivating(window);
    }
}

void BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The copy fixes who is told: a window created by a handler during the broadcast does not get
    // the message, and one destroyed meanwhile is skipped.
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
    // Nothing is drawn here; several calls before the next paint merge into one.
    window->needsPaint = true;
    return TRUE;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // Only the system's arrow exists; the program has no cursor resources.
    if (instance || name != IDC_ARROW) return nullptr;
    PortableLayer& layer = Layer();
    // One cursor is made at the first call and shared, so every call returns the same handle.
    if (!layer.arrowCursor) layer.arrowCursor = new HICON__{32512, nullptr};
    return layer.arrowCursor;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (!IS_INTRESOURCE(name)) return nullptr;
    std::vector<HICON__*>& icons = Layer().icons;
    // Number 5 gives id 5 for a module and 0x10005 for the system, so the two kinds cannot be
    // mixed up.
    const int32_t id = RESOURCE_NUMBER(name) | (instance ? 0 : 0x10000);
    for (HICON__* icon : icons)
        if (icon->id == id && icon->module == instance) return icon;
    if (!instance && name != IDI_APPLICATION) return nullptr;
    // The layer's list keeps the icon, and a later request for the same number and module returns
    // the same handle.
    icons.push_back(new HICON__{id, instance});
    return icons.back();
}

int WINAPI ShowCursor(BOOL show) {
    PortableLayer& layer = Layer();
    // Calls are counted, not switched: from 0, two hides give -2, one show gives -1 with the
    // cursor still hidden, and a second show gives 0 and brings it back.
    layer.cursorCount += show ? 1 : -1;
    HostShowCursor(layer.cursorCount >= 0);
    return layer.cursorCount;
}
