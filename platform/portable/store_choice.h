// store_choice.h -- whether a large blit streams its stores past the caches, chosen by timing
//
// Streamed stores run at one rate whether or not the destination is cached; ordinary stores
// are faster into a cached destination and slower into one that is not. Whether a window
// surface of several megabytes stays cached from one frame to the next depends on the cache
// size and on everything else the machine runs, so large blits are timed both ways and keep
// to the faster, trying the other now and then.
#pragma once

#include <cstddef>
#include <cstdint>

namespace portable {

// How large blits store: timed both ways (the program's), or always one way (tests).
enum class BlitStores { Timed, Streamed, Ordinary };

class StoreChoice {
public:
    // Whether the next blit of `bytes` bytes streams. A size other than the last one's
    // starts the timings again.
    bool Streams(size_t bytes);

    // What that blit took, in nanoseconds.
    void Record(bool streamed, size_t bytes, int64_t nanos);

    // Of every kTryOtherEvery blits, kTryFor in a row use the slower store: the first of
    // them finds the caches as the other store left them, the next one is timed.
    static constexpr uint32_t kTryOtherEvery = 32;
    static constexpr uint32_t kTryFor = 2;

private:
    size_t bytes_ = 0;
    double cost_[2] = {0, 0};  // nanoseconds per byte, ordinary and streamed, smoothed; 0: untimed
    uint32_t blits_ = 0;
    int32_t previous_ = -1;    // the store of the last blit: 1 streamed, 0 ordinary, -1 none yet
};

}  // namespace portable
