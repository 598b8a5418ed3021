// round_pool.cpp -- a fixed pool of worker threads running rounds of numbered items in two halves
//
// Every item of a round is claimed once, by compare-and-swap on a word that holds the
// round's number, so a worker still busy with an old round can never take a new one's
// items. First-half items of an owned job go to their own thread (item % threads) while it
// keeps up: the particles of a chunk then stay in one core's caches from the targets to
// the motion, frame after frame. Once a round is STEAL_AFTER old, or for jobs without
// owners, any thread takes what is left, so a worker that wakes late (a sleeping core can
// take a long while on a busy machine) only takes fewer items instead of holding others up.
#include "sim/stages/round_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t MAX_THREADS = MAX_ROUND_THREADS;
constexpr int32_t MAX_ITEMS = MAX_ROUND_ITEMS;
// How long an owned item waits for its own thread before another may take it.
constexpr auto STEAL_AFTER = std::chrono::microseconds(50);
// How long a worker looks out for the next round before it sleeps. A frame's rounds (the
// targets, the motion, the burn) follow each other closely, and waking a sleeping worker
// takes the waker, and the worker still more, far longer than the gap between two. Much
// longer spins were tried: on the shared virtual machines this runs on, threads that spin
// that long lose their cores for whole rounds at a time (docs/performance.md).
constexpr auto SPIN_AFTER_ROUND = std::chrono::microseconds(250);
// How many of the latest rounds are looked back on: workers spin after a round only while
// one of these followed its predecessor within SPIN_AFTER_ROUND. Rounds a frame apart (a
// small frame has only its burn to share) then find the workers asleep instead of paying
// for a spin that never meets a round.
constexpr int32_t SPIN_HISTORY_ROUNDS = 32;

// One turn of a spin loop: tells the core (and its other hardware thread) that this one
// is only waiting.
inline void Relax() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

// The test hook called before each thread's first claim of a round; null in the program.
std::atomic<RoundClaimHook> claimHook{nullptr};

// Spins on `ready` and yields the core once the wait grows long.
template <typename Ready>
void WaitFor(Ready ready) {
    for (int32_t spins = 0; !ready(); ++spins) {
        Relax();
        if (spins > 2000) std::this_thread::yield();
    }
}

// One half of a round: its items, each open (2 * round) or claimed (2 * round + 1) in its
// word, and how many are done.
struct Half {
    std::atomic<uint64_t> state[MAX_ITEMS] = {};
    std::atomic<int32_t> done{0};
    std::atomic<int32_t> items{0};
    std::atomic<uint32_t> round{0};

    void Start(uint32_t number, int32_t count) {
        round.store(number, std::memory_order_relaxed);
        items.store(count, std::memory_order_relaxed);
        done.store(0, std::memory_order_relaxed);
        for (int32_t i = 0; i < count; ++i)
            state[i].store(uint64_t{number} << 1, std::memory_order_relaxed);
    }
    // Claims item i of round `number`; false when it is taken or belongs to another round.
    bool Claim(uint32_t number, int32_t i) {
        uint64_t open = uint64_t{number} << 1;
        return state[i].load(std::memory_order_relaxed) == open &&
               state[i].compare_exchange_strong(open, open | 1, std::memory_order_acq_rel);
    }
    int32_t Items() const { return items.load(std::memory_order_relaxed); }
};

