// display_windowed.cpp -- the display surface's window, its placement and the windowed DIB mode
#include <cstdio>
#include <cstring>

#include "display/display_surface.h"

// Opens or adopts a window and sends palette, lock and present calls to either a DIB section or
// the DirectDraw surfaces, as fullScreenActive decides. Create has to succeed before SetMode,
// which needs both the window and the DirectDraw object; AttachWindow is the other way in and does
// without DirectDraw. A frame is Lock, draw, Unlock, Present: while lockCount is above zero,
// presenting and changing the mode are refused. The palette and client size are stored here and
// outlive a change of mode.
DisplaySurface::DisplaySurface()
    : fullScreenActive(0),
      windowClass(),
      window(nullptr),
      dib(),
      directDraw(nullptr),
      primarySurface(nullptr),
      backSurface(nullptr),
      directDrawPalette(nullptr),
      paletteEntries(),
      lockedBuffer(),
      lockCount(0),
      windowX(0),
      windowY(0),
      clientWidth(0),
      clientHeight(0),
      windowWidth(0),
      windowHeight(0),
      surfaceDesc() {}

// Destroy clears what it releases, so a second run after an explicit call finds nothing left. The
// palette that it leaves in dib goes with that member's own destructor.
DisplaySurface::~DisplaySurface() { Destroy(); }

void DisplaySurface::PlaceWindow(int32_t cw, int32_t ch) {
    if (fullScreenActive || !window) return;
    ShowWindow(window, SW_SHOWNORMAL);
    RECT rect{0, 0, cw, ch};
    // Grows the client rectangle by the frame, which makes left and top negative; hence the
    // subtractions below. If the frame adds 16 x 39, a 640 x 480 client becomes 656 x 519 and sits
    // at 632, 280 on a 1920 x 1080 screen.
    AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
    windowWidth = rect.right - rect.left;
    windowHeight = rect.bottom - rect.top;
    // A window larger than the screen sits at its top-left corner.
    windowX = (GetSystemMetrics(SM_CXSCREEN) - windowWidth) / 2;
    windowY = (GetSystemMetrics(SM_CYSCREEN) - windowHeight) / 2;
    if (windowX <= 0) windowX = 0;
    if (windowY <= 0) windowY = 0;
    MoveWindow(window, windowX, windowY, windowWidth, windowHeight, TRUE);
}

int32_t DisplaySurface::FitWindow(int32_t cw, int32_t ch) {
    // Stored even when the call then answers 0, so a size given during full-screen is used by the
    // next windowed SetMode.
    clientWidth = cw;
    clientHeight = ch;
    if (fullScreenActive || !window) return 0;
    PlaceWindow(cw, ch);
    return 1;
}

int32_t DisplaySurface::Create(int32_t width, int32_t height, const char* title, HINSTANCE instance,
                               HWND* windowOut, WNDPROC windowProc, int32_t iconId) {
    if (lockCount > 0) return 0;
    windowClass.cbSize = sizeof(WNDCLASSEXA);  // 48 on Windows
    windowClass.style = CS_VREDRAW | CS_HREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;  // the frame covers the client area: nothing to erase
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = title;
    if (iconId != 0) {
        windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(iconId));
    } else {
        windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    }
    windowClass.hIconSm = windowClass.hIcon;
    // The result is not tested here: if no class of this name exists, CreateWindowExA fails and
    // the null check below catches it.
    RegisterClassExA(&windowClass);

    // Created hidden, with width and height as the outer size for now; PlaceWindow shows it and
    // enlarges it to fit the client area.
    window = CreateWindowExA(0, title, title, WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr,
                             nullptr, instance, nullptr);
    // Written before the check, so the caller's handle becomes null on failure.
    if (windowOut) *windowOut = window;
    if (!window) {
        Destroy();
        return 0;
    }

    clientWidth = width;
    clientHeight = height;
    PlaceWindow(width, height);
    ShowWindow(window, SW_SHOWNORMAL);
    SetFocus(window);

    if (DirectDrawCreate(nullptr, &directDraw, nullptr) == DD_OK) {
        directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
        return 1;
    }
    // The window stays on the screen; the caller's copy of its handle stays set.
    Destroy();
    return 0;
}

