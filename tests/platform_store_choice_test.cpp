// platform_store_choice_test.cpp -- large blits keep to the faster store, and notice a change
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "platform/portable/store_choice.h"

namespace {

using portable::StoreChoice;

constexpr size_t kBytes = size_t{8} << 20;
constexpr int32_t kPeriod = static_cast<int32_t>(StoreChoice::kTryOtherEvery);
constexpr int32_t kTries = static_cast<int32_t>(StoreChoice::kTryFor);

// A destination whose blits take `streamed` nanoseconds a byte streamed, `warm` ordinary
// after an ordinary blit and `cold` ordinary after a streamed one (which evicted it).
struct Destination {
    double streamed, warm, cold;
};

// Runs `blits` blits through the choice; returns how many of them streamed.
int32_t Blits(StoreChoice& choice, int32_t blits, const Destination& d, bool& lastStreamed) {
    int32_t streams = 0;
    for (int32_t i = 0; i < blits; ++i) {
        const bool stream = choice.Streams(kBytes);
        const double perByte = stream ? d.streamed : lastStreamed ? d.cold : d.warm;
        choice.Record(stream, kBytes, static_cast<int64_t>(perByte * kBytes));
        streams += stream ? 1 : 0;
        lastStreamed = stream;
    }
    return streams;
}

TEST(StoreChoice, KeepsToTheFasterStoreTryingTheOtherNowAndThen) {
    // A cached surface: ordinary stores win, though the first one after streaming is slower
    // than streaming itself. Streamed twice, then ordinary twice, and ordinary from then on
    // but for kTryFor blits in every kTryOtherEvery.
    const Destination cached{2.0, 1.0, 4.0};
    StoreChoice choice;
    bool last = false;
    EXPECT_EQ(Blits(choice, 2, cached, last), 2);
    EXPECT_EQ(Blits(choice, 2, cached, last), 0);
    EXPECT_EQ(Blits(choice, 10 * kPeriod, cached, last), 10 * kTries);
    // A surface the caches do not keep: streaming wins.
    const Destination cold{1.0, 2.5, 2.5};
    StoreChoice other;
    last = false;
    Blits(other, 4, cold, last);
    EXPECT_EQ(Blits(other, 10 * kPeriod, cold, last), 10 * (kPeriod - kTries));
}

TEST(StoreChoice, FollowsWhenTheFasterStoreChanges) {
    const Destination cached{2.0, 1.0, 4.0}, evicted{2.0, 6.0, 6.0};
    StoreChoice choice;
    bool last = false;
    Blits(choice, 4 * kPeriod + 5, cached, last);  // ordinary stores, off their tries of streaming
    ASSERT_FALSE(last);
    // The surface stops staying cached: ordinary stores become three times as slow as
    // streaming. Their own timings hand the choice over within a few blits.
    int32_t ordinary = 0;
    while (ordinary < 100 && Blits(choice, 1, evicted, last) == 0) ++ordinary;
    EXPECT_LE(ordinary, 3);
    EXPECT_EQ(Blits(choice, 8 * kPeriod, evicted, last), 8 * (kPeriod - kTries));
    // Cached again: the next three tries of ordinary stores bring them back.
    Blits(choice, 4 * kPeriod, cached, last);
    EXPECT_EQ(Blits(choice, 8 * kPeriod, cached, last), 8 * kTries);
}

TEST(StoreChoice, OneInterruptedBlitDoesNotTurnTheChoice) {
    const Destination evicted{2.0, 3.0, 3.0};
    StoreChoice choice;
    bool last = false;
    Blits(choice, 4 * kPeriod + 5, evicted, last);
    ASSERT_TRUE(last);
    // A streamed blit forty times as slow as the others, right after another streamed one.
    ASSERT_TRUE(choice.Streams(kBytes));
    choice.Record(true, kBytes, 80 * static_cast<int64_t>(kBytes));
    EXPECT_EQ(Blits(choice, 8 * kPeriod, evicted, last), 8 * (kPeriod - kTries));
}

TEST(StoreChoice, AnotherSizeStartsAgainAndBadTimingsAreIgnored) {
    StoreChoice choice;
    bool last = false;
    Blits(choice, 2 * kPeriod, {2.0, 1.0, 4.0}, last);
    EXPECT_TRUE(choice.Streams(2 * kBytes));  // a new size: timed afresh, streamed first
    choice.Record(true, 2 * kBytes, 4 * static_cast<int64_t>(kBytes));  // the first: not counted
    EXPECT_TRUE(choice.Streams(2 * kBytes));
    choice.Record(true, kBytes, 1);      // a timing for another size: ignored
    choice.Record(true, 2 * kBytes, 0);  // no time at all: ignored
    EXPECT_TRUE(choice.Streams(2 * kBytes));
    choice.Record(true, 2 * kBytes, -5);
    EXPECT_TRUE(choice.Streams(2 * kBytes));  // still untimed, so streamed again
    choice.Record(true, 2 * kBytes, 4 * static_cast<int64_t>(kBytes));
    EXPECT_FALSE(choice.Streams(2 * kBytes));  // streaming timed: now ordinary stores
}

}  // namespace
