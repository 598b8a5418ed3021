// dialog_scale.cpp -- how large dialogs are drawn: the DPI, from the desktop's setting or monitor
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/portable/host/dialog_scale.h"
#include "platform/portable/win32/dialog/dialog_layout.h"
#include "platform/portable/host/sdl_host.h"

namespace portable {

namespace {

// Sets the layer's dialog scale from the first source that gives a DPI: a pretended one, the
// desktop's X resources, SDL's figure for the monitor, then the X screen's size in millimetres.
// The first two count as chosen and the other two as measured, which decides how ScaleForDpi
// rounds. A DPI of 0 means no answer along the whole chain, and ScaleForDpi turns it into
// UNSCALED, so a scale is set even without a display.
constexpr int32_t BASE_DPI = 96;
constexpr int32_t MAX_SCALE = 4 * UNSCALED;

// The X display of a window of ours on the screen, or null off X.
Display* DisplayOf(HWND near) {
    SDL_Window* window = LiveWindow(near) ? SdlOf(near) : nullptr;
    // Only the display connection is wanted, so with near null or dead the first window that has
    // an SDL window does as well.
    for (HWND other : Layer().windows)
        if (!window && SdlOf(other)) window = SdlOf(other);
    if (!window) return nullptr;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo fails unless the caller has filled in the version first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

// The X screen's own DPI, from its size in pixels and millimetres (what xdpyinfo shows;
// Xvfb's -dpi sets it), or 0.
int32_t CoreDpi(Display* display) {
    if (!display) return 0;
    const int screen = DefaultScreen(display);
    const int millimetres = DisplayWidthMM(display, screen);
    if (millimetres <= 0) return 0;
    // 25.4 mm to the inch, kept in integers: 1920 pixels over 508 mm give 1920 * 254 / 5080 = 96.
    return static_cast<int32_t>(static_cast<int64_t>(DisplayWidth(display, screen)) * 254 /
                                (10 * millimetres));
}

}  // namespace

int32_t DpiFromResources(const char* resources) {
    if (!resources) return 0;
    static const char NAME[] = "Xft.dpi:";
    for (const char* line = resources; *line;) {
        const char* end = std::strchr(line, '\n');
        const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        if (length > sizeof NAME - 1 && std::strncmp(line, NAME, sizeof NAME - 1) == 0) {
            const char* value = line + sizeof NAME - 1;
            while (*value == ' ' || *value == '\t') ++value;
            char* stop = nullptr;
            const double dpi = std::strtod(value, &stop);
            // The number must end at the line's end or at a blank, so "96dpi" is refused.
            const bool number =
                stop != value && (stop == line + length || *stop == ' ' || *stop == '\t');
            // Written as a negated range so that NaN fails too; the range also keeps the cast
            // below within int32_t.
            if (!number || !(dpi >= 1.0 && dpi <= 10000.0)) return 0;
            return static_cast<int32_t>(dpi);
        }
        if (!end) break;
        line = end + 1;
    }
    return 0;
}

int32_t ScaleForDpi(int32_t dpi, bool chosen) {
    if (dpi <= BASE_DPI) return UNSCALED;
    // A DPI of 191 gives 8 quarters when chosen, (764 + 48) / 96, but 4 when measured, as 191 / 96
    // drops to 1.
    const int64_t quarters = chosen
                                 ? (static_cast<int64_t>(dpi) * UNSCALED + BASE_DPI / 2) / BASE_DPI
                                 : static_cast<int64_t>(dpi) / BASE_DPI * UNSCALED;
    return static_cast<int32_t>(
        std::min<int64_t>(std::max<int64_t>(quarters, UNSCALED), MAX_SCALE));
}

void ChooseDialogScale(HWND near) {
    PortableLayer& layer = Layer();
    if (layer.pretendedDpi > 0) {
        layer.dialogScale = ScaleForDpi(layer.pretendedDpi, true);
        return;
    }
    Display* display = DisplayOf(near);
    if (const int32_t chosen =
            DpiFromResources(display ? XResourceManagerString(display) : nullptr)) {
        layer.dialogScale = ScaleForDpi(chosen, true);
        return;
    }
    float diagonal = 0.0f, horizontal = 0.0f, vertical = 0.0f;
    // Asks about display 0 wherever near lies; the finite and range tests come before the cast,
    // which is undefined for values int32_t cannot hold.
    if (layer.videoReady && !layer.headless &&
        SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical) == 0 && std::isfinite(horizontal) &&
        horizontal > 0.0f && horizontal < 10000.0f) {
        layer.dialogScale = ScaleForDpi(static_cast<int32_t>(horizontal), false);
        return;
    }
    // SDL measures through RandR, which knows no size for a virtual screen's output.
    layer.dialogScale = ScaleForDpi(CoreDpi(display), false);
}

}  // namespace portable
