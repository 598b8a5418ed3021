// saver_command.h -- what the Windows screensaver is asked to do by its command line
#pragma once

#include <cstdint>

enum class SaverMode { FULL_SCREEN, PREVIEW, SETTINGS };

struct SaverCommand {
    SaverMode mode = SaverMode::SETTINGS;
    uintptr_t window = 0;  // /p's window to draw in, /c's owner; 0 when none was given
};

// "/s" full screen, "/p HWND" or "/p:HWND" a preview in that window, "/c" or "/c:HWND" the
// settings (owned by that window); a dash for the slash and either case. A missing, bad or
// unknown argument, and /p without a window, ask for the settings.
SaverCommand ParseSaverCommand(const char* commandLine);
