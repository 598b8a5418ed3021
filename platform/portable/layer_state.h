// layer_state.h -- the portable layer's own records and state, shared by its implementation files
//
// Nothing above the platform seam includes this. The window record is the target of
// every HWND; a dialog or other window kind hooks into it through eventHook and drawHook.
#pragma once

#include <SDL.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/portable/ddraw.h"
#include "platform/portable/gdi32.h"
#include "platform/portable/store_choice.h"
#include "platform/portable/user32.h"

// The number of a resource named by MAKEINTRESOURCEA.
#define RESOURCE_NUMBER(p) (static_cast<WORD>(reinterpret_cast<ULONG_PTR>(p) & 0xFFFF))

// Posted messages of one thread, and its quit request.
struct MessageQueue {
    std::mutex lock;
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
};

// The record behind an HWND.
struct HWND__ {
    std::string className;
    std::string title;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG userData = 0;
    LONG id = 0;
    HWND owner = nullptr;  // owner or parent; owned windows go when it is destroyed

    RECT windowRect{};      // outer rectangle in screen (or display-mode) coordinates
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;

    bool minimized = false;
    bool maximized = false;
    bool destroyed = false;   // DestroyWindow has run; the record is freed at a safe point
    bool needsPaint = false;  // the update region is not empty: WM_PAINT (or drawHook) is due
    bool drawn = false;       // pixels were written since the SDL window was last updated

    SDL_Window* sdlWindow = nullptr;
    uint32_t sdlWindowId = 0;
    bool fullScreenDisplay = false;  // the SDL window shows a display mode over the desktop

    std::shared_ptr<MessageQueue> queue;  // the creating thread's queue

    // Sees every SDL event of this window first; returning true keeps the default
    // translation into messages from running.
    std::function<bool(HWND, const SDL_Event&)> eventHook;
    // When set, the window is painted by this call instead of by WM_PAINT.
    std::function<void(HWND)> drawHook;
    void* hookData = nullptr;
};

// ---- GDI objects ----
enum class GdiKind { Bitmap, Palette };

struct GdiObject {
    GdiKind kind;
    bool stock = false;
    int32_t selections = 0;  // device contexts holding it
    explicit GdiObject(GdiKind k) : kind(k) {}
};

struct HBITMAP__ : GdiObject {
    HBITMAP__() : GdiObject(GdiKind::Bitmap) {}
    int32_t width = 0, height = 0, bitsPerPixel = 0, pitch = 0;
    uint8_t* bits = nullptr;  // 64-byte aligned, top row first
    RGBQUAD colors[256]{};
};

