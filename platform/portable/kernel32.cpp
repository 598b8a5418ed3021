// kernel32.cpp -- counter, Sleep and debugger output over the POSIX clocks
#include "platform/portable/kernel32.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <sched.h>

namespace {

constexpr int64_t NANOS_PER_SECOND = 1000000000;
// Windows' default timer resolution: 1/64 s.
constexpr int64_t TICK_NANOS = NANOS_PER_SECOND / 64;

int64_t MonotonicNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * NANOS_PER_SECOND + now.tv_nsec;
}

void SleepUntil(int64_t deadline) {
    timespec when{};
    when.tv_sec = static_cast<time_t>(deadline / NANOS_PER_SECOND);
    when.tv_nsec = static_cast<long>(deadline % NANOS_PER_SECOND);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}

}  // namespace

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = NANOS_PER_SECOND;
    return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart = MonotonicNanos();
    return TRUE;
}

void WINAPI OutputDebugStringA(LPCSTR text) {
    if (!text) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void WINAPI Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {  // as on Windows: give up the rest of the time slice only
        sched_yield();
        return;
    }
    // Wake on a tick of a 64 Hz clock: the next tick for a wait shorter than a tick,
    // otherwise the first tick at least the requested time ahead.
    const int64_t now = MonotonicNanos();
    const int64_t wanted = now + static_cast<int64_t>(milliseconds) * 1000000;
    int64_t tick = (now / TICK_NANOS + 1) * TICK_NANOS;
    while (tick < wanted) tick += TICK_NANOS;
    SleepUntil(tick);
}
