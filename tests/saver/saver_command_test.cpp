// saver_command_test.cpp -- the Windows screensaver's command line: each form and what a bad one gives
#include <gtest/gtest.h>

#include "saver/saver_command.h"

namespace {

// Runs a table of command lines through ParseSaverCommand and checks both the mode and the window
// handle that come back.
TEST(SaverCommand, EachFormAsksForItsMode) {
    struct Case {
        const char* line;
        SaverMode mode;
        uintptr_t window;
    };
    // A line that cannot be used is not an error: it falls back to SETTINGS with window 0. That
    // covers a preview without a number, trailing letters as in "12x", a sign, and 99999999999,
    // which does not fit in 32 bits. "/save" shows that the letter must stand alone, while "/c"
    // keeps a handle given after a colon or a space.
    const Case cases[] = {
        {"/s", SaverMode::FULL_SCREEN, 0},        {"/S", SaverMode::FULL_SCREEN, 0},
        {"-s", SaverMode::FULL_SCREEN, 0},        {"  /s  ", SaverMode::FULL_SCREEN, 0},
        {"/p 1234", SaverMode::PREVIEW, 1234},    {"/p:1234", SaverMode::PREVIEW, 1234},
        {"/P  65570", SaverMode::PREVIEW, 65570}, {"/p", SaverMode::SETTINGS, 0},
        {"/p:", SaverMode::SETTINGS, 0},          {"/p 12x", SaverMode::SETTINGS, 0},
        {"/p -5", SaverMode::SETTINGS, 0},        {"/p 99999999999", SaverMode::SETTINGS, 0},
        {"/c", SaverMode::SETTINGS, 0},           {"/c:4242", SaverMode::SETTINGS, 4242},
        {"/c 4242", SaverMode::SETTINGS, 4242},   {"", SaverMode::SETTINGS, 0},
        {nullptr, SaverMode::SETTINGS, 0},        {"/x", SaverMode::SETTINGS, 0},
        {"/save", SaverMode::SETTINGS, 0},        {"s", SaverMode::SETTINGS, 0},
    };
    for (const Case& c : cases) {
        const SaverCommand command = ParseSaverCommand(c.line);
        EXPECT_EQ(command.mode, c.mode) << (c.line ? c.line : "(null)");
        EXPECT_EQ(command.window, c.window) << (c.line ? c.line : "(null)");
    }
}

}  // namespace
