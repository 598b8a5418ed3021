// sim_burn_fast_test.cpp -- every BurnFire path against the plain pass, byte for byte
//
// Each case builds one frame (pixels, flags, generator state), burns a copy with
// BurnFirePlain and a copy with BurnFire on a forced path, and demands the same
// pixels (padding included), the same burnActive and the same generator state. Each test
// runs once per path; a path the CPU cannot run (or the cap excludes) is skipped.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/cpu_cap.h"
#include "sim/burn.h"
#include "sim/burn_dispatch.h"
#include "sim/random.h"
#include "sim/round_pool.h"
#include "sim/state.h"

namespace {

constexpr BurnPath kPaths[] = {BurnPath::Scalar, BurnPath::Sse2, BurnPath::Avx2, BurnPath::Avx512};

// A frame buffer with its own storage: `offset` bytes past a 64-byte boundary, `pitch`
// bytes per row, and guard rows above and below that no pass may touch.
class Frame {
public:
    static constexpr int32_t kGuardRows = 2;

    Frame(int32_t width, int32_t height, int32_t pitch, int32_t offset)
        : width_(width), height_(height), pitch_(pitch), offset_(offset),
          storage_(static_cast<std::size_t>(pitch) * (height + 2 * kGuardRows) + 128, 0x5A) {}
    // A copy holds the same bytes at the same alignment.
    Frame(const Frame& other) : Frame(other.width_, other.height_, other.pitch_, other.offset_) {
        std::memcpy(Start(), const_cast<Frame&>(other).Start(), Bytes());
    }
    Frame& operator=(const Frame&) = delete;

