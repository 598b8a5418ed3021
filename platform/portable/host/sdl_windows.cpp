// sdl_windows.cpp -- the desktop host's windows over SDL: made, placed, shown; keys between them
#include "platform/portable/host/sdl_host.h"

#include <SDL.h>

#include "platform/portable/host/icon_image.h"
#include "platform/portable/host/x11_desktop.h"
#include "platform/portable/host/x11_hand_over.h"

namespace portable {

bool HostCreateWindow(HWND window, int32_t x, int32_t y, const uint8_t* iconFile, size_t iconSize) {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (window->style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    if ((window->style & WS_POPUP) && (window->style & WS_CAPTION) == 0)
        flags |= SDL_WINDOW_BORDERLESS;
    // An owned top-level window is a dialog to a window manager (EWMH's window type), kept
    // above its owner and placed by the manager's rules for dialogs.
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE,
                window->owner ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
    SDL_Window* sdl =
        SDL_CreateWindow(window->title.c_str(), x, y, std::max(window->clientWidth, 1),
                         std::max(window->clientHeight, 1), flags);
    if (!sdl) return false;
    window->hostWindow = reinterpret_cast<HostWindow*>(sdl);
    window->hostWindowId = SDL_GetWindowID(sdl);
    if (iconFile) ApplyWindowIcon(sdl, iconFile, iconSize);
    return true;
}

// Another program's window is left as it is: shown, placed and styled by that program.
void HostHideWindow(HWND window) {
    if (!window->adopted) SDL_HideWindow(SdlOf(window));
}

void HostDestroyWindow(HWND window) {
    ReleaseHandOver(SdlOf(window));
    SDL_DestroyWindow(SdlOf(window));
}

void HostPlaceWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (window->adopted) return;
    SDL_SetWindowPosition(SdlOf(window), x, y);
    SDL_SetWindowSize(SdlOf(window), width, height);
}

void HostStyleWindow(HWND window, bool decorated, bool resizable, bool topmost) {
    if (window->adopted) return;
    SDL_SetWindowBordered(SdlOf(window), decorated ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(SdlOf(window), resizable ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(SdlOf(window), topmost ? SDL_TRUE : SDL_FALSE);
}

void HostShowWindow(HWND window) {
    if (window->adopted) return;
    // Without a window manager SDL gives a window it maps the keyboard focus; the window
    // that had it keeps it, as the user chose it.
    if (!Layer().headless && !Layer().pretendKeyboardFocus)
        SDL_PumpEvents();  // the focus as it is now
    HWND holder = ServerKeyboardFocus();
    SDL_ShowWindow(SdlOf(window));
    if (holder && holder != window && LiveWindow(holder)) GiveServerKeyboardFocus(holder, true);
}

void HostMinimizeWindow(HWND window) {
    if (!window->adopted) SDL_MinimizeWindow(SdlOf(window));
}
void HostMaximizeWindow(HWND window) {
    if (!window->adopted) SDL_MaximizeWindow(SdlOf(window));
}
void HostRestoreWindow(HWND window) {
    if (!window->adopted) SDL_RestoreWindow(SdlOf(window));
}

void HostSetModalFor(HWND dialog, HWND owner) {
    SDL_SetWindowModalFor(SdlOf(dialog), SdlOf(owner));
}

bool HostClientPlaceNow(HWND window, int32_t* x, int32_t* y) {
    int placeX = 0, placeY = 0;
    if (!ClientPlaceNow(SdlOf(window), &placeX, &placeY)) return false;
    *x = placeX;
    *y = placeY;
    return true;
}

RECT OwnFrame(HWND window) {
    RECT frame{};
    if (LiveWindow(window) && SdlOf(window) && FrameExtents(SdlOf(window), &frame)) return frame;
    return LiveWindow(window) ? FrameOf(window->style, window->exStyle) : frame;
}

RECT WorkAreaNear(HWND window) {
    RECT area{};
    if (LiveWindow(window) && SdlOf(window) && WorkArea(SdlOf(window), &area)) return area;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void UpdateAppActivation() {
    PortableLayer& layer = Layer();
    if (!layer.appActive || layer.activeWindow) return;
    // No window of ours is active: the application is, unless SDL says one has the focus.
    SDL_Window* focused = layer.videoReady ? SDL_GetKeyboardFocus() : nullptr;
    for (HWND window : layer.windows)
        if (focused && SdlOf(window) == focused && !window->destroyed) return;
    layer.appActive = false;
    BroadcastMessage(WM_ACTIVATEAPP, FALSE, 0);
}

HWND ServerKeyboardFocus() {
    PortableLayer& layer = Layer();
    HWND found = nullptr;
    if (layer.pretendKeyboardFocus) {
        found = LiveWindow(layer.pretendedKeyboardFocus);
    } else if (layer.videoReady && !layer.headless) {
        SDL_Window* focused = SDL_GetKeyboardFocus();
        for (HWND window : layer.windows)
            if (focused && SdlOf(window) == focused) found = window;
    }
    if (!found || found->destroyed || !IsTopLevel(found)) return nullptr;
    if ((found->style & WS_VISIBLE) == 0 || found->minimized) return nullptr;
    return found;
}

bool HostWindowManaged(HWND window) { return SdlOf(window) && WindowManagerPresent(SdlOf(window)); }

void RaiseOnScreen(HWND window) {
    // SDL's raise also asks a window manager to activate the window, with the time of the
    // user's last input: late, and out of turn with the layer's own requests for the keys.
    // A window manager stacks the windows it activates; without one SDL restacks.
    if (!SdlOf(window) || window->adopted || WindowManagerPresent(SdlOf(window))) return;
    SDL_RaiseWindow(SdlOf(window));
}

void GiveServerKeyboardFocus(HWND window, bool evenIfHeld) {
    PortableLayer& layer = Layer();
    if (!LiveWindow(window) || window->destroyed || !IsTopLevel(window)) return;
    if (layer.pretendKeyboardFocus) {
        layer.pretendedKeyboardFocus = window;
        return;
    }
    if (!layer.videoReady || layer.headless || !SdlOf(window) || window->adopted) return;
    if (!evenIfHeld && SDL_GetKeyboardFocus() == SdlOf(window)) return;
    // A window manager decides who has the keys: it is asked, once the program has done
    // what it is doing now. Without one the layer sets the server's focus itself.
    if (WindowManagerPresent(SdlOf(window))) layer.activationPending = window;
    else SDL_SetWindowInputFocus(SdlOf(window));
    layer.keyboardFocusAsked = window;
    layer.keyboardFocusAskedAt = SDL_GetTicks();
}

void AskPendingActivation() {
    PortableLayer& layer = Layer();
    const HWND window = layer.activationPending;
    layer.activationPending = nullptr;
    if (!LiveWindow(window) || window->destroyed || !SdlOf(window)) return;
    unsigned long askedAt = 0;
    if (!AskForActivation(SdlOf(window), &askedAt)) {
        SDL_SetWindowInputFocus(SdlOf(window));
        return;
    }
    layer.keysChosen = window;
    layer.keysChosenTime = askedAt;
    layer.keyboardFocusAskedAt = SDL_GetTicks();
}

void FollowServerKeyboardFocus() {
    PortableLayer& layer = Layer();
    HWND holder = ServerKeyboardFocus();
    // The server has not yet answered a focus the layer asked for: SDL still names the old
    // holder, which must not take the activation back (half a second at most).
    if (LiveWindow(layer.keyboardFocusAsked) && holder != layer.keyboardFocusAsked &&
        SDL_GetTicks() - layer.keyboardFocusAskedAt < 500)
        return;
    layer.keyboardFocusAsked = nullptr;
    if (!holder || layer.activeWindow == holder || holder->fullScreenDisplay) return;
    // A full-screen window keeps the activation its mode needs.
    if (layer.exclusiveWindow && LiveWindow(layer.exclusiveWindow) &&
        layer.exclusiveWindow->fullScreenDisplay)
        return;
    ActivateWindow(holder, WA_ACTIVE);
}

}  // namespace portable
