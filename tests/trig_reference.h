// trig_reference.h -- slow double-double sine, cosine and arctangent the trig tests measure by
#pragma once

#include <cmath>

// About 100 good bits, from a method unlike the one under test: reduction by a 159-bit
// pi/2 with exact products, plain Taylor series, and for the arctangent three argument
// halvings. For moderate arguments only (|x| below 2^20, and no subnormal ratios): that is
// where the dense checks sample; the extreme arguments are checked against fixed values.
namespace trig_reference {

struct DD {
    double hi, lo;
};

inline DD TwoSum(double a, double b) {
    const double s = a + b, bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

inline DD Normalize(double hi, double lo) {
    const double s = hi + lo;
    return {s, lo - (s - hi)};
}

inline DD TwoProduct(double a, double b) {
    auto split = [](double v, double& h, double& l) {
        const double t = 134217729.0 * v;
        h = t - (t - v);
        l = v - h;
    };
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline DD Add(DD a, DD b) {
    const DD s = TwoSum(a.hi, b.hi), t = TwoSum(a.lo, b.lo);
    const DD u = Normalize(s.hi, s.lo + t.hi);
    return Normalize(u.hi, u.lo + t.lo);
}

inline DD Neg(DD a) { return {-a.hi, -a.lo}; }

inline DD Mul(DD a, DD b) {
    const DD p = TwoProduct(a.hi, b.hi);
    return Normalize(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DD Div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD r = Add(a, Neg(Mul(b, {q1, 0.0})));
    const double q2 = r.hi / b.hi;
    r = Add(r, Neg(Mul(b, {q2, 0.0})));
    const double q3 = r.hi / b.hi;
    return Add(Normalize(q1, q2), {q3, 0.0});
}

inline DD Sqrt(DD a) {
    const double s = std::sqrt(a.hi);
    const DD r = Add(a, Neg(TwoProduct(s, s)));
    return Normalize(s, r.hi / (2.0 * s));
}

// pi/2 in three full doubles, and pi in two.
constexpr double PIO2_A = 0x1.921fb54442d18p+0, PIO2_B = 0x1.1a62633145c07p-54,
                 PIO2_C = -0x1.f1976b7ed8fbcp-110;
constexpr DD PI = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr DD PIO2 = {PIO2_A, PIO2_B};

// x - k pi/2 with k the nearest integer to x / (pi/2).
inline DD Reduce(double x, int& k) {
    const double kd = std::nearbyint(x / PIO2_A);
    k = int(kd);
    DD r = Add({x, 0.0}, Neg(TwoProduct(kd, PIO2_A)));
    r = Add(r, Neg(TwoProduct(kd, PIO2_B)));
    return Add(r, Neg(TwoProduct(kd, PIO2_C)));
}

// sin(r) (odd = true) or cos(r) by their Taylor series, for |r| <= pi/4.
inline DD Series(DD r, bool odd) {
    const DD r2 = Mul(r, r);
    DD term = odd ? r : DD{1.0, 0.0};
    DD sum = term;
    for (int n = odd ? 2 : 1; std::fabs(term.hi) > 0x1p-120; n += 2) {
        term = Div(Mul(term, Neg(r2)), {double(n) * (n + 1), 0.0});
        sum = Add(sum, term);
    }
    return sum;
}

inline DD Sin(double x) {
    int k;
    const DD r = Reduce(x, k);
    const int q = ((k % 4) + 4) % 4;
    const DD v = Series(r, q % 2 == 0);
    return q >= 2 ? Neg(v) : v;
}

inline DD Cos(double x) {
    int k;
    const DD r = Reduce(x, k);
    const int q = ((k % 4) + 4) % 4;
    const DD v = Series(r, q % 2 == 1);
    return (q == 1 || q == 2) ? Neg(v) : v;
}

// atan(t) for 0 <= t <= 1: three halvings t / (1 + sqrt(1 + t^2)), then the series.
inline DD Atan(DD t) {
    for (int i = 0; i < 3; ++i) t = Div(t, Add({1.0, 0.0}, Sqrt(Add({1.0, 0.0}, Mul(t, t)))));
    const DD t2 = Mul(t, t);
    DD power = t, sum = t;
    for (int n = 3; std::fabs(power.hi) > 0x1p-120; n += 2) {
        power = Mul(power, Neg(t2));
        sum = Add(sum, Div(power, {double(n), 0.0}));
    }
    return Mul(sum, {8.0, 0.0});
}

// atan2(y, x) for finite, nonzero x and y.
inline DD Atan2(double y, double x) {
    const double ay = std::fabs(y), ax = std::fabs(x);
    DD a = ay <= ax ? Atan(Div({ay, 0.0}, {ax, 0.0}))
                    : Add(PIO2, Neg(Atan(Div({ax, 0.0}, {ay, 0.0}))));
    if (x < 0) a = Add(PI, Neg(a));
    return y < 0 ? Neg(a) : a;
}

// |v - exact| in units in the last place of the exact value.
inline double UlpError(double v, DD exact) {
    const double magnitude = std::fabs(exact.hi);
    const double ulp = std::nextafter(magnitude, INFINITY) - magnitude;
    return std::fabs((v - exact.hi) - exact.lo) / ulp;
}

}  // namespace trig_reference
