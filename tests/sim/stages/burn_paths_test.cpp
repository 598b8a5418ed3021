// burn_paths_test.cpp -- every BurnFire path on every thread count against the plain pass
//
// The plain pass (BurnFirePlain) is first held to a model of the rules written out from
// scratch. Then it is the yardstick: one table of scenes, each run on every path and on
// each of its thread counts, builds frames (pixels, flags, generator state), burns a copy
// with BurnFirePlain and a copy with BurnFire on the forced path, and demands the same
// pixels (padding and guard rows included), the same burnActive and the same generator
// state. A path the CPU cannot run, or the cap excludes, skips its own rows.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/cpu_cap.h"
#include "sim/stages/burn.h"
#include "sim/stages/burn_dispatch.h"
#include "sim/state/random.h"
#include "sim/stages/round_pool.h"
#include "sim/state/state.h"
#include "tests/sim/stage_fixture.h"

namespace {

constexpr BurnPath PATHS[] = {BurnPath::Scalar, BurnPath::Sse2, BurnPath::Avx2, BurnPath::Avx512};

// ---- The plain pass against the model --------------------------------------------------

// The burn restated from the rules, on a plain width x height picture: each row is
// computed into a fresh row from copies of itself and of the row below, after its spark.
struct BurnModel {
    int32_t w, h;
    std::vector<uint8_t> img;
    std::vector<uint8_t> flags;

    uint8_t& at(int32_t x, int32_t y) { return img[static_cast<std::size_t>(y) * w + x]; }

    void Pass() {
        for (int32_t y = 2; y <= h - 3; ++y) {
            if (y >= 3 && y <= h - 4) {
                const int32_t c = 5 + sim::rand() % (w - 10);
                const int v = at(c, y);
                if (v >= 33 && v <= 127) {
                    at(c, y - 1) = at(c, y + 1) = at(c - 1, y) = at(c + 1, y) =
                        static_cast<uint8_t>(2 * v);
                }
            }
            const std::vector<uint8_t> self(img.begin() + y * w, img.begin() + (y + 1) * w);
            const std::vector<uint8_t> below(img.begin() + (y + 1) * w, img.begin() + (y + 2) * w);
            for (int32_t g = 1; g <= w / 4 - 2; ++g) {
                bool hot = false;
                for (int32_t x = 4 * g; x < 4 * g + 4; ++x) hot = hot || below[x] != 0;
                const bool update = hot || flags[g] != 0;
                flags[g] = hot ? 1 : 0;
                if (!update) continue;
                for (int32_t x = 4 * g; x < 4 * g + 4; ++x) {
                    const int s = below[x - 1] + below[x] + below[x + 1] + self[x] - 6;
                    at(x, y) = static_cast<uint8_t>(s <= 0 ? 0 : s / 4);
                }
            }
        }
    }
};

// Pictures drawn from the program's generator: dense, sparse and spark-rich ones.
enum class DrawnFill { Dense, Sparse, SparkValues, Stripes, Cold };

void FillDrawn(TestBuffer& buf, DrawnFill fill) {
    for (int32_t y = 0; y < buf.height(); ++y) {
        for (int32_t x = 0; x < buf.width(); ++x) {
            const int32_t r = sim::rand();
            uint8_t v = 0;
            switch (fill) {
            case DrawnFill::Dense: v = static_cast<uint8_t>(r); break;
            case DrawnFill::Sparse: v = r % 23 == 0 ? static_cast<uint8_t>(r >> 7) : 0; break;
            case DrawnFill::SparkValues: v = static_cast<uint8_t>(r % 3 ? 33 + r % 95 : 0); break;
            case DrawnFill::Stripes: v = (x / 4 + y) % 3 == 0 ? 255 : 0; break;
            case DrawnFill::Cold: v = 0; break;
            }
            buf.at(x, y) = v;
        }
    }
}

void DrawnFlags() {
    for (int32_t j = 0; j < BURN_GROUPS; ++j) burnActive[j] = static_cast<uint8_t>(sim::rand() & 1);
}

struct Size {
    int32_t w, h, extraPitch;
};

// Small pictures, some padded, then every size of the resolution table and a padded 640.
std::vector<Size> ModelSizes() {
    std::vector<Size> sizes = {{12, 6, 0}, {12, 8, 4},  {16, 7, 0}, {20, 10, 12},
                               {24, 9, 0}, {40, 12, 4}, {64, 6, 0}, {100, 30, 28}};
    for (const Resolution& r : resolutionTable) sizes.push_back({r.width, r.height, 0});
    sizes.push_back({640, 480, 64});
    return sizes;
}

class BurnModelTest : public StageTest {};

TEST_F(BurnModelTest, PlainMatchesTheModel) {
    for (const Size& size : ModelSizes()) {
        for (DrawnFill fill :
             {DrawnFill::Dense, DrawnFill::Sparse, DrawnFill::SparkValues, DrawnFill::Stripes}) {
            SCOPED_TRACE(testing::Message()
                         << size.w << "x" << size.h << " pitch+" << size.extraPitch << " fill "
                         << static_cast<int>(fill));
            ResetProgramState();
            sim::srand(static_cast<uint32_t>(size.w * 131 + size.h * 7 + static_cast<int>(fill)));
            TestBuffer buf(size.w, size.h, size.w + size.extraPitch);
            FillDrawn(buf, fill);
            DrawnFlags();
            buf.Install();
            BurnModel model{size.w, size.h, buf.Pixels(),
                            std::vector<uint8_t>(burnActive, burnActive + BURN_GROUPS)};
            const int passes = size.w * size.h > 300000 ? 2 : 4;
            for (int pass = 0; pass < passes; ++pass) {
                const uint32_t seed = sim::RandomState();
                model.Pass();
                const uint32_t modelState = sim::RandomState();
                sim::srand(seed);
                BurnFirePlain();
                ASSERT_EQ(sim::RandomState(), modelState) << "pass " << pass;
                ASSERT_EQ(buf.Pixels(), model.img) << "pass " << pass;
                ASSERT_EQ(0, std::memcmp(burnActive, model.flags.data(), BURN_GROUPS))
                    << "pass " << pass;
            }
            EXPECT_TRUE(buf.GuardsIntact());
        }
    }
}

// ---- Frames for the fast paths ---------------------------------------------------------

// A frame buffer with its own storage: `offset` bytes past a 64-byte boundary, `pitch`
// bytes per row, and guard rows above and below that no pass may touch.
class Frame {
public:
    static constexpr int32_t GUARD_ROWS = 2;

