// render_option_rows.cpp -- the renderer's options, one row each, and the usage text made from them
#include <limits>
#include <string>
#include <vector>

#include "sim/stages/round_pool.h"
#include "sim/state/state.h"
#include "tools/render/render_options.h"

namespace {

using O = RenderOptions;

// Drives both the parser and the usage text: a name or alias given on the command line finds its
// row, `takes` chooses how the value is read, and the result is written through the `field` member
// pointer. `given`, where a row has it, is set once a value was accepted, so a caller can tell a
// typed 0 from no option at all. Rows print in this order. Limits and defaults quoted inside
// `help` are plain words, so a changed bound has to be changed there too.
constexpr RenderOption ROWS[] = {
    {.name = "--seed",
     .takes = Takes::Number,
     .lo = 0,
     .hi = UINT32_MAX,
     .value = "N",
     .field = &O::seed,
     .given = &O::haveSeed,
     .help = "the random generator's seed, 0 to 4294967295, instead of the clock's reading"},
    {.name = "--start-time",
     .takes = Takes::Number,
     .lo = INT32_MIN,
     .hi = INT32_MAX,
     .value = "T",
     .field = &O::startTime,
     .given = &O::haveStartTime,
     .help = "what the calendar clock reads at start-up, in seconds"},
    {.name = "--seconds-per-frame",
     .takes = Takes::Seconds,
     .lo = 0,
     .hi = 3600,
     .value = "F",
     .field = &O::secondsPerFrame,
     .help = "frame n reads T + floor(n * F); F from 0 to 3600, default 0.25; a run may span at "
             "most 2^31 - 1 "
             "seconds"},
    {.name = "--frames",
     .takes = Takes::Number,
     .lo = 0,
     .hi = MAX_FRAMES,
     .value = "N",
     .field = &O::frames,
     .help = "how many frames to run, 0 to 100000000 (default 100)"},
    {.name = "--resolution",
     .takes = Takes::Number,
     .lo = 0,
     .hi = RESOLUTION_COUNT - 1,
     .field = &O::resolution,
     .help = "the row of the resolution list, 320x240 to 1600x1200 (default 1: 640x480)"},
    {.name = "--particles",
     .takes = Takes::Number,
     .lo = 0,
     .hi = MAX_PARTICLES,
     .field = &O::particles,
     .help = "how many particles live (default 300)"},
    {.name = "--scheme",
     .takes = Takes::Number,
     .lo = 0,
     .hi = 2,
     .field = &O::scheme,
     .help = "the colour scheme: 0 Fiery Orange (the default), 1 Skyish Teal, 2 Barney Purple"},
    {.name = "--perlin",
     .takes = Takes::Switch,
     .lo = 0,
     .hi = 1,
     .field = &O::perlin,
     .help = "the noise-driven kindling off or on"},
    {.name = "--gravity",
     .takes = Takes::Switch,
     .lo = 0,
     .hi = 1,
     .field = &O::gravity,
     .help = "gravity off or on"},
    {.name = "--follow",
     .takes = Takes::Switch,
     .lo = 0,
     .hi = 1,
     .field = &O::follow,
     .help = "following the leader off or on"},
    {.name = "--multi",
     .takes = Takes::Switch,
     .lo = 0,
     .hi = 1,
     .field = &O::multi,
     .help = "multiple leaders off or on"},
    {.name = "--random-events",
     .takes = Takes::Switch,
     .lo = 0,
     .hi = 1,
     .field = &O::randomEvents,
     .help = "the random events off or on"},
    {.name = "--input",
     .takes = Takes::Script,
     .value = "'N:action[=a,b];...'",
     .field = &O::input,
     .help = "items, ';'-separated, each applied before frame N: freeze comet emitter explode=X,Y "
             "mouse=X,Y "
             "down up count=P scheme=S gravity=0|1 follow=0|1 multi=0|1 perlin=0|1 random=0|1"},
    {.name = "--raw",
     .takes = Takes::Path,
     .value = "FILE",
     .field = &O::rawPath,
     .help = "write the last frame's bytes, row by row"},
    {.name = "--png",
     .takes = Takes::Path,
     .value = "FILE",
     .field = &O::pngPath,
     .help = "write the last frame in its colours (needs a frame)"},
    {.name = "--gif",
     .takes = Takes::Path,
     .value = "FILE",
     .field = &O::gifPath,
     .help = "write every Kth frame as an animation (needs a frame)"},
    {.name = "--every",
     .takes = Takes::Number,
     .lo = 1,
     .hi = 1000000,
     .value = "K",
     .field = &O::every,
     .help = "keep every Kth frame in the GIF, 1 to 1000000 (default 1); each GIF frame lasts K/64 "
             "s, at most "
             "655.35 s (the format's longest: a larger K keeps that delay)"},
    {.name = "--hash",
     .field = &O::hash,
     .help = "print the SHA-256 of the last frame and of the particle records"},
    {.name = "--stats",
     .field = &O::stats,
     .help = "pass on the program's statistics lines (the average time of each stage)"},
    {.name = "--cpu",
     .takes = Takes::CpuLevelName,
     .value = "scalar|sse2|avx2|avx512|best",
     .field = &O::cpu,
     .help = "cap the kernels the stages may use (the same bytes on every one)"},
    {.name = "--threads",
     .takes = Takes::Number,
     .lo = 1,
     .hi = MAX_ROUND_THREADS,
     .field = &O::threads,
     .help = "how many threads share each frame's work (the same bytes on any count); by default "
             "as many as "
             "the cores the process may run on, at most 4"},
    {.name = "--quiet",
     .field = &O::quiet,
     .help = "leave out the kernels chosen and the progress, which otherwise go to standard error"},
    {.name = "--help", .alias = "-h", .field = &O::help, .help = "print this and exit"},
    {.name = "--version", .field = &O::version, .help = "print the version and exit"},
};

// Whether a Number's range fits the field it is written to.
template <typename T>
constexpr bool RangeFits(const RenderOption& row) {
    // The parser casts an accepted number straight to the field's type, so the whole range must
    // fit beforehand. The top of --seed, 4294967295, fits uint32_t but would be refused for an
    // int32_t field.
    return row.lo <= row.hi && row.lo >= std::numeric_limits<T>::min() &&
           row.hi <= std::numeric_limits<T>::max();
}

// Whether a row's field is of the type its Takes writes, and the row has what the usage
// text shows of its value.
constexpr bool FieldFits(const RenderOption& row) {
    const OptionField& f = row.field;
    // A null member pointer leaves the parser nowhere to write, so such a row is refused whichever
    // type the variant holds.
    if (std::visit([](auto member) { return member == nullptr; }, f)) return false;
    // The parser fetches the member pointer with std::get for the type that goes with `takes`,
    // which throws when the variant holds another. Matching the two here keeps that from happening
    // at run time.
    switch (row.takes) {
    case Takes::Nothing: return std::holds_alternative<bool O::*>(f);
    case Takes::Number:
        // The field's own type selects the limits to test; a type that is none of these three
        // integers ends as false.
        if (std::holds_alternative<int32_t O::*>(f)) return RangeFits<int32_t>(row);
        if (std::holds_alternative<uint32_t O::*>(f)) return RangeFits<uint32_t>(row);
        return std::holds_alternative<int64_t O::*>(f) && RangeFits<int64_t>(row);
    case Takes::Seconds:
        // ValueOf has no range text for this kind, nor for the paths, script and CPU level below,
        // so `value` must supply the words or the usage would show the option as if it took
        // nothing.
        return std::holds_alternative<double O::*>(f) && row.lo <= row.hi && row.value;
    case Takes::Switch:
        // Switches live in int32_t, not bool, because ApplySettings reads a negative value as "not
        // given" and leaves the program's setting alone.
        return std::holds_alternative<int32_t O::*>(f) && row.lo == 0 && row.hi == 1;
    case Takes::Path: return std::holds_alternative<std::string O::*>(f) && row.value;
    case Takes::Script:
        return std::holds_alternative<std::vector<ScriptedInput> O::*>(f) && row.value;
    case Takes::CpuLevelName: return std::holds_alternative<CpuLevel O::*>(f) && row.value;
    }
    return false;
}

constexpr bool SameName(const char* a, const char* b) {
    // A missing alias matches nothing, so two rows without one do not clash.
    if (!a || !b) return false;
    while (*a && *a == *b) ++a, ++b;
    // The loop stops at the first difference or at the end of `a`; the characters are equal here
    // only when both strings ended together, so a name that merely begins another is not the same.
    return *a == *b;
}

constexpr bool RowsHold() {
    for (const RenderOption& row : ROWS) {
        if (!FieldFits(row)) return false;
        // Each pair is met in both orders, so testing name against the other's alias also covers
        // alias against the other's name.
        for (const RenderOption& other : ROWS)
            if (&row != &other &&
                (SameName(row.name, other.name) || SameName(row.name, other.alias) ||
                 SameName(row.alias, other.alias)))
                return false;
    }
    return true;
}
// Checked while compiling, so a bad row stops the build; StoreNumber and the std::get calls of the
// parser rely on it.
static_assert(RowsHold(),
              "an option row writes a field its value does not fit, or a name comes twice");

// What the usage text shows for a row's value: its own words, 0|1 for a switch, else its range.
std::string ValueOf(const RenderOption& row) {
    // A row's own words win over its range: --seed shows "N", while --resolution, which has none,
    // shows its bounds joined by '-'.
    if (row.value) return row.value;
    if (row.takes == Takes::Switch) return "0|1";
    if (row.takes == Takes::Number) return std::to_string(row.lo) + "-" + std::to_string(row.hi);
    return "";
}

std::string WithValue(const RenderOption& row) {
    const std::string value = ValueOf(row);
    return value.empty() ? std::string(row.name) : std::string(row.name) + " " + value;
}

// The usage text's lines end by this column; the options' help starts at HELP_COLUMN and
// a continued synopsis at SYNOPSIS_COLUMN.
constexpr size_t LINE_END = 100;
constexpr size_t SYNOPSIS_COLUMN = 9;
constexpr size_t HELP_COLUMN = 26;

std::vector<std::string> Words(const char* text) {
    std::vector<std::string> words;
    // Steps past one blank after each word; a run of blanks gives no empty word, and at the
    // terminator `p` stays there and ends the loop.
    for (const char* p = text; *p;) {
        const char* end = p;
        while (*end && *end != ' ') ++end;
        if (end > p) words.emplace_back(p, end);
        p = *end ? end + 1 : end;
    }
    return words;
}

// Appends the words to out, whose last line is `column` characters long, each after a
// space; a word that would pass LINE_END starts a new line at column `indent` instead.
void AppendWords(std::string& out, size_t column, const std::vector<std::string>& words,
                 size_t indent) {
    for (const std::string& word : words) {
        // The 1 is the joining space. In the synopsis, "[--frames N]" ends at column 89, and the
        // next item, at least 18 characters long, would reach 108, so it wraps. The first test
        // keeps a word at the start of a help text on its line however long it is, instead of
        // leaving an empty line before it.
        if (column > indent && column + 1 + word.size() > LINE_END) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
        } else {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
}

std::string MakeUsage() {
    std::string out = "usage: cinderwick-render";
    std::vector<std::string> synopsis;
    // Each bracketed option goes in as a single word, not through Words, so a line never breaks
    // between an option and its value.
    for (const RenderOption& row : ROWS)
        synopsis.push_back(std::string(1, '[').append(WithValue(row)).append("]"));
    AppendWords(out, out.size(), synopsis, SYNOPSIS_COLUMN);
    out += "\n";
    for (const RenderOption& row : ROWS) {
        std::string key = std::string(2, ' ').append(WithValue(row));
        if (row.alias) key.append(", ").append(row.alias);
        out += key;
        size_t column = key.size();
        // A key of 24 characters still leaves two blanks before the help; from 25 on it gets its
        // own line. This also keeps the unsigned subtraction below from wrapping round.
        if (column + 1 >= HELP_COLUMN) {  // too long for its column: the help on the next line
            out += "\n";
            column = 0;
        }
        // Pads one short of the help column, since AppendWords puts a space before the first word.
        // "  --seed N" is 10 long, so 15 blanks and that space bring the help to column 26.
        out += std::string(HELP_COLUMN - 1 - column, ' ');
        AppendWords(out, HELP_COLUMN - 1, Words(row.help), HELP_COLUMN);
        out += "\n";
    }
    // This closing text does not pass through AppendWords; its line breaks are the ones written
    // here.
    return out +
           "Every file of a run is made in full and only then put in place, or none is; a device, "
           "a pipe or a\n"
           "descriptor (/dev/stdout) is written as it is. Numbers are plain decimal digits ('-' "
           "only before a\n"
           "start time); each option is given at most once. A bad argument gives exit code 2, a "
           "failed run\n"
           "exit code 1.\n";
}

}  // namespace

// The span views the static table, so row pointers taken from it stay valid for the whole run.
std::span<const RenderOption> RenderOptionRows() { return ROWS; }

const char* RenderUsage() {
    // Built on the first call and kept, so the returned pointer stays valid after the call and the
    // caller does not free it.
    static const std::string usage = MakeUsage();
    return usage.c_str();
}
