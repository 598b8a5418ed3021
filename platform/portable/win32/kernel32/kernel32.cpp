// kernel32.cpp -- counter, Sleep and debugger output over the POSIX clocks; the process's
// cores over its scheduler affinity
#include "platform/portable/api/kernel32.h"
#include "platform/portable/api/debug_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sched.h>
#include <unistd.h>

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

constexpr int32_t MASK_BITS = static_cast<int32_t>(sizeof(DWORD_PTR) * 8);

// The lowest `count` bits of a mask; all of them from MASK_BITS on.
DWORD_PTR LowBits(long count) {
    if (count <= 0) return 0;
    return count >= MASK_BITS ? ~DWORD_PTR{0} : (DWORD_PTR{1} << count) - 1;
}

// The calling process's affinity as a mask (see GetProcessAffinityMask); false when the
// kernel does not tell it. The set grows until it holds every CPU the kernel knows of.
bool AffinityMask(DWORD_PTR* mask) {
#if defined(__EMSCRIPTEN__)
    *mask = 1;  // the browser build runs on one thread: no shared memory without isolation
    return true;
#endif
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t* const set = CPU_ALLOC(cpus);
        if (set == nullptr) return false;
        const size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        if (sched_getaffinity(0, size, set) != 0) {
            CPU_FREE(set);
            if (errno == EINVAL) continue;  // more CPUs than the set holds
            return false;
        }
        DWORD_PTR exact = 0;
        bool fits = true;
        for (int cpu = 0; cpu < cpus; ++cpu) {
            if (!CPU_ISSET_S(cpu, size, set)) continue;
            if (cpu < MASK_BITS) {
                exact |= DWORD_PTR{1} << cpu;
            } else {
                fits = false;
            }
        }
        *mask = fits ? exact : LowBits(CPU_COUNT_S(size, set));
        CPU_FREE(set);
        return true;
    }
    return false;
}

// A distinct value that no real pointer has: Windows' own pseudo-handle.
HANDLE CurrentProcessHandle() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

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

namespace {

// Set once, before the frames start, on the thread that runs them.
bool frameStatisticsDropped = false;
constexpr char FRAME_STATISTICS[] = "Average burn in ";

}  // namespace

void portable::DropFrameStatistics() { frameStatisticsDropped = true; }

void WINAPI OutputDebugStringA(LPCSTR text) {
    if (!text) return;
    if (frameStatisticsDropped &&
        std::strncmp(text, FRAME_STATISTICS, sizeof FRAME_STATISTICS - 1) == 0)
        return;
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

HANDLE WINAPI GetCurrentProcess() { return CurrentProcessHandle(); }

BOOL WINAPI GetProcessAffinityMask(HANDLE process, PDWORD_PTR processMask, PDWORD_PTR systemMask) {
    if (process != CurrentProcessHandle() || processMask == nullptr || systemMask == nullptr)
        return FALSE;
    DWORD_PTR mask = 0;
    if (!AffinityMask(&mask)) return FALSE;
    *processMask = mask;
    *systemMask = LowBits(sysconf(_SC_NPROCESSORS_CONF)) | mask;
    return TRUE;
}
