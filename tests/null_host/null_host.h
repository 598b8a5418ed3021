// null_host.h -- what the null host saw the Win32 answers ask of it, for its tests
#pragma once

#include <cstdint>
#include <vector>

namespace null_host {

// The null host's window behind a top-level window: where and how large, whether shown, and
// the pixels written into it as 0x00RRGGBB, width a row.
struct Window {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool shown = false;
    std::vector<uint32_t> pixels;
};

// Counts of the calls it took since the process started.
struct Calls {
    int32_t videoStarts = 0;
    int32_t windowsMade = 0;
    int32_t windowsDestroyed = 0;
    int32_t pumps = 0;
    int32_t pixelWrites = 0;  // WriteWindowPixels
    int32_t presents = 0;     // PresentPaletted: the blits of 8-bit sections onto a window
    int32_t flushes = 0;
};

const Calls& Seen();
// The host's windows alive now, in the order they were made.
const std::vector<const Window*>& LiveWindows();

}  // namespace null_host
