// portable_test_support.h -- helpers of the display and platform tests: headless video, a log
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/portable/api/headless.h"
#include "platform/portable/api/test_hooks.h"

namespace testing_support {

// Every message a test window received, in order.
struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Received>& ReceivedMessages() {
    static std::vector<Received> received;
    return received;
}

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ReceivedMessages().push_back(Received{window, message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

inline int CountOf(UINT message) {
    int n = 0;
    for (const Received& r : ReceivedMessages())
        if (r.message == message) ++n;
    return n;
}

// The offscreen video driver, so that no test needs a display.
inline void StartHeadless() { portable::UseHeadlessVideo(); }

// Registers (once) and creates a plain overlapped test window with the recording procedure.
inline HWND MakeTestWindow(int width, int height, DWORD style = WS_OVERLAPPEDWINDOW) {
    StartHeadless();
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(WNDCLASSEXA);
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.lpszClassName = "CinderwickTestWindow";
        registered = RegisterClassExA(&windowClass) != 0;
    }
    return CreateWindowExA(0, "CinderwickTestWindow", "test", style, 0, 0, width, height, nullptr,
                           nullptr, nullptr, nullptr);
}

// Handles every waiting message, as the program's loop does between frames.
inline void DrainMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

inline uint32_t Rgb(int r, int g, int b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

}  // namespace testing_support
