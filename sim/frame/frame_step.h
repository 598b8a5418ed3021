// frame_step.h -- one frame of the whole program: mode change, clock, events, drawing, present
#pragma once

#include <cstddef>
#include <cstdint>

// Advances the program by one frame. The main loop calls it whenever no window message is
// waiting and the program is neither minimized nor an inactive full-screen program.
// A frame whose buffer cannot be locked, or is smaller than simWidth x simHeight, is not
// drawn but still consumes the requests and is presented.
void FrameStep();

// What start-up does once the display's mode is set, for the first frame: the scheme's
// palette into the display, the edge shades, the seed, the particles' first places and the
// three clock globals.
void PrepareFirstFrame();

// The stages of FrameStep, in the order it runs them. They are declared here so that tools
// and tests can run one stage alone; the program itself only calls FrameStep.

// If modeChangePending is set: shows or hides the control dialog, re-applies the display
// mode, fits the window, re-applies the stored palette, and clears the request.
void ApplyModeChange();

// lastTime := currentTime; currentTime := calendarClock() (its low 32 bits).
void UpdateClock();

// Sets gravityX, gravityY from the phase ((currentTime - startTime) / 40) % 4; a negative
// phase leaves both as they were.
void UpdateGravity();

// Once per new calendar second with randomEvents on: one draw for the 1-in-20 odds and, on
// a hit, one more that picks which request flag to raise. Draws nothing otherwise.
void FireRandomEvent();

// Writes the statistics line of the current timing totals into out (always terminated).
// Returns the length snprintf reports.
int32_t FormatStatistics(char* out, size_t size);

// Sends the statistics line to the debugger output and zeroes the four timing totals.
void ReportStatistics();

// Adds the low 32 bits of a stopwatch reading to a timing total, wrapping as 32-bit
// arithmetic does instead of overflowing.
void AddTicks(int32_t& total, int64_t elapsed);
