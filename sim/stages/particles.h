// particles.h -- leaders and targets, steering, gravity, bounces and trails of the swarm
#pragma once

#include "sim/state/state.h"

// Number of live records actually worked on: particleCount clamped into 0..MAX_PARTICLES,
// so that a stray count never reaches past the array.
int32_t LiveParticleCount();

// Gives every live particle its target and rewrites its flags from followLeader,
// multipleLeaders, leftButtonDown and gravityOn. Followers take their leader's position
// as it stands before this frame's motion. Called by the frame step every frame, after
// the particle events.
void AssignTargets();

// Turns idleAngle by 0.01, wrapping past 3.14159 by a full turn. Called by the frame step
// every frame, right after AssignTargets.
void AdvanceIdleAngle();

// Moves every live particle in index order (gravity, steering, move, bounces with one
// draw per bounce) and draws its trail into the buffer, which holds at least simWidth x
// simHeight pixels. Called by the frame step while the buffer is locked. The work, and
// AssignTargets', is shared among the round pool's threads (round_pool.h), in chunks of
// particles and bands of rows (particle_split.cpp), with the result of the plain index
// order.
void MoveParticles(const LockedBuffer& buffer);

// The same motion one particle after the other, on one thread: the order MoveParticles is
// held to, particle state, draws and pixels alike. For tests and benchmarks.
void MoveParticlesPlain(const LockedBuffer& buffer);
