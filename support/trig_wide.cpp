// trig_wide.cpp -- sin, cos and atan2 in 384-bit fixed point, rounded once at the end
//
// Only integer arithmetic on 32-bit limbs with 64-bit intermediates (no 128-bit type, so
// the i686 build computes exactly what x86-64 does), then one conversion to double.
#include "support/trig_wide.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "support/trig_two_over_pi.h"
#include "support/trig_wide_tables.h"

namespace {

using namespace trig_wide_tables;

// Calls of the slow path so far, from every thread: how often the fast path could not decide.
std::atomic<uint64_t> wideCalls{0};

struct Wide {
    uint32_t limb[WIDE_LIMBS];
};

Wide FromTable(const uint32_t (&limbs)[WIDE_LIMBS]) {
    Wide w;
    std::memcpy(w.limb, limbs, sizeof w.limb);
    return w;
}

Wide One() {
    Wide w{};
    w.limb[WIDE_LIMBS - 1] = 1;
    return w;
}

bool IsZero(const Wide& a) {
    for (uint32_t v : a.limb)
        if (v != 0) return false;
    return true;
}

// a + b and a - b, modulo 2^416: every caller's result is in range.
Wide Add(const Wide& a, const Wide& b) {
    Wide r;
    uint64_t carry = 0;
    for (int i = 0; i < WIDE_LIMBS; ++i) {
        const uint64_t t = uint64_t(a.limb[i]) + b.limb[i] + carry;
        r.limb[i] = uint32_t(t);
        carry = t >> 32;
    }
    return r;
}

Wide Sub(const Wide& a, const Wide& b) {
    Wide r;
    uint64_t borrow = 0;
    for (int i = 0; i < WIDE_LIMBS; ++i) {
        const uint64_t t = uint64_t(a.limb[i]) - b.limb[i] - borrow;
        r.limb[i] = uint32_t(t);
        borrow = t >> 63;
    }
    return r;
}

// a * b with the product's bits below 2^-384 dropped: too small by less than 2^-382. The
// partial products of limbs i + j < 10 are skipped outright; together with their carries
// they stay below 2^-413 and change the kept limbs by at most one unit of the last.
Wide Mul(const Wide& a, const Wide& b) {
    uint32_t full[2 * WIDE_LIMBS] = {};
    for (int i = 0; i < WIDE_LIMBS; ++i) {
        if (a.limb[i] == 0) continue;
        uint64_t carry = 0;
        const int jStart = i >= 10 ? 0 : 10 - i;
        for (int j = jStart; j < WIDE_LIMBS; ++j) {
            const uint64_t t = uint64_t(a.limb[i]) * b.limb[j] + full[i + j] + carry;
            full[i + j] = uint32_t(t);
            carry = t >> 32;
        }
        full[i + WIDE_LIMBS] = uint32_t(carry);
    }
    Wide r;
    std::memcpy(r.limb, full + WIDE_FRACTION_BITS / 32, sizeof r.limb);
    return r;
}

// a / d for a small divisor, rounded down: too small by less than 2^-384.
Wide DivSmall(const Wide& a, uint32_t d) {
    Wide r;
    uint64_t rest = 0;
    for (int i = WIDE_LIMBS - 1; i >= 0; --i) {
        const uint64_t t = (rest << 32) | a.limb[i];
        r.limb[i] = uint32_t(t / d);
        rest = t % d;
    }
    return r;
}

// Bits low .. low+63 of a number of `count` little-endian limbs; bits outside read zero.
uint64_t BitsAt(const uint32_t* limbs, int count, int low) {
    uint64_t v = 0;
    for (int b = 0; b < 64; b += 32) {
        // Limb-aligned reads of the 32 bits from low + b, built from two limbs.
        const int at = low + b;
        const int l = at >= 0 ? at / 32 : -((-at + 31) / 32);
        const int o = at - 32 * l;
        const uint64_t lo = l >= 0 && l < count ? limbs[l] : 0;
        const uint64_t hi = l + 1 >= 0 && l + 1 < count ? limbs[l + 1] : 0;
        const uint32_t word = uint32_t(((hi << 32) | lo) >> o);
        v |= uint64_t(word) << b;
    }
    return v;
}

double Pow2(int e) {
    const uint64_t bits = uint64_t(e + 1023) << 52;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The nearest double to a positive wide number of at least 2^-1000 (ties to even, which no
// transcendental value reaches).
double ToDouble(const Wide& v) {
    int top = WIDE_LIMBS - 1;
    while (top > 0 && v.limb[top] == 0) --top;
    const int p = 32 * top + 31 - std::countl_zero(v.limb[top]);  // the leading bit
    const uint64_t bits = BitsAt(v.limb, WIDE_LIMBS, p - 63);
    bool sticky = false;
    for (int i = 0; i < WIDE_LIMBS && 32 * (i + 1) <= p - 63; ++i) sticky |= v.limb[i] != 0;
    if ((p - 63) % 32 != 0 && p - 63 > 0) {
        const int l = (p - 63) / 32;
        sticky |= (v.limb[l] & ((uint32_t(1) << ((p - 63) % 32)) - 1)) != 0;
    }
    uint64_t mantissa = bits >> 11;
    const bool roundBit = (bits >> 10) & 1;
    const bool rest = (bits & 0x3FF) != 0 || sticky;
    if (roundBit && (rest || (mantissa & 1))) ++mantissa;
    // mantissa <= 2^53 and 2^(p - 436) is a normal power of two: the product is exact.
    const double m = double(uint32_t(mantissa >> 32)) * 4294967296.0 + double(uint32_t(mantissa));
    return m * Pow2(p - 52 - WIDE_FRACTION_BITS);
}

// sin(r) and cos(r) by their Taylor series, for 0 <= r <= pi/4: about 40 terms each, every
// one too small by less than 2^-381, so each sum is within 2^-375.
Wide SinSeries(const Wide& r) {
    const Wide r2 = Mul(r, r);
    Wide term = r, plus = r, minus{};
    for (uint32_t n = 2; !IsZero(term); n += 2) {
        term = DivSmall(Mul(term, r2), n * (n + 1));
        if ((n / 2) % 2 == 1) minus = Add(minus, term);
        else plus = Add(plus, term);
    }
    return Sub(plus, minus);
}

Wide CosSeries(const Wide& r) {
    const Wide r2 = Mul(r, r);
    Wide term = One(), plus = One(), minus{};
    for (uint32_t n = 1; !IsZero(term); n += 2) {
        term = DivSmall(Mul(term, r2), n * (n + 1));
        if (((n + 1) / 2) % 2 == 1) minus = Add(minus, term);
        else plus = Add(plus, term);
    }
    return Sub(plus, minus);
}

// ax = k pi/2 + r exactly enough: returns k mod 4 and |r| <= pi/4 with its sign. ax = m 2^q
// with m an integer; ax 2/pi mod 4 is m times an 18-word window of 2/pi's bits (the bits
// before it only add multiples of 4, those after it less than 2^-490). The fraction is
// kept to 384 bits (too small by less than 2^-384), and times pi/2 within 2^-381.
int ReduceWide(double ax, Wide& r, bool& negative) {
    uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    const int q = int(bits >> 52) - 1075;
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    constexpr int WINDOW = 18;
    const int j0 = q < 2 ? 0 : (q - 2) / 32;
    uint32_t product[WINDOW + 2];
    TimesTwoOverPi<WINDOW>(m, j0, product);
    const int point = 32 * (j0 + WINDOW) - q;  // the bit of weight 1: 543 .. 655
    int quadrant = int(BitsAt(product, WINDOW + 2, point) & 3);
    Wide f{};
    for (int i = 0; i < WIDE_LIMBS - 1; ++i)
        f.limb[i] = uint32_t(BitsAt(product, WINDOW + 2, point - WIDE_FRACTION_BITS + 32 * i));
    negative = (f.limb[WIDE_LIMBS - 2] >> 31) != 0;
    if (negative) {  // fraction >= 1/2: the next multiple of pi/2 is nearer
        f = Sub(One(), f);
        ++quadrant;
    }
    r = Mul(f, FromTable(PIO2_WIDE));
    return quadrant & 3;
}

// The wide sine (cosine = false) or cosine of ax, before rounding, as a magnitude and sign.
double SinCosWide(double ax, bool cosine) {
    wideCalls.fetch_add(1, std::memory_order_relaxed);
    Wide r;
    bool negative;
    const int k = ReduceWide(ax, r, negative);
    // sin(ax) is sin r, cos r, -sin r, -cos r by quadrant; cos(ax) is one quadrant on.
    const int n = (k + (cosine ? 1 : 0)) & 3;
    const bool useCos = (n & 1) != 0;
    const double v = ToDouble(useCos ? CosSeries(r) : SinSeries(r));
    bool minus = (n & 2) != 0;
    if (!useCos && negative) minus = !minus;
    return minus ? -v : v;
}

// A positive finite double as m 2^e with 2^52 <= m < 2^53.
void Decompose(double v, uint64_t& m, int& e) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = int(bits >> 52);
    m = bits & ((uint64_t(1) << 52) - 1);
    if (biased == 0) {  // subnormal: normalise
        const int shift = std::countl_zero(m) - 11;
        m <<= shift;
        e = -1074 - shift;
    } else {
        m |= uint64_t(1) << 52;
        e = biased - 1075;
    }
}

// (a / b) 2^shift as a wide number, rounded down, for a < 2b and shift <= 0: long
// division, one bit a step (the remainder stays below b < 2^64, the doubled one is kept
// with its 65th bit).
Wide Quotient(uint64_t a, uint64_t b, int shift) {
    Wide q{};
    uint64_t rest = a;
    for (int pos = WIDE_FRACTION_BITS + shift, first = 1; pos >= 0; --pos, first = 0) {
        bool carry = false;
        if (!first) {
            carry = (rest >> 63) != 0;
            rest <<= 1;
        }
        if (carry || rest >= b) {
            rest -= b;
            q.limb[pos / 32] |= uint32_t(1) << (pos % 32);
        }
    }
    return q;
}

// atan(u) for 0 <= u <= 1/31 by its series: about 40 terms, within 2^-375.
Wide AtanSeries(const Wide& u) {
    const Wide u2 = Mul(u, u);
    Wide power = u, plus = u, minus{};
    for (uint32_t k = 1;; ++k) {
        power = Mul(power, u2);
        if (IsZero(power)) break;
        const Wide term = DivSmall(power, 2 * k + 1);
        if (k % 2 == 1) minus = Add(minus, term);
        else plus = Add(plus, term);
    }
    return Sub(plus, minus);
}

}  // namespace

double SinWide(double ax) { return SinCosWide(ax, false); }

double CosWide(double ax) { return SinCosWide(ax, true); }

double Atan2Wide(double ay, double ax, bool left) {
    wideCalls.fetch_add(1, std::memory_order_relaxed);
    const bool upsideDown = ay > ax;
    const double num = upsideDown ? ax : ay, den = upsideDown ? ay : ax;
    uint64_t mn, md;
    int en, ed;
    Decompose(num, mn, en);
    Decompose(den, md, ed);
    // atan(t) = atan(i/16) + atan(u), u = (t - i/16) / (1 + t i/16) = (16 num - i den) /
    // (16 den + i num): with the common power of two taken out, both are exact 64-bit
    // integers, and |u| <= 1/32 (plus the error of the double quotient that chose i).
    const int i = int(num / den * 16.0 + 0.5);
    Wide u;
    bool uNegative = false;
    if (i == 0) {
        u = Quotient(mn, md, en - ed);
    } else {
        const int d = ed - en;  // 0 .. 6, since 1/32 < t <= 1
        const uint64_t a1 = 16 * mn, a2 = uint64_t(i) * (md << d);
        uNegative = a2 > a1;
        u = Quotient(uNegative ? a2 - a1 : a1 - a2, (16 * md << d) + uint64_t(i) * mn, 0);
    }
    const Wide atanU = AtanSeries(u);
    const Wide base = FromTable(ATAN_WIDE[i]);
    const Wide angle = uNegative ? Sub(base, atanU) : Add(base, atanU);  // atan(t) <= pi/4
    const Wide pio2 = FromTable(PIO2_WIDE);
    Wide result;
    switch (2 * upsideDown + left) {
    case 0: result = angle; break;
    case 1: result = Sub(Add(pio2, pio2), angle); break;
    case 2: result = Sub(pio2, angle); break;
    default: result = Add(pio2, angle); break;
    }
    return ToDouble(result);
}

uint64_t TrigWideCalls() { return wideCalls.load(std::memory_order_relaxed); }
