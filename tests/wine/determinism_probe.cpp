// determinism_probe.cpp -- runs the simulation stages for many frames from a fixed seed on
// a 640 x 480 buffer of its own and digests the result, to compare two builds bit for bit
//
//   determinism_probe [--frames N] [--particles N] [--no-libm]      prints the digests
//   determinism_probe [...] --dump FILE     also records every frame's state in FILE
//   determinism_probe [...] --compare FILE  replays and reports where FILE's run parts
//
// The frame follows the frame step without its display: a scripted calendar clock (one
// second every six frames, so gravity turns every 240 frames and random events fire),
// the random-event draw, the particle events, targets, motion with trails, kindling and
// burning. A fixed schedule of requests, pointer moves and switches reaches every stage.
// --no-libm keeps to the stages that call no C library mathematics: no steering, no
// explosion or comet, no random events (which could ask for them); those stages must
// agree to the bit between any two builds.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/stages/burn.h"
#include "sim/stages/events.h"
#include "sim/stages/kindle.h"
#include "sim/stages/particles.h"
#include "sim/state/random.h"
#include "sim/state/state.h"
#include "support/palette.h"
#include "tests/wine/sha256.h"

namespace {

constexpr int32_t WIDTH = 640;
constexpr int32_t HEIGHT = 480;
constexpr int32_t FRAMES_PER_SECOND = 6;
constexpr int32_t START_SECONDS = 1000000;
constexpr int32_t SNAPSHOT_EVERY = 50;  // frames between full snapshots in the dump

struct Options {
    int32_t frames = 2000;
    int32_t particles = MAX_PARTICLES;
    bool noLibm = false;
    const char* dumpPath = nullptr;
    const char* comparePath = nullptr;
};

// The run's frame buffer; lockInfo points into it for the whole run.
std::vector<uint8_t> frameBuffer;

// One frame's digest: cheap 64-bit hashes of the buffer and of the particle motion state.
struct FrameDigest {
    uint64_t buffer;
    uint64_t motion;
};

uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = 0xcbf29ce484222325ULL) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    return hash;
}

// x, y, vx, vy of every record, the state that carries one frame into the next.
std::vector<double> MotionState() {
    std::vector<double> state;
    state.reserve(4 * MAX_PARTICLES);
    for (const Particle& p : particles) {
        state.push_back(p.x);
        state.push_back(p.y);
        state.push_back(p.vx);
        state.push_back(p.vy);
    }
    return state;
}

void StartRun(const Options& options) {
    ResetProgramState();
    frameBuffer.assign(size_t(WIDTH) * HEIGHT, 0);
    lockInfo = LockedBuffer{1, WIDTH, HEIGHT, WIDTH, frameBuffer.data()};
    simWidth = WIDTH;
    simHeight = HEIGHT;
    particleCount = options.particles;
    BuildEdgeShades();
    sim::srand(20240601);
    ScatterParticles();
    startTime = currentTime = lastTime = START_SECONDS;
}

// The scripted input of frame f: requests, pointer and switches as a user might give them.
void ScriptInput(int32_t f, bool noLibm) {
    perlinFire = (f >= 800 && f < 1400) ? 1 : 0;
    multipleLeaders = (f >= 1100 && f < 1500) ? 0 : 1;
    if (noLibm) {
        // Steering, explosions and comets are what call atan2, sin and cos.
        randomEvents = followLeader = leftButtonDown = 0;
        switch (f % 400) {
        case 100: kickRequested = 1; break;
        case 200: emitterRequested = 1; break;
        case 350: freezeRequested = 1; break;
        default: break;
        }
        return;
    }
    switch (f) {
    case 60:
        explodeRequested = 1;
        explodeX = 200;
        explodeY = 300;
        break;
    case 300: cometRequested = 1; break;
    case 500: emitterRequested = 1; break;
    case 650: freezeRequested = 1; break;
    case 700: kickRequested = 1; break;
    case 900: explodeRequested = 1; break;  // no position: a random centre
    default: break;
    }
    followLeader = (f >= 1700 && f < 1800) ? 0 : 1;
    leftButtonDown = (f >= 1000 && f < 1300) ? 1 : 0;
    if (leftButtonDown) {
        const double angle = (f - 1000) * 0.02;
        mouseX = 320 + int32_t(200.0 * std::cos(angle));
        mouseY = 240 + int32_t(150.0 * std::sin(angle));
    }
}

