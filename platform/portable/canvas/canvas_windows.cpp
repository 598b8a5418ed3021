// canvas_windows.cpp -- the browser host's windows: elements of the page, placed, shown, focused and activated
#include <emscripten.h>

#include <algorithm>

#include "platform/portable/api/entry.h"
#include "platform/portable/canvas/canvas_host.h"

namespace portable {

namespace {

// A decorated window's title bar, in CSS pixels above its client area.
constexpr LONG TITLE_HEIGHT = 20;
constexpr DWORD CAPTION_BITS = 0x00C00000;  // WS_CAPTION
// How long a wait for events sleeps at a time: the browser runs its handlers meanwhile.
constexpr int WAIT_MS = 4;

// The page's desktop: the element the windows lie in.
// clang-format off
EM_JS(void, JsDesktopSize, (int32_t* width, int32_t* height), {
    var desktop = document.getElementById("cw-desktop");
    HEAP32[width >> 2] = desktop ? desktop.clientWidth : window.innerWidth;
    HEAP32[height >> 2] = desktop ? desktop.clientHeight : window.innerHeight;
});
// clang-format on

// clang-format off
EM_JS(void, JsCreateWindow, (int32_t id, int32_t dialog), {
    var desktop = document.getElementById("cw-desktop") || document.body;
    var frame = document.createElement("div");
    frame.id = "cw-window-" + id;
    frame.className = "cw-window" + (dialog ? " cw-dialog" : "");
    frame.dataset.cwWindow = id;
    frame.style.display = "none";
    var title = document.createElement("div");
    title.className = "cw-title";
    var caption = document.createElement("span");
    caption.className = "cw-caption";
    title.appendChild(caption);
    // The close box: WM_CLOSE, taken with the page's other input (TakeControlEvents).
    var close = document.createElement("button");
    close.type = "button";
    close.className = "cw-close";
    close.textContent = "\u00d7";
    close.title = "Close";
    close.tabIndex = -1;
    close.addEventListener("click", function() {
        Module.cwControlEvents = Module.cwControlEvents || [];
        Module.cwControlEvents.push({window: id, index: -1, what: 6, row: -1});
    });
    title.appendChild(close);
    frame.appendChild(title);
    var client = document.createElement(dialog ? "div" : "canvas");
    client.id = (dialog ? "cw-client-" : "cw-canvas-") + id;
    client.className = "cw-client";
    if (!dialog) {
        client.tabIndex = 0;
        client.addEventListener("contextmenu", function(e) { e.preventDefault(); });
    }
    frame.appendChild(client);
    desktop.appendChild(frame);
});
// clang-format on

// clang-format off
EM_JS(void, JsDestroyWindow, (int32_t id), {
    var frame = document.getElementById("cw-window-" + id);
    if (frame) frame.remove();
});
// clang-format on

// clang-format off
EM_JS(void, JsPlaceWindow, (int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t title), {
    var frame = document.getElementById("cw-window-" + id);
    if (!frame) return;
    frame.style.left = x + "px";
    frame.style.top = (y - title) + "px";
    frame.firstChild.style.height = title + "px";
    frame.firstChild.style.display = title ? "block" : "none";
    var client = frame.lastChild;
    client.style.width = width + "px";
    client.style.height = height + "px";
});
// clang-format on

// clang-format off
EM_JS(void, JsShowWindow, (int32_t id, int32_t shown), {
    var frame = document.getElementById("cw-window-" + id);
    if (frame) frame.style.display = shown ? "block" : "none";
});
// clang-format on

// clang-format off
EM_JS(void, JsSetTitle, (int32_t id, const char* text, int32_t closeBox), {
    var frame = document.getElementById("cw-window-" + id);
    if (!frame) return;
    frame.querySelector(".cw-caption").textContent = UTF8ToString(text);
    frame.querySelector(".cw-close").style.display = closeBox ? "" : "none";
});
// clang-format on

// clang-format off
EM_JS(void, JsRaiseWindow, (int32_t id), {
    var frame = document.getElementById("cw-window-" + id);
    if (!frame) return;
    Module.cwTopZ = (Module.cwTopZ || 1) + 1;
    frame.style.zIndex = Module.cwTopZ;
});
// clang-format on

// The id of our window whose element holds the keyboard (the page's focus), or 0.
// clang-format off
EM_JS(int32_t, JsFocusedWindow, (), {
    if (!document.hasFocus()) return 0;
    var active = document.activeElement;
    var frame = active && active.closest ? active.closest("[data-cw-window]") : null;
    return frame ? Number(frame.dataset.cwWindow) : 0;
});
// clang-format on

// Gives the keyboard to the window's element: the canvas, or the dialog's focused control.
// clang-format off
EM_JS(void, JsFocusWindow, (int32_t id), {
    var frame = document.getElementById("cw-window-" + id);
    if (!frame) return;
    var active = document.activeElement;
    if (active && frame.contains(active) && active !== document.body) return;
    var targets = frame.querySelectorAll("canvas, input, select, button");
    for (var i = 0; i < targets.length; ++i) {
        if (targets[i].tabIndex < 0) continue;
        targets[i].focus({preventScroll: true});
        return;
    }
});
// clang-format on

// clang-format off
EM_JS(void, JsShowCursor, (int32_t shown), {
    document.body.style.cursor = shown ? "" : "none";
});
// clang-format on

}  // namespace

CanvasHostState& CanvasHost() {
    static CanvasHostState* state = new CanvasHostState;  // kept, like the layer's record
    return *state;
}

HWND WindowOfCanvasId(int32_t id) {
    for (HWND window : Layer().windows)
        if (CanvasOf(window) && CanvasOf(window)->id == id && !window->destroyed) return window;
    return nullptr;
}

bool StartVideo() {
    PortableLayer& layer = Layer();
    if (!layer.videoTried) {
        layer.videoTried = true;
        layer.videoReady = true;
        SetUpCanvasDrawing();
    }
    return layer.videoReady;
}

bool StartDisplay() { return StartVideo(); }

void AnswerLostWindow(void (*answer)(const char* what)) { Layer().lostWindowAnswer = answer; }

bool DesktopSize(int32_t* width, int32_t* height) {
    const PortableLayer& layer = Layer();
    if (layer.pretendedDesktopWidth > 0 && layer.pretendedDesktopHeight > 0) {
        *width = layer.pretendedDesktopWidth;
        *height = layer.pretendedDesktopHeight;
    } else {
        JsDesktopSize(width, height);
    }
    return StartVideo();
}

uint32_t HostTicks() {
    static const double start = emscripten_get_now();
    return static_cast<uint32_t>(static_cast<int64_t>(emscripten_get_now() - start));
}

HostKeys HostKeysHeld() {
    const CanvasHostState& host = CanvasHost();
    return HostKeys{host.shift, host.control, false};
}

void HostWake() { CanvasHost().woken = true; }
void HostShowCursor(bool shown) { JsShowCursor(shown ? 1 : 0); }

bool HostCreateWindow(HWND window, int32_t x, int32_t y, const uint8_t*, size_t) {
    PortableLayer& layer = Layer();
    if (layer.failingWindowCreations > 0) {
        --layer.failingWindowCreations;
        return false;
    }
    auto* made = new HostWindow;
    made->id = CanvasHost().nextId++;
    made->x = x;
    made->y = y;
    made->width = std::max(window->clientWidth, 1);
    made->height = std::max(window->clientHeight, 1);
    window->hostWindow = made;
    window->hostWindowId = static_cast<uint32_t>(made->id);
    const bool dialog = window->className == "#32770";
    JsCreateWindow(made->id, dialog ? 1 : 0);
    JsSetTitle(made->id, window->title.c_str(), (window->style & WS_SYSMENU) ? 1 : 0);
    const RECT frame = FrameOf(window->style, window->exStyle);
    JsPlaceWindow(made->id, x, y, made->width, made->height, frame.top);
    ListenToWindow(made, !dialog);
    return true;
}

// A page sees no windows of other programs, so none can be taken to draw into.
bool HostAdoptWindow(HWND, unsigned long) { return false; }

void HostHideWindow(HWND window) {
    HostWindow* host = CanvasOf(window);
    host->shown = false;
    JsShowWindow(host->id, 0);
}

void HostDestroyWindow(HWND window) {
    HostWindow* gone = CanvasOf(window);
    JsDestroyWindow(gone->id);
    delete gone;
    window->hostWindow = nullptr;
}

void HostPlaceWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height) {
    HostWindow* host = CanvasOf(window);
    host->x = x;
    host->y = y;
    host->width = width;
    host->height = height;
    const RECT frame = FrameOf(window->style, window->exStyle);
    if (!window->fullScreenDisplay) JsPlaceWindow(host->id, x, y, width, height, frame.top);
}

