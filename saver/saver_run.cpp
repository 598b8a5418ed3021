// saver_run.cpp -- the screensaver's start-up over a given window, its window procedure and its loop
#include "saver/saver.h"

#include <new>
#include <string>
#include <system_error>

#include "display/display_surface.h"
#include "sim/frame/frame_step.h"
#include "sim/stages/round_pool.h"
#include "sim/state/state.h"
#include "sim/state/window_handles.h"

// Of a type that a signal handler may write. Nothing sets it back to 0, so a stop asked for before
// RunSaver ends the loop before its first frame.
volatile std::sig_atomic_t saverStopRequested = 0;

namespace {

// Returns 0, StartSaver's answer for failure, so that a caller can report and leave in one
// statement.
int32_t Stopped(const std::string& why) {
    OutputDebugStringA(("Cinderwick screen saver: start-up stopped: " + why + "\n").c_str());
    return 0;
}

// Copies into the simulation's globals without checks, so the settings must have been mended.
void ApplySettings(const SaverSettings& settings) {
    colorScheme = settings.scheme;
    particleCount = settings.particles;
    gravityOn = settings.gravity;
    followLeader = settings.follow;
    multipleLeaders = settings.multipleLeaders;
    perlinFire = settings.perlin;
    randomEvents = settings.randomEvents;
}

// The order matters: the settings are mended before a row is chosen, the simulation's size is set
// before the back buffer is made from it, and the first frame is prepared when all of that stands.
int32_t StartUp(HWND window, const SaverSettings& settings) {
    std::error_code failure;
    if (!SetRoundThreads(DefaultRoundThreads(), &failure))
        return Stopped("a worker thread could not be started: " + failure.message());
    SaverSettings mended = settings;
    MendSettings(&mended);
    ApplySettings(mended);
    RECT client{};
    GetClientRect(window, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    resolutionIndex = ChooseResolution(mended.resolution, client.right, client.bottom);
    simWidth = resolutionTable[resolutionIndex].width;
    simHeight = resolutionTable[resolutionIndex].height;
    mainWindow = window;
    if (!screen.AttachWindow(window, simWidth, simHeight))
        return Stopped("no back buffer could be made for the window");
    PrepareFirstFrame();
    appActive = 1;
    return 1;
}

}  // namespace

bool RegisterSaverClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_VREDRAW | CS_HREDRAW;
    windowClass.lpfnWndProc = procedure ? procedure : SaverWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = nullptr;        // a screensaver shows no pointer
    windowClass.hbrBackground = nullptr;  // the frame covers the client area
    windowClass.lpszClassName = SAVER_CLASS;
    // RegisterClassExA returns 0 on failure, as it does when the class is already registered.
    return RegisterClassExA(&windowClass) != 0;
}

LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        // BeginPaint marks the area as painted. Without it WM_PAINT would come again and again,
        // and RunSaver, which draws only when no message waits, would make no more frames.
        BeginPaint(window, &paint);
        screen.Present(1);
        EndPaint(window, &paint);
        return 0;
    }
    // Puts WM_QUIT in the queue, which is how RunSaver learns that the window is gone.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int32_t StartSaver(HWND window, const SaverSettings& settings) {
    // Memory running out anywhere in StartUp becomes an ordinary 0; other exceptions pass through.
    try {
        return StartUp(window, settings);
    } catch (const std::bad_alloc&) {
        return Stopped("out of memory");
    }
}

int RunSaver() {
    MSG msg{};
    while (!saverStopRequested) {
        // One message is handled per pass and the stop request is looked at between them.
        // PeekMessageA hands out WM_QUIT like any other message, so it is tested here.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            FrameStep();
            // Gives up the processor for a moment after each frame.
            Sleep(1);
        }
    }
    return 0;
}
