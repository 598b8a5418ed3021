// canvas_sleep.cpp -- the program's sleeps as the browser's turns: the C library's clock_nanosleep over emscripten_sleep
//
// Sleep (kernel32) waits for an absolute tick of its 64 Hz clock with clock_nanosleep, as on
// Linux. In the page the wait gives the browser the thread meanwhile (ASYNCIFY unwinds the
// program's stack and rewinds it after the timeout), so the program keeps its own pace and
// its own main loop, and the page its events and drawing.
#include <emscripten.h>

#include <cerrno>
#include <cmath>
#include <ctime>

#include "platform/portable/canvas/canvas_hooks.h"

namespace portable {
namespace {

SleepGate sleepGate = nullptr;
constexpr unsigned GATE_POLL_MS = 2;  // how often a gate that holds the sleep is asked again

double NowMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

void SetSleepGate(SleepGate gate) { sleepGate = gate; }

}  // namespace portable

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* request,
                               timespec* remaining) {
    if (!request || request->tv_nsec < 0 || request->tv_nsec >= 1000000000L) return EINVAL;
    while (portable::sleepGate && portable::sleepGate(false))
        emscripten_sleep(portable::GATE_POLL_MS);
    const double wanted =
        static_cast<double>(request->tv_sec) * 1e3 + static_cast<double>(request->tv_nsec) / 1e6;
    const double deadline = (flags & TIMER_ABSTIME) ? wanted : portable::NowMs(clock) + wanted;
    // A timeout wakes a little late, never early: each turn asks for what is left.
    for (double left = deadline - portable::NowMs(clock); left > 0;
         left = deadline - portable::NowMs(clock))
        emscripten_sleep(static_cast<unsigned>(std::ceil(left)));
    if (remaining) *remaining = timespec{};
    if (portable::sleepGate) portable::sleepGate(true);
    return 0;
}
