// events_test.cpp -- kick, freeze, explosion, comet, emitter, scatter and gravity flags
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "sim/stages/events.h"
#include "tests/sim/stage_fixture.h"

namespace {

class EventsTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        simWidth = 640;
        simHeight = 480;
        // Recognisable records: positions and velocities no event would produce.
        for (int32_t j = 0; j < MAX_PARTICLES; ++j) {
            particles[j].x = -1000 - j;
            particles[j].y = -2000 - j;
            particles[j].vx = 0.25 * (j % 7);
            particles[j].vy = -0.5;
            particles[j].color = 128 + j % 128;
        }
    }
    static std::vector<uint8_t> Snapshot() {
        const auto* b = reinterpret_cast<const uint8_t*>(particles);
        return {b, b + sizeof particles};
    }
};

TEST_F(EventsTest, NoLiveParticlesStillDrawsAndClears) {
    struct Case {
        const char* name;
        int32_t* flag;
        int32_t ex, ey;
        int64_t draws;
        int32_t flagAfter;  // the emitter stays pending until there is a particle
    };
    const Case cases[] = {
        {"kick", &kickRequested, 0, 0, 0, 0},
        {"freeze", &freezeRequested, 0, 0, 0, 0},
        {"explosion at a point", &explodeRequested, 100, 100, 1, 0},
        {"explosion anywhere", &explodeRequested, 0, 100, 3, 0},
        {"comet", &cometRequested, 0, 0, 4, 0},
        {"emitter", &emitterRequested, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        particleCount = 0;
        *c.flag = 1;
        explodeX = c.ex;
        explodeY = c.ey;
        const std::vector<uint8_t> before = Snapshot();
        const uint32_t seed = sim::RandomState();
        ApplyParticleEvents();
        EXPECT_EQ(DrawsSince(seed), c.draws);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(*c.flag, c.flagAfter);
        // An explosion forgets its point; the other rows never set one.
        EXPECT_EQ(explodeX, 0);
        EXPECT_EQ(explodeY, 0);
        *c.flag = 0;
    }
}

// The generator starts at seed 1 in the explosion and comet tests: its first draws are 41,
// 18467, 6334, 26500 and 19169 (state = state * 214013 + 2531011, bits 16..30), spreads
// (draw % 10000 - 5000) of -4959, 3467, 1334, 1500 and 4169. The values below are worked
// out from those by hand, the sines and cosines on a calculator: near, since the
// program's own may differ from the calculator's in the last bits.
constexpr uint32_t WORKED_SEED = 1;

// The explosion's first draw gives the base speed |-4959 * 8 * 0.0002| + 4 = 11.9344; a
// point to burst from is clamped into the inner box, none (a zero coordinate) takes the
// next two draws: x = 18467 % 630 + 5 = 202, y = 6334 % 474 + 3 = 175. Each particle then
// takes two draws, its speed and angle.
TEST_F(EventsTest, ExplosionCentre) {
    struct Case {
        int32_t ex, ey;
        int64_t draws;
        int32_t cx, cy;
    };
    const Case cases[] = {
        {2, 479, 41, 5, 476},     {0, 200, 43, 202, 175}, {300, 0, 43, 202, 175},
        {320, 240, 41, 320, 240}, {5000, -7, 41, 634, 3}, {-3, 1000, 41, 5, 476},
        {634, 476, 41, 634, 476},
    };
    std::vector<double> firstVx;  // the speeds of a burst from a given point do not depend on it
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ex << "," << c.ey);
        particleCount = 20;
        explodeX = c.ex;
        explodeY = c.ey;
        explodeRequested = 1;
        sim::srand(WORKED_SEED);
        ApplyParticleEvents();
        EXPECT_EQ(DrawsSince(WORKED_SEED), c.draws);
        EXPECT_EQ(explodeX, 0);
        EXPECT_EQ(explodeY, 0);
        std::vector<double> vx;
        for (int j = 0; j < 20; ++j) {
            EXPECT_EQ(particles[j].x, c.cx);
            EXPECT_EQ(particles[j].y, c.cy);
            EXPECT_LE(std::hypot(particles[j].vx, particles[j].vy), 11.9344 + 1e-12);
            vx.push_back(particles[j].vx);
        }
        if (c.draws == 41) {
            if (firstVx.empty()) firstVx = vx;
            EXPECT_EQ(vx, firstVx);
        }
        EXPECT_EQ(particles[20].x, -1020);
    }
}

