// x_desktop_probe.cpp -- what the desktop tests ask an X server that xprop and xwininfo cannot say
//
// tests/desktops/desktop_e2e.sh runs it against the program under a window manager:
//   frame WINDOW     the window's frame on the screen, from its absolute place and the
//                    window manager's _NET_FRAME_EXTENTS: "x y width height"
//   workarea         the desktop's work area (_NET_WORKAREA of the current desktop, else the
//                    screen less the struts of the panels, else the screen): "x y width height"
//   hot WINDOW       the window's hottest pixels above its kindled bottom rows (the
//                    particles' fresh trails):
//                    "count centre-x centre-y spread middle", centre and spread as fractions
//                    of the window's size, spread the root mean square distance from the
//                    centre, middle how many of them lie within a twentieth of the window's
//                    size from its middle
//   flame WINDOW     the share of the window's pixels in flame colours
//   churn WINDOW N   puts the window into a new frame window of its own N times, moving it
//                    and destroying the frame it left each time, as some window managers do
//                    whenever a window is shown again
//   destroy WINDOW   destroys the window, as another program may
//   close WINDOW     asks the window manager to close the window (_NET_CLOSE_WINDOW), as
//                    its close button does
//   focus WINDOW...  which of the windows holds the server's input focus (it or a window
//                    inside it), as a decimal id; 0 for none of them
// Each prints one line; exit code 2 when there is no display or an argument is wrong.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A CARDINAL or WINDOW list property, empty when absent.
std::vector<long> LongsOf(Display* display, Window window, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type,
                           &actual, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const long* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

bool ReadWindowId(const char* text, Window* window) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (!end || *end || value == 0) return false;
    *window = static_cast<Window>(value);
    return true;
}

int ReportFrame(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    const std::vector<long> extents = LongsOf(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    long left = 0, right = 0, top = 0, bottom = 0;
    if (extents.size() == 4) {
        left = extents[0];
        right = extents[1];
        top = extents[2];
        bottom = extents[3];
    }
    std::printf("%ld %ld %ld %ld\n", x - left, y - top, attributes.width + left + right,
                attributes.height + top + bottom);
    return 0;
}

int ReportWorkArea(Display* display) {
    const Window root = DefaultRootWindow(display);
    long x = 0, y = 0, width = DisplayWidth(display, DefaultScreen(display)),
         height = DisplayHeight(display, DefaultScreen(display));
    const std::vector<long> area = LongsOf(display, root, "_NET_WORKAREA", XA_CARDINAL);
    const std::vector<long> current = LongsOf(display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    const size_t desktop = current.empty() ? 0 : static_cast<size_t>(current[0]);
    if (area.size() >= 4 * (desktop + 1)) {
        x = area[4 * desktop];
        y = area[4 * desktop + 1];
        width = area[4 * desktop + 2];
        height = area[4 * desktop + 3];
    } else {
        // No work area published (a tiling window manager): the screen less the panels' struts.
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        long left = 0, right = 0, top = 0, bottom = 0;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                std::vector<long> strut =
                    LongsOf(display, children[i], "_NET_WM_STRUT_PARTIAL", XA_CARDINAL);
                if (strut.size() < 4)
                    strut = LongsOf(display, children[i], "_NET_WM_STRUT", XA_CARDINAL);
                if (strut.size() < 4) continue;
                left = std::max(left, strut[0]);
                right = std::max(right, strut[1]);
                top = std::max(top, strut[2]);
                bottom = std::max(bottom, strut[3]);
            }
            if (children) XFree(children);
        }
        x = left;
        y = top;
        width -= left + right;
        height -= top + bottom;
    }
    std::printf("%ld %ld %ld %ld\n", x, y, width, height);
    return 0;
}

// The window's pixels, and in *palette the colour of each pixel value when the window's
// visual is a palette one (an 8-bit screen, as the Windows build's full-screen tests use);
// empty for a true-colour visual, whose values are 0xRRGGBB.
XImage* WindowImage(Display* display, Window window, std::vector<unsigned long>* palette) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return nullptr;
    palette->clear();
    if (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor) {
        const int entries = attributes.visual->map_entries;
        std::vector<XColor> colours(static_cast<size_t>(entries));
        for (int i = 0; i < entries; ++i)
            colours[static_cast<size_t>(i)].pixel = static_cast<unsigned long>(i);
        XQueryColors(display, attributes.colormap, colours.data(), entries);
        for (const XColor& c : colours)
            palette->push_back((static_cast<unsigned long>(c.red >> 8) << 16) |
                               (static_cast<unsigned long>(c.green >> 8) << 8) | (c.blue >> 8));
    }
    return XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                     static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
}

