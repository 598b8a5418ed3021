// sim_particles_test.cpp -- leader groups, idle angle, steering, bounces and motion
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sim/particles.h"
#include "stage_fixture.h"
#include "support/trig.h"

namespace {

// Runs the particle step on the global particles array and checks targets, velocities, positions,
// pixels and the number of random draws. AssignTargets sets the target and flags of the live
// particles, and MoveParticles reads them to steer, apply gravity, move, bounce and draw; several
// tests fill these fields by hand to try one stage alone. particleCount limits both calls, and
// idleAngle stands in where a direction is undefined. Many comparisons are exact, so expected
// values repeat the arithmetic in the same order.
class ParticlesTest : public StageTest {};

TEST_F(ParticlesTest, LeaderGroupsAndTargets) {
    struct Case {
        int32_t follow, multiple, button, gravity;
    };
    // Rows with follow and button both set show that followers keep to their leader while only
    // leaders go to the mouse.
    const Case cases[] = {{1, 1, 0, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}, {1, 0, 1, 0},
                          {0, 1, 0, 1}, {0, 1, 1, 0}, {0, 0, 1, 1}};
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
            // Positions are unique, so a target names its leader: particle 127 in groups of 64
            // must aim at particle 64, at (74, 84).
            particles[j].x = 10 + j;
            particles[j].y = 20 + j;
            particles[j].targetX = particles[j].targetY = -1;
            // Stale flags: live particles must end with exactly the flags expected below, and
            // those from index 200 on must keep the 3.
            particles[j].flags = 3;
        }
        AssignTargets();
        // Clearing these low bits gives the leader's index: 127 & ~63 is 64, and with a single
        // leader an index below 32768 gives 0.
        const int32_t mask = c.multiple ? 63 : 32767;
        const int32_t gravity = c.gravity ? PARTICLE_GRAVITY : 0;
        // Both sides of the group borders at 64, 128 and 192, and the last live particle.
        for (int32_t j : {0, 1, 2, 63, 64, 65, 127, 128, 191, 192, 199}) {
            SCOPED_TRACE(j);
            const Particle& p = particles[j];
            const bool leader = c.multiple ? j % 64 == 0 : j == 0;
            if (c.follow && !leader) {
                const int32_t lead = c.multiple ? j / 64 * 64 : 0;
                EXPECT_EQ(lead, j & ~mask);
                EXPECT_EQ(p.targetX, 10 + lead);
                EXPECT_EQ(p.targetY, 20 + lead);
                EXPECT_EQ(p.flags, PARTICLE_FOLLOW | gravity);
            } else if (c.button) {
                EXPECT_EQ(p.targetX, 300);
                EXPECT_EQ(p.targetY, 100);
                EXPECT_EQ(p.flags, PARTICLE_FOLLOW | gravity);
            } else {
                // With neither a leader nor the button there is nothing to follow: the old target
                // stays and only the gravity flag may be set.
                EXPECT_EQ(p.targetX, -1);
                EXPECT_EQ(p.flags, gravity);
            }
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
    // 3.15 is past 3.14159, so a full turn comes off and the angle goes on from -3.13318.
    EXPECT_EQ(idleAngle, (3.14 + 0.01) - 6.28318);

    idleAngle = 3.0;
    int wraps = 0, firstWrap = 0;
    for (int i = 1; i <= 1300; ++i) {
        const double before = idleAngle;
        AdvanceIdleAngle();
        ASSERT_GT(idleAngle, -3.14159);
        ASSERT_LE(idleAngle, 3.14159);
        // Steps are positive, so the angle can fall only by wrapping.
        if (idleAngle < before) {
            if (wraps++ == 0) firstWrap = i;
        }
    }
    EXPECT_EQ(firstWrap, 15);  // 3.0 + 14 steps is 3.14, still within the half turn
    // A full turn takes about 628 steps, so the wraps fall at steps 15, 643 and 1271.
    EXPECT_EQ(wraps, 3);
}

// Moves one follower with gravity off and returns it.
Particle SteerOnce(double vx, double vy, double dx, double dy) {
    TestBuffer buf(200, 200);
    buf.Install();
    particleCount = 1;
    Particle& p = particles[0];
    p = Particle{};
    // The middle of the buffer is far from the borders, so no bounce or jitter disturbs the
    // velocity being checked.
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

// A turn adds 5% of the angle from heading to bearing and keeps the speed. The error is first
// wrapped into half a turn, so the particle takes the shorter way: the first case heads for 3.0 +
// 0.05 * 0.28318 = 3.014159.
TEST_F(ParticlesTest, SteeringTurnsFivePercentAndWraps) {
    struct Case {
        const char* name;
        double vx, vy, dx, dy, idle;
        double heading, error;  // heading before the turn and the wrapped error
    };
    const double c3 = Cos(3.0), s3 = Sin(3.0);
    // atan2 of the vectors used below: about +3.0 and -3.0
    const double up = Atan2(s3, c3), down = Atan2(-s3, c3);
    const double h1 = Atan2(1.0, 0.5);
    const Case cases[] = {
        // heading about 3.0 and bearing about -3.0: the error of about -6 wraps to +0.28.
        {"wrap", 1.5 * c3, 1.5 * s3, 10 * c3, -10 * s3, 3.0, up, (down - up) + 6.28318},
        // the mirror: bearing about 3.0 from heading about -3.0 wraps the other way.
        {"wrap back", 1.5 * c3, -1.5 * s3, 10 * c3, 10 * s3, 3.0, down, (up - down) - 6.28318},
        // frozen: speed 2.0 and the idle angle as heading; target straight right.
        {"frozen", 0, 0, 50, 0, 3.0, 3.0, 0.0 - 3.0},
        // standing on its target: the idle angle is the bearing.
        {"on target", 0.5, 1.0, 0, 0, 1.0, h1, 1.0 - h1},
        {"both undefined", 0, 0, 0, 0, -2.5, -2.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        idleAngle = c.idle;
        double speed = std::sqrt(c.vx * c.vx + c.vy * c.vy);
        // A particle at rest sets off at 2.0 along the idle angle; the frozen case then heads for
        // 3.0 - 0.15 = 2.85.
        if (speed == 0) speed = 2.0;
        const Particle p = SteerOnce(c.vx, c.vy, c.dx, c.dy);
        const double heading = c.heading + 0.05 * c.error;
        EXPECT_EQ(p.vx, speed * Cos(heading));
        EXPECT_EQ(p.vy, speed * Sin(heading));
        EXPECT_EQ(p.x, 100 + p.vx);
        EXPECT_EQ(p.y, 100 + p.vy);
    }
    // The wrapped turn leaves the particle heading just past 3.0, not back towards 2.7.
    idleAngle = 3.0;
    const Particle p = SteerOnce(cases[0].vx, cases[0].vy, cases[0].dx, cases[0].dy);
    // The angle has been through Cos, Sin and Atan2, which may leave a rounding error, hence the
    // tolerance.
    EXPECT_NEAR(Atan2(p.vy, p.vx), 3.0 + 0.05 * (-6.0 + 6.28318), 1e-9);
}

// The box is 5 <= x < W - 5 and 3 <= y < H - 3. A particle that leaves it is put back at 5, W - 6,
// 3 or H - 4. The velocity across the border is reversed and scaled by 0.95, and the other
// component gets one random jitter.
TEST_F(ParticlesTest, BouncesClampPositionAndDrawOncePerBorder) {
    constexpr int32_t W = 100, H = 80;
    struct Case {
        const char* name;
        double x, y, vx, vy;
        int draws;
        double endX, endY;
    };
    // The low borders bounce strictly below the limit, the far ones at the limit itself: 6 - 1 = 5
    // passes, 94 + 1 = 95 bounces.
    const Case cases[] = {
        {"lands on 5.0", 6, 40, -1, 0, 0, 5.0, 40},
        {"left", 6, 40, -2, 0.5, 1, 5, 40.5},
        {"right edge itself", 94, 40, 1, 0, 1, W - 6, 40},
        {"just inside right", 94, 40, 0.99, 0, 0, 94 + 0.99, 40},
        {"top", 50, 4, 0, -2, 1, 50, 3},
        {"bottom edge itself", 50, 76, 0.25, 1, 1, 50.25, H - 4},
        {"left and top", 6, 4, -2, -2, 2, 5, 3},
        {"right and bottom", 94, 76, 3, 3, 2, W - 6, H - 4},
        {"none", 50, 40, 1, 1, 0, 51, 41},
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
        const uint32_t seed = sim::RandomState();
        // The jitters the bounces should add, in border order.
        sim::srand(seed);
        const double j1 = sim::RandomSpread() * 0.5 * 0.0002;
        const double j2 = sim::RandomSpread() * 0.5 * 0.0002;
        // Peeking at the jitters used the draws, so the generator goes back for the real move.
        sim::srand(seed);
        MoveParticles(lockInfo);
        const Particle& p = particles[0];
        EXPECT_EQ(DrawsSince(seed), c.draws);
        EXPECT_EQ(p.x, c.endX);
        // The move uses the velocity from before the bounce: the left case ends at 40 + 0.5, and
        // its jitter counts only from the next frame.
        EXPECT_EQ(p.y, c.endY);
        EXPECT_EQ(p.prevX, c.x);
        EXPECT_EQ(p.prevY, c.y);
        if (std::string(c.name) == "left") {
            EXPECT_EQ(p.vx, 2 * 0.95);
            EXPECT_EQ(p.vy, 0.5 + j1);
        }
        if (std::string(c.name) == "left and top") {
            EXPECT_EQ(p.vx, 2 * 0.95 + j2);  // the left bounce draws first
            // The left bounce has already jittered vy when the top bounce reverses it, so j1 is
            // scaled by 0.95 too, while j2 is added to the finished vx.
            EXPECT_EQ(p.vy, std::fabs(-2 + j1) * 0.95);
        }
        if (std::string(c.name) == "right and bottom") {
            EXPECT_EQ(p.vx, -3 * 0.95 + j2);
            // fabs fixes the sign after the jitter, so the particle is sent inwards whatever j1
            // was.
            EXPECT_EQ(p.vy, -std::fabs(3 + j1) * 0.95);
        }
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
    // Halving makes the edge pixels easy to tell from the centre: colour 180 has neighbours of 90.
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
    // Gravity enters the velocity before the move, so the first frame already shifts y by 0.1;
    // pixel row 20 is still the one drawn.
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
        // With the button down AssignTargets would change the target and flags of a particle it
        // visited, so equal bytes show that it visited none.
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
    // The clamp covers any distance in a single frame: 600 becomes 64 - 6 = 58 and 400 becomes 48
    // - 4 = 44.
    EXPECT_EQ(particles[0].x, 58);
    EXPECT_EQ(particles[0].y, 44);
    for (uint8_t v : buf.Pixels()) ASSERT_EQ(v, 0);
    MoveParticles(lockInfo);
    EXPECT_EQ(buf.at(58, 44), 200);
}

}  // namespace
