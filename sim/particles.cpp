// particles.cpp -- target assignment, steering, motion and bounces of the live particles
#include "sim/particles.h"

#include <cmath>
#include <cstring>

#include "sim/particle_workers.h"
#include "sim/random.h"
#include "sim/trail.h"
#include "support/trig.h"
#include "support/trig_batch.h"

namespace {

constexpr double STEER_GAIN = 0.05;      // share of the heading error corrected per frame
constexpr double RESTART_SPEED = 2.0;    // speed given to a standing particle that steers
constexpr double HALF_TURN = 3.14159;    // wraps angles (deliberately not pi in full)
constexpr double FULL_TURN = 6.28318;
constexpr double IDLE_STEP = 0.01;
constexpr double BOUNCE_DAMPING = 0.95;
// Fewer live particles than this are steered on the calling thread alone: waking the
// workers costs more than it saves.
constexpr int32_t THREADED_MINIMUM = 1024;

// Jitter along the border at a bounce: -0.5 up to just under 0.5, one draw.
double BounceJitter() { return sim::RandomSpread() * 0.5 * 0.0002; }

// Turns the velocity 5% of the way from its heading towards the target, keeping its speed.
void Steer(Particle& p) {
    double speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
    if (speed == 0) speed = RESTART_SPEED;
    const double heading = (p.vx == 0 && p.vy == 0) ? idleAngle : Atan2(p.vy, p.vx);
    const double dx = p.targetX - p.x;
    const double dy = p.targetY - p.y;
    const double bearing = (dx == 0 && dy == 0) ? idleAngle : Atan2(dy, dx);
    double error = bearing - heading;
    if (error > HALF_TURN) error = error - FULL_TURN;
    if (error < -HALF_TURN) error = error + FULL_TURN;
    const double newHeading = heading + STEER_GAIN * error;
    p.vx = speed * Cos(newHeading);
    p.vy = speed * Sin(newHeading);
}

// Steps 1 and 2 of one particle's motion: the start of its trail, and gravity.
inline void StartMotion(Particle& p) {
    p.prevX = p.x;
    p.prevY = p.y;
    if (p.flags & PARTICLE_GRAVITY) {
        p.vx += gravityX;
        p.vy += gravityY;
    }
}

// Steps 1 to 3: with steering. They read only the particle's own record and the frame's
// gravity and idle angle, and draw no random numbers.
inline void Accelerate(Particle& p) {
    StartMotion(p);
    if (p.flags & PARTICLE_FOLLOW) Steer(p);
}

// Borders crossed by this frame's move, one bit per border test, in their order.
enum : uint8_t { HIT_LEFT = 1, HIT_RIGHT = 2, HIT_TOP = 4, HIT_BOTTOM = 8 };

// Step 4 and the positions of step 5: the four border tests in their fixed order, which
// read only positions, and the positions they set. The velocities and the draws are
// ApplyBounces'.
uint8_t MoveAndClamp(Particle& p) {
    p.x += p.vx;
    p.y += p.vy;
    uint8_t hits = 0;
    if (p.x < 5) {
        p.x = 5;
        hits |= HIT_LEFT;
    }
    if (p.x >= simWidth - 5) {
        p.x = simWidth - 6;
        hits |= HIT_RIGHT;
    }
    if (p.y < 3) {
        p.y = 3;
        hits |= HIT_TOP;
    }
    if (p.y >= simHeight - 3) {
        p.y = simHeight - 4;
        hits |= HIT_BOTTOM;
    }
    return hits;
}

// The velocity changes of the bounces MoveAndClamp found, in the tests' order, one draw each.
void ApplyBounces(Particle& p, uint8_t hits) {
    if (hits & HIT_LEFT) {
        p.vx = std::fabs(p.vx) * BOUNCE_DAMPING;
        p.vy += BounceJitter();
    }
    if (hits & HIT_RIGHT) {
        p.vx = -std::fabs(p.vx) * BOUNCE_DAMPING;
        p.vy += BounceJitter();
    }
    if (hits & HIT_TOP) {
        p.vy = std::fabs(p.vy) * BOUNCE_DAMPING;
        p.vx += BounceJitter();
    }
    if (hits & HIT_BOTTOM) {
        p.vy = -std::fabs(p.vy) * BOUNCE_DAMPING;
        p.vx += BounceJitter();
    }
}

// Rows of the frame counted for the split into bands; taller frames count the rest in the
// last one (which only makes the split less even).
constexpr int32_t kCountedRows = 2048;

// Particles per item of the first half; one band of rows per thread in the second, none
// lower than kMinBandRows: a trail that crosses into a second band is walked once for each,
// which costs more than an uneven split once bands get as thin as trails are long.
constexpr int32_t kChunk = 512;
static_assert((MAX_PARTICLES + kChunk - 1) / kChunk <= MAX_PARTICLE_ITEMS, "a job holds every chunk");
static_assert(MAX_PARTICLE_THREADS <= MAX_PARTICLE_ITEMS, "a job holds every band");
constexpr int32_t kMaxBands = MAX_PARTICLE_THREADS;
constexpr int32_t kMinBandRows = 48;

// One frame of MoveParticles shared among threads. First, chunks of particles are steered,
// moved and clamped, and each thread counts where the trails of its chunks end; then one
// thread makes the bounces' draws in index order and cuts the rows into bands holding
// about as many trail ends each; then each band's pixels of every trail are drawn. The
// row counts are all zero between frames.
struct SharedFrame {
    LockedBuffer buffer;
    int32_t live;
    int32_t bands;
    uint8_t hits[MAX_PARTICLES];
    TrailLine lines[MAX_PARTICLES];  // the trails, kept apart so that drawing reads no records
    int32_t rowCounts[MAX_PARTICLE_THREADS][kCountedRows];
    int32_t bandFirst[kMaxBands + 1];
};
SharedFrame shared;

int32_t CountedRows() { return simHeight < 1 ? 1 : simHeight > kCountedRows ? kCountedRows : simHeight; }

int32_t ChunkCount() { return (shared.live + kChunk - 1) / kChunk; }

// Targets and flags of one chunk's particles. Leaders are only read, and nothing moves
// while targets are given, so chunks can be done in any order on any thread.
void AssignChunk(int32_t chunk, int32_t) {
    const int32_t first = chunk * kChunk;
    const int32_t last = shared.live - first < kChunk ? shared.live : first + kChunk;
    const int32_t mask = multipleLeaders ? 63 : 32767;
    const int32_t gravity = gravityOn ? PARTICLE_GRAVITY : 0;
    for (int32_t j = first; j < last; ++j) {
        Particle& p = particles[j];
        if (followLeader && (j & mask) != 0) {
            const Particle& leader = particles[j & ~mask];
            p.targetX = leader.x;
            p.targetY = leader.y;
            p.flags = PARTICLE_FOLLOW | gravity;
        } else if (leftButtonDown) {
            p.targetX = mouseX;
            p.targetY = mouseY;
            p.flags = PARTICLE_FOLLOW | gravity;
        } else {
            p.flags = gravity;
        }
    }
}

// Steps 1 to 5 (without the bounces' velocities) for one chunk of particles,
// steering a block at a time: their arctangents, sines and cosines go through the array
// forms, which give the bits of the scalar ones eight lanes at a time, and the rest of
// Steer's arithmetic is done per particle exactly as Steer does it.
void AdvanceChunk(int32_t chunk, int32_t thread) {
    const int32_t first = chunk * kChunk;
    const int32_t last = shared.live - first < kChunk ? shared.live : first + kChunk;
    int32_t* const counts = shared.rowCounts[thread];
    const int32_t countedRows = CountedRows();
    constexpr int32_t kBlock = 64;
    int32_t steered[kBlock];
    double vx[kBlock], vy[kBlock], dx[kBlock], dy[kBlock];
    double heading[kBlock], bearing[kBlock], turned[kBlock], sine[kBlock], cosine[kBlock];
    for (int32_t start = first; start < last; start += kBlock) {
        const int32_t end = last - start < kBlock ? last : start + kBlock;
        int32_t n = 0;
        for (int32_t j = start; j < end; ++j) {
            Particle& p = particles[j];
            StartMotion(p);
            if (!(p.flags & PARTICLE_FOLLOW)) continue;
            steered[n] = j;
            vx[n] = p.vx;
            vy[n] = p.vy;
            dx[n] = p.targetX - p.x;
            dy[n] = p.targetY - p.y;
            ++n;
        }
        if (n > 0) {
            Atan2Batch(vy, vx, heading, n);
            Atan2Batch(dy, dx, bearing, n);
            for (int32_t k = 0; k < n; ++k) {
                if (vx[k] == 0 && vy[k] == 0) heading[k] = idleAngle;
                if (dx[k] == 0 && dy[k] == 0) bearing[k] = idleAngle;
                double error = bearing[k] - heading[k];
                if (error > HALF_TURN) error = error - FULL_TURN;
                if (error < -HALF_TURN) error = error + FULL_TURN;
                turned[k] = heading[k] + STEER_GAIN * error;
            }
            SinCosBatch(turned, sine, cosine, n);
            for (int32_t k = 0; k < n; ++k) {
                Particle& p = particles[steered[k]];
                double speed = std::sqrt(vx[k] * vx[k] + vy[k] * vy[k]);
                if (speed == 0) speed = RESTART_SPEED;
                p.vx = speed * cosine[k];
                p.vy = speed * sine[k];
            }
        }
        // The trail ends go to the shared array a block at a time, in one copy. Each band's
        // thread reads all of them, so by the next frame every line of that array sits in
        // other cores' caches, and a store to it waits until they let go of it. Spread one
        // by one between the particles' arithmetic, those waits took about a quarter of this
        // half's time on 4 threads; made in one burst, they overlap.
        TrailLine ends[kBlock];
        for (int32_t j = start; j < end; ++j) {
            Particle& p = particles[j];
            shared.hits[j] = MoveAndClamp(p);
            // Field by field: a copy of the whole record goes through the stack, and its one
            // wide load then waits for every store before it.
            const TrailLine line = TrailLineOf(p.prevX, p.prevY, p.x, p.y, p.color);
            TrailLine& out = ends[j - start];
            out.px = line.px;
            out.py = line.py;
            out.cx = line.cx;
            out.cy = line.cy;
            out.color = line.color;
            if (line.px >= 0) ++counts[line.cy < countedRows ? line.cy : countedRows - 1];
        }
        std::memcpy(&shared.lines[start], ends, sizeof(TrailLine) * static_cast<std::size_t>(end - start));
    }
}

// Between the halves, on one thread: the bounces' draws in index order, and the bands.
void MeetHalves(int32_t threads) {
    for (int32_t j = 0; j < shared.live; ++j) {
        if (shared.hits[j] != 0) ApplyBounces(particles[j], shared.hits[j]);
    }
    const int32_t countedRows = CountedRows();
    const int32_t bands = shared.bands;
    int64_t total = 0;
    for (int32_t t = 0; t < threads; ++t)
        for (int32_t r = 0; r < countedRows; ++r) total += shared.rowCounts[t][r];
    shared.bandFirst[0] = 0;
    int32_t band = 1;
    int64_t below = 0;
    for (int32_t r = 0; r < countedRows; ++r) {
        for (int32_t t = 0; t < threads; ++t) {
            below += shared.rowCounts[t][r];
            shared.rowCounts[t][r] = 0;
        }
        while (band < bands && below * bands >= total * band) shared.bandFirst[band++] = r + 1;
    }
    while (band < bands) shared.bandFirst[band++] = countedRows;
    shared.bandFirst[bands] = simHeight > countedRows ? simHeight : countedRows;
    // Thin bands are widened, downwards first and then, at the bottom, upwards.
    for (int32_t b = 1; b < bands; ++b) {
        if (shared.bandFirst[b] < shared.bandFirst[b - 1] + kMinBandRows) shared.bandFirst[b] = shared.bandFirst[b - 1] + kMinBandRows;
    }
    for (int32_t b = bands - 1; b > 0; --b) {
        if (shared.bandFirst[b] > shared.bandFirst[b + 1] - kMinBandRows) shared.bandFirst[b] = shared.bandFirst[b + 1] - kMinBandRows;
        if (shared.bandFirst[b] < 0) shared.bandFirst[b] = 0;
    }
}

// The second half: every trail, in index order, on one band's rows only.
void DrawBand(int32_t band, int32_t) {
    const int32_t first = shared.bandFirst[band], last = shared.bandFirst[band + 1];
    if (first >= last) return;
    // Which trails reach the band is gathered first without branches (a band holds an
    // unpredictable mix of the particles), a block at a time.
    constexpr int32_t kBlock = 256;
    int32_t touching[kBlock];
    for (int32_t start = 0; start < shared.live; start += kBlock) {
        const int32_t end = shared.live - start < kBlock ? shared.live : start + kBlock;
        int32_t n = 0;
        for (int32_t j = start; j < end; ++j) {
            const TrailLine& line = shared.lines[j];
            const TrailRows rows = RowsOf(line);
            touching[n] = j;
            n += (line.px >= 0) & (rows.first < last) & (rows.last > first);
        }
        for (int32_t k = 0; k < n; ++k) DrawTrailRows(shared.buffer, shared.lines[touching[k]], first, last);
    }
}

// Steps 4 to 6: the move, the bounces (one draw each) and the trail.
inline void MoveAndDraw(const LockedBuffer& buffer, Particle& p) {
    ApplyBounces(p, MoveAndClamp(p));
    DrawTrail(buffer, p.prevX, p.prevY, p.x, p.y, p.color);
}

}  // namespace

