// render_options.h -- the headless renderer's command line and its scripted input
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cpu_cap.h"

// One scripted input event, applied just before the FrameStep with index `frame`.
struct ScriptedInput {
    enum Action { Freeze, Comet, Emitter, Explode, Mouse, Down, Up, Count, Gravity, Follow, Multi, Perlin, Random };
    int32_t frame = 0;
    Action action = Freeze;
    int64_t a = 0, b = 0;  // the action's numbers: X,Y for explode/mouse; P; 0|1 for switches
};

struct RenderOptions {
    bool haveSeed = false;
    uint32_t seed = 0;             // replaces the calendar seed of the random generator
    bool haveStartTime = false;
    int64_t startTime = 0;         // what the calendar clock reads at start-up
    double secondsPerFrame = 0.25; // the n-th frame reads startTime + floor(n * this)
    int32_t frames = 100;
    int32_t resolution = -1;       // row of the resolution table; -1 keeps the default
    int32_t particles = -1;
    int32_t scheme = -1;
    int32_t perlin = -1, gravity = -1, follow = -1, multi = -1, randomEvents = -1;
    std::vector<ScriptedInput> input;
    std::string rawPath, pngPath, gifPath;
    int32_t every = 1;             // GIF: keep every Kth frame
    bool hash = false;
    bool quiet = false;
    CpuLevel cpu = CpuLevel::Best; // the cap on the kernel family (platform/cpu_cap.h)
    int32_t threads = -1;          // threads sharing a frame's rounds (sim/round_pool.h); -1 keeps the default
};

// Parses argv into options. On a bad argument returns false with a one-line message in
// `error`; the tool prints it and exits with code 2.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error);

// Parses a ';'-separated script of "N:action" or "N:action=a,b" items, sorted by frame
// (stable, so items of one frame keep their written order).
bool ParseInputScript(const std::string& script, std::vector<ScriptedInput>& out, std::string& error);

// The usage text printed for --help and after a bad argument.
const char* RenderUsage();

// The kernels the stages use now, for the tool's report: "burn avx2, palette rows plain,
// trig batches scalar".
std::string KernelChoices();
