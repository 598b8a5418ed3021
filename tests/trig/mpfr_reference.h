// mpfr_reference.h -- sin, cos and atan2 from MPFR: the correctly rounded double, the
// distance of the exact value from the nearest midpoint, and the error of a double-double
#pragma once

#include <mpfr.h>

#include <cmath>
#include <cstdint>

#include "tests/trig/trig_sets.h"

namespace mpfr_reference {

using trig_sets::Argument;
using trig_sets::Function;

// f(a) into r, rounded to r's precision; returns MPFR's ternary value.
inline int Evaluate(mpfr_t r, Function f, Argument a) {
    mpfr_t y, x;
    mpfr_init2(y, 53);
    mpfr_init2(x, 53);
    mpfr_set_d(y, a.y, MPFR_RNDN);
    mpfr_set_d(x, a.x, MPFR_RNDN);
    const int t = f == Function::Sin   ? mpfr_sin(r, x, MPFR_RNDN)
                  : f == Function::Cos ? mpfr_cos(r, x, MPFR_RNDN)
                                       : mpfr_atan2(r, y, x, MPFR_RNDN);
    mpfr_clears(y, x, static_cast<mpfr_ptr>(nullptr));
    return t;
}

// The exact value rounded to the nearest double, ties to even: 53 bits in double's exponent
// range, then subnormalised so that results below 2^-1022 round once, to the subnormal grid.
inline double Rounded(Function f, Argument a) {
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_t r;
    mpfr_init2(r, 53);
    int t = Evaluate(r, f, a);
    t = mpfr_check_range(r, t, MPFR_RNDN);
    mpfr_subnormalize(r, t, MPFR_RNDN);
    const double d = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clear(r);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return d;
}

// log2 of |hi + lo - exact| / |exact| (-1000 when exact or the value is zero).
inline double Log2RelativeError(Function f, Argument a, double hi, double lo) {
    mpfr_t exact, v;
    mpfr_init2(exact, 400);
    mpfr_init2(v, 400);
    Evaluate(exact, f, a);
    mpfr_set_d(v, hi, MPFR_RNDN);
    mpfr_add_d(v, v, lo, MPFR_RNDN);
    mpfr_sub(v, v, exact, MPFR_RNDN);
    double e = -1000;
    if (!mpfr_zero_p(v) && !mpfr_zero_p(exact)) {
        mpfr_div(v, v, exact, MPFR_RNDN);
        mpfr_abs(v, v, MPFR_RNDN);
        e = std::log2(mpfr_get_d(v, MPFR_RNDN));
    }
    mpfr_clears(exact, v, static_cast<mpfr_ptr>(nullptr));
    return e;
}

// How far the exact value lies from the nearest midpoint between two normal doubles, in
// ulps of the result (0.5 at most; smaller is harder to round). 1 for zero results.
inline double MidpointDistance(Function f, Argument a) {
    mpfr_t exact, scaled;
    mpfr_init2(exact, 300);
    mpfr_init2(scaled, 300);
    Evaluate(exact, f, a);
    double d = 1;
    if (mpfr_number_p(exact) && !mpfr_zero_p(exact)) {
        // |exact| scaled into [2^52, 2^53): its fraction is the position within an ulp.
        const mpfr_exp_t e = mpfr_get_exp(exact);  // exact = m 2^e, 1/2 <= |m| < 1
        mpfr_abs(scaled, exact, MPFR_RNDN);
        mpfr_mul_2si(scaled, scaled, 53 - e, MPFR_RNDN);
        mpfr_frac(scaled, scaled, MPFR_RNDN);
        mpfr_sub_d(scaled, scaled, 0.5, MPFR_RNDN);
        d = std::fabs(mpfr_get_d(scaled, MPFR_RNDN));
    }
    mpfr_clears(exact, scaled, static_cast<mpfr_ptr>(nullptr));
    return d;
}

}  // namespace mpfr_reference
