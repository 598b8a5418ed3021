// canvas_events.cpp -- the page's keys, mouse, focus, visibility and full screen, through html5.h, turned into window messages
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/portable/api/user32.h"
#include "platform/portable/canvas/canvas_host.h"

namespace portable {

namespace {

// A pointer position in CSS pixels from the canvas's corner, as the canvas's own pixels: the
// canvas may be drawn at another size (full screen keeps the picture's shape, centred).
// clang-format off
EM_JS(void, JsToClient, (int32_t id, double x, double y, int32_t* out), {
    var canvas = document.getElementById("cw-canvas-" + id);
    var px = x, py = y;
    if (canvas && canvas.width > 0 && canvas.height > 0) {
        var box = canvas.getBoundingClientRect();
        var scale = Math.min(box.width / canvas.width, box.height / canvas.height);
        if (scale > 0) {
            px = (x - (box.width - canvas.width * scale) / 2) / scale;
            py = (y - (box.height - canvas.height * scale) / 2) / scale;
        }
    }
    HEAP32[out >> 2] = Math.floor(px);
    HEAP32[(out >> 2) + 1] = Math.floor(py);
});
// clang-format on

// Whether the browser refused full screen since the last call (the request needs the
// user's recent input).
// clang-format off
EM_JS(int32_t, JsFullScreenRefused, (), {
    var refused = Module.cwFullScreenRefused ? 1 : 0;
    Module.cwFullScreenRefused = false;
    return refused;
});
// clang-format on

// The id of our window whose element holds the page's focus, or 0; a control of a dialog
// answers its dialog.
// clang-format off
EM_JS(int32_t, JsKeyOwner, (), {
    var active = document.activeElement;
    var frame = active && active.closest ? active.closest("[data-cw-window]") : null;
    return frame ? Number(frame.dataset.cwWindow) : 0;
});
// clang-format on
// clang-format off
EM_JS(int32_t, JsIsDialogWindow, (int32_t id), {
    var frame = document.getElementById("cw-window-" + id);
    return frame && frame.classList.contains("cw-dialog") ? 1 : 0;
});
// clang-format on

struct NamedKey {
    const char* code;
    int key;
};
constexpr NamedKey NAMED_KEYS[] = {
    {"Backspace", VK_BACK},
    {"Tab", VK_TAB},
    {"Enter", VK_RETURN},
    {"NumpadEnter", VK_RETURN},
    {"Escape", VK_ESCAPE},
    {"Space", VK_SPACE},
    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
    {"End", VK_END},
    {"Home", VK_HOME},
    {"ArrowLeft", VK_LEFT},
    {"ArrowUp", VK_UP},
    {"ArrowRight", VK_RIGHT},
    {"ArrowDown", VK_DOWN},
    {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},
    {"ShiftLeft", VK_SHIFT},
    {"ShiftRight", VK_SHIFT},
    {"ControlLeft", VK_CONTROL},
    {"ControlRight", VK_CONTROL},
    {"AltLeft", VK_MENU},
    {"AltRight", VK_MENU},
};

// The virtual-key code of a key of the page, 0 for keys the program never sees. Letters
// follow the layout (the key's character), else the key's place (non-Latin layouts).
int VirtualKey(const EmscriptenKeyboardEvent& event) {
    const char* key = event.key;
    const char* code = event.code;
    if (std::strlen(key) == 1) {
        const char c = key[0];
        if (c >= 'a' && c <= 'z') return 'A' + (c - 'a');
        if (c >= 'A' && c <= 'Z') return c;
    }
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && !code[4])
        return code[3];
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && !code[6])
        return code[5];
    if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        const int number = std::atoi(code + 1);
        if (number >= 1 && number <= 12) return VK_F1 + number - 1;
    }
    for (const NamedKey& named : NAMED_KEYS)
        if (std::strcmp(code, named.code) == 0) return named.key;
    return 0;
}

void Queue(const HostEvent& event) { CanvasHost().events.push_back(event); }

