// particle_split.cpp -- AssignTargets and MoveParticles in chunks and bands for the round pool
//
// Each particle's steps depend on nothing but its own record until it moves, and the tests
// of its bounces only on its position; the bounces' draws depend on the index order, and
// where trails overlap the later one wins. So the motion is shared by chunks of particles,
// the draws are made in order on one thread, and the trails are shared by bands of rows,
// each band drawn in index order. The steps themselves are particle_rules.h's.
#include <cstring>

#include "sim/stages/particle_rules.h"
#include "sim/stages/particles.h"
#include "sim/stages/round_pool.h"
#include "sim/stages/trail.h"
#include "support/trig_batch.h"

using namespace particle_rules;

namespace {

// Fewer live particles than this are steered on the calling thread alone: waking the
// workers costs more than it saves.
constexpr int32_t THREADED_MINIMUM = 1024;

// Rows of the frame counted for the split into bands; taller frames count the rest in the
// last one (which only makes the split less even).
constexpr int32_t COUNTED_ROWS = 2048;

// Particles per item of the first half; one band of rows per thread in the second, none
// lower than MIN_BAND_ROWS: a trail that crosses into a second band is walked once for each,
// which costs more than an uneven split once bands get as thin as trails are long.
constexpr int32_t CHUNK_PARTICLES = 512;
static_assert((MAX_PARTICLES + CHUNK_PARTICLES - 1) / CHUNK_PARTICLES <= MAX_ROUND_ITEMS,
              "a round holds every chunk");
static_assert(MAX_ROUND_THREADS <= MAX_ROUND_ITEMS, "a round holds every band");
constexpr int32_t MAX_BANDS = MAX_ROUND_THREADS;
constexpr int32_t MIN_BAND_ROWS = 48;

int32_t CountedRows() {
    return simHeight < 1 ? 1 : simHeight > COUNTED_ROWS ? COUNTED_ROWS : simHeight;
}

int32_t ChunkCount(int32_t live) { return (live + CHUNK_PARTICLES - 1) / CHUNK_PARTICLES; }

// The particles of one chunk: first .. last-1.
struct ChunkRange {
    int32_t first, last;
};
ChunkRange ChunkOf(int32_t chunk, int32_t live) {
    const int32_t first = chunk * CHUNK_PARTICLES;
    return {first, live - first < CHUNK_PARTICLES ? live : first + CHUNK_PARTICLES};
}

// ---- Targets ----------------------------------------------------------------------------

// The targets' round: only the live count is shared.
struct TargetRound {
    int32_t live;
};

// Targets and flags of one chunk's particles. Leaders are only read, and nothing moves
// while targets are given, so chunks can be done in any order on any thread.
void AssignChunk(void* context, int32_t chunk, int32_t) {
    const ChunkRange range = ChunkOf(chunk, static_cast<const TargetRound*>(context)->live);
    const int32_t mask = LeaderMask();
    const int32_t gravity = GravityFlag();
    for (int32_t j = range.first; j < range.last; ++j) AssignTarget(j, mask, gravity);
}

// ---- Motion and trails ------------------------------------------------------------------

// One frame of MoveParticles shared among threads. First, chunks of particles are steered,
// moved and clamped, and each thread counts where the trails of its chunks end; then one
// thread makes the bounces' draws in index order and cuts the rows into bands holding
// about as many trail ends each; then each band's pixels of every trail are drawn. The
// row counts are all zero between frames. The round's context; too large for a stack, so
// MoveParticles keeps one.
struct MotionRound {
    LockedBuffer buffer;
    int32_t live;
    int32_t bands;
    uint8_t hits[MAX_PARTICLES];
    TrailLine lines[MAX_PARTICLES];  // the trails, kept apart so that drawing reads no records
    int32_t rowCounts[MAX_ROUND_THREADS][COUNTED_ROWS];
    int32_t bandFirst[MAX_BANDS + 1];
};

// The whole motion but the bounces' velocities for one chunk of particles: the start of
// each trail, gravity, steering, the move and the border clamps. Steering goes a block at
// a time: the arctangents, sines and cosines go through the array forms, which give the
// bits of the scalar ones eight lanes at a time, between the two parts of the steering rule.
void AdvanceChunk(void* context, int32_t chunk, int32_t thread) {
    MotionRound& shared = *static_cast<MotionRound*>(context);
    const ChunkRange range = ChunkOf(chunk, shared.live);
    int32_t* const counts = shared.rowCounts[thread];
    const int32_t countedRows = CountedRows();
    constexpr int32_t BLOCK_PARTICLES = 64;
    int32_t steered[BLOCK_PARTICLES];
    double vx[BLOCK_PARTICLES], vy[BLOCK_PARTICLES], dx[BLOCK_PARTICLES], dy[BLOCK_PARTICLES];
    double heading[BLOCK_PARTICLES], bearing[BLOCK_PARTICLES], turned[BLOCK_PARTICLES];
    double sine[BLOCK_PARTICLES], cosine[BLOCK_PARTICLES];
    for (int32_t start = range.first; start < range.last; start += BLOCK_PARTICLES) {
        const int32_t end =
            range.last - start < BLOCK_PARTICLES ? range.last : start + BLOCK_PARTICLES;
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
            for (int32_t k = 0; k < n; ++k)
                turned[k] = SteeredHeading(vx[k], vy[k], dx[k], dy[k], heading[k], bearing[k]);
            SinCosBatch(turned, sine, cosine, n);
            for (int32_t k = 0; k < n; ++k)
                SteerAlong(particles[steered[k]], vx[k], vy[k], sine[k], cosine[k]);
        }
        // The trail ends go to the shared array a block at a time, in one copy. Each band's
        // thread reads all of them, so by the next frame every line of that array sits in
        // other cores' caches, and a store to it waits until they let go of it. Spread one
        // by one between the particles' arithmetic, those waits took a good share of this
        // half's time on several threads; made in one burst, they overlap. The bounces and
        // the row counts wait for the block's end too: a store through the context might land
        // on any particle, and the records would be read again after each, which shows even
        // on one thread (docs/performance.md).
        TrailLine ends[BLOCK_PARTICLES];
        uint8_t hits[BLOCK_PARTICLES];
        for (int32_t j = start; j < end; ++j) {
            Particle& p = particles[j];
            hits[j - start] = MoveAndClamp(p);
            // Field by field: a copy of the whole record goes through the stack, and its one
            // wide load then waits for every store before it.
            const TrailLine line = TrailLineOf(p.prevX, p.prevY, p.x, p.y, p.color);
            TrailLine& out = ends[j - start];
            out.px = line.px;
            out.py = line.py;
            out.cx = line.cx;
            out.cy = line.cy;
            out.color = line.color;
        }
        for (int32_t k = 0; k < end - start; ++k) {
            if (ends[k].px >= 0) ++counts[ends[k].cy < countedRows ? ends[k].cy : countedRows - 1];
        }
        std::memcpy(&shared.lines[start], ends,
                    sizeof(TrailLine) * static_cast<std::size_t>(end - start));
        std::memcpy(&shared.hits[start], hits, static_cast<std::size_t>(end - start));
    }
}

