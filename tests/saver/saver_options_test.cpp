// saver_options_test.cpp -- the Linux screensaver's command line: what it takes and what it refuses
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saver/saver_options.h"

namespace {

// Feeds argument lists to ParseSaverOptions and checks the options filled in, or the reason given
// for a refusal; ParseWindowId is also tested directly. Parse puts a program name in front, as a
// real argv has one, so the tables list just the options. It takes the list by value, which keeps
// that insertion out of the tables. Each case starts with fresh options and an empty error, so
// nothing carries over from the one before.
bool Parse(std::vector<const char*> args, SaverOptions* options, std::string* error) {
    args.insert(args.begin(), "cinderwick-saver");
    return ParseSaverOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(SaverOptions, TakesTheWindowAndTheSettingsWithOneDashOrTwo) {
    struct Case {
        std::vector<const char*> args;
        SaverSettings expected;
        bool root;
        unsigned long windowId;
    };
    // Each expected record starts from the defaults and changes only what its command line names,
    // so an option that disturbs another compared field is caught too.
    SaverSettings teal;
    teal.scheme = 1;
    SaverSettings quiet;
    quiet.randomEvents = 0;
    quiet.gravity = 0;
    quiet.perlin = 1;
    SaverSettings sized;
    // The row number that "1024x768" must turn into. The purple case asks for "auto" and leaves
    // this field alone, so "auto" must equal the default.
    sized.resolution = 3;
    sized.particles = 10000;
    SaverSettings purple;
    purple.scheme = 2;
    purple.follow = 0;
    purple.multipleLeaders = 0;
    purple.particles = 0;
    const Case cases[] = {
        {{"--root"}, SaverSettings{}, true, 0},
        {{"-root", "--scheme", "teal"}, teal, true, 0},
        {{"--window-id", "0x1a00003", "-scheme", "1"}, teal, false, 0x1a00003},
        {{"--window-id", "4194307", "--no-random-events", "-no-gravity", "--perlin"},
         quiet,
         false,
         4194307},
        {{"--root", "--resolution", "1024x768", "--particles", "10000"}, sized, true, 0},
        {{"--root", "--scheme", "purple", "--no-follow", "--no-multiple-leaders", "--particles",
          "0", "--resolution", "auto"},
         purple,
         true,
         0},
    };
    for (const Case& c : cases) {
        SaverOptions options;
        std::string error;
        ASSERT_TRUE(Parse(c.args, &options, &error)) << c.args[0] << ": " << error;
        EXPECT_EQ(options.root, c.root);
        EXPECT_EQ(options.windowId, c.windowId);
        const SaverSettings& got = options.settings;
        EXPECT_EQ(got.scheme, c.expected.scheme) << c.args[0];
        EXPECT_EQ(got.particles, c.expected.particles) << c.args[0];
        EXPECT_EQ(got.resolution, c.expected.resolution) << c.args[0];
        // Walks the table of switches through member pointers, so a switch added to that table is
        // compared here without a change to the test.
        for (const SaverSwitch& row : saverSwitches)
            EXPECT_EQ(got.*row.field, c.expected.*row.field) << row.name << " " << c.args[0];
    }
}

TEST(SaverOptions, RefusesWhatItDoesNotTakeWithTheReason) {
    struct Case {
        std::vector<const char*> args;
        // A fragment to be found in the error, not the whole text, so the wording around it may
        // change.
        const char* said;
    };
    // Several values sit just past a limit: scheme 3 after the last number 2, and 10001 particles
    // after 10000. 0x123456789 needs more than 32 bits. Well-formed options still fail when
    // neither a root nor a window id is given, and a lone dash counts as an argument, not an
    // option.
    const Case cases[] = {
        {{}, "no window to draw into"},
        {{"--scheme", "teal"}, "no window to draw into"},
        {{"--root", "--scheme"}, "needs a value"},
        {{"--root", "--scheme", "green"}, "bad value \"green\""},
        {{"--root", "--scheme", "3"}, "bad value \"3\""},
        {{"--root", "--particles", "10001"}, "bad value \"10001\""},
        {{"--root", "--particles", "-5"}, "bad value \"-5\""},
        {{"--root", "--particles", "12a"}, "bad value \"12a\""},
        {{"--root", "--resolution", "1920x1080"}, "bad value \"1920x1080\""},
        {{"--window-id", "0"}, "bad value \"0\""},
        {{"--window-id", "0xZZ"}, "bad value \"0xZZ\""},
        {{"--window-id", "0x123456789"}, "bad value"},
        {{"--root", "--fps"}, "unknown option \"--fps\""},
        {{"--root", "stray"}, "unexpected argument \"stray\""},
        {{"--root", "-"}, "unexpected argument \"-\""},
    };
    for (const Case& c : cases) {
        SaverOptions options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, &options, &error)) << c.said;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
}

TEST(SaverOptions, TheStatisticsComeOnlyWhenAsked) {
    for (const bool asked : {false, true}) {
        SaverOptions options;
        std::string error;
        // Both branches spell out the vector type because a bare braced list cannot be an operand
        // of the conditional operator.
        ASSERT_TRUE(Parse(asked ? std::vector<const char*>{"--root", "-stats"}
                                : std::vector<const char*>{"--root"},
                          &options, &error))
            << error;
        EXPECT_EQ(options.stats, asked);
    }
}

TEST(SaverOptions, HelpAndVersionNeedNoWindow) {
    // Each of these stands alone, with no root or window id; any other option in that position
    // would be refused for lack of a window.
    for (const char* option : {"--help", "-h", "--version"}) {
        SaverOptions options;
        std::string error;
        EXPECT_TRUE(Parse({option}, &options, &error)) << option << ": " << error;
        EXPECT_TRUE(options.help || options.version) << option;
    }
}

TEST(SaverOptions, TheDaemonsWindowIdIsReadInEitherBase) {
    struct Case {
        const char* text;
        unsigned long id;
    };
    // Zero means that no id could be read, which is unambiguous because 0 is itself refused as a
    // window id. The last two cases mark the limit: 0xffffffff is the largest id taken, and
    // 4294967296, one more, gives 0. "0x" fails for having no digits.
    const Case cases[] = {{"0x200001", 0x200001},
                          {"0X2A", 0x2A},
                          {"2097153", 2097153},
                          {"", 0},
                          {nullptr, 0},
                          {"0x", 0},
                          {"12x", 0},
                          {"-1", 0},
                          {"4294967296", 0},
                          {"0xffffffff", 0xffffffffUL}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseWindowId(c.text), c.id) << (c.text ? c.text : "(null)");
}

}  // namespace
