// render_options.cpp -- strict parsing of the headless renderer's arguments
#include "tools/render/render_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/portable/api/test_hooks.h"
#include "sim/burn_dispatch.h"
#include "sim/round_pool.h"
#include "sim/state.h"
#include "support/trig_batch.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal number in [lo, hi]: digits only, with one leading '-' where lo is
// negative. No '+', no blanks, no hex, no trailing junk.
bool ParseDecimal(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
    size_t i = 0;
    const bool negative = lo < 0 && !text.empty() && text[0] == '-';
    if (negative) i = 1;
    // 18 digits cannot overflow 63 bits; every range here is far inside that.
    if (i == text.size() || text.size() - i > 18) return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return false;
        magnitude = magnitude * 10 + (text[i] - '0');
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < lo || value > hi) return false;
    out = value;
    return true;
}

// Digits with at most one decimal point and a digit on at least one side of it, as
// "0.25", "2" or ".5"; no sign, no exponent, no hex, no "inf" or "nan".
bool ParseSeconds(const std::string& text, double lo, double hi, double& out) {
    if (text.empty() || text.size() > 32) return false;
    size_t digits = 0, points = 0;
    for (char c : text) {
        if (IsDigit(c)) ++digits;
        else if (c == '.') ++points;
        else return false;
    }
    if (digits == 0 || points > 1) return false;
    // The C locale is in force (the tool never calls setlocale): '.' is the decimal point.
    const double value = std::strtod(text.c_str(), nullptr);
    if (!(value >= lo && value <= hi)) return false;
    out = value;
    return true;
}

bool ParseSwitch(const std::string& text, int32_t& out) {
    if (text == "0" || text == "1") {
        out = text[0] - '0';
        return true;
    }
    return false;
}

struct ActionName {
    const char* name;
    ScriptedInput::Action action;
    int arity;  // 0: no value; 1: one number; 2: two numbers; -1: a 0|1 switch
};

constexpr ActionName ACTIONS[] = {
    {"freeze", ScriptedInput::Freeze, 0},   {"comet", ScriptedInput::Comet, 0},
    {"emitter", ScriptedInput::Emitter, 0}, {"explode", ScriptedInput::Explode, 2},
    {"mouse", ScriptedInput::Mouse, 2},     {"down", ScriptedInput::Down, 0},
    {"up", ScriptedInput::Up, 0},           {"count", ScriptedInput::Count, 1},
    {"gravity", ScriptedInput::Gravity, -1}, {"follow", ScriptedInput::Follow, -1},
    {"multi", ScriptedInput::Multi, -1},    {"perlin", ScriptedInput::Perlin, -1},
    {"random", ScriptedInput::Random, -1},
};

bool ParseItem(const std::string& item, ScriptedInput& out, std::string& error) {
    const size_t colon = item.find(':');
    int64_t frame = 0;
    if (colon == std::string::npos || !ParseDecimal(item.substr(0, colon), 0, INT32_MAX, frame)) {
        error = "input item " + Quoted(item) + " does not start with a frame number and ':'";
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
        error = "unknown input action " + Quoted(rest);
        return false;
    }
    out.frame = static_cast<int32_t>(frame);
    out.action = found->action;
    const bool hasValue = eq != std::string::npos;
    if (found->arity == 0) {
        if (hasValue) error = "input action " + Quoted(rest) + " takes no value";
        return !hasValue;
    }
    bool ok = hasValue;
    if (ok && found->arity == -1) {
        int32_t s = 0;
        ok = ParseSwitch(value, s);
        out.a = s;
    } else if (ok && found->arity == 1) {
        // The particle field takes any digits the user could type; the dialog caps them.
        ok = ParseDecimal(value, 0, 9999999999LL, out.a);
    } else if (ok) {
        const size_t comma = value.find(',');
        ok = comma != std::string::npos && ParseDecimal(value.substr(0, comma), 0, 65535, out.a) &&
             ParseDecimal(value.substr(comma + 1), 0, 65535, out.b);
    }
    if (!ok) error = "input item " + Quoted(item) + " has a bad value";
    return ok;
}

// What an option takes, and for a number its range (shown in the message for a bad one).
enum class Takes { Nothing, Number, Seconds, Switch, Path, Script, CpuLevelName };

struct OptionSpec {
    const char* name;
    Takes takes;
    int64_t lo, hi;
};

