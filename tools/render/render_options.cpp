// render_options.cpp -- strict parsing of the headless renderer's arguments
#include "tools/render/render_options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/portable/api/test_hooks.h"
#include "sim/burn_dispatch.h"
#include "sim/round_pool.h"
#include "sim/state.h"
#include "support/trig_batch.h"

namespace {

// Whole decimal number in [lo, hi]; no sign games, no trailing junk.
bool ParseInt(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure. `out` is written only when every check has passed.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ParseSwitch(const std::string& text, int32_t& out) {
    if (text == "0" || text == "1") {
        out = text[0] - '0';
        return true;
    }
    return false;
}

// One row of the input language: the word typed, the action it selects and the shape of its value.
struct ActionName {
    const char* name;
    ScriptedInput::Action action;
    int arity;  // 0: no value; 1: one number; 2: two numbers; -1: a 0|1 switch
};

// ParseItem accepts just the words listed here. A new action needs a row, a case in
// ApplyScriptedInput and a mention in RenderUsage.
constexpr ActionName ACTIONS[] = {
    {"freeze", ScriptedInput::Freeze, 0},   {"comet", ScriptedInput::Comet, 0},
    {"emitter", ScriptedInput::Emitter, 0}, {"explode", ScriptedInput::Explode, 2},
    {"mouse", ScriptedInput::Mouse, 2},     {"down", ScriptedInput::Down, 0},
    {"up", ScriptedInput::Up, 0},           {"count", ScriptedInput::Count, 1},
    {"gravity", ScriptedInput::Gravity, -1}, {"follow", ScriptedInput::Follow, -1},
    {"multi", ScriptedInput::Multi, -1},    {"perlin", ScriptedInput::Perlin, -1},
    {"random", ScriptedInput::Random, -1},
};

// Reads one `frame:action[=value]` item. `120:explode=300,200` gives frame 120, action Explode, a
// = 300 and b = 200. On failure `out` may be half filled.
bool ParseItem(const std::string& item, ScriptedInput& out, std::string& error) {
    const size_t colon = item.find(':');
    int64_t frame = 0;
    if (colon == std::string::npos || !ParseInt(item.substr(0, colon), 0, INT32_MAX, frame)) {
        error = "input item '" + item + "' does not start with a frame number and ':'";
        return false;
    }
    std::string rest = item.substr(colon + 1), value;
    const size_t eq = rest.find('=');
    if (eq != std::string::npos) {
        value = rest.substr(eq + 1);
        rest = rest.substr(0, eq);
    }
    const ActionName* found = nullptr;
    for (const ActionName& a : ACTIONS)
        if (rest == a.name) found = &a;
    if (!found) {
        error = "unknown input action '" + rest + "'";
        return false;
    }
    out.frame = static_cast<int32_t>(frame);
    out.action = found->action;
    const bool hasValue = eq != std::string::npos;
    // The presence of '=' decides, not the text after it, so `freeze=` is refused as well.
    if (found->arity == 0) {
        if (hasValue) error = "input action '" + rest + "' takes no value";
        return !hasValue;
    }
    bool ok = hasValue;
    if (ok && found->arity == -1) {
        int32_t s = 0;
        ok = ParseSwitch(value, s);
        out.a = s;
    } else if (ok && found->arity == 1) {
        // The particle field takes any digits the user could type; the dialog caps them.
        ok = ParseInt(value, 0, 9999999999LL, out.a);
    } else if (ok) {
        // Splits at the first comma; in `1,2,3` the second part is `2,3`, which ParseInt refuses.
        // The limit of 65535 matches the 16 bits PointerParam keeps for each coordinate.
        const size_t comma = value.find(',');
        ok = comma != std::string::npos && ParseInt(value.substr(0, comma), 0, 65535, out.a) &&
             ParseInt(value.substr(comma + 1), 0, 65535, out.b);
    }
    if (!ok) error = "input item '" + item + "' has a bad value";
    return ok;
}

}  // namespace

// Replaces `out` rather than adding to it. Empty items are skipped, so a trailing ';' or an empty
// script is accepted.
bool ParseInputScript(const std::string& script, std::vector<ScriptedInput>& out, std::string& error) {
    out.clear();
    size_t start = 0;
    while (start <= script.size()) {
        size_t end = script.find(';', start);
        if (end == std::string::npos) end = script.size();
        const std::string item = script.substr(start, end - start);
        if (!item.empty()) {
            ScriptedInput in;
            if (!ParseItem(item, in, error)) return false;
            out.push_back(in);
        }
        start = end + 1;
    }
    // The render loop walks the list once and needs it in frame order. Stability keeps items of
    // one frame as written: `5:down;5:up;2:mouse=10,20` becomes mouse, down, up.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptedInput& l, const ScriptedInput& r) { return l.frame < r.frame; });
    return true;
}

// Fields are stored before `ok` is tested, so after a false return `o` may be partly changed and
// should not be used. When an option is repeated, the last one wins.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The two options without a value come first, ahead of the check that a value follows.
        if (arg == "--hash") { o.hash = true; continue; }
        if (arg == "--quiet") { o.quiet = true; continue; }
        if (i + 1 >= argc) {
            error = arg.rfind("--", 0) == 0 ? "option " + arg + " needs a value" : "unexpected argument '" + arg + "'";
            return false;
        }
        // The next argument is taken as the value whatever it looks like: `--raw --hash` names a
        // file called --hash.
        const std::string v = argv[++i];
        int64_t n = 0;
        int32_t s = 0;
        bool ok = true;
        if (arg == "--seed") {
            ok = ParseInt(v, 0, UINT32_MAX, n);
            o.seed = static_cast<uint32_t>(n);
            o.haveSeed = true;
        } else if (arg == "--start-time") {
            ok = ParseInt(v, INT32_MIN, INT32_MAX, n);
            o.startTime = n;
            o.haveStartTime = true;
        } else if (arg == "--seconds-per-frame") {
            char* end = nullptr;
            o.secondsPerFrame = std::strtod(v.c_str(), &end);
            // The end test alone would let an empty string through, and strtod also reads "inf"
            // and "nan", hence the other checks. Zero is allowed and keeps the scripted clock at
            // its start time.
            ok = !v.empty() && end == v.c_str() + v.size() && std::isfinite(o.secondsPerFrame) &&
                 o.secondsPerFrame >= 0 && o.secondsPerFrame <= 3600;
        } else if (arg == "--frames") {
            // With 0 frames the render loop is skipped and the picture saved is the one start-up
            // left.
            ok = ParseInt(v, 0, 100000000, n);
            o.frames = static_cast<int32_t>(n);
        } else if (arg == "--resolution") {
            // ApplySettings ignores negative settings, so a range starting at 0 means that a value
            // given here takes effect.
            ok = ParseInt(v, 0, RESOLUTION_COUNT - 1, n);
            o.resolution = static_cast<int32_t>(n);
        } else if (arg == "--particles") {
            ok = ParseInt(v, 0, MAX_PARTICLES, n);
            o.particles = static_cast<int32_t>(n);
        } else if (arg == "--scheme") {
            ok = ParseInt(v, 0, 2, n);
            o.scheme = static_cast<int32_t>(n);
        } else if (arg == "--every") {
            // At least 1, because the render loop divides by it in `n % options.every`.
            ok = ParseInt(v, 1, 1000000, n);
            o.every = static_cast<int32_t>(n);
        } else if (arg == "--perlin" || arg == "--gravity" || arg == "--follow" || arg == "--multi" ||
                   arg == "--random-events") {
            ok = ParseSwitch(v, s);
            int32_t& target = arg == "--perlin"    ? o.perlin
                              : arg == "--gravity" ? o.gravity
                              : arg == "--follow"  ? o.follow
                              : arg == "--multi"   ? o.multi
                                                   : o.randomEvents;
            target = s;
        } else if (arg == "--input") {
            // Returns at once to keep the message that names the faulty item; the general one
            // below would overwrite it.
            if (!ParseInputScript(v, o.input, error)) return false;
        } else if (arg == "--raw") {
            // An empty path counts as not given, since main tests these paths with empty().
            o.rawPath = v;
        } else if (arg == "--png") {
            o.pngPath = v;
        } else if (arg == "--gif") {
            o.gifPath = v;
        } else if (arg == "--cpu") {
            ok = ParseCpuLevel(v.c_str(), &o.cpu);
        } else if (arg == "--threads") {
            ok = ParseInt(v, 1, MAX_ROUND_THREADS, n);
            o.threads = static_cast<int32_t>(n);
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
        if (!ok) {
            error = "bad value '" + v + "' for " + arg;
            return false;
        }
    }
    return true;
}

