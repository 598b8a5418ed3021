// round_pool_stress_test.cpp -- the round pool under load, and its default thread count
//
// The pool's hangs and stale reads have only ever shown under load: more threads than
// cores, rounds back to back, a thread late to a round. The stress test runs the frame's
// job shapes (and every other mix of owned items, meeting and second half) round after
// round with eight threads on two cores while the claim hook holds one thread back on some
// rounds, and checks every round item by item; a watchdog fails the test if a round never
// ends. The default thread count is checked under narrowed affinities.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include "platform/platform.h"
#else
#include <dirent.h>
#include <sched.h>

#include <cerrno>
#endif

#include "sim/stages/round_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

// ---- Affinity ----------------------------------------------------------------------------

// Narrows every thread of the process to some of the CPUs it may use now, and puts the
// process's affinity back when it goes. New threads inherit the pinned affinity from the
// thread that starts them (the pool's workers are started by the caller).
class ProcessPin {
public:
    ProcessPin() {
#if defined(_WIN32)
        DWORD_PTR system = 0;
        saved_ = GetProcessAffinityMask(GetCurrentProcess(), &mask_, &system) != 0;
#else
        saved_ = sched_getaffinity(0, sizeof mask_, &mask_) == 0;
#endif
    }
    ~ProcessPin() {
        if (pinned_) Apply(mask_);
    }
    ProcessPin(const ProcessPin&) = delete;
    ProcessPin& operator=(const ProcessPin&) = delete;

    // The CPUs the process may use now, in order (empty when the OS does not say).
    std::vector<int32_t> Allowed() const {
        std::vector<int32_t> cpus;
        if (!saved_) return cpus;
#if defined(_WIN32)
        for (int32_t cpu = 0; cpu < static_cast<int32_t>(8 * sizeof(DWORD_PTR)); ++cpu)
            if ((mask_ >> cpu) & 1) cpus.push_back(cpu);
#else
        for (int32_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &mask_)) cpus.push_back(cpu);
#endif
        return cpus;
    }

    // Limits the process to these CPUs; false when the OS refuses.
    bool Pin(const std::vector<int32_t>& cpus) {
        if (!saved_) return false;
#if defined(_WIN32)
        DWORD_PTR mask = 0;
        for (int32_t cpu : cpus) mask |= DWORD_PTR{1} << cpu;
#else
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (int32_t cpu : cpus) CPU_SET(cpu, &mask);
#endif
        pinned_ = true;
        return Apply(mask);
    }

private:
#if defined(_WIN32)
    static bool Apply(DWORD_PTR mask) {
        return SetProcessAffinityMask(GetCurrentProcess(), mask) != 0;
    }
    DWORD_PTR mask_ = 0;
#else
    // The calling thread first, so that a thread it starts meanwhile inherits the new set;
    // then every thread of the process by its id.
    static bool Apply(const cpu_set_t& mask) {
        if (sched_setaffinity(0, sizeof mask, &mask) != 0) return false;
        DIR* const tasks = opendir("/proc/self/task");
        if (tasks == nullptr) return false;
        bool ok = true;
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
            // A thread that has ended since the listing (ESRCH) needs no pinning.
            const pid_t task = static_cast<pid_t>(std::atoi(entry->d_name));
            if (sched_setaffinity(task, sizeof mask, &mask) != 0 && errno != ESRCH) ok = false;
        }
        closedir(tasks);
        return ok;
    }
    cpu_set_t mask_{};
#endif
    bool saved_ = false;
    bool pinned_ = false;
};

// ---- The rounds' bookkeeping ----------------------------------------------------------------

// What the current round is, and what its items did: the rounds' context. Every field is
// atomic since the workers read and write them.
struct Tally {
    std::atomic<int32_t> threads{0}, firstItems{0}, secondItems{0};
    std::atomic<bool> hasMeet{false};
    std::atomic<int32_t> firstRuns[MAX_ROUND_ITEMS] = {}, secondRuns[MAX_ROUND_ITEMS] = {};
    std::atomic<int32_t> firstDone{0}, meetings{0}, secondsStarted{0};
    // Breaches of the round's order, counted where they happen.
    std::atomic<int32_t> badThread{0}, badItem{0}, earlyMeet{0}, earlySecond{0}, badContext{0};
};
Tally tally;

// A few hundred nanoseconds of work, differing from item to item, so that items overlap.
void Work(int32_t item) {
    volatile int32_t sink = 0;
    for (int32_t k = 0; k < (item * 7) % 61; ++k) sink = sink + k;
}

