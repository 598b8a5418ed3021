// trig_mpfr_test.cpp -- Sin, Cos and Atan2 against MPFR's correctly rounded values, the
// fast paths against their error bound, the slow path alone, and the batches on the same sets
//
// A sample of 10^6 arguments per function by default; CINDER_TRIG_FULL=1 runs every set at
// its full size (make trig-check). Spread over the machine's cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cpu_cap.h"
#include "support/trig.h"
#include "support/trig_batch.h"
#include "support/trig_fast.h"
#include "support/trig_wide.h"
#include "tests/trig/mpfr_reference.h"
#include "tests/trig/trig_sets.h"

namespace {

using trig_sets::Argument;
using trig_sets::Function;
using trig_sets::Set;

bool FullRun() {
    const char* v = std::getenv("CINDER_TRIG_FULL");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

int64_t CountOf(const Set& set) { return FullRun() ? set.full : set.sample; }

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Equal bits, or both NaN.
bool Same(double a, double b) { return std::isnan(a) ? std::isnan(b) : Bits(a) == Bits(b); }

double Ours(Function f, Argument a) {
    return f == Function::Sin ? Sin(a.x) : f == Function::Cos ? Cos(a.x) : Atan2(a.y, a.x);
}

// body(i) for i < count, over every core (at most 16).
void Parallel(int64_t count, const std::function<void(int64_t begin, int64_t end)>& body) {
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    std::vector<std::thread> pool;
    const int64_t chunk = (count + threads - 1) / threads;
    for (int t = 0; t < threads; ++t) {
        const int64_t begin = t * chunk, end = std::min(count, begin + chunk);
        // Each thread frees MPFR's caches of its own (constants kept per thread) as it ends.
        if (begin < end)
            pool.emplace_back([&body, begin, end] {
                body(begin, end);
                mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
            });
    }
    for (std::thread& th : pool) th.join();
}

// Collects the first few failures of a parallel run.
struct Failures {
    std::mutex lock;
    std::atomic<int64_t> count{0};
    std::vector<std::string> first;
    void Add(const std::string& text) {
        if (count.fetch_add(1) < 10) {
            std::lock_guard<std::mutex> hold(lock);
            first.push_back(text);
        }
    }
    std::string Report() const {
        std::string s;
        for (const std::string& t : first) s += "\n  " + t;
        return s;
    }
};

std::string Describe(Function f, Argument a) {
    char text[160];
    if (f == Function::Atan2) std::snprintf(text, sizeof text, "Atan2(%a, %a)", a.y, a.x);
    else std::snprintf(text, sizeof text, "%s(%a)", trig_sets::FunctionName(f), a.x);
    return text;
}

std::string SetName(const testing::TestParamInfo<size_t>& info) {
    const Set& set = trig_sets::Sets()[info.param];
    std::string name = std::string(trig_sets::FunctionName(set.function)) + "_";
    for (const char* c = set.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

std::vector<size_t> AllSets() {
    std::vector<size_t> v(trig_sets::Sets().size());
    for (size_t i = 0; i < v.size(); ++i) v[i] = i;
    return v;
}

// ---- Every result against MPFR ------------------------------------------------------------

class TrigAgainstMpfr : public testing::TestWithParam<size_t> {};

TEST_P(TrigAgainstMpfr, EveryResultIsTheCorrectlyRoundedOne) {
    const Set& set = trig_sets::Sets()[GetParam()];
    const std::vector<Argument> args = trig_sets::Draw(set, CountOf(set));
    Failures failures;
    std::atomic<int64_t> nearest{
        0};  // arguments whose exact value lies within 2^-40 ulp of a midpoint
    const uint64_t slowBefore = TrigWideCalls();
    Parallel(int64_t(args.size()), [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            const Argument a = args[size_t(i)];
            const double ours = Ours(set.function, a),
                         expected = mpfr_reference::Rounded(set.function, a);
            if (!Same(ours, expected)) {
                char text[80];
                std::snprintf(text, sizeof text, " gave %a, MPFR %a", ours, expected);
                failures.Add(Describe(set.function, a) + text);
            }
        }
    });
    const uint64_t slow = TrigWideCalls() - slowBefore;
    // The Taylor-edge sets are built to hold results next to midpoints: they must reach the
    // slow path, or they test nothing the other sets do not.
    if (std::strcmp(set.name, "Taylor edges") == 0) {
        Parallel(std::min<int64_t>(int64_t(args.size()), 20000), [&](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i)
                if (mpfr_reference::MidpointDistance(set.function, args[size_t(i)]) < 0x1p-40)
                    ++nearest;
        });
        EXPECT_GT(slow, 0u) << "no argument of the set needed the slow path";
        EXPECT_GT(nearest.load(), 0) << "no result within 2^-40 ulp of a midpoint";
    }
    std::printf("[ trig     ] %-5s %-28s %9zu arguments, %" PRId64 " mismatches, slow path %" PRIu64
                " times (%.2g)\n",
                trig_sets::FunctionName(set.function), set.name, args.size(), failures.count.load(),
                slow, double(slow) / double(args.size()));
    RecordProperty("arguments", std::to_string(args.size()));
    RecordProperty("slow_path_calls", std::to_string(slow));
    EXPECT_EQ(failures.count.load(), 0) << failures.Report();
}

INSTANTIATE_TEST_SUITE_P(Sets, TrigAgainstMpfr, testing::ValuesIn(AllSets()), SetName);

// ---- The fast paths within their bound, the slow path alone ----------------------------------

// The fast paths' hi + lo before rounding: within FAST_PATH_BOUND of the exact value on the
// first 20000 arguments of every set (where the fast path is the one taken).
TEST_P(TrigAgainstMpfr, FastPathStaysWithinItsErrorBound) {
    const Set& set = trig_sets::Sets()[GetParam()];
    const std::vector<Argument> args = trig_sets::Draw(set, std::min<int64_t>(CountOf(set), 20000));
    std::mutex lock;
    double worst = -1000;
    Argument worstAt{0, 0};
    Parallel(int64_t(args.size()), [&](int64_t begin, int64_t end) {
        double local = -1000;
        Argument localAt{0, 0};
        for (int64_t i = begin; i < end; ++i) {
            const Argument a = args[size_t(i)];
            double hi, lo;
            if (set.function == Function::Atan2) {
                if (!Atan2Fast(a.y, a.x, hi, lo)) continue;
            } else {
                if (!(std::fabs(a.x) >= 0x1p-26 && std::fabs(a.x) <= DBL_MAX)) continue;
                SinCosFast(a.x, set.function == Function::Cos, hi, lo);
            }
            const double e = mpfr_reference::Log2RelativeError(set.function, a, hi, lo);
            if (e > local) local = e, localAt = a;
        }
        std::lock_guard<std::mutex> hold(lock);
        if (local > worst) worst = local, worstAt = localAt;
    });
    RecordProperty("worst_log2_relative_error", std::to_string(worst));
    EXPECT_LE(worst, std::log2(FAST_PATH_BOUND)) << "at " << Describe(set.function, worstAt);
}

// The slow path on its own (it runs too rarely for the sets to test it through the
// functions): the first 3000 arguments of every set that it takes.
TEST_P(TrigAgainstMpfr, SlowPathAloneIsCorrectlyRounded) {
    const Set& set = trig_sets::Sets()[GetParam()];
    const std::vector<Argument> args = trig_sets::Draw(set, std::min<int64_t>(CountOf(set), 3000));
    Failures failures;
    Parallel(int64_t(args.size()), [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            const Argument a = args[size_t(i)];
            double ours, expected;
            if (set.function == Function::Atan2) {
                double hi, lo;
                if (!Atan2Fast(a.y, a.x, hi, lo)) continue;  // only where the fast path would be
                ours = Atan2Wide(std::fabs(a.y), std::fabs(a.x), std::signbit(a.x));
                expected = std::fabs(mpfr_reference::Rounded(set.function, a));
            } else {
                const double ax = std::fabs(a.x);
                if (!(ax >= 0x1p-26 && ax <= DBL_MAX)) continue;
                ours = set.function == Function::Sin ? SinWide(ax) : CosWide(ax);
                expected = mpfr_reference::Rounded(set.function, {0, ax});
            }
            if (!Same(ours, expected)) {
                char text[80];
                std::snprintf(text, sizeof text, " slow path gave %a, MPFR %a", ours, expected);
                failures.Add(Describe(set.function, a) + text);
            }
        }
    });
    EXPECT_EQ(failures.count.load(), 0) << failures.Report();
}

// ---- The batches on the same sets ------------------------------------------------------------

class TrigBatchOnSets : public testing::TestWithParam<std::tuple<size_t, TrigBatchPath>> {
protected:
    void SetUp() override {
        const TrigBatchPath path = std::get<1>(GetParam());
        if (SelectTrigBatchPath(path) != 1) {
            GTEST_SKIP() << "the " << TrigBatchPathName(path)
                         << " batches are above what this CPU runs ("
                         << CpuLevelName(MachineCpuLevel()) << ") or the cap ("
                         << CpuLevelName(CpuCap()) << ")";
        }
    }
    void TearDown() override { SelectTrigBatchPath(TrigBatchPath::Best); }
};

TEST_P(TrigBatchOnSets, GiveTheScalarBits) {
    const Set& set = trig_sets::Sets()[std::get<0>(GetParam())];
    const std::vector<Argument> args = trig_sets::Draw(set, CountOf(set));
    const int32_t n = int32_t(args.size());
    const size_t size = static_cast<size_t>(n);
    std::vector<double> y(size), x(size), first(size), second(size);
    for (int32_t i = 0; i < n; ++i)
        y[size_t(i)] = args[size_t(i)].y, x[size_t(i)] = args[size_t(i)].x;
    if (set.function == Function::Atan2) Atan2Batch(y.data(), x.data(), first.data(), n);
    else SinCosBatch(x.data(), first.data(), second.data(), n);
    int64_t wrong = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Argument a = args[size_t(i)];
        const bool ok = set.function == Function::Atan2
                            ? Same(first[size_t(i)], Atan2(a.y, a.x))
                            : Same(first[size_t(i)], Sin(a.x)) && Same(second[size_t(i)], Cos(a.x));
        if (!ok && wrong++ < 10)
            ADD_FAILURE() << Describe(set.function, a) << " differs in the batch";
    }
}

std::string BatchName(const testing::TestParamInfo<std::tuple<size_t, TrigBatchPath>>& info) {
    return SetName(testing::TestParamInfo<size_t>(std::get<0>(info.param), info.index)) + "_" +
           TrigBatchPathName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sets, TrigBatchOnSets,
                         testing::Combine(testing::ValuesIn(AllSets()),
                                          testing::Values(TrigBatchPath::Scalar,
                                                          TrigBatchPath::Avx512)),
                         BatchName);

}  // namespace
