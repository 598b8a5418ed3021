// canvas_hooks.h -- the browser host's one hook for the page's test build: a gate each sleep of the program passes
//
// The page users get never sets it. The test build's main sets it before the program starts,
// so that a test can hold the program between two frames (the main loop sleeps after each)
// while it gives the page input, and let it run on a given number of frames.
#pragma once

namespace portable {

// Called at the start of every sleep of the program's thread (waking false), and again and
// again while it answers true, the browser running between the calls; then once more as the
// sleep ends (waking true). Null: no gate. (The gate itself never sleeps: the page's
// instrumentation unwinds through direct calls only.)
using SleepGate = bool (*)(bool waking);
void SetSleepGate(SleepGate gate);

}  // namespace portable