void CheckThread(int32_t thread) {
    if (thread < 0 || thread >= tally.threads.load(std::memory_order_relaxed)) ++tally.badThread;
}

void CheckContext(void* context) {
    if (context != &tally) ++tally.badContext;
}

void First(void* context, int32_t item, int32_t thread) {
    CheckContext(context);
    CheckThread(thread);
    if (tally.secondsStarted.load() != 0) ++tally.earlySecond;
    if (item < 0 || item >= tally.firstItems.load(std::memory_order_relaxed)) {
        ++tally.badItem;
        return;
    }
    Work(item);
    ++tally.firstRuns[item];
    ++tally.firstDone;
}

void Meet(void* context, int32_t threads) {
    CheckContext(context);
    if (threads != tally.threads.load(std::memory_order_relaxed)) ++tally.badThread;
    if (tally.firstDone.load() != tally.firstItems.load(std::memory_order_relaxed))
        ++tally.earlyMeet;
    if (tally.secondsStarted.load() != 0) ++tally.earlySecond;
    ++tally.meetings;
}

void Second(void* context, int32_t item, int32_t thread) {
    CheckContext(context);
    CheckThread(thread);
    ++tally.secondsStarted;
    if (tally.firstDone.load() != tally.firstItems.load(std::memory_order_relaxed))
        ++tally.earlySecond;
    if (tally.hasMeet.load(std::memory_order_relaxed) && tally.meetings.load() != 1)
        ++tally.earlySecond;
    if (item < 0 || item >= tally.secondItems.load(std::memory_order_relaxed)) {
        ++tally.badItem;
        return;
    }
    Work(item);
    ++tally.secondRuns[item];
}

// Empty when the round went as it should; else what went wrong. Clears the tally.
std::string CheckAndClearRound() {
    std::string wrong;
    const int32_t firstItems = tally.firstItems.load(), secondItems = tally.secondItems.load();
    for (int32_t i = 0; i < MAX_ROUND_ITEMS; ++i) {
        const int32_t ran = tally.firstRuns[i].exchange(0), want = i < firstItems ? 1 : 0;
        if (ran != want)
            wrong += " first item " + std::to_string(i) + " ran " + std::to_string(ran) + " times;";
    }
    for (int32_t i = 0; i < MAX_ROUND_ITEMS; ++i) {
        const int32_t ran = tally.secondRuns[i].exchange(0), want = i < secondItems ? 1 : 0;
        if (ran != want)
            wrong +=
                " second item " + std::to_string(i) + " ran " + std::to_string(ran) + " times;";
    }
    const int32_t meetings = tally.meetings.exchange(0),
                  wantMeetings = tally.hasMeet.load() ? 1 : 0;
    if (meetings != wantMeetings) wrong += " met " + std::to_string(meetings) + " times;";
    tally.firstDone = 0;
    tally.secondsStarted = 0;
    if (tally.badThread.exchange(0) != 0) wrong += " an item ran on a thread outside the round;";
    if (tally.badItem.exchange(0) != 0) wrong += " an item outside the round ran;";
    if (tally.badContext.exchange(0) != 0) wrong += " an item or the meeting got another context;";
    if (tally.earlyMeet.exchange(0) != 0)
        wrong += " the meeting came before every first-half item was done;";
    if (tally.earlySecond.exchange(0) != 0)
        wrong += " a second-half item started before the meeting;";
    return wrong;
}

// ---- Holding a thread back ------------------------------------------------------------------

// On every third round one thread in turn (the caller, 0, among them) waits a few to a
// hundred-odd microseconds before it claims: by spinning, or on some rounds by sleeping,
// which lets another thread have its core.
void HoldBack(int32_t thread, uint32_t round) {
    if (round % 3 != 0 || thread != static_cast<int32_t>((round / 3) % 8)) return;
    const auto hold = std::chrono::microseconds(round % 7 == 0 ? 120 : 5 + round % 40);
    if (round % 11 == 0) {
        std::this_thread::sleep_for(hold);
        return;
    }
    const Clock::time_point until = Clock::now() + hold;
    while (Clock::now() < until) {
    }
}

// ---- The watchdog ---------------------------------------------------------------------------

// Fails the test and ends the process when no round has ended for `limit`: a hung round
// cannot return, so waiting for it would hang the run instead of failing it.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Progress(int32_t round) {
        round_.store(round, std::memory_order_relaxed);
        at_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> hold(mutex_);
        while (!wake_.wait_for(hold, std::chrono::milliseconds(50), [this] { return stop_; })) {
            const Clock::duration quiet(Clock::now().time_since_epoch().count() -
                                        at_.load(std::memory_order_relaxed));
            if (quiet < limit_) continue;
            ADD_FAILURE() << "round " << round_.load() + 1 << " has not ended after "
                          << std::chrono::duration_cast<std::chrono::seconds>(quiet).count()
                          << " s";
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(1);
        }
    }

    const Clock::duration limit_;
    std::atomic<int32_t> round_{-1};
    std::atomic<Clock::rep> at_{Clock::now().time_since_epoch().count()};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