// One frame of the frame step, clock and display left out.
void RunFrame(int32_t f, bool noLibm) {
    ScriptInput(f, noLibm);
    lastTime = currentTime;
    currentTime = START_SECONDS + f / FRAMES_PER_SECOND;
    switch (((currentTime - startTime) / 40) % 4) {
    case 0:
        gravityX = 0.0;
        gravityY = 0.1;
        break;
    case 1:
        gravityX = -0.1;
        gravityY = 0.0;
        break;
    case 2:
        gravityX = 0.0;
        gravityY = -0.1;
        break;
    case 3:
        gravityX = 0.1;
        gravityY = 0.0;
        break;
    default: break;
    }
    if (lastTime < currentTime && randomEvents && sim::rand() % 20 == 0) {
        int32_t* requests[5] = {&kickRequested, &freezeRequested, &explodeRequested,
                                &cometRequested, &emitterRequested};
        *requests[sim::rand() % 5] = 1;
    }
    ApplyParticleEvents();
    AssignTargets();
    AdvanceIdleAngle();
    MoveParticles(lockInfo);
    KindleFire();
    ++frameCount;
    BurnFire();
}

FrameDigest Digest() {
    const std::vector<double> motion = MotionState();
    return {Fnv1a(frameBuffer.data(), frameBuffer.size()),
            Fnv1a(motion.data(), motion.size() * sizeof(double))};
}

bool ReadExactly(FILE* file, void* data, size_t size) {
    return std::fread(data, 1, size, file) == size;
}

// What a comparison has found so far.
struct Divergence {
    int32_t firstMotionFrame = -1;
    int32_t firstBufferFrame = -1;
    int64_t differingPixels = 0;  // summed over the snapshots
    int32_t differingSnapshots = 0;
};

void CompareSnapshot(int32_t f, const std::vector<uint8_t>& otherBuffer,
                     const std::vector<double>& otherMotion, Divergence& found) {
    int32_t pixels = 0;
    for (size_t i = 0; i < frameBuffer.size(); ++i) pixels += frameBuffer[i] != otherBuffer[i];
    const std::vector<double> motion = MotionState();
    int32_t records = 0;
    double worst = 0.0;
    for (int32_t j = 0; j < MAX_PARTICLES; ++j) {
        bool differs = false;
        for (int k = 0; k < 4; ++k) {
            const double a = motion[4 * j + k], b = otherMotion[4 * j + k];
            if (std::memcmp(&a, &b, sizeof a) != 0) {
                differs = true;
                if (k < 2 && std::fabs(a - b) > worst) worst = std::fabs(a - b);
            }
        }
        records += differs;
    }
    if (pixels != 0 || records != 0) {
        std::printf(
            "frame %5d: %6d of %d pixels differ, %5d particles differ, positions up to %.3g "
            "apart\n",
            f, pixels, WIDTH * HEIGHT, records, worst);
        found.differingPixels += pixels;
        found.differingSnapshots += pixels != 0;
    }
}