// Particle 0: speed |3467 * 11.9344 * 0.0002| = 8.27531296 at angle 1334 * 3.14159 *
// 0.0002 = 0.838176212; particle 1: speed 1500 * 11.9344 * 0.0002 = 3.58032 at angle
// 4169 * 3.14159 * 0.0002 = 2.619457742. vx = cos(angle) * speed, vy = sin(angle) * speed.
TEST_F(EventsTest, ExplosionSpeedsAndAnglesComeFromTheDraws) {
    particleCount = 2;
    explodeX = 100;
    explodeY = 100;
    explodeRequested = 1;
    sim::srand(WORKED_SEED);
    ApplyParticleEvents();
    EXPECT_EQ(DrawsSince(WORKED_SEED), 5);
    EXPECT_NEAR(particles[0].vx, 5.534693044785266, 1e-12);
    EXPECT_NEAR(particles[0].vy, 6.152070991621405, 1e-12);
    EXPECT_NEAR(particles[1].vx, -3.103265301349609, 1e-12);
    EXPECT_NEAR(particles[1].vy, 1.7856191564383257, 1e-12);
    EXPECT_EQ(particles[2].x, -1002);
}

// The comet's draws: speed |-4959 * 6 * 0.0002| = 5.9508, the point (202, 175) as above,
// and the angle 1500 * 3.14159 * 0.0002 = 0.942477; every particle takes the one velocity.
TEST_F(EventsTest, CometLaunchesTheSwarmAsOneBody) {
    particleCount = 50;
    cometRequested = 1;
    sim::srand(WORKED_SEED);
    ApplyParticleEvents();
    EXPECT_EQ(DrawsSince(WORKED_SEED), 4);
    EXPECT_EQ(cometRequested, 0);
    for (int j = 0; j < 50; ++j) {
        EXPECT_EQ(particles[j].x, 202);
        EXPECT_EQ(particles[j].y, 175);
        EXPECT_NEAR(particles[j].vx, 3.4977963118928135, 1e-12);
        EXPECT_NEAR(particles[j].vy, 4.8142955456129854, 1e-12);
        EXPECT_EQ(particles[j].vx, particles[0].vx);
        EXPECT_EQ(particles[j].vy, particles[0].vy);
    }
    EXPECT_EQ(particles[50].x, -1050);
}

TEST_F(EventsTest, KickAgainstGravityAndFreeze) {
    struct Case {
        double gx, gy, dvx, dvy;
    };
    const Case cases[] = {{-0.1, 0, 4, 0}, {0.1, 0, -4, 0}, {0, 0.1, 0, -4}, {0, -0.1, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gx << "," << c.gy);
        SetUp();
        particleCount = 30;
        gravityX = c.gx;
        gravityY = c.gy;
        kickRequested = 1;
        ApplyParticleEvents();
        EXPECT_EQ(kickRequested, 0);
        for (int j = 0; j < 31; ++j) {
            const double live = j < 30 ? 1 : 0;
            EXPECT_EQ(particles[j].vx, 0.25 * (j % 7) + live * c.dvx) << j;
            EXPECT_EQ(particles[j].vy, -0.5 + live * c.dvy) << j;
        }
    }
    freezeRequested = 1;
    ApplyParticleEvents();
    EXPECT_EQ(freezeRequested, 0);
    for (int j = 0; j < 30; ++j) EXPECT_EQ(particles[j].vx, 0);
    EXPECT_EQ(particles[30].vy, -0.5);
}

