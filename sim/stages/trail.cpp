// trail.cpp -- integer line stepping for the three-pixel particle trails
#include "sim/stages/trail.h"

#include <cstddef>
#include <cstdlib>

namespace {

// notNegative when e >= 0, else negative. On x86 a conditional move on e's sign, which GCC
// would otherwise turn back into a branch; elsewhere the plain choice.
template <typename T>
inline T PickBySign(int32_t e, T notNegative, T negative) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __asm__("test %[e], %[e]\n\tcmovns %[yes], %[no]"
            : [no] "+r"(negative)
            : [e] "r"(e), [yes] "r"(notNegative)
            : "cc");
    return negative;
#else
    return e >= 0 ? notNegative : negative;
#endif
}

// One trail, stepped along its major axis. With CLIPPED, only pixels on rows first .. last-1
// are written (the caller draws the other rows elsewhere); without, every pixel is, and no
// pixel is tested.
template <bool CLIPPED>
void Walk(const LockedBuffer& buffer, const TrailLine& line, int32_t first, int32_t last) {
    int32_t px = line.px, py = line.py;
    int32_t dx = line.cx - px, dy = line.cy - py;
    const uint8_t centre = static_cast<uint8_t>(line.color & 255);
    const uint8_t side = edgeShade[line.color & 255];
    const std::ptrdiff_t pitch = buffer.pitch;
    const bool xMajor = std::abs(dy) < std::abs(dx);
    // Walk with the major coordinate increasing, from whichever end is lower along it.
    if ((xMajor ? dx : dy) < 0) {
        px = line.cx;
        py = line.cy;
        dx = -dx;
        dy = -dy;
    }
    const int32_t n = xMajor ? dx : dy;
    const int32_t minor = xMajor ? dy : dx;
    const int32_t m = std::abs(minor);
    // Offsets of one step along each axis, and of the two side pixels; with them, the
    // rows each step moves by.
    const std::ptrdiff_t majorStep = xMajor ? 1 : pitch;
    const std::ptrdiff_t minorStep = (minor < 0 ? -1 : 1) * (xMajor ? pitch : 1);
    const std::ptrdiff_t sideOffset = xMajor ? pitch : 1;
    const int32_t majorRows = xMajor ? 0 : 1;
    const int32_t minorRows = xMajor ? (minor < 0 ? -1 : 1) : 0;
    const int32_t sideRows = xMajor ? 1 : 0;
    uint8_t* p = buffer.bits + static_cast<std::ptrdiff_t>(py) * pitch + px;
    int32_t row = py;
    // The error term is kept with this step's m already added (e + m), so that each step
    // only picks one of two sums made in parallel: a two-cycle chain from step to step
    // where "add m, test, subtract n" took four. The pick is a conditional move, not a
    // branch: whether e crosses zero follows the line's slope, which a branch predictor
    // guesses wrong about half the time.
    const std::ptrdiff_t bothSteps = majorStep + minorStep;
    const int32_t bothRows = majorRows + minorRows;
    const int32_t stepBack = m - n;  // the next e + m after a minor step
    int32_t e = m - n;
    for (int32_t i = 0; i <= n; ++i) {
        if (CLIPPED) {
            if (row >= first && row < last) p[0] = centre;
            if (row - sideRows >= first && row - sideRows < last) p[-sideOffset] = side;
            if (row + sideRows >= first && row + sideRows < last) p[sideOffset] = side;
        } else {
            p[0] = centre;
            p[-sideOffset] = side;
            p[sideOffset] = side;
        }
        p = PickBySign(e, p + bothSteps, p + majorStep);
        if (CLIPPED) row = PickBySign(e, row + bothRows, row + majorRows);
        e = PickBySign(e, e + stepBack, e + m);
    }
}

}  // namespace

void DrawTrail(const LockedBuffer& buffer, double prevX, double prevY, double x, double y,
               int32_t color) {
    const TrailLine line = TrailLineOf(prevX, prevY, x, y, color);
    if (line.px >= 0) Walk<false>(buffer, line, 0, 0);
}

void DrawTrailRows(const LockedBuffer& buffer, const TrailLine& line, int32_t first, int32_t last) {
    if (line.px < 0) return;
    const TrailRows rows = RowsOf(line);
    if (rows.first >= last || rows.last <= first) return;
    if (rows.first >= first && rows.last <= last) {
        Walk<false>(buffer, line, 0, 0);
    } else {
        Walk<true>(buffer, line, first, last);
    }
}