// The pool: its threads, and the job of the current round. Made on first use and joined at
// exit.
class Pool {
public:
    ~Pool() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            stopping_.store(true);
        }
        wake_.notify_all();
        for (int32_t i = 0; i < started_; ++i) workers_[i].join();
    }

    bool SetThreads(int32_t threads, std::error_code* failure) {
        threads = threads < 1 ? 1 : threads > MAX_THREADS ? MAX_THREADS : threads;
        std::lock_guard<std::mutex> hold(mutex_);
        // A thread that cannot start throws (its stack or its record cannot be had): the
        // rounds are then shared by those that did.
        std::error_code error;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        // The browser build has no threads (no shared memory on a plain static host), and a
        // throw there ends the program: no worker starts, as when none can.
        if (threads > 1) error = std::make_error_code(std::errc::resource_unavailable_try_again);
#else
        try {
            for (; started_ < threads - 1; ++started_)
                workers_[started_] = std::thread([this, i = started_] { Work(i + 1); });
        } catch (const std::system_error& e) {
            error = e.code();
        } catch (const std::bad_alloc&) {
            error = std::make_error_code(std::errc::not_enough_memory);
        }
#endif
        threads_ = threads < started_ + 1 ? threads : started_ + 1;
        if (error && failure != nullptr) *failure = error;
        return !error;
    }

    int32_t Threads() {
        if (threads_ == 0) SetThreads(DefaultRoundThreads(), nullptr);
        return threads_;
    }

    void Run(const RoundJob& job, int32_t firstItems, int32_t secondItems, int32_t threads) {
        const uint32_t round = posted_.load(std::memory_order_relaxed) + 1;
        const Clock::time_point now = Clock::now();
        // One bit a round, set when it came soon after the one before ended.
        const bool soon = now - lastFinished_ < SPIN_AFTER_ROUND;
        soonRounds_ =
            (soonRounds_ << 1 | (soon ? 1u : 0u)) & ((uint64_t{1} << SPIN_HISTORY_ROUNDS) - 1);
        spin_.store(soonRounds_ != 0, std::memory_order_relaxed);
        // Released, so that a worker that reads any of these also sees the previous round
        // finished (below) and leaves the copy unused.
        jobFirst_.store(job.first, std::memory_order_release);
        jobMeet_.store(job.meet, std::memory_order_release);
        jobSecond_.store(job.second, std::memory_order_release);
        jobOwned_.store(job.ownedItems, std::memory_order_release);
        jobContext_.store(job.context, std::memory_order_release);
        threadsInRound_.store(threads, std::memory_order_release);
        postedAt_.store(now.time_since_epoch().count(), std::memory_order_relaxed);
        first_.Start(round, firstItems);
        second_.Start(round, secondItems);
        posted_.store(round);
        // One sleeper is woken here and each woken worker wakes the next: a wake-up is slow
        // for the waker, and the caller would otherwise pay it once per worker
        // (docs/performance.md).
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (sleepers_ > 0) wake_.notify_one();
        }
        Take(0, round, job, threads);
        WaitFor([&] { return opened_.load(std::memory_order_acquire) == round; });
        WaitFor([&] { return second_.done.load(std::memory_order_acquire) == second_.Items(); });
        finished_.store(round);
        lastFinished_ = Clock::now();
    }

    RoundPoolCounts Counts() const {
        return {spinsTimedOut_.load(std::memory_order_relaxed),
                spin_.load(std::memory_order_relaxed)};
    }

