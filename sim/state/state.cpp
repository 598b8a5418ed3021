// state.cpp -- definitions and start-of-run values of the program state
#include "sim/state/state.h"

#include <cstring>

// Holds the state the stages share, with the scalar start values written twice: in the
// initialisers here and again in ResetProgramState. A changed default has to go in both, or a
// reset run starts differently from a fresh one. Arrays and lockInfo need no initialiser because
// static storage starts zeroed, which the reset reproduces by clearing them.
int32_t particleCount = 300;
int32_t colorScheme = 0;
int32_t resolutionIndex = 1;
int32_t fullScreen = 0;
int32_t gravityOn = 1;
int32_t followLeader = 1;
int32_t multipleLeaders = 1;
int32_t perlinFire = 0;
int32_t randomEvents = 1;

int32_t modeChangePending = 0;
int32_t kickRequested = 0;
int32_t freezeRequested = 0;
int32_t explodeRequested = 0;
int32_t cometRequested = 0;
int32_t emitterRequested = 0;

int32_t leftButtonDown = 0;
int32_t mouseX = 0, mouseY = 0;
int32_t explodeX = 0, explodeY = 0;
int32_t minimized = 0;
int32_t appActive = 0;

// While the size is zero, TrailLineOf's box is empty (x >= 5 and x < -5), so no trail is drawn.
int32_t simWidth = 0, simHeight = 0;
int32_t startTime = 0;
int32_t currentTime = 0;
int32_t lastTime = 0;
int32_t frameCount = 0;
double gravityX = 0.0, gravityY = 0.0;
double idleAngle = 3.0;
double noiseTime = 0.0;
int32_t emitterRemaining = 0;

int32_t burnTicks = 0, kindleTicks = 0, particleTicks = 0, blitTicks = 0;

// Row order matters: resolutionIndex selects by position, so its default of 1 means 640 x 480.
const Resolution resolutionTable[RESOLUTION_COUNT] = {
    {"320 x 240 (too fast)", 320, 240},           {"640 x 480 (yummy)", 640, 480},
    {"800 x 600 (getting there)", 800, 600},      {"1024 x 768 (CPU for dinner)", 1024, 768},
    {"1152 x 864 (my desktop res)", 1152, 864},   {"1280 x 1024 (whoah there)", 1280, 1024},
    {"1600 x 1200 (go for it all!)", 1600, 1200},
};

Particle particles[MAX_PARTICLES];
uint8_t paletteTable[256][4];
uint8_t edgeShade[256];
uint8_t burnActive[BURN_GROUPS];

LockedBuffer lockInfo;

// Leaves sim::randomState, calendarClock and startupSeed alone, so repeating a run exactly also
// needs sim::srand with the same seed.
void ResetProgramState() {
    particleCount = 300;
    colorScheme = 0;
    resolutionIndex = 1;
    fullScreen = 0;
    gravityOn = 1;
    followLeader = 1;
    multipleLeaders = 1;
    perlinFire = 0;
    randomEvents = 1;
    modeChangePending = kickRequested = freezeRequested = 0;
    explodeRequested = cometRequested = emitterRequested = 0;
    leftButtonDown = mouseX = mouseY = explodeX = explodeY = 0;
    minimized = appActive = 0;
    simWidth = simHeight = 0;
    startTime = currentTime = lastTime = frameCount = 0;
    gravityX = gravityY = 0.0;
    idleAngle = 3.0;
    noiseTime = 0.0;
    emitterRemaining = 0;
    burnTicks = kindleTicks = particleTicks = blitTicks = 0;
    std::memset(particles, 0, sizeof particles);
    std::memset(paletteTable, 0, sizeof paletteTable);
    std::memset(edgeShade, 0, sizeof edgeShade);
    std::memset(burnActive, 0, sizeof burnActive);
    // Forgets the bits pointer without unlocking anything, so call this only between Lock and
    // Unlock pairs.
    lockInfo = LockedBuffer{};
}
