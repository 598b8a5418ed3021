// display_surface.h -- the display: main window, windowed DIB or full-screen DirectDraw, lock
//
// Start-up creates it and sets the first mode; the frame step locks, draws, unlocks and
// presents it once per frame and re-applies the mode on request; the colour schemes give
// it palettes; the window procedure presents it on WM_PAINT. Every operation answers 1
// for success and 0 for failure and says nothing.
#pragma once

#include <cstdint>

#include "display/dib_surface.h"
#include "platform/platform.h"
#include "sim/state/state.h"

class DisplaySurface {
public:
    DisplaySurface();
    ~DisplaySurface();
    DisplaySurface(const DisplaySurface&) = delete;
    DisplaySurface& operator=(const DisplaySurface&) = delete;

    // Registers the class `title`, opens the centred window with a client area of
    // width x height (its handle goes to *windowOut) and makes the DirectDraw object.
    // iconId 0 takes the system's application icon.
    int32_t Create(int32_t width, int32_t height, const char* title, HINSTANCE instance,
                   HWND* windowOut, WNDPROC windowProc, int32_t iconId);
    // Throws the old back buffer away and enters the windowed or the exclusive full-screen
    // mode; a full-screen size the display refuses is tried at twice the size.
    int32_t SetMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t fullScreen);
    // Draws into a window made elsewhere (a screensaver's): the windowed mode's back buffer of
    // width x height for it, scaled over its client area by Present(1); the window itself is
    // neither placed, styled nor shown. A window procedure of the caller's presents it.
    int32_t AttachWindow(HWND window, int32_t width, int32_t height);
    // Stores the client size for windowed mode and, when windowed, fits and centres the window.
    int32_t FitWindow(int32_t clientWidth, int32_t clientHeight);
    // 256 entries of 4 bytes (r,g,b,unused) or null: stores the colours and applies them
    // to the current mode; null re-applies the stored ones.
    int32_t SetPalette(const uint8_t* entries);
    int32_t RealizePalette();
    // Copies the frame to the window or the screen; bit 0 of stretch scales it to fill.
    int32_t Present(int32_t stretch);
    // Nested locks hand out the same description; only the outermost locks anything.
    int32_t Lock(LockedBuffer* out);
    int32_t Unlock();
    // The full-screen half of SetMode, once the display mode is set.
    int32_t EnterFullScreen(int32_t w, int32_t h);
    // Releases the DirectDraw objects and leaves full-screen; the window is left alone.
    void Destroy();

    // Read-only views for tests and tools.
    int32_t IsFullScreen() const { return fullScreenActive; }
    HWND Window() const { return window; }
    int32_t LockCount() const { return lockCount; }
    int32_t WindowX() const { return windowX; }
    int32_t WindowY() const { return windowY; }
    int32_t ClientWidth() const { return clientWidth; }
    int32_t ClientHeight() const { return clientHeight; }
    int32_t WindowWidth() const { return windowWidth; }
    int32_t WindowHeight() const { return windowHeight; }
    const DibSurface& Dib() const { return dib; }
    bool HasDirectDraw() const { return directDraw != nullptr; }
    bool HasFullScreenSurfaces() const {
        return primarySurface && backSurface && directDrawPalette;
    }

private:
    void PlaceWindow(int32_t cw, int32_t ch);
    void ReleaseSurfaces();
    int32_t SetFullScreenMode(int32_t width, int32_t height, int32_t bitsPerPixel);
    int32_t PresentFullScreen(int32_t stretch);
    int32_t LockFullScreen();

    int32_t fullScreenActive;
    WNDCLASSEXA windowClass;
    HWND window;
    DibSurface dib;
    LPDIRECTDRAW directDraw;
    LPDIRECTDRAWSURFACE primarySurface;
    LPDIRECTDRAWSURFACE backSurface;
    LPDIRECTDRAWPALETTE directDrawPalette;
    PALETTEENTRY paletteEntries[256];
    LockedBuffer lockedBuffer;
    int32_t lockCount;
    int32_t windowX, windowY;
    int32_t clientWidth, clientHeight;
    int32_t windowWidth, windowHeight;
    DDSURFACEDESC surfaceDesc;
};

// The one display surface; constructed before WinMain, after fireNoise and frameTimer, and
// destroyed at process exit before them (support/global_objects.cpp).
extern DisplaySurface screen;