// The ranges are plain text, so a change to RESOLUTION_COUNT, MAX_PARTICLES, MAX_ROUND_THREADS or
// the limits above has to be repeated here.
const char* RenderUsage() {
    return "usage: cinderwick-render [--seed N] [--start-time T] [--seconds-per-frame F] [--frames N]\n"
           "         [--resolution 0-6] [--particles 0-10000] [--scheme 0-2]\n"
           "         [--perlin 0|1] [--gravity 0|1] [--follow 0|1] [--multi 0|1] [--random-events 0|1]\n"
           "         [--input 'N:action[=a,b];...'] [--raw FILE] [--png FILE] [--gif FILE [--every K]] [--hash]\n"
           "         [--cpu scalar|sse2|avx2|avx512|best] [--threads 1-16] [--quiet]\n"
           "  actions: freeze comet emitter explode=X,Y mouse=X,Y down up count=P\n"
           "           gravity=0|1 follow=0|1 multi=0|1 perlin=0|1 random=0|1\n"
           "  --cpu caps the kernels the stages may use (the same bytes on every one); unless --quiet\n"
           "  the kernels chosen are named on standard error\n"
           "  --threads sets how many threads share each frame's work (the same bytes on any count);\n"
           "  by default as many as the cores the process may run on, at most 4\n";
}

// Reports the choices in force at the time of the call, so main applies the --cpu cap first.
std::string KernelChoices() {
    return std::string("burn ") + BurnPathName(CurrentBurnPath()) + ", palette rows " +
           portable::PaletteRowPathName(portable::CurrentPaletteRowPath()) + ", trig batches " +
           TrigBatchPathName(CurrentTrigBatchPath());
}
