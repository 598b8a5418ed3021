// user32_paint.cpp -- window device contexts, the WM_PAINT bracket and the draw hooks' turn
#include "platform/portable/win32/layer.h"
#include "platform/portable/api/user32.h"

// The layer's own names (its records and helpers) are in namespace portable.
using namespace portable;

HDC WINAPI GetDC(HWND window) {
    if (window && !LiveWindow(window)) return nullptr;
    return NewDeviceContext(window, false);
}

int WINAPI ReleaseDC(HWND window, HDC dc) {
    if (!DeviceContextIsLive(dc) || dc->memory || dc->window != window) return 0;
    if (LiveWindow(window)) FlushWindow(window);
    FreeDeviceContext(dc);
    return 1;
}

HDC WINAPI BeginPaint(HWND window, PAINTSTRUCT* paint) {
    if (!LiveWindow(window) || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    paint->fErase = FALSE;  // the class has no background brush: nothing is erased
    paint->rcPaint = RECT{0, 0, window->clientWidth, window->clientHeight};
    window->needsPaint = false;
    paint->hdc = NewDeviceContext(window, false);
    return paint->hdc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    return ReleaseDC(window, paint->hdc) ? TRUE : FALSE;
}

namespace portable {

void RunDrawHooks() {
    const std::vector<HWND> windows = Layer().windows;
    for (HWND window : windows) {
        if (!LiveWindow(window) || !window->drawHook || !window->needsPaint) continue;
        if ((window->style & WS_VISIBLE) == 0 || window->minimized) continue;
        window->needsPaint = false;
        window->drawHook(window);
    }
    FreeDestroyedWindows();
}

}  // namespace portable
