// particle_workers.h -- the threads that share a frame's particle work and its burn
//
// Targets, steering and moving need no random numbers and read only a particle's own
// record (and its leader's position), the trails can be drawn band of rows by band of rows,
// and the burn can work on bands of rows once what crosses their edges is settled; so these
// are shared among several threads, and every part gives the same bits on whichever thread
// it runs. The workers are started once; between rounds they look out for the next one
// for a little while, then sleep.
#pragma once

#include <cstdint>

// The most threads that can share a frame, the caller included.
constexpr int32_t MAX_PARTICLE_THREADS = 16;

// The most items either half of a job can have; RunParticleJob runs no more than these.
constexpr int32_t MAX_PARTICLE_ITEMS = 64;

// One round of shared work in two halves of numbered items: every item of the first half
// runs once; once all have finished, the thread that finished the last one runs `meet`
// (when not null); then every item of the second half runs once (when `second` is not
// null). The functions are told which thread runs them (0 is the caller). With
// ownedItems, first-half item i is left to thread i % threads for a while, so that the
// same particles stay with the same core from round to round; otherwise, and after that
// while, whichever thread is free takes it.
struct ParticleJob {
    void (*first)(int32_t item, int32_t thread);
    void (*meet)(int32_t threads);
    void (*second)(int32_t item, int32_t thread);
    bool ownedItems;
};

// Runs the job with firstItems (1 .. MAX_PARTICLE_ITEMS) and secondItems (0 ..
// MAX_PARTICLE_ITEMS) items on up to `threads` threads (clamped into 1 ..
// ParticleThreads()), and returns when all are done. The caller takes items too; workers
// take what is theirs or left when they wake. With one thread the caller runs every item
// in order. Called by AssignTargets, MoveParticles and BurnFire.
void RunParticleJob(const ParticleJob& job, int32_t firstItems, int32_t secondItems, int32_t threads);

// How many threads share the work, the caller included: 1 to 16 (others are clamped).
// Starts the workers that are missing; fewer threads leave the rest asleep. The default,
// taken on first use, is DefaultParticleThreads(). Tests set it to compare thread counts;
// benchmarks set it before pinning themselves to one core, since workers keep the cores
// they were started with.
void SetParticleThreads(int32_t threads);
int32_t ParticleThreads();

// The cores this process may run on now (its affinity mask, not the machine's core
// count), at most 4; 1 when the OS does not say.
int32_t DefaultParticleThreads();

// For tests: when set, every thread taking part in a round calls this with its number and
// the round's just before it claims its first item, so a test can hold one back while the
// others run. Null (the default) costs one relaxed load per thread and round.
using ParticleClaimHook = void (*)(int32_t thread, uint32_t round);
void SetParticleClaimHook(ParticleClaimHook hook);
