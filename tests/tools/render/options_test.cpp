// options_test.cpp -- the headless renderer's command line and input scripts
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tools/render/render_options.h"

namespace {

// Builds the argument array a main() would get and hands it to ParseRenderOptions. The list is
// taken by value, so putting the program's name in front leaves the caller's list alone. That name
// must go in before any pointer is collected, because an insertion may move the strings. The array
// has no closing null pointer; the count alone bounds it.
bool Parse(std::vector<std::string> args, RenderOptions& options, std::string& error) {
    args.insert(args.begin(), "cinderwick-render");
    std::vector<const char*> argv;
    // These pointers borrow from args, which is not changed again and lives until the parse has
    // returned.
    for (const std::string& a : args) argv.push_back(a.c_str());
    return ParseRenderOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// One command line carries many options at once, so a value stored in a neighbour's field shows
// up. --every is allowed here because --gif stands beside it, and the last check makes sure that
// nothing in the line counts as a request for help.
TEST(RenderOptions, ReadsEveryOption) {
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--seed",
                       "4294967295",
                       "--start-time",
                       "-5",
                       "--seconds-per-frame",
                       "0.5",
                       "--frames",
                       "7",
                       "--resolution",
                       "6",
                       "--particles",
                       "10000",
                       "--scheme",
                       "2",
                       "--perlin",
                       "1",
                       "--gravity",
                       "0",
                       "--follow",
                       "0",
                       "--multi",
                       "0",
                       "--random-events",
                       "0",
                       "--raw",
                       "a.raw",
                       "--png",
                       "a.png",
                       "--gif",
                       "a.gif",
                       "--every",
                       "3",
                       "--cpu",
                       "avx2",
                       "--threads",
                       "3",
                       "--hash",
                       "--stats",
                       "--quiet"},
                      o, error))
        << error;
    EXPECT_TRUE(o.haveSeed);
    // 2^32 - 1 is the largest seed taken; 4294967296 is among the refusals below.
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.startTime, -5);
    // 0.5 has an exact binary form, so the doubles can be compared for equality.
    EXPECT_EQ(o.secondsPerFrame, 0.5);
    EXPECT_EQ(o.frames, 7);
    EXPECT_EQ(o.resolution, 6);
    EXPECT_EQ(o.particles, 10000);
    EXPECT_EQ(o.scheme, 2);
    EXPECT_EQ(o.perlin, 1);
    EXPECT_EQ(o.gravity, 0);
    EXPECT_EQ(o.follow, 0);
    EXPECT_EQ(o.multi, 0);
    EXPECT_EQ(o.randomEvents, 0);
    EXPECT_EQ(o.rawPath, "a.raw");
    EXPECT_EQ(o.pngPath, "a.png");
    EXPECT_EQ(o.gifPath, "a.gif");
    EXPECT_EQ(o.every, 3);
    EXPECT_EQ(o.cpu, CpuLevel::Avx2);
    EXPECT_EQ(o.threads, 3);
    EXPECT_TRUE(o.hash);
    EXPECT_TRUE(o.stats);
    EXPECT_TRUE(o.quiet);
    EXPECT_FALSE(o.help);
}

// From one thread to as many as may share a round (sim/stages/round_pool.h).
TEST(RenderOptions, ThreadsTakeOneUpToTheRoundPoolsMost) {
    // The counts stay text so that one string serves as both argument and expectation: "16" is
    // parsed to 16 and printed back as "16". A field left at its default of -1 would print "-1"
    // and fail.
    for (const char* count : {"1", "4", "16"}) {
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(Parse({"--threads", count}, o, error)) << error;
        EXPECT_EQ(std::to_string(o.threads), count);
    }
    // The usage text must state the same limits as the parser, which takes 1 and 16 here and
    // refuses 0 and 17 below.
    EXPECT_NE(std::string(RenderUsage()).find("[--threads 1-16]"), std::string::npos);
}

