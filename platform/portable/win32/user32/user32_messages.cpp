// user32_messages.cpp -- the thread's message queue: peek, get, wait, post, send, dispatch
#include "platform/portable/win32/layer.h"
#include "platform/portable/api/user32.h"

// The layer's own names (its records and helpers) are in namespace portable.
using namespace portable;

namespace portable {

std::shared_ptr<MessageQueue> ThreadQueue() {
    thread_local std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();
    return queue;
}

}  // namespace portable

namespace {

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (window && msg.hwnd != window) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

// A window whose update region is not empty, as WM_PAINT is due for it.
HWND WindowToPaint(HWND filter) {
    for (HWND window : Layer().windows) {
        if (window->destroyed || !window->needsPaint || window->drawHook) continue;
        if ((window->style & WS_VISIBLE) == 0 || window->minimized) continue;
        if (filter && window != filter) continue;
        return window;
    }
    return nullptr;
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = Layer().videoReady ? HostTicks() : 0;
    return msg;
}

// Takes the next message without waiting, in Windows' order: posted and input messages,
// then the quit request, then WM_PAINT.
bool NextMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    MessageQueue& queue = *ThreadQueue();
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            if (!Matches(*it, window, filterMin, filterMax)) continue;
            *msg = *it;
            if (remove) queue.posted.erase(it);
            return true;
        }
        if (queue.quitPosted &&
            (filterMin == 0 || (WM_QUIT >= filterMin && WM_QUIT <= filterMax))) {
            *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
            if (remove) queue.quitPosted = false;
            return true;
        }
    }
    if (filterMin == 0 || (WM_PAINT >= filterMin && WM_PAINT <= filterMax)) {
        if (HWND paint = WindowToPaint(window)) {
            *msg = MakeMessage(paint, WM_PAINT, 0, 0);  // stays due until BeginPaint
            return true;
        }
    }
    return false;
}

bool AnythingWaits() {
    MSG msg;
    return NextMessage(&msg, nullptr, 0, 0, false);
}

}  // namespace

BOOL WINAPI PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    if (!msg) return FALSE;
    PumpEvents(false);
    if (NextMessage(msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0)) return TRUE;
    // Nothing waits: the program is about to draw a frame or to wait, and the dialogs show
    // what the handled messages did to them.
    RunDrawHooks();
    return NextMessage(msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    if (window && !LiveWindow(window)) return -1;
    PumpEvents(false);
    while (!NextMessage(msg, window, filterMin, filterMax, true)) {
        if (!Layer().videoReady) {
            // Without video nothing can arrive but what this thread posts; say so instead
            // of blocking for ever.
            return -1;
        }
        RunDrawHooks();
        PumpEvents(true);
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI WaitMessage() {
    PumpEvents(false);
    while (!AnythingWaits()) {
        if (!Layer().videoReady) return FALSE;
        RunDrawHooks();
        if (AnythingWaits()) break;
        PumpEvents(true);
    }
    return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    const WPARAM key = msg->wParam;
    const HostKeys keys = HostKeysHeld();
    const bool shift = keys.shift;
    const bool caps = keys.capsLock;
    int character = 0;
    if (key >= 'A' && key <= 'Z') {
        character = (shift != caps) ? static_cast<int>(key) : static_cast<int>(key) + ('a' - 'A');
        if (keys.control) character = static_cast<int>(key) - 'A' + 1;
    } else if (key >= '0' && key <= '9' && !shift) {
        character = static_cast<int>(key);
    } else if (key == VK_SPACE || key == VK_BACK || key == VK_TAB || key == VK_RETURN ||
               key == VK_ESCAPE) {
        character = static_cast<int>(key);
    }
    if (character == 0) return FALSE;
    const UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    PostMessageA(msg->hwnd, message, static_cast<WPARAM>(character), msg->lParam);
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg || !LiveWindow(msg->hwnd)) return 0;
    const LRESULT result = CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    FreeDestroyedWindows();
    return result;
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<MessageQueue> queue;
    if (window) {
        if (!LiveWindow(window)) return FALSE;
        queue = window->queue;
    } else {
        queue = ThreadQueue();
    }
    {
        std::lock_guard<std::mutex> guard(queue->lock);
        queue->posted.push_back(MakeMessage(window, message, wParam, lParam));
    }
    HostWake();  // a thread waiting for events hears of it
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!LiveWindow(window)) return 0;
    return CallProcedure(window, message, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    MessageQueue& queue = *ThreadQueue();
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.quitPosted = true;
    queue.quitCode = exitCode;
}
