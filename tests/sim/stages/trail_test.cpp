// trail_test.cpp -- the pixels of one three-pixel trail
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "sim/stages/trail.h"
#include "tests/sim/stage_fixture.h"

namespace {

using Pixel = std::pair<int32_t, int32_t>;

// Gives the shade CENTRE a known entry in edgeShade, so a test can tell from a pixel's value alone
// whether it is a centre, a side or untouched background: 200, 77 or 0.
class TrailTest : public StageTest {
protected:
    static constexpr uint8_t CENTRE = 200;
    static constexpr uint8_t SIDE = 77;
    void SetUp() override {
        StageTest::SetUp();
        edgeShade[CENTRE] = SIDE;
    }
};

// xMajor tells which neighbours are the sides: above and below each centre when true, left and
// right when false. An empty centres list means CentresOf works the pixels out.
struct LineCase {
    double x0, y0, x1, y1;
    bool xMajor;
    std::vector<Pixel> centres;
};

const LineCase LINES[] = {
    {10, 10, 14, 12, true, {{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 12}}},
    {10, 10, 11, 14, false, {{10, 10}, {10, 11}, {10, 12}, {10, 13}, {11, 14}}},
    {10, 10, 13, 13, false, {{10, 10}, {11, 11}, {12, 12}, {13, 13}}},
    {10, 10, 10, 10, false, {{10, 10}}},
    {20, 10, 16, 12, true, {{16, 12}, {17, 12}, {18, 11}, {19, 11}, {20, 10}}},
    {10.9, 10.99, 14.5, 12.2, true, {{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 12}}},
    {5, 3, 34, 3, true, {}},   // along the top edge of the box: filled in below
    {5, 3, 5, 36, false, {}},  // along the left edge
};

// The computed branch suits only lines along one axis that run towards larger coordinates. Both
// ends count: x from 5 to 34 gives 30 centres.
std::vector<Pixel> CentresOf(const LineCase& c) {
    if (!c.centres.empty()) return c.centres;
    std::vector<Pixel> out;
    const int32_t x0 = static_cast<int32_t>(c.x0), y0 = static_cast<int32_t>(c.y0);
    const int32_t x1 = static_cast<int32_t>(c.x1), y1 = static_cast<int32_t>(c.y1);
    for (int32_t i = 0; i <= std::max(x1 - x0, y1 - y0); ++i)
        out.push_back({c.xMajor ? x0 + i : x0, c.xMajor ? y0 : y0 + i});
    return out;
}

TEST_F(TrailTest, CentreAndSidePixelsInBothDirections) {
    for (const LineCase& c : LINES) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1
                                            << (reversed ? " reversed" : ""));
            ResetProgramState();
            // Set again because ResetProgramState has run since SetUp, and the expected side
            // pixels depend on this entry.
            edgeShade[CENTRE] = SIDE;
            TestBuffer buf(40, 40, 44);
            buf.Install();
            // Lines with a fractional start are drawn forwards only.
            if (reversed && (c.x0 != std::floor(c.x0) || c.y0 != std::floor(c.y0))) continue;
            if (reversed) {
                DrawTrail(lockInfo, c.x1, c.y1, c.x0, c.y0, CENTRE);
            } else {
                DrawTrail(lockInfo, c.x0, c.y0, c.x1, c.y1, CENTRE);
            }
            // A line has one centre per column when x-major and one per row otherwise, so a side
            // never falls on a centre of the same line and the sets stay disjoint.
            std::set<Pixel> centres, sides;
            for (const Pixel& p : CentresOf(c)) {
                centres.insert(p);
                if (c.xMajor) {
                    sides.insert({p.first, p.second - 1});
                    sides.insert({p.first, p.second + 1});
                } else {
                    sides.insert({p.first - 1, p.second});
                    sides.insert({p.first + 1, p.second});
                }
            }
            for (int32_t y = 0; y < 40; ++y) {
                for (int32_t x = 0; x < 40; ++x) {
                    // Every pixel of the buffer is checked, so a stray write fails as surely as a
                    // missing one.
                    const uint8_t expected = centres.count({x, y}) ? CENTRE
                                             : sides.count({x, y}) ? SIDE
                                                                   : 0;
                    ASSERT_EQ(buf.at(x, y), expected) << x << "," << y;
                }
            }
            EXPECT_TRUE(buf.GuardsIntact());
        }
    }
}

TEST_F(TrailTest, NothingIsDrawnFromOutsideTheInnerBox) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double INF = std::numeric_limits<double>::infinity();
    // 40 x 40: the box is x in [5, 35), y in [3, 37).
    const Pixel inside = {20, 20};
    // Each limit is tried from just outside: 4.99 would truncate to column 4, while 35.0 and 37.0
    // are the first values past the far edges. NaN, the infinities and 1e300 have no int32_t
    // value, so they must be turned away before any conversion.
    const std::vector<std::pair<double, double>> starts = {
        {4.99, 20}, {4.0, 20}, {20, 2.9}, {35.0, 20}, {20, 37.0},  {-0.5, 20},
        {NaN, 20},  {20, NaN}, {INF, 20}, {-INF, 20}, {1e300, 20}, {20, -1e300},
    };
    for (const auto& start : starts) {
        // One bad end is enough to drop the whole line, whichever end it is.
        for (bool asEnd : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << start.first << "," << start.second << (asEnd ? " as end" : ""));
            TestBuffer buf(40, 40);
            buf.Install();
            if (asEnd) {
                DrawTrail(lockInfo, inside.first, inside.second, start.first, start.second, CENTRE);
            } else {
                DrawTrail(lockInfo, start.first, start.second, inside.first, inside.second, CENTRE);
            }
            for (uint8_t v : buf.Pixels()) ASSERT_EQ(v, 0);
        }
    }
    // The last pixels inside the box still draw.
    TestBuffer buf(40, 40);
    buf.Install();
    // Corner to corner: 34.99 and 36.99 truncate to column 34 and row 36, the last ones allowed.
    // The sides reach one column beyond the box, still within the buffer.
    DrawTrail(lockInfo, 5.0, 3.0, 34.99, 36.99, CENTRE);
    EXPECT_EQ(buf.at(5, 3), CENTRE);
    EXPECT_EQ(buf.at(34, 36), CENTRE);
    EXPECT_TRUE(buf.GuardsIntact());
}

