// ddraw.h -- the DirectDraw subset of the full-screen display: object, surfaces, palette
//
// The interfaces are plain classes with the COM methods the program calls, so that
// `directDraw->SetCooperativeLevel(...)` reads the same on both platforms.
#pragma once

#include "platform/portable/api/gdi32.h"
#include "platform/portable/api/win_types.h"

// Declares the types, constants and calls through which a program takes over the screen and shows
// palettised or RGB pixels. DirectDrawCreate yields an IDirectDraw, which in turn creates the
// surfaces and palettes; a palette affects a surface once SetPalette attaches it. DDSURFACEDESC
// carries data both ways: it describes the surface wanted in CreateSurface and brings back size,
// pitch and address from GetSurfaceDesc and Lock. Full-screen use sets the cooperative level
// first, then the display mode, then creates the primary surface. Calls report through HRESULT,
// and the objects are released by reference count.
struct IUnknown;
struct GUID;
class IDirectDraw;
class IDirectDrawSurface;
class IDirectDrawPalette;
typedef IDirectDraw* LPDIRECTDRAW;
typedef IDirectDrawSurface* LPDIRECTDRAWSURFACE;
typedef IDirectDrawPalette* LPDIRECTDRAWPALETTE;

// An inclusive range of colours; a single colour key has the same value in both members.
struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

struct DDSCAPS {
    DWORD dwCaps;
};

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};
static_assert(sizeof(DDPIXELFORMAT) == 32, "DDPIXELFORMAT is 32 bytes");

// 108 bytes with 32-bit pointers as on Windows; the pointer makes it larger on 64-bit
// systems, so callers set dwSize to sizeof(DDSURFACEDESC).
struct DDSURFACEDESC {
    DWORD dwSize;
    // The DDSD_ bits name the members that hold values; a member whose bit is clear is not to be
    // relied on.
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    union {
        // Bytes from one row to the next, which can exceed the width. With 8-bit pixels and a
        // pitch of 640, pixel (5, 2) lies 2 * 640 + 5 = 1285 bytes after lpSurface.
        LONG lPitch;
        DWORD dwLinearSize;
    };
    DWORD dwBackBufferCount;
    union {
        DWORD dwMipMapCount;
        DWORD dwZBufferBitDepth;
        DWORD dwRefreshRate;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    LPVOID lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};
typedef DDSURFACEDESC* LPDDSURFACEDESC;
// Eight 4-byte members come first, hence 32. lpSurface then follows at 36 with 32-bit pointers,
// but at 40 with 64-bit ones, after four bytes of padding.
static_assert(offsetof(DDSURFACEDESC, dwReserved) == 32, "members before lpSurface as on Windows");
static_assert(sizeof(void*) != 4 || sizeof(DDSURFACEDESC) == 108,
              "DDSURFACEDESC is 108 bytes on 32-bit");

// Incomplete in this header, so Blt's effects can be passed on only as a pointer, usually null.
struct DDBLTFX;
typedef DDBLTFX* LPDDBLTFX;

// ---- Results ----
constexpr HRESULT DD_OK = 0;
// The top bit makes each error negative in a signed HRESULT, so a test for below zero catches them
// all. This value is also E_FAIL.
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DDERR_INVALIDMODE = static_cast<HRESULT>(0x88760078u);
constexpr HRESULT DDERR_INVALIDOBJECT = static_cast<HRESULT>(0x88760082u);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = static_cast<HRESULT>(0x88760091u);
constexpr HRESULT DDERR_INVALIDRECT = static_cast<HRESULT>(0x88760096u);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = static_cast<HRESULT>(0x887600E1u);
constexpr HRESULT DDERR_NOTLOCKED = static_cast<HRESULT>(0x887601AEu);
constexpr HRESULT DDERR_SURFACEBUSY = static_cast<HRESULT>(0x887601ACu);
// Restore gives a lost surface its memory back but not its picture, so the caller must draw it
// again.
constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2u);
constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DDERR_WRONGMODE = static_cast<HRESULT>(0x8876024Bu);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = static_cast<HRESULT>(0x88760234u);
constexpr HRESULT DDERR_NODIRECTDRAWHW = static_cast<HRESULT>(0x88760253u);

// ---- SetCooperativeLevel ----
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
// Valid only together with DDSCL_FULLSCREEN, giving 0x11.
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;

// ---- Surface description members and capabilities ----
constexpr DWORD DDSD_CAPS = 0x00000001;
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
constexpr DWORD DDSD_LPSURFACE = 0x00000800;
// DDSCAPS_ bits belong in ddsCaps.dwCaps. The groups reuse values: 0x40 is also DDPF_RGB and
// DDPCAPS_ALLOW256, so a bit in the wrong member still compiles.
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr DWORD DDPF_RGB = 0x00000040;

// ---- Palettes, blits and locks ----
constexpr DWORD DDPCAPS_8BIT = 0x00000004;
constexpr DWORD DDPCAPS_ALLOW256 = 0x00000040;
constexpr DWORD DDBLT_WAIT = 0x01000000;
constexpr DWORD DDLOCK_WAIT = 0x00000001;

class IDirectDraw {
public:
    HRESULT SetCooperativeLevel(HWND window, DWORD flags);
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel);
    HRESULT RestoreDisplayMode();
    HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, IUnknown* outer);
    HRESULT CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,
                          IUnknown* outer);
    ULONG AddRef();
    ULONG Release();

protected:
    IDirectDraw() = default;
    // Protected and not virtual: callers cannot delete through the interface pointer and must give
    // it up with Release.
    ~IDirectDraw() = default;
};

class IDirectDrawSurface {
public:
    HRESULT GetSurfaceDesc(LPDDSURFACEDESC desc);
    HRESULT SetPalette(LPDIRECTDRAWPALETTE palette);
    HRESULT Blt(LPRECT destRect, LPDIRECTDRAWSURFACE source, LPRECT sourceRect, DWORD flags,
                LPDDBLTFX effects);
    // On success desc holds the address and pitch, valid until Unlock.
    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event);
    HRESULT Unlock(LPVOID bits);
    HRESULT Restore();
    HRESULT IsLost();
    ULONG AddRef();
    ULONG Release();

protected:
    IDirectDrawSurface() = default;
    ~IDirectDrawSurface() = default;
};

class IDirectDrawPalette {
public:
    HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries);
    HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries);
    ULONG AddRef();
    ULONG Release();

protected:
    IDirectDrawPalette() = default;
    ~IDirectDrawPalette() = default;
};

// Only the active display driver (a null GUID) exists here.
HRESULT WINAPI DirectDrawCreate(GUID* driver, LPDIRECTDRAW* directDraw, IUnknown* outer);
