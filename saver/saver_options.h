// saver_options.h -- the Linux screensaver's command line: the window to draw into and the settings
#pragma once

#include <string>

#include "saver/saver.h"

struct SaverOptions {
    SaverSettings settings;
    bool root = false;           // --root: XSCREENSAVER_WINDOW, else the screen's root window
    unsigned long windowId = 0;  // --window-id ID, when not 0
    bool stats = false;          // --stats: the frame statistics on standard error
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program's name; each option may be written with one dash or
// two, as screensaver daemons and settings programs write them. False with a sentence in
// *error for anything it does not take: a bad argument, a value out of range, no window.
bool ParseSaverOptions(int argc, const char* const* argv, SaverOptions* options,
                       std::string* error);

// The window id of XSCREENSAVER_WINDOW's text (decimal or 0x hexadecimal); 0 when it is not one.
unsigned long ParseWindowId(const char* text);

// The --help text.
const char* SaverUsage();