constexpr OptionSpec OPTIONS[] = {
    {"--help", Takes::Nothing, 0, 0},           {"-h", Takes::Nothing, 0, 0},
    {"--hash", Takes::Nothing, 0, 0},           {"--stats", Takes::Nothing, 0, 0},
    {"--quiet", Takes::Nothing, 0, 0},          {"--seed", Takes::Number, 0, UINT32_MAX},
    {"--start-time", Takes::Number, INT32_MIN, INT32_MAX},
    {"--seconds-per-frame", Takes::Seconds, 0, 3600},
    {"--frames", Takes::Number, 0, MAX_FRAMES}, {"--resolution", Takes::Number, 0, RESOLUTION_COUNT - 1},
    {"--particles", Takes::Number, 0, MAX_PARTICLES}, {"--scheme", Takes::Number, 0, 2},
    {"--every", Takes::Number, 1, 1000000},     {"--threads", Takes::Number, 1, MAX_ROUND_THREADS},
    {"--perlin", Takes::Switch, 0, 1},          {"--gravity", Takes::Switch, 0, 1},
    {"--follow", Takes::Switch, 0, 1},          {"--multi", Takes::Switch, 0, 1},
    {"--random-events", Takes::Switch, 0, 1},   {"--input", Takes::Script, 0, 0},
    {"--raw", Takes::Path, 0, 0},               {"--png", Takes::Path, 0, 0},
    {"--gif", Takes::Path, 0, 0},               {"--cpu", Takes::CpuLevelName, 0, 0},
};

const OptionSpec* FindOption(const std::string& name) {
    for (const OptionSpec& spec : OPTIONS)
        if (name == spec.name) return &spec;
    return nullptr;
}

// A value that is itself an option was most likely meant as one: "--gif --quiet".
bool LooksLikeOption(const std::string& text) { return text.rfind("--", 0) == 0 || text == "-h"; }

int32_t* SwitchOf(RenderOptions& o, const std::string& name) {
    if (name == "--perlin") return &o.perlin;
    if (name == "--gravity") return &o.gravity;
    if (name == "--follow") return &o.follow;
    if (name == "--multi") return &o.multi;
    return &o.randomEvents;
}

void SetNumber(RenderOptions& o, const std::string& name, int64_t n) {
    const int32_t n32 = static_cast<int32_t>(n);  // every field but two is in int32 range
    if (name == "--seed") {
        o.seed = static_cast<uint32_t>(n);
        o.haveSeed = true;
    } else if (name == "--start-time") {
        o.startTime = n;
        o.haveStartTime = true;
    } else if (name == "--frames") o.frames = n32;
    else if (name == "--resolution") o.resolution = n32;
    else if (name == "--particles") o.particles = n32;
    else if (name == "--scheme") o.scheme = n32;
    else if (name == "--every") o.every = n32;
    else o.threads = n32;
}

std::string* PathOf(RenderOptions& o, const std::string& name) {
    if (name == "--raw") return &o.rawPath;
    if (name == "--png") return &o.pngPath;
    return &o.gifPath;
}

std::string Expected(const OptionSpec& spec) {
    switch (spec.takes) {
        case Takes::Number:
            return "plain digits, from " + std::to_string(spec.lo) + " to " + std::to_string(spec.hi);
        case Takes::Seconds: return "plain digits with an optional decimal point, from 0 to 3600";
        case Takes::Switch: return "0 or 1";
        case Takes::CpuLevelName: return "scalar, sse2, avx2, avx512 or best";
        default: return "";
    }
}

// Rules that tie options together, once all are read.
bool CheckTogether(const RenderOptions& o, const std::vector<std::string>& seen, std::string& error) {
    const bool everyGiven = std::find(seen.begin(), seen.end(), "--every") != seen.end();
    if (everyGiven && o.gifPath.empty()) {
        error = "--every keeps every Kth frame of a GIF: it needs --gif";
        return false;
    }
    // No frame, no picture: a GIF of none is a file no decoder takes.
    if (o.frames == 0 && (!o.pngPath.empty() || !o.gifPath.empty())) {
        error = "--frames 0 runs no frame: --png and --gif need at least one";
        return false;
    }
    const std::string* paths[] = {&o.rawPath, &o.pngPath, &o.gifPath};
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (!paths[i]->empty() && *paths[i] == *paths[j]) {
                error = "two outputs name the same file " + Quoted(*paths[i]);
                return false;
            }
    // The last frame reads startTime + floor((frames - 1) * secondsPerFrame); the program's
    // clock is 32 bits of seconds, so the run may span at most that many.
    if (o.frames > 0 && std::floor((o.frames - 1) * o.secondsPerFrame) > static_cast<double>(MAX_CLOCK_SPAN)) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", o.secondsPerFrame);
        error = std::to_string(o.frames) + " frames at " + seconds +
                " s each run the clock past 2^31 - 1 seconds, the most the program's calendar holds";
        return false;
    }
    return true;
}

}  // namespace

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (size_t i = 0; i < text.size() && i < MESSAGE_QUOTE_LIMIT; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    if (text.size() > MESSAGE_QUOTE_LIMIT) out += "...";
    return out + "'";
}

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
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptedInput& l, const ScriptedInput& r) { return l.frame < r.frame; });
    return true;
}

bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& o, std::string& error) {
    std::vector<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const OptionSpec* spec = FindOption(arg);
        if (!spec) {
            error = (arg.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + Quoted(arg);
            return false;
        }
        if (std::find(seen.begin(), seen.end(), arg) != seen.end()) {
            error = "option " + arg + " is given twice";
            return false;
        }
        seen.push_back(arg);
        if (spec->takes == Takes::Nothing) {
            (arg == "--hash" ? o.hash : arg == "--stats" ? o.stats : arg == "--quiet" ? o.quiet : o.help) = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = "option " + arg + " needs a value";
            return false;
        }
        const std::string v = argv[++i];
        if (LooksLikeOption(v)) {
            error = "option " + arg + " needs a value, not the option " + Quoted(v);
            return false;
        }
        if (v.empty()) {
            error = "option " + arg + " needs a value, not an empty one";
            return false;
        }
        bool ok = true;
        int64_t n = 0;
        switch (spec->takes) {
            case Takes::Number:
                ok = ParseDecimal(v, spec->lo, spec->hi, n);
                if (ok) SetNumber(o, arg, n);
                break;
            case Takes::Seconds:
                ok = ParseSeconds(v, static_cast<double>(spec->lo), static_cast<double>(spec->hi), o.secondsPerFrame);
                break;
            case Takes::Switch: ok = ParseSwitch(v, *SwitchOf(o, arg)); break;
            case Takes::Path: *PathOf(o, arg) = v; break;
            case Takes::Script:
                if (!ParseInputScript(v, o.input, error)) return false;
                break;
            case Takes::CpuLevelName: ok = ParseCpuLevel(v.c_str(), &o.cpu); break;
            case Takes::Nothing: break;
        }
        if (!ok) {
            error = "bad value " + Quoted(v) + " for " + arg + ": " + Expected(*spec);
            return false;
        }
    }
    return CheckTogether(o, seen, error);
}

const char* RenderUsage() {
    return "usage: cinderwick-render [--seed N] [--start-time T] [--seconds-per-frame F] [--frames N]\n"
           "         [--resolution 0-6] [--particles 0-10000] [--scheme 0-2]\n"
           "         [--perlin 0|1] [--gravity 0|1] [--follow 0|1] [--multi 0|1] [--random-events 0|1]\n"
           "         [--input 'N:action[=a,b];...'] [--raw FILE] [--png FILE] [--gif FILE [--every K]]\n"
           "         [--hash] [--stats] [--cpu scalar|sse2|avx2|avx512|best] [--threads 1-16] [--quiet]\n"
           "         [--help]\n"
           "  --seed N (0-4294967295) replaces the clock's seed; --start-time T is what the calendar\n"
           "  clock reads at start-up; frame n reads T + floor(n * F) (F from 0 to 3600, default 0.25;\n"
           "  a run may span at most 2^31 - 1 seconds); --frames N from 0 to 100000000 (default 100)\n"
           "  --input items, ';'-separated, each applied before frame N:\n"
           "    freeze comet emitter explode=X,Y mouse=X,Y down up count=P\n"
           "    gravity=0|1 follow=0|1 multi=0|1 perlin=0|1 random=0|1\n"
           "  --raw, --png and --gif write the last frame's bytes, the last frame in its colours, and\n"
           "  every Kth frame (K from 1 to 1000000, default 1) as an animation (--png and --gif need\n"
           "  a frame); every file of a run is made in full and only then put in place, or none is;\n"
           "  a device, a pipe or a descriptor (/dev/stdout) is written as it is.\n"
           "  Each GIF frame lasts K/64 s, at most 655.35 s (the format's longest: a larger K keeps\n"
           "  that delay)\n"
           "  --hash prints the SHA-256 of the last frame and of the particle records\n"
           "  --stats passes on the program's statistics lines (the average time of each stage)\n"
           "  --cpu caps the kernels the stages may use (the same bytes on every one); unless --quiet\n"
           "  the kernels chosen are named on standard error, and so is the progress\n"
           "  --threads sets how many threads share each frame's work (the same bytes on any count);\n"
           "  by default as many as the cores the process may run on, at most 4\n"
           "  Numbers are plain decimal digits ('-' only before a start time); each option is given\n"
           "  at most once. A bad argument gives exit code 2, a failed run exit code 1.\n";
}

std::string KernelChoices() {
    return std::string("burn ") + BurnPathName(CurrentBurnPath()) + ", palette rows " +
           portable::PaletteRowPathName(portable::CurrentPaletteRowPath()) + ", trig batches " +
           TrigBatchPathName(CurrentTrigBatchPath());
}
