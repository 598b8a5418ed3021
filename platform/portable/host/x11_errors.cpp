// x11_errors.cpp -- the layer's X error handler: foreign windows gone, lost windows of ours
#include "platform/portable/host/x11_errors.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <string>

#include "platform/portable/host/sdl_host.h"
#include "platform/portable/host/x11_desktop.h"

namespace portable {

// The handler's record, in the host's. Xlib calls the handler on the thread that reads the reply,
// which is the one that runs the windows, so nothing here needs a lock.
struct XErrorWatch {
    bool installed = false;
    Display* routedDisplay = nullptr;
    void (*routed)() = nullptr;
    bool windowLost = false;
    std::string lost;  // which window, for the report
    int reported = 0;  // errors written out, so that a storm of them cannot flood the log
};

namespace {

XErrorWatch& Watch() {
    XErrorWatch*& watch = SdlHost().xErrors;
    if (!watch) watch = new XErrorWatch;  // kept, like the host's record
    return *watch;
}

constexpr int MOST_REPORTED = 20;

// The program's live window whose X window this is, or null.
HWND OwnWindow(XID resource) {
    for (HWND window : Layer().windows)
        if (SdlOf(window) && !window->destroyed && IsX11Window(SdlOf(window), resource))
            return window;
    return nullptr;
}

// Xlib forbids requests from inside the handler; the text of an error comes from Xlib's own
// tables, which asks nothing of the server.
int HandleXError(Display* display, XErrorEvent* error) {
    XErrorWatch& watch = Watch();
    if (watch.routed && display == watch.routedDisplay) {
        watch.routed();
        return 0;
    }
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (gone) {
        if (HWND window = OwnWindow(error->resourceid)) {
            if (!watch.windowLost) {
                watch.windowLost = true;
                watch.lost =
                    "the window \"" + window->title + "\" was destroyed by another program";
            }
            return 0;
        }
        // A frame of the window manager's, or another client's window, gone before our
        // request about it arrived: nothing of ours is lost.
        return 0;
    }
    if (watch.reported < MOST_REPORTED) {
        char text[256] = "";
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "portable layer: X error %s (request %d.%d, resource 0x%lx)%s\n", text,
                     error->request_code, error->minor_code, error->resourceid,
                     ++watch.reported == MOST_REPORTED ? "; further X errors are not shown" : "");
    }
    return 0;
}

}  // namespace

void WatchXErrors() {
    XErrorWatch& watch = Watch();
    if (watch.installed) return;
    watch.installed = true;
    // SDL's own handler, which this replaces, ends the process after restoring the display
    // mode; the layer restores the mode itself when the program ends.
    XSetErrorHandler(HandleXError);
}

void RouteXErrors(Display* display, void (*noted)()) {
    XErrorWatch& watch = Watch();
    watch.routedDisplay = noted ? display : nullptr;
    watch.routed = noted;
    if (noted) WatchXErrors();
}

bool TakeLostWindow(const char** what) {
    XErrorWatch& watch = Watch();
    if (!watch.windowLost) return false;
    watch.windowLost = false;
    if (what) *what = watch.lost.c_str();
    return true;
}

}  // namespace portable