    uint8_t* bits() { return Start() + static_cast<std::size_t>(pitch_) * kGuardRows; }
    uint8_t& at(int32_t x, int32_t y) { return bits()[static_cast<std::ptrdiff_t>(y) * pitch_ + x]; }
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
    std::size_t Bytes() const { return static_cast<std::size_t>(pitch_) * (height_ + 2 * kGuardRows); }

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
void ExpectSameBurn(Frame& frame, Frame& twin, const std::vector<uint8_t>& flags,
                    uint32_t seed, BurnPath path) {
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
                    static constexpr uint8_t kEdges[] = {0,   1,   2,   3,   4,   5,   6,   7,
                                                         8,   9,   125, 126, 127, 128, 129, 130,
                                                         250, 251, 252, 253, 254, 255};
                    v = kEdges[static_cast<std::size_t>(byte(gen)) % sizeof kEdges];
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
    for (uint8_t& v : flags) v = static_cast<uint8_t>(anyByte ? (bit(gen) ? byte(gen) : 0) : bit(gen));
    return flags;
}

void CheckShapes(BurnPath path, const std::vector<Shape>& shapes, Fill fill, uint32_t seedBase) {
    for (const Shape& s : shapes) {
        for (int32_t flagKind = 0; flagKind < 3; ++flagKind) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " pitch " +
                         std::to_string(s.pitch) + " offset " + std::to_string(s.offset) + " flags " +
                         std::to_string(flagKind));
            std::mt19937 gen(seedBase + 977u * static_cast<uint32_t>(s.width) +
                             static_cast<uint32_t>(s.pitch - s.width + s.offset + flagKind));
            Frame frame(s.width, s.height, s.pitch, s.offset);
            FillFrame(frame, fill, gen);
            Frame twin = frame;
            std::vector<uint8_t> flags =
                flagKind == 0 ? std::vector<uint8_t>(BURN_GROUPS, 0) : RandomFlags(gen, flagKind == 2);
            ExpectSameBurn(frame, twin, flags, seedBase + static_cast<uint32_t>(s.width), path);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// The equality tests, once per path.
class BurnFastEquality : public ::testing::TestWithParam<BurnPath> {
protected:
    void SetUp() override {
        if (!BurnPathSupported(GetParam())) {
            GTEST_SKIP() << "the " << BurnPathName(GetParam()) << " burn is above what this CPU runs ("
                         << CpuLevelName(MachineCpuLevel()) << ") or the cap (" << CpuLevelName(CpuCap()) << ")";
        }
    }
    void TearDown() override { SelectBurnPath(BurnPath::Best); }

    void Check(const std::vector<Shape>& shapes, Fill fill, uint32_t seedBase) {
        CheckShapes(GetParam(), shapes, fill, seedBase);
    }
};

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

TEST_P(BurnFastEquality, RandomHeatAtEveryTableWidth) { Check(TableShapes(), Fill::Random, 1); }

TEST_P(BurnFastEquality, RandomHeatAtSmallWidthsPaddedAndMisaligned) {
    Check(SmallShapes(), Fill::Random, 2);
}

TEST_P(BurnFastEquality, WarmMixedAndColdBlocksAtEveryBlockTail) {
    Check(BlockShapes(), Fill::Random, 14);
    Check(BlockShapes(), Fill::Sparse, 15);
    Check(BlockShapes(), Fill::Extremes, 16);
}

TEST_P(BurnFastEquality, SparseHeatSkipsExactlyTheColdGroups) {
    Check(TableShapes(), Fill::Sparse, 3);
    Check(SmallShapes(), Fill::Sparse, 4);
}

// Sums near 0, 6 and 1020 and every parity of the pair sums, where rounding goes wrong first.
TEST_P(BurnFastEquality, ValuesAtTheEdgesOfTheArithmetic) {
    Check(TableShapes(), Fill::Extremes, 12);
    Check(SmallShapes(), Fill::Extremes, 13);
}

TEST_P(BurnFastEquality, EverySparkFires) {
    Check(TableShapes(), Fill::Sparks, 5);
    Check(SmallShapes(), Fill::Sparks, 6);
}

TEST_P(BurnFastEquality, KindlingRowOnlyAndColdFrames) {
    Check(TableShapes(), Fill::KindledOnly, 7);
    Check(TableShapes(), Fill::Cold, 8);
    Check(SmallShapes(), Fill::KindledOnly, 9);
}

// Padded rows at the table widths: pitches a display driver could give.
TEST_P(BurnFastEquality, PaddedPitchAtTableWidths) {
    std::vector<Shape> shapes;
    for (const Resolution& r : resolutionTable) {
        shapes.push_back({r.width, 64, r.width + 32, 0});
        shapes.push_back({r.width, 64, r.width + 60, 4});
        shapes.push_back({r.width, 64, 2048, 0});
    }
    Check(shapes, Fill::Random, 10);
    Check(shapes, Fill::Sparse, 11);
}

// One burned row (row 2 of a 5-row frame: no spark) of eight groups, the width of one AVX2
// vector: every combination of old flags and warm groups below, over random pixels.
TEST_P(BurnFastEquality, EveryFlagAndColdPatternOfOneVector) {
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
                if (isWarm) frame.at(4 * j + static_cast<int32_t>(gen() % 4), 3) = static_cast<uint8_t>(warm(gen));
            }
            std::vector<uint8_t> flags(BURN_GROUPS, 0);
            for (int32_t j = 1; j <= 8; ++j) flags[j] = (flagMask >> (j - 1)) & 1;
            Frame twin = frame;
            ExpectSameBurn(frame, twin, flags, 77, GetParam());
            if (HasFatalFailure()) return;
        }
    }
}

// A lone hot pixel at every column of the row below, in the first and last groups too,
// with the neighbouring flags set and clear.
TEST_P(BurnFastEquality, LonePixelAtEveryColumn) {
    for (int32_t width : {36, 68, 100, 132}) {
        for (int32_t column = 0; column < width; ++column) {
            for (int32_t flagState = 0; flagState < 2; ++flagState) {
                SCOPED_TRACE("width " + std::to_string(width) + " column " + std::to_string(column));
                Frame frame(width, 6, width, 0);
                for (int32_t y = 0; y < 6; ++y)
                    for (int32_t x = 0; x < width; ++x) frame.at(x, y) = 0;
                frame.at(column, 3) = 255;
                std::vector<uint8_t> flags(BURN_GROUPS, static_cast<uint8_t>(flagState));
                Frame twin = frame;
                ExpectSameBurn(frame, twin, flags, 5, GetParam());
                if (HasFatalFailure()) return;
            }
        }
    }
}