// Keys go to the window that holds the page's focus; the page's controls keep their own
// (a dialog's keys are the browser's, as a Windows dialog's are its controls').
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void*) {
    const int key = VirtualKey(*event);
    if (key == 0) return EM_FALSE;
    const int32_t owner = JsKeyOwner();
    if (owner != 0 && JsIsDialogWindow(owner)) return EM_FALSE;
    HostEvent queued;
    queued.kind = type == EMSCRIPTEN_EVENT_KEYDOWN ? HostEvent::KEY_DOWN : HostEvent::KEY_UP;
    queued.window = owner;
    queued.key = key;
    queued.repeat = event->repeat;
    queued.alt = event->altKey;
    Queue(queued);
    if (key == VK_F11 && queued.kind == HostEvent::KEY_DOWN) CanvasHost().pictureWatch = 1000;
    return EM_TRUE;  // the program's, not the browser's
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* data) {
    HostEvent queued;
    queued.window = static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
    queued.key = event->button;
    queued.x = event->targetX;
    queued.y = event->targetY;
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN: queued.kind = HostEvent::MOUSE_DOWN; break;
    case EMSCRIPTEN_EVENT_MOUSEUP: queued.kind = HostEvent::MOUSE_UP; break;
    case EMSCRIPTEN_EVENT_MOUSELEAVE: queued.kind = HostEvent::POINTER_GONE; break;
    default: queued.kind = HostEvent::MOUSE_MOVE; break;
    }
    Queue(queued);
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_FALSE : EM_TRUE;  // a press focuses the canvas
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    HostEvent queued;
    queued.kind = HostEvent::VISIBILITY;
    queued.on = event->hidden;
    Queue(queued);
    return EM_FALSE;
}

EM_BOOL OnPageFocus(int type, const EmscriptenFocusEvent*, void*) {
    HostEvent queued;
    queued.kind = HostEvent::PAGE_FOCUS;
    queued.on = type == EMSCRIPTEN_EVENT_FOCUS;
    Queue(queued);
    return EM_FALSE;
}

EM_BOOL OnFullScreenChange(int, const EmscriptenFullscreenChangeEvent* event, void*) {
    if (event->isFullscreen) return EM_FALSE;
    HostEvent queued;
    queued.kind = HostEvent::FULL_SCREEN_LEFT;
    Queue(queued);
    return EM_FALSE;
}