int Run(const Options& options) {
    FILE* dump = nullptr;
    FILE* other = nullptr;
    if (options.dumpPath && !(dump = std::fopen(options.dumpPath, "wb"))) {
        std::fprintf(stderr, "determinism_probe: cannot write %s\n", options.dumpPath);
        return 1;
    }
    if (options.comparePath && !(other = std::fopen(options.comparePath, "rb"))) {
        std::fprintf(stderr, "determinism_probe: cannot read %s\n", options.comparePath);
        return 1;
    }
    StartRun(options);
    Divergence found;
    std::vector<uint8_t> otherBuffer(frameBuffer.size());
    std::vector<double> otherMotion(4 * MAX_PARTICLES);
    for (int32_t f = 0; f < options.frames; ++f) {
        RunFrame(f, options.noLibm);
        const FrameDigest digest = Digest();
        const bool snapshot = (f + 1) % SNAPSHOT_EVERY == 0 || f + 1 == options.frames;
        if (dump) {
            std::fwrite(&digest, sizeof digest, 1, dump);
            if (snapshot) {
                const std::vector<double> motion = MotionState();
                std::fwrite(frameBuffer.data(), 1, frameBuffer.size(), dump);
                std::fwrite(motion.data(), sizeof(double), motion.size(), dump);
            }
        }
        if (other) {
            FrameDigest theirs;
            if (!ReadExactly(other, &theirs, sizeof theirs) ||
                (snapshot &&
                 (!ReadExactly(other, otherBuffer.data(), otherBuffer.size()) ||
                  !ReadExactly(other, otherMotion.data(), otherMotion.size() * sizeof(double))))) {
                std::fprintf(stderr,
                             "determinism_probe: %s ends before frame %d (other options?)\n",
                             options.comparePath, f);
                std::fclose(other);
                return 1;
            }
            if (found.firstMotionFrame < 0 && theirs.motion != digest.motion)
                found.firstMotionFrame = f;
            if (found.firstBufferFrame < 0 && theirs.buffer != digest.buffer)
                found.firstBufferFrame = f;
            if (snapshot) CompareSnapshot(f, otherBuffer, otherMotion, found);
        }
    }
    Sha256 bufferHash, motionHash;
    const std::vector<double> motion = MotionState();
    bufferHash.Add(frameBuffer.data(), frameBuffer.size());
    motionHash.Add(motion.data(), motion.size() * sizeof(double));
    std::printf("%d frames, %d particles, %dx%d%s\n", options.frames, options.particles, WIDTH,
                HEIGHT, options.noLibm ? ", no C library mathematics" : "");
    std::printf("buffer    sha256 %s\n", bufferHash.HexDigest().c_str());
    std::printf("particles sha256 %s\n", motionHash.HexDigest().c_str());
    std::printf("random state %08x\n", static_cast<unsigned>(sim::RandomState()));
    if (dump && std::fclose(dump) != 0) {
        std::fprintf(stderr, "determinism_probe: cannot finish %s\n", options.dumpPath);
        return 1;
    }
    if (!other) return 0;
    std::fclose(other);
    if (found.firstMotionFrame < 0 && found.firstBufferFrame < 0) {
        std::printf("identical in every frame\n");
        return 0;
    }
    std::printf(
        "particles part in frame %d, buffers in frame %d; %lld differing pixels over %d "
        "snapshots\n",
        found.firstMotionFrame, found.firstBufferFrame,
        static_cast<long long>(found.differingPixels), found.differingSnapshots);
    return 1;
}

bool ParseCount(const char* text, int32_t lo, int32_t hi, int32_t& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < lo || value > hi) return false;
    out = int32_t(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (hasValue && std::strcmp(argv[i], "--frames") == 0 &&
            ParseCount(argv[i + 1], 1, 1000000, options.frames)) {
            ++i;
        } else if (hasValue && std::strcmp(argv[i], "--particles") == 0 &&
                   ParseCount(argv[i + 1], 0, MAX_PARTICLES, options.particles)) {
            ++i;
        } else if (std::strcmp(argv[i], "--no-libm") == 0) {
            options.noLibm = true;
        } else if (hasValue && std::strcmp(argv[i], "--dump") == 0) {
            options.dumpPath = argv[++i];
        } else if (hasValue && std::strcmp(argv[i], "--compare") == 0) {
            options.comparePath = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: determinism_probe [--frames 1..1000000] [--particles 0..10000] "
                         "[--no-libm] [--dump FILE | --compare FILE]\n");
            return 2;
        }
    }
    return Run(options);
}
