// trig_batch_test.cpp -- the array forms of Atan2, Sin and Cos give the scalar functions' bits
#include "support/trig_batch.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/cpu_cap.h"
#include "support/trig.h"
#include "tests/trig_inputs.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double PIO2 = 1.5707963267948966;

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Angles the steering meets, and every kind of argument around the vector path's edges.
std::vector<double> Angles() {
    Inputs in{7};
    std::vector<double> a = {0.0,
                             -0.0,
                             INF,
                             -INF,
                             NAN_VALUE,
                             DBL_MAX,
                             -DBL_MAX,
                             DBL_MIN,
                             0x1p-1074,
                             0x1p-26,
                             std::nextafter(0x1p-26, 0.0),
                             0x1p-27,
                             std::nextafter(0x1p-27, 0.0),
                             1.6e6,
                             std::nextafter(1.6e6, 0.0),
                             3.14159,
                             -3.14159,
                             6.28318};
    for (int i = 0; i < 4000; ++i) a.push_back(in.Uniform(-3.5, 3.5));
    for (int i = 0; i < 2000; ++i) a.push_back(in.Uniform(-2e6, 2e6));
    for (int i = 0; i < 2000; ++i) a.push_back(in.AnyMagnitude());
    for (int i = 0; i < 1000; ++i) a.push_back(in.AnyBits());
    // Next to multiples of pi/2, where the short reduction gives way to the long one.
    for (int i = 0; i < 2000; ++i)
        a.push_back(in.Near(double(int64_t(in.Next() % 1000000) - 500000) * PIO2));
    // Where the remainder after the first two parts of pi/2 is small enough to need the rest.
    for (int i = 0; i < 2000; ++i) {
        const double k = double(int64_t(in.Next() % 1000000) - 500000);
        a.push_back(k * PIO2 + in.Uniform(-3, 3) * std::fabs(k) * 0x1p-34);
    }
    return a;
}

struct Point {
    double y, x;
};

// Points and velocities of particles, points on the axes, and the scaling and tiny-ratio
// edges of the arctangent.
std::vector<Point> Points() {
    Inputs in{11};
    std::vector<Point> p;
    const double specials[] = {0.0,       -0.0, INF,  -INF,    NAN_VALUE, DBL_MAX,
                               0x1p-1074, 1.0,  -1.0, 0x1p500, 0x1p-500};
    for (double y : specials)
        for (double x : specials) p.push_back({y, x});
    for (int i = 0; i < 3000; ++i) p.push_back({in.Uniform(-1200, 1200), in.Uniform(-1600, 1600)});
    for (int i = 0; i < 2000; ++i) p.push_back({in.Uniform(-8, 8), in.Uniform(-8, 8)});
    for (int i = 0; i < 500; ++i) p.push_back({in.Next() & 1 ? 0.0 : -0.0, in.Uniform(-5, 5)});
    for (int i = 0; i < 500; ++i) p.push_back({in.Uniform(-5, 5), in.Next() & 1 ? 0.0 : -0.0});
    for (int i = 0; i < 2000; ++i) p.push_back({in.AnyMagnitude(), in.AnyMagnitude()});
    for (int i = 0; i < 1000; ++i) p.push_back({in.AnyBits(), in.AnyBits()});
    for (int i = 0; i < 1000; ++i) {  // ratios around 2^-28 and their reciprocals
        const double x = in.Uniform(-4, 4),
                     y = x * std::ldexp(in.Uniform(0.5, 2.0), -28) * (in.Next() & 1 ? 1 : -1);
        p.push_back({y, x});
        p.push_back({x, y});
    }
    for (int i = 0; i < 1000; ++i) {  // equal magnitudes, near the table's reflection
        const double x = in.Uniform(-4, 4);
        p.push_back({in.Near(x), x});
    }
    for (int i = 0; i < 1000; ++i) {  // around the magnitudes where the operands are rescaled
        const double big = std::ldexp(in.Uniform(1, 2), 499 + int(in.Next() % 3));
        const double small = std::ldexp(in.Uniform(1, 2), -502 + int(in.Next() % 3));
        p.push_back({big * in.Uniform(-1, 1), big});
        p.push_back({-small, small * in.Uniform(-1, 1)});
    }
    return p;
}