private:
    bool MayTakeAny(const RoundJob& job) const {
        if (!job.ownedItems) return true;
        const Clock::duration age(Clock::now().time_since_epoch().count() -
                                  postedAt_.load(std::memory_order_relaxed));
        return age >= STEAL_AFTER;
    }

    // Runs first-half item i when this thread claims it; the thread finishing the last one
    // runs the meeting and opens the second half. `items` is the round's own count, read
    // before the claim: read after the count went up, it could already be a later round's,
    // and a thread that was not the last would then take itself for the last one, meet
    // again and open an old round.
    void RunFirst(int32_t thread, uint32_t round, const RoundJob& job, int32_t threads,
                  int32_t items, int32_t i) {
        if (!first_.Claim(round, i)) return;
        job.first(job.context, i, thread);
        if (first_.done.fetch_add(1, std::memory_order_acq_rel) + 1 == items) {
            if (job.meet != nullptr) job.meet(job.context, threads);
            opened_.store(round, std::memory_order_release);
        }
    }

    // Thread `thread`'s share of round `round`: its own first-half items, then any left
    // (at once, or once the round is old enough), then second-half items.
    void Take(int32_t thread, uint32_t round, const RoundJob& job, int32_t threads) {
        if (const RoundClaimHook hook = claimHook.load(std::memory_order_relaxed))
            hook(thread, round);
        // Read once: a claim that succeeds proves this is still the round's count.
        const int32_t items = first_.Items();
        const bool owned = job.ownedItems;
        for (int32_t i = owned ? thread : 0; i < items; i += owned ? threads : 1)
            RunFirst(thread, round, job, threads, items, i);
        // Only items claimed and being worked on are waited for; a round that is over
        // (the caller has returned) is left at once.
        WaitFor([&] {
            if (opened_.load(std::memory_order_acquire) == round || first_.round.load() != round)
                return true;
            if (!MayTakeAny(job)) return false;
            for (int32_t i = 0; i < items; ++i) RunFirst(thread, round, job, threads, items, i);
            return opened_.load(std::memory_order_acquire) == round || first_.round.load() != round;
        });
        for (int32_t i = 0; i < second_.Items(); ++i) {
            if (!second_.Claim(round, i)) continue;
            job.second(job.context, i, thread);
            second_.done.fetch_add(1, std::memory_order_acq_rel);
        }
    }

    // Worker `index` (1 ..): looks out for the next round for a little while, then sleeps
    // until one comes, and takes items of it while it has some.
    void Work(int32_t index) {
        uint32_t seen = 0;
        for (;;) {
            const bool spin = spin_.load(std::memory_order_relaxed);
            const Clock::time_point spinUntil = Clock::now() + SPIN_AFTER_ROUND;
            for (int32_t spins = 0;
                 posted_.load(std::memory_order_acquire) == seen && !stopping_.load(); ++spins) {
                if (spin) {
                    Relax();
                    if ((spins & 63) != 63 || Clock::now() < spinUntil) continue;
                    spinsTimedOut_.fetch_add(1, std::memory_order_relaxed);
                }
                std::unique_lock<std::mutex> hold(mutex_);
                ++sleepers_;
                wake_.wait(hold, [&] { return stopping_.load() || posted_.load() != seen; });
                --sleepers_;
                if (sleepers_ > 0) wake_.notify_one();
            }
            if (stopping_.load()) return;
            seen = posted_.load(std::memory_order_acquire);
            // The job is copied (the caller's, and its context, may live on its stack), and
            // used only if the round was still on after the copy: then the copy is that
            // round's, since the caller writes the next job only after finishing this round.
            const RoundJob job{jobFirst_.load(std::memory_order_acquire),
                               jobMeet_.load(std::memory_order_acquire),
                               jobSecond_.load(std::memory_order_acquire),
                               jobOwned_.load(std::memory_order_acquire),
                               jobContext_.load(std::memory_order_acquire)};
            const int32_t threads = threadsInRound_.load(std::memory_order_acquire);
            if (finished_.load() != seen && posted_.load() == seen && index < threads)
                Take(index, seen, job, threads);
        }
    }

    std::mutex mutex_;  // guards the thread list and the sleepers; rounds need no lock
    std::condition_variable wake_;
    std::thread workers_[MAX_THREADS - 1];
    int32_t started_ = 0;   // workers running
    int32_t threads_ = 0;   // threads sharing a round, the caller included; 0 until chosen
    int32_t sleepers_ = 0;  // workers asleep on wake_
    std::atomic<bool> stopping_{false};
    std::atomic<uint32_t> posted_{0};  // the latest round
    std::atomic<Clock::rep> postedAt_{0};
    // The job of the latest round, field by field.
    std::atomic<void (*)(void*, int32_t, int32_t)> jobFirst_{nullptr};
    std::atomic<void (*)(void*, int32_t)> jobMeet_{nullptr};
    std::atomic<void (*)(void*, int32_t, int32_t)> jobSecond_{nullptr};
    std::atomic<bool> jobOwned_{false};
    std::atomic<void*> jobContext_{nullptr};
    std::atomic<int32_t> threadsInRound_{1};
    Half first_, second_;
    std::atomic<uint32_t> opened_{0};    // the last round whose second half is open
    std::atomic<uint32_t> finished_{0};  // the last round the caller has finished
    // The caller's own: when its last round ended, and which of the latest rounds came soon
    // after the one before (bit 0 the latest).
    Clock::time_point lastFinished_{};
    uint64_t soonRounds_ = 0;
    std::atomic<bool> spin_{true};  // whether workers spin after a round before they sleep
    std::atomic<uint64_t> spinsTimedOut_{0};
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

void RunRound(const RoundJob& job, int32_t firstItems, int32_t secondItems, int32_t threads) {
    firstItems = firstItems < 1 ? 1 : firstItems > MAX_ITEMS ? MAX_ITEMS : firstItems;
    secondItems = secondItems < 0 ? 0 : secondItems > MAX_ITEMS ? MAX_ITEMS : secondItems;
    const int32_t available = ThePool().Threads();
    threads = threads > available ? available : threads;
    if (threads <= 1) {
        for (int32_t item = 0; item < firstItems; ++item) job.first(job.context, item, 0);
        if (job.meet != nullptr) job.meet(job.context, 1);
        for (int32_t item = 0; item < secondItems; ++item) job.second(job.context, item, 0);
        return;
    }
    ThePool().Run(job, firstItems, secondItems, threads);
}

bool SetRoundThreads(int32_t threads, std::error_code* failure) {
    return ThePool().SetThreads(threads, failure);
}

int32_t RoundThreads() { return ThePool().Threads(); }

int32_t DefaultRoundThreads() {
    DWORD_PTR processMask = 0, systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) return 1;
    int32_t cores = 0;
    for (; processMask != 0; processMask &= processMask - 1) ++cores;
    return cores < 1 ? 1 : cores > 4 ? 4 : cores;
}

RoundPoolCounts GetRoundPoolCounts() { return ThePool().Counts(); }

void SetRoundClaimHook(RoundClaimHook hook) { claimHook.store(hook, std::memory_order_relaxed); }
