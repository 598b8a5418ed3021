// round_pool.h -- a fixed pool of threads that runs rounds of numbered items in two halves
//
// A round's items must give the same bits on whichever thread runs them; the pool only
// promises that each runs once, the halves in order, with the meeting between them. The
// frame's stages use it: the particles' targets, motion and trails (particle_split.cpp)
// and the banded burn (burn_pass.cpp). The workers are started once; between rounds they
// look out for the next one for a little while, then sleep; while rounds come far apart
// (a frame's only shared round), they sleep at once.
#pragma once

#include <cstdint>
#include <system_error>

// The most threads that can share a round, the caller included.
constexpr int32_t MAX_ROUND_THREADS = 16;

// The most items either half of a round can have; RunRound runs no more than these.
constexpr int32_t MAX_ROUND_ITEMS = 64;

// One round of shared work in two halves of numbered items: every item of the first half
// runs once; once all have finished, the thread that finished the last one runs `meet`
// (when not null); then every item of the second half runs once (when `second` is not
// null). Each function gets the job's context and is told which thread runs it (0 is the
// caller). With ownedItems, first-half item i is left to thread i % threads for a while,
// so that the same data stays with the same core from round to round; otherwise, and
// after that while, whichever thread is free takes it.
struct RoundJob {
    void (*first)(void* context, int32_t item, int32_t thread);
    void (*meet)(void* context, int32_t threads);
    void (*second)(void* context, int32_t item, int32_t thread);
    bool ownedItems;
    void* context;  // the caller's record of the round; must outlive the RunRound call
};

// Runs the job with firstItems (1 .. MAX_ROUND_ITEMS) and secondItems (0 ..
// MAX_ROUND_ITEMS) items on up to `threads` threads (clamped into 1 .. RoundThreads()),
// and returns when all are done. The caller takes items too; workers take what is theirs
// or left when they wake. With one thread the caller runs every item in order. Called by
// AssignTargets, MoveParticles and BurnFire.
void RunRound(const RoundJob& job, int32_t firstItems, int32_t secondItems, int32_t threads);

// How many threads share a round, the caller included: 1 to MAX_ROUND_THREADS (others
// are clamped). Starts the workers that are missing; fewer threads leave the rest asleep.
// The default, taken on first use, is DefaultRoundThreads(). The program sets it at
// start-up, tests to compare thread counts; benchmarks set it before pinning themselves to
// one core, since workers keep the cores they were started with. False when a worker
// cannot be started (the system has no thread or no memory left for it): the threads that
// run share the rounds from then on, and *failure (when not null) says why.
bool SetRoundThreads(int32_t threads, std::error_code* failure = nullptr);
int32_t RoundThreads();

// The cores this process may run on now (its affinity mask, not the machine's core
// count), at most 4; 1 when the OS does not say.
int32_t DefaultRoundThreads();

// For tests: when set, every thread taking part in a round calls this with its number and
// the round's just before it claims its first item, so a test can hold one back while the
// others run. Null (the default) costs one relaxed load per thread and round.
using RoundClaimHook = void (*)(int32_t thread, uint32_t round);
void SetRoundClaimHook(RoundClaimHook hook);

// What the workers did between rounds, for tests and benchmarks: how many times one looked
// out for the next round until the spin ran out with none, and whether they look out now
// (false once the latest rounds all came long after the one before).
struct RoundPoolCounts {
    uint64_t spinsTimedOut;
    bool spinning;
};
RoundPoolCounts GetRoundPoolCounts();