// Many frames in a row, as the program runs them: fresh heat in the kindling row and a few
// trails each frame, the flags and the generator carried from pass to pass.
TEST_P(BurnFastEquality, ManyFramesInARowStayIdentical) {
    for (const Shape& s : {Shape{320, 240, 320, 0}, Shape{640, 120, 672, 0},
                           Shape{52, 40, 52, 4}}) {
        SCOPED_TRACE("width " + std::to_string(s.width));
        ASSERT_EQ(SelectBurnPath(GetParam()), 1);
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
            const int32_t tx = 5 + static_cast<int32_t>(gen() % static_cast<uint32_t>(s.width - 10));
            const int32_t ty = 3 + static_cast<int32_t>(gen() % static_cast<uint32_t>(s.height - 6));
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
// draws on any thread count, where sparks fire everywhere (and so meet the bands' edges,
// share columns with the spark above, and throw heat across them), on random heat, and
// where the buffer is padded, misaligned or only just tall enough to be cut.
TEST_P(BurnFastEquality, BandsOnAnyThreadCountGiveThePlainBytes) {
    const int32_t before = RoundThreads();
    const std::vector<Shape> shapes = {{640, 480, 640, 0}, {320, 240, 352, 5}, {1600, 1200, 1600, 0},
                                       {100, 68, 104, 3}, {100, 67, 100, 0}, {800, 600, 800, 0}};
    for (int32_t threads : {1, 2, 3, 4, 8}) {
        SetRoundThreads(threads);
        for (Fill fill : {Fill::Sparks, Fill::Random, Fill::Sparse}) {
            for (const Shape& s : shapes) {
                SCOPED_TRACE("threads " + std::to_string(threads) + " " + std::to_string(s.width) + "x" +
                             std::to_string(s.height) + " fill " + std::to_string(static_cast<int>(fill)));
                std::mt19937 gen(static_cast<uint32_t>(threads * 131 + s.height));
                Frame frame(s.width, s.height, s.pitch, s.offset);
                FillFrame(frame, fill, gen);
                Frame twin = frame;
                ExpectSameBurn(frame, twin, RandomFlags(gen, false), static_cast<uint32_t>(7 + threads), GetParam());
                if (HasFatalFailure()) break;
            }
        }
        // The same column for many rows in a row: each spark's pixel is the spark above's.
        for (const Shape& s : {Shape{20, 200, 20, 0}, Shape{12, 300, 12, 0}}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + " narrow " + std::to_string(s.width));
            std::mt19937 gen(5);
            Frame frame(s.width, s.height, s.pitch, s.offset);
            FillFrame(frame, Fill::Sparks, gen);
            Frame twin = frame;
            ExpectSameBurn(frame, twin, RandomFlags(gen, false), 99, GetParam());
        }
    }
    SetRoundThreads(before);
}

INSTANTIATE_TEST_SUITE_P(Paths, BurnFastEquality, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<BurnPath>& info) { return std::string(BurnPathName(info.param)); });

// Best picks a path the CPU runs, and a path it cannot run is refused without a change.
TEST(BurnFastDispatch, SelectionReportsThePathInUse) {
    ASSERT_EQ(SelectBurnPath(BurnPath::Best), 1);
    EXPECT_NE(CurrentBurnPath(), BurnPath::Best);
    EXPECT_TRUE(BurnPathSupported(CurrentBurnPath()));
    for (BurnPath path : kPaths) {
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
