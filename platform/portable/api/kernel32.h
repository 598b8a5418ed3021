// kernel32.h -- the performance counter, Sleep, the debugger output and the process's cores
#pragma once

#include "platform/portable/api/win_types.h"

// The counter runs on the monotonic clock in nanoseconds; the frequency is therefore
// always 1e9 and never zero.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);

// Writes the text to standard error, the closest thing to a debugger's output here.
void WINAPI OutputDebugStringA(LPCSTR text);

// Windows wakes a sleeping thread on the system timer's tick (64 per second by default);
// this Sleep does the same, so the program keeps the pace it has on Windows.
void WINAPI Sleep(DWORD milliseconds);

// The pseudo-handle of the calling process, as on Windows: (HANDLE)-1, never closed.
HANDLE WINAPI GetCurrentProcess();

// The CPUs the process may run on as a mask, bit i for CPU i: the calling thread's
// sched_getaffinity set, which the threads it starts inherit. systemMask gets the CPUs the
// system has, the process's among them. Windows reports the processors of the process's
// group, one per mask bit; here a set that reaches CPUs past the mask's width is reported
// as its lowest bits instead, one per CPU of the set up to all of them, so that counting
// the bits gives the number of CPUs the process may use, saturated at the width. FALSE for
// any process but the current one and for null masks.
BOOL WINAPI GetProcessAffinityMask(HANDLE process, PDWORD_PTR processMask, PDWORD_PTR systemMask);
