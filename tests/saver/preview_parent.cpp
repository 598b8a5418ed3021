// preview_parent.cpp -- a stand-in for the window in which Windows shows a screensaver's preview
//
//   preview_parent SCR space|colon   makes a window with a client area of 152 x 112, starts
//                                    "SCR /p HWND" (or "/p:HWND") in it, waits for the preview:
//                                    a visible child of the saver's class over the whole client
//                                    area, painted; then destroys the window and waits for the
//                                    saver to end. Exit code 0 when it ended with 0.
//   preview_parent SCR missing       starts "SCR /p N" with N no window: the settings dialog
//                                    must come, owned by no window, and Cancel ends the saver
//                                    with 0.
//   preview_parent SCR owner         the same for "SCR /c:HWND" of a window of its own: the
//                                    dialog must be owned by that window.
// Every step is said on standard output; a failure on standard error, with exit code 1.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD WAIT_MS = 60000;

int Fail(const char* what) {
    std::fprintf(stderr, "preview_parent: %s\n", what);
    return 1;
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Pumps messages every 20 ms until `ready` holds or WAIT_MS pass; false on time out.
template <typename Ready>
bool PumpUntil(Ready ready) {
    const DWORD start = GetTickCount();
    while (!ready()) {
        if (GetTickCount() - start > WAIT_MS) return false;
        Pump();
        Sleep(20);
    }
    return true;
}

bool Start(const std::string& commandLine, PROCESS_INFORMATION* process) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string line = commandLine;
    return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, process) != 0;
}

// Waits for the saver to end; its exit code, or -1 when it still runs.
long Ended(const PROCESS_INFORMATION& process) {
    DWORD code = 0;
    const bool ended = PumpUntil([&] { return WaitForSingleObject(process.hProcess, 0) == 0; });
    if (!ended || !GetExitCodeProcess(process.hProcess, &code)) return -1;
    return static_cast<long>(code);
}

HWND MakeParent() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Preview Parent";
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassA(&windowClass);
    RECT frame{0, 0, 152, 112};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND parent = CreateWindowA("Preview Parent", "Preview Parent", WS_OVERLAPPEDWINDOW, 50, 50,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    if (parent) ShowWindow(parent, SW_SHOWNORMAL);
    return parent;
}

int Preview(const std::string& saver, bool colon) {
    HWND parent = MakeParent();
    if (!parent) return Fail("no parent window");
    const std::string handle = std::to_string(reinterpret_cast<uintptr_t>(parent));
    PROCESS_INFORMATION process{};
    if (!Start("\"" + saver + "\" /p" + (colon ? ":" : " ") + handle, &process))
        return Fail("the saver could not be started");
    std::printf("started the saver with /p%s%s\n", colon ? ":" : " ", handle.c_str());
    HWND child = nullptr;
    if (!PumpUntil([&] {
            child = FindWindowExA(parent, nullptr, "Cinderwick Screen Saver", nullptr);
            return child != nullptr && IsWindowVisible(child);
        }))
        return Fail("no visible preview window in the parent");
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    RECT inner{}, outer{};
    GetClientRect(child, &inner);
    GetClientRect(parent, &outer);
    std::printf("preview %ldx%ld in a client area of %ldx%ld, %s\n", inner.right, inner.bottom,
                outer.right, outer.bottom, (style & WS_CHILD) ? "a child" : "not a child");
    if ((style & WS_CHILD) == 0) return Fail("the preview is not a child window");
    if (inner.right != outer.right || inner.bottom != outer.bottom)
        return Fail("the preview does not fill the parent's client area");
    if (!PumpUntil([&] { return !GetUpdateRect(child, nullptr, FALSE); }))
        return Fail("the preview was never painted");
    std::printf("painted\n");
    if (WaitForSingleObject(process.hProcess, 0) == 0) return Fail("the saver ended by itself");
    DestroyWindow(parent);
    const long code = Ended(process);
    std::printf("the parent destroyed: the saver ended with %ld\n", code);
    return code == 0 ? 0 : Fail("the saver did not end with 0 when its parent went");
}

// The settings dialog for the argument, owned by `owner` (null: by no window); Cancel ends it.
int Settings(const std::string& saver, const std::string& argument, HWND owner) {
    PROCESS_INFORMATION process{};
    if (!Start("\"" + saver + "\" " + argument, &process))
        return Fail("the saver could not be started");
    HWND dialog = nullptr;
    if (!PumpUntil([&] {
            dialog = FindWindowA(nullptr, "Cinderwick Screen Saver Settings");
            return dialog != nullptr;
        }))
        return Fail("no settings dialog");
    HWND ownedBy = GetWindow(dialog, GW_OWNER);
    std::printf("settings dialog for %s, %s\n", argument.c_str(),
                ownedBy == owner ? "owned as asked" : "owned by another window");
    if (ownedBy != owner) return Fail("the settings dialog has the wrong owner");
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    const long code = Ended(process);
    std::printf("Cancel: the saver ended with %ld\n", code);
    return code == 0 ? 0 : Fail("the settings did not end with 0");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: preview_parent SCR space|colon|missing|owner");
    const std::string form = argv[2];
    if (form == "space" || form == "colon") return Preview(argv[1], form == "colon");
    // A handle that names no window (the saver's own process id is none).
    if (form == "missing") return Settings(argv[1], "/p 4", nullptr);
    if (form == "owner") {
        HWND parent = MakeParent();
        if (!parent) return Fail("no parent window");
        return Settings(argv[1], "/c:" + std::to_string(reinterpret_cast<uintptr_t>(parent)),
                        parent);
    }
    return Fail("the form is space, colon, missing or owner");
}
