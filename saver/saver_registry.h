// saver_registry.h -- the Windows screensaver's settings, kept in the user's registry
#pragma once

#include "saver/saver.h"

// Where they are kept: HKEY_CURRENT_USER, a DWORD value for each setting.
constexpr const char* SAVER_KEY = "Software\\Cinderwick\\Screen Saver";

// The stored settings; a value that is missing, of another type or out of range takes its
// default.
SaverSettings LoadSaverSettings();
// Stores every setting; false when the key cannot be made or a value not written.
bool SaveSaverSettings(const SaverSettings& settings);