// The stepping rule written out plainly, one pixel write per statement: the yardstick for
// the drawing code's faster stepping. Rows outside first .. last-1 are left alone.
void PlainTrail(TestBuffer& buf, const TrailLine& line, uint8_t centre, uint8_t side, int32_t first,
                int32_t last) {
    int32_t px = line.px, py = line.py, dx = line.cx - px, dy = line.cy - py;
    const bool xMajor = std::abs(dy) < std::abs(dx);
    // Swapping the ends makes the longer axis always count upwards, so a line and its reverse give
    // the same pixels.
    if ((xMajor ? dx : dy) < 0) {
        px = line.cx;
        py = line.cy;
        dx = -dx;
        dy = -dy;
    }
    const int32_t n = xMajor ? dx : dy;
    const int32_t minor = xMajor ? dy : dx;
    const int32_t m = std::abs(minor), s = minor < 0 ? -1 : 1;
    // e stays in -n .. -1 between steps while n is above 0, and the shorter axis moves m times
    // before the last pixel, which therefore lands exactly on the far end. When both ends are the
    // same pixel, n is 0 and the loop plots once.
    int32_t x = px, y = py, e = -n;
    // Only rows are clipped. Columns need no check because the callers keep centres at least five
    // pixels from the left and right edges.
    const auto plot = [&](int32_t at, int32_t row, uint8_t v) {
        if (row >= first && row < last) buf.at(at, row) = v;
    };
    for (int32_t i = 0; i <= n; ++i) {
        e += m;
        plot(x, y, centre);
        plot(xMajor ? x : x - 1, xMajor ? y - 1 : y, side);
        plot(xMajor ? x : x + 1, xMajor ? y + 1 : y, side);
        // The move comes after plotting, so it affects the next pixel, not this one.
        if (e >= 0) {
            e -= n;
            (xMajor ? y : x) += s;
        }
        (xMajor ? x : y) += 1;
    }
}

// Random lines of every slope, both ways round, short and across the whole frame, each
// over what the lines before it left: drawn whole, in two bands of rows (as the threads
// draw them), or as one band alone. Every pixel is where the plain rule puts it.
TEST_F(TrailTest, RandomLinesMatchThePlainStepping) {
    constexpr int32_t W = 203, H = 157;
    // The fixed seed makes each run draw the same sequence, so a failing line number can be
    // reproduced.
    std::mt19937 rng(77);
    const auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    TestBuffer drawn(W, H, W + 5), plain(W, H, W + 5);
    // Only this buffer is installed for the drawing code; PlainTrail writes to the other directly.
    drawn.Install();
    for (int32_t k = 0; k < 3000; ++k) {
        // These ranges are the inner box in whole pixels, 5 .. 197 and 3 .. 153, so no line is
        // rejected.
        const int32_t px = pick(5, W - 6), py = pick(3, H - 4);
        const int32_t reach = k % 3 == 0 ? 6 : W;  // a third of the lines short
        const int32_t cx = std::clamp(px + pick(-reach, reach), 5, W - 6);
        const int32_t cy = std::clamp(py + pick(-reach, reach), 3, H - 4);
        // Centres of 128 or more give sides of 42 .. 85, so the two shades never coincide and
        // neither equals the background.
        const uint8_t centre = static_cast<uint8_t>(pick(128, 255));
        edgeShade[centre] = static_cast<uint8_t>(centre / 3);
        const TrailLine line{px, py, cx, cy, centre};
        SCOPED_TRACE(testing::Message()
                     << "line " << k << ": " << px << "," << py << " -> " << cx << "," << cy);
        int32_t first = 0, last = H;
        // The added fractions truncate away, so DrawTrail must produce the same pixels as the
        // whole-number line given to PlainTrail.
        if (k % 3 == 0) {
            DrawTrail(lockInfo, px + 0.5, py + 0.25, cx + 0.75, cy, centre);
        } else if (k % 3 == 1) {
            // The cut may be 0 or H, leaving one band empty. Together the bands must equal the
            // whole line, with no row missed at the cut.
            const int32_t cut = pick(0, H);
            DrawTrailRows(lockInfo, line, 0, cut);
            DrawTrailRows(lockInfo, line, cut, H);
        } else {
            // The band may be empty or miss the line altogether; then nothing may change.
            first = pick(0, H);
            last = pick(first, H);
            DrawTrailRows(lockInfo, line, first, last);
        }
        PlainTrail(plain, line, centre, edgeShade[centre], first, last);
        // Neither buffer is cleared between lines, so comparing after each one stops at the first
        // line that goes wrong.
        ASSERT_EQ(drawn.Pixels(), plain.Pixels());
    }
    EXPECT_TRUE(drawn.GuardsIntact());
}

}  // namespace
