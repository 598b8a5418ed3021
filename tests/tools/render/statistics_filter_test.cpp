// statistics_filter_test.cpp -- the renderer's standard error without statistics
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tools/render/statistics_filter.h"

namespace {

std::string passed;

void Collect(const char* data, size_t size) { passed.append(data, size); }

// The text through a filter in pieces of `piece` bytes (0: whole), then flushed.
std::string Filtered(const std::string& text, size_t piece) {
    passed.clear();
    StatisticsFilter filter{Collect};
    const size_t step = piece ? piece : text.size() + 1;
    for (size_t at = 0; at < text.size(); at += step)
        FilterStatistics(filter, text.data() + at, std::min(step, text.size() - at));
    FlushStatistics(filter);
    return passed;
}

TEST(StatisticsFilter, DropsWholeStatisticsLinesAndPassesEverythingElseInAnySplit) {
    const std::string stats =
        "Average burn in 0.01 ms, fire kindle in 0.00 ms, particles in 0.00 ms, blit in 0.2 ms.\n";
    const struct {
        std::string text, out;
    } cases[] = {
        {stats, ""},
        {"cinderwick-render: frame 10 of 20\n" + stats + stats + "done\n",
         "cinderwick-render: frame 10 of 20\ndone\n"},
        {"Average burn\n", "Average burn\n"},  // the start of one, no more
        {"Averages burn in x\n" + stats, "Averages burn in x\n"},
        {"A line that says Average burn in 3 ms.\n", "A line that says Average burn in 3 ms.\n"},
        {"no newline at the end", "no newline at the end"},
        {"Average bu", "Average bu"},         // held to the end, then flushed
        {"\n\nAverage burn in 0.1", "\n\n"},  // a statistics line cut short
        {"x\n" + stats + "Average burn out\n", "x\nAverage burn out\n"},
    };
    for (const auto& c : cases)
        for (size_t piece : {0, 1, 2, 7, 16})
            EXPECT_EQ(Filtered(c.text, piece), c.out) << c.text << " in pieces of " << piece;
}

}  // namespace
