// palette_blit_test.cpp -- 8-bit sections onto windows: palette rows and blits, pixel for pixel
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>

#include "platform/cpu_cap.h"
// The layer's own: platform_tests link cinderwick_platform_internal
#include "platform/portable/win32/gdi32/palette_rows.h"
#include "platform/portable/host/present.h"
#include "tests/portable_test_support.h"

using namespace testing_support;

namespace {

portable::PaletteTable RandomTable(uint32_t seed) {
    std::mt19937 gen(seed);
    RGBQUAD colors[256];
    for (RGBQUAD& c : colors)
        c = RGBQUAD{static_cast<BYTE>(gen()), static_cast<BYTE>(gen()), static_cast<BYTE>(gen()),
                    static_cast<BYTE>(gen())};
    portable::PaletteTable table;
    portable::BuildPaletteTable(colors, &table);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(table.rgb[i], Rgb(colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue)) << i;
    }
    return table;
}

// The row function tests run once per path; a path the CPU cannot run (or the cap
// excludes) is skipped.
class PaletteRows : public testing::TestWithParam<portable::PaletteRowPath> {
protected:
    void SetUp() override {
        if (portable::SelectPaletteRowPath(GetParam()) != 1) {
            GTEST_SKIP() << "the " << portable::PaletteRowPathName(GetParam())
                         << " palette rows are above what this CPU runs ("
                         << CpuLevelName(MachineCpuLevel()) << ") or the cap ("
                         << CpuLevelName(CpuCap()) << ")";
        }
        ASSERT_EQ(portable::CurrentPaletteRowPath(), GetParam());
    }
    void TearDown() override { portable::SelectPaletteRowPath(portable::PaletteRowPath::Best); }
};

// Every length up to a few vectors, at every start within a vector, with ordinary and
// streamed stores; the bytes around each row stay as they were. Each row ends where its
// allocation ends, so that a read past it shows under the address sanitizer.
TEST_P(PaletteRows, EveryLengthAndStartGivesTheTableColours) {
    const portable::PaletteTable table = RandomTable(7);
    std::mt19937 gen(8);
    std::vector<uint8_t> src(600);
    for (uint8_t& v : src) v = static_cast<uint8_t>(gen());
    constexpr uint32_t kGuard = 0xDEADBEEF;
    for (int32_t count = 0; count <= 200; ++count) {
        for (int32_t start = 0; start < 64; start += 9) {
            const std::vector<uint8_t> row(src.begin(), src.begin() + start + count);
            const uint8_t* in = row.data() + start;
            const uint8_t* wide = src.data() + start;  // the mapped row reads up to 300 pixels on
            std::vector<int32_t> columns(count);
            for (int32_t i = 0; i < count; ++i) columns[i] = static_cast<int32_t>(gen() % 300);
            for (bool stream : {false, true}) {
                SCOPED_TRACE("count " + std::to_string(count) + " start " + std::to_string(start) +
                             (stream ? " streamed" : ""));
                std::vector<uint32_t> one(count + 2, kGuard), twice(2 * count + 2, kGuard),
                    second(2 * count + 2, kGuard), mapped(count + 2, kGuard);
                portable::PaletteRow(table, in, one.data() + 1, count, stream);
                portable::PaletteRowDoubled(table, in, twice.data() + 1, second.data() + 1, count,
                                            stream);
                portable::PaletteRowMapped(table, wide, columns.data(), mapped.data() + 1, count);
                portable::FinishStreamedRows();
                for (int32_t i = 0; i < count; ++i) {
                    ASSERT_EQ(one[i + 1], table.rgb[in[i]]) << i;
                    ASSERT_EQ(twice[2 * i + 1], table.rgb[in[i]]) << i;
                    ASSERT_EQ(twice[2 * i + 2], table.rgb[in[i]]) << i;
                    ASSERT_EQ(second[2 * i + 1], table.rgb[in[i]]) << i;
                    ASSERT_EQ(second[2 * i + 2], table.rgb[in[i]]) << i;
                    ASSERT_EQ(mapped[i + 1], table.rgb[wide[columns[i]]]) << i;
                }
                for (const std::vector<uint32_t>* v : {&one, &twice, &second, &mapped}) {
                    ASSERT_EQ(v->front(), kGuard);
                    ASSERT_EQ(v->back(), kGuard);
                }
            }
        }
    }
}

