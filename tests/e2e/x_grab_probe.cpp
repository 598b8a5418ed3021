// x_grab_probe.cpp -- asks an X server what a client that went away left behind
//
// tests/e2e/signal_e2e.sh runs it before, during and after the program's full screen:
//   grab     grabs the keyboard and the pointer on the root window and lets them go again;
//            exit code 0 only when both grabs succeeded
//   hold     grabs both and keeps them until it is killed or its server goes (the test's
//            proof that "grab" can fail); exit code 1 when either grab was refused
//   cursor   the cursor the server shows now (XFixes); exit code 0 when it has a visible
//            pixel, 1 when it is blank
//   mode     the screen's size and each RandR CRTC's mode and place
//   screen   a digest of the root window's pixels
// Each prints one line; exit code 2 when there is no display or an argument is wrong.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* GrabName(int status) {
    switch (status) {
    case GrabSuccess: return "GrabSuccess";
    case AlreadyGrabbed: return "AlreadyGrabbed";
    case GrabInvalidTime: return "GrabInvalidTime";
    case GrabNotViewable: return "GrabNotViewable";
    case GrabFrozen: return "GrabFrozen";
    default: return "unknown";
    }
}

// Asks for both grabs at once and reports them; true when the server gave both.
bool GrabBoth(Display* display) {
    const Window root = DefaultRootWindow(display);
    const int keyboard =
        XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    const int pointer = XGrabPointer(display, root, False, ButtonPressMask | PointerMotionMask,
                                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    std::printf("keyboard=%s pointer=%s\n", GrabName(keyboard), GrabName(pointer));
    std::fflush(stdout);
    return keyboard == GrabSuccess && pointer == GrabSuccess;
}

void ReleaseBoth(Display* display) {
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
}

int ReportGrab(Display* display) {
    const bool both = GrabBoth(display);
    ReleaseBoth(display);
    return both ? 0 : 1;
}

int ReportHold(Display* display) {
    if (!GrabBoth(display)) return 1;
    // Waiting for events keeps the connection read: when the server goes, Xlib ends us.
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

int ReportCursor(Display* display) {
    int eventBase = 0, errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "x_grab_probe: the server has no XFIXES extension\n");
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        std::fprintf(stderr, "x_grab_probe: no cursor image\n");
        return 2;
    }
    // The pixels are ARGB in unsigned longs, one a pixel; alpha 0 draws nothing.
    long visible = 0;
    for (long i = 0; i < static_cast<long>(image->width) * image->height; ++i)
        if ((image->pixels[i] >> 24) & 0xFF) ++visible;
    std::printf("cursor=%ux%u hot=%u,%u visible=%ld serial=%lu\n", image->width, image->height,
                image->xhot, image->yhot, visible, image->cursor_serial);
    XFree(image);
    return visible > 0 ? 0 : 1;
}

int ReportMode(Display* display) {
    const Window root = DefaultRootWindow(display);
    std::string line = "screen=" + std::to_string(DisplayWidth(display, DefaultScreen(display))) +
                       "x" + std::to_string(DisplayHeight(display, DefaultScreen(display)));
    int eventBase = 0, errorBase = 0;
    XRRScreenResources* resources = nullptr;
    if (XRRQueryExtension(display, &eventBase, &errorBase))
        resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) {
        std::printf("%s randr=none\n", line.c_str());
        return 0;
    }
    for (int c = 0; c < resources->ncrtc; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
        if (!crtc) continue;
        char part[128];
        std::snprintf(part, sizeof part, " crtc%d=mode:0x%lx,%ux%u+%d+%d", c, crtc->mode,
                      crtc->width, crtc->height, crtc->x, crtc->y);
        line += part;
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    std::printf("%s\n", line.c_str());
    return 0;
}

int ReportScreen(Display* display) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes)) return 2;
    XImage* image =
        XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "x_grab_probe: no image of the root window\n");
        return 2;
    }
    // FNV-1a over each pixel's value, so that row padding and byte order do not count.
    uint64_t digest = 14695981039346656037ull;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            for (int b = 0; b < 4; ++b) {
                digest ^= (pixel >> (8 * b)) & 0xFF;
                digest *= 1099511628211ull;
            }
        }
    std::printf("root=%dx%d digest=%016llx\n", image->width, image->height,
                static_cast<unsigned long long>(digest));
    XDestroyImage(image);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: x_grab_probe grab|hold|cursor|mode|screen\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_grab_probe: cannot open display '%s'\n", XDisplayName(nullptr));
        return 2;
    }
    const std::string what = argv[1];
    int status = 2;
    if (what == "grab") status = ReportGrab(display);
    else if (what == "hold") status = ReportHold(display);
    else if (what == "cursor") status = ReportCursor(display);
    else if (what == "mode") status = ReportMode(display);
    else if (what == "screen") status = ReportScreen(display);
    else std::fprintf(stderr, "x_grab_probe: unknown request '%s'\n", argv[1]);
    XCloseDisplay(display);
    return status;
}
