// frame_step.cpp -- one frame of the whole program, stage by stage in a fixed order
#include "sim/frame/frame_step.h"

#include <cstdio>

#include "display/display_surface.h"
#include "platform/platform.h"
#include "sim/stages/burn.h"
#include "sim/state/clock.h"
#include "sim/stages/events.h"
#include "sim/stages/kindle.h"
#include "sim/stages/particles.h"
#include "sim/state/random.h"
#include "sim/state/state.h"
#include "sim/state/window_handles.h"
#include "support/palette.h"
#include "support/stopwatch.h"

namespace {

constexpr int32_t GRAVITY_PERIOD = 40;       // seconds in each gravity direction
constexpr double GRAVITY_STRENGTH = 0.1;     // size of the one non-zero component
constexpr int32_t EVENT_ODDS = 20;           // one chance in this many per new second
constexpr int32_t TICKS_PER_SECOND = 10000;  // stopwatch unit: 0.1 ms
constexpr int32_t REPORT_INTERVAL = 10;      // drawn frames between statistics lines
// The averages are printed with the single-precision hundredth, widened to double, so the
// sixth decimal shows the float's shortfall (0.0099999998).
constexpr float REPORT_FACTOR = 0.01f;

// The low 32 bits as a signed value: the counters and the clock wrap instead of overflowing.
int32_t Wrapped(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace

void AddTicks(int32_t& total, int64_t elapsed) {
    total = Wrapped(static_cast<int64_t>(total) + Wrapped(elapsed));
}

void PrepareFirstFrame() {
    BuildPalette(colorScheme);
    BuildEdgeShades();
    sim::srand(startupSeed());
    ScatterParticles();
    const int32_t now = static_cast<int32_t>(calendarClock());
    currentTime = lastTime = startTime = now;
}

void ApplyModeChange() {
    if (!modeChangePending) return;
    ShowWindow(controlDialog, fullScreen ? SW_HIDE : SW_SHOWNORMAL);
    screen.SetMode(simWidth, simHeight, 8, fullScreen);
    screen.FitWindow(simWidth, simHeight);
    screen.SetPalette(nullptr);
    screen.RealizePalette();
    modeChangePending = 0;
}

void UpdateClock() {
    lastTime = currentTime;
    currentTime = Wrapped(calendarClock());
}

void UpdateGravity() {
    const int32_t phase =
        (Wrapped(static_cast<int64_t>(currentTime) - startTime) / GRAVITY_PERIOD) % 4;
    switch (phase) {
    case 0:
        gravityX = 0.0;
        gravityY = GRAVITY_STRENGTH;
        break;
    case 1:
        gravityX = -GRAVITY_STRENGTH;
        gravityY = 0.0;
        break;
    case 2:
        gravityX = 0.0;
        gravityY = -GRAVITY_STRENGTH;
        break;
    case 3:
        gravityX = GRAVITY_STRENGTH;
        gravityY = 0.0;
        break;
    default: break;  // the clock stands behind start-up: keep the last direction
    }
}

void FireRandomEvent() {
    if (!(lastTime < currentTime)) return;
    if (!randomEvents) return;
    if (sim::rand() % EVENT_ODDS != 0) return;
    switch (sim::rand() % 5) {
    case 0: kickRequested = 1; break;
    case 1: freezeRequested = 1; break;
    case 2: explodeRequested = 1; break;
    case 3: cometRequested = 1; break;
    default: emitterRequested = 1; break;
    }
}

int32_t FormatStatistics(char* out, size_t size) {
    const double factor = static_cast<double>(REPORT_FACTOR);
    return std::snprintf(
        out, size,
        "Average burn in %f ms, fire kindle in %f ms, particles in %f ms, blit in %f ms.\n",
        burnTicks * factor, kindleTicks * factor, particleTicks * factor, blitTicks * factor);
}

void ReportStatistics() {
    // Four figures of at most 11 digits before the point: far below this size.
    char line[256];
    FormatStatistics(line, sizeof line);
    OutputDebugStringA(line);
    burnTicks = kindleTicks = particleTicks = blitTicks = 0;
}

namespace {

// The stages draw simWidth x simHeight pixels. A buffer left from an earlier mode can be
// smaller only after a mode change the display refused outright (a size it never takes);
// such a frame is treated as one that could not be locked.
bool BufferHoldsTheFrame(const LockedBuffer& buffer) {
    return buffer.bits != nullptr && buffer.width >= simWidth && buffer.height >= simHeight;
}

// A drawn frame, between Lock and Unlock: particles, report, kindling, burning.
void DrawFrame() {
    frameTimer.Start();
    MoveParticles(lockInfo);
    AddTicks(particleTicks, frameTimer.Elapsed(TICKS_PER_SECOND));

    if (frameCount % REPORT_INTERVAL == 0 && frameCount > 0) ReportStatistics();

    frameTimer.Start();
    KindleFire();
    AddTicks(kindleTicks, frameTimer.Elapsed(TICKS_PER_SECOND));

    frameTimer.Start();
    frameCount = Wrapped(static_cast<int64_t>(frameCount) + 1);
    BurnFire();
    AddTicks(burnTicks, frameTimer.Elapsed(TICKS_PER_SECOND));
}

}  // namespace

void FrameStep() {
    ApplyModeChange();
    UpdateClock();
    UpdateGravity();
    FireRandomEvent();
    ApplyParticleEvents();
    AssignTargets();
    AdvanceIdleAngle();

    if (screen.Lock(&lockInfo)) {
        if (BufferHoldsTheFrame(lockInfo)) DrawFrame();
        screen.Unlock();
    }

    frameTimer.Start();
    screen.Present(1);
    AddTicks(blitTicks, frameTimer.Elapsed(TICKS_PER_SECOND));
}