struct HPALETTE__ : GdiObject {
    HPALETTE__() : GdiObject(GdiKind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct HDC__ {
    HWND window = nullptr;  // the window drawn to, for DCs of GetDC and BeginPaint
    bool memory = false;    // made by CreateCompatibleDC
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
};

// ---- DirectDraw objects ----
class SurfaceObject;
class PaletteObject;

class DirectDrawObject : public IDirectDraw {
public:
    ULONG refs = 1;
    HWND cooperativeWindow = nullptr;
    DWORD cooperativeFlags = 0;
    std::vector<SurfaceObject*> surfaces;
    std::vector<PaletteObject*> palettes;
};

class SurfaceObject : public IDirectDrawSurface {
public:
    ULONG refs = 1;
    DirectDrawObject* owner = nullptr;
    bool primary = false;
    DWORD caps = 0;
    int32_t width = 0, height = 0, bitsPerPixel = 0, pitch = 0;
    uint8_t* bits = nullptr;  // 64-byte aligned
    bool locked = false;
    bool lost = false;
    uint32_t modeSerial = 0;  // display mode the primary was made for
    PaletteObject* palette = nullptr;
};

class PaletteObject : public IDirectDrawPalette {
public:
    ULONG refs = 1;
    DirectDrawObject* owner = nullptr;
    PALETTEENTRY entries[256]{};
};

// ---- The layer ----
struct PortableLayer {
    bool videoTried = false;
    bool videoReady = false;
    bool headless = false;
    bool discardWindowPixels = false;  // blits onto windows succeed and write nothing (benchmarks)
    portable::BlitStores blitStores = portable::BlitStores::Timed;  // how blits past the streaming size store
    portable::StoreChoice storeChoices[2];  // for unscaled blits and those enlarged twice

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

    std::vector<HDC> deviceContexts;
    std::unordered_map<void*, GdiObject*> gdiObjects;
    HPALETTE defaultPalette = nullptr;  // stock: the 20 static colours
    HBITMAP defaultBitmap = nullptr;    // stock: the 1 x 1 monochrome bitmap of new memory DCs

    std::vector<DirectDrawObject*> directDraws;
    int32_t surfaceCount = 0;
    int32_t paletteCount = 0;
    struct DisplayMode {
        bool set = false;
        int32_t width = 0, height = 0, bitsPerPixel = 0;
    } mode;
    uint32_t modeSerial = 1;
    HWND exclusiveWindow = nullptr;
    SDL_Rect fullScreenPicture{};  // where the mode's picture lies on the full-screen window
    std::vector<std::pair<int32_t, int32_t>> refusedModes;
};

PortableLayer& Layer();

// Starts SDL's video once; false when no video driver could be started.
bool StartVideo();
// The calling thread's message queue.
std::shared_ptr<MessageQueue> ThreadQueue();
// The record if the handle names a live window, else null.
HWND LiveWindow(HWND window);
// Calls the window's procedure, keeping the record alive while it runs.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Frees destroyed window records once no window procedure runs.
void FreeDestroyedWindows();
// The frame around the client area of a window of this style, in pixels.
RECT FrameOf(DWORD style, DWORD exStyle);
// Desktop size (not the display mode's).
bool DesktopSize(int32_t* width, int32_t* height);

// Reads SDL's events into messages; with wait, blocks until at least one arrives.
void PumpEvents(bool wait);
// Makes the window active and focused as a click or ShowWindow would.
void ActivateWindow(HWND window, WORD how);
void DeactivateWindow(HWND window);
// Re-checks whether one of our windows holds the input focus and tells every top-level
// window with WM_ACTIVATEAPP when that changes.
void UpdateAppActivation();
void BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam);

// ---- Window pixels (window_pixels.cpp) ----
// A window's SDL surface to draw in, or null.
SDL_Surface* WindowSurface(HWND window);
// Shows what was drawn into the window's surface.
void FlushWindow(HWND window);
// Puts the full-screen window into or out of the desktop-filling state that the display
// mode and the exclusive level ask for.
void UpdateFullScreenDisplay();
// Shows the primary surface on the exclusive window, scaled to fill the display.
void PresentPrimary(SurfaceObject* primary);
SurfaceObject* LivePrimary();
// Marks every DirectDraw surface lost (mode changes, focus loss, the test hook).
void LoseAllSurfaces();
// Writes 0x00RRGGBB pixels of a rectangle into a window's SDL surface, clipped to it.
// Used by the GDI blits; the source rows are `width` pixels apart.
bool WriteWindowPixels(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels);
// Copies the 8-bit bitmap's source rectangle (which lies wholly inside it) through its
// colour table into the window's rectangle, scaled to the nearest pixel and clipped to the
// surface, straight into the window's 32-bit SDL surface. False, with nothing drawn, when
// the surface is not 0x00RRGGBB: the caller then takes the general way.
bool BlitPalettedToWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, const HBITMAP__& bitmap,
                          int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight);
// The whole surface as 0x00RRGGBB pixels, through its palette at 8 bits.
void SurfaceToRgb(const SurfaceObject* surface, std::vector<uint32_t>* pixels);

// ---- Device contexts (gdi32.cpp) ----
bool DeviceContextIsLive(HDC dc);
// A DC drawing to the window (null: the screen) or, with memory, a memory DC.
HDC NewDeviceContext(HWND window, bool memory);
void FreeDeviceContext(HDC dc);

// ---- Memory ----
uint8_t* AllocatePixels(size_t bytes);
void FreePixels(uint8_t* pixels);
