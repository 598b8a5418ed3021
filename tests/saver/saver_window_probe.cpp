// saver_window_probe.cpp -- another program's window for the screensaver to draw into, and what it shows
//
//   make WxH+X+Y   paints the root window green, makes a mapped window of that size and place
//                  with a blue background, prints its id (0x...) and keeps it until killed
//   look ID        the window's pixels: "lit N background N dark N" (lit: a channel above
//                  128, as flames are in every scheme; background: the window's own blue,
//                  where nothing was drawn)
//   around ID      pixels of the root within 16 of the window's edge, outside it, that are
//                  not the root's green: "outside N"
//   size ID        the window's size and map state now: "WxH viewable|unmapped|gone"
// Exit code 2 when there is no display or an argument is wrong.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr unsigned long GREEN = 0x00C000;
constexpr unsigned long BLUE = 0x2040A0;
constexpr int RING = 16;

int ErrorsIgnored(Display*, XErrorEvent*) { return 0; }

void Channels(unsigned long pixel, int* r, int* g, int* b) {
    *r = static_cast<int>((pixel >> 16) & 0xFF);
    *g = static_cast<int>((pixel >> 8) & 0xFF);
    *b = static_cast<int>(pixel & 0xFF);
}

int Make(Display* display, const char* geometry) {
    int x = 0, y = 0;
    unsigned int width = 0, height = 0;
    if ((XParseGeometry(geometry, &x, &y, &width, &height) & (WidthValue | HeightValue)) !=
        (WidthValue | HeightValue))
        return 2;
    const Window root = DefaultRootWindow(display);
    XSetWindowBackground(display, root, GREEN);
    XClearWindow(display, root);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BLUE;
    attributes.override_redirect = True;
    const Window window =
        XCreateWindow(display, root, x, y, width, height, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", window);
    std::fflush(stdout);
    for (;;) pause();  // the window lives as long as this connection
}

XImage* Grab(Display* display, Window window, int x, int y, unsigned width, unsigned height) {
    return XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
}

int Look(Display* display, Window window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a)) return 1;
    XImage* image = Grab(display, window, 0, 0, a.width, a.height);
    if (!image) return 1;
    long lit = 0, background = 0, dark = 0;
    for (int row = 0; row < a.height; ++row) {
        for (int column = 0; column < a.width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row) & 0xFFFFFF;
            int r = 0, g = 0, b = 0;
            Channels(pixel, &r, &g, &b);
            if (pixel == BLUE) ++background;
            else if (r > 128 || g > 128 || b > 128) ++lit;
            else ++dark;
        }
    }
    XDestroyImage(image);
    std::printf("lit %ld background %ld dark %ld\n", lit, background, dark);
    return 0;
}

int Around(Display* display, Window window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a)) return 1;
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const int left = a.x - RING < 0 ? 0 : a.x - RING;
    const int top = a.y - RING < 0 ? 0 : a.y - RING;
    const int right = a.x + a.width + RING > screenWidth ? screenWidth : a.x + a.width + RING;
    const int bottom = a.y + a.height + RING > screenHeight ? screenHeight : a.y + a.height + RING;
    XImage* image =
        Grab(display, DefaultRootWindow(display), left, top, right - left, bottom - top);
    if (!image) return 1;
    long outside = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const bool inWindow = x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
            if (!inWindow && (XGetPixel(image, x - left, y - top) & 0xFFFFFF) != GREEN) ++outside;
        }
    XDestroyImage(image);
    std::printf("outside %ld\n", outside);
    return 0;
}

int Size(Display* display, Window window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a)) {
        std::printf("0x0 gone\n");
        return 0;
    }
    std::printf("%dx%d %s\n", a.width, a.height,
                a.map_state == IsViewable ? "viewable" : "unmapped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XSetErrorHandler(ErrorsIgnored);
    if (std::strcmp(argv[1], "make") == 0) return Make(display, argv[2]);
    const Window window = std::strtoul(argv[2], nullptr, 0);
    int result = 2;
    if (std::strcmp(argv[1], "look") == 0) result = Look(display, window);
    if (std::strcmp(argv[1], "around") == 0) result = Around(display, window);
    if (std::strcmp(argv[1], "size") == 0) result = Size(display, window);
    XCloseDisplay(display);
    return result;
}
