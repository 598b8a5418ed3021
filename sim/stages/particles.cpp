// particles.cpp -- the particles' stage one particle after the other: the plain motion
//
// The rules themselves are particle_rules.h; AssignTargets and MoveParticles, which share
// them among threads, are particle_split.cpp.
#include "sim/stages/particles.h"

#include "sim/stages/particle_rules.h"
#include "sim/stages/trail.h"
#include "support/trig.h"

using namespace particle_rules;

namespace {

// Steering of one particle, with the scalar trig.
void Steer(Particle& p) {
    const double dx = p.targetX - p.x;
    const double dy = p.targetY - p.y;
    const double turned = SteeredHeading(p.vx, p.vy, dx, dy, Atan2(p.vy, p.vx), Atan2(dy, dx));
    SteerAlong(p, p.vx, p.vy, Sin(turned), Cos(turned));
}

}  // namespace

int32_t LiveParticleCount() {
    if (particleCount < 0) return 0;
    return particleCount > MAX_PARTICLES ? MAX_PARTICLES : particleCount;
}

void AdvanceIdleAngle() {
    const double sum = idleAngle + IDLE_STEP;
    idleAngle = sum > HALF_TURN ? sum - FULL_TURN : sum;
}

void MoveParticlesPlain(const LockedBuffer& buffer) {
    const int32_t live = LiveParticleCount();
    for (int32_t j = 0; j < live; ++j) {
        Particle& p = particles[j];
        StartMotion(p);
        if (p.flags & PARTICLE_FOLLOW) Steer(p);
        ApplyBounces(p, MoveAndClamp(p));
        DrawTrail(buffer, p.prevX, p.prevY, p.x, p.y, p.color);
    }
}
