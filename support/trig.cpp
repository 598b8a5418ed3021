// trig.cpp -- Sin, Cos and Atan2 from plain double arithmetic, identical on every build
#include "support/trig.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "support/trig_tables.h"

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

// hi + lo == a with hi holding the upper 26 bits; the no-FMA way to multiply exactly.
void Split(double a, double& hi, double& lo) {
    const double t = 134217729.0 * a;  // 2^27 + 1
    hi = t - (t - a);
    lo = a - hi;
}

// p + err == a * b exactly (barring underflow), without a fused multiply-add.
double TwoProduct(double a, double b, double& err) {
    const double p = a * b;
    double ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    err = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    return p;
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

// ---- Constants ------------------------------------------------------------------------

// The binary expansion of 2/pi, 32 bits a word from the point on: word j holds the bits of
// weight 2^-(32j+1) down to 2^-(32j+32). Enough for the largest double's exponent.
constexpr uint32_t TWO_OVER_PI_BITS[40] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D,
};

// ---- Argument reduction: ax = k * pi/2 + (rh + rl), |rh + rl| <= pi/4 (a hair more) ----

// Cody-Waite for 0 <= ax < MEDIUM_LIMIT; returns k mod 4. Usually three parts of pi/2
// do (the first two 33-bit, so that k times them is exact), leaving an absolute error
// near k * 2^-118. Where the remainder comes within 2 k 2^-34 of zero the parts are
// instead subtracted with exact sums down to 2^-200, enough even where ax lies within
// 2^-60.5 of a multiple of pi/2 (the closest any double below 1.6e6 comes). Forced
// inline, as are the kernels: out-parameters through memory cost more than the work.
[[gnu::always_inline]] inline int ReduceMedium(double ax, double& rh, double& rl) {
    // Adding 1.5 * 2^52 rounds the quotient to an integer held in the low mantissa bits.
    const double shifted = ax * TWO_OVER_PI + 0x1.8p52;
    const double kd = shifted - 0x1.8p52;
    uint64_t shiftedBits;
    std::memcpy(&shiftedBits, &shifted, sizeof shiftedBits);
    const int k = int(shiftedBits & 3);
    const double t = ax - kd * PIO2_PART1;  // exact: both terms lie within a factor two
    const double w = kd * PIO2_PART2;
    const double h = t - w;
    if (std::fabs(h) > 2.0 * std::fabs(w)) {
        const double l = ((t - h) - w) - kd * PIO2_SHORT3;  // t - h - w is exact here
        rh = FastTwoSum(h, l, rl);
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

// Bits p .. p+63 of a little-endian number in 32-bit limbs (limbs p/32 .. p/32+2 exist).
uint64_t BitsAt(const uint32_t* limbs, int p) {
    const int l = p / 32, o = p % 32;
    const uint64_t low = limbs[l] | (uint64_t(limbs[l + 1]) << 32);
    return o == 0 ? low : (low >> o) | (uint64_t(limbs[l + 2]) << (64 - o));
}

// Exact reduction for finite ax >= MEDIUM_LIMIT: ax = m * 2^q with m an integer, and
// ax * 2/pi mod 4 comes from m times a 224-bit window of 2/pi's bits (the bits before it
// only add multiples of 4). Returns k mod 4.
int ReduceLarge(double ax, double& rh, double& rl) {
    uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    const int q = int(bits >> 52) - 1075;
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int j0 = q < 2 ? 0 : (q - 2) / 32;
    uint32_t window[7];
    for (int w = 0; w < 7; ++w) window[6 - w] = TWO_OVER_PI_BITS[j0 + w];
    // product = m * window; its lowest s bits lie below the binary point.
    uint32_t product[11] = {};
    const uint32_t mLimbs[2] = {uint32_t(m), uint32_t(m >> 32)};
    for (int a = 0; a < 2; ++a) {
        uint64_t carry = 0;
        for (int b = 0; b < 7; ++b) {
            const uint64_t t = uint64_t(mLimbs[a]) * window[b] + product[a + b] + carry;
            product[a + b] = uint32_t(t);
            carry = t >> 32;
        }
        for (int c = a + 7; c < 11; ++c) {
            const uint64_t t = uint64_t(product[c]) + carry;
            product[c] = uint32_t(t);
            carry = t >> 32;
        }
    }
    const int s = 32 * (j0 + 7) - q;  // 191 .. 256
    int quadrant = int(BitsAt(product, s) & 3);
    uint64_t fracHi = BitsAt(product, s - 64), fracLo = BitsAt(product, s - 128);
    const bool negative = (fracHi >> 63) != 0;
    if (negative) {  // fraction >= 1/2: round the quotient up and take 1 - fraction
        ++quadrant;
        fracLo = ~fracLo + 1;
        fracHi = ~fracHi + (fracLo == 0 ? 1 : 0);
    }
    // No double lies within 2^-61 of a multiple of pi/2, so fracHi keeps at least two bits;
    // the test only keeps the shifts below defined even so.
    if (fracHi == 0) {
        rh = rl = 0.0;
        return quadrant & 3;
    }
    const int lz = std::countl_zero(fracHi);
    const uint64_t top = lz == 0 ? fracHi : (fracHi << lz) | (fracLo >> (64 - lz));
    const uint64_t next = fracLo << lz;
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

// ---- Kernels on the reduced argument r = h + l -----------------------------------------

[[gnu::always_inline]] inline double SinKernel(double h, double l) {
    const double z = h * h;
    const double v = z * h;
    const double* c = SIN_POLY;
    const double z2 = z * z;
    // Estrin's order: shorter chains of dependent operations than Horner's, same accuracy.
    const double p = (c[0] + z * c[1]) + z2 * ((c[2] + z * c[3]) + z2 * ((c[4] + z * c[5]) + z2 * c[6]));
    // sin(h + l) = sin(h) + l cos(h), with cos(h) ~ 1 - z/2 enough for the tiny l.
    return h + (v * p + l * (1.0 - 0.5 * z));
}

[[gnu::always_inline]] inline double CosKernel(double h, double l) {
    // h^2 exactly, so that 1 - h^2/2 loses nothing before the final rounding.
    double zl;
    const double z = TwoProduct(h, h, zl);
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    const double* c = COS_POLY;
    const double z2 = z * z;
    const double p = (c[0] + z * c[1]) + z2 * ((c[2] + z * c[3]) + z2 * (c[4] + z * c[5]));
    const double tail = (((1.0 - w) - hz) - 0.5 * zl) + (z2 * p - h * l);
    return w + tail;
}

// ---- Arctangent ------------------------------------------------------------------------

// For 0 < num <= den, both finite: atan(num / den) = atan(i/16) + uh + ul with
// |uh| <= 0.0315 and ul far below uh's last bit; returns i.
[[gnu::always_inline]] inline int AtanReduced(double num, double den, double& uh, double& ul) {
    if (num < den * 0x1p-28) {
        // atan(t) = t - t^3/3 + ...: the cube is below 2^-56 of t, the rest far below.
        uh = num / den;
        ul = -(uh * uh * uh) * (1.0 / 3.0);
        return 0;
    }
    // Keep the products below clear of overflow and underflow; powers of two are exact.
    if (den > 0x1p500) {
        num *= 0x1p-600;
        den *= 0x1p-600;
    } else if (den < 0x1p-500) {
        num *= 0x1p600;
        den *= 0x1p600;
    }
    // atan(t) = atan(c) + atan((t - c) / (1 + t c)) with c = i/16 the nearest sixteenth.
    const int i = int(num / den * 16.0 + 0.5);
    const double c = i * 0.0625;
    // c has at most four significant bits, so c times a 49-bit head is exact.
    const double numSplit = 17.0 * num, denSplit = 17.0 * den;  // 2^4 + 1
    const double numHead = numSplit - (numSplit - num), denHead = denSplit - (denSplit - den);
    const double numTail = num - numHead, denTail = den - denHead;
    // N = num - c den and D = den + c num as double-doubles.
    double e;
    double nh = TwoSum(num, -c * denHead, e);
    double nl = e - c * denTail;
    nh = FastTwoSum(nh, nl, nl);
    const double dh = TwoSum(den, c * numHead, e);
    const double dl = e + c * numTail;
    // u = N / D as a double-double: any close uh will do, the remainder corrects it.
    const double inverse = 1.0 / dh;
    uh = nh * inverse;
    double pe;
    const double p = TwoProduct(uh, dh, pe);
    const double remainder = ((nh - p) - pe) + nl - uh * dl;
    const double z = uh * uh;
    const double* q = ATAN_POLY;
    const double tail = uh * z * ((q[0] + z * q[1]) + (z * z) * (q[2] + z * q[3]));
    ul = remainder * inverse + tail;
    return i;
}

}  // namespace

double Sin(double x) {
    const double ax = std::fabs(x);
    if (ax < 0x1p-26) return x;  // sin(x) rounds to x; keeps -0 and subnormals
    if (!(ax <= DBL_MAX)) return x - x;
    double h, l;
    const int n = ax < MEDIUM_LIMIT ? ReduceMedium(ax, h, l) : ReduceLarge(ax, h, l);
    double v = (n & 1) ? CosKernel(h, l) : SinKernel(h, l);
    if (n & 2) v = -v;
    return x < 0 ? -v : v;
}

double Cos(double x) {
    const double ax = std::fabs(x);
    if (ax < 0x1p-27) return 1.0;  // 1 - x^2/2 rounds to 1
    if (!(ax <= DBL_MAX)) return x - x;
    double h, l;
    const int n = ax < MEDIUM_LIMIT ? ReduceMedium(ax, h, l) : ReduceLarge(ax, h, l);
    switch (n) {
    case 0: return CosKernel(h, l);
    case 1: return -SinKernel(h, l);
    case 2: return -CosKernel(h, l);
    default: return SinKernel(h, l);
    }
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
        double uh, ul;
        const int i = AtanReduced(upsideDown ? ax : ay, upsideDown ? ay : ax, uh, ul);
        const int row = 2 * upsideDown + left;
        const double sign = REFLECTION_SIGN[row];
        double e;
        const double sum = TwoSum(ANGLE_TABLE[row][i][0], sign * uh, e);
        hi = sum + (e + (ANGLE_TABLE[row][i][1] + sign * ul));
    }
    return std::signbit(y) ? -hi : hi;
}
