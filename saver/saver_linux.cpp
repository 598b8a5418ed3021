// saver_linux.cpp -- cinderwick-saver: the screensaver on Linux, in the window its daemon gives it
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/portable/api/debug_output.h"
#include "platform/portable/api/entry.h"
#include "platform/portable/api/foreign_window.h"
#include "platform/portable/main/program_module.h"
#include "saver/saver.h"
#include "saver/saver_options.h"

#ifndef CINDER_VERSION
#error "CINDER_VERSION is given by the build"
#endif

namespace {

void RequestStop(int) { saverStopRequested = 1; }

// A screensaver's window goes when its daemon is done with it: that is an end, not a failure.
void WindowWentAway(const char*) { saverStopRequested = 1; }

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// The window --root names: the daemon's, in XSCREENSAVER_WINDOW, else the screen's root.
unsigned long RootTarget() {
    const char* named = std::getenv("XSCREENSAVER_WINDOW");
    const unsigned long id = ParseWindowId(named);
    if (named && *named && id == 0)
        std::fprintf(stderr,
                     "cinderwick-saver: XSCREENSAVER_WINDOW \"%s\" names no window; "
                     "drawing on the root window\n",
                     named);
    return id != 0 ? id : portable::ROOT_WINDOW;
}

}  // namespace

int main(int argc, char** argv) {
    SaverOptions options;
    std::string error;
    if (!ParseSaverOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "cinderwick-saver: %s\n%s", error.c_str(), SaverUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(SaverUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("cinderwick-saver %s\n", CINDER_VERSION);
        return 0;
    }
    CatchStopSignals();
    // Left running for hours, its standard error kept by the daemon: no line every ten frames.
    if (!options.stats) portable::DropFrameStatistics();
    HINSTANCE module = portable::ProgramModule();
    portable::UseProcessModule(module);
    portable::AnswerLostWindow(WindowWentAway);
    if (!RegisterSaverClass(module, nullptr)) return 1;
    const unsigned long target = options.windowId != 0 ? options.windowId : RootTarget();
    HWND window = portable::AdoptForeignWindow(target, SAVER_CLASS, module);
    if (!window) return 1;
    if (!StartSaver(window, options.settings)) return 1;
    const int code = RunSaver();
    DestroyWindow(window);  // lets go of the window; it stays the daemon's
    return code;
}
