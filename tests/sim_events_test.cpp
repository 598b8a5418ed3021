// sim_events_test.cpp -- kick, freeze, explosion, comet, emitter, scatter and gravity flags
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sim/events.h"
#include "stage_fixture.h"
#include "support/trig.h"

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
    };
    const Case cases[] = {
        {"kick", &kickRequested, 0, 0, 0},
        {"freeze", &freezeRequested, 0, 0, 0},
        {"explosion at a point", &explodeRequested, 100, 100, 1},
        {"explosion anywhere", &explodeRequested, 0, 100, 3},
        {"comet", &cometRequested, 0, 0, 4},
        {"emitter", &emitterRequested, 0, 0, 0},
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
        if (c.flag == &emitterRequested) {
            EXPECT_EQ(emitterRequested, 1);  // stays pending until there is a particle
            emitterRequested = 0;
        } else {
            EXPECT_EQ(*c.flag, 0);
        }
        if (c.flag == &explodeRequested) {
            EXPECT_EQ(explodeX, 0);
            EXPECT_EQ(explodeY, 0);
        }
    }
}

TEST_F(EventsTest, ExplosionCentre) {
    struct Case {
        int32_t ex, ey;
        bool random;
        int32_t cx, cy;  // when not random
    };
    const Case cases[] = {
        {2, 479, false, 5, 476},   {0, 200, true, 0, 0},     {300, 0, true, 0, 0},
        {320, 240, false, 320, 240}, {5000, -7, false, 634, 3}, {-3, 1000, false, 5, 476},
        {634, 476, false, 634, 476},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ex << "," << c.ey);
        particleCount = 20;
        explodeX = c.ex;
        explodeY = c.ey;
        explodeRequested = 1;
        const uint32_t seed = sim::RandomState();
        // The draws the explosion should make, in order.
        const double base = std::fabs(sim::RandomSpread() * 8 * 0.0002) + 4;
        int32_t cx = c.cx, cy = c.cy;
        if (c.random) {
            cx = sim::rand() % 630 + 5;
            cy = sim::rand() % 474 + 3;
        }
        std::vector<double> vx, vy;
        for (int j = 0; j < 20; ++j) {
            const double speed = std::fabs(sim::RandomSpread() * base * 0.0002);
            const double angle = sim::RandomSpread() * 3.14159 * 0.0002;
            vx.push_back(Cos(angle) * speed);
            vy.push_back(Sin(angle) * speed);
            ASSERT_LE(speed, base);
        }
        const uint32_t after = sim::RandomState();
        sim::srand(seed);
        ApplyParticleEvents();
        EXPECT_EQ(sim::RandomState(), after);
        EXPECT_EQ(explodeX, 0);
        EXPECT_EQ(explodeY, 0);
        for (int j = 0; j < 20; ++j) {
            EXPECT_EQ(particles[j].x, cx);
            EXPECT_EQ(particles[j].y, cy);
            EXPECT_EQ(particles[j].vx, vx[j]);
            EXPECT_EQ(particles[j].vy, vy[j]);
        }
        EXPECT_EQ(particles[20].x, -1020);
    }
}

TEST_F(EventsTest, CometLaunchesTheSwarmAsOneBody) {
    particleCount = 50;
    cometRequested = 1;
    const uint32_t seed = sim::RandomState();
    const double speed = std::fabs(sim::RandomSpread() * 6 * 0.0002);
    const int32_t cx = sim::rand() % 630 + 5;
    const int32_t cy = sim::rand() % 474 + 3;
    const double angle = sim::RandomSpread() * 3.14159 * 0.0002;
    sim::srand(seed);
    ApplyParticleEvents();
    EXPECT_EQ(DrawsSince(seed), 4);
    EXPECT_EQ(cometRequested, 0);
    for (int j = 0; j < 50; ++j) {
        EXPECT_EQ(particles[j].x, cx);
        EXPECT_EQ(particles[j].y, cy);
        EXPECT_EQ(particles[j].vx, Cos(angle) * speed);
        EXPECT_EQ(particles[j].vy, Sin(angle) * speed);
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
    EXPECT_EQ(kickRequested + freezeRequested + explodeRequested + cometRequested + emitterRequested, 0);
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

TEST_F(EventsTest, ScatterPlacesEveryRecord) {
    for (const Resolution& r : resolutionTable) {
        SCOPED_TRACE(r.width);
        simWidth = r.width;
        simHeight = r.height;
        const uint32_t seed = sim::RandomState();
        const int32_t firstX = sim::rand() % (r.width - 10) + 5;
        const int32_t firstY = sim::rand() % (r.height - 6) + 3;
        const int32_t firstColor = sim::rand() % 128 + 128;
        sim::srand(seed);
        particles[77].targetX = 9;
        particles[77].flags = 3;
        ScatterParticles();
        EXPECT_EQ(DrawsSince(seed), 3 * MAX_PARTICLES);
        EXPECT_EQ(particles[0].x, firstX);
        EXPECT_EQ(particles[0].y, firstY);
        EXPECT_EQ(particles[0].color, firstColor);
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
