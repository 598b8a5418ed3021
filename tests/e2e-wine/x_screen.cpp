// x_screen.cpp -- measures what an X screen shows, and sends a window the close request
//
// The end-to-end runs of cinderwick.exe under Wine look at the screen through this tool:
// colour counts of a rectangle, the brightest moment of a rectangle over a short time, the
// cursor now shown, and the WM_DELETE_WINDOW message that a window manager's close box sends
// (Xvfb has no window manager). Results are printed as shell assignments for `eval`.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

int Usage() {
    std::fprintf(stderr,
                 "usage: x_screen close WINDOW\n"
                 "       x_screen measure X Y W H [EX EY EW EH]   (E...: a rectangle left out)\n"
                 "       x_screen peak X Y W H MILLISECONDS\n"
                 "       x_screen cursor\n");
    return 2;
}

bool ParseInt(const char* text, long min, long max, int* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 0);
    if (end == text || *end != '\0' || value < min || value > max) return false;
    *out = static_cast<int>(value);
    return true;
}

bool ParseRect(char** args, Rect* out) {
    return ParseInt(args[0], -100000, 100000, &out->x) &&
           ParseInt(args[1], -100000, 100000, &out->y) && ParseInt(args[2], 1, 100000, &out->w) &&
           ParseInt(args[3], 1, 100000, &out->h);
}

// One channel of a TrueColor pixel widened or narrowed to 8 bits.
int Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    int bits = 0;
    while ((mask >> (shift + bits)) & 1) ++bits;
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long top = (1ul << bits) - 1;
    return static_cast<int>((value * 255 + top / 2) / top);
}

// The screen's pixels as colours: TrueColor through the masks, colour-mapped visuals (the
// 8-bit servers) through the default colour map, which is what the server shows.
class ScreenReader {
public:
    explicit ScreenReader(Display* display) : display_(display) {
        const int number = DefaultScreen(display);
        root_ = RootWindow(display, number);
        visual_ = DefaultVisual(display, number);
        colormap_ = DefaultColormap(display, number);
        width_ = DisplayWidth(display, number);
        height_ = DisplayHeight(display, number);
    }

    // The rectangle cut to the screen; false when nothing of it is on the screen.
    bool Clip(Rect* rect) const {
        const int x0 = rect->x < 0 ? 0 : rect->x, y0 = rect->y < 0 ? 0 : rect->y;
        const int x1 = rect->x + rect->w > width_ ? width_ : rect->x + rect->w;
        const int y1 = rect->y + rect->h > height_ ? height_ : rect->y + rect->h;
        if (x1 <= x0 || y1 <= y0) return false;
        *rect = Rect{x0, y0, x1 - x0, y1 - y0};
        return true;
    }

    // Colours of the rectangle, row by row; empty when the server refuses the read.
    std::vector<Rgb> Read(const Rect& rect) {
        std::vector<Rgb> out;
        XImage* image = XGetImage(display_, root_, rect.x, rect.y, static_cast<unsigned>(rect.w),
                                  static_cast<unsigned>(rect.h), AllPlanes, ZPixmap);
        if (!image) return out;
        out.reserve(static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h));
        const bool trueColour = visual_->c_class == TrueColor || visual_->c_class == DirectColor;
        for (int y = 0; y < rect.h; ++y) {
            for (int x = 0; x < rect.w; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                if (trueColour)
                    out.push_back({Channel(pixel, visual_->red_mask),
                                   Channel(pixel, visual_->green_mask),
                                   Channel(pixel, visual_->blue_mask)});
                else out.push_back(Mapped(pixel));
            }
        }
        XDestroyImage(image);
        return out;
    }

private:
    Rgb Mapped(unsigned long pixel) {
        auto found = mapped_.find(pixel);
        if (found != mapped_.end()) return found->second;
        XColor colour{};
        colour.pixel = pixel;
        XQueryColor(display_, colormap_, &colour);
        const Rgb rgb{colour.red >> 8, colour.green >> 8, colour.blue >> 8};
        mapped_.emplace(pixel, rgb);
        return rgb;
    }

    Display* display_;
    Window root_;
    Visual* visual_;
    Colormap colormap_;
    int width_, height_;
    std::map<unsigned long, Rgb> mapped_;
};

