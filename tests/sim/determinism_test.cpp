// determinism_test.cpp -- whole frames of every stage: same seed, same bytes
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sim/stages/burn.h"
#include "sim/stages/events.h"
#include "sim/stages/kindle.h"
#include "sim/stages/particles.h"
#include "tests/sim/stage_fixture.h"
#include "support/palette.h"

namespace {

// Everything a run leaves: the picture, the particle records, the generator, the clocks.
struct RunResult {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> records;
    uint32_t randomState;
    double noiseTime, idleAngle;
    bool operator==(const RunResult&) const = default;
};

// Runs the stages of `frames` frames in the frame step's order on a 320 x 240 buffer,
// with scripted input: explosions, comets, an emitter, freezes, kicks, the mouse, the
// switches and the four gravity directions.
RunResult RunFrames(uint32_t seed, int frames) {
    ResetProgramState();
    TestBuffer buf(320, 240);
    buf.Install();
    BuildEdgeShades();
    sim::srand(seed);
    ScatterParticles();
    particleCount = 500;
    const double gravity[4][2] = {{0, 0.1}, {-0.1, 0}, {0, -0.1}, {0.1, 0}};
    for (int f = 0; f < frames; ++f) {
        gravityX = gravity[(f / 40) % 4][0];
        gravityY = gravity[(f / 40) % 4][1];
        if (f % 37 == 5) {
            explodeRequested = 1;
            explodeX = f % 2 ? 100 + f : 0;
            explodeY = 120;
        }
        if (f % 53 == 20) cometRequested = 1;
        if (f == 30) emitterRequested = 1;
        if (f % 61 == 40) freezeRequested = 1;
        if (f % 47 == 45) kickRequested = 1;
        leftButtonDown = (f / 25) % 2;
        mouseX = 40 + f % 200;
        mouseY = 200 - f % 150;
        multipleLeaders = (f / 70) % 2 == 0;
        followLeader = f < 150 || f > 180;
        perlinFire = (f / 60) % 2;
        if (f == 100) particleCount = 2000;
        ApplyParticleEvents();
        AssignTargets();
        AdvanceIdleAngle();
        MoveParticles(lockInfo);
        KindleFire();
        BurnFire();
    }
    RunResult out;
    out.pixels = buf.Pixels();
    out.pixels.push_back(buf.GuardsIntact() ? 1 : 0);
    const auto* b = reinterpret_cast<const uint8_t*>(particles);
    out.records.assign(b, b + sizeof particles);
    out.randomState = sim::RandomState();
    out.noiseTime = noiseTime;
    out.idleAngle = idleAngle;
    return out;
}

TEST(Determinism, SameSeedSameFramesDifferentSeedDifferentFrames) {
    const RunResult a = RunFrames(424242, 240);
    const RunResult b = RunFrames(424242, 240);
    ASSERT_TRUE(a == b);
    EXPECT_EQ(a.pixels.back(), 1);  // no stage wrote outside the picture
    // The fire is alive: a good part of the picture holds heat.
    int hot = 0;
    for (std::size_t i = 0; i + 1 < a.pixels.size(); ++i) hot += a.pixels[i] != 0;
    EXPECT_GT(hot, 320 * 240 / 10);

    const RunResult c = RunFrames(424243, 240);
    EXPECT_NE(a.pixels, c.pixels);
    EXPECT_NE(a.records, c.records);
    EXPECT_NE(a.randomState, c.randomState);
    ResetProgramState();
}

}  // namespace
