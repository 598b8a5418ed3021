// canvas_host.h -- the browser host's own records and calls, shared by its files (html5.h, the canvas, the page's controls)
//
// The Win32 answers see none of this: they call the host through host.h. Each top-level
// window is an element of the page (a frame with a title and a client area); the fire
// window's client area is a canvas, a dialog's holds the page's own HTML controls.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/portable/host/host.h"
#include "platform/portable/win32/layer.h"

namespace portable {

// The page's element behind a top-level window.
struct HostWindow {
    int32_t id = 0;  // the element is #cw-window-<id>, its canvas #cw-canvas-<id>
    int32_t x = 0, y = 0, width = 0, height = 0;  // the client area on the page's desktop
    bool shown = false;
    // The client area's picture as the canvas takes it (RGBA bytes, pixelWidth a row), and
    // whether it changed since it was last handed to the canvas.
    std::vector<uint32_t> rgba;
    int32_t pixelWidth = 0, pixelHeight = 0;
    bool dirty = false;
};

inline HostWindow* CanvasOf(HWND window) { return window ? window->hostWindow : nullptr; }
// The live window whose element has this id, or null.
HWND WindowOfCanvasId(int32_t id);

// One event of the page's, as the html5.h callbacks queue it for PumpEvents.
struct HostEvent {
    enum Kind {
        KEY_DOWN,
        KEY_UP,
        MOUSE_MOVE,
        MOUSE_DOWN,
        MOUSE_UP,
        VISIBILITY,
        PAGE_FOCUS,
        FULL_SCREEN_LEFT,
        POINTER_GONE
    };
    Kind kind = KEY_DOWN;
    int32_t window = 0;   // the element's id (0: the page as a whole)
    int32_t key = 0;      // a virtual-key code; the mouse button (0 left, 1 middle, 2 right)
    bool repeat = false;  // a key held down
    bool alt = false;
    bool on = false;      // VISIBILITY: hidden; PAGE_FOCUS: gained
    double x = 0, y = 0;  // the pointer in CSS pixels from the client area's corner
};

// What the browser host keeps between calls, beside the layer's record.
struct CanvasHostState {
    std::deque<HostEvent> events;
    int32_t nextId = 1;
    bool woken = false;
    bool shift = false, control = false;
    bool leftHeld = false, rightHeld = false;  // the buttons held on a canvas
    bool pageHidden = false;
    bool pageFocused = true;
    int32_t pictureWatch = 0;  // pumps left to look for a picture F11 has saved
    bool pageHeard = false;    // the page's own callbacks are registered
};
// Made on first use and never destroyed, like the layer's record.
CanvasHostState& CanvasHost();

// ---- Events (canvas_events.cpp) ----
// Registers the page's callbacks for a window's canvas, if it has one (and, once, the page's).
void ListenToWindow(HostWindow* window, bool hasCanvas);
// Turns the queued events of the page into messages for the windows.
void TakeQueuedEvents();

// ---- The dialog's controls (canvas_dialog.cpp) ----
// Takes what the user did to the page's controls since the last pump into the dialogs, and
// the windows' close boxes; true when there was anything.
bool TakeControlEvents();

// ---- What a canvas shows (canvas_gl.cpp) ----
// Readies the drawing; called once, as the video starts.
void SetUpCanvasDrawing();
// The whole canvas, made targetWidth x targetHeight, shows width x height 8-bit pixels (pitch
// bytes a row) through 256 colours (RGBA bytes), each canvas pixel the present's nearest
// source pixel; false, with nothing drawn, where the canvas has no WebGL 2.
bool ShowIndexed(HostWindow* window, const uint8_t* bits, int32_t pitch, int32_t width,
                 int32_t height, const uint32_t colours[256], int32_t targetWidth,
                 int32_t targetHeight);
// The canvas, made width x height, shows RGBA pixels (R, G, B, A bytes).
void ShowRgba(HostWindow* window, const uint32_t* pixels, int32_t width, int32_t height);

// ---- Pictures (canvas_shell.cpp) ----
// Offers each picture F11 saved since the last look as a download, then removes it.
void OfferSavedPictures();

}  // namespace portable
