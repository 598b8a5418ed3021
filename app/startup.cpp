// startup.cpp -- the start-up sequence and the message loop that runs a frame whenever idle
#include "app/app.h"
#include "app/resource.h"
#include "display/display_surface.h"
#include "sim/frame/frame_step.h"
#include "sim/stages/round_pool.h"
#include "sim/state/state.h"
#include "sim/state/window_handles.h"

#include <new>
#include <string>
#include <system_error>

namespace {

void SayStartUpStopped(const std::string& why) {
    OutputDebugStringA(("Cinderwick: start-up stopped: " + why + "\n").c_str());
}

int32_t StartUp(HINSTANCE instance) {
    // The frame's workers start before anything is shown, not at the first frame: a system
    // with no thread or memory left for one then stops the start-up with the reason.
    std::error_code failure;
    if (!SetRoundThreads(DefaultRoundThreads(), &failure)) {
        SayStartUpStopped("a worker thread could not be started: " + failure.message());
        return 0;
    }
    InitCommonControls();
    simWidth = resolutionTable[resolutionIndex].width;
    simHeight = resolutionTable[resolutionIndex].height;
    if (!screen.Create(simWidth, simHeight, PROGRAM_TITLE, instance, &mainWindow, MainWindowProc,
                       IDI_CINDERWICK)) {
        SayStartUpStopped("the window could not be made");
        return 0;
    }
    if (!screen.SetMode(simWidth, simHeight, 8, fullScreen)) {
        SayStartUpStopped("the first display mode could not be set");
        return 0;
    }
    // A missing dialog is not fatal: the program then runs without its controls.
    controlDialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_CONTROLS), mainWindow,
                                       ControlDialogProc, 0);
    // The palette needs the display mode set first: only then is there a DIB section or a
    // full-screen palette to take the colours.
    PrepareFirstFrame();
    return 1;
}

}  // namespace

int32_t StartProgram(HINSTANCE instance) {
    // Memory that cannot be had while the windows and the dialog are made ends the start-up
    // as the other failures do; a program that is not started has nothing to keep.
    try {
        return StartUp(instance);
    } catch (const std::bad_alloc&) {
        SayStartUpStopped("out of memory");
        return 0;
    }
}

int RunMainLoop() {
    MSG msg{};
    for (;;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!GetMessageA(&msg, nullptr, 0, 0)) return static_cast<int>(msg.wParam);
            if (!IsDialogMessageA(controlDialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        } else if (minimized || (!appActive && fullScreen)) {
            WaitMessage();
        } else {
            FrameStep();
            Sleep(1);
        }
    }
}
