// events.cpp -- the particle events and the whole-array operations
#include "sim/stages/events.h"

#include <cmath>

#include "sim/stages/particles.h"
#include "sim/state/random.h"
#include "sim/state/state.h"
#include "support/trig.h"

namespace {

constexpr double KICK_FACTOR = 40;
constexpr double SPREAD_SCALE = 0.0002;  // turns RandomSpread() into -1 .. just under 1

// rand() % range with one draw. A simulation area too small to hold the inner box has no
// range; the draw is still made and the result is 0.
int32_t RandomBelow(int32_t range) {
    const int32_t r = sim::rand();
    return range > 0 ? r % range : 0;
}

// Gives 5 .. simWidth-6, the columns MoveAndClamp keeps particles in: a width of 320 draws 0 ..
// 309 and returns 5 .. 314.
int32_t RandomPointX() { return RandomBelow(simWidth - 10) + 5; }
int32_t RandomPointY() { return RandomBelow(simHeight - 6) + 3; }

// Needs low <= high: with the bounds crossed, a value at or above low would still come out as
// high.
int32_t Clamp(int32_t v, int32_t low, int32_t high) {
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

double RandomAngle() { return sim::RandomSpread() * HALF_TURN * SPREAD_SCALE; }

}  // namespace

// When several requests meet in one frame, the later step overwrites the earlier: a freeze cancels
// a kick, and a comet replaces an explosion's positions and velocities.
void ApplyParticleEvents() {
    if (kickRequested) {
        KickParticles();
        kickRequested = 0;
    }
    if (freezeRequested) {
        FreezeParticles();
        freezeRequested = 0;
    }
    if (explodeRequested) {
        ExplodeParticles();
        explodeRequested = 0;
    }
    if (cometRequested) {
        LaunchComet();
        cometRequested = 0;
    }
    StepEmitter();
}

void KickParticles() {
    const int32_t live = LiveParticleCount();
    for (int32_t j = 0; j < live; ++j) {
        // StartMotion adds gravity once per frame, so this takes back 40 frames' worth at the
        // current values, whether or not the particle has PARTICLE_GRAVITY.
        particles[j].vx = particles[j].vx - KICK_FACTOR * gravityX;
        particles[j].vy = particles[j].vy - KICK_FACTOR * gravityY;
    }
}

void FreezeParticles() {
    const int32_t live = LiveParticleCount();
    for (int32_t j = 0; j < live; ++j) {
        particles[j].vx = 0;
        particles[j].vy = 0;
    }
}

void ExplodeParticles() {
    // One draw sets the top speed of the whole burst, 4 to 12; each particle then draws its own
    // speed below that and its own angle.
    const double base = std::fabs(sim::RandomSpread() * 8 * SPREAD_SCALE) + 4;
    int32_t cx, cy;
    // Zero stands for no point, so a click in column 0 or row 0 also bursts from a random one, at
    // the cost of two more draws.
    if (explodeX != 0 && explodeY != 0) {
        // The upper clamps can fall below the lower ones only in an area too small for
        // the inner box; the lower bound then wins.
        cx = Clamp(explodeX, 5, simWidth - 6 < 5 ? 5 : simWidth - 6);
        cy = Clamp(explodeY, 3, simHeight - 4 < 3 ? 3 : simHeight - 4);
    } else {
        cx = RandomPointX();
        cy = RandomPointY();
    }
    explodeX = 0;
    explodeY = 0;
    const int32_t live = LiveParticleCount();
    for (int32_t j = 0; j < live; ++j) {
        Particle& p = particles[j];
        // prevX and prevY can stay stale, because StartMotion copies the position into them before
        // the trail is drawn.
        p.x = cx;
        p.y = cy;
        const double speed = std::fabs(sim::RandomSpread() * base * SPREAD_SCALE);
        const double angle = RandomAngle();
        p.vx = Cos(angle) * speed;
        p.vy = Sin(angle) * speed;
    }
}

void LaunchComet() {
    const double speed = std::fabs(sim::RandomSpread() * 6 * SPREAD_SCALE);
    const int32_t cx = RandomPointX();
    const int32_t cy = RandomPointY();
    const double angle = RandomAngle();
    const double vx = Cos(angle) * speed;
    const double vy = Sin(angle) * speed;
    const int32_t live = LiveParticleCount();
    // Every live particle gets the same state from the same four draws; differing targets or
    // bounce jitter part them later.
    for (int32_t j = 0; j < live; ++j) {
        particles[j].x = cx;
        particles[j].y = cy;
        particles[j].vx = vx;
        particles[j].vy = vy;
    }
}

void StepEmitter() {
    const int32_t live = LiveParticleCount();
    if (emitterRequested) emitterRemaining = live;
    // A countdown beyond the array (only from a stray write) is held to the array.
    if (emitterRemaining > MAX_PARTICLES) emitterRemaining = MAX_PARTICLES;
    if (emitterRemaining > 0) {
        const int32_t old = emitterRemaining;
        // With 250 live particles the step is 2, so records 249 and 248 go first and the countdown
        // lasts 125 frames; below 200 it is one per frame.
        const int32_t step = live / 100 > 1 ? live / 100 : 1;
        const int32_t remaining = old - step > 0 ? old - step : 0;
        emitterRemaining = remaining;
        const double centreX = simWidth / 2;
        const double centreY = simHeight / 2;
        for (int32_t k = old - 1; k >= remaining; --k) {
            particles[k].x = centreX;
            particles[k].y = centreY;
            particles[k].vx = 0;
            particles[k].vy = 0;
        }
        // Reached only after a batch, so a request made with no live particles stays pending.
        emitterRequested = 0;
    }
}

void ScatterParticles() {
    // Records past the live count are placed too, ready for when particleCount rises.
    for (Particle& p : particles) {
        p.x = RandomPointX();
        p.prevX = p.x;
        p.y = RandomPointY();
        p.prevY = p.y;
        p.vx = 0;
        p.vy = 0;
        p.color = sim::rand() % 128 + 128;
    }
}

// For live particles AssignTarget rewrites the flags from gravityOn every frame, so the bit set
// here lasts only in the other records.
void SetGravityFlags(bool on) {
    for (Particle& p : particles) {
        if (on) {
            p.flags |= PARTICLE_GRAVITY;
        } else {
            p.flags &= ~PARTICLE_GRAVITY;
        }
    }
}
