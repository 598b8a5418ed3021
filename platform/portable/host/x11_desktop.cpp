// x11_desktop.cpp -- the window manager's answers over EWMH: presence, frames, work area, focus
#include "platform/portable/host/x11_desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

#include "platform/portable/host/sdl_host.h"

namespace portable {

// What the window-manager calls keep between calls, in the host's record.
struct X11DesktopSeen {
    // The last answer about the window manager, and when it was asked.
    Display* display = nullptr;
    bool present = false;
    uint32_t askedAt = 0;
    bool asked = false;
    // The server time of the user's last key or button in a window of ours (0: none yet).
    Time lastUserTime = 0;
    // Atoms the event filters compare with, interned on first use: an atom is the server's
    // for good.
    Atom frameExtents = None, protocols = None, takeFocus = None;
};

namespace {

bool X11Of(SDL_Window* window, Display** display, Window* xwindow) {
    if (!window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return true;
}

// A list of 32-bit values of the property (CARDINAL or WINDOW), empty when it is absent or
// of another kind. A window that went away meanwhile gives an empty list too: the layer's
// error handler drops the error.
std::vector<long> Longs(Display* display, Window window, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, type,
                           &actual, &format, &count, &after, &data) == Success &&
        data && format == 32 && actual == type) {
        const long* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

X11DesktopSeen& Seen() {
    X11DesktopSeen*& seen = SdlHost().x11Desktop;
    if (!seen) seen = new X11DesktopSeen;  // kept, like the host's record
    return *seen;
}

constexpr uint32_t MANAGER_RECHECK_MS = 500;

}  // namespace

bool WindowManagerPresent(SDL_Window* window) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Of(window, &display, &xwindow)) return false;
    X11DesktopSeen& seen = Seen();
    const uint32_t now = SDL_GetTicks();
    if (seen.asked && seen.display == display && now - seen.askedAt < MANAGER_RECHECK_MS)
        return seen.present;
    const Window root = DefaultRootWindow(display);
    const std::vector<long> check = Longs(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    bool present = false;
    if (!check.empty() && check[0] != 0) {
        const std::vector<long> own =
            Longs(display, static_cast<Window>(check[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        present = !own.empty() && own[0] == check[0];
    }
    seen.display = display;
    seen.present = present;
    seen.askedAt = now;
    seen.asked = true;
    return present;
}

bool FrameExtents(SDL_Window* window, RECT* frame) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Of(window, &display, &xwindow)) return false;
    const std::vector<long> extents = Longs(display, xwindow, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (extents.size() != 4) return false;
    *frame = RECT{static_cast<LONG>(extents[0]), static_cast<LONG>(extents[2]),
                  static_cast<LONG>(extents[1]), static_cast<LONG>(extents[3])};
    return true;
}

bool WorkArea(SDL_Window* window, RECT* area) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Of(window, &display, &xwindow)) return false;
    const Window root = DefaultRootWindow(display);
    const std::vector<long> areas = Longs(display, root, "_NET_WORKAREA", XA_CARDINAL);
    const std::vector<long> current = Longs(display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    const size_t desktop = current.empty() ? 0 : static_cast<size_t>(current[0]);
    if (areas.size() < 4 * (desktop + 1) || areas[4 * desktop + 2] <= 0 ||
        areas[4 * desktop + 3] <= 0)
        return false;
    const long* a = &areas[4 * desktop];
    *area = RECT{static_cast<LONG>(a[0]), static_cast<LONG>(a[1]), static_cast<LONG>(a[0] + a[2]),
                 static_cast<LONG>(a[1] + a[3])};
    return true;
}

namespace {

// Sends the window manager an EWMH request about the window: a client message to the root.
bool AskManager(SDL_Window* window, const char* request, long first, long second, long fourth) {
    if (!WindowManagerPresent(window)) return false;
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Of(window, &display, &xwindow)) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = XInternAtom(display, request, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    event.xclient.data.l[3] = fourth;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    return true;
}

// The server's time now: a property change on the window is stamped with it. The answer is
// in the queue once a round trip has passed; the time of the user's last key or button when
// it is not (the window went away meanwhile).
Time ServerTimeNow(Display* display, Window xwindow) {
    const Atom stamp = XInternAtom(display, "_CINDERWICK_SERVER_TIME", False);
    XChangeProperty(display, xwindow, stamp, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
    XSync(display, False);
    XEvent event;
    const auto isStamp = [](Display*, XEvent* candidate, XPointer atom) -> Bool {
        return candidate->type == PropertyNotify &&
               candidate->xproperty.atom == *reinterpret_cast<Atom*>(atom);
    };
    Atom wanted = stamp;
    if (XCheckIfEvent(display, &event, isStamp, reinterpret_cast<XPointer>(&wanted)))
        return event.xproperty.time;
    return Seen().lastUserTime;
}

}  // namespace

bool AskForActivation(SDL_Window* window, unsigned long* askedAt) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!WindowManagerPresent(window) || !X11Of(window, &display, &xwindow)) return false;
    // From an application (1). The program moves the keys between its own windows in answer
    // to the user (a key that changes the display mode, a click), after it has shown other
    // windows that the manager may have focused since: a request with the time of that key
    // would lose to them, and the manager would offer the focus with that stale time.
    const Time now = ServerTimeNow(display, xwindow);
    *askedAt = now;
    return AskManager(window, "_NET_ACTIVE_WINDOW", 1, static_cast<long>(now ? now : CurrentTime),
                      0);
}

void NoteUserTime(const void* systemMessage) {
    const SDL_SysWMmsg* message = static_cast<const SDL_SysWMmsg*>(systemMessage);
    if (!message || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message->msg.x11.event;
    Time& lastUserTime = Seen().lastUserTime;
    if (event.type == KeyPress || event.type == KeyRelease) lastUserTime = event.xkey.time;
    if (event.type == ButtonPress || event.type == ButtonRelease) lastUserTime = event.xbutton.time;
}

bool FullScreenStateOf(SDL_Window* window) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Of(window, &display, &xwindow)) return false;
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    for (long atom : Longs(display, xwindow, "_NET_WM_STATE", XA_ATOM))
        if (static_cast<Atom>(atom) == fullScreen) return true;
    return false;
}

