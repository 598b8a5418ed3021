// particle_workers.cpp -- a fixed pool of worker threads, woken once per frame for the steering
#include "sim/particle_workers.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr int32_t kMaxThreads = 16;

// The pool: its threads, and the job of the current round. Made on first use and joined at
// exit.
class Pool {
public:
    ~Pool() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            stopping_ = true;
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

    void Run(int32_t count, void (*body)(int32_t, int32_t)) {
        const int32_t parts = Threads();
        {
            std::lock_guard<std::mutex> hold(mutex_);
            body_ = body;
            count_ = count;
            parts_ = parts;
            pending_ = parts - 1;
            ++round_;
        }
        wake_.notify_all();
        const Range mine = Part(0, parts, count);
        body(mine.first, mine.last);
        std::unique_lock<std::mutex> hold(mutex_);
        done_.wait(hold, [this] { return pending_ == 0; });
    }

private:
    struct Range {
        int32_t first, last;
    };
    // Part `index` of `parts` near-equal contiguous ranges of [0, count).
    static Range Part(int32_t index, int32_t parts, int32_t count) {
        const int64_t n = count;
        return Range{static_cast<int32_t>(n * index / parts), static_cast<int32_t>(n * (index + 1) / parts)};
    }

    // Worker `index` (1 ..): waits for each round and runs its part when the round has one.
    void Work(int32_t index) {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            wake_.wait(hold, [&] { return stopping_ || round_ != seen; });
            if (stopping_) return;
            seen = round_;
            if (index >= parts_) continue;
            const Range part = Part(index, parts_, count_);
            void (*const body)(int32_t, int32_t) = body_;
            hold.unlock();
            body(part.first, part.last);
            hold.lock();
            if (--pending_ == 0) done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::thread workers_[kMaxThreads - 1];
    int32_t started_ = 0;  // workers running
    int32_t threads_ = 0;  // threads sharing a round, the caller included; 0 until chosen
    bool stopping_ = false;
    uint64_t round_ = 0;
    void (*body_)(int32_t, int32_t) = nullptr;
    int32_t count_ = 0, parts_ = 1, pending_ = 0;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

void RunParticleChunks(int32_t count, int32_t minimum, void (*body)(int32_t first, int32_t last)) {
    if (count <= 0) return;
    if (count < minimum || ThePool().Threads() == 1) {
        body(0, count);
        return;
    }
    ThePool().Run(count, body);
}

void SetParticleThreads(int32_t threads) { ThePool().SetThreads(threads); }

int32_t ParticleThreads() { return ThePool().Threads(); }
