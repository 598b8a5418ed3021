// fuzz_render_options.cpp -- the renderer's command line and its input script, fuzzed
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sim/stages/round_pool.h"
#include "sim/state/state.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tools/render/render_options.h"

namespace {

// The longest message: its fixed words and at most two quoted arguments of 60 bytes.
constexpr size_t MESSAGE_MOST = 200;
// More arguments than any command line needs; the rest of the input is left out.
constexpr size_t MOST_ARGUMENTS = 64;

// Both targets below pass their accepted scripts through here, so a rule added for one binds the
// other.
void CheckScript(const std::vector<ScriptedInput>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        const ScriptedInput& in = items[i];
        FUZZ_CHECK(in.frame >= 0);
        // Equal frames may follow each other: 5, 5, 9 holds, 5, 4 breaks.
        FUZZ_CHECK(i == 0 || items[i - 1].frame <= in.frame);
        FUZZ_CHECK(in.a >= 0 && in.b >= 0);
        // The order of the branches matters: the test against Gravity takes in every action
        // numbered from it up, so one that needs other bounds must be picked out before it.
        if (in.action == ScriptedInput::Explode || in.action == ScriptedInput::Mouse)
            FUZZ_CHECK(in.a <= 65535 && in.b <= 65535);
        else if (in.action == ScriptedInput::Count) FUZZ_CHECK(in.a <= 9999999999LL && in.b == 0);
        else if (in.action == ScriptedInput::Scheme) FUZZ_CHECK(in.a <= 2 && in.b == 0);
        else if (in.action >= ScriptedInput::Gravity) FUZZ_CHECK(in.a <= 1 && in.b == 0);
        else FUZZ_CHECK(in.a == 0 && in.b == 0);
    }
}

}  // namespace

int FuzzRenderOptions(const uint8_t* data, size_t size) {
    std::vector<std::string> args = {"cinderwick-render"};
    const char* text = reinterpret_cast<const char*>(data);
    // With <= an empty input still gives one empty argument, and a final zero byte a last empty
    // one: "a\0" is read at 0 and 2, then start is 3 and the loop ends.
    for (size_t start = 0; start <= size && args.size() <= MOST_ARGUMENTS;) {
        const char* zero = static_cast<const char*>(std::find(text + start, text + size, '\0'));
        const size_t end = static_cast<size_t>(zero - text);
        args.emplace_back(text + start, end - start);
        start = end + 1;
    }
    // The pointers are taken once args has stopped growing; a later emplace_back could move the
    // strings and leave them dangling.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    RenderOptions o;
    std::string error;
    if (!ParseRenderOptions(static_cast<int>(argv.size()), argv.data(), o, error)) {
        FUZZ_CHECK(IsShortMessage(error.data(), error.size(), MESSAGE_MOST));
        return 0;
    }
    if (o.help) return 0;
    FUZZ_CHECK(o.frames >= 0 && o.frames <= MAX_FRAMES);
    FUZZ_CHECK(std::isfinite(o.secondsPerFrame) && o.secondsPerFrame >= 0 &&
               o.secondsPerFrame <= 3600);
    // The last frame's index is frames - 1, so 61 frames at 0.5 seconds reach 30; no frames at all
    // have no last one to hold to the limit.
    FUZZ_CHECK(o.frames == 0 || std::floor((o.frames - 1) * o.secondsPerFrame) <=
                                    static_cast<double>(MAX_CLOCK_SPAN));
    FUZZ_CHECK(o.startTime >= INT32_MIN && o.startTime <= INT32_MAX);
    FUZZ_CHECK(o.resolution >= -1 && o.resolution < RESOLUTION_COUNT);
    FUZZ_CHECK(o.particles >= -1 && o.particles <= MAX_PARTICLES);
    FUZZ_CHECK(o.scheme >= -1 && o.scheme <= 2);
    for (int32_t s : {o.perlin, o.gravity, o.follow, o.multi, o.randomEvents})
        FUZZ_CHECK(s >= -1 && s <= 1);
    FUZZ_CHECK(o.every >= 1 && o.every <= 1000000);
    FUZZ_CHECK(o.threads == -1 || (o.threads >= 1 && o.threads <= MAX_ROUND_THREADS));
    // Only the start of a path counts: "a--b" passes, "--png" does not.
    for (const std::string* path : {&o.rawPath, &o.pngPath, &o.gifPath})
        FUZZ_CHECK(path->rfind("--", 0) != 0);
    // Empty paths may be equal; two that are set must differ, and the two lines cover the three
    // pairs.
    FUZZ_CHECK(o.rawPath.empty() || (o.rawPath != o.pngPath && o.rawPath != o.gifPath));
    FUZZ_CHECK(o.pngPath.empty() || o.pngPath != o.gifPath);
    CheckScript(o.input);
    return 0;
}

int FuzzRenderInput(const uint8_t* data, size_t size) {
    std::vector<ScriptedInput> items;
    std::string error;
    // The string is built with its length, so zero bytes reach the parser too.
    if (!ParseInputScript(std::string(reinterpret_cast<const char*>(data), size), items, error)) {
        FUZZ_CHECK(IsShortMessage(error.data(), error.size(), MESSAGE_MOST));
        return 0;
    }
    CheckScript(items);
    return 0;
}