int ReportPixels(Display* display, Window window, bool hot) {
    std::vector<unsigned long> palette;
    XImage* image = WindowImage(display, window, &palette);
    if (!image) return 1;
    const int width = image->width, height = image->height;
    double count = 0, sumX = 0, sumY = 0, sumSquares = 0, middle = 0;
    std::vector<std::pair<int, int>> points;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            if (!palette.empty()) pixel = pixel < palette.size() ? palette[pixel] : 0;
            const int r = static_cast<int>((pixel >> 16) & 0xFF),
                      g = static_cast<int>((pixel >> 8) & 0xFF), b = static_cast<int>(pixel & 0xFF);
            // The kindled rows at the bottom (about a twentieth of the height) are always hot:
            // only what lies above the last sixteenth counts.
            const bool wanted = hot ? (r >= 0xF0 && g >= 0xA0 && y * 16 < height * 15)
                                    : (r > 153 && b < 51 && g < r);
            if (!wanted) continue;
            ++count;
            if (hot) {
                sumX += x;
                sumY += y;
                if (std::abs(x - width / 2) * 20 <= width &&
                    std::abs(y - height / 2) * 20 <= height)
                    ++middle;
                points.emplace_back(x, y);
            }
        }
    }
    XDestroyImage(image);
    if (!hot) {
        std::printf("%.4f\n", count / (static_cast<double>(width) * height));
        return 0;
    }
    if (count == 0) {
        std::printf("0 0 0 0 0\n");
        return 0;
    }
    const double cx = sumX / count, cy = sumY / count;
    for (const auto& point : points) {
        const double dx = (point.first - cx) / width, dy = (point.second - cy) / height;
        sumSquares += dx * dx + dy * dy;
    }
    std::printf("%.0f %.3f %.3f %.3f %.0f\n", count, cx / width, cy / height,
                std::sqrt(sumSquares / count), middle);
    return 0;
}

int Churn(Display* display, Window window, int times) {
    const Window root = DefaultRootWindow(display);
    Window frame = 0;
    for (int i = 0; i < times; ++i) {
        // A new frame each time, the window moved into it and the old frame destroyed at once,
        // while the program is still busy with the moves of the last one.
        const Window next =
            XCreateSimpleWindow(display, root, 10 + i % 7, 10 + i % 5, 700, 600, 0, 0, 0);
        XMapWindow(display, next);
        XReparentWindow(display, window, next, i % 3, 20 + i % 4);
        XMoveWindow(display, window, 1 + i % 3, 21 + i % 4);
        if (frame) XDestroyWindow(display, frame);
        frame = next;
        if (i % 16 == 0) XSync(display, False);
    }
    XReparentWindow(display, window, root, 100, 100);
    if (frame) XDestroyWindow(display, frame);
    XSync(display, False);
    std::printf("churned %d\n", times);
    return 0;
}

int CloseThroughManager(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // from a pager: the user's own request
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    std::printf("close asked\n");
    return 0;
}

int ReportFocus(Display* display, const char* candidates[], int count) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    unsigned long found = 0;
    // The focus lies on the client window or inside it; a candidate is found when the focus
    // is it or one of its descendants.
    for (int i = 0; i < count && !found; ++i) {
        Window candidate = 0;
        if (!ReadWindowId(candidates[i], &candidate)) continue;
        for (Window w = focus; w && w != DefaultRootWindow(display);) {
            if (w == candidate) {
                found = candidate;
                break;
            }
            Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(display, w, &rootReturn, &parent, &children, &n)) break;
            if (children) XFree(children);
            w = parent;
        }
    }
    std::printf("%lu\n", found);
    return 0;
}

// A window that went away meanwhile (the program's, when it ends) is the test's to find, not
// a reason for the probe to die.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_desktop_probe: no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreError);
    const std::string what = argv[1];
    Window window = 0;
    const bool needsWindow = what != "workarea" && what != "focus";
    if (needsWindow && (argc < 3 || !ReadWindowId(argv[2], &window))) return 2;
    int result = 2;
    if (what == "frame") result = ReportFrame(display, window);
    if (what == "workarea") result = ReportWorkArea(display);
    if (what == "hot") result = ReportPixels(display, window, true);
    if (what == "flame") result = ReportPixels(display, window, false);
    if (what == "churn" && argc >= 4) result = Churn(display, window, std::atoi(argv[3]));
    if (what == "close") result = CloseThroughManager(display, window);
    if (what == "focus")
        result = ReportFocus(display, const_cast<const char**>(argv + 2), argc - 2);
    if (what == "destroy") {
        XDestroyWindow(display, window);
        XSync(display, False);
        result = 0;
    }
    XCloseDisplay(display);
    return result;
}
