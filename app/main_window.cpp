// main_window.cpp -- the main window's procedure: keys and mouse become requests; F11 a picture
#include "app/app.h"
#include "app/picture.h"
#include "app/resource.h"
#include "display/display_surface.h"
#include "sim/state/state.h"
#include "sim/state/window_handles.h"

namespace {

// F11 keeps a picture of the frame.
constexpr WPARAM PICTURE_KEY = VK_F11;
// Bit 30 of a key message: the key was already down, an auto-repeat. Holding F11 keeps
// one picture, not one for every repeat.
constexpr LPARAM KEY_WAS_DOWN = LPARAM{1} << 30;

// A pointer message's coordinates: two unsigned 16-bit words, never negative.
int32_t PointerX(LPARAM lParam) {
    return static_cast<int32_t>(static_cast<uint32_t>(lParam) & 0xFFFF);
}
int32_t PointerY(LPARAM lParam) {
    return static_cast<int32_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF);
}

// The frame is stretched over the whole client area, so a client position maps to the
// simulation pixel under it: scaled by simulation size over client size, truncated.
// Without a usable client area (minimized, no window) the position is taken as it is.
int32_t ToSimulation(int32_t position, int32_t simSize, LONG clientSize) {
    if (clientSize <= 0 || simSize <= 0) return position;
    return static_cast<int32_t>(static_cast<int64_t>(position) * simSize / clientSize);
}

void StorePointer(HWND window, LPARAM lParam, int32_t& x, int32_t& y) {
    RECT client{};
    const BOOL known = GetClientRect(window, &client);
    x = PointerX(lParam);
    y = PointerY(lParam);
    if (known) {
        x = ToSimulation(x, simWidth, client.right - client.left);
        y = ToSimulation(y, simHeight, client.bottom - client.top);
    }
}

void HandleKey(HWND window, WPARAM key) {
    switch (key) {
    case VK_BACK: emitterRequested = 1; break;
    case VK_RETURN: cometRequested = 1; break;
    case VK_ESCAPE: DestroyWindow(window); break;
    case VK_SPACE: freezeRequested = 1; break;
    case VK_F12:
        fullScreen = fullScreen == 0 ? 1 : 0;
        SendDlgItemMessageA(controlDialog, IDC_FULLSCREEN, BM_SETCHECK,
                            static_cast<WPARAM>(fullScreen), 0);
        modeChangePending = 1;
        break;
    default: break;
    }
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_ACTIVATE: minimized = static_cast<int32_t>(HIWORD(wParam)); break;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        BeginPaint(window, &paint);
        screen.Present(0);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_ACTIVATEAPP: appActive = wParam != 0 ? 1 : 0; break;
    case WM_KEYDOWN:
        if (wParam == PICTURE_KEY) {
            if ((lParam & KEY_WAS_DOWN) == 0) SavePicture();
            break;
        }
        HandleKey(window, wParam);
        break;
    case WM_MOUSEMOVE: StorePointer(window, lParam, mouseX, mouseY); break;
    case WM_LBUTTONDOWN: leftButtonDown = 1; break;
    case WM_LBUTTONUP: leftButtonDown = 0; break;
    case WM_RBUTTONDOWN:
        explodeRequested = 1;
        StorePointer(window, lParam, explodeX, explodeY);
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
