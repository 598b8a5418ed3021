// page_hook_main.cpp -- main() of the page's test build: the test's seed, scripted clock and frame gate, then the program
//
// The page users get starts the program at once on the browser's clock. This build waits for
// the test to call cinderwickTest.run(seed, startTime, secondsPerFrame), reads the calendar
// clock as the headless renderer does (start-up and frame n read startTime + floor(n F)),
// and holds the program after each frame until the test allows more (cinderwickTest.allow),
// so that input the test gives meanwhile is taken before a known frame.
#include <emscripten.h>

#include <cmath>
#include <cstdint>

#include "platform/portable/api/entry.h"
#include "platform/portable/canvas/canvas_hooks.h"
#include "platform/portable/main/program_module.h"
#include "sim/state/clock.h"

namespace {

struct Run {
    uint32_t seed = 0;
    int64_t startTime = 0;
    double secondsPerFrame = 0.25;
    int32_t framesDone = 0;  // frames the program has drawn: each is followed by a sleep
} run;

// The test's page API; run() and allow() only store what the waits below read.
// clang-format off
EM_JS(void, JsOfferTestApi, (), {
    window.cinderwickTest = {
        run: function(seed, startTime, secondsPerFrame) {
            Module.cwRun = {seed: seed, startTime: startTime, secondsPerFrame: secondsPerFrame};
        },
        allowed: 0,
        frames: 0,
        allow: function(frames) { window.cinderwickTest.allowed = frames; },
        // The fire window"s canvas as RGBA bytes, base64, with its size.
        pixels: function() {
            var canvas = document.querySelector("#cw-desktop canvas");
            if (!canvas) return null;
            var data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
            var text = "";
            for (var i = 0; i < data.length; i += 32768)
                text += String.fromCharCode.apply(null, data.subarray(i, i + 32768));
            return {width: canvas.width, height: canvas.height, rgba: btoa(text)};
        },
    };
});
// clang-format on

// clang-format off
EM_JS(int32_t, JsRunGiven, (uint32_t* seed, double* startTime, double* secondsPerFrame), {
    var given = Module.cwRun;
    if (!given) return 0;
    HEAPU32[seed >> 2] = given.seed >>> 0;
    HEAPF64[startTime >> 3] = given.startTime;
    HEAPF64[secondsPerFrame >> 3] = given.secondsPerFrame;
    return 1;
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
void HoldBetweenFrames() {
    ++run.framesDone;
    while (JsFramesAllowed(run.framesDone) <= run.framesDone) emscripten_sleep(POLL_MS);
}

}  // namespace

int main() {
    JsOfferTestApi();
    double startTime = 0;
    while (!JsRunGiven(&run.seed, &startTime, &run.secondsPerFrame)) emscripten_sleep(POLL_MS);
    run.startTime = static_cast<int64_t>(startTime);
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