    Frame(int32_t width, int32_t height, int32_t pitch, int32_t offset)
        : width_(width),
          height_(height),
          pitch_(pitch),
          offset_(offset),
          storage_(static_cast<std::size_t>(pitch) * (height + 2 * GUARD_ROWS) + 128, 0x5A) {}
    // A copy holds the same bytes at the same alignment.
    Frame(const Frame& other) : Frame(other.width_, other.height_, other.pitch_, other.offset_) {
        std::memcpy(Start(), const_cast<Frame&>(other).Start(), Bytes());
    }
    Frame& operator=(const Frame&) = delete;

    uint8_t* bits() { return Start() + static_cast<std::size_t>(pitch_) * GUARD_ROWS; }
    uint8_t& at(int32_t x, int32_t y) {
        return bits()[static_cast<std::ptrdiff_t>(y) * pitch_ + x];
    }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    void Install() {
        lockInfo = LockedBuffer{1, width_, height_, pitch_, bits()};
        simWidth = width_;
        simHeight = height_;
    }

    // The whole frame with its padding and guard rows.
    std::vector<uint8_t> Contents() { return std::vector<uint8_t>(Start(), Start() + Bytes()); }

private:
    uint8_t* Start() {
        const uintptr_t base = reinterpret_cast<uintptr_t>(storage_.data());
        const uintptr_t aligned = (base + 63) & ~uintptr_t{63};
        return storage_.data() + (aligned - base) + offset_;
    }
    std::size_t Bytes() const {
        return static_cast<std::size_t>(pitch_) * (height_ + 2 * GUARD_ROWS);
    }