// All requests of one frame run in the order kick, freeze, explosion, comet, emitter,
// each on what the ones before it left.
TEST_F(EventsTest, RequestsOfOneFrameRunInOrder) {
    particleCount = 10;
    explodeX = 100;
    explodeY = 100;
    freezeRequested = explodeRequested = 1;
    ApplyParticleEvents();
    int moving = 0;
    for (int j = 0; j < 10; ++j) moving += particles[j].vx != 0 || particles[j].vy != 0;
    EXPECT_GE(moving, 9);  // the freeze came first: the explosion's speeds stand

    kickRequested = freezeRequested = explodeRequested = cometRequested = emitterRequested = 1;
    gravityY = 0.1;
    ApplyParticleEvents();
    EXPECT_EQ(
        kickRequested + freezeRequested + explodeRequested + cometRequested + emitterRequested, 0);
    // The comet came last of the four: one body; the emitter then took record 9 back.
    for (int j = 1; j < 9; ++j) {
        EXPECT_EQ(particles[j].x, particles[0].x);
        EXPECT_EQ(particles[j].vx, particles[0].vx);
    }
    EXPECT_EQ(particles[9].x, 320);
    EXPECT_EQ(particles[9].y, 240);
    EXPECT_EQ(particles[9].vx, 0);
    EXPECT_EQ(emitterRemaining, 9);
}

