// particles.cpp -- target assignment, steering, motion and bounces of the live particles
#include "sim/particles.h"

#include <cmath>

#include "sim/random.h"
#include "sim/trail.h"
#include "support/trig.h"

namespace {

constexpr double STEER_GAIN = 0.05;      // share of the heading error corrected per frame
constexpr double RESTART_SPEED = 2.0;    // speed given to a standing particle that steers
constexpr double HALF_TURN = 3.14159;    // wraps angles (deliberately not pi in full)
constexpr double FULL_TURN = 6.28318;
constexpr double IDLE_STEP = 0.01;
constexpr double BOUNCE_DAMPING = 0.95;

// Jitter along the border at a bounce: -0.5 up to just under 0.5, one draw.
double BounceJitter() { return sim::RandomSpread() * 0.5 * 0.0002; }

// Turns the velocity 5% of the way from its heading towards the target, keeping its speed.
void Steer(Particle& p) {
    double speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
    if (speed == 0) speed = RESTART_SPEED;
    const double heading = (p.vx == 0 && p.vy == 0) ? idleAngle : Atan2(p.vy, p.vx);
    const double dx = p.targetX - p.x;
    const double dy = p.targetY - p.y;
    const double bearing = (dx == 0 && dy == 0) ? idleAngle : Atan2(dy, dx);
    double error = bearing - heading;
    if (error > HALF_TURN) error = error - FULL_TURN;
    if (error < -HALF_TURN) error = error + FULL_TURN;
    const double newHeading = heading + STEER_GAIN * error;
    p.vx = speed * Cos(newHeading);
    p.vy = speed * Sin(newHeading);
}

// The four border tests in their fixed order; each bounce makes one draw.
void Bounce(Particle& p) {
    if (p.x < 5) {
        p.x = 5;
        p.vx = std::fabs(p.vx) * BOUNCE_DAMPING;
        p.vy += BounceJitter();
    }
    if (p.x >= simWidth - 5) {
        p.x = simWidth - 6;
        p.vx = -std::fabs(p.vx) * BOUNCE_DAMPING;
        p.vy += BounceJitter();
    }
    if (p.y < 3) {
        p.y = 3;
        p.vy = std::fabs(p.vy) * BOUNCE_DAMPING;
        p.vx += BounceJitter();
    }
    if (p.y >= simHeight - 3) {
        p.y = simHeight - 4;
        p.vy = -std::fabs(p.vy) * BOUNCE_DAMPING;
        p.vx += BounceJitter();
    }
}

}  // namespace

int32_t LiveParticleCount() {
    if (particleCount < 0) return 0;
    return particleCount > MAX_PARTICLES ? MAX_PARTICLES : particleCount;
}

void AssignTargets() {
    const int32_t mask = multipleLeaders ? 63 : 32767;
    const int32_t gravity = gravityOn ? PARTICLE_GRAVITY : 0;
    const int32_t live = LiveParticleCount();
    for (int32_t j = 0; j < live; ++j) {
        Particle& p = particles[j];
        if (followLeader && (j & mask) != 0) {
            const Particle& leader = particles[j & ~mask];
            p.targetX = leader.x;
            p.targetY = leader.y;
            p.flags = PARTICLE_FOLLOW | gravity;
        } else if (leftButtonDown) {
            p.targetX = mouseX;
            p.targetY = mouseY;
            p.flags = PARTICLE_FOLLOW | gravity;
        } else {
            p.flags = gravity;
        }
    }
}

void AdvanceIdleAngle() {
    const double sum = idleAngle + IDLE_STEP;
    idleAngle = sum > HALF_TURN ? sum - FULL_TURN : sum;
}

void MoveParticles(const LockedBuffer& buffer) {
    const int32_t live = LiveParticleCount();
    for (int32_t j = 0; j < live; ++j) {
        Particle& p = particles[j];
        p.prevX = p.x;
        p.prevY = p.y;
        if (p.flags & PARTICLE_GRAVITY) {
            p.vx += gravityX;
            p.vy += gravityY;
        }
        if (p.flags & PARTICLE_FOLLOW) Steer(p);
        p.x += p.vx;
        p.y += p.vy;
        Bounce(p);
        DrawTrail(buffer, p.prevX, p.prevY, p.x, p.y, p.color);
    }
}