int32_t LiveParticleCount() {
    if (particleCount < 0) return 0;
    return particleCount > MAX_PARTICLES ? MAX_PARTICLES : particleCount;
}

void AssignTargets() {
    shared.live = LiveParticleCount();
    if (shared.live == 0) return;
    static const ParticleJob job{AssignChunk, nullptr, nullptr, true};
    RunParticleJob(job, ChunkCount(), 0, shared.live < THREADED_MINIMUM ? 1 : ParticleThreads());
}

void AdvanceIdleAngle() {
    const double sum = idleAngle + IDLE_STEP;
    idleAngle = sum > HALF_TURN ? sum - FULL_TURN : sum;
}

// Each particle's steps depend on nothing but its own record until it moves, and the tests
// of its bounces only on its position; the bounces' draws depend on the index order, and
// where trails overlap the later one wins. So the motion is shared by ranges of particles,
// the draws are made in order on one thread, and the trails are shared by bands of rows,
// each band drawn in index order.
void MoveParticles(const LockedBuffer& buffer) {
    shared.buffer = buffer;
    shared.live = LiveParticleCount();
    if (shared.live == 0) return;
    static const ParticleJob job{AdvanceChunk, MeetHalves, DrawBand, true};
    const int32_t threads = shared.live < THREADED_MINIMUM ? 1 : ParticleThreads();
    shared.bands = threads;
    RunParticleJob(job, ChunkCount(), shared.bands, threads);
}

void MoveParticlesPlain(const LockedBuffer& buffer) {
    const int32_t live = LiveParticleCount();
    for (int32_t j = 0; j < live; ++j) {
        Accelerate(particles[j]);
        MoveAndDraw(buffer, particles[j]);
    }
}
