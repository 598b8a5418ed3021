// kernel_choice_test.cpp -- the cap on the kernel family and the paths each stage chooses under it
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/cpu_cap.h"
#include "sim/stages/burn_dispatch.h"
#include "support/trig_batch.h"
#ifndef _WIN32
#include "platform/portable/api/palette_rows.h"
#endif

namespace {

// Restores the cap the run started with (CINDER_CPU or --cpu, or none).
class KernelChoice : public testing::Test {
protected:
    void TearDown() override {
        SetCpuCap(before_);
        SelectBurnPath(BurnPath::Best);
        SelectTrigBatchPath(TrigBatchPath::Best);
#ifndef _WIN32
        portable::SelectPaletteRowPath(portable::PaletteRowPath::Best);
#endif
    }

    const CpuLevel before_ = CpuCap();
};

CpuLevel LevelOf(BurnPath path) {
    switch (path) {
    case BurnPath::Scalar: return CpuLevel::Scalar;
    case BurnPath::Sse2: return CpuLevel::Sse2;
    case BurnPath::Avx2: return CpuLevel::Avx2;
    case BurnPath::Avx512: return CpuLevel::Avx512;
    case BurnPath::Best: break;
    }
    return CpuLevel::Best;
}

// What each cap chooses on a CPU with every extension; a CPU with fewer gets the best it has.
struct CapCase {
    CpuLevel cap;
    BurnPath burn;
    bool wide;  // the palette rows' and trig batches' AVX-512 paths
};

constexpr CapCase kCases[] = {
    {CpuLevel::Scalar, BurnPath::Scalar, false}, {CpuLevel::Sse2, BurnPath::Sse2, false},
    {CpuLevel::Avx2, BurnPath::Avx2, false},     {CpuLevel::Avx512, BurnPath::Avx512, true},
    {CpuLevel::Best, BurnPath::Avx512, true},
};

TEST_F(KernelChoice, EachStageChoosesTheBestPathTheCpuAndTheCapAllow) {
    const CpuLevel machine = MachineCpuLevel();
    // Choices already made under another cap are made again after each change.
    SelectBurnPath(BurnPath::Scalar);
    SelectTrigBatchPath(TrigBatchPath::Scalar);
    for (const CapCase& c : kCases) {
        SCOPED_TRACE(std::string("cap ") + CpuLevelName(c.cap) + " on a CPU of " +
                     CpuLevelName(machine));
        const CpuLevel cap = SetCpuCap(c.cap);
        EXPECT_EQ(cap, c.cap == CpuLevel::Best ? CpuLevel::Best : std::min(c.cap, machine));

        const CpuLevel burnLevel = std::min(LevelOf(c.burn), machine);
        EXPECT_STREQ(CpuLevelName(LevelOf(CurrentBurnPath())), CpuLevelName(burnLevel));
        for (BurnPath path : {BurnPath::Scalar, BurnPath::Sse2, BurnPath::Avx2, BurnPath::Avx512}) {
            EXPECT_EQ(BurnPathSupported(path), LevelOf(path) <= burnLevel) << BurnPathName(path);
        }

        // AVX-512 F is all the trig batches need: with the cap lifted a CPU that has it
        // but not the rest of the avx512 level still uses them.
        const bool trigWide =
            c.wide && CpuHasAvx512F() && (c.cap == CpuLevel::Best || machine == CpuLevel::Avx512);
        EXPECT_STREQ(TrigBatchPathName(CurrentTrigBatchPath()), trigWide ? "avx512" : "scalar");
        EXPECT_EQ(TrigBatchPathSupported(TrigBatchPath::Avx512), trigWide);
#ifndef _WIN32
        const bool rowsWide = c.wide && machine == CpuLevel::Avx512;
        EXPECT_STREQ(portable::PaletteRowPathName(portable::CurrentPaletteRowPath()),
                     rowsWide ? "avx512" : "plain");
        EXPECT_EQ(portable::PaletteRowPathSupported(portable::PaletteRowPath::Avx512), rowsWide);
#endif
    }
}

// A path above the cap is refused and leaves the choice as it was, as one the CPU lacks is.
TEST_F(KernelChoice, SelectingAPathAboveTheCapChangesNothing) {
    SetCpuCap(CpuLevel::Sse2);
    EXPECT_EQ(CurrentBurnPath(), BurnPath::Sse2);
    EXPECT_EQ(SelectBurnPath(BurnPath::Avx2), 0);
    EXPECT_EQ(SelectBurnPath(BurnPath::Avx512), 0);
    EXPECT_EQ(CurrentBurnPath(), BurnPath::Sse2);
    EXPECT_EQ(SelectBurnPath(BurnPath::Scalar), 1);
    EXPECT_EQ(CurrentBurnPath(), BurnPath::Scalar);
    EXPECT_EQ(SelectTrigBatchPath(TrigBatchPath::Avx512), 0);
    EXPECT_EQ(CurrentTrigBatchPath(), TrigBatchPath::Scalar);
#ifndef _WIN32
    EXPECT_EQ(portable::SelectPaletteRowPath(portable::PaletteRowPath::Avx512), 0);
    EXPECT_EQ(portable::CurrentPaletteRowPath(), portable::PaletteRowPath::Plain);
#endif
}

// The first use after a change of the cap may come from several threads at once (the
// steering's workers call the trig batches): each runs the path a lone caller is given.
TEST_F(KernelChoice, ThreadsChoosingAtOnceGetWhatALoneCallerGets) {
    constexpr int THREADS = 4;
    for (const CapCase& c : kCases) {
        SCOPED_TRACE(std::string("cap ") + CpuLevelName(c.cap));
        SetCpuCap(c.cap);
        const BurnPath burn = CurrentBurnPath();
        const TrigBatchPath trig = CurrentTrigBatchPath();
        SetCpuCap(c.cap);  // a new generation: the next uses choose again
        std::atomic<int> unstarted{THREADS};
        std::vector<BurnPath> burns(THREADS, BurnPath::Best);
        std::vector<TrigBatchPath> trigs(THREADS, TrigBatchPath::Best);
        std::vector<std::thread> threads;
        for (int i = 0; i < THREADS; ++i) {
            threads.emplace_back([&, i] {
                unstarted.fetch_sub(1);
                while (unstarted.load() > 0) std::this_thread::yield();
                burns[i] = CurrentBurnPath();
                trigs[i] = CurrentTrigBatchPath();
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (int i = 0; i < THREADS; ++i) {
            EXPECT_EQ(burns[i], burn) << "thread " << i;
            EXPECT_EQ(trigs[i], trig) << "thread " << i;
        }
    }
}

TEST(CpuLevelNames, ReadExactlyTheFiveNames) {
    for (CpuLevel level :
         {CpuLevel::Scalar, CpuLevel::Sse2, CpuLevel::Avx2, CpuLevel::Avx512, CpuLevel::Best}) {
        CpuLevel read = CpuLevel::Scalar;
        EXPECT_TRUE(ParseCpuLevel(CpuLevelName(level), &read)) << CpuLevelName(level);
        EXPECT_EQ(read, level);
    }
    for (const char* bad : {"", "AVX2", "avx", "avx5120", "sse", " best", "scalar "}) {
        CpuLevel read = CpuLevel::Avx2;
        EXPECT_FALSE(ParseCpuLevel(bad, &read)) << "'" << bad << "'";
        EXPECT_EQ(read, CpuLevel::Avx2);
    }
    EXPECT_FALSE(ParseCpuLevel(nullptr, nullptr));
    EXPECT_NE(MachineCpuLevel(), CpuLevel::Best);
}

}  // namespace
