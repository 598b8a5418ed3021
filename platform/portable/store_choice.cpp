// store_choice.cpp -- timing large blits both ways
#include "platform/portable/store_choice.h"

namespace portable {

bool StoreChoice::Streams(size_t bytes) {
    if (bytes != bytes_) {
        bytes_ = bytes;
        cost_[0] = cost_[1] = 0;
        blits_ = 0;
        previous_ = -1;
    }
    ++blits_;
    if (cost_[1] == 0) return true;  // each store timed first
    if (cost_[0] == 0) return false;
    const bool streamFaster = cost_[1] <= cost_[0];
    return blits_ % kTryOtherEvery < kTryFor ? !streamFaster : streamFaster;
}

void StoreChoice::Record(bool streamed, size_t bytes, int64_t nanos) {
    if (bytes != bytes_ || bytes == 0) return;
    // Only a blit after one with the same store counts: streamed stores leave the
    // destination out of the caches, so the first ordinary blit after them always finds it
    // cold, however well it stays cached from one ordinary blit to the next.
    const bool settled = previous_ == (streamed ? 1 : 0);
    previous_ = streamed ? 1 : 0;
    if (!settled || nanos <= 0) return;
    const double sample = static_cast<double>(nanos) / static_cast<double>(bytes);
    double& cost = cost_[streamed ? 1 : 0];
    // Half the new timing, so that a change shows within a few tries; a blit the machine
    // interrupted counts as at most twice the estimate, so that one slow sample cannot turn
    // the choice by itself.
    cost = cost == 0 ? sample : 0.5 * cost + 0.5 * (sample < 2 * cost ? sample : 2 * cost);
}

}  // namespace portable
