// render_options.cpp -- strict parsing of the headless renderer's arguments
#include "tools/render/render_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "platform/portable/api/palette_rows.h"
#include "sim/stages/burn_dispatch.h"
#include "support/palette.h"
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
    int arity;         // 0: no value; 1: one number; 2: two numbers; -1: a 0|1 switch
    int64_t most = 0;  // the largest number of an action of arity 1
};

constexpr ActionName ACTIONS[] = {
    {"freeze", ScriptedInput::Freeze, 0},
    {"comet", ScriptedInput::Comet, 0},
    {"emitter", ScriptedInput::Emitter, 0},
    {"explode", ScriptedInput::Explode, 2},
    {"mouse", ScriptedInput::Mouse, 2},
    {"down", ScriptedInput::Down, 0},
    {"up", ScriptedInput::Up, 0},
    // The particle field takes any digits the user could type; the dialog caps them.
    {"count", ScriptedInput::Count, 1, 9999999999LL},
    {"gravity", ScriptedInput::Gravity, -1},
    {"follow", ScriptedInput::Follow, -1},
    {"multi", ScriptedInput::Multi, -1},
    {"perlin", ScriptedInput::Perlin, -1},
    {"random", ScriptedInput::Random, -1},
    {"scheme", ScriptedInput::Scheme, 1, COLOR_SCHEME_COUNT - 1},  // a row of the scheme list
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
        ok = ParseDecimal(value, 0, found->most, out.a);
    } else if (ok) {
        const size_t comma = value.find(',');
        ok = comma != std::string::npos && ParseDecimal(value.substr(0, comma), 0, 65535, out.a) &&
             ParseDecimal(value.substr(comma + 1), 0, 65535, out.b);
    }
    if (!ok) error = "input item " + Quoted(item) + " has a bad value";
    return ok;
}

const RenderOption* FindOption(const std::string& name) {
    for (const RenderOption& row : RenderOptionRows())
        if (name == row.name || (row.alias && name == row.alias)) return &row;
    return nullptr;
}

// A value that is itself an option was most likely meant as one: "--gif --quiet".
bool LooksLikeOption(const std::string& text) { return text.rfind("--", 0) == 0 || text == "-h"; }

// A number into the row's integer field, whose type holds the row's range (the rows are
// checked for that where they are written).
void StoreNumber(RenderOptions& o, const OptionField& field, int64_t n) {
    std::visit(
        [&](auto member) {
            using Field = std::remove_reference_t<decltype(o.*member)>;
            if constexpr (std::is_integral_v<Field> && !std::is_same_v<Field, bool>)
                o.*member = static_cast<Field>(n);
        },
        field);
}

std::string Expected(const RenderOption& row) {
    const std::string range = "from " + std::to_string(row.lo) + " to " + std::to_string(row.hi);
    switch (row.takes) {
    case Takes::Number: return "plain digits, " + range;
    case Takes::Seconds: return "plain digits with an optional decimal point, " + range;
    case Takes::Switch: return "0 or 1";
    case Takes::CpuLevelName: return "scalar, sse2, avx2, avx512 or best";
    default: return "";
    }
}

// Rules that tie options together, once all are read.
bool CheckTogether(const RenderOptions& o, const std::vector<std::string>& seen,
                   std::string& error) {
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
    if (o.frames > 0 &&
        std::floor((o.frames - 1) * o.secondsPerFrame) > static_cast<double>(MAX_CLOCK_SPAN)) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", o.secondsPerFrame);
        error =
            std::to_string(o.frames) + " frames at " + seconds +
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

bool ParseInputScript(const std::string& script, std::vector<ScriptedInput>& out,
                      std::string& error) {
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
    std::stable_sort(out.begin(), out.end(), [](const ScriptedInput& l, const ScriptedInput& r) {
        return l.frame < r.frame;
    });
    return true;
}

bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& o, std::string& error) {
    std::vector<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const RenderOption* row = FindOption(arg);
        if (!row) {
            error =
                (arg.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + Quoted(arg);
            return false;
        }
        if (std::find(seen.begin(), seen.end(), arg) != seen.end()) {
            error = "option " + arg + " is given twice";
            return false;
        }
        seen.push_back(arg);
        if (row->takes == Takes::Nothing) {
            o.*std::get<bool RenderOptions::*>(row->field) = true;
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
        switch (row->takes) {
        case Takes::Number:
            ok = ParseDecimal(v, row->lo, row->hi, n);
            if (ok) StoreNumber(o, row->field, n);
            break;
        case Takes::Seconds:
            ok = ParseSeconds(v, static_cast<double>(row->lo), static_cast<double>(row->hi),
                              o.*std::get<double RenderOptions::*>(row->field));
            break;
        case Takes::Switch:
            ok = ParseSwitch(v, o.*std::get<int32_t RenderOptions::*>(row->field));
            break;
        case Takes::Path: o.*std::get<std::string RenderOptions::*>(row->field) = v; break;
        case Takes::Script:
            if (!ParseInputScript(
                    v, o.*std::get<std::vector<ScriptedInput> RenderOptions::*>(row->field), error))
                return false;
            break;
        case Takes::CpuLevelName:
            ok = ParseCpuLevel(v.c_str(), &(o.*std::get<CpuLevel RenderOptions::*>(row->field)));
            break;
        case Takes::Nothing: break;
        }
        if (!ok) {
            error = "bad value " + Quoted(v) + " for " + arg + ": " + Expected(*row);
            return false;
        }
        if (row->given) o.*row->given = true;
    }
    return CheckTogether(o, seen, error);
}

// Reports the choices in force at the time of the call, so main applies the --cpu cap first.
std::string KernelChoices() {
    return std::string("burn ") + BurnPathName(CurrentBurnPath()) + ", palette rows " +
           portable::PaletteRowPathName(portable::CurrentPaletteRowPath()) + ", trig batches " +
           TrigBatchPathName(CurrentTrigBatchPath());
}
