// particles_test.cpp -- leader groups, idle angle, steering, bounces and motion
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "sim/stages/particles.h"
#include "tests/sim/stage_fixture.h"
#include "support/trig.h"

namespace {

class ParticlesTest : public StageTest {};

// The particles looked at, and what each row expects of them: the index of the leader it
// follows, NONE (no target) or POINTER (the mouse position). Worked out from the rules:
// with multiple leaders every 64th particle leads the 63 after it, else particle 0 leads
// all; a leader (or any particle, without following) chases the pointer while the button
// is held.
constexpr int32_t NONE = -1, POINTER = -2;
constexpr int32_t LOOKED_AT[] = {0, 1, 2, 63, 64, 65, 127, 128, 191, 192, 199};

TEST_F(ParticlesTest, LeaderGroupsAndTargets) {
    struct Case {
        int32_t follow, multiple, button, gravity;
        int32_t target[std::size(LOOKED_AT)];
    };
    const Case cases[] = {
        {1, 1, 0, 1, {NONE, 0, 0, 0, NONE, 64, 64, NONE, 128, NONE, 192}},
        {1, 1, 1, 1, {POINTER, 0, 0, 0, POINTER, 64, 64, POINTER, 128, POINTER, 192}},
        {1, 0, 0, 1, {NONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, 0, 1, 0, {POINTER, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0, 1, 0, 1, {NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE}},
        {0,
         1,
         1,
         0,
         {POINTER, POINTER, POINTER, POINTER, POINTER, POINTER, POINTER, POINTER, POINTER, POINTER,
          POINTER}},
        {0,
         0,
         1,
         1,
         {POINTER, POINTER, POINTER, POINTER, POINTER, POINTER, POINTER, POINTER, POINTER, POINTER,
          POINTER}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "follow " << c.follow << " multiple " << c.multiple
                                        << " button " << c.button << " gravity " << c.gravity);
        ResetProgramState();
        particleCount = 200;
        followLeader = c.follow;
        multipleLeaders = c.multiple;
        leftButtonDown = c.button;
        gravityOn = c.gravity;
        mouseX = 300;
        mouseY = 100;
        for (int32_t j = 0; j < MAX_PARTICLES; ++j) {
            particles[j].x = 10 + j;
            particles[j].y = 20 + j;
            particles[j].targetX = particles[j].targetY = -1;
            particles[j].flags = 3;
        }
        AssignTargets();
        const int32_t gravity = c.gravity ? PARTICLE_GRAVITY : 0;
        for (std::size_t k = 0; k < std::size(LOOKED_AT); ++k) {
            const int32_t j = LOOKED_AT[k], target = c.target[k];
            SCOPED_TRACE(j);
            const Particle& p = particles[j];
            // Particle i stands on (10 + i, 20 + i); the pointer on (300, 100).
            EXPECT_EQ(p.targetX, target == NONE ? -1 : target == POINTER ? 300 : 10 + target);
            EXPECT_EQ(p.targetY, target == NONE ? -1 : target == POINTER ? 100 : 20 + target);
            EXPECT_EQ(p.flags, (target == NONE ? 0 : PARTICLE_FOLLOW) | gravity);
        }
        for (int32_t j : {200, 201, 9999}) {
            EXPECT_EQ(particles[j].targetX, -1);
            EXPECT_EQ(particles[j].flags, 3);
        }
    }
}

TEST_F(ParticlesTest, IdleAngleTurnsAndWraps) {
    idleAngle = 3.13;
    AdvanceIdleAngle();
    EXPECT_EQ(idleAngle, 3.13 + 0.01);
    idleAngle = 3.14;
    AdvanceIdleAngle();
    EXPECT_EQ(idleAngle, (3.14 + 0.01) - 6.28318);

    idleAngle = 3.0;
    int wraps = 0, firstWrap = 0;
    for (int i = 1; i <= 1300; ++i) {
        const double before = idleAngle;
        AdvanceIdleAngle();
        ASSERT_GT(idleAngle, -3.14159);
        ASSERT_LE(idleAngle, 3.14159);
        if (idleAngle < before) {
            if (wraps++ == 0) firstWrap = i;
        }
    }
    EXPECT_EQ(firstWrap, 15);  // 3.0 + 14 steps is 3.14, still within the half turn
    EXPECT_EQ(wraps, 3);
}

// Moves one follower with gravity off and returns it.
Particle SteerOnce(double vx, double vy, double dx, double dy) {
    TestBuffer buf(200, 200);
    buf.Install();
    particleCount = 1;
    Particle& p = particles[0];
    p = Particle{};
    p.x = p.y = 100;
    p.vx = vx;
    p.vy = vy;
    p.targetX = 100 + dx;
    p.targetY = 100 + dy;
    p.flags = PARTICLE_FOLLOW;
    p.color = 150;
    MoveParticles(lockInfo);
    return p;
}

// The velocities after one frame of steering, worked out by hand from the rule (the error
// from heading to bearing wrapped into -3.14159 .. 3.14159 by 6.28318, 5 % of it turned,
// the speed kept, 2.0 for a standing particle) with a calculator's sine and cosine; the
// steps of each are in its comment. Near: the program's own sine and cosine may differ
// from the calculator's in the last bits.
TEST_F(ParticlesTest, SteeringTurnsFivePercentAndWraps) {
    struct Case {
        const char* name;
        double vx, vy, dx, dy, idle;
        double endVx, endVy;
    };
    const double c3 = Cos(3.0), s3 = Sin(3.0);
    const Case cases[] = {
        // speed 1.5 heading 3.0, bearing -3.0: the error -6.0 wraps to 0.28318; heading
        // 3.0 + 0.0141590 = 3.014159; 1.5 cos, 1.5 sin of it.
        {"wrap", 1.5 * c3, 1.5 * s3, 10 * c3, -10 * s3, 3.0, -1.4878369712823705,
         0.1906335408192972},
        // the mirror: heading -3.0, bearing 3.0, error 6.0 wraps to -0.28318; -3.014159.
        {"wrap back", 1.5 * c3, -1.5 * s3, 10 * c3, 10 * s3, 3.0, -1.4878369712823705,
         -0.1906335408192972},
        // frozen: speed 2.0 and the idle angle 3.0 as heading; bearing 0 (straight right),
        // error -3.0 (no wrap); heading 3.0 - 0.15 = 2.85.
        {"frozen", 0, 0, 50, 0, 3.0, -1.9155744751061807, 0.5749560246850888},
        // standing on its target: the idle angle 1.0 is the bearing; heading atan2(1, 0.5) =
        // 1.1071487, error -0.1071487, heading 1.1017913; speed sqrt(1.25).
        {"on target", 0.5, 1.0, 0, 0, 1.0, 0.5053502347487822, 0.9973069438439457},
        // both undefined: heading and bearing the idle angle -2.5, speed 2.0.
        {"both undefined", 0, 0, 0, 0, -2.5, -1.6022872310938674, -1.196944288207913},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        idleAngle = c.idle;
        const Particle p = SteerOnce(c.vx, c.vy, c.dx, c.dy);
        EXPECT_NEAR(p.vx, c.endVx, 1e-12);
        EXPECT_NEAR(p.vy, c.endVy, 1e-12);
        EXPECT_EQ(p.x, 100 + p.vx);
        EXPECT_EQ(p.y, 100 + p.vy);
    }
    // The wrapped turn leaves the particle heading just past 3.0 (3.014159, as above), not
    // back towards 2.7.
    idleAngle = 3.0;
    const Particle p = SteerOnce(cases[0].vx, cases[0].vy, cases[0].dx, cases[0].dy);
    EXPECT_NEAR(Atan2(p.vy, p.vx), 3.014159, 1e-9);
}

// Each row starts the generator at seed 1, whose first two draws are 41 and 18467
// (state = state * 214013 + 2531011, bits 16..30): spreads -4959 and 3467 (draw % 10000 -
// 5000), so the first bounce's jitter is -4959 * 0.5 * 0.0002 = -0.4959 and the second's
// +0.3467. The velocities below are worked out from those by hand: a bounce makes the
// crossing component point back inwards at 0.95 of its size and adds the jitter to the
// other one, the borders in the order left, right, top, bottom.
TEST_F(ParticlesTest, BouncesClampPositionAndDrawOncePerBorder) {
    constexpr int32_t W = 100, H = 80;
    struct Case {
        const char* name;
        double x, y, vx, vy;
        int draws;
        double endX, endY, endVx, endVy;
    };
    const Case cases[] = {
        {"lands on 5.0", 6, 40, -1, 0, 0, 5.0, 40, -1, 0},
        // 2 * 0.95; 0.5 - 0.4959
        {"left", 6, 40, -2, 0.5, 1, 5, 40.5, 1.9, 0.0041},
        {"right edge itself", 94, 40, 1, 0, 1, W - 6, 40, -0.95, -0.4959},
        {"just inside right", 94, 40, 0.99, 0, 0, 94 + 0.99, 40, 0.99, 0},
        {"top", 50, 4, 0, -2, 1, 50, 3, -0.4959, 1.9},
        // 0.25 - 0.4959; -1 * 0.95
        {"bottom edge itself", 50, 76, 0.25, 1, 1, 50.25, H - 4, -0.2459, -0.95},
        // left: vx 1.9, vy -2 - 0.4959 = -2.4959; top: vy 2.4959 * 0.95 = 2.371105,
        // vx 1.9 + 0.3467 = 2.2467
        {"left and top", 6, 4, -2, -2, 2, 5, 3, 2.2467, 2.371105},
        // right: vx -2.85, vy 3 - 0.4959 = 2.5041; bottom: vy -2.5041 * 0.95 = -2.378895,
        // vx -2.85 + 0.3467 = -2.5033
        {"right and bottom", 94, 76, 3, 3, 2, W - 6, H - 4, -2.5033, -2.378895},
        {"none", 50, 40, 1, 1, 0, 51, 41, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgramState();
        TestBuffer buf(W, H);
        buf.Install();
        particleCount = 1;
        particles[0] = Particle{};
        particles[0].x = c.x;
        particles[0].y = c.y;
        particles[0].vx = c.vx;
        particles[0].vy = c.vy;
        particles[0].color = 200;
        sim::srand(1);
        MoveParticles(lockInfo);
        const Particle& p = particles[0];
        EXPECT_EQ(DrawsSince(1), c.draws);
        EXPECT_EQ(p.x, c.endX);
        EXPECT_EQ(p.y, c.endY);
        EXPECT_NEAR(p.vx, c.endVx, 1e-12);
        EXPECT_NEAR(p.vy, c.endVy, 1e-12);
        EXPECT_EQ(p.prevX, c.x);
        EXPECT_EQ(p.prevY, c.y);
        EXPECT_GE(p.x, 5);
        EXPECT_LT(p.x, W - 5);
        EXPECT_GE(p.y, 3);
        EXPECT_LT(p.y, H - 3);
        EXPECT_TRUE(buf.GuardsIntact());
    }
}

TEST_F(ParticlesTest, MotionAppliesGravityAndDrawsInIndexOrder) {
    TestBuffer buf(64, 48);
    buf.Install();
    for (int c = 0; c < 256; ++c) edgeShade[c] = static_cast<uint8_t>(c / 2);
    particleCount = 3;
    gravityX = 0.0;
    gravityY = 0.1;
    for (int32_t j = 0; j < 3; ++j) {
        particles[j] = Particle{};
        particles[j].x = 20;
        particles[j].y = 20;
        particles[j].color = 140 + 20 * j;
        particles[j].flags = j == 2 ? 0 : PARTICLE_GRAVITY;
    }
    particles[3] = particles[0];  // not live: must not move or draw
    particles[3].x = 40;
    const uint32_t seed = sim::RandomState();
    MoveParticles(lockInfo);
    EXPECT_EQ(DrawsSince(seed), 0);
    EXPECT_EQ(particles[0].vy, 0.1);
    EXPECT_EQ(particles[0].y, 20.1);
    EXPECT_EQ(particles[2].vy, 0.0);
    EXPECT_EQ(particles[3].x, 40);
    // All three stand on (20, 20): the last one's colours win.
    EXPECT_EQ(buf.at(20, 20), 180);
    EXPECT_EQ(buf.at(19, 20), 90);
    EXPECT_EQ(buf.at(21, 20), 90);
    EXPECT_EQ(buf.at(40, 20), 0);
}

TEST_F(ParticlesTest, NoLiveParticlesMeansNoWork) {
    for (int32_t count : {0, -5}) {
        TestBuffer buf(64, 48);
        buf.Install();
        particleCount = count;
        particles[0].x = 20;
        particles[0].y = 20;
        particles[0].flags = 3;
        const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(particles),
                                          reinterpret_cast<uint8_t*>(particles) + sizeof particles);
        const uint32_t seed = sim::RandomState();
        leftButtonDown = 1;
        AssignTargets();
        MoveParticles(lockInfo);
        EXPECT_EQ(DrawsSince(seed), 0);
        EXPECT_EQ(0, std::memcmp(before.data(), particles, sizeof particles));
        for (uint8_t v : buf.Pixels()) ASSERT_EQ(v, 0);
    }
}

// A particle left outside the box by a smaller resolution moves and bounces, but draws
// no trail that frame; from inside it draws again.
TEST_F(ParticlesTest, StrayParticleBouncesBackWithoutAStreak) {
    TestBuffer buf(64, 48);
    buf.Install();
    particleCount = 1;
    particles[0] = Particle{};
    particles[0].x = 600;
    particles[0].y = 400;
    particles[0].color = 200;
    MoveParticles(lockInfo);
    EXPECT_EQ(particles[0].x, 58);
    EXPECT_EQ(particles[0].y, 44);
    for (uint8_t v : buf.Pixels()) ASSERT_EQ(v, 0);
    MoveParticles(lockInfo);
    EXPECT_EQ(buf.at(58, 44), 200);
}

}  // namespace
