// dialog_owner.h -- the plain owner window and the quiet procedure the dialog tests open the
// control dialog with
#pragma once

#include "platform/platform.h"

namespace dialog_owner {

// A dialog procedure that only accepts WM_INITDIALOG's focus.
inline INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

inline LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Registers the owner class of that name; once a process, a later call finds it there.
inline void RegisterOwnerClass(const char* className) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.lpszClassName = className;
    RegisterClassExA(&windowClass);
}

// A visible overlapped owner window of that class, at that place and size.
inline HWND MakeOwner(const char* className, int x, int y, int width, int height) {
    return CreateWindowExA(0, className, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width,
                           height, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace dialog_owner