int32_t DisplaySurface::SetMode(int32_t width, int32_t height, int32_t bitsPerPixel,
                                int32_t fullScreen) {
    if (lockCount > 0 || !directDraw || !window) return 0;
    // Checked before anything is released, so bad arguments leave the current mode intact. At 8
    // bits a width divisible by 4 needs no row padding: 640 gives a pitch of 640, while 642 would
    // give 644.
    if (width <= 0 || width % 4 != 0 || height <= 0 || bitsPerPixel <= 0) return 0;

    // Both kinds of back buffer go, whichever mode was active. A failure after this point leaves
    // nothing to lock or present.
    dib.FreeBitmap();
    ReleaseSurfaces();
    if (fullScreen) return SetFullScreenMode(width, height, bitsPerPixel);

    if (fullScreenActive) {
        directDraw->RestoreDisplayMode();
        // Must be cleared before PlaceWindow, which does nothing in full-screen. The display mode
        // is restored first so that centring uses the desktop's size.
        fullScreenActive = 0;
        ShowCursor(TRUE);
    }
    if (directDraw->SetCooperativeLevel(window, DDSCL_NORMAL) != DD_OK) return 0;
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
    SetWindowLongA(window, GWL_EXSTYLE, 0);
    ShowWindow(window, SW_SHOWNORMAL);
    SetFocus(window);
    // The stored client size: the caller follows with FitWindow for the new one.
    PlaceWindow(clientWidth, clientHeight);
    // The windowed back buffer is always 8 bits deep; the depth only matters to a display mode.
    // Without it every Lock fails and the window stays black, so the caller is told, and the
    // debugger output says why.
    if (dib.Create(window, width, height, 8)) return 1;
    char line[128];
    std::snprintf(line, sizeof line,
                  "Cinderwick: no %d x %d back buffer could be made for the window\n",
                  static_cast<int>(width), static_cast<int>(height));
    OutputDebugStringA(line);
    return 0;
}

int32_t DisplaySurface::AttachWindow(HWND shown, int32_t width, int32_t height) {
    if (lockCount > 0 || !shown || width <= 0 || width % 4 != 0 || height <= 0) return 0;
    // Leaves full-screen and drops DirectDraw, so later locks and presents take the DIB branch and
    // SetMode answers 0. It also clears window, so the new handle is stored afterwards.
    Destroy();
    window = shown;
    RECT client{};
    GetClientRect(window, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    clientWidth = client.right;
    clientHeight = client.bottom;
    return dib.Create(window, width, height, 8);
}

int32_t DisplaySurface::SetPalette(const uint8_t* entries) {
    if (entries) {
        for (int i = 0; i < 256; ++i) {
            paletteEntries[i].peRed = entries[4 * i];
            paletteEntries[i].peGreen = entries[4 * i + 1];
            paletteEntries[i].peBlue = entries[4 * i + 2];
        }
    }
    if (!fullScreenActive) {
        // Without a section this only leaves the colours stored, still answering 1. A new section
        // needs another SetPalette call, for which null is enough; EnterFullScreen builds its
        // palette from the stored colours itself.
        dib.SetPalette(reinterpret_cast<const uint8_t*>(paletteEntries));
        return 1;
    }
    if (!directDrawPalette) return 0;
    return directDrawPalette->SetEntries(0, 0, 256, paletteEntries) == DD_OK ? 1 : 0;
}

int32_t DisplaySurface::RealizePalette() {
    if (!fullScreenActive) dib.RealizePalette();
    return 1;
}

int32_t DisplaySurface::Present(int32_t stretch) {
    if (lockCount > 0) return 0;
    if (fullScreenActive) return PresentFullScreen(stretch);
    // BeginBlit answers null without a section before it takes any device context, so this early
    // return owes no EndBlit.
    if (!window || !dib.BeginBlit()) return 0;
    if (stretch & 1) {
        RECT client{};
        GetClientRect(window, &client);
        dib.StretchBlit(0, 0, client.right, client.bottom, 0, 0, dib.Width(), dib.Height());
    } else {
        dib.Blit(0, 0, 0, 0, dib.Width(), dib.Height());
    }
    dib.EndBlit();
    return 1;
}

int32_t DisplaySurface::Lock(LockedBuffer* out) {
    if (!out) return 0;
    if (lockCount < 0) lockCount = 0;
    if (fullScreenActive) {
        // Called for nested locks too; it locks the surface only when the count is 0.
        if (!LockFullScreen()) return 0;
    } else if (lockCount == 0) {
        GdiFlush();  // GDI's pending work on the section ends before the caller draws
        lockedBuffer.bits = dib.Bits();
        // Failing before the count goes up means that a refused Lock must not be paired with an
        // Unlock.
        if (!lockedBuffer.bits) return 0;
        lockedBuffer.width = dib.Width();
        lockedBuffer.height = dib.Height();
        lockedBuffer.pitch = dib.Pitch();
        lockedBuffer.bytesPerPixel = dib.BitsPerPixel() / 8;
    }
    ++lockCount;
    *out = lockedBuffer;
    return 1;
}

int32_t DisplaySurface::Unlock() {
    if (lockCount <= 0) {
        lockCount = 0;
        return 0;
    }
    // After two Locks the first Unlock only lowers the count to 1; the second reaches 0 and
    // releases the full-screen surface.
    --lockCount;
    // A DIB section's pixels need no unlocking.
    if (lockCount == 0 && fullScreenActive && backSurface) backSurface->Unlock(lockedBuffer.bits);
    return 1;
}