bool AskForFullScreenState(SDL_Window* window, bool fullScreen) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Of(window, &display, &xwindow)) return false;
    // Add (1) or remove (0) the state, asked from an application (1).
    const Atom state = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    return AskManager(window, "_NET_WM_STATE", fullScreen ? 1 : 0, static_cast<long>(state), 1);
}

bool ClientPlaceNow(SDL_Window* window, int* x, int* y) {
    Display* display = nullptr;
    Window xwindow = 0, child = 0;
    if (!X11Of(window, &display, &xwindow)) return false;
    return XTranslateCoordinates(display, xwindow, DefaultRootWindow(display), 0, 0, x, y,
                                 &child) != 0;
}

bool ClientSizeNow(SDL_Window* window, int* width, int* height) {
    Display* display = nullptr;
    Window xwindow = 0;
    XWindowAttributes attributes;
    if (!X11Of(window, &display, &xwindow) || !XGetWindowAttributes(display, xwindow, &attributes))
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

unsigned long FrameChangedIn(const void* systemMessage) {
    const SDL_SysWMmsg* message = static_cast<const SDL_SysWMmsg*>(systemMessage);
    if (!message || message->subsystem != SDL_SYSWM_X11) return 0;
    const XEvent& event = message->msg.x11.event;
    if (event.type != PropertyNotify) return 0;
    Atom& extents = Seen().frameExtents;
    if (extents == None)
        extents = XInternAtom(event.xproperty.display, "_NET_FRAME_EXTENTS", False);
    return event.xproperty.atom == extents ? event.xproperty.window : 0;
}

unsigned long FocusOfferedIn(const void* systemMessage, unsigned long* time) {
    const SDL_SysWMmsg* message = static_cast<const SDL_SysWMmsg*>(systemMessage);
    if (!message || message->subsystem != SDL_SYSWM_X11) return 0;
    const XClientMessageEvent& event = message->msg.x11.event.xclient;
    if (event.type != ClientMessage || event.format != 32) return 0;
    Atom& protocols = Seen().protocols;
    Atom& takeFocus = Seen().takeFocus;
    if (protocols == None) {
        protocols = XInternAtom(event.display, "WM_PROTOCOLS", False);
        takeFocus = XInternAtom(event.display, "WM_TAKE_FOCUS", False);
    }
    if (event.message_type != protocols || static_cast<Atom>(event.data.l[0]) != takeFocus)
        return 0;
    *time = static_cast<unsigned long>(event.data.l[1]);
    return event.window;
}

bool ServerTimeBefore(unsigned long a, unsigned long b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) < 0;
}

void TakeOfferedFocus(SDL_Window* window, unsigned long time) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Of(window, &display, &xwindow)) return;
    XSetInputFocus(display, xwindow, RevertToParent, static_cast<Time>(time));
    XFlush(display);
}

bool IsX11Window(SDL_Window* window, unsigned long xwindow) {
    Display* display = nullptr;
    Window own = 0;
    return xwindow != 0 && X11Of(window, &display, &own) && own == xwindow;
}

}  // namespace portable
