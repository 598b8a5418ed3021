// display_fullscreen.cpp -- the display surface's exclusive full-screen mode over DirectDraw
#include "display/display_surface.h"

void DisplaySurface::ReleaseSurfaces() {
    if (primarySurface) primarySurface->Release();
    if (backSurface) backSurface->Release();
    if (directDrawPalette) directDrawPalette->Release();
    primarySurface = nullptr;
    backSurface = nullptr;
    directDrawPalette = nullptr;
}

int32_t DisplaySurface::SetFullScreenMode(int32_t width, int32_t height, int32_t bitsPerPixel) {
    if (directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK)
        return 0;
    const DWORD w = static_cast<DWORD>(width), h = static_cast<DWORD>(height),
                bpp = static_cast<DWORD>(bitsPerPixel);
    // A display without the size gets a mode of twice it; the back buffer keeps the size.
    if (directDraw->SetDisplayMode(w, h, bpp) != DD_OK &&
        directDraw->SetDisplayMode(2 * w, 2 * h, bpp) != DD_OK)
        return 0;
    // The cursor's display count goes down once on entering full-screen, so that the one
    // ShowCursor(TRUE) on leaving brings it back after any number of full-screen modes.
    if (!fullScreenActive) ShowCursor(FALSE);
    fullScreenActive = 1;
    return EnterFullScreen(width, height);
}

int32_t DisplaySurface::EnterFullScreen(int32_t w, int32_t h) {
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP));
    SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(WS_EX_TOPMOST));
    ShowWindow(window, SW_SHOWNORMAL);
    SetFocus(window);
    MoveWindow(window, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), FALSE);

    bool made = directDraw != nullptr;
    if (made) {
        surfaceDesc.dwSize = sizeof(DDSURFACEDESC);  // 108 on Windows
        surfaceDesc.dwFlags = DDSD_CAPS;
        surfaceDesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        made = directDraw->CreateSurface(&surfaceDesc, &primarySurface, nullptr) == DD_OK;
    }
    // The primary's description leaves its pixel format in the record for the back buffer.
    if (made) made = primarySurface->GetSurfaceDesc(&surfaceDesc) == DD_OK;
    if (made) {
        surfaceDesc.dwWidth = static_cast<DWORD>(w);
        surfaceDesc.dwHeight = static_cast<DWORD>(h);
        surfaceDesc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        surfaceDesc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        made = directDraw->CreateSurface(&surfaceDesc, &backSurface, nullptr) == DD_OK;
    }
    if (made)
        made = directDraw->CreatePalette(DDPCAPS_8BIT, paletteEntries, &directDrawPalette,
                                         nullptr) == DD_OK;
    if (made) made = primarySurface->SetPalette(directDrawPalette) == DD_OK;
    if (made) return 1;
    // The mode, the exclusive level and the hidden cursor stay; Lock and Present fail
    // until the next SetMode.
    ReleaseSurfaces();
    return 0;
}

int32_t DisplaySurface::PresentFullScreen(int32_t stretch) {
    if (!directDraw || !primarySurface || !backSurface) return 0;
    surfaceDesc.dwSize = sizeof(DDSURFACEDESC);
    primarySurface->GetSurfaceDesc(&surfaceDesc);
    const LONG primaryWidth = static_cast<LONG>(surfaceDesc.dwWidth);
    const LONG primaryHeight = static_cast<LONG>(surfaceDesc.dwHeight);
    RECT destination{0, 0, primaryWidth, primaryHeight};
    backSurface->GetSurfaceDesc(&surfaceDesc);
    const LONG backWidth = static_cast<LONG>(surfaceDesc.dwWidth);
    const LONG backHeight = static_cast<LONG>(surfaceDesc.dwHeight);
    RECT source{0, 0, backWidth, backHeight};
    // Unscaled, the frame sits in the middle; only the widths decide.
    if ((stretch & 1) == 0 && backWidth < primaryWidth) {
        const LONG dx = (primaryWidth - backWidth) / 2;
        const LONG dy = (primaryHeight - backHeight) / 2;
        destination = RECT{dx, dy, dx + backWidth, dy + backHeight};
    }
    const HRESULT result =
        primarySurface->Blt(&destination, backSurface, &source, DDBLT_WAIT, nullptr);
    if (result == DDERR_SURFACELOST) {
        primarySurface->Restore();
        backSurface->Restore();
        return 0;
    }
    return 1;
}

int32_t DisplaySurface::LockFullScreen() {
    if (!backSurface) return 0;
    if (lockCount == 0) {
        surfaceDesc.dwSize = sizeof(DDSURFACEDESC);
        if (backSurface->Lock(nullptr, &surfaceDesc, DDLOCK_WAIT, nullptr) != DD_OK) return 0;
        lockedBuffer.bytesPerPixel = 1;
        lockedBuffer.width = static_cast<int32_t>(surfaceDesc.dwWidth);
        lockedBuffer.height = static_cast<int32_t>(surfaceDesc.dwHeight);
        lockedBuffer.pitch = surfaceDesc.lPitch;
        lockedBuffer.bits = static_cast<uint8_t*>(surfaceDesc.lpSurface);
    }
    return 1;
}

void DisplaySurface::Destroy() {
    dib.FreeBitmap();
    ReleaseSurfaces();
    if (directDraw) {
        if (fullScreenActive) {
            directDraw->RestoreDisplayMode();
            directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
            fullScreenActive = 0;
            ShowCursor(TRUE);
        }
        directDraw->Release();
        directDraw = nullptr;
    }
    window = nullptr;
}
