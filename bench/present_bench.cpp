// present_bench.cpp -- showing the 8-bit frame: the palette rows alone, and Present headless
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_frame.h"
#include "bench/bench_registry.h"
#include "display/display_surface.h"
#include "platform/portable/api/headless.h"
#include "platform/portable/api/palette_rows.h"

namespace {

// Times the two steps that put an 8-bit frame on screen: palette conversion into 32-bit memory by
// itself, and the whole windowed Present. Both work on seeded random pixels, so each run converts
// the same picture. The static initialiser at the end registers every variant for each resolution,
// with copies of doubled frames as a yardstick for scaled output, and then names the ratios
// between them. The palette path is shared state: a conversion benchmark selects its own before
// the loop and puts Best back after it.
LRESULT CALLBACK BenchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Keeps the low byte of one generator word per pixel, so the same seed gives the same bytes on
// every run.
void FillRandom(uint8_t* p, std::size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(gen());
}

// A palette with every entry different.
void BenchColours(uint8_t (*entries)[4]) {
    for (int i = 0; i < 256; ++i) {
        // This channel alone makes the entries differ. The third one wraps at 256: entry 40 gets
        // 280 - 256 = 24.
        entries[i][0] = static_cast<uint8_t>(i);
        entries[i][1] = static_cast<uint8_t>(255 - i);
        entries[i][2] = static_cast<uint8_t>(i * 7);
        entries[i][3] = 0;
    }
}

// The conversion alone: every row of the frame through the palette into a 32-bit frame,
// with ordinary or streamed stores. A cold target is one of enough frames, written in
// turn, that the caches no longer hold a frame when its turn comes again, as the window
// surface is when a whole frame of the program has run since the last present.
void BenchPaletteRows(benchmark::State& state, BenchSize size, portable::PaletteRowPath path,
                      bool stream, bool cold) {
    portable::SelectPaletteRowPath(path);
    AlignedFrame source(size.width, size.height);
    FillRandom(source.bits(), source.size(), 5);
    constexpr std::size_t BEYOND_CACHES = std::size_t{48} << 20;
    const std::size_t frameBytes = std::size_t{4} * size.width * size.height;
    // The division rounds down, so one extra frame takes the total past 48 MiB and another adds a
    // margin. 640x480 needs 1228800 bytes a frame, giving 40 + 2 = 42 targets; 1600x1200 gives 6 +
    // 2 = 8. A hot run writes the same single target every time.
    const std::size_t count = cold ? BEYOND_CACHES / frameBytes + 2 : 1;
    std::vector<std::unique_ptr<AlignedFrame>> targets;
    for (std::size_t i = 0; i < count; ++i) {
        targets.push_back(std::make_unique<AlignedFrame>(size.width, size.height, 4));
        // Touches every page before the timing starts, so that first-use page faults don't count
        // as conversion cost.
        std::memset(targets.back()->bits(), 0, targets.back()->size());
    }
    RGBQUAD colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i * 3), 0, 0};
    portable::PaletteTable table;
    portable::BuildPaletteTable(colours, &table);
    std::size_t next = 0;
    for (auto _ : state) {
        AlignedFrame& target = *targets[next];
        // Steps round the ring of targets; with a count of 1 it stays at 0.
        next = next + 1 == count ? 0 : next + 1;
        for (int32_t y = 0; y < size.height; ++y) {
            portable::PaletteRow(table, source.Row(y), reinterpret_cast<uint32_t*>(target.Row(y)),
                                 size.width, stream);
        }
        // Called once a frame, after the last row and inside the timing, so the streamed figures
        // carry the cost of finishing as well.
        if (stream) portable::FinishStreamedRows();
        benchmark::ClobberMemory();
    }
    portable::SelectPaletteRowPath(portable::PaletteRowPath::Best);
}

