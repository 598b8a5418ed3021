// layer.h -- the portable layer's one state record, reached through Layer()
//
// Included by the layer's own sources, and by the tests that link cinderwick_platform_internal
// on purpose.
// Everything the layer keeps between calls lives in PortableLayer, except each thread's
// message queue (user32_internal.h), which is per thread by the rules of Win32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/portable/win32/ddraw/ddraw_internal.h"
#include "platform/portable/win32/gdi32/gdi32_internal.h"
#include "platform/portable/win32/user32/user32_internal.h"

struct HICON__;  // user32.cpp

namespace portable {

struct DialogState;  // dialog_internal.h

// The layer's state. Every call reaches it from the thread that runs the windows (the
// program's main thread); only the message queues are shared between threads, each behind
// its own lock.
struct PortableLayer {
    // ---- Start-up and test hooks ----
    bool videoTried = false;
    bool videoReady = false;
    bool headless = false;
    bool invisibleVideoAllowed = false;  // a test may run on a driver that shows nothing
    // What the layer's caller does when the display loses one of the program's own windows
    // (null: a line on standard error and exit code 1).
    void (*lostWindowAnswer)(const char* what) = nullptr;
    bool discardWindowPixels = false;  // blits onto windows succeed and write nothing (benchmarks)
    int32_t failingPixelAllocations = 0;  // so many next AllocatePixels calls fail (tests)
    int32_t failingWindowCreations = 0;   // so many next top-level windows cannot be made (tests)
    // While AdoptForeignWindow runs: the display's window the next top-level window takes as
    // its host window instead of a new one.
    bool adopting = false;
    unsigned long adoptedId = 0;
    // The window the layer last gave the server's keyboard focus, and when, until the host reports
    // it there: meanwhile the host's answer is out of date and the activation waits for it.
    HWND keyboardFocusAsked = nullptr;
    uint32_t keyboardFocusAskedAt = 0;
    // Under a window manager: the window to ask the keys for once the program's messages of
    // the moment are handled (only the last of several asks counts, as the last SetFocus does
    // on Windows); then the window asked for and the server time of the request. The
    // manager's offers of the focus stamped earlier go to that window.
    HWND activationPending = nullptr;
    HWND keysChosen = nullptr;
    unsigned long keysChosenTime = 0;
    // The window a test says holds the display server's keyboard focus, instead of the host's
    // answer; set pretendKeyboardFocus to use it (null: no window of ours has it).
    bool pretendKeyboardFocus = false;
    HWND pretendedKeyboardFocus = nullptr;
    int32_t pretendedDesktopWidth = 0;  // a desktop size a test chose instead of the host's, or 0
    int32_t pretendedDesktopHeight = 0;

    // ---- Resources: the process's module, where calls given no module look ----
    HINSTANCE processModule = nullptr;

    // ---- user32: windows, classes, focus, cursor, icons ----
    std::vector<HWND> windows;    // live windows, in creation order
    std::vector<HWND> graveyard;  // destroyed windows waiting to be freed
    int32_t dispatchDepth = 0;    // window procedures running now
    struct WindowClass {
        WNDCLASSEXA record;
        std::string name;
        ATOM atom;
    };
    std::vector<WindowClass> classes;
    ATOM nextAtom = 0xC000;

    HWND activeWindow = nullptr;
    HWND focusWindow = nullptr;
    bool appActive = false;
    int32_t cursorCount = 0;
    HICON__* arrowCursor = nullptr;  // LoadCursorA's arrow, made on first use and kept
    std::vector<HICON__*> icons;     // every icon LoadIconA handed out, kept for the process

    // ---- gdi32: device contexts and objects ----
    std::vector<HDC> deviceContexts;
    std::unordered_map<void*, GdiObject*> gdiObjects;
    HPALETTE defaultPalette = nullptr;  // stock: the 20 static colours
    HBITMAP defaultBitmap = nullptr;    // stock: the 1 x 1 monochrome bitmap of new memory DCs
    HDC__ pooledDCs[POOLED_DCS];        // records handed out before any from the heap
    bool pooledDCInUse[POOLED_DCS] = {};
    std::vector<uint32_t> blitPicture;  // the general blit's converted rectangle, reused

    // ---- The present (present.cpp) ----
    // The source column of each destination column of the last present of another scale
    // than one or two; it only grows, so that a present of an unchanged size allocates nothing.
    std::vector<int32_t> scaledColumns;
    uint64_t paletteBuilds = 0;  // palette tables built so far: the serial of the latest

    // ---- ddraw: objects, the display mode, the full-screen picture ----
    std::vector<DirectDrawObject*> directDraws;
    int32_t surfaceCount = 0;
    int32_t paletteCount = 0;
    struct DisplayMode {
        bool set = false;
        int32_t width = 0, height = 0, bitsPerPixel = 0;
    } mode;
    uint32_t modeSerial = 1;
    HWND exclusiveWindow = nullptr;
    std::vector<std::pair<int32_t, int32_t>> refusedModes;
    std::vector<uint32_t> primaryPicture;  // the primary surface as 0x00RRGGBB, reused

    // ---- The dialogs (dialog.cpp, dialog_imgui.cpp) ----
    // The live dialogs; a window's hookData names one of them only if it is listed here.
    std::vector<DialogState*> dialogs;
    // The dialog being created, until its window exists: its first messages find it here.
    DialogState* creatingDialog = nullptr;
    int64_t dialogDraws = 0;  // every drawing of a dialog, for the tests that count them
    int32_t dialogScale =
        4;  // the dialogs' scale in quarters (dialog_layout.h), set as one is made
    int32_t pretendedDpi = 0;  // a screen DPI a test chose, or 0 to ask the screen

    // ---- shell32: the opener ShellExecuteA starts (a test may choose another) ----
    std::string shellOpener = "xdg-open";
    bool shellWaits = false;
};

// The layer's state, made on first use and never destroyed: the program's global objects
// release their windows and surfaces from static destructors, which may run after any of ours.
PortableLayer& Layer();

}  // namespace portable
