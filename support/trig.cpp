// trig.cpp -- Sin, Cos and Atan2 correctly rounded: a double-double fast path, a rounding
// test, and the 384-bit slow path (trig_wide.cpp) where the test cannot decide
#include "support/trig.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "support/trig_fast.h"
#include "support/trig_sincos_table.h"
#include "support/trig_tables.h"
#include "support/trig_two_over_pi.h"
#include "support/trig_wide.h"

namespace {

using namespace trig_tables;

// ---- Exact building blocks ------------------------------------------------------------

// s + err == a + b exactly, for any a and b.
double TwoSum(double a, double b, double& err) {
    const double s = a + b;
    const double bb = s - a;
    err = (a - (s - bb)) + (b - bb);
    return s;
}

// s + err == a + b exactly, provided |a| >= |b| or a is zero.
double FastTwoSum(double a, double b, double& err) {
    const double s = a + b;
    err = b - (s - a);
    return s;
}

// The rounding error of a * b from the halves of Split (barring underflow).
double ProductError(double p, double ah, double al, double bh, double bl) {
    return ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// p + err == a * b exactly (barring underflow), without a fused multiply-add.
double TwoProduct(double a, double b, double& err) {
    const double p = a * b;
    double ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    err = ProductError(p, ah, al, bh, bl);
    return p;
}

constexpr uint64_t SIGN_BIT = uint64_t(1) << 63;

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// v with its sign bit flipped where `flip` has it set (flip is 0 or SIGN_BIT).
double FlipSign(double v, uint64_t flip) {
    const uint64_t b = Bits(v) ^ flip;
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// 2^e as a double, for e in the normal range.
double Pow2(int e) {
    const uint64_t bits = uint64_t(e + 1023) << 52;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Exact conversion of an integer below 2^53; built from 32-bit halves so that no build
// goes through a 64-bit integer conversion of its own choosing.
double ExactDouble(uint64_t v) {
    return double(uint32_t(v >> 32)) * 4294967296.0 + double(uint32_t(v));
}

// ---- The rounding test ----------------------------------------------------------------

// Given hi + lo (|lo| <= 2^-17.6 |hi|) within FAST_PATH_BOUND |hi| of the exact value y:
// true, with `out` the nearest double to y, when both ends of that interval round to the
// same double. FAST_PATH_EPS is 1.25 times the bound, and the roundings of |hi| eps and
// of lo -+ e take away at most 2^-53 (|lo| + e) <= 0.17 bound, so fl(lo - e) <= lo - bound
// and fl(lo + e) >= lo + bound: the first sum rounds to at most the rounding of y, the
// second to at least (rounding is monotonic), and when they agree so does y.
[[gnu::always_inline]] inline bool RoundsSurely(double hi, double lo, double& out) {
    const double e = std::fabs(hi) * FAST_PATH_EPS;
    const double down = hi + (lo - e), up = hi + (lo + e);
    out = down;
    return down == up;
}

// ---- Argument reduction: ax = k pi/2 + (rh + rl), |rh + rl| <= pi/4 (a hair more) -----

// Cody-Waite for 0 <= ax < MEDIUM_LIMIT; returns k mod 4. Error, relative to r:
// - Short form (|h| > 2 |w|, so |r| > k 2^-32.9): t and w are exact (33-bit parts, k <
//   2^20), t - h - w is exact; lost are the rounding of k SHORT3 (< k 2^-121), pi/2 beyond
//   the three parts (< k 2^-122) and the rounding of l (< 2^-106 |h| + k 2^-121): in all
//   below 2^-86 |r|.
// - Long form: parts one to four are subtracted with exact sums; lost are the roundings of
//   the error sum (< 2^-104 |r| + 2^-152), k PART5 (< 2^-175) and pi/2 beyond the parts
//   (< 2^-175). No double lies within 2^-61 of a multiple of pi/2, so below 2^-90 |r|.
// Forced inline, as are the kernels: out-parameters through memory cost more than the work.
// Also sets `scaled` to 256 r within 2^-24, from kd alone, so that the table index is
// ready before the reduction is done.
[[gnu::always_inline]] inline int ReduceMedium(double ax, double& rh, double& rl, double& scaled) {
    // Adding 1.5 * 2^52 rounds the quotient to an integer held in the low mantissa bits.
    const double shifted = ax * TWO_OVER_PI + 0x1.8p52;
    const double kd = shifted - 0x1.8p52;
    uint64_t shiftedBits;
    std::memcpy(&shiftedBits, &shifted, sizeof shiftedBits);
    const int k = int(shiftedBits & 3);
    scaled = ax * SINCOS_STEPS - kd * (SINCOS_STEPS * PIO2_HI);
    const double t = ax - kd * PIO2_PART1;  // exact: both terms lie within a factor two
    const double w = kd * PIO2_PART2;
    const double h = t - w;
    if (std::fabs(h) > 2.0 * std::fabs(w)) {
        // t - h - w is exact here. Left unnormalised: |l| < 2^-48 is all the kernels need.
        rh = h;
        rl = ((t - h) - w) - kd * PIO2_SHORT3;
        return k;
    }
    double err, e;
    double s = TwoSum(t, -w, err);
    s = TwoSum(s, -kd * PIO2_PART3, e);
    err += e;
    s = TwoSum(s, -kd * PIO2_PART4, e);
    err += e;
    err -= kd * PIO2_PART5;
    rh = FastTwoSum(s, err, rl);
    return k;
}

// Bits p .. p+63 of a little-endian number of `count` 32-bit limbs; bits past the top
// read zero (p >= 0).
uint64_t BitsAt(const uint32_t* limbs, int count, int p) {
    const int l = p / 32, o = p % 32;
    auto limb = [&](int i) { return i < count ? uint64_t(limbs[i]) : uint64_t(0); };
    const uint64_t low = limb(l) | (limb(l + 1) << 32);
    return o == 0 ? low : (low >> o) | (limb(l + 2) << (64 - o));
}

// Exact reduction for finite ax >= MEDIUM_LIMIT: ax = m 2^q with m an integer, and
// ax 2/pi mod 4 is m times a 256-bit window of 2/pi's bits (the bits before it only add
// multiples of 4, those after it less than 2^-170). Of the fraction 192 bits are kept and
// 106 of them, from the leading one, go into fh + fl; since the fraction is at least
// 2^-62.6 (no double lies nearer a multiple of pi/2), its relative error is below 2^-105,
// and r = fraction * pi/2 below 2^-103. Returns k mod 4.
int ReduceLarge(double ax, double& rh, double& rl) {
    uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    const int q = int(bits >> 52) - 1075;
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    constexpr int WINDOW = 8;
    const int j0 = q < 2 ? 0 : (q - 2) / 32;
    // product = m * window; its lowest `point` bits lie below the binary point.
    constexpr int LIMBS = WINDOW + 2;
    uint32_t product[LIMBS];
    trig_wide_tables::TimesTwoOverPi<WINDOW>(m, j0, product);
    const int point = 32 * (j0 + WINDOW) - q;  // 223 .. 288
    int quadrant = int(BitsAt(product, LIMBS, point) & 3);
    uint64_t f1 = BitsAt(product, LIMBS, point - 64), f2 = BitsAt(product, LIMBS, point - 128);
    uint64_t f3 = BitsAt(product, LIMBS, point - 192);
    const bool negative = (f1 >> 63) != 0;
    if (negative) {  // fraction >= 1/2: round the quotient up and take 1 - fraction
        ++quadrant;
        f3 = ~f3 + 1;
        f2 = ~f2 + (f3 == 0 ? 1 : 0);
        f1 = ~f1 + (f3 == 0 && f2 == 0 ? 1 : 0);
    }
    // f1 keeps at least its lowest two bits set somewhere; the test only keeps the shifts
    // below defined even so.
    if (f1 == 0) {
        rh = rl = 0.0;
        return quadrant & 3;
    }
    const int lz = std::countl_zero(f1);
    const uint64_t top = lz == 0 ? f1 : (f1 << lz) | (f2 >> (64 - lz));
    const uint64_t next = lz == 0 ? f2 : (f2 << lz) | (f3 >> (64 - lz));
    const double fh = ExactDouble(top >> 11) * Pow2(-53 - lz);
    const double fl = ExactDouble(((top & 0x7FF) << 42) | (next >> 22)) * Pow2(-106 - lz);
    double err;
    const double p = TwoProduct(fh, PIO2_HI, err);
    err += fh * PIO2_LO + fl * PIO2_HI;
    rh = FastTwoSum(p, err, rl);
    if (negative) {
        rh = -rh;
        rl = -rl;
    }
    return quadrant & 3;
}

[[gnu::always_inline]] inline int Reduce(double ax, double& rh, double& rl, double& scaled) {
    if (ax < MEDIUM_LIMIT) return ReduceMedium(ax, rh, rl, scaled);
    const int k = ReduceLarge(ax, rh, rl);
    scaled = rh * SINCOS_STEPS;
    return k;
}

// ---- Kernels on the reduced argument r = rh + rl --------------------------------------
//
// |r| = a + d with a = j/256 from the table and d = dh + dl, |d| <= 2^-9 (+ 2^-32):
//   sin(a + d) = Sa + Ca dh + Sa x + Ca w,  cos(a + d) = Ca - Sa dh + Ca x - Sa w,
// where x = cos(d) - 1 ~ cd - dl dh and w = sin(d) - dh ~ dl + sd + dl cd, with cd and sd
// the polynomials of trig_tables.h on dh. B dh (Ca dh or -Sa dh) is an exact product and
// the leading sum an exact sum; the rest goes into lo.
// Error, relative to the result R (worst at j = 1, where Sa <= 2 R): |x| <= 2^-19 takes
// four roundings (dh^2, the polynomial's last sum and product, the difference) and Sa x
// one more, so Sa x is within 5 2^-53 2^-18 R = 2^-68.7 R; the sum into lo (|lo| <= 2^-17.9
// R) rounds within 2^-70.6 R; the omitted terms (dl^2, the tail of the series, the tables'
// 2^-106) stay below 2^-85 R. With the reduction's 2^-86: below 2^-68.2 R (2^-68.8 R
// from j = 2 on, and below 2^-70 for the cosine).
struct NearStep {
    int j;
    double dh, dhHead, dhTail, x, w;
};

[[gnu::always_inline]] inline NearStep StepOf(double ar, double dl, double scaled) {
    NearStep s;
    // Adding 1.5 * 2^52 rounds to an integer held in the low mantissa bits.
    const double shifted = std::fabs(scaled) + 0x1.8p52;
    s.j = int(Bits(shifted) & 0xFF);
    s.dh =
        ar - (shifted - 0x1.8p52) * (1.0 / SINCOS_STEPS);  // exact: both are multiples of ulp(ar)
    Split(s.dh, s.dhHead, s.dhTail);
    const double z = s.dh * s.dh;
    const double cd = z * (COS_POLY[0] + z * (COS_POLY[1] + z * COS_POLY[2]));
    const double sd = s.dh * z * (SIN_POLY[0] + z * (SIN_POLY[1] + z * SIN_POLY[2]));
    s.x = cd - dl * s.dh;
    s.w = (dl + sd) + dl * cd;
    return s;
}

// sin(|r|) (entry offset 0) or cos(|r|) (offset 2) as hi + lo: A + B dh + A x + B w with
// (A, B) = (Sa, Ca) or (Ca, -Sa). Choosing by offset rather than by branch keeps random
// quadrants from costing mispredictions.
[[gnu::always_inline]] inline void KernelOfStep(const NearStep& s, int offset, double& hi,
                                                double& lo) {
    const double* T = SINCOS_TABLE[s.j] + offset;
    const double ph = T[2] * s.dh;
    const double pl = ProductError(ph, T[6], T[7], s.dhHead, s.dhTail);
    double e;
    const double s1 = FastTwoSum(T[0], ph, e);
    // Left unnormalised (|lo| <= 2^-17.6 |hi|): the rounding test allows for it.
    lo = (((T[1] + T[3] * s.dh) + (pl + e)) + T[2] * s.w) + T[0] * s.x;
    hi = s1;
}

// sin(ax) (cosine = false) or cos(ax), ax >= 2^-27 finite, as hi + lo.
[[gnu::always_inline]] inline void SinCosOf(double ax, bool cosine, double& hi, double& lo) {
    double rh, rl;
    double scaled;
    const int k = Reduce(ax, rh, rl, scaled);
    // sin(ax) is sin r, cos r, -sin r, -cos r by quadrant; cos(ax) is one quadrant on.
    const int n = (k + (cosine ? 1 : 0)) & 3;
    // Sign flips by bit operations: random quadrants would mispredict branches.
    const uint64_t rSign = Bits(rh) & SIGN_BIT;
    const NearStep s = StepOf(std::fabs(rh), FlipSign(rl, rSign), scaled);
    KernelOfStep(s, 2 * (n & 1), hi, lo);
    // Negative in quadrants 2 and 3, and for the sine of a negative r.
    const uint64_t flip = (uint64_t(n & 2) << 62) ^ ((uint64_t(n & 1) - 1) & rSign);
    hi = FlipSign(hi, flip);
    lo = FlipSign(lo, flip);
}

// ---- Arctangent ------------------------------------------------------------------------

// A positive finite double as m 2^e with m odd (m < 2^53).
void OddDecompose(double v, uint64_t& m, int& e) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = int(bits >> 52);
    m = bits & ((uint64_t(1) << 52) - 1);
    e = biased == 0 ? -1074 : biased - 1075;
    if (biased != 0) m |= uint64_t(1) << 52;
    const int zeros = std::countr_zero(m);
    m >>= zeros;
    e += zeros;
}

// atan(t) for t = num / den < 2^-55 (roughly: any t with t^2 / 3 below the 2^-109 by which
// a quotient of doubles misses a midpoint between normal doubles): t - t^3/3 rounds as t
// does, so the correctly rounded division is the answer, except where t is exactly a
// midpoint between subnormals; then atan(t), a hair below, rounds down.
double AtanOfTinyRatio(double num, double den) {
    const double q = num / den;
    if (q > 2.0 * DBL_MIN) return q;
    // t 2^1075 an odd integer N: the odd parts divide, with nothing of 2 left over.
    uint64_t mn, md;
    int en, ed;
    OddDecompose(num, mn, en);
    OddDecompose(den, md, ed);
    if (en - ed + 1075 != 0 || mn % md != 0) return q;
    return ExactDouble((mn / md - 1) / 2) * 0x1p-1074;  // exact: a multiple of 2^-1074
}

// atan2 of (ax, ay) placed by `row` (2 upsideDown + left) as hi + lo, for 0 < num <= den
// finite, except row 0 with num / den below 2^-60 (AtanOfTinyRatio's).
// atan(t) = atan(c) + atan(u), c = i/256 the nearest to t, u = (num - c den) / (den + c num),
// |u| <= 2^-9; atan(u) = u + u^3 Q(u^2). Error, relative to v = atan(t) (|u| <= v):
// N and D as double-doubles within 2^-97 den (c times a 44-bit head is exact), uh + ul
// within 2^-100 |u| + 2^-96; the tail u^3 Q within 4.5 2^-53 2^-19.6 v = 2^-70.4 v with
// its first-order dependence on ul taken in; the sum into the low part within 2^-72.6 v;
// series and table beyond 2^-93. In all below 2^-70 v. The rows add pi or pi/2 (>= v, so
// the error relative to the result is no larger) with one more rounding of 2^-72.6: below
// 2^-69.7 of the result.
void AtanOf(double num, double den, int row, double& hi, double& lo) {
    // Keep the products below clear of overflow and underflow; powers of two are exact.
    // (Where this pushes num below the normal range, t is far below 2^-60 and the row adds
    // pi/2 or pi: the error is below 2^-970 of the result.)
    if (den > 0x1p500) {
        num *= 0x1p-600;
        den *= 0x1p-600;
    } else if (den < 0x1p-500) {
        num *= 0x1p600;
        den *= 0x1p600;
    }
    const int i = int(num / den * ATAN_STEPS + 0.5);
    const double c = i * (1.0 / ATAN_STEPS);
    // c has at most nine significant bits, so c times a 44-bit head is exact.
    const double numSplit = 513.0 * num, denSplit = 513.0 * den;  // 2^9 + 1
    const double numHead = numSplit - (numSplit - num), denHead = denSplit - (denSplit - den);
    const double numTail = num - numHead, denTail = den - denHead;
    double e;
    double nh = TwoSum(num, -c * denHead, e);
    double nl = e - c * denTail;
    nh = TwoSum(nh, nl, nl);
    const double dh = TwoSum(den, c * numHead, e);
    const double dl = e + c * numTail;
    // u = N / D as a double-double: any close uh will do, the remainder corrects it.
    const double inverse = 1.0 / dh;
    const double uh = nh * inverse;
    double pe;
    const double p = TwoProduct(uh, dh, pe);
    const double remainder = ((nh - p) - pe) + nl - uh * dl;
    const double ul = remainder * inverse;
    const double z = uh * uh;
    const double* q = ATAN_POLY;
    const double tail = uh * z * (q[0] + z * (q[1] + z * (q[2] + z * q[3])));
    // v = atan(c) + u + tail; ul (1 - z) is ul with the tail's first-order share of it.
    double vlo;
    const double vhi = FastTwoSum(ATAN_TABLE[i][0], uh, vlo);
    vlo = ((ATAN_TABLE[i][1] + vlo) + (ul - z * ul)) + tail;
    if (row == 0) {
        hi = FastTwoSum(vhi, vlo, lo);
        return;
    }
    // pi - v, pi/2 - v, pi/2 + v.
    const double offsetHi = row == 1 ? PI_HI : PIO2_HI, offsetLo = row == 1 ? PI_LO : PIO2_LO;
    const double sign = row == 3 ? 1.0 : -1.0;
    double e2;
    const double sh = FastTwoSum(offsetHi, sign * vhi, e2);
    hi = FastTwoSum(sh, (e2 + offsetLo) + sign * vlo, lo);
}

}  // namespace

// ---- The fast paths for the checks ------------------------------------------------------

void SinCosFast(double x, bool cosine, double& hi, double& lo) {
    SinCosOf(std::fabs(x), cosine, hi, lo);
    if (!cosine && x < 0) {
        hi = -hi;
        lo = -lo;
    }
}

bool Atan2Fast(double y, double x, double& hi, double& lo) {
    const double ax = std::fabs(x), ay = std::fabs(y);
    if (!(ax > 0 && ay > 0 && ax <= DBL_MAX && ay <= DBL_MAX)) return false;
    const bool upsideDown = ay > ax;
    const double num = upsideDown ? ax : ay, den = upsideDown ? ay : ax;
    const int row = 2 * upsideDown + (std::signbit(x) ? 1 : 0);
    if (row == 0 && num < den * 0x1p-60) return false;
    AtanOf(num, den, row, hi, lo);
    if (std::signbit(y)) {
        hi = -hi;
        lo = -lo;
    }
    return true;
}

// ---- The functions ------------------------------------------------------------------------

double Sin(double x) {
    const double ax = std::fabs(x);
    if (ax < 0x1p-26) return x;  // sin(x) rounds to x; keeps -0 and subnormals
    if (!(ax <= DBL_MAX)) return x - x;
    double hi, lo, v;
    SinCosOf(ax, false, hi, lo);
    if (!RoundsSurely(hi, lo, v)) v = SinWide(ax);
    return x < 0 ? -v : v;
}

double Cos(double x) {
    const double ax = std::fabs(x);
    if (ax < 0x1p-27) return 1.0;  // 1 - x^2/2 rounds to 1
    if (!(ax <= DBL_MAX)) return x - x;
    double hi, lo, v;
    SinCosOf(ax, true, hi, lo);
    if (!RoundsSurely(hi, lo, v)) v = CosWide(ax);
    return v;
}

double Atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool left = std::signbit(x);
    double hi;
    if (ay == 0.0) {
        hi = left ? PI_HI : 0.0;  // +-0 towards the left is +-pi, even for x = -0
    } else if (ax == 0.0) {
        hi = PIO2_HI;
    } else if (std::isinf(ay)) {
        hi = std::isinf(ax) ? (left ? THREE_PIO4_HI : PIO4_HI) : PIO2_HI;
    } else if (std::isinf(ax)) {
        hi = left ? PI_HI : 0.0;
    } else {
        const bool upsideDown = ay > ax;
        const double num = upsideDown ? ax : ay, den = upsideDown ? ay : ax;
        const int row = 2 * upsideDown + left;
        if (row == 0 && num < den * 0x1p-60) {
            hi = AtanOfTinyRatio(num, den);
        } else {
            double h, l;
            AtanOf(num, den, row, h, l);
            if (!RoundsSurely(h, l, hi)) hi = Atan2Wide(ay, ax, left);
        }
    }
    return std::signbit(y) ? -hi : hi;
}
