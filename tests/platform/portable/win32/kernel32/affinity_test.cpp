// affinity_test.cpp -- GetCurrentProcess and GetProcessAffinityMask over the scheduler's affinity
#include <gtest/gtest.h>

#include <sched.h>

#include <vector>

#include "platform/platform.h"

namespace {

int32_t Bits(DWORD_PTR mask) {
    int32_t count = 0;
    for (; mask != 0; mask &= mask - 1) ++count;
    return count;
}

// Narrows the calling thread's affinity within a test and puts it back afterwards.
class AffinityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sched_getaffinity(0, sizeof saved_, &saved_), 0);
        for (int32_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) allowed_.push_back(cpu);
        ASSERT_FALSE(allowed_.empty());
    }
    void TearDown() override { EXPECT_EQ(sched_setaffinity(0, sizeof saved_, &saved_), 0); }

    void Narrow(const std::vector<int32_t>& cpus) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int32_t cpu : cpus) CPU_SET(cpu, &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    }

    cpu_set_t saved_{};
    std::vector<int32_t> allowed_;
};

// As on Windows: the pseudo-handle -1, the only process the call answers for, and both
// masks required.
TEST_F(AffinityTest, AnswersForTheCurrentProcessOnly) {
    EXPECT_EQ(GetCurrentProcess(), reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)));
    DWORD_PTR process = 0, system = 0;
    EXPECT_FALSE(GetProcessAffinityMask(nullptr, &process, &system));
    EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), nullptr, &system));
    EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), &process, nullptr));
    EXPECT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
}

// The mask has a bit for each CPU of the affinity, and the system's mask holds it.
TEST_F(AffinityTest, MaskIsTheAffinitySet) {
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    const int32_t width = static_cast<int32_t>(8 * sizeof(DWORD_PTR));
    const int32_t expected = static_cast<int32_t>(allowed_.size()) < width
                                 ? static_cast<int32_t>(allowed_.size())
                                 : width;
    EXPECT_EQ(Bits(process), expected);
    EXPECT_EQ(process & system, process);
    if (allowed_.back() < width) {
        for (int32_t cpu : allowed_) EXPECT_TRUE((process >> cpu) & 1) << "cpu " << cpu;
    }
}

// A narrowed affinity is what the mask then says, CPU for CPU; widened again, it follows.
TEST_F(AffinityTest, MaskFollowsANarrowedAffinity) {
    const int32_t width = static_cast<int32_t>(8 * sizeof(DWORD_PTR));
    std::vector<int32_t> narrow{allowed_[0]};
    if (allowed_.size() > 1) narrow.push_back(allowed_.back());
    for (size_t count = 1; count <= narrow.size(); ++count) {
        const std::vector<int32_t> cpus(narrow.begin(),
                                        narrow.begin() + static_cast<std::ptrdiff_t>(count));
        SCOPED_TRACE("cpus " + std::to_string(count));
        Narrow(cpus);
        DWORD_PTR process = 0, system = 0;
        ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
        EXPECT_EQ(Bits(process), static_cast<int32_t>(count));
        EXPECT_EQ(process & system, process);
        DWORD_PTR wanted = 0;
        bool fits = true;
        for (int32_t cpu : cpus) {
            if (cpu >= width) {
                fits = false;
            } else {
                wanted |= DWORD_PTR{1} << cpu;
            }
        }
        if (fits) {
            EXPECT_EQ(process, wanted);
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof saved_, &saved_), 0);
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    EXPECT_EQ(Bits(process), static_cast<int32_t>(allowed_.size()) < width
                                 ? static_cast<int32_t>(allowed_.size())
                                 : width);
}

}  // namespace
