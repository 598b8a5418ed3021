// clock.h -- the calendar clock that start-up and the frame step read
#pragma once

#include <cstdint>

// Returns calendar time in whole seconds.
using CalendarClock = int64_t (*)();

// The C library's time(nullptr); the default of calendarClock.
int64_t ReadCalendarTime();

// The calendar clock of the program: read by start-up (seed and clock globals) and once per
// frame by FrameStep. Tools and tests replace it with a scripted clock; the program never does.
extern CalendarClock calendarClock;

// The seed start-up gives the random generator: a reading of calendarClock by default.
// The headless renderer replaces it to fix the seed apart from the clock.
using SeedSource = uint32_t (*)();
uint32_t ReadClockSeed();
extern SeedSource startupSeed;