    int32_t width_, height_, pitch_, offset_;
    std::vector<uint8_t> storage_;
};

// Index of the first byte where a and b differ, or -1.
std::ptrdiff_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// Burns `frame` with the plain pass and `twin` (the same frame) with BurnFire on `path`,
// both starting from `flags` and generator state `seed`, and compares everything.
// Leaves burnActive and the generator as the fast pass left them.
void ExpectSameBurn(Frame& frame, Frame& twin, const std::vector<uint8_t>& flags, uint32_t seed,
                    BurnPath path) {
    ASSERT_EQ(SelectBurnPath(path), 1) << BurnPathName(path);
    std::memcpy(burnActive, flags.data(), BURN_GROUPS);
    sim::srand(seed);
    frame.Install();
    BurnFirePlain();
    const uint32_t plainState = sim::RandomState();
    std::vector<uint8_t> plainFlags(burnActive, burnActive + BURN_GROUPS);

    std::memcpy(burnActive, flags.data(), BURN_GROUPS);
    sim::srand(seed);
    twin.Install();
    BurnFire();
    EXPECT_EQ(sim::RandomState(), plainState);
    const std::vector<uint8_t> fastFlags(burnActive, burnActive + BURN_GROUPS);
    ASSERT_EQ(FirstDifference(fastFlags, plainFlags), -1) << "first differing flag";
    ASSERT_EQ(FirstDifference(frame.Contents(), twin.Contents()), -1)
        << "first differing byte, counted from the first guard row";
}

// What a frame is filled with before the burn.
enum class Fill {
    Random,       // every pixel 0..255
    Sparse,       // mostly cold, a few random hot pixels
    Sparks,       // 33..127 everywhere: every spark fires
    KindledOnly,  // only the kindling row (height - 2) is hot
    Cold,         // all zero
    Extremes,     // values at the edges of the arithmetic: 0..9, 125..130, 250..255
};

struct Shape {
    int32_t width, height, pitch, offset;
};

void FillFrame(Frame& f, Fill fill, std::mt19937& gen) {
    std::uniform_int_distribution<int> byte(0, 255), spark(33, 127), one(0, 63);
    for (int32_t y = 0; y < f.height(); ++y) {
        for (int32_t x = 0; x < f.width(); ++x) {
            uint8_t v = 0;
            switch (fill) {
            case Fill::Random: v = static_cast<uint8_t>(byte(gen)); break;
            case Fill::Sparse: v = one(gen) == 0 ? static_cast<uint8_t>(byte(gen)) : 0; break;
            case Fill::Sparks: v = static_cast<uint8_t>(spark(gen)); break;
            case Fill::KindledOnly:
                v = y == f.height() - 2 ? static_cast<uint8_t>(byte(gen)) : 0;
                break;
            case Fill::Cold: break;
            case Fill::Extremes: {
                static constexpr uint8_t EDGES[] = {0,   1,   2,   3,   4,   5,   6,   7,
                                                    8,   9,   125, 126, 127, 128, 129, 130,
                                                    250, 251, 252, 253, 254, 255};
                v = EDGES[static_cast<std::size_t>(byte(gen)) % sizeof EDGES];
                break;
            }
            }
            f.at(x, y) = v;
        }
    }
}

// Flags as a previous pass could leave them (0/1), or any non-zero byte a caller stored.
std::vector<uint8_t> RandomFlags(std::mt19937& gen, bool anyByte) {
    std::uniform_int_distribution<int> byte(0, 255), bit(0, 1);
    std::vector<uint8_t> flags(BURN_GROUPS);
    for (uint8_t& v : flags)
        v = static_cast<uint8_t>(anyByte ? (bit(gen) ? byte(gen) : 0) : bit(gen));
    return flags;
}

// Every shape with cleared flags, flags of 0/1 and flags of any byte.
void CheckShapes(BurnPath path, const std::vector<Shape>& shapes, Fill fill, uint32_t seedBase) {
    for (const Shape& s : shapes) {
        for (int32_t flagKind = 0; flagKind < 3; ++flagKind) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " pitch " +
                         std::to_string(s.pitch) + " offset " + std::to_string(s.offset) +
                         " flags " + std::to_string(flagKind));
            std::mt19937 gen(seedBase + 977u * static_cast<uint32_t>(s.width) +
                             static_cast<uint32_t>(s.pitch - s.width + s.offset + flagKind));
            Frame frame(s.width, s.height, s.pitch, s.offset);
            FillFrame(frame, fill, gen);
            Frame twin = frame;
            std::vector<uint8_t> flags = flagKind == 0 ? std::vector<uint8_t>(BURN_GROUPS, 0)
                                                       : RandomFlags(gen, flagKind == 2);
            ExpectSameBurn(frame, twin, flags, seedBase + static_cast<uint32_t>(s.width), path);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// ---- The shapes ------------------------------------------------------------------------

// Every width of the resolution table at its own height, plain pitch.
std::vector<Shape> TableShapes() {
    std::vector<Shape> shapes;
    for (const Resolution& r : resolutionTable) shapes.push_back({r.width, r.height, r.width, 0});
    return shapes;
}

// Small widths up to a few vectors, where the first, last and overlapping vectors meet;
// padded and misaligned rows among them.
std::vector<Shape> SmallShapes() {
    std::vector<Shape> shapes;
    for (int32_t w = 8; w <= 200; w += 4) {
        shapes.push_back({w, 9, w, 0});
        shapes.push_back({w, 9, w + 4, 8});
        shapes.push_back({w, 9, w + 7, 3});
    }
    return shapes;
}

// Widths from a few blocks of 256 pixels to over four, every multiple of 4: each count of
// whole blocks with each tail of single vectors behind them, some rows padded and misaligned.
std::vector<Shape> BlockShapes() {
    std::vector<Shape> shapes;
    for (int32_t w = 200; w <= 1120; w += 4) {
        shapes.push_back({w, 8, w, 0});
        if (w % 36 == 0) shapes.push_back({w, 8, w + 12, 5});
    }
    return shapes;
}

// Padded rows at the table widths: pitches a display driver could give.
std::vector<Shape> PaddedTableShapes() {
    std::vector<Shape> shapes;
    for (const Resolution& r : resolutionTable) {
        shapes.push_back({r.width, 64, r.width + 32, 0});
        shapes.push_back({r.width, 64, r.width + 60, 4});
        shapes.push_back({r.width, 64, 2048, 0});
    }
    return shapes;
}

// ---- Scenes that build their own frames ------------------------------------------------

// One burned row (row 2 of a 5-row frame: no spark) of eight groups, the width of one AVX2
// vector: every combination of old flags and warm groups below, over random pixels.
void EveryFlagAndColdPatternOfOneVector(BurnPath path) {
    std::mt19937 gen(12);
    std::uniform_int_distribution<int> warm(1, 255), byte(0, 255);
    for (int32_t flagMask = 0; flagMask < 256; ++flagMask) {
        for (int32_t warmMask = 0; warmMask < 256; ++warmMask) {
            Frame frame(40, 5, 40, 0);
            for (int32_t y = 0; y < 5; ++y)
                for (int32_t x = 0; x < 40; ++x) frame.at(x, y) = static_cast<uint8_t>(byte(gen));
            for (int32_t j = 1; j <= 8; ++j) {
                const bool isWarm = warmMask & (1 << (j - 1));
                for (int32_t x = 4 * j; x < 4 * j + 4; ++x) frame.at(x, 3) = 0;
                if (isWarm)
                    frame.at(4 * j + static_cast<int32_t>(gen() % 4), 3) =
                        static_cast<uint8_t>(warm(gen));
            }
            std::vector<uint8_t> flags(BURN_GROUPS, 0);
            for (int32_t j = 1; j <= 8; ++j) flags[j] = (flagMask >> (j - 1)) & 1;
            Frame twin = frame;
            ExpectSameBurn(frame, twin, flags, 77, path);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// A lone hot pixel at every column of the row below, in the first and last groups too,
// with the neighbouring flags set and clear.
void LonePixelAtEveryColumn(BurnPath path) {
    for (int32_t width : {36, 68, 100, 132}) {
        for (int32_t column = 0; column < width; ++column) {
            for (int32_t flagState = 0; flagState < 2; ++flagState) {
                SCOPED_TRACE("width " + std::to_string(width) + " column " +
                             std::to_string(column));
                Frame frame(width, 6, width, 0);
                for (int32_t y = 0; y < 6; ++y)
                    for (int32_t x = 0; x < width; ++x) frame.at(x, y) = 0;
                frame.at(column, 3) = 255;
                std::vector<uint8_t> flags(BURN_GROUPS, static_cast<uint8_t>(flagState));
                Frame twin = frame;
                ExpectSameBurn(frame, twin, flags, 5, path);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

// Many frames in a row, as the program runs them: fresh heat in the kindling row and a few
// trails each frame, the flags and the generator carried from pass to pass.
void ManyFramesInARowStayIdentical(BurnPath path) {
    for (const Shape& s :
         {Shape{320, 240, 320, 0}, Shape{640, 120, 672, 0}, Shape{52, 40, 52, 4}}) {
        SCOPED_TRACE("width " + std::to_string(s.width));
        ASSERT_EQ(SelectBurnPath(path), 1);
        std::mt19937 gen(31);
        Frame plain(s.width, s.height, s.pitch, s.offset);
        FillFrame(plain, Fill::Cold, gen);
        Frame fast = plain;
        std::vector<uint8_t> plainFlags(BURN_GROUPS, 0), fastFlags(BURN_GROUPS, 0);
        uint32_t plainRand = 2024, fastRand = 2024;
        for (int32_t frameNo = 0; frameNo < 150; ++frameNo) {
            // Same heat into both frames: a kindling row and a short trail.
            std::uniform_int_distribution<int> byte(0, 255);
            for (int32_t x = 4; x < s.width - 4; ++x) {
                const uint8_t v = static_cast<uint8_t>(byte(gen));
                plain.at(x, s.height - 2) = v;
                fast.at(x, s.height - 2) = v;
            }
            const int32_t tx =
                5 + static_cast<int32_t>(gen() % static_cast<uint32_t>(s.width - 10));
            const int32_t ty =
                3 + static_cast<int32_t>(gen() % static_cast<uint32_t>(s.height - 6));
            const uint8_t tv = static_cast<uint8_t>(128 + gen() % 128);
            plain.at(tx, ty) = tv;
            fast.at(tx, ty) = tv;

            std::memcpy(burnActive, plainFlags.data(), BURN_GROUPS);
            sim::srand(plainRand);
            plain.Install();
            BurnFirePlain();
            plainRand = sim::RandomState();
            plainFlags.assign(burnActive, burnActive + BURN_GROUPS);

            std::memcpy(burnActive, fastFlags.data(), BURN_GROUPS);
            sim::srand(fastRand);
            fast.Install();
            BurnFire();
            fastRand = sim::RandomState();
            fastFlags.assign(burnActive, burnActive + BURN_GROUPS);

            ASSERT_EQ(plainRand, fastRand) << "frame " << frameNo;
            ASSERT_EQ(FirstDifference(plainFlags, fastFlags), -1) << "frame " << frameNo;
            ASSERT_EQ(FirstDifference(plain.Contents(), fast.Contents()), -1)
                << "frame " << frameNo;
        }
    }
}

// With several threads the rows are burned in bands at once: the same bytes, flags and
// draws where sparks fire everywhere (and so meet the bands' edges, share columns with the
// spark above, and throw heat across them), on random heat, and where the buffer is
// padded, misaligned or only just tall enough to be cut. The frames differ with the
// thread count.
void BandsGiveThePlainBytes(BurnPath path, int32_t threads) {
    const std::vector<Shape> shapes = {{640, 480, 640, 0},    {320, 240, 352, 5},
                                       {1600, 1200, 1600, 0}, {100, 68, 104, 3},
                                       {100, 67, 100, 0},     {800, 600, 800, 0}};
    for (Fill fill : {Fill::Sparks, Fill::Random, Fill::Sparse}) {
        for (const Shape& s : shapes) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " fill " +
                         std::to_string(static_cast<int>(fill)));
            std::mt19937 gen(static_cast<uint32_t>(threads * 131 + s.height));
            Frame frame(s.width, s.height, s.pitch, s.offset);
            FillFrame(frame, fill, gen);
            Frame twin = frame;
            ExpectSameBurn(frame, twin, RandomFlags(gen, false), static_cast<uint32_t>(7 + threads),
                           path);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    // The same column for many rows in a row: each spark's pixel is the spark above's.
    for (const Shape& s : {Shape{20, 200, 20, 0}, Shape{12, 300, 12, 0}}) {
        SCOPED_TRACE("narrow " + std::to_string(s.width));
        std::mt19937 gen(5);
        Frame frame(s.width, s.height, s.pitch, s.offset);
        FillFrame(frame, Fill::Sparks, gen);
        Frame twin = frame;
        ExpectSameBurn(frame, twin, RandomFlags(gen, false), 99, path);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Everything a run of passes leaves behind: pixels with padding, flags and generator state.
struct BurnOutcome {
    std::vector<uint8_t> storage;
    std::vector<uint8_t> flags;
    uint32_t randomState;
    bool operator==(const BurnOutcome&) const = default;
};

BurnOutcome RunPasses(void (*pass)(), const Size& size, DrawnFill fill, uint32_t seed, int passes) {
    ResetProgramState();
    sim::srand(seed);
    TestBuffer buf(size.w, size.h, size.w + size.extraPitch);
    FillDrawn(buf, fill);
    DrawnFlags();
    buf.Install();
    for (int i = 0; i < passes; ++i) {
        pass();
        // A kindling-like bottom row keeps the picture alive from pass to pass.
        for (int32_t x = 4; x <= size.w - 5; ++x)
            buf.at(x, size.h - 2) = static_cast<uint8_t>(sim::rand() & 255);
    }
    BurnOutcome out{
        {}, std::vector<uint8_t>(burnActive, burnActive + BURN_GROUPS), sim::RandomState()};
    out.storage = buf.Pixels();
    out.storage.push_back(buf.GuardsIntact() ? 1 : 0);
    return out;
}

// Passes in a row over the model's sizes, a fresh kindling row between them.
void PassesInARowAtTheModelSizes(BurnPath path, DrawnFill fill) {
    ASSERT_EQ(SelectBurnPath(path), 1);
    for (const Size& size : ModelSizes()) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " pitch+" << size.extraPitch);
        const uint32_t seed = static_cast<uint32_t>(size.w * 17 + size.h + static_cast<int>(fill));
        const int passes = size.w * size.h > 300000 ? 3 : 8;
        const BurnOutcome fast = RunPasses(BurnFire, size, fill, seed, passes);
        const BurnOutcome plain = RunPasses(BurnFirePlain, size, fill, seed, passes);
        ASSERT_TRUE(fast == plain);
    }
}

// ---- The table -------------------------------------------------------------------------

// Thread counts: one (no bands) and four (the default on four cores or more) for every
// scene; the banded scene also on two, three and eight, more threads than rows in some.
const std::vector<int32_t> ONE_AND_FOUR = {1, 4};
const std::vector<int32_t> EVERY_COUNT = {1, 2, 3, 4, 8};

struct Scene {
    const char* name;
    const std::vector<int32_t>* threads;
    std::function<void(BurnPath path, int32_t threads)> run;
};

Scene Shapes(const char* name, std::vector<Shape> (*shapes)(), Fill fill, uint32_t seedBase) {
    return {name, &ONE_AND_FOUR,
            [=](BurnPath path, int32_t) { CheckShapes(path, shapes(), fill, seedBase); }};
}

Scene Passes(const char* name, DrawnFill fill) {
    return {name, &ONE_AND_FOUR,
            [=](BurnPath path, int32_t) { PassesInARowAtTheModelSizes(path, fill); }};
}

const std::vector<Scene>& Scenes() {
    static const std::vector<Scene> scenes = {
        Shapes("RandomHeatAtEveryTableWidth", TableShapes, Fill::Random, 1),
        Shapes("RandomHeatAtSmallWidthsPaddedAndMisaligned", SmallShapes, Fill::Random, 2),
        // Warm, mixed and cold blocks at every block tail.
        Shapes("RandomHeatAtEveryBlockTail", BlockShapes, Fill::Random, 14),
        Shapes("SparseHeatAtEveryBlockTail", BlockShapes, Fill::Sparse, 15),
        Shapes("ExtremesAtEveryBlockTail", BlockShapes, Fill::Extremes, 16),
        // Sparse heat: the cold groups are skipped, exactly those.
        Shapes("SparseHeatAtEveryTableWidth", TableShapes, Fill::Sparse, 3),
        Shapes("SparseHeatAtSmallWidths", SmallShapes, Fill::Sparse, 4),
        // Sums near 0, 6 and 1020 and every parity of the pair sums, where rounding goes
        // wrong first.
        Shapes("ExtremesAtEveryTableWidth", TableShapes, Fill::Extremes, 12),
        Shapes("ExtremesAtSmallWidths", SmallShapes, Fill::Extremes, 13),
        Shapes("EverySparkFiresAtEveryTableWidth", TableShapes, Fill::Sparks, 5),
        Shapes("EverySparkFiresAtSmallWidths", SmallShapes, Fill::Sparks, 6),
        Shapes("KindlingRowOnlyAtEveryTableWidth", TableShapes, Fill::KindledOnly, 7),
        Shapes("ColdFramesAtEveryTableWidth", TableShapes, Fill::Cold, 8),
        Shapes("KindlingRowOnlyAtSmallWidths", SmallShapes, Fill::KindledOnly, 9),
        Shapes("RandomHeatPaddedAtTableWidths", PaddedTableShapes, Fill::Random, 10),
        Shapes("SparseHeatPaddedAtTableWidths", PaddedTableShapes, Fill::Sparse, 11),
        {"EveryFlagAndColdPatternOfOneVector", &ONE_AND_FOUR,
         [](BurnPath path, int32_t) { EveryFlagAndColdPatternOfOneVector(path); }},
        {"LonePixelAtEveryColumn", &ONE_AND_FOUR,
         [](BurnPath path, int32_t) { LonePixelAtEveryColumn(path); }},
        {"ManyFramesInARowStayIdentical", &ONE_AND_FOUR,
         [](BurnPath path, int32_t) { ManyFramesInARowStayIdentical(path); }},
        {"BandsGiveThePlainBytes", &EVERY_COUNT, BandsGiveThePlainBytes},
        Passes("DenseHeatPassesInARow", DrawnFill::Dense),
        Passes("SparseHeatPassesInARow", DrawnFill::Sparse),
        Passes("SparkValuesPassesInARow", DrawnFill::SparkValues),
        Passes("StripesPassesInARow", DrawnFill::Stripes),
        Passes("ColdPassesInARow", DrawnFill::Cold),
    };
    return scenes;
}

struct Row {
    BurnPath path;
    int32_t threads;
    const Scene* scene;
};

// How GoogleTest shows a row (and ctest names it): "avx2, 4 threads, LonePixelAtEveryColumn".
void PrintTo(const Row& row, std::ostream* os) {
    *os << BurnPathName(row.path) << ", " << row.threads
        << (row.threads == 1 ? " thread, " : " threads, ") << row.scene->name;
}

// Path x thread count x scene.
std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (BurnPath path : PATHS)
        for (const Scene& scene : Scenes())
            for (int32_t threads : *scene.threads) rows.push_back({path, threads, &scene});
    return rows;
}

class BurnPathEquality : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        const BurnPath path = GetParam().path;
        if (!BurnPathSupported(path)) {
            GTEST_SKIP() << "the " << BurnPathName(path) << " burn is above what this CPU runs ("
                         << CpuLevelName(MachineCpuLevel()) << ") or the cap ("
                         << CpuLevelName(CpuCap()) << ")";
        }
        threadsBefore_ = RoundThreads();
        SetRoundThreads(GetParam().threads);
        ASSERT_EQ(RoundThreads(), GetParam().threads);
    }
    void TearDown() override {
        SelectBurnPath(BurnPath::Best);
        if (threadsBefore_ > 0) SetRoundThreads(threadsBefore_);
    }

private:
    int32_t threadsBefore_ = 0;
};

TEST_P(BurnPathEquality, BurnsThePlainBytes) {
    GetParam().scene->run(GetParam().path, GetParam().threads);
}

INSTANTIATE_TEST_SUITE_P(Table, BurnPathEquality, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(BurnPathName(info.param.path)) + "_threads" +
                                    std::to_string(info.param.threads) + "_" +
                                    info.param.scene->name;
                         });

// Best picks a path the CPU runs, and a path it cannot run is refused without a change.
TEST(BurnPathDispatch, SelectionReportsThePathInUse) {
    ASSERT_EQ(SelectBurnPath(BurnPath::Best), 1);
    EXPECT_NE(CurrentBurnPath(), BurnPath::Best);
    EXPECT_TRUE(BurnPathSupported(CurrentBurnPath()));
    for (BurnPath path : PATHS) {
        if (BurnPathSupported(path)) {
            EXPECT_EQ(SelectBurnPath(path), 1);
            EXPECT_EQ(CurrentBurnPath(), path);
        } else {
            const BurnPath before = CurrentBurnPath();
            EXPECT_EQ(SelectBurnPath(path), 0);
            EXPECT_EQ(CurrentBurnPath(), before);
        }
    }
    SelectBurnPath(BurnPath::Best);
}

}  // namespace
