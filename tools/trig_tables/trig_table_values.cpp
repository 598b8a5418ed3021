// trig_table_values.cpp -- the trigonometry tables' numbers from MPFR at 2000 bits
#include "tools/trig_tables/trig_table_values.h"

#include <gmp.h>
#include <mpfr.h>

namespace trig_table_values {

namespace {

// An MPFR number at the working precision, freed when it goes out of scope.
struct Big {
    mpfr_t v;
    Big() { mpfr_init2(v, WORK_BITS); }
    ~Big() { mpfr_clear(v); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
};

double Nearest(const mpfr_t x) { return mpfr_get_d(x, MPFR_RNDN); }

DoubleDouble PairOf(const mpfr_t x) {
    Big rest;
    const double hi = Nearest(x);
    mpfr_sub_d(rest.v, x, hi, MPFR_RNDN);  // exact: the working precision holds it
    return {hi, Nearest(rest.v)};
}

void Pi(mpfr_t out) { mpfr_const_pi(out, MPFR_RNDN); }

// num / den rounded to the nearest double.
double Ratio(long num, long den) {
    Big q;
    mpfr_set_si(q.v, num, MPFR_RNDN);
    mpfr_div_si(q.v, q.v, den, MPFR_RNDN);
    return Nearest(q.v);
}

// floor(x 2^shift) as `count` 32-bit limbs, least significant first.
std::vector<uint32_t> FixedLimbs(const mpfr_t x, int shift, int count) {
    Big scaled;
    mpfr_mul_2si(scaled.v, x, shift, MPFR_RNDN);
    mpz_t n;
    mpz_init(n);
    mpfr_get_z(n, scaled.v, MPFR_RNDD);
    std::vector<uint32_t> limbs(static_cast<size_t>(count));
    for (uint32_t& limb : limbs) {
        limb = uint32_t(mpz_get_ui(n) & 0xFFFFFFFFu);
        mpz_fdiv_q_2exp(n, n, 32);
    }
    mpz_clear(n);
    return limbs;
}

// x rounded to nearest (ties to even) with `bits` significant bits.
double RoundedTo(const mpfr_t x, int bits) {
    mpfr_t r;
    mpfr_init2(r, bits);
    mpfr_set(r, x, MPFR_RNDN);
    const double rounded = Nearest(r);
    mpfr_clear(r);
    return rounded;
}

}  // namespace

double RoundToBits(double value, int bits) {
    Big x;
    mpfr_set_d(x.v, value, MPFR_RNDN);
    return RoundedTo(x.v, bits);
}

FastConstants ComputeFastConstants() {
    FastConstants c{};
    Big pi, x;
    Pi(pi.v);
    c.pi = PairOf(pi.v);
    mpfr_div_2ui(x.v, pi.v, 1, MPFR_RNDN);
    c.pio2 = PairOf(x.v);
    // pi/2 peeled 33 bits at a time: each part is the rest rounded to 33 bits.
    for (int k = 0; k < 4; ++k) {
        c.pio2Part[k] = RoundedTo(x.v, 33);
        mpfr_sub_d(x.v, x.v, c.pio2Part[k], MPFR_RNDN);
        if (k == 1) c.pio2Short3 = Nearest(x.v);
    }
    c.pio2Part[4] = Nearest(x.v);
    mpfr_div_2ui(x.v, pi.v, 2, MPFR_RNDN);
    c.pio4 = Nearest(x.v);
    mpfr_mul_ui(x.v, x.v, 3, MPFR_RNDN);
    c.threePio4 = Nearest(x.v);
    mpfr_ui_div(x.v, 2, pi.v, MPFR_RNDN);
    c.twoOverPi = Nearest(x.v);
    mpfr_mul_ui(x.v, pi.v, 64, MPFR_RNDN);  // pi/4 in 256ths
    c.sinCosEntries = int(mpfr_get_si(x.v, MPFR_RNDN)) + 1;
    // Taylor coefficients of sin(d) = d (1 - d^2/3! + ...), cos(d) = 1 - d^2/2! + ... and
    // atan(u) = u (1 - u^2/3 + ...), each after the leading term.
    const long sinDen[3] = {6, 120, 5040}, cosDen[3] = {2, 24, 720};
    for (int k = 0; k < 3; ++k) {
        const long sign = k % 2 == 0 ? -1 : 1;
        c.sinPoly[k] = Ratio(sign, sinDen[k]);
        c.cosPoly[k] = Ratio(sign, cosDen[k]);
    }
    for (int k = 0; k < 4; ++k) c.atanPoly[k] = Ratio(k % 2 == 0 ? -1 : 1, 2 * k + 3);
    return c;
}

SinCosRow ComputeSinCosRow(int j) {
    Big a, s, co;
    mpfr_set_si(a.v, j, MPFR_RNDN);
    mpfr_div_2ui(a.v, a.v, 8, MPFR_RNDN);
    mpfr_sin_cos(s.v, co.v, a.v, MPFR_RNDN);
    SinCosRow row;
    row.sin = PairOf(s.v);
    row.cos = PairOf(co.v);
    row.negSin = {-row.sin.hi, -row.sin.lo};
    // The tails are exact differences: a double minus its 26-bit rounding fits in 27 bits.
    const double cosHead = RoundToBits(row.cos.hi, 26), negSinHead = RoundToBits(row.negSin.hi, 26);
    row.cosHalves = {cosHead, row.cos.hi - cosHead};
    row.negSinHalves = {negSinHead, row.negSin.hi - negSinHead};
    return row;
}

DoubleDouble ComputeAtanRow(int i) {
    Big t;
    mpfr_set_si(t.v, i, MPFR_RNDN);
    mpfr_div_2ui(t.v, t.v, 8, MPFR_RNDN);
    mpfr_atan(t.v, t.v, MPFR_RNDN);
    return PairOf(t.v);
}

std::vector<uint32_t> ComputeTwoOverPiWords(int words) {
    Big x;
    Pi(x.v);
    mpfr_ui_div(x.v, 2, x.v, MPFR_RNDN);
    std::vector<uint32_t> limbs = FixedLimbs(x.v, 32 * words, words);
    return {limbs.rbegin(), limbs.rend()};
}

std::vector<uint32_t> ComputePio2Wide(int limbs, int fractionBits) {
    Big x;
    Pi(x.v);
    mpfr_div_2ui(x.v, x.v, 1, MPFR_RNDN);
    return FixedLimbs(x.v, fractionBits, limbs);
}

std::vector<uint32_t> ComputeAtanWide(int i, int limbs, int fractionBits) {
    Big x;
    mpfr_set_si(x.v, i, MPFR_RNDN);
    mpfr_div_2ui(x.v, x.v, 4, MPFR_RNDN);
    mpfr_atan(x.v, x.v, MPFR_RNDN);
    return FixedLimbs(x.v, fractionBits, limbs);
}

}  // namespace trig_table_values