void HostStyleWindow(HWND window, bool, bool, bool) {
    HostWindow* host = CanvasOf(window);
    const RECT frame = FrameOf(window->style, window->exStyle);
    JsSetTitle(host->id, window->title.c_str(), (window->style & WS_SYSMENU) ? 1 : 0);
    JsPlaceWindow(host->id, host->x, host->y, host->width, host->height, frame.top);
}

void HostShowWindow(HWND window) {
    HostWindow* host = CanvasOf(window);
    host->shown = true;
    JsShowWindow(host->id, 1);
    JsRaiseWindow(host->id);
}

// A page has no task bar: a minimised window is one the hidden tab shows no more.
void HostMinimizeWindow(HWND) {}
void HostMaximizeWindow(HWND) {}
void HostRestoreWindow(HWND) {}
void HostSetModalFor(HWND dialog, HWND) { JsRaiseWindow(CanvasOf(dialog)->id); }

RECT FrameOf(DWORD style, DWORD) {
    return RECT{0, (style & CAPTION_BITS) == CAPTION_BITS ? TITLE_HEIGHT : 0, 0, 0};
}
RECT OwnFrame(HWND window) { return FrameOf(window->style, window->exStyle); }

bool HostClientPlaceNow(HWND window, int32_t* x, int32_t* y) {
    const HostWindow* host = CanvasOf(window);
    if (!host) return false;
    *x = host->x;
    *y = host->y;
    return true;
}

