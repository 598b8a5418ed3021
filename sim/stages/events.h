// events.h -- whole-swarm events: kick, freeze, explosion, comet, emitter; scatter, gravity
#pragma once

// Serves the pending requests in the order kick, freeze, explosion, comet, clearing each
// flag it serves, then steps the emitter. Called by the frame step once per frame, after
// the random-event draw and before AssignTargets.
void ApplyParticleEvents();

// The events ApplyParticleEvents runs. Only the live particles are touched, except that a
// running emitter keeps releasing the records it started with.
void KickParticles();     // velocity minus 40 times this frame's gravity
void FreezeParticles();   // velocity to zero
void ExplodeParticles();  // burst from the clicked point (clamped) or a random one
void LaunchComet();       // the whole swarm off as one body from a random point
void StepEmitter();       // takes a request, then releases one batch from the centre

// Places all 10000 records at random points with zero velocity and their colours
// (three draws per record). Called once at start-up, after seeding and sizing.
void ScatterParticles();

// Sets or clears PARTICLE_GRAVITY in all 10000 records, leaving the other bits. Called by
// the control dialog's Gravity switch after it has set gravityOn.
void SetGravityFlags(bool on);
