// state.h -- the program state: settings, requests, input, size and clock, particles, tables
//
// Every stage of the program meets here. The dialog and the window procedure only write
// settings, request flags and input state; the frame step and its stages read them, clear
// the requests they serve and keep the simulation's own state. Defaults live in state.cpp.
#pragma once

#include <cstdint>

// ---- Settings (written by the control dialog and the F12 key) ----
extern int32_t particleCount;    // live particles: records 0 .. particleCount-1 (0..10000)
extern int32_t colorScheme;      // index into colorSchemeNames (0..2)
extern int32_t resolutionIndex;  // row of resolutionTable (0..6)
extern int32_t fullScreen;       // switch: exclusive full-screen display instead of a window
extern int32_t gravityOn;        // switch: gravity pulls the particles
extern int32_t followLeader;     // switch: particles steer towards their leader
extern int32_t multipleLeaders;  // switch: every 64th record leads, else record 0 leads all
extern int32_t perlinFire;       // switch: kindle from the noise field instead of a random walk
extern int32_t randomEvents;     // switch: the frame step fires events at random

// ---- Request flags: producers set 1, the consuming stage clears to 0 ----
extern int32_t modeChangePending;  // re-apply the display mode before the next frame
extern int32_t kickRequested;      // throw the live particles against gravity
extern int32_t freezeRequested;    // stop every live particle
extern int32_t explodeRequested;   // burst the live particles out of one point
extern int32_t cometRequested;     // launch the swarm as one comet
extern int32_t emitterRequested;   // release the swarm from the centre in batches

// ---- Input state (written by the main window procedure) ----
extern int32_t leftButtonDown;      // the left button is held over the main window
extern int32_t mouseX, mouseY;      // last pointer position, in simulation pixels
extern int32_t explodeX, explodeY;  // centre of the next explosion; 0 in either means none
extern int32_t minimized;           // non-zero while the main window is minimized
extern int32_t appActive;           // non-zero while this application is the active one

// ---- Simulation size, clock and motion state ----
extern int32_t simWidth, simHeight;  // size of the display mode and of the fire buffer
extern int32_t startTime;            // calendar seconds at start-up: origin of the gravity cycle
extern int32_t currentTime;          // calendar seconds read at the start of this frame
extern int32_t lastTime;             // currentTime of the previous frame
extern int32_t frameCount;           // frames drawn so far (frames whose buffer could be locked)
extern double gravityX, gravityY;    // this frame's gravity, pixels per frame per frame
extern double idleAngle;             // slowly turning direction used where none is defined
extern double noiseTime;             // time coordinate of the noise-driven kindling
extern int32_t emitterRemaining;     // records the running emitter has still to release

// ---- Timing totals in 0.1 ms ticks (frame step only) ----
extern int32_t burnTicks, kindleTicks, particleTicks, blitTicks;

// ---- Constants ----
constexpr int32_t MAX_PARTICLES = 10000;
constexpr double noiseStep = 0.03;                   // noise spacing along x and advance per frame
constexpr const char* PROGRAM_TITLE = "Cinderwick";  // main window class name and caption
constexpr int32_t BURN_GROUPS = 2048;                // capacity of burnActive (4-pixel groups)

// Angles in radians: steering and the idle angle wrap past HALF_TURN by FULL_TURN, and the
// events spread their directions over HALF_TURN either way. Deliberately not pi in full.
constexpr double HALF_TURN = 3.14159;
constexpr double FULL_TURN = 6.28318;

constexpr int32_t PARTICLE_GRAVITY = 1;  // flags bit 0: gravity is added to the velocity
constexpr int32_t PARTICLE_FOLLOW = 2;   // flags bit 1: the particle steers to its target

// One particle record. Field order is part of the design (tools hash x, y, vx, vy).
struct Particle {
    double x, y;              // position in pixels (fractional)
    double vx, vy;            // velocity in pixels per frame
    double prevX, prevY;      // position at the start of the last move: the trail's start
    double targetX, targetY;  // point steered to while PARTICLE_FOLLOW is set
    int32_t flags;            // PARTICLE_GRAVITY | PARTICLE_FOLLOW, nothing else
    int32_t color;            // heat value 128..255, fixed at start-up
};

// Description of the locked 8-bit frame buffer; valid from Lock to the matching Unlock.
struct LockedBuffer {
    int32_t bytesPerPixel;  // 1 in every mode the program sets
    int32_t width;          // pixels per row
    int32_t height;         // rows
    int32_t pitch;          // bytes from one row to the next (>= width)
    uint8_t* bits;          // top-left pixel
};

// One selectable display size; the label is shown in the dialog's resolution list.
struct Resolution {
    char label[100];
    int32_t width;
    int32_t height;
};

constexpr int32_t RESOLUTION_COUNT = 7;
extern const Resolution resolutionTable[RESOLUTION_COUNT];

// ---- Tables ----
extern Particle particles[MAX_PARTICLES];  // fixed array; particleCount selects the live front
extern uint8_t paletteTable[256][4];       // red, green, blue, unused; built by BuildPalette
extern uint8_t edgeShade[256];             // value drawn beside a trail pixel of each colour
extern uint8_t burnActive[BURN_GROUPS];  // per group: that group of the row last examined held heat

// The locked buffer of the current frame, filled by screen.Lock.
extern LockedBuffer lockInfo;

// Puts every global above back to its start-of-run value. The program itself never needs
// this (it runs once); tests and tools that run the program's stages repeatedly do.
void ResetProgramState();
