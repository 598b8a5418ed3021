// particle_workers.h -- the threads that share the steering of a frame's particles
//
// Steering needs no random numbers and reads only a particle's own record, so the live
// particles can be steered in chunks on several threads; every chunk gives the same bits on
// whichever thread it runs. The workers are started once and wait, asleep, between frames.
#pragma once

#include <cstdint>

// Runs body(first, last) on ranges that together cover [0, count) exactly once, on the
// workers and on the calling thread, and returns when all are done. Below `minimum` items,
// or with one thread, the caller runs body(0, count) alone. Called by MoveParticles.
void RunParticleChunks(int32_t count, int32_t minimum, void (*body)(int32_t first, int32_t last));

// How many threads share the work, the caller included: 1 to 16 (others are clamped).
// Starts the workers that are missing; fewer threads leave the rest asleep. The default,
// taken on first use, is the machine's core count, at most 4. Tests set it to compare
// thread counts; benchmarks set it before pinning themselves to one core, since workers
// keep the cores they were started with.
void SetParticleThreads(int32_t threads);
int32_t ParticleThreads();
