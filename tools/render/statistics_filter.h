// statistics_filter.h -- standard error without the program's statistics lines
#pragma once

#include <cstddef>

// The start of the line the frame step writes every ten frames ("Average burn in ... ms, ...").
constexpr char STATISTICS_PREFIX[] = "Average burn in ";

// A line-by-line filter: text passes on to `sink` as it comes, except whole lines that
// start with STATISTICS_PREFIX; the start of a line is held only while it may be one.
// Trivially destructible, so that it still works while the process ends.
struct StatisticsFilter {
    void (*sink)(const char* data, size_t size) = nullptr;
    char head[sizeof STATISTICS_PREFIX] = {};  // the held start of a line
    size_t headLength = 0;
    bool lineStart = true;
    bool dropping = false;  // inside a statistics line, up to its newline
};

// Filters `size` bytes of text; any split of a text gives the same output.
void FilterStatistics(StatisticsFilter& filter, const char* data, size_t size);
// Passes on what is held (the text ended inside a line that might have been one).
void FlushStatistics(StatisticsFilter& filter);

// From now on, standard error (the C stream, unbuffered) goes through a filter onto its
// descriptor. Called once by the renderer at start-up unless --stats.
void DropStatisticsFromStandardError();
