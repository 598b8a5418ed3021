// saver_options.cpp -- the Linux screensaver's command line, read strictly
#include "saver/saver_options.h"

#include <cstdlib>
#include <cstring>

#include "sim/state/state.h"
#include "support/palette.h"

namespace {

// The colour schemes' names on the command line, in the order of colorSchemeNames.
const char* const SCHEME_NAMES[COLOR_SCHEME_COUNT] = {"orange", "teal", "purple"};

// Digits only (no sign, no space), at most `high`; false otherwise.
bool ReadNumber(const char* text, long high, long* value) {
    // Nine digits, at most 999999999, fit a 32-bit long, so strtol cannot overflow.
    if (!*text || std::strlen(text) > 9) return false;
    for (const char* c = text; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    *value = std::strtol(text, nullptr, 10);
    // The number is stored even when it is too high: for a limit of 10000, "10001" leaves 10001 in
    // *value and returns false.
    return *value <= high;
}

// Takes a name or a row number: "teal" and "1" both give 1. *scheme must be negative on entry,
// because a text that matches neither leaves it as it was and the result is read from its sign.
bool ReadScheme(const char* text, int32_t* scheme) {
    for (int32_t i = 0; i < COLOR_SCHEME_COUNT; ++i)
        if (std::strcmp(text, SCHEME_NAMES[i]) == 0) *scheme = i;
    long number = 0;
    if (ReadNumber(text, COLOR_SCHEME_COUNT - 1, &number)) *scheme = static_cast<int32_t>(number);
    return *scheme >= 0;
}

// "auto", or a row's size written WIDTHxHEIGHT.
bool ReadResolution(const char* text, int32_t* resolution) {
    if (std::strcmp(text, "auto") == 0) {
        *resolution = AUTO_RESOLUTION;
        return true;
    }
    // Each row's size is spelled out and compared whole, so "800x600" matches while "800X600" or
    // "0800x600" does not.
    for (int32_t row = 0; row < RESOLUTION_COUNT; ++row) {
        const std::string size = std::to_string(resolutionTable[row].width) + "x" +
                                 std::to_string(resolutionTable[row].height);
        if (size == text) {
            *resolution = row;
            return true;
        }
    }
    return false;
}

// The option's name without its one or two dashes; null when the argument is no option.
const char* OptionName(const char* argument) {
    // A lone "-" is no option. "--" passes with an empty name and is then turned down as unknown.
    if (argument[0] != '-' || argument[1] == '\0') return nullptr;
    return argument[1] == '-' ? argument + 2 : argument + 1;
}

}  // namespace

// The digits are checked by hand because strtoull alone would also take leading spaces, a sign or
// trailing text. 0 serves as the answer for "no window", so a written 0 is refused as well.
unsigned long ParseWindowId(const char* text) {
    if (!text || !*text) return 0;
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    // Eight hexadecimal digits fill 32 bits and ten decimal ones reach past them. The limit keeps
    // strtoull from overflowing, and a bare "0x" stops here.
    if (!*digits || std::strlen(digits) > (hex ? 8 : 10)) return 0;
    for (const char* c = digits; *c; ++c) {
        const bool digit = *c >= '0' && *c <= '9';
        const bool letter = (*c >= 'a' && *c <= 'f') || (*c >= 'A' && *c <= 'F');
        if (!digit && !(hex && letter)) return 0;
    }
    // The base is given outright, so "010" is ten and not octal eight. "0x1A" gives 26.
    const unsigned long long id = std::strtoull(digits, nullptr, hex ? 16 : 10);
    // Only a decimal text can fail here: 4294967295 passes, 4294967296 gives 0.
    return id <= 0xFFFFFFFFull ? static_cast<unsigned long>(id) : 0;
}

// Goes through the arguments once, from left to right, so that of two settings of one thing the
// later wins. Each argument is tried as a plain flag, then as a switch, then as an option with a
// value. *options is filled along the way, so after false it may hold part of the command line and
// is not to be used.
bool ParseSaverOptions(int argc, const char* const* argv, SaverOptions* options,
                       std::string* error) {
    SaverOptions& o = *options;
    for (int i = 1; i < argc; ++i) {
        const char* name = OptionName(argv[i]);
        if (!name) {
            *error = std::string("unexpected argument \"") + argv[i] + "\"";
            return false;
        }
        const std::string option(name);
        if (option == "help" || option == "h") {
            o.help = true;
            continue;
        }
        if (option == "version") {
            o.version = true;
            continue;
        }
        if (option == "root") {
            o.root = true;
            continue;
        }
        if (option == "stats") {
            o.stats = true;
            continue;
        }
        bool matched = false;
        // The switches come from the shared table, so a new row there is an option here at once.
        // "gravity" stores 1 and "no-gravity" stores 0 through the row's member pointer.
        for (const SaverSwitch& row : saverSwitches) {
            if (option == row.name || option == std::string("no-") + row.name) {
                o.settings.*row.field = option == row.name ? 1 : 0;
                matched = true;
            }
        }
        if (matched) continue;
        const bool takesValue = option == "window-id" || option == "scheme" ||
                                option == "particles" || option == "resolution";
        if (!takesValue) {
            *error = std::string("unknown option \"") + argv[i] + "\"";
            return false;
        }
        if (i + 1 >= argc) {
            *error = std::string(argv[i]) + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like: in "--scheme --root" the
        // text "--root" is read as a scheme and refused.
        const char* value = argv[++i];
        long number = 0;
        bool good = false;
        if (option == "window-id") {
            o.windowId = ParseWindowId(value);
            good = o.windowId != 0;
        } else if (option == "scheme") {
            // ReadScheme tells success by the sign, so the default 0 must not stand here while it
            // runs.
            o.settings.scheme = -1;
            good = ReadScheme(value, &o.settings.scheme);
        } else if (option == "particles") {
            good = ReadNumber(value, MAX_PARTICLES, &number);
            o.settings.particles = static_cast<int32_t>(number);
        } else {
            good = ReadResolution(value, &o.settings.resolution);
        }
        if (!good) {
            *error = std::string("bad value \"") + value + "\" for " + argv[i];
            return false;
        }
    }
    // Checked after the loop, as the window may be named anywhere on the line. Help and version
    // draw nothing and need none. With both --root and --window-id given, the id wins in main.
    if (!o.help && !o.version && !o.root && o.windowId == 0) {
        *error = "no window to draw into: give --root or --window-id ID";
        return false;
    }
    return true;
}

// Names, sizes, limits and defaults are written out by hand, so a change to SCHEME_NAMES,
// resolutionTable, saverSwitches, MAX_PARTICLES or the defaults in SaverSettings has to be carried
// over here.
const char* SaverUsage() {
    return "usage: cinderwick-saver (--root | --window-id ID) [options]\n"
           "The fire of Cinderwick as a screensaver: it draws into the window it is given and\n"
           "ends on SIGTERM or SIGINT, or when that window goes away.\n"
           "  --root               the window in XSCREENSAVER_WINDOW, else the root window\n"
           "  --window-id ID       the window with that id (decimal or 0x hexadecimal)\n"
           "  --scheme NAME        orange (default), teal or purple\n"
           "  --particles N        0 to 10000 (default 300)\n"
           "  --resolution SIZE    auto (default: the largest that fits the window), 320x240,\n"
           "                       640x480, 800x600, 1024x768, 1152x864, 1280x1024, 1600x1200\n"
           "  --[no-]gravity       gravity pulls the particles (default on)\n"
           "  --[no-]follow        particles steer towards their leader (default on)\n"
           "  --[no-]multiple-leaders  every 64th particle leads (default on)\n"
           "  --[no-]perlin        the fire kindled from smooth noise (default off)\n"
           "  --[no-]random-events now and then a freeze, kick, explosion, comet or emitter\n"
           "                       (default on)\n"
           "  --stats              every ten frames a line of the stages' times on standard\n"
           "                       error, as the program writes (default: none)\n"
           "  --help, --version\n"
           "Each option may also be written with one dash (-root).\n";
}
