// render_options.h -- the headless renderer's command line and its scripted input
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/cpu_cap.h"

// One scripted input event, applied just before the FrameStep with index `frame`.
struct ScriptedInput {
    enum Action {
        Freeze,
        Comet,
        Emitter,
        Explode,
        Mouse,
        Down,
        Up,
        Count,
        Gravity,
        Follow,
        Multi,
        Perlin,
        Random,
        Scheme
    };
    int32_t frame = 0;
    Action action = Freeze;
    int64_t a = 0, b = 0;  // the action's numbers: X,Y for explode/mouse; P; S; 0|1 for switches
};

struct RenderOptions {
    bool help = false;     // --help or -h: print the usage and do nothing else
    bool version = false;  // --version: print the version and do nothing else
    bool haveSeed = false;
    uint32_t seed = 0;  // replaces the calendar seed of the random generator
    bool haveStartTime = false;
    int64_t startTime = 0;          // what the calendar clock reads at start-up
    double secondsPerFrame = 0.25;  // the n-th frame reads startTime + floor(n * this)
    int32_t frames = 100;
    int32_t resolution = -1;  // row of the resolution table; -1 keeps the default
    int32_t particles = -1;
    int32_t scheme = -1;
    int32_t perlin = -1, gravity = -1, follow = -1, multi = -1, randomEvents = -1;
    std::vector<ScriptedInput> input;
    std::string rawPath, pngPath, gifPath;
    int32_t every = 1;  // GIF: keep every Kth frame
    bool hash = false;
    bool stats = false;  // pass the program's statistics lines on to standard error
    bool quiet = false;
    CpuLevel cpu = CpuLevel::Best;  // the cap on the kernel family (platform/cpu_cap.h)
    int32_t threads =
        -1;  // threads sharing a frame's rounds (sim/stages/round_pool.h); -1 keeps the default
};

// What an option takes after its name: nothing, a plain decimal number in [lo, hi], seconds
// (digits with a decimal point) in [lo, hi], 0 or 1, a file name, an input script or a CPU level.
enum class Takes { Nothing, Number, Seconds, Switch, Path, Script, CpuLevelName };

// The RenderOptions field an option writes: a bool for Nothing, an integer for a Number, an
// int32_t for a Switch, a double for Seconds, and so on; every row is checked to fit.
using OptionField =
    std::variant<bool RenderOptions::*, int32_t RenderOptions::*, uint32_t RenderOptions::*,
                 int64_t RenderOptions::*, double RenderOptions::*, std::string RenderOptions::*,
                 std::vector<ScriptedInput> RenderOptions::*, CpuLevel RenderOptions::*>;

// One option of the command line. The parser, the usage text and the test that holds the
// manual page to the options all read these rows: a new option is a new row.
struct RenderOption {
    const char* name;
    const char* alias = nullptr;  // a second name (-h for --help), or none
    Takes takes = Takes::Nothing;
    int64_t lo = 0, hi = 0;       // the range of a Number, Seconds or Switch
    const char* value = nullptr;  // the value in the usage text; none: "lo-hi"
    OptionField field;
    bool RenderOptions::*given = nullptr;  // also set true when the option is given, or none
    const char* help = "";                 // the usage text's line for it
};

// The rows, in the order the usage text lists them.
std::span<const RenderOption> RenderOptionRows();

// The most frames one run takes, and the most seconds its scripted clock may advance: the
// program's calendar is 32 bits of seconds.
constexpr int32_t MAX_FRAMES = 100000000;
constexpr int64_t MAX_CLOCK_SPAN = INT32_MAX;

// How much of a refused argument a message repeats.
constexpr size_t MESSAGE_QUOTE_LIMIT = 60;

// Parses argv into options. Numbers are plain decimals (digits, a leading '-' only for
// --start-time, a decimal point only for --seconds-per-frame); every option may be given
// once; a value may not be empty or look like an option. On a bad argument returns false
// with a one-line message in `error`; the tool prints it and exits with code 2. --help
// sets `help`, and the rest of the line is still held to the rules.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& options,
                        std::string& error);

// Parses a ';'-separated script of "N:action" or "N:action=a,b" items, sorted by frame
// (stable, so items of one frame keep their written order).
bool ParseInputScript(const std::string& script, std::vector<ScriptedInput>& out,
                      std::string& error);

// `text` in single quotes for a message: its first MESSAGE_QUOTE_LIMIT bytes, "..." after
// them when there were more, and every byte that is no printable ASCII as '?'.
std::string Quoted(const std::string& text);

// The usage text printed for --help and after a bad argument, made from the rows.
const char* RenderUsage();

// The kernels the stages use now, for the tool's report: "burn avx2, palette rows plain,
// trig batches scalar".
std::string KernelChoices();
