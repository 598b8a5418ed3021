// particle_rules.h -- one particle's steps of a frame: targets, gravity, steering, move, bounces
//
// The rules of the particles, stated once. particles.cpp runs them one particle after the
// other (MoveParticlesPlain); particle_split.cpp runs them chunk by chunk on the round
// pool. Inline, since both call them once per particle.
#pragma once

#include <cmath>
#include <cstdint>

#include "sim/state/random.h"
#include "sim/state/state.h"

namespace particle_rules {

constexpr double STEER_GAIN = 0.05;    // share of the heading error corrected per frame
constexpr double RESTART_SPEED = 2.0;  // speed given to a standing particle that steers
constexpr double IDLE_STEP = 0.01;
constexpr double BOUNCE_DAMPING = 0.95;

// Which particles lead: every 64th with multipleLeaders, else particle 0 alone. Index j
// follows particle j & ~mask.
inline int32_t LeaderMask() { return multipleLeaders ? 63 : 32767; }

// The gravity flag every particle gets this frame.
inline int32_t GravityFlag() { return gravityOn ? PARTICLE_GRAVITY : 0; }

// Particle j's target and flags, from its leader's position as it stands (followers), the
// pointer (left button held), or none. Reads only leaders, so any order gives the same.
inline void AssignTarget(int32_t j, int32_t mask, int32_t gravity) {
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

// The start of one particle's motion: the start of its trail, and gravity.
inline void StartMotion(Particle& p) {
    p.prevX = p.x;
    p.prevY = p.y;
    if (p.flags & PARTICLE_GRAVITY) {
        p.vx += gravityX;
        p.vy += gravityY;
    }
}

// Steering: the velocity turns 5% of the way from its heading towards the target,
// keeping its speed. It comes in two parts around the sine and cosine of the new heading,
// so that a block of particles can take all its trigonometry eight at a time between them.
//
// The new heading, from the velocity (vx, vy), the way to the target (dx, dy) and their
// angles Atan2(vy, vx) and Atan2(dy, dx); a zero vector takes idleAngle instead.
inline double SteeredHeading(double vx, double vy, double dx, double dy, double heading,
                             double bearing) {
    if (vx == 0 && vy == 0) heading = idleAngle;
    if (dx == 0 && dy == 0) bearing = idleAngle;
    double error = bearing - heading;
    if (error > HALF_TURN) error = error - FULL_TURN;
    if (error < -HALF_TURN) error = error + FULL_TURN;
    return heading + STEER_GAIN * error;
}

// The velocity along the new heading (its sine and cosine) at the speed of the velocity
// (vx, vy) it had before steering; a standing particle restarts at RESTART_SPEED.
inline void SteerAlong(Particle& p, double vx, double vy, double sine, double cosine) {
    double speed = std::sqrt(vx * vx + vy * vy);
    if (speed == 0) speed = RESTART_SPEED;
    p.vx = speed * cosine;
    p.vy = speed * sine;
}

// Borders crossed by this frame's move, one bit per border test, in their order.
enum : uint8_t { HIT_LEFT = 1, HIT_RIGHT = 2, HIT_TOP = 4, HIT_BOTTOM = 8 };

// The move and the border clamps: the position advances by the velocity, then the four
// border tests, in their fixed order, read only positions and clamp them. The bounces'
// velocities and draws are ApplyBounces'.
inline uint8_t MoveAndClamp(Particle& p) {
    p.x += p.vx;
    p.y += p.vy;
    uint8_t hits = 0;
    if (p.x < 5) {
        p.x = 5;
        hits |= HIT_LEFT;
    }
    if (p.x >= simWidth - 5) {
        p.x = simWidth - 6;
        hits |= HIT_RIGHT;
    }
    if (p.y < 3) {
        p.y = 3;
        hits |= HIT_TOP;
    }
    if (p.y >= simHeight - 3) {
        p.y = simHeight - 4;
        hits |= HIT_BOTTOM;
    }
    return hits;
}

// Jitter along the border at a bounce: -0.5 up to just under 0.5, one draw.
inline double BounceJitter() { return sim::RandomSpread() * 0.5 * 0.0002; }

// The velocity changes of the bounces MoveAndClamp found, in the tests' order, one draw
// each: the only step that depends on the particles' order.
inline void ApplyBounces(Particle& p, uint8_t hits) {
    if (hits & HIT_LEFT) {
        p.vx = std::fabs(p.vx) * BOUNCE_DAMPING;
        p.vy += BounceJitter();
    }
    if (hits & HIT_RIGHT) {
        p.vx = -std::fabs(p.vx) * BOUNCE_DAMPING;
        p.vy += BounceJitter();
    }
    if (hits & HIT_TOP) {
        p.vy = std::fabs(p.vy) * BOUNCE_DAMPING;
        p.vx += BounceJitter();
    }
    if (hits & HIT_BOTTOM) {
        p.vy = -std::fabs(p.vy) * BOUNCE_DAMPING;
        p.vx += BounceJitter();
    }
}

}  // namespace particle_rules