// Between the halves, on one thread: the bounces' draws in index order, and the bands.
void MeetHalves(void* context, int32_t threads) {
    MotionRound& shared = *static_cast<MotionRound*>(context);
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
        if (shared.bandFirst[b] < shared.bandFirst[b - 1] + MIN_BAND_ROWS)
            shared.bandFirst[b] = shared.bandFirst[b - 1] + MIN_BAND_ROWS;
    }
    for (int32_t b = bands - 1; b > 0; --b) {
        if (shared.bandFirst[b] > shared.bandFirst[b + 1] - MIN_BAND_ROWS)
            shared.bandFirst[b] = shared.bandFirst[b + 1] - MIN_BAND_ROWS;
        if (shared.bandFirst[b] < 0) shared.bandFirst[b] = 0;
    }
}

// The second half: every trail, in index order, on one band's rows only.
void DrawBand(void* context, int32_t band, int32_t) {
    const MotionRound& shared = *static_cast<const MotionRound*>(context);
    const int32_t first = shared.bandFirst[band], last = shared.bandFirst[band + 1];
    if (first >= last) return;
    // Which trails reach the band is gathered first without branches (a band holds an
    // unpredictable mix of the particles), a block at a time.
    constexpr int32_t BLOCK_PARTICLES = 256;
    int32_t touching[BLOCK_PARTICLES];
    for (int32_t start = 0; start < shared.live; start += BLOCK_PARTICLES) {
        const int32_t end =
            shared.live - start < BLOCK_PARTICLES ? shared.live : start + BLOCK_PARTICLES;
        int32_t n = 0;
        for (int32_t j = start; j < end; ++j) {
            const TrailLine& line = shared.lines[j];
            const TrailRows rows = RowsOf(line);
            touching[n] = j;
            n += (line.px >= 0) & (rows.first < last) & (rows.last > first);
        }
        for (int32_t k = 0; k < n; ++k)
            DrawTrailRows(shared.buffer, shared.lines[touching[k]], first, last);
    }
}

}  // namespace

void AssignTargets() {
    TargetRound round{LiveParticleCount()};
    if (round.live == 0) return;
    const RoundJob job{AssignChunk, nullptr, nullptr, true, &round};
    RunRound(job, ChunkCount(round.live), 0, round.live < THREADED_MINIMUM ? 1 : RoundThreads());
}

void MoveParticles(const LockedBuffer& buffer) {
    static MotionRound shared;
    shared.buffer = buffer;
    shared.live = LiveParticleCount();
    if (shared.live == 0) return;
    const int32_t threads = shared.live < THREADED_MINIMUM ? 1 : RoundThreads();
    shared.bands = threads;
    const RoundJob job{AdvanceChunk, MeetHalves, DrawBand, true, &shared};
    RunRound(job, ChunkCount(shared.live), shared.bands, threads);
}
