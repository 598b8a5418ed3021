// saver_command.cpp -- the Windows screensaver's command line: /s, /p HWND, /c
#include "saver/saver_command.h"

#include <cctype>
#include <cstdlib>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// A window handle in decimal digits, which is how Windows writes it for a screensaver; 0
// when the text is not one.
uintptr_t ReadHandle(const char* text) {
    while (IsSpace(*text)) ++text;
    if (*text < '0' || *text > '9') return 0;
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + static_cast<uint64_t>(*text - '0');
        if (value > UINTPTR_MAX) return 0;
    }
    while (IsSpace(*text)) ++text;
    return *text == '\0' ? static_cast<uintptr_t>(value) : 0;
}

}  // namespace

SaverCommand ParseSaverCommand(const char* commandLine) {
    SaverCommand command;
    if (!commandLine) return command;
    const char* at = commandLine;
    while (IsSpace(*at)) ++at;
    if (*at != '/' && *at != '-') return command;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(at[1])));
    const char after = letter ? at[2] : '\0';
    if (after != '\0' && after != ':' && !IsSpace(after)) return command;
    const char* rest = after == '\0' ? at + 2 : at + 3;
    switch (letter) {
    case 's': command.mode = SaverMode::FULL_SCREEN; break;
    case 'p':
        command.window = ReadHandle(rest);
        if (command.window != 0) command.mode = SaverMode::PREVIEW;
        break;
    case 'c': command.window = ReadHandle(rest); break;
    default: break;
    }
    return command;
}