TEST_F(EventsTest, EmitterReleasesBatchesFromTheTop) {
    struct Case {
        int32_t count, batch, frames;
    };
    const Case cases[] = {{300, 3, 100}, {250, 2, 125}, {150, 1, 150}, {10000, 100, 100},
                          {50, 1, 50},   {199, 1, 199}, {201, 2, 101}, {1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        SetUp();
        particleCount = c.count;
        emitterRequested = 1;
        for (int frame = 1; frame <= c.frames; ++frame) {
            const uint32_t seed = sim::RandomState();
            ApplyParticleEvents();
            ASSERT_EQ(DrawsSince(seed), 0);
            ASSERT_EQ(emitterRequested, 0);
            const int32_t expectRemaining = std::max(c.count - frame * c.batch, 0);
            ASSERT_EQ(emitterRemaining, expectRemaining) << frame;
            const int32_t low = expectRemaining, high = c.count - (frame - 1) * c.batch;
            for (int32_t k = low; k < high; ++k) {
                ASSERT_EQ(particles[k].x, 320) << k;
                ASSERT_EQ(particles[k].y, 240) << k;
                ASSERT_EQ(particles[k].vx, 0) << k;
                ASSERT_EQ(particles[k].vy, 0) << k;
            }
            if (low > 0) {
                ASSERT_EQ(particles[low - 1].x, -1000 - (low - 1)) << frame;
            }
        }
        ApplyParticleEvents();
        EXPECT_EQ(emitterRemaining, 0);
    }
}

TEST_F(EventsTest, EmitterRestartsWaitsAndOutlivesACountChange) {
    particleCount = 300;
    emitterRequested = 1;
    for (int i = 0; i < 50; ++i) ApplyParticleEvents();
    EXPECT_EQ(emitterRemaining, 150);
    emitterRequested = 1;  // pressed again halfway
    ApplyParticleEvents();
    EXPECT_EQ(emitterRemaining, 297);

    // The count drops while it runs: it goes on with the records it started with.
    particleCount = 100;
    particles[296].x = -1;
    ApplyParticleEvents();
    EXPECT_EQ(emitterRemaining, 296);
    EXPECT_EQ(particles[296].x, 320);

    // A request made with no particles waits for the first frame that has some.
    SetUp();
    emitterRemaining = 0;
    particleCount = 0;
    emitterRequested = 1;
    ApplyParticleEvents();
    ApplyParticleEvents();
    EXPECT_EQ(emitterRequested, 1);
    particleCount = 300;
    ApplyParticleEvents();
    EXPECT_EQ(emitterRequested, 0);
    EXPECT_EQ(emitterRemaining, 297);
}

// From seed 12345 the first three draws are 7584, 19164 and 25795: particle 0 stands on
// x = 7584 % (width - 10) + 5, y = 19164 % (height - 6) + 3 with colour 25795 % 128 + 128 =
// 195, worked out by hand for each size of the table.
TEST_F(EventsTest, ScatterPlacesEveryRecord) {
    struct Case {
        int32_t width, height;
        int32_t firstX, firstY;
    };
    const Case cases[] = {{320, 240, 149, 213},  {640, 480, 29, 207},   {800, 600, 479, 159},
                          {1024, 768, 491, 117}, {1152, 864, 737, 291}, {1280, 1024, 1239, 843},
                          {1600, 1200, 1229, 63}};
    static_assert(std::size(cases) == RESOLUTION_COUNT);
    for (int32_t i = 0; i < RESOLUTION_COUNT; ++i) {
        const Case& c = cases[i];
        const Resolution& r = resolutionTable[i];
        SCOPED_TRACE(r.width);
        ASSERT_EQ(r.width, c.width);
        ASSERT_EQ(r.height, c.height);
        simWidth = r.width;
        simHeight = r.height;
        sim::srand(12345);
        particles[77].targetX = 9;
        particles[77].flags = 3;
        ScatterParticles();
        EXPECT_EQ(DrawsSince(12345, 4 * MAX_PARTICLES), 3 * MAX_PARTICLES);
        EXPECT_EQ(particles[0].x, c.firstX);
        EXPECT_EQ(particles[0].y, c.firstY);
        EXPECT_EQ(particles[0].color, 195);
        EXPECT_EQ(particles[77].targetX, 9);
        EXPECT_EQ(particles[77].flags, 3);
        for (const Particle& p : particles) {
            ASSERT_GE(p.x, 5);
            ASSERT_LE(p.x, r.width - 6);
            ASSERT_GE(p.y, 3);
            ASSERT_LE(p.y, r.height - 4);
            ASSERT_EQ(p.x, std::floor(p.x));
            ASSERT_EQ(p.prevX, p.x);
            ASSERT_EQ(p.prevY, p.y);
            ASSERT_EQ(p.vx, 0);
            ASSERT_EQ(p.vy, 0);
            ASSERT_GE(p.color, 128);
            ASSERT_LE(p.color, 255);
        }
    }
    // Another seed, another scatter.
    sim::srand(1);
    ScatterParticles();
    const std::vector<uint8_t> one = Snapshot();
    sim::srand(2);
    ScatterParticles();
    EXPECT_NE(Snapshot(), one);
}

TEST_F(EventsTest, GravityFlagsChangeBitZeroOfEveryRecord) {
    particleCount = 3;
    for (int32_t j = 0; j < MAX_PARTICLES; ++j) particles[j].flags = j % 4;
    SetGravityFlags(true);
    for (int32_t j = 0; j < MAX_PARTICLES; ++j) ASSERT_EQ(particles[j].flags, (j % 4) | 1) << j;
    SetGravityFlags(false);
    for (int32_t j = 0; j < MAX_PARTICLES; ++j) ASSERT_EQ(particles[j].flags, (j % 4) & 2) << j;
}

// The events on a picture too small for the inner box keep their draws and stay in range.
TEST_F(EventsTest, TinyAreaHasDefinedPoints) {
    simWidth = 8;
    simHeight = 4;
    particleCount = 2;
    cometRequested = explodeRequested = 1;
    explodeX = 100;
    explodeY = 100;
    const uint32_t seed = sim::RandomState();
    ApplyParticleEvents();
    EXPECT_EQ(DrawsSince(seed), 1 + 2 * 2 + 4);
    EXPECT_EQ(particles[0].x, 5);
    EXPECT_EQ(particles[0].y, 3);
}

}  // namespace