// Where the expected row writes: value at index i of the buffer, or nothing (the guard).
struct Written {
    size_t start;        // index of the first written pixel
    const uint8_t* src;  // its source pixels
    int32_t count;       // source pixels
    int32_t repeat;      // destination pixels per source pixel
};

// Index of the first pixel of buf that is not what the writes and the guard say, or -1.
int64_t FirstWrong(const std::vector<uint32_t>& buf, const portable::PaletteTable& table,
                   std::initializer_list<Written> writes, uint32_t guard) {
    std::vector<uint32_t> expected(buf.size(), guard);
    for (const Written& w : writes)
        for (int32_t i = 0; i < w.count; ++i)
            for (int32_t k = 0; k < w.repeat; ++k)
                expected[w.start + static_cast<size_t>(w.repeat) * i + k] = table.rgb[w.src[i]];
    for (size_t i = 0; i < buf.size(); ++i)
        if (buf[i] != expected[i]) return static_cast<int64_t>(i);
    return -1;
}

// First index of v that lies on a 64-byte boundary.
size_t LineStart(const std::vector<uint32_t>& v) {
    const auto address = reinterpret_cast<uintptr_t>(v.data());
    return ((64 - (address & 63)) & 63) / sizeof(uint32_t);
}

// Rows long enough to stream, starting at every pixel within a 64-byte line; the doubled
// rows also with the second row on the first row's line offset, off it, and absent. Every
// pixel around the rows keeps its guard value.
TEST_P(PaletteRows, StreamedLongRowsAtEveryMisalignmentGiveTheTableColours) {
    const portable::PaletteTable table = RandomTable(21);
    std::mt19937 gen(22);
    std::vector<uint8_t> src(3400);
    for (uint8_t& v : src) v = static_cast<uint8_t>(gen());
    constexpr uint32_t kGuard = 0xDEADBEEF;
    constexpr int32_t kCounts[] = {1000, 1023, 1087, 1600, 2047, 3200, 3299};
    for (int32_t count : kCounts) {
        for (int32_t shift = 0; shift < 16; ++shift) {
            SCOPED_TRACE("count " + std::to_string(count) + " shift " + std::to_string(shift));
            const std::vector<uint8_t> row(src.begin(), src.begin() + (shift * 5) % 64 + count);
            const uint8_t* in = row.data() + (shift * 5) % 64;  // ends where its allocation ends
            std::vector<uint32_t> one(count + 64, kGuard);
            const size_t at = LineStart(one) + 16 + shift;
            portable::PaletteRow(table, in, one.data() + at, count, true);
            portable::FinishStreamedRows();
            ASSERT_EQ(FirstWrong(one, table, {{at, in, count, 1}}, kGuard), -1);

            // The second row a whole number of lines below, one pixel further, or absent.
            const size_t pitch = static_cast<size_t>(2 * count + 31) / 16 * 16;
            for (size_t secondOffset : {pitch, pitch + 1, size_t{0}}) {
                SCOPED_TRACE("second at " + std::to_string(secondOffset));
                std::vector<uint32_t> two(2 * pitch + 64, kGuard);
                const size_t start = LineStart(two) + 16 + shift;
                uint32_t* const second =
                    secondOffset != 0 ? two.data() + start + secondOffset : nullptr;
                portable::PaletteRowDoubled(table, in, two.data() + start, second, count, true);
                portable::FinishStreamedRows();
                if (second != nullptr) {
                    ASSERT_EQ(
                        FirstWrong(two, table,
                                   {{start, in, count, 2}, {start + secondOffset, in, count, 2}},
                                   kGuard),
                        -1);
                } else {
                    ASSERT_EQ(FirstWrong(two, table, {{start, in, count, 2}}, kGuard), -1);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PaletteRows,
                         testing::Values(portable::PaletteRowPath::Plain,
                                         portable::PaletteRowPath::Avx512),
                         [](const testing::TestParamInfo<portable::PaletteRowPath>& info) {
                             return std::string(portable::PaletteRowPathName(info.param));
                         });

struct Section {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

// An 8-bit section of random pixels and colours, or a 32-bit one of a single colour.
HBITMAP MakeSection(int width, int height, int depth, uint32_t seed, void** bits) {
    Section info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(depth);
    info.bmiHeader.biCompression = BI_RGB;
    std::mt19937 gen(seed);
    for (RGBQUAD& c : info.bmiColors)
        c = RGBQUAD{static_cast<BYTE>(gen()), static_cast<BYTE>(gen()), static_cast<BYTE>(gen()),
                    0};
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                      bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (bitmap && *bits) {
        const int pitch = ((width * depth + 31) / 32) * 4;
        auto* bytes = static_cast<uint8_t*>(*bits);
        for (int i = 0; i < pitch * height; ++i)
            bytes[i] = depth == 8 ? static_cast<uint8_t>(gen()) : 0x5A;
    }
    return bitmap;
}

struct BlitCase {
    int x, y, width, height;                          // destination rectangle
    int sourceX, sourceY, sourceWidth, sourceHeight;  // source rectangle
};

// Blits each case with BitBlt (same sizes) or StretchBlt onto a window cleared to a
// background, reads the window back and compares every pixel with the nearest source
// pixel through the colour table, or with the background where the destination lies
// outside the rectangle or its source outside the section.
void ExpectBlitsShowNearestPixels(HWND window, int sectionWidth, int sectionHeight,
                                  const std::vector<BlitCase>& cases) {
    constexpr uint32_t kSeed = 11;
    void* bits = nullptr;
    HBITMAP section = MakeSection(sectionWidth, sectionHeight, 8, kSeed, &bits);
    ASSERT_NE(section, nullptr);
    void* backBits = nullptr;
    HBITMAP background = MakeSection(1, 1, 32, 0, &backBits);
    ASSERT_NE(background, nullptr);
    const uint32_t backColour = Rgb(0x5A, 0x5A, 0x5A);
    RGBQUAD table[256];
    std::mt19937 gen(kSeed);  // the section's colours, drawn as MakeSection drew them
    for (RGBQUAD& q : table)
        q = RGBQUAD{static_cast<BYTE>(gen()), static_cast<BYTE>(gen()), static_cast<BYTE>(gen()),
                    0};
    const auto* src = static_cast<const uint8_t*>(bits);
    const int pitch = (sectionWidth + 3) & ~3;

    std::vector<uint32_t> pixels;
    int32_t ww = 0, wh = 0;
    ASSERT_TRUE(portable::ReadWindowPixels(window, &pixels, &ww, &wh));
    for (const BlitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " +
                     std::to_string(c.width) + "x" + std::to_string(c.height) + " from " +
                     std::to_string(c.sourceX) + "," + std::to_string(c.sourceY) + " " +
                     std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight));
        HDC windowDC = GetDC(window);
        HDC memoryDC = CreateCompatibleDC(windowDC);
        HGDIOBJ old = SelectObject(memoryDC, background);
        ASSERT_TRUE(StretchBlt(windowDC, 0, 0, ww, wh, memoryDC, 0, 0, 1, 1, SRCCOPY));
        SelectObject(memoryDC, section);
        if (c.width == c.sourceWidth && c.height == c.sourceHeight) {
            ASSERT_TRUE(BitBlt(windowDC, c.x, c.y, c.width, c.height, memoryDC, c.sourceX,
                               c.sourceY, SRCCOPY));
        } else {
            ASSERT_TRUE(StretchBlt(windowDC, c.x, c.y, c.width, c.height, memoryDC, c.sourceX,
                                   c.sourceY, c.sourceWidth, c.sourceHeight, SRCCOPY));
        }
        SelectObject(memoryDC, old);
        DeleteDC(memoryDC);
        ReleaseDC(window, windowDC);
        ASSERT_TRUE(portable::ReadWindowPixels(window, &pixels, &ww, &wh));

        for (int ty = 0; ty < wh; ++ty) {
            for (int tx = 0; tx < ww; ++tx) {
                uint32_t expected = backColour;
                const int i = tx - c.x, j = ty - c.y;
                if (i >= 0 && j >= 0 && i < c.width && j < c.height) {
                    const int sx = c.sourceX + static_cast<int>((2 * int64_t{i} + 1) *
                                                                c.sourceWidth / (2 * c.width));
                    const int sy = c.sourceY + static_cast<int>((2 * int64_t{j} + 1) *
                                                                c.sourceHeight / (2 * c.height));
                    if (sx >= 0 && sy >= 0 && sx < sectionWidth && sy < sectionHeight) {
                        const RGBQUAD& q = table[src[sy * pitch + sx]];
                        expected = Rgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
                    }
                }
                ASSERT_EQ(pixels[static_cast<size_t>(ty) * ww + tx], expected)
                    << "at " << tx << "," << ty;
            }
        }
    }
    EXPECT_TRUE(DeleteObject(section));
    EXPECT_TRUE(DeleteObject(background));
}

// A small window: every blit stores through the caches.
TEST(PaletteBlit, WindowShowsTheNearestSourcePixelThroughThePalette) {
    HWND window = MakeTestWindow(120, 90);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    std::vector<uint32_t> pixels;
    int32_t ww = 0, wh = 0;
    ASSERT_TRUE(portable::ReadWindowPixels(window, &pixels, &ww, &wh));
    ASSERT_GE(ww, 100);
    ASSERT_GE(wh, 80);
    constexpr int kSw = 50, kSh = 37;
    ExpectBlitsShowNearestPixels(
        window, kSw, kSh,
        {
            {0, 0, kSw, kSh, 0, 0, kSw, kSh},              // unscaled, the program's Blit
            {7, 3, kSw, kSh, 0, 0, kSw, kSh},              // unscaled, placed inside
            {-5, -4, kSw, kSh, 0, 0, kSw, kSh},            // clipped at the top-left
            {ww - 20, wh - 10, kSw, kSh, 0, 0, kSw, kSh},  // clipped at the bottom-right
            {3, 2, 20, 15, 9, 7, 20, 15},                  // a part of the section
            {0, 0, 2 * kSw, 2 * kSh, 0, 0, kSw, kSh},      // twice, the program's StretchBlit
            {1, 1, 2 * kSw, 2 * kSh, 0, 0, kSw, kSh},      // twice at an odd place
            {-3, -1, 2 * kSw, 2 * kSh, 0, 0, kSw, kSh},    // twice, clipped at odd columns and rows
            {ww - 31, 5, 2 * kSw, 2 * kSh, 0, 0, kSw, kSh},
            {0, 0, ww, wh, 0, 0, kSw, kSh},        // to the whole client area: any scale
            {2, 3, 37, 23, 4, 5, 41, 29},          // shrunk
            {0, 0, 2 * kSw, kSh, 0, 0, kSw, kSh},  // wider only
            {0, 0, kSw, 2 * kSh, 0, 0, kSw, kSh},  // taller only
            {5, 5, 30, 30, -10, -6, 30, 30},       // source partly outside the section
            {5, 5, 60, 60, 30, 20, 30, 30},
        });
    DestroyWindow(window);
}

// Bytes a blit of c writes into a client area of ww x wh.
size_t VisibleBytes(const BlitCase& c, int ww, int wh) {
    const int columns = std::min(c.x + c.width, ww) - std::max(c.x, 0);
    const int rows = std::min(c.y + c.height, wh) - std::max(c.y, 0);
    return columns > 0 && rows > 0 ? size_t{4} * columns * rows : 0;
}

// Presents large enough to stream their stores show the nearest pixels all the same: at
// aligned and misaligned starts, clipped, enlarged twice, and with rows or columns repeated.
TEST(PaletteBlit, LargeBlitsThatStreamShowTheSamePixels) {
    // Rows enough for an unscaled blit of the whole section to stream.
    constexpr int kSw = 1280,
                  kSh = static_cast<int>(portable::STREAMED_PRESENT_BYTES / (4 * kSw)) + 32;
    constexpr int kHw = kSw / 2, kHh = kSh / 2 + 2;  // the part of the section enlarged twice
    // No frame, so that the client is 1344 pixels wide and rows lie whole 64-byte lines
    // apart, as the program's do: the enlarged rows then stream both at once.
    HWND window = MakeTestWindow(kSw + 64, kSh + 60, WS_POPUP);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    std::vector<uint32_t> pixels;
    int32_t ww = 0, wh = 0;
    ASSERT_TRUE(portable::ReadWindowPixels(window, &pixels, &ww, &wh));
    ASSERT_EQ(ww, kSw + 64);
    ASSERT_GE(wh, kSh + 8);
    const std::vector<BlitCase> cases = {
        {0, 0, kSw, kSh, 0, 0, kSw, kSh},            // unscaled, on the surface's lines
        {3, 1, kSw, kSh, 0, 0, kSw, kSh},            // a head before the first line
        {-5, -2, kSw, kSh, 0, 0, kSw, kSh},          // clipped at the top-left
        {0, 0, 2 * kHw, 2 * kHh, 0, 0, kHw, kHh},    // twice
        {6, 2, 2 * kHw, 2 * kHh, 0, 0, kHw, kHh},    // twice, 8-byte aligned, off the lines
        {5, 2, 2 * kHw, 2 * kHh, 0, 0, kHw, kHh},    // twice, 4-byte aligned only
        {-3, -1, 2 * kHw, 2 * kHh, 0, 0, kHw, kHh},  // twice, clipped at odd columns and rows
        {ww - 2 * kHw + 8, 0, 2 * kHw, 2 * kHh, 0, 0, kHw, kHh},  // twice, clipped on the right
        {0, 0, 2 * kHw, kSh, 0, 0, kHw, kSh},                     // wider only
        {0, 0, kSw, 2 * kHh, 0, 0, kSw, kHh},                     // taller only: rows repeated
    };
    for (const BlitCase& c : cases)
        ASSERT_GT(VisibleBytes(c, ww, wh), portable::STREAMED_PRESENT_BYTES) << c.x << "," << c.y;
    ExpectBlitsShowNearestPixels(window, kSw, kSh, cases);
    DestroyWindow(window);
}

// With the layer told to discard window pixels a blit succeeds and the window keeps what
// it showed; afterwards blits show their pixels again.
TEST(PaletteBlit, DiscardedWindowPixelsLeaveTheWindowAsItWas) {
    HWND window = MakeTestWindow(80, 60);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    void* bits = nullptr;
    HBITMAP section = MakeSection(40, 30, 8, 5, &bits);
    ASSERT_NE(section, nullptr);
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, section);
    HDC dest = GetDC(window);
    std::vector<uint32_t> before, during, after;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(portable::ReadWindowPixels(window, &before, &w, &h));
    portable::DiscardWindowPixels(true);
    EXPECT_TRUE(BitBlt(dest, 0, 0, 40, 30, source, 0, 0, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dest, 0, 0, 80, 60, source, 0, 0, 40, 30, SRCCOPY));
    ASSERT_TRUE(portable::ReadWindowPixels(window, &during, &w, &h));
    portable::DiscardWindowPixels(false);
    EXPECT_TRUE(BitBlt(dest, 0, 0, 40, 30, source, 0, 0, SRCCOPY));
    ASSERT_TRUE(portable::ReadWindowPixels(window, &after, &w, &h));
    EXPECT_TRUE(during == before);
    EXPECT_FALSE(after == before);
    ReleaseDC(window, dest);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(section);
    DestroyWindow(window);
}

}  // namespace