// A round trip: CpuLevelName gives the spelling, the parser must turn it back into the same level.
// Spelling is exact, since "AVX2" and "avx" are refused below.
TEST(RenderOptions, CpuTakesEveryLevelName) {
    for (CpuLevel level :
         {CpuLevel::Scalar, CpuLevel::Sse2, CpuLevel::Avx2, CpuLevel::Avx512, CpuLevel::Best}) {
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(Parse({"--cpu", CpuLevelName(level)}, o, error)) << error;
        EXPECT_EQ(o.cpu, level);
    }
}

// The report names the kernels in use; a scalar cap leaves every stage on its plain path.
TEST(RenderOptions, KernelChoicesNameThePathsInUse) {
    // The cap is shared by the whole process, so the value found here is put back at the end;
    // otherwise the tests that run later would stay capped at SSE2. The checks between are EXPECT
    // and not ASSERT, because an ASSERT that failed would return before the cap is restored.
    const CpuLevel before = CpuCap();
    SetCpuCap(CpuLevel::Scalar);
    EXPECT_EQ(KernelChoices(), "burn scalar, palette rows plain, trig batches scalar");
    SetCpuCap(CpuLevel::Sse2);
    // Raising the cap from scalar to SSE2 changes the burn kernel alone; the other two stages keep
    // their plain paths.
    EXPECT_EQ(KernelChoices(), "burn sse2, palette rows plain, trig batches scalar");
    SetCpuCap(before);
}

TEST(RenderOptions, DefaultsAreTheProgramsOwn) {
    RenderOptions o;
    std::string error;
    // An empty list still passes the program's name, so this is the command line of a run without
    // arguments.
    ASSERT_TRUE(Parse({}, o, error));
    // Seed and start time have flags in place of a -1 marker: a start time may be negative, and a
    // seed may be any 32-bit number, so no value is left over to mean "not given".
    EXPECT_FALSE(o.haveSeed);
    EXPECT_FALSE(o.haveStartTime);
    EXPECT_EQ(o.secondsPerFrame, 0.25);
    EXPECT_EQ(o.resolution, -1);  // -1: leave the program's default alone
    EXPECT_EQ(o.particles, -1);
    EXPECT_EQ(o.perlin, -1);
    EXPECT_EQ(o.cpu, CpuLevel::Best);
    EXPECT_EQ(o.threads, -1);  // -1: the round pool's own default
}

