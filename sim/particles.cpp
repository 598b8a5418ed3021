// particles.cpp -- target assignment, steering, motion and bounces of the live particles
#include "sim/particles.h"

#include <cmath>

#include "sim/particle_workers.h"
#include "sim/random.h"
#include "sim/trail.h"
#include "support/trig.h"
#include "support/trig_batch.h"

namespace {

constexpr double STEER_GAIN = 0.05;      // share of the heading error corrected per frame
constexpr double RESTART_SPEED = 2.0;    // speed given to a standing particle that steers
constexpr double HALF_TURN = 3.14159;    // wraps angles (deliberately not pi in full)
constexpr double FULL_TURN = 6.28318;
constexpr double IDLE_STEP = 0.01;
constexpr double BOUNCE_DAMPING = 0.95;
// Fewer live particles than this are steered on the calling thread alone: waking the
// workers costs more than it saves.
constexpr int32_t THREADED_MINIMUM = 1024;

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

// Steps 1 to 3 of one particle's motion: the start of its trail, gravity and steering. They
// read only the particle's own record and the frame's gravity and idle angle, and draw no
// random numbers.
// Steps 1 and 2: the start of the trail and gravity.
inline void StartMotion(Particle& p) {
    p.prevX = p.x;
    p.prevY = p.y;
    if (p.flags & PARTICLE_GRAVITY) {
        p.vx += gravityX;
        p.vy += gravityY;
    }
}

inline void Accelerate(Particle& p) {
    StartMotion(p);
    if (p.flags & PARTICLE_FOLLOW) Steer(p);
}

// Accelerate for particles first .. last-1, steering them a block at a time: their
// arctangents, sines and cosines go through the array forms, which give the bits of the
// scalar ones eight lanes at a time, and the rest of Steer's arithmetic is done per
// particle exactly as Steer does it.
void AccelerateRange(int32_t first, int32_t last) {
    constexpr int32_t kBlock = 64;
    int32_t steered[kBlock];
    double vx[kBlock], vy[kBlock], dx[kBlock], dy[kBlock];
    double heading[kBlock], bearing[kBlock], turned[kBlock], sine[kBlock], cosine[kBlock];
    for (int32_t start = first; start < last; start += kBlock) {
        const int32_t end = last - start < kBlock ? last : start + kBlock;
        int32_t n = 0;
        for (int32_t j = start; j < end; ++j) {
            Particle& p = particles[j];
            StartMotion(p);
            if (!(p.flags & PARTICLE_FOLLOW)) continue;
            steered[n] = j;
            vx[n] = p.vx;
            vy[n] = p.vy;
            dx[n] = p.targetX - p.x;
            dy[n] = p.targetY - p.y;
            ++n;
        }
        if (n == 0) continue;
        Atan2Batch(vy, vx, heading, n);
        Atan2Batch(dy, dx, bearing, n);
        for (int32_t k = 0; k < n; ++k) {
            if (vx[k] == 0 && vy[k] == 0) heading[k] = idleAngle;
            if (dx[k] == 0 && dy[k] == 0) bearing[k] = idleAngle;
            double error = bearing[k] - heading[k];
            if (error > HALF_TURN) error = error - FULL_TURN;
            if (error < -HALF_TURN) error = error + FULL_TURN;
            turned[k] = heading[k] + STEER_GAIN * error;
        }
        SinCosBatch(turned, sine, cosine, n);
        for (int32_t k = 0; k < n; ++k) {
            Particle& p = particles[steered[k]];
            double speed = std::sqrt(vx[k] * vx[k] + vy[k] * vy[k]);
            if (speed == 0) speed = RESTART_SPEED;
            p.vx = speed * cosine[k];
            p.vy = speed * sine[k];
        }
    }
}

// Steps 4 to 6: the move, the bounces (one draw each) and the trail.
inline void MoveAndDraw(const LockedBuffer& buffer, Particle& p) {
    p.x += p.vx;
    p.y += p.vy;
    Bounce(p);
    DrawTrail(buffer, p.prevX, p.prevY, p.x, p.y, p.color);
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

// Each particle's steps depend on nothing but its own record until it moves; the draws of
// the bounces and the trails' overlaps depend on the index order. So the first steps of all
// particles run first, shared among the worker threads, and the rest in index order.
void MoveParticles(const LockedBuffer& buffer) {
    const int32_t live = LiveParticleCount();
    RunParticleChunks(live, THREADED_MINIMUM, AccelerateRange);
    for (int32_t j = 0; j < live; ++j) MoveAndDraw(buffer, particles[j]);
}

void MoveParticlesPlain(const LockedBuffer& buffer) {
    const int32_t live = LiveParticleCount();
    for (int32_t j = 0; j < live; ++j) {
        Accelerate(particles[j]);
        MoveAndDraw(buffer, particles[j]);
    }
}