// DisplaySurface's windowed Present on the offscreen video driver: the DIB section through
// BitBlt (unscaled) or StretchBlt (client twice the frame) into the window's surface.
void BenchPresent(benchmark::State& state, BenchSize size, bool scaled) {
    // The headless driver has to be chosen before Create opens a window.
    portable::UseHeadlessVideo();
    DisplaySurface surface;
    HWND window = nullptr;
    // The calls run in this order and stop at the first that does not return 1. Scaled, a 640x480
    // frame gets a 1280x960 client area.
    if (surface.Create(size.width, size.height, "CinderwickBench", nullptr, &window,
                       BenchWindowProc, 0) != 1 ||
        surface.SetMode(size.width, size.height, 8, 0) != 1 ||
        surface.FitWindow(scaled ? 2 * size.width : size.width,
                          scaled ? 2 * size.height : size.height) != 1) {
        state.SkipWithError("no headless display surface");
        return;
    }
    uint8_t colours[256][4];
    BenchColours(colours);
    surface.SetPalette(&colours[0][0]);
    LockedBuffer buffer{};
    if (surface.Lock(&buffer) != 1) {
        state.SkipWithError("the surface does not lock");
        return;
    }
    // Rows are reached through the pitch, which may be larger than the width; only the visible
    // bytes are filled. The row number is the seed, so rows differ from each other but not between
    // runs.
    for (int32_t y = 0; y < buffer.height; ++y) {
        FillRandom(buffer.bits + static_cast<std::ptrdiff_t>(y) * buffer.pitch,
                   static_cast<std::size_t>(buffer.width), static_cast<uint32_t>(y));
    }
    surface.Unlock();
    // One untimed Present proves that the call works, as the timed loop ignores its result. It
    // also keeps first-call costs out of the timing.
    if (surface.Present(scaled ? 1 : 0) != 1) {
        state.SkipWithError("Present fails");
        return;
    }
    for (auto _ : state) {
        surface.Present(scaled ? 1 : 0);
        benchmark::ClobberMemory();
    }
    surface.Destroy();
    DestroyWindow(window);
}

const bool registered = [] {
    for (int32_t i = 0; i < RESOLUTION_COUNT; ++i) {
        const BenchSize size = SizeOf(i);
        const std::string label = SizeLabel(size.width, size.height);
        // A scaled present writes twice the width and height, four times the pixels, so its
        // yardstick is a 32-bit copy of that larger frame.
        const BenchSize doubled{2 * size.width, 2 * size.height};
        AddStage("copy32x2/" + label,
                 [doubled](benchmark::State& s) { BenchCopyFrame(s, doubled, 4); });
        AddStage("palette/best/" + label, [size](benchmark::State& s) {
            BenchPaletteRows(s, size, portable::PaletteRowPath::Best, false, false);
        });
        AddStage("palette/plain/" + label, [size](benchmark::State& s) {
            BenchPaletteRows(s, size, portable::PaletteRowPath::Plain, false, false);
        });
        AddStage("palette/stream/" + label, [size](benchmark::State& s) {
            BenchPaletteRows(s, size, portable::PaletteRowPath::Best, true, false);
        });
        AddStage("palette/cold/" + label, [size](benchmark::State& s) {
            BenchPaletteRows(s, size, portable::PaletteRowPath::Best, false, true);
        });
        AddStage("palette/coldstream/" + label, [size](benchmark::State& s) {
            BenchPaletteRows(s, size, portable::PaletteRowPath::Best, true, true);
        });
        AddStage("present/unscaled/" + label,
                 [size](benchmark::State& s) { BenchPresent(s, size, false); });
        AddStage("present/scaled/" + label,
                 [size](benchmark::State& s) { BenchPresent(s, size, true); });
    }
    // These are the ratios with targets. The scaled present is divided by the copy of its output,
    // not of its source; otherwise the fourfold pixel count would swamp the 1.25 limit.
    for (const char* label : {"640x480", "1600x1200"}) {
        const std::string l = label;
        AddRatio("palette rows " + l + " / copy32", "palette/best/" + l, "copy32/" + l, 1.2);
        AddRatio("present unscaled " + l + " / copy32", "present/unscaled/" + l, "copy32/" + l,
                 1.25);
        AddRatio("present scaled x2 " + l + " / copy32 of output", "present/scaled/" + l,
                 "copy32x2/" + l, 1.25);
    }
    // Reported without a limit: below 1 the streamed stores are faster. Hot and cold are kept
    // apart because streaming bypasses the caches, which costs or gains depending on where the
    // target lies.
    for (const char* label : {"640x480", "1600x1200"}) {
        const std::string l = label;
        AddRatio("streamed / ordinary palette rows, hot " + l, "palette/stream/" + l,
                 "palette/best/" + l, 0);
        AddRatio("streamed / ordinary palette rows, cold " + l, "palette/coldstream/" + l,
                 "palette/cold/" + l, 0);
    }
    AddRatio("plain / vector palette rows 1600x1200", "palette/plain/1600x1200",
             "palette/best/1600x1200", 0);
    return true;
}();

}  // namespace