// Colours of the "Fiery Orange" palette: 2i, i, 0 below entry 128; 255, j, 0 from it on.
bool IsPaletteColour(const Rgb& c) {
    return c.b == 0 && ((c.g <= 127 && c.r == 2 * c.g) || (c.r == 255 && c.g >= 128));
}
// Entries 128 to 255, the particles' colours and the hottest flame.
bool IsHot(const Rgb& c) { return c.r == 255 && c.g >= 128 && c.b == 0; }
// Red, orange or yellow: the fire as a server with a fixed colour map approximates it.
bool IsWarm(const Rgb& c) { return c.r >= 128 && c.g <= c.r && c.b <= 64; }
bool IsBlack(const Rgb& c) { return c.r == 0 && c.g == 0 && c.b == 0; }
bool Same(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

int Measure(ScreenReader& screen, Rect rect, const Rect* excluded) {
    if (!screen.Clip(&rect)) {
        std::fprintf(stderr, "x_screen: the rectangle lies off the screen\n");
        return 1;
    }
    const std::vector<Rgb> pixels = screen.Read(rect);
    if (pixels.empty()) {
        std::fprintf(stderr, "x_screen: the server refused to read the screen\n");
        return 1;
    }
    long counted = 0, palette = 0, lit = 0, hot = 0, warm = 0;
    int minX = rect.w, minY = rect.h, maxX = -1, maxY = -1;
    // Columns with a warm pixel among the bottom rows: the kindled band spans the frame.
    const int bandTop = rect.h > 32 ? rect.h - 32 : 0;
    std::vector<char> bandColumn(static_cast<size_t>(rect.w), 0);
    for (int y = 0; y < rect.h; ++y) {
        for (int x = 0; x < rect.w; ++x) {
            if (excluded && excluded->Contains(rect.x + x, rect.y + y)) continue;
            const Rgb& c = pixels[static_cast<size_t>(y) * static_cast<size_t>(rect.w) +
                                  static_cast<size_t>(x)];
            ++counted;
            palette += IsPaletteColour(c);
            hot += IsHot(c);
            if (IsWarm(c)) {
                ++warm;
                if (y >= bandTop) bandColumn[static_cast<size_t>(x)] = 1;
            }
            if (!IsBlack(c)) {
                ++lit;
                if (x < minX) minX = x;
                if (y < minY) minY = y;
                if (x > maxX) maxX = x;
                if (y > maxY) maxY = y;
            }
        }
    }
    // Aligned 2 x 2 blocks that are not all black, and how many of them hold one colour:
    // nearly all of them when the frame has been scaled up twice.
    long blocks = 0, uniform = 0;
    for (int y = 0; y + 1 < rect.h; y += 2) {
        for (int x = 0; x + 1 < rect.w; x += 2) {
            const size_t at =
                static_cast<size_t>(y) * static_cast<size_t>(rect.w) + static_cast<size_t>(x);
            const Rgb& a = pixels[at];
            const Rgb& b = pixels[at + 1];
            const Rgb& c = pixels[at + static_cast<size_t>(rect.w)];
            const Rgb& d = pixels[at + static_cast<size_t>(rect.w) + 1];
            if (IsBlack(a) && IsBlack(b) && IsBlack(c) && IsBlack(d)) continue;
            ++blocks;
            uniform += Same(a, b) && Same(a, c) && Same(a, d);
        }
    }
    long bandColumns = 0;
    for (char on : bandColumn) bandColumns += on;
    std::printf("pixels=%ld\npalette=%ld\nlit=%ld\nhot=%ld\nwarm=%ld\n", counted, palette, lit, hot,
                warm);
    std::printf("band_columns=%ld\nblocks=%ld\nuniform_blocks=%ld\n", bandColumns, blocks, uniform);
    std::printf("lit_left=%d\nlit_top=%d\nlit_right=%d\nlit_bottom=%d\n", maxX < 0 ? -1 : minX,
                maxY < 0 ? -1 : minY, maxX, maxY);
    return 0;
}

int Peak(ScreenReader& screen, Rect rect, int milliseconds) {
    if (!screen.Clip(&rect)) {
        std::fprintf(stderr, "x_screen: the rectangle lies off the screen\n");
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    long peak = 0, samples = 0;
    do {
        const std::vector<Rgb> pixels = screen.Read(rect);
        if (pixels.empty()) {
            std::fprintf(stderr, "x_screen: the server refused to read the screen\n");
            return 1;
        }
        long hot = 0;
        for (const Rgb& c : pixels) hot += IsHot(c);
        if (hot > peak) peak = hot;
        ++samples;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    } while (Clock::now() < end);
    std::printf("peak_hot=%ld\nsamples=%ld\n", peak, samples);
    return 0;
}

int ShownCursor(Display* display) {
    int eventBase = 0, errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "x_screen: the server lacks the XFIXES extension\n");
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        std::fprintf(stderr, "x_screen: the server gave no cursor image\n");
        return 1;
    }
    long opaque = 0;
    const long count = static_cast<long>(image->width) * static_cast<long>(image->height);
    for (long i = 0; i < count; ++i) opaque += ((image->pixels[i] >> 24) & 0xff) != 0;
    std::printf("cursor_width=%d\ncursor_height=%d\ncursor_opaque=%ld\n", image->width,
                image->height, opaque);
    XFree(image);
    return 0;
}

int Close(Display* display, const char* text) {
    int id = 0;
    if (!ParseInt(text, 1, 0x7fffffff, &id)) {
        std::fprintf(stderr, "x_screen: '%s' is no window id\n", text);
        return 2;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(id);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, static_cast<Window>(id), False, NoEventMask, &event)) {
        std::fprintf(stderr, "x_screen: the close request could not be sent\n");
        return 1;
    }
    XSync(display, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_screen: cannot open the display '%s'\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    int status = 2;
    ScreenReader screen(display);
    Rect rect, excluded;
    int milliseconds = 0;
    if (command == "close" && argc == 3) {
        status = Close(display, argv[2]);
    } else if (command == "measure" && (argc == 6 || argc == 10) && ParseRect(argv + 2, &rect)) {
        if (argc == 10 && !ParseRect(argv + 6, &excluded)) status = Usage();
        else status = Measure(screen, rect, argc == 10 ? &excluded : nullptr);
    } else if (command == "peak" && argc == 7 && ParseRect(argv + 2, &rect) &&
               ParseInt(argv[6], 1, 60000, &milliseconds)) {
        status = Peak(screen, rect, milliseconds);
    } else if (command == "cursor" && argc == 2) {
        status = ShownCursor(display);
    } else {
        status = Usage();
    }
    XCloseDisplay(display);
    return status;
}
