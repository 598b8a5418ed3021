// particle_workers.cpp -- a fixed pool of worker threads, woken once per frame for the particles
//
// The items of a round are claimed one at a time by whichever thread is free, the caller
// included, so a worker that wakes late (a sleeping core can take a long while on a busy
// machine) only takes fewer items instead of holding the others up. Claims carry the
// round's number, so a worker still busy with an old round can never take a new one's items.
#include "sim/particle_workers.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr int32_t kMaxThreads = MAX_PARTICLE_THREADS;
// One turn of a spin loop: tells the core (and its other hardware thread) that this one
// is only waiting.
inline void Relax() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

// Spins on `ready` and yields the core once the wait grows long.
template <typename Ready>
void WaitFor(Ready ready) {
    for (int32_t spins = 0; !ready(); ++spins) {
        Relax();
        if (spins > 2000) std::this_thread::yield();
    }
}

// One half of a round: its items, the next to claim (the round's number in the upper half
// of the word), and how many are done.
struct Half {
    std::atomic<uint64_t> next{0};
    std::atomic<int32_t> done{0};
    std::atomic<int32_t> items{0};

    void Start(uint32_t round, int32_t count) {
        items.store(count, std::memory_order_relaxed);
        done.store(0, std::memory_order_relaxed);
        next.store(uint64_t{round} << 32, std::memory_order_release);
    }
    // The next item of round `round`, or -1 when it has none left or is over.
    int32_t Claim(uint32_t round) {
        uint64_t current = next.load(std::memory_order_acquire);
        for (;;) {
            if (uint32_t(current >> 32) != round || int32_t(uint32_t(current)) >= items.load(std::memory_order_relaxed)) return -1;
            if (next.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel)) return int32_t(uint32_t(current));
        }
    }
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

    void SetThreads(int32_t threads) {
        threads = threads < 1 ? 1 : threads > kMaxThreads ? kMaxThreads : threads;
        std::lock_guard<std::mutex> hold(mutex_);
        for (; started_ < threads - 1; ++started_) workers_[started_] = std::thread([this, i = started_] { Work(i + 1); });
        threads_ = threads;
    }

    int32_t Threads() {
        if (threads_ == 0) {
            const int32_t cores = static_cast<int32_t>(std::thread::hardware_concurrency());
            SetThreads(cores < 1 ? 1 : cores > 4 ? 4 : cores);
        }
        return threads_;
    }

    void Run(const ParticleJob& job, int32_t firstItems, int32_t secondItems, int32_t threads) {
        const uint32_t round = posted_.load(std::memory_order_relaxed) + 1;
        job_.store(&job, std::memory_order_relaxed);
        threadsInRound_.store(threads, std::memory_order_relaxed);
        first_.Start(round, firstItems);
        second_.Start(round, secondItems);
        posted_.store(round);
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (sleepers_ > 0) wake_.notify_all();
        }
        Take(0, round, job, threads);
        WaitFor([&] { return opened_.load(std::memory_order_acquire) == round; });
        WaitFor([&] { return second_.done.load(std::memory_order_acquire) == second_.items.load(std::memory_order_relaxed); });
    }

private:
    // Thread `thread`'s share of round `round`: first-half items while there are any (the
    // thread finishing the last one runs the meeting and opens the second half), then
    // second-half items.
    void Take(int32_t thread, uint32_t round, const ParticleJob& job, int32_t threads) {
        for (int32_t item; (item = first_.Claim(round)) >= 0;) {
            job.first(item, thread);
            if (first_.done.fetch_add(1, std::memory_order_acq_rel) + 1 == first_.items.load(std::memory_order_relaxed)) {
                if (job.meet != nullptr) job.meet(threads);
                opened_.store(round, std::memory_order_release);
            }
        }
        // Only items claimed and being worked on are waited for; a round that is over
        // (the caller has returned) is left at once.
        WaitFor([&] {
            const uint32_t opened = opened_.load(std::memory_order_acquire);
            return opened == round || uint32_t(first_.next.load(std::memory_order_acquire) >> 32) != round;
        });
        for (int32_t item; (item = second_.Claim(round)) >= 0;) {
            job.second(item, thread);
            second_.done.fetch_add(1, std::memory_order_acq_rel);
        }
    }

    // Worker `index` (1 ..): sleeps until the next round, and takes items of it while it
    // has some. (Spinning between rounds instead was tried: on the shared virtual machines
    // this runs on, spinning threads lost their cores for whole rounds at a time.)
    void Work(int32_t index) {
        uint32_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> hold(mutex_);
                ++sleepers_;
                wake_.wait(hold, [&] { return stopping_.load() || posted_.load() != seen; });
                --sleepers_;
            }
            if (stopping_.load()) return;
            seen = posted_.load(std::memory_order_acquire);
            const int32_t threads = threadsInRound_.load(std::memory_order_relaxed);
            if (index >= threads) continue;
            Take(index, seen, *job_.load(std::memory_order_relaxed), threads);
        }
    }

    std::mutex mutex_;  // guards the thread list and the sleepers; rounds need no lock
    std::condition_variable wake_;
    std::thread workers_[kMaxThreads - 1];
    int32_t started_ = 0;   // workers running
    int32_t threads_ = 0;   // threads sharing a round, the caller included; 0 until chosen
    int32_t sleepers_ = 0;  // workers asleep on wake_
    std::atomic<bool> stopping_{false};
    std::atomic<uint32_t> posted_{0};  // the latest round
    std::atomic<const ParticleJob*> job_{nullptr};
    std::atomic<int32_t> threadsInRound_{1};
    Half first_, second_;
    std::atomic<uint32_t> opened_{0};  // the last round whose second half is open
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

void RunParticleJob(const ParticleJob& job, int32_t firstItems, int32_t secondItems, int32_t threads) {
    if (firstItems < 1) firstItems = 1;
    if (secondItems < 0) secondItems = 0;
    const int32_t available = ThePool().Threads();
    threads = threads > available ? available : threads;
    if (threads <= 1) {
        for (int32_t item = 0; item < firstItems; ++item) job.first(item, 0);
        if (job.meet != nullptr) job.meet(1);
        for (int32_t item = 0; item < secondItems; ++item) job.second(item, 0);
        return;
    }
    ThePool().Run(job, firstItems, secondItems, threads);
}

void SetParticleThreads(int32_t threads) { ThePool().SetThreads(threads); }

int32_t ParticleThreads() { return ThePool().Threads(); }