TEST(RenderOptions, RefusesBadArguments) {
    // Each row is a whole command line with one thing wrong. Several sit one step past a limit:
    // resolution 7 where 6 is taken, 10001 particles where 10000 is taken, seed 4294967296 where
    // 4294967295 is taken.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},  // no value
        {"--frames", "-1"},
        {"--frames", "12x"},
        {"--resolution", "7"},
        {"--scheme", "3"},
        {"--particles", "10001"},
        {"--seed", "4294967296"},
        {"--perlin", "2"},
        {"--gravity", "yes"},
        {"--seconds-per-frame", "nan"},
        {"--seconds-per-frame", "-1"},
        {"--every", "0"},
        {"--colour", "1"},
        {"stray"},
        {"--input", "5:jump"},
        {"--start-time", "99999999999"},
        {"--cpu"},
        {"--cpu", "avx"},
        {"--cpu", "AVX2"},
        {"--cpu", ""},
        {"--threads"},
        {"--threads", "0"},
        {"--threads", "17"},
        {"--threads", "-1"},
        {"--threads", "4x"},
        {"--threads", ""},
    };
    for (const auto& args : bad) {
        RenderOptions o;
        // A fresh string for each row, so that a message left by an earlier refusal cannot satisfy
        // the check that this one explains itself.
        std::string error;
        EXPECT_FALSE(Parse(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

// Numbers are plain decimals: no sign, blank or hex ('-' only before a start time); a value
// is neither empty nor an option; every option comes once; outputs name different files;
// a run's clock stays within 2^31 - 1 seconds. All of these were taken before.
TEST(RenderOptions, RefusesWhatIsNoPlainValueOrComesTwice) {
    // The clock rows work out as follows: 596525 frames of 3600 seconds put the last frame at
    // 596524 * 3600 = 2147486400, past 2147483647. The two rows name the options in opposite
    // orders, so the limit must hold whichever is read first. In the same way a repeated option is
    // refused even with an equal value or with other options between, and a request for help does
    // not excuse a bad argument before or after it.
    const std::vector<std::vector<std::string>> bad = {
        {"--seed", "+5"},
        {"--seed", " 5"},
        {"--seed", "5 "},
        {"--seed", "-0"},
        {"--seed", "0x10"},
        {"--frames", "1e3"},
        {"--start-time", "+5"},
        {"--start-time", "- 5"},
        {"--start-time", "-"},
        {"--seconds-per-frame", "0x1p3"},
        {"--seconds-per-frame", "1e2"},
        {"--seconds-per-frame", "+1"},
        {"--seconds-per-frame", " 1"},
        {"--seconds-per-frame", "."},
        {"--seconds-per-frame", "1.2.3"},
        {"--seconds-per-frame", "inf"},
        {"--seconds-per-frame", "3600.5"},
        {"--png", ""},
        {"--raw", ""},
        {"--gif", "--quiet"},
        {"--png", "--hash"},
        {"--raw", "-h"},
        {"--input", "--frames"},
        {"--input", "1:freeze", "--input", "2:comet"},
        {"--hash", "--hash"},
        {"--quiet", "--frames", "2", "--quiet"},
        {"--seed", "1", "--seed", "1"},
        {"--every", "3"},  // no GIF to keep every third frame of
        {"--raw", "f", "--png", "f"},
        {"--png", "f", "--gif", "f"},
        {"--seconds-per-frame", "3600", "--frames", "596530"},
        {"--frames", "596525", "--seconds-per-frame", "3600"},
        {"--input", "+1:freeze"},
        {"--input", "1:count=+5"},
        {"--input", "1:explode= 1,2"},
        {"--input", "1:mouse=1,-2"},
        {"--frames", "0", "--gif", "g"},
        {"--png", "p", "--frames", "0"},  // no frame to picture
        {"--help", "--bogus"},
        {"-h", "--frames", "x"},  // wherever --help stands
    };
    for (const auto& args : bad) {
        RenderOptions o;
        std::string error;
        EXPECT_FALSE(Parse(args, o, error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(error.empty());
    }
}

TEST(RenderOptions, TakesTheEdgesOfTheRules) {
    // Each row states both expected values, including the one its arguments leave at the default
    // (0.25 seconds a frame, start time 0), so an option that disturbs the other field is noticed.
    // In the last row the final frame comes at 596523 * 3600 = 2147482800 seconds, just within
    // 2147483647; one more frame would pass it.
    const struct {
        std::vector<std::string> args;
        double secondsPerFrame;
        int64_t startTime;
    } good[] = {
        {{"--start-time", "-5"}, 0.25, -5},
        {{"--start-time", "-2147483648"}, 0.25, INT32_MIN},
        {{"--seconds-per-frame", ".5"}, 0.5, 0},
        {{"--seconds-per-frame", "2."}, 2, 0},
        {{"--seconds-per-frame", "007"}, 7, 0},
        {{"--seconds-per-frame", "3600", "--frames", "596524"}, 3600, 0},  // 596523 h: the most
    };
    for (const auto& g : good) {
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(Parse(g.args, o, error)) << g.args[0] << ": " << error;
        EXPECT_EQ(o.secondsPerFrame, g.secondsPerFrame);
        EXPECT_EQ(o.startTime, g.startTime);
    }
}

// A message repeats at most 60 bytes of what it refuses (it repeated a 131 KB item whole),
// and shows a control byte as '?'.
TEST(RenderOptions, MessagesQuoteTheFirstSixtyBytes) {
    // The leading "5:" makes this a script item with a good frame number and an unknown action, so
    // the refusal has to quote the long part.
    const std::string huge = "5:" + std::string(131000, 'x');
    // The oversized text reaches the message by different routes: as a script item, as a value
    // that looks like an option, as a stray word, as a number, and behind a control byte.
    const std::vector<std::vector<std::string>> cases = {{"--input", huge},
                                                         {"--png", "--" + huge},
                                                         {huge},
                                                         {"--frames", huge},
                                                         {"--input", "5:jump\x01" + huge}};
    for (const auto& args : cases) {
        RenderOptions o;
        std::string error;
        EXPECT_FALSE(Parse(args, o, error));
        // The limit leaves about a hundred bytes for the wording around the 60 quoted ones. A
        // failing message is itself cut to 200 bytes in the log.
        EXPECT_LT(error.size(), 160u) << error.substr(0, 200);
        // A run of 61 x's could only come from quoting more than 60 bytes.
        EXPECT_EQ(error.find(std::string(61, 'x')), std::string::npos);
    }
    EXPECT_EQ(Quoted("ab\ncd"), "'ab?cd'");
    // One byte over the limit is enough to cut: 60 bytes stay and the dots go inside the closing
    // quote.
    EXPECT_EQ(Quoted(std::string(61, 'y')), "'" + std::string(60, 'y') + "...'");
}

// Every option the parser takes is in the usage text (--quiet was missing), and --help
// anywhere asks for help.
TEST(RenderOptions, UsageListsEveryOptionTaken) {
    // Each row is a command line the parser accepts, with the least its option needs; --every
    // therefore brings a --gif along. The help options are tried separately below.
    const std::vector<std::vector<std::string>> options = {{"--seed", "1"},
                                                           {"--start-time", "1"},
                                                           {"--seconds-per-frame", "1"},
                                                           {"--frames", "1"},
                                                           {"--resolution", "1"},
                                                           {"--particles", "1"},
                                                           {"--scheme", "1"},
                                                           {"--perlin", "1"},
                                                           {"--gravity", "1"},
                                                           {"--follow", "1"},
                                                           {"--multi", "1"},
                                                           {"--random-events", "1"},
                                                           {"--input", "1:up"},
                                                           {"--raw", "r"},
                                                           {"--png", "p"},
                                                           {"--gif", "g", "--every", "2"},
                                                           {"--hash"},
                                                           {"--stats"},
                                                           {"--cpu", "best"},
                                                           {"--threads", "2"},
                                                           {"--quiet"},
                                                           {"--version"}};
    const std::string usage = RenderUsage();
    for (const auto& args : options) {
        RenderOptions o;
        std::string error;
        EXPECT_TRUE(Parse(args, o, error)) << args[0] << ": " << error;
        for (const std::string& a : args) {
            // Values such as "1" or "best" are passed over; only words beginning with "--" are
            // looked up. The opening bracket is part of the search, so a mention in running text
            // does not count as a listing.
            if (a.rfind("--", 0) == 0) {
                EXPECT_NE(usage.find("[" + a), std::string::npos) << a;
            }
        }
    }
    for (const char* help : {"--help", "-h"}) {
        RenderOptions o;
        std::string error;
        // Help is asked for in the middle of valid options, and the parse still succeeds with the
        // flag set.
        EXPECT_TRUE(Parse({"--frames", "3", help, "--raw", "r"}, o, error))
            << help << ": " << error;
        EXPECT_TRUE(o.help);
    }
}

// The options the manual page describes: those its OPTIONS section names in a paragraph's tag
// (the line after .TP), where "\-" is a hyphen.
std::set<std::string> ManualPageOptions(const std::string& path) {
    // If the page cannot be opened, the first getline fails and the set comes back empty, which
    // the caller checks for.
    std::ifstream page(path);
    std::set<std::string> options;
    bool inOptions = false, tag = false;
    for (std::string line; std::getline(page, line);) {
        // Every section heading decides anew: ".SH OPTIONS" switches the reading on and the next
        // heading switches it off.
        if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
        if (inOptions && tag) {
            // Only the backslash of "\-" is dropped; the hyphen is copied on the next step. A tag
            // "\fB\-\-frames\fR" becomes "\fB--frames\fR", and the scan below takes "--frames"
            // from it, stopping at the backslash of the font change.
            std::string text;
            for (size_t i = 0; i < line.size(); ++i)
                if (line.compare(i, 2, "\\-") != 0) text += line[i];
            // Each "--" and the lower-case letters and hyphens after it.
            for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
                size_t end = at + 2;
                while (end < text.size() &&
                       ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '-'))
                    ++end;
                // A bare "--" has no letters after it, and a third hyphen means a dash or a rule;
                // neither is an option name.
                if (end > at + 2 && text[at + 2] != '-') options.insert(text.substr(at, end - at));
                // The search resumes after what was just read. As end is at least two past at, the
                // loop always moves on.
                at = end;
            }
        }
        // Set last, so that it speaks of the previous line when the next one is examined. Set any
        // earlier, the ".TP" line would be read as the tag and the real tag missed.
        tag = line == ".TP";
    }
    return options;
}

// Every row has its paragraph in cinderwick-render(1), and the page describes no option the
// renderer does not take.
TEST(RenderOptions, ManualPageDescribesTheOptionsOfTheRows) {
    // CINDER_SOURCE_DIR must be a string literal, since it is joined to the path beside it at
    // compile time.
    const std::string path = CINDER_SOURCE_DIR "/dist/cinderwick-render.1";
    const std::set<std::string> described = ManualPageOptions(path);
    // Stops here on an empty set, which would otherwise report every row as missing and let the
    // second loop pass without checking anything.
    ASSERT_FALSE(described.empty()) << path << " could not be read or has no OPTIONS section";
    // Filled while the rows are checked against the page, then used for the opposite direction, so
    // the two sets must be equal for the test to pass.
    std::set<std::string> taken;
    for (const RenderOption& row : RenderOptionRows()) {
        taken.insert(row.name);
        EXPECT_TRUE(described.count(row.name)) << row.name << " is missing from " << path;
    }
    for (const std::string& option : described)
        EXPECT_TRUE(taken.count(option))
            << path << " describes " << option << ", which no row takes";
}

TEST(RenderInputScript, ReadsItemsInFrameOrderKeepingTheWrittenOrderWithinAFrame) {
    std::vector<ScriptedInput> in;
    std::string error;
    // The items are out of order on purpose, and the empty one between ";;" counts for nothing:
    // seven pieces give six inputs, at frames 0, 2, 2, 7, 10 and 12. Of the two at frame 2, the
    // mouse position must stay ahead of the button press, so the ordering has to be stable.
    ASSERT_TRUE(ParseInputScript(
        "10:explode=3,4;2:mouse=65535,0;2:down;;0:count=4294967296;7:gravity=0;12:scheme=2", in,
        error))
        << error;
    // The count is asserted first because the lines below index the list directly.
    ASSERT_EQ(in.size(), 6u);
    EXPECT_EQ(in[0].frame, 0);
    EXPECT_EQ(in[0].action, ScriptedInput::Count);
    EXPECT_EQ(in[0].a, 4294967296LL);  // the field takes digits beyond 32 bits; the dialog reads 0
    EXPECT_EQ(in[1].action, ScriptedInput::Mouse);
    // 65535 is taken as a coordinate; 70000 is refused in the next test.
    EXPECT_EQ(in[1].a, 65535);
    EXPECT_EQ(in[2].action, ScriptedInput::Down);
    EXPECT_EQ(in[3].action, ScriptedInput::Gravity);
    EXPECT_EQ(in[3].a, 0);
    EXPECT_EQ(in[4].action, ScriptedInput::Explode);
    EXPECT_EQ(in[4].a, 3);
    EXPECT_EQ(in[4].b, 4);
    EXPECT_EQ(in[5].action, ScriptedInput::Scheme);
    EXPECT_EQ(in[5].a, 2);
}

TEST(RenderInputScript, RefusesMalformedItems) {
    // The rows cover a missing, non-numeric or negative frame, an argument where none belongs, one
    // coordinate where two are needed, a value missing after "=" or left out altogether, and
    // values out of range, such as scheme 3 where 2 is taken.
    const char* bad[] = {
        "freeze",       "x:freeze",        "-1:freeze", "3:freeze=1", "3:explode=1",
        "3:explode=1,", "3:mouse=70000,1", "3:count=",  "3:follow=2", "3:random",
        "3:bounce",     "3:scheme=3",      "3:scheme"};
    for (const char* script : bad) {
        std::vector<ScriptedInput> in;
        std::string error;
        EXPECT_FALSE(ParseInputScript(script, in, error)) << script;
        // A refusal must come with a reason, as it does for the command line.
        EXPECT_FALSE(error.empty()) << script;
    }
}

}  // namespace
