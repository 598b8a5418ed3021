// kernel32.h -- the performance counter, Sleep and the debugger output
#pragma once

#include "platform/portable/win_types.h"

// The counter runs on the monotonic clock in nanoseconds; the frequency is therefore
// always 1e9 and never zero.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);

// Writes the text to standard error, the closest thing to a debugger's output here.
void WINAPI OutputDebugStringA(LPCSTR text);

// Windows wakes a sleeping thread on the system timer's tick (64 per second by default);
// this Sleep does the same, so the program keeps the pace it has on Windows.
void WINAPI Sleep(DWORD milliseconds);