// Each test runs once per path; a path the CPU cannot run (or the cap excludes) is skipped.
class TrigBatch : public testing::TestWithParam<TrigBatchPath> {
protected:
    void SetUp() override {
        if (SelectTrigBatchPath(GetParam()) != 1) {
            GTEST_SKIP() << "the " << TrigBatchPathName(GetParam())
                         << " batches are above what this CPU runs ("
                         << CpuLevelName(MachineCpuLevel()) << ") or the cap ("
                         << CpuLevelName(CpuCap()) << ")";
        }
        ASSERT_EQ(CurrentTrigBatchPath(), GetParam());
    }
    void TearDown() override { SelectTrigBatchPath(TrigBatchPath::Best); }
};

TEST_P(TrigBatch, SinAndCosOfEveryKindOfAngleMatchTheScalarBits) {
    const std::vector<double> angles = Angles();
    const int32_t n = static_cast<int32_t>(angles.size());
    std::vector<double> s(n), c(n);
    SinCosBatch(angles.data(), s.data(), c.data(), n);
    int wrong = 0;
    for (int32_t i = 0; i < n && wrong < 10; ++i) {
        if (Bits(s[i]) != Bits(Sin(angles[i])) || Bits(c[i]) != Bits(Cos(angles[i]))) {
            ADD_FAILURE() << "angle " << std::hexfloat << angles[i] << ": " << s[i] << " " << c[i];
            ++wrong;
        }
    }
}

TEST_P(TrigBatch, Atan2OfEveryKindOfPointMatchesTheScalarBits) {
    const std::vector<Point> points = Points();
    const int32_t n = static_cast<int32_t>(points.size());
    std::vector<double> y(n), x(n);
    for (int32_t i = 0; i < n; ++i) {
        y[i] = points[i].y;
        x[i] = points[i].x;
    }
    std::vector<double> out(n);
    Atan2Batch(y.data(), x.data(), out.data(), n);
    int wrong = 0;
    for (int32_t i = 0; i < n && wrong < 10; ++i) {
        if (Bits(out[i]) != Bits(Atan2(y[i], x[i]))) {
            ADD_FAILURE() << "Atan2(" << std::hexfloat << y[i] << ", " << x[i] << ") gave "
                          << out[i];
            ++wrong;
        }
    }
}

// Every length up to two vectors and a bit, at odd starts: the partial last vector writes
// its own elements and nothing past them.
TEST_P(TrigBatch, ShortAndPartialArraysWriteExactlyTheirElements) {
    constexpr double GUARD = -12345.0;
    const double angles[] = {0.5, -1.0, 2.0,  3.1, -3.1, 1e-30, 4e6, NAN_VALUE, 0.25, -0.75,
                             1.5, 2.5,  -2.5, 0.1, 0.2,  0.3,   0.4, 0.6,       0.7,  0.8};
    const double xs[] = {1.0, -1.0, 0.0, 2.0, -3.0, 0.5, INF, 1.0, -0.0, 4.0,
                         5.0, -6.0, 7.0, 0.1, -0.2, 0.3, 0.4, 0.6, -0.7, 0.8};
    for (int32_t start = 0; start < 3; ++start) {
        for (int32_t count = 0; count + start <= 20; ++count) {
            SCOPED_TRACE("start " + std::to_string(start) + " count " + std::to_string(count));
            std::vector<double> s(22, GUARD), c(22, GUARD), a(22, GUARD);
            SinCosBatch(angles + start, s.data() + 1, c.data() + 1, count);
            Atan2Batch(angles + start, xs + start, a.data() + 1, count);
            for (int32_t i = 0; i < 22; ++i) {
                const bool inside = i >= 1 && i <= count;
                const int32_t k = start + i - 1;
                EXPECT_EQ(Bits(s[i]), Bits(inside ? Sin(angles[k]) : GUARD)) << i;
                EXPECT_EQ(Bits(c[i]), Bits(inside ? Cos(angles[k]) : GUARD)) << i;
                EXPECT_EQ(Bits(a[i]), Bits(inside ? Atan2(angles[k], xs[k]) : GUARD)) << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, TrigBatch,
                         testing::Values(TrigBatchPath::Scalar, TrigBatchPath::Avx512),
                         [](const testing::TestParamInfo<TrigBatchPath>& info) {
                             return std::string(TrigBatchPathName(info.param));
                         });

}  // namespace