void PostKey(HWND window, int key, bool down, bool repeat, bool alt) {
    // lParam: repeat count 1, the extended-key bit 24, Alt held bit 29, the key's previous
    // state bit 30 and the transition bit 31, as Windows' keyboard messages carry them.
    const bool extended =
        (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_INSERT || key == VK_DELETE;
    const uint32_t bits = 1u | (extended ? 1u << 24 : 0u) | (alt ? 1u << 29 : 0u) |
                          (!down || repeat ? 1u << 30 : 0u) | (!down ? 1u << 31 : 0u);
    const bool system = alt || key == VK_F10 || key == VK_MENU;
    const UINT message =
        down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    HWND target = window;
    HWND focus = Layer().focusWindow;
    for (HWND up = focus; up; up = up->owner) {
        if (up == window) {
            target = focus;
            break;
        }
        if (IsTopLevel(up)) break;
    }
    PostMessageA(target, message, static_cast<WPARAM>(key),
                 static_cast<LPARAM>(static_cast<LONG>(bits)));
}

WPARAM ButtonState(const CanvasHostState& host) {
    return (host.leftHeld ? MK_LBUTTON : 0) | (host.rightHeld ? MK_RBUTTON : 0) |
           (host.shift ? MK_SHIFT : 0) | (host.control ? MK_CONTROL : 0);
}

void PostMouse(HWND window, const HostEvent& event) {
    int32_t point[2] = {0, 0};
    JsToClient(CanvasOf(window)->id, event.x, event.y, point);
    UINT message = WM_MOUSEMOVE;
    if (event.kind != HostEvent::MOUSE_MOVE) {
        const bool down = event.kind == HostEvent::MOUSE_DOWN;
        switch (event.key) {
        case 0:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            CanvasHost().leftHeld = down;
            break;
        case 1: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        case 2:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            CanvasHost().rightHeld = down;
            break;
        default: return;
        }
    }
    // Client coordinates are 16-bit words; a pointer beyond the left or top edge is clipped.
    const int32_t x = std::max(point[0], 0), y = std::max(point[1], 0);
    PostMessageA(window, message, ButtonState(CanvasHost()), MAKELPARAM(x, y));
}

// A hidden tab is the program's windows minimised from the task bar: the main window (the
// first without an owner) is active as it goes, so that it hears it is minimised. Shown
// again, they are restored and the first is active.
void FollowVisibility(bool hidden) {
    CanvasHostState& host = CanvasHost();
    if (hidden == host.pageHidden) return;
    host.pageHidden = hidden;
    const std::vector<HWND> windows = Layer().windows;
    if (hidden) {
        for (HWND window : windows) {
            if (!LiveWindow(window) || window->destroyed || !CanvasOf(window) || window->owner ||
                !(window->style & WS_VISIBLE) || window->minimized)
                continue;
            if (Layer().activeWindow != window) ActivateWindow(window, WA_ACTIVE);
            break;
        }
    }
    HWND first = nullptr;
    for (HWND window : windows) {
        if (!LiveWindow(window) || window->destroyed || !CanvasOf(window) ||
            !(window->style & WS_VISIBLE))
            continue;
        if (hidden && !window->minimized) {
            window->minimized = true;
            window->style |= WS_MINIMIZE;
            DeactivateWindow(window);
            if (LiveWindow(window)) SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
        } else if (!hidden && window->minimized) {
            window->minimized = false;
            window->style &= ~WS_MINIMIZE;
            window->needsPaint = true;
            SendMessageA(window, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(window->clientWidth, window->clientHeight));
            if (!first && LiveWindow(window)) first = window;
        }
    }
    if (first) ActivateWindow(first, WA_ACTIVE);
}

void FollowPageFocus(bool gained) {
    PortableLayer& layer = Layer();
    CanvasHostState& host = CanvasHost();
    host.pageFocused = gained;
    if (!gained) {
        host.shift = host.control = false;  // the keys let go elsewhere are never seen
        if (HWND active = LiveWindow(layer.activeWindow)) DeactivateWindow(active);
        UpdateAppActivation();
    }
}

// The browser left full screen by itself (its own Escape), or would not enter it: to the
// program that is F12.
void LeaveFullScreen() {
    for (HWND window : Layer().windows) {
        if (!window->fullScreenDisplay || window->destroyed) continue;
        PostKey(window, VK_F12, true, false, false);
        PostKey(window, VK_F12, false, false, false);
        return;
    }
}

void TakeEvent(const HostEvent& event) {
    PortableLayer& layer = Layer();
    CanvasHostState& host = CanvasHost();
    switch (event.kind) {
    case HostEvent::VISIBILITY: FollowVisibility(event.on); return;
    case HostEvent::PAGE_FOCUS: FollowPageFocus(event.on); return;
    case HostEvent::FULL_SCREEN_LEFT: LeaveFullScreen(); return;
    default: break;
    }
    HWND window = event.window ? WindowOfCanvasId(event.window) : LiveWindow(layer.activeWindow);
    if (!window) {
        for (HWND candidate : layer.windows)
            if (!window && CanvasOf(candidate) && (candidate->style & WS_VISIBLE))
                window = candidate;
    }
    if (!window || !LiveWindow(window)) return;
    if (window->eventHook && window->eventHook(window, event)) return;
    switch (event.kind) {
    case HostEvent::KEY_DOWN:
    case HostEvent::KEY_UP: {
        const bool down = event.kind == HostEvent::KEY_DOWN;
        if (event.key == VK_SHIFT) host.shift = down;
        if (event.key == VK_CONTROL) host.control = down;
        PostKey(window, event.key, down, event.repeat, event.alt);
        break;
    }
    case HostEvent::MOUSE_DOWN:
        if (layer.activeWindow != window) ActivateWindow(window, WA_CLICKACTIVE);
        if (LiveWindow(window)) PostMouse(window, event);
        break;
    case HostEvent::MOUSE_MOVE:
    case HostEvent::MOUSE_UP: PostMouse(window, event); break;
    default: break;
    }
}

}  // namespace

void ListenToWindow(HostWindow* window, bool hasCanvas) {
    bool& pageHeard = CanvasHost().pageHeard;
    if (!pageHeard) {
        pageHeard = true;
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnKey);
        emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE,
                                     OnPageFocus);
        emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE,
                                      OnPageFocus);
        emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr,
                                                 EM_FALSE, OnFullScreenChange);
    }
    if (!hasCanvas) return;
    const std::string canvas = "#cw-canvas-" + std::to_string(window->id);
    void* id = reinterpret_cast<void*>(static_cast<intptr_t>(window->id));
    emscripten_set_mousedown_callback(canvas.c_str(), id, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(canvas.c_str(), id, EM_FALSE, OnMouse);
    emscripten_set_mousemove_callback(canvas.c_str(), id, EM_FALSE, OnMouse);
    emscripten_set_mouseleave_callback(canvas.c_str(), id, EM_FALSE, OnMouse);
}

void TakeQueuedEvents() {
    CanvasHostState& host = CanvasHost();
    if (JsFullScreenRefused()) LeaveFullScreen();
    // Events a window procedure queues meanwhile wait for the next pump.
    std::deque<HostEvent> events;
    events.swap(host.events);
    for (const HostEvent& event : events) TakeEvent(event);
    // The window that holds the page's focus is the active one, as a click makes it.
    PortableLayer& layer = Layer();
    if (host.pageFocused && !host.pageHidden) {
        HWND focused = ServerKeyboardFocus();
        if (focused && focused != layer.activeWindow) ActivateWindow(focused, WA_CLICKACTIVE);
    }
}

}  // namespace portable
