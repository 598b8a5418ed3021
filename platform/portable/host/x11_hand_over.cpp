// x11_hand_over.cpp -- a full-screen window's pixels in memory shared with its X server
#include "platform/portable/host/x11_hand_over.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "platform/portable/host/sdl_host.h"
#include "platform/portable/host/x11_errors.h"

namespace portable {

// The shared image and the connection it goes over. The connection is the layer's own, not
// SDL's: SDL's event loop would swallow the completion events, and its requests are not
// held up by ours.
struct SharedImage {
    Display* display = nullptr;
    bool unavailable = false;  // no connection, no shared memory: SDL's surface from now on
    SDL_Window* window = nullptr;
    Window xwindow = 0;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    GC gc = nullptr;
    SDL_Surface* surface = nullptr;
    int completion = 0;    // the event type that says the server has taken a hand-over
    bool pending = false;  // handed over, not yet known to be taken
    bool failed = false;   // the server refused a request of this connection
};

namespace {

SharedImage& Shared() {
    SdlHostState& host = SdlHost();
    if (!host.sharedImage) host.sharedImage = new SharedImage;  // kept, like the record
    return *host.sharedImage;
}

// Errors of this connection are the hand-over's (a window SDL has just destroyed, a server
// that may not attach the memory): noted, and dealt with where the request was made.
void NoteError() { Shared().failed = true; }

// Takes whatever the server has sent; after a sync everything sent before it has been done.
void WaitForServer(SharedImage& shared) {
    if (!shared.pending) return;
    XEvent event;
    while (XPending(shared.display) > 0) {
        XNextEvent(shared.display, &event);
        if (event.type == shared.completion) shared.pending = false;
    }
    if (!shared.pending) return;
    XSync(shared.display, False);
    while (XPending(shared.display) > 0) XNextEvent(shared.display, &event);
    shared.pending = false;
}

void FreeImage(SharedImage& shared) {
    if (!shared.image) return;
    WaitForServer(shared);
    SDL_FreeSurface(shared.surface);
    shared.surface = nullptr;
    XFreeGC(shared.display, shared.gc);
    shared.gc = nullptr;
    XShmDetach(shared.display, &shared.segment);
    XSync(shared.display, False);
    shmdt(shared.segment.shmaddr);
    shared.image->data = nullptr;  // the shared memory is not XDestroyImage's to free
    XDestroyImage(shared.image);
    shared.image = nullptr;
    shared.segment = {};
    shared.window = nullptr;
    shared.xwindow = 0;
}

void CloseConnection(SharedImage& shared) {
    FreeImage(shared);
    if (shared.display) {
        RouteXErrors(shared.display, nullptr);
        XCloseDisplay(shared.display);
    }
    shared.display = nullptr;
}

// Opens the connection to the window's server; false, for good, where there is no shared
// memory to be had.
bool Connect(SharedImage& shared, Display* sdlDisplay) {
    if (shared.display) return true;
    if (shared.unavailable) return false;
    shared.display = XOpenDisplay(DisplayString(sdlDisplay));
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (!shared.display || !XShmQueryVersion(shared.display, &major, &minor, &pixmaps)) {
        if (shared.display) XCloseDisplay(shared.display);
        shared.display = nullptr;
        shared.unavailable = true;
        return false;
    }
    RouteXErrors(shared.display, NoteError);
    shared.completion = XShmGetEventBase(shared.display) + ShmCompletion;
    return true;
}

// A shared image of width x height for the window, in the 0x00RRGGBB layout the presents
// write; false where the window's visual has another.
bool MakeImage(SharedImage& shared, SDL_Window* window, Window xwindow, int width, int height) {
    Display* const display = shared.display;
    XWindowAttributes attributes;
    shared.failed = false;
    if (!XGetWindowAttributes(display, xwindow, &attributes) || shared.failed) return false;
    const Visual* visual = attributes.visual;
    // SDL gives its windows a DirectColor visual where there is one (for gamma ramps): the
    // pixels are laid out as on TrueColor, and SDL's own surface writes them the same way.
    if (attributes.depth != 24 ||
        (visual->c_class != TrueColor && visual->c_class != DirectColor) ||
        visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF)
        return false;
    XImage* image =
        XShmCreateImage(display, attributes.visual, 24, ZPixmap, nullptr, &shared.segment,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return false;
    if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst) {
        XDestroyImage(image);
        return false;
    }
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
    shared.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shared.segment.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    void* memory = shmat(shared.segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(shared.segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return false;
    }
    // Marked for removal at once: the memory goes when both sides have let go of it, however
    // this process ends (Linux lets the server attach a segment so marked).
    shmctl(shared.segment.shmid, IPC_RMID, nullptr);
    shared.segment.shmaddr = image->data = static_cast<char*>(memory);
    shared.segment.readOnly = False;
    XShmAttach(display, &shared.segment);
    XSync(display, False);
    SDL_Surface* surface = shared.failed ? nullptr
                                         : SDL_CreateRGBSurfaceWithFormatFrom(
                                               image->data, width, height, 32,
                                               image->bytes_per_line, SDL_PIXELFORMAT_RGB888);
    if (!surface) {
        if (!shared.failed) XShmDetach(display, &shared.segment);
        XSync(display, False);
        shmdt(memory);
        image->data = nullptr;
        XDestroyImage(image);
        shared.segment = {};
        return false;
    }
    shared.image = image;
    shared.surface = surface;
    shared.gc = XCreateGC(display, xwindow, 0, nullptr);
    shared.window = window;
    shared.xwindow = xwindow;
    return true;
}

}  // namespace

SDL_Surface* HandOverSurface(SDL_Window* window) {
    SharedImage& shared = Shared();
    if (!window || shared.unavailable) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width <= 0 || height <= 0) return nullptr;
    if (shared.image && shared.window == window && shared.xwindow == info.info.x11.window &&
        shared.surface->w == width && shared.surface->h == height) {
        WaitForServer(shared);
        return shared.surface;
    }
    FreeImage(shared);
    if (!Connect(shared, info.info.x11.display)) return nullptr;
    if (!MakeImage(shared, window, info.info.x11.window, width, height)) {
        // Another pixel layout, a server that will not attach the memory, or no memory to
        // be had: SDL's surface from now on, rather than trying again every frame.
        CloseConnection(shared);
        shared.unavailable = true;
        return nullptr;
    }
    return shared.surface;
}

bool HandOver(SDL_Window* window, const SDL_Rect* rects, int count) {
    SharedImage& shared = Shared();
    if (!window || !shared.image || shared.window != window) return false;
    const SDL_Rect whole{0, 0, shared.surface->w, shared.surface->h};
    if (!rects) {
        rects = &whole;
        count = 1;
    }
    for (int i = 0; i < count; ++i) {
        SDL_Rect r;
        if (!SDL_IntersectRect(&rects[i], &whole, &r)) continue;
        // Only the last asks to be told when it is taken: the server takes them in order.
        XShmPutImage(shared.display, shared.xwindow, shared.gc, shared.image, r.x, r.y, r.x, r.y,
                     static_cast<unsigned>(r.w), static_cast<unsigned>(r.h),
                     i == count - 1 ? True : False);
        shared.pending = true;  // should the last not go, the wait is a sync instead
    }
    XFlush(shared.display);
    return true;
}

void FinishHandOver() {
    SharedImage& shared = Shared();
    if (shared.display) WaitForServer(shared);
}

void ReleaseHandOver(SDL_Window* window) {
    SharedImage& shared = Shared();
    if (!window || shared.window == window) CloseConnection(shared);
}

bool HandOverInUse(SDL_Window* window) {
    const SharedImage& shared = Shared();
    return window && shared.image && shared.window == window;
}

}  // namespace portable