// Puts the pool back as the other tests expect it: no hook, the thread count it had.
class PoolSetting {
public:
    PoolSetting() : threads_(RoundThreads()) {}
    ~PoolSetting() {
        SetRoundClaimHook(nullptr);
        SetRoundThreads(threads_);
    }

private:
    int32_t threads_;
};

// Every mix of owned items, meeting and second half, the frame's three first: the targets
// (owned, first half only), the motion (owned, meeting, second half: the trails) and the
// burn (not owned, first half only).
struct Shape {
    bool owned, meet, second;
};
constexpr Shape kShapes[] = {
    {true, false, false}, {true, true, true},   {false, false, false}, {false, true, true},
    {true, false, true},  {false, false, true}, {true, true, false},   {false, true, false},
};
constexpr int32_t kShapeCount = static_cast<int32_t>(sizeof kShapes / sizeof kShapes[0]);

TEST(RoundPoolStress, EightThreadsOnTwoCoresRunEveryRoundExactlyOnce) {
    ProcessPin pin;
    const std::vector<int32_t> cpus = pin.Allowed();
    if (cpus.size() < 2)
        GTEST_SKIP() << "needs two cores to pin the process to; it may run on " << cpus.size();
    PoolSetting restore;
    ASSERT_TRUE(pin.Pin({cpus[0], cpus[1]})) << "could not pin the process to two cores";
    SetRoundThreads(8);
    ASSERT_EQ(RoundThreads(), 8);
    SetRoundClaimHook(HoldBack);
    Watchdog watchdog(std::chrono::seconds(60));

    constexpr int32_t kRounds = 10000;
    int32_t failures = 0;
    for (int32_t round = 0; round < kRounds && failures < 5; ++round) {
        const Shape& shape = kShapes[round % kShapeCount];
        // Item counts over 1 .. MAX_ROUND_ITEMS, the largest every so often; mostly all
        // eight threads, some rounds fewer.
        const int32_t firstItems =
            round % 17 == 0 ? MAX_ROUND_ITEMS
                            : 1 + (round * 29 + round / kShapeCount * 7) % MAX_ROUND_ITEMS;
        const int32_t secondItems = !shape.second     ? 0
                                    : round % 13 == 0 ? MAX_ROUND_ITEMS
                                                      : 1 + (round * 13) % MAX_ROUND_ITEMS;
        const int32_t threads = round % 5 == 4 ? 2 + round % 6 : 8;
        tally.threads = threads;
        tally.firstItems = firstItems;
        tally.secondItems = secondItems;
        tally.hasMeet = shape.meet;
        const RoundJob job{First, shape.meet ? Meet : nullptr, shape.second ? Second : nullptr,
                           shape.owned, &tally};
        RunRound(job, firstItems, secondItems, threads);
        watchdog.Progress(round);
        const std::string wrong = CheckAndClearRound();
        if (!wrong.empty()) {
            ++failures;
            ADD_FAILURE() << "round " << round << " (" << (shape.owned ? "owned" : "shared") << ", "
                          << (shape.meet ? "meeting" : "no meeting") << ", " << firstItems << " + "
                          << secondItems << " items, " << threads << " threads):" << wrong;
        }
    }
    EXPECT_EQ(failures, 0);
}

// The default thread count is the number of CPUs the process may run on, at most 4.
TEST(RoundPoolDefaults, ThreadCountFollowsTheProcessAffinity) {
    ProcessPin pin;
    const std::vector<int32_t> cpus = pin.Allowed();
    ASSERT_FALSE(cpus.empty());
    EXPECT_EQ(DefaultRoundThreads(), cpus.size() < 4 ? static_cast<int32_t>(cpus.size()) : 4);
    for (size_t count : {size_t{1}, size_t{2}, size_t{3}, size_t{5}}) {
        if (count > cpus.size()) break;
        SCOPED_TRACE("cpus " + std::to_string(count));
        ASSERT_TRUE(pin.Pin(
            std::vector<int32_t>(cpus.begin(), cpus.begin() + static_cast<std::ptrdiff_t>(count))));
        EXPECT_EQ(DefaultRoundThreads(), count < 4 ? static_cast<int32_t>(count) : 4);
    }
}

}  // namespace
