// page_hook_main.cpp -- main() of the page's test build: the test's seed, scripted clock and frame gate, then the program
//
// The page users get starts the program at once on the browser's clock. This build waits for
// the test to call cinderwickTest.run(seed, startTime, secondsPerFrame), reads the calendar
// clock as the headless renderer does (start-up and frame n read startTime + floor(n F)),
// and holds the program after each frame until the test allows more (cinderwickTest.allow),
// so that input the test gives meanwhile is taken before a known frame. run() may also choose
// the resolution's row and the particle count before start-up, as the renderer's options do.
// Between waking from a sleep and the next, the program handles its messages and draws a
// frame (FrameStep and the present): the build times that work, frame by frame.
#include <emscripten.h>

#include <cmath>
#include <cstdint>

#include "platform/portable/api/entry.h"
#include "platform/portable/canvas/canvas_hooks.h"
#include "platform/portable/main/program_module.h"
#include "sim/state/clock.h"
#include "sim/state/state.h"

namespace {

struct Run {
    uint32_t seed = 0;
    int64_t startTime = 0;
    double secondsPerFrame = 0.25;
    int32_t framesDone = 0;  // frames the program has drawn: each is followed by a sleep
    double wokeAt = -1;      // when the last sleep ended, in milliseconds
    bool sleeping = false;   // in a sleep whose frame is counted
} run;

// The test's page API; run() and allow() only store what the waits below read.
// clang-format off
EM_JS(void, JsOfferTestApi, (), {
    Module.cwKeepDrawing = true;  // pixels() reads the canvas between frames
    window.cinderwickTest = {
        // The canvas's drawing is kept for pixels() unless unread is true (the benchmark's,
        // which times the page as users get it).
        run: function(seed, startTime, secondsPerFrame, resolution, particles, unread) {
            if (unread) Module.cwKeepDrawing = false;
            Module.cwRun = {seed: seed, startTime: startTime, secondsPerFrame: secondsPerFrame,
                            resolution: resolution === undefined ? -1 : resolution,
                            particles: particles === undefined ? -1 : particles};
        },
        allowed: 0,
        frames: 0,
        // Each frame's work from waking to the next sleep (ms), and when each frame ended.
        frameMs: [],
        frameEnds: [],
        allow: function(frames) { window.cinderwickTest.allowed = frames; },
        // What the program takes its windows to be: minimised, the active application.
        program: function() {
            var state = Module._cinderwickProgramState();
            return {minimized: state & 1, active: (state >> 1) & 1};
        },
        // The fire window"s canvas as RGBA bytes, base64, with its size.
        pixels: function() {
            var canvas = document.querySelector("#cw-desktop canvas");
            if (!canvas) return null;
            var width = canvas.width, height = canvas.height, data;
            if (canvas.cwGl) {  // WebGL's rows come bottom up
                var gl = canvas.cwGl.gl, rows = new Uint8Array(width * height * 4);
                gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rows);
                data = new Uint8Array(width * height * 4);
                for (var y = 0; y < height; ++y)
                    data.set(rows.subarray((height - 1 - y) * width * 4, (height - y) * width * 4),
                             y * width * 4);
            } else {
                data = canvas.getContext("2d").getImageData(0, 0, width, height).data;
            }
            var text = "";
            for (var i = 0; i < data.length; i += 32768)
                text += String.fromCharCode.apply(null, data.subarray(i, i + 32768));
            return {width: width, height: height, rgba: btoa(text)};
        },
    };
});
// clang-format on

// clang-format off
EM_JS(int32_t, JsRunGiven, (uint32_t* seed, double* startTime, double* secondsPerFrame,
                            int32_t* settings), {
    var given = Module.cwRun;
    if (!given) return 0;
    HEAPU32[seed >> 2] = given.seed >>> 0;
    HEAPF64[startTime >> 3] = given.startTime;
    HEAPF64[secondsPerFrame >> 3] = given.secondsPerFrame;
    HEAP32[settings >> 2] = given.resolution;
    HEAP32[(settings >> 2) + 1] = given.particles;
    return 1;
});

EM_JS(void, JsFrameTimed, (double workMs, double endedAt), {
    window.cinderwickTest.frameMs.push(workMs);
    window.cinderwickTest.frameEnds.push(endedAt);
});
// clang-format on

// clang-format off
EM_JS(int32_t, JsFramesAllowed, (int32_t done), {
    window.cinderwickTest.frames = done;
    return window.cinderwickTest.allowed;
});
// clang-format on

constexpr unsigned POLL_MS = 2;

int64_t ScriptedClock() {
    return run.startTime + static_cast<int64_t>(std::floor(static_cast<double>(run.framesDone) *
                                                           run.secondsPerFrame));
}

uint32_t ScriptedSeed() { return run.seed; }

// Each sleep of the main loop follows a frame; the next frame waits for the test's leave.
bool HoldBetweenFrames(bool waking) {
    const double now = emscripten_get_now();
    if (waking) {
        run.wokeAt = now;
        run.sleeping = false;
        return false;
    }
    if (!run.sleeping) {  // the first call of this sleep: a frame has ended
        run.sleeping = true;
        if (run.wokeAt >= 0) JsFrameTimed(now - run.wokeAt, now);
        ++run.framesDone;
    }
    return JsFramesAllowed(run.framesDone) <= run.framesDone;
}

}  // namespace

// The program's own view, as its window procedure keeps it: minimised (bit 0), the active
// application (bit 1). Read by the page's test between two of the program's turns.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t cinderwickProgramState() {
    return (minimized ? 1 : 0) | (appActive ? 2 : 0);
}

int main() {
    JsOfferTestApi();
    double startTime = 0;
    int32_t settings[2] = {-1, -1};
    while (!JsRunGiven(&run.seed, &startTime, &run.secondsPerFrame, settings))
        emscripten_sleep(POLL_MS);
    run.startTime = static_cast<int64_t>(startTime);
    if (settings[0] >= 0 && settings[0] < RESOLUTION_COUNT) resolutionIndex = settings[0];
    if (settings[1] >= 0 && settings[1] <= MAX_PARTICLES) particleCount = settings[1];
    calendarClock = ScriptedClock;
    startupSeed = ScriptedSeed;
    JsFramesAllowed(0);
    portable::SetSleepGate(HoldBetweenFrames);

    HINSTANCE module = portable::ProgramModule();
    portable::UseProcessModule(module);
    if (!portable::StartDisplay()) return 1;
    char commandLine[] = "";
    constexpr int SHOW_NORMAL = 1;  // SW_SHOWNORMAL
    return WinMain(module, nullptr, commandLine, SHOW_NORMAL);
}
