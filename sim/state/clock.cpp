// clock.cpp -- the default calendar clock
#include "sim/state/clock.h"

#include <ctime>

// Both defaults end at std::time, the seed by way of calendarClock, so replacing the clock changes
// it too.
int64_t ReadCalendarTime() { return static_cast<int64_t>(std::time(nullptr)); }

CalendarClock calendarClock = ReadCalendarTime;

uint32_t ReadClockSeed() { return static_cast<uint32_t>(calendarClock()); }

SeedSource startupSeed = ReadClockSeed;