RECT WorkAreaNear(HWND) {
    int32_t width = 0, height = 0;
    DesktopSize(&width, &height);
    return RECT{0, 0, width, height};
}

HWND ServerKeyboardFocus() {
    const PortableLayer& layer = Layer();
    HWND found = layer.pretendKeyboardFocus ? LiveWindow(layer.pretendedKeyboardFocus)
                                            : WindowOfCanvasId(JsFocusedWindow());
    if (!found || found->destroyed || !IsTopLevel(found)) return nullptr;
    if ((found->style & WS_VISIBLE) == 0 || found->minimized) return nullptr;
    return found;
}

void GiveServerKeyboardFocus(HWND window, bool) {
    PortableLayer& layer = Layer();
    if (layer.pretendKeyboardFocus) {
        layer.pretendedKeyboardFocus = window;
        return;
    }
    if (CanvasOf(window)) JsFocusWindow(CanvasOf(window)->id);
}

void RaiseOnScreen(HWND window) {
    if (CanvasOf(window)) JsRaiseWindow(CanvasOf(window)->id);
}
bool HostWindowManaged(HWND) { return false; }  // the page is its own window manager
void RaiseWithoutActivating(HWND window) { RaiseOnScreen(window); }

// The application is active while the page has the focus and a window of ours holds it.
void UpdateAppActivation() {
    PortableLayer& layer = Layer();
    if (!layer.appActive || layer.activeWindow) return;
    if (CanvasHost().pageFocused && ServerKeyboardFocus()) return;
    layer.appActive = false;
    BroadcastMessage(WM_ACTIVATEAPP, FALSE, 0);
}

void PumpEvents(bool wait) {
    CanvasHostState& host = CanvasHost();
    if (!Layer().videoReady) return;
    // Waiting is the browser's turn: its events arrive only while the program sleeps.
    while (wait && host.events.empty() && !host.woken) {
        emscripten_sleep(WAIT_MS);
        if (TakeControlEvents()) break;
    }
    host.woken = false;
    TakeQueuedEvents();
    TakeControlEvents();
    UpdateAppActivation();
    FreeDestroyedWindows();
    OfferSavedPictures();
}

}  // namespace portable
