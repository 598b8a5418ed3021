// saver.h -- the screensaver: its settings, its start-up over a window it is given, its loop
//
// The same fire as the program's, drawn into a window the screensaver does not make its own:
// on Linux another program's (its daemon's, or the root window), on Windows a full-screen or
// preview window. Each system's file reads the settings in its own way (command line,
// registry) and makes or adopts the window; everything else is here.
#pragma once

#include <csignal>
#include <cstdint>

#include "platform/platform.h"

// What the user chooses; the defaults are the program's, with random events on, so that an
// unattended screen keeps changing.
struct SaverSettings {
    int32_t scheme = 0;       // row of colorSchemeNames
    int32_t particles = 300;  // 0 .. MAX_PARTICLES
    int32_t gravity = 1;      // switches, 0 or 1
    int32_t follow = 1;
    int32_t multipleLeaders = 1;
    int32_t perlin = 0;
    int32_t randomEvents = 1;
    int32_t resolution = -1;  // row of resolutionTable, or AUTO_RESOLUTION
};

// The simulation's size chosen from the window's: the largest row of the table that fits.
constexpr int32_t AUTO_RESOLUTION = -1;

// The switches of the settings by name, for the command line, the registry and the dialog.
struct SaverSwitch {
    const char* name;   // option and registry value name
    const char* label;  // as the settings dialogs show it
    int32_t SaverSettings::*field;
};
constexpr int32_t SAVER_SWITCH_COUNT = 5;
extern const SaverSwitch saverSwitches[SAVER_SWITCH_COUNT];

// The row the saver runs at in a client area of that size: the chosen row, or for
// AUTO_RESOLUTION the largest whose width and height both fit (the smallest where none does).
int32_t ChooseResolution(int32_t resolution, int32_t clientWidth, int32_t clientHeight);

// Puts the settings out of range back to their defaults; true when they all were in range.
bool MendSettings(SaverSettings* settings);

// The window class of the saver's windows, registered once; its procedure presents the fire
// on WM_PAINT and ends the loop on WM_DESTROY. `procedure` null takes SaverWindowProc.
constexpr const char* SAVER_CLASS = "Cinderwick Screen Saver";
bool RegisterSaverClass(HINSTANCE instance, WNDPROC procedure);
LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Starts the fire in the window (its client area as it is now): the worker threads, the
// settings, the back buffer, the palette, the particles and the clock. 0 with the reason on
// the debugger output (standard error on Linux) when something could not be had.
int32_t StartSaver(HWND window, const SaverSettings& settings);

// Set from a signal handler or a callback: the loop ends at its next pass with exit code 0.
extern volatile std::sig_atomic_t saverStopRequested;

// Frames whenever no message waits, until WM_QUIT (its code is the result) or a stop request.
int RunSaver();
