// trig_test.cpp -- accuracy, special cases, symmetries and fixed bits of Sin, Cos and Atan2
#include "support/trig.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/trig_inputs.h"
#include "tests/trig_reference.h"

namespace {

namespace ref = trig_reference;

// The largest magnitude Atan2 may return: an angle just short of the true pi rounds to this
// double, so the tests use it both as an expected value and as an inclusive bound.
constexpr double PI = 3.141592653589793;  // pi rounded to double, just below the true pi
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Comparing representations as integers tells 0.0 from -0.0, which == treats as equal, and shows a
// difference in the last bit that a tolerance would hide.
uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// ---- Dense accuracy over the ranges the particles use --------------------------------

// Correct rounding keeps every result within half an ulp; the reference's own error (about
// 2^-100) is the margin.
constexpr double HALF_ULP = 0.5 + 0x1p-40;

// One input range of the accuracy tests. The draw function is called once for each i from 0 to
// count - 1 and writes its point through the references; a case may use the random source, the
// index or both.
struct DenseCase {
    const char* name;
    int count;
    std::function<void(Inputs&, int i, double& y, double& x)> draw;  // Sin and Cos ignore y
};

// Largest error in ulps of each function over a case's inputs, and where it happened.
struct Worst {
    // Starts at zero, so the text in at stays empty when no input shows any error.
    double ulps = 0.0;
    std::string at;
    void Note(double e, double y, double x) {
        // The strict comparison keeps the first of several equally bad inputs, and the text is
        // formatted only when the maximum rises.
        if (e > ulps) {
            ulps = e;
            char text[80];
            // %a prints the exact binary value, so a reported argument can be pasted back as a
            // literal without rounding. Two such numbers take at most about 24 characters each,
            // well within the 80.
            std::snprintf(text, sizeof text, "(%a, %a)", y, x);
            at = text;
        }
    }
};

// The last case is a grid rather than a random draw: i = 0 gives -3.14159, i = 9999 gives about
// 3.14096, and the step is about 0.000628. Its middle point, i = 5000, is exactly zero and is
// skipped by the test.
const DenseCase SINE_CASES[] = {
    {"headings in [-3.5, 3.5]", 200000,
     [](Inputs& in, int, double&, double& x) { x = in.Uniform(-3.5, 3.5); }},
    {"small angles in [-1e-3, 1e-3]", 20000,
     [](Inputs& in, int, double&, double& x) { x = in.Uniform(-1e-3, 1e-3); }},
    {"wide arguments in [-1e5, 1e5]", 20000,
     [](Inputs& in, int, double&, double& x) { x = in.Uniform(-1e5, 1e5); }},
    {"every event direction", 10000,
     [](Inputs&, int i, double&, double& x) { x = (i - 5000) * 3.14159 * 0.0002; }},
};

const DenseCase ATAN2_CASES[] = {
    {"velocities in [-16, 16]^2", 100000,
     [](Inputs& in, int, double& y, double& x) {
         // The comma operator finishes the draw of y before that of x, so the random stream is
         // consumed in the same order by every compiler.
         y = in.Uniform(-16, 16), x = in.Uniform(-16, 16);
     }},
    {"slow velocities in [-0.01, 0.01]^2", 20000,
     [](Inputs& in, int, double& y, double& x) {
         y = in.Uniform(-0.01, 0.01), x = in.Uniform(-0.01, 0.01);
     }},
    {"distances in [-4000, 4000]^2", 100000,
     [](Inputs& in, int, double& y, double& x) {
         y = in.Uniform(-4000, 4000), x = in.Uniform(-4000, 4000);
     }},
    {"whole-pixel distances", 50000,
     [](Inputs& in, int, double& y, double& x) {
         // The remainder modulo 8001 is 0 to 8000, so each coordinate is a whole number from -4000
         // to 4000, both ends included. Zeros do occur here, and the test passes over those
         // points.
         y = double(int(in.Next() % 8001) - 4000), x = double(int(in.Next() % 8001) - 4000);
     }},
    {"lopsided ratios", 20000,
     [](Inputs& in, int, double& y, double& x) {
         // The exponent runs from -30 to 29, so y ranges from far smaller than x to far larger,
         // which exercises both very flat and very steep ratios.
         y = in.Uniform(-1, 1) * std::ldexp(1.0, int(in.Next() % 60) - 30),
         x = in.Uniform(-2000, 2000);
     }},
};

TEST(TrigAccuracy, SinAndCosStayWithinHalfAnUlpOverTheUsedRanges) {
    for (const DenseCase& c : SINE_CASES) {
        // Seeding inside the loop gives each case its own stream from the start, so adding a case
        // or changing a count leaves the inputs of the others alone.
        Inputs in{0x5EED0001};
        Worst sin, cos;
        for (int i = 0; i < c.count; ++i) {
            double unused = 0, x = 0;
            c.draw(in, i, unused, x);
            // Zero is left to the special-case test, which checks its exact bits, sign included.
            if (x == 0) continue;
            sin.Note(ref::UlpError(Sin(x), ref::Sin(x)), 0, x);
            cos.Note(ref::UlpError(Cos(x), ref::Cos(x)), 0, x);
        }
        EXPECT_LE(sin.ulps, HALF_ULP) << "Sin, " << c.name << ", at " << sin.at;
        EXPECT_LE(cos.ulps, HALF_ULP) << "Cos, " << c.name << ", at " << cos.at;
        // Recorded whether or not the limit holds, so the test report shows how close each range
        // comes to it.
        RecordProperty(std::string("worst_sin_ulps ") + c.name, std::to_string(sin.ulps));
        RecordProperty(std::string("worst_cos_ulps ") + c.name, std::to_string(cos.ulps));
    }
}

TEST(TrigAccuracy, Atan2StaysWithinHalfAnUlpOverTheUsedRanges) {
    for (const DenseCase& c : ATAN2_CASES) {
        Inputs in{0x5EED0002};
        Worst atan2;
        for (int i = 0; i < c.count; ++i) {
            double y = 0, x = 0;
            c.draw(in, i, y, x);
            // Points on an axis have exact answers that depend on the signs of zeros;
            // Atan2FollowsC99 covers them by bits.
            if (y == 0 || x == 0) continue;
            atan2.Note(ref::UlpError(Atan2(y, x), ref::Atan2(y, x)), y, x);
        }
        EXPECT_LE(atan2.ulps, HALF_ULP) << "Atan2, " << c.name << ", at " << atan2.at;
        RecordProperty(std::string("worst_atan2_ulps ") + c.name, std::to_string(atan2.ulps));
    }
}

// ---- Hard and extreme arguments against correctly rounded values ----------------------
// Expected values computed with 500-digit arithmetic and rounded to nearest: every bit.

struct SineValue {
    // An argument with both expected results. Rows are written for positive x only, since the test
    // derives the negative half.
    double x, sin, cos;
};
// The first row shows why the results look odd: its x is the double just below pi, so the sine is
// the small gap of about 1.22e-16 rather than zero, while the cosine rounds to exactly -1. The two
// rows around pi/4 are neighbouring doubles whose sine and cosine trade last digits, so an error
// of one bit in either shows up.
const SineValue SINE_VALUES[] = {
    {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -0x1.0000000000000p+0},   // pi
    {0x1.921fb54442d18p+0, 0x1.0000000000000p+0, 0x1.1a62633145c07p-54},    // pi/2
    {0x1.921fb54442d18p-1, 0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1},     // pi/4
    {0x1.921fb54442d19p-1, 0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bccp-1},     // just above pi/4
    {0x1.921f9f01b866ep+1, 0x1.6428a6aa44cd0p-19, -0x1.fffffffff8420p-1},   // 3.14159
    {0x1.2d97c7f3321d2p+2, -0x1.0000000000000p+0, -0x1.a79394c9e8a0ap-53},  // 3pi/2
    {0x1.6c6cbc45dc8dep+5, 0x1.0000000000000p+0, -0x1.6d61b58c99c43p-61},   // 2^-60.5 from 29 pi/2
    {0x1.9000000000000p+6, -0x1.03425b78c4db8p-1, 0x1.b981dbf665fdfp-1},    // 100
    {0x1.8000000000000p+1, 0x1.210386db6d55bp-3, -0x1.fae04be85e5d2p-1},    // 3
    {0x1.0000000000000p-1, 0x1.eaee8744b05f0p-2, 0x1.c1528065b7d50p-1},     // 0.5
    {0x1.869ffffffffffp+20, -0x1.15328623b3c9ap-1, 0x1.ae78ad804849bp-1},   // below 1.6e6
    {0x1.86a0000000000p+20, -0x1.153286220550fp-1, 0x1.ae78ad815d7c4p-1},   // 1.6e6
    {0x1.0000000000000p+52, 0x1.bf996908bb506p-1, -0x1.f1300d681503fp-2},   // 2^52
    {0x1.0f0cf064dd592p+73, -0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1},   // 1e22
    {0x1.6ac5b262ca1ffp+849, 0x1.0000000000000p+0,
     -0x1.14ae72e6ba22fp-61},  // nearest to k pi/2 of all
    {0x1.7e43c8800759cp+996, -0x1.a2c16b010e385p-1, -0x1.2699022adc4c1p-1},  // 1e300
    {0x1.fffffffffffffp+1023, 0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1},  // largest double
    {0x1.0000000000000p-27, 0x1.0000000000000p-27, 0x1.0000000000000p+0},
    {0x1.56e1fc2f8f359p-997, 0x1.56e1fc2f8f359p-997, 0x1.0000000000000p+0},    // 1e-300
    {0x0.0000000000001p-1022, 0x0.0000000000001p-1022, 0x1.0000000000000p+0},  // smallest subnormal
};

TEST(TrigValues, SinAndCosOfHardAndExtremeArguments) {
    for (const SineValue& v : SINE_VALUES) {
        // Sine is odd and cosine even, so the expected sine takes the sign and the expected cosine
        // does not. Multiplying by 1 or -1 is exact, even for the subnormal row.
        for (const double sign : {1.0, -1.0}) {
            EXPECT_EQ(Bits(Sin(sign * v.x)), Bits(sign * v.sin))
                << std::hexfloat << "Sin(" << sign * v.x << ")";
            EXPECT_EQ(Bits(Cos(sign * v.x)), Bits(v.cos))
                << std::hexfloat << "Cos(" << sign * v.x << ")";
        }
    }
}

// The fields are in the argument order of Atan2, y first.
struct AtanValue {
    double y, x, atan2;
};
// Several rows have a quotient y/x that a double cannot hold although the angle is ordinary: 1e300
// over 1e-300 would be 1e600, yet the answer is pi/2. In the row that underflows, the angle itself
// is too small for a double and must come out as +0. Signs are spelled out in each row, as the
// test adds no mirrored points.
const AtanValue ATAN_VALUES[] = {
    {0x1.0000000000000p+0, 0x1.0000000000000p+0, 0x1.921fb54442d18p-1},
    {0x1.0000000000000p+0, -0x1.0000000000000p+0, 0x1.2d97c7f3321d2p+1},
    {0x1.8000000000000p+1, 0x1.0000000000000p+2, 0x1.4978fa3269ee1p-1},
    {-0x1.0000000000000p-1, -0x1.8000000000000p-1, -0x1.46dc09ec29433p+1},
    {0x1.4000000000000p+1, -0x1.4f8b588e368f1p-17, 0x1.921ff86021546p+0},
    {0x1.f400000000000p+11, -0x1.f3e0000000000p+11, 0x1.2d93af3e2eba3p+1},    // (4000, -3999)
    {0x1.0000000000000p+0, -0x1.f400000000000p+11, 0x1.9217841d5c35bp+1},     // (1, -4000)
    {0x1.b7cdfd9d7bdbbp-34, 0x1.0000000000000p+0, 0x1.b7cdfd9d7bdbbp-34},     // (1e-10, 1)
    {0x1.0000000000000p+0, 0x1.b7cdfd9d7bdbbp-34, 0x1.921fb543d4de0p+0},      // (1, 1e-10)
    {-0x1.56e1fc2f8f359p-997, -0x1.0000000000000p+0, -0x1.921fb54442d18p+1},  // just below -pi
    {0x0.0000000000001p-1022, 0x1.1ccf385ebc8a0p+1023, 0x0.0p+0},             // underflows to 0
    {0x0.00000000007e8p-1022, 0x1.56e1fc2f8f359p-997,
     0x1.79c8fd268743bp-67},  // subnormal over 1e-300
    {0x1.7e43c8800759cp+996, 0x1.56e1fc2f8f359p-997, 0x1.921fb54442d18p+0},  // 1e300 over 1e-300
    {0x1.fffffffffffffp+1023, 0x1.fffffffffffffp+1023, 0x1.921fb54442d18p-1},
    {0x0.012688b70e62bp-1022, 0x0.012688b70e62bp-1022, 0x1.921fb54442d18p-1},  // equal subnormals
    {-0x0.02e055c9a3f6cp-1022, 0x0.080dbd0164b2dp-1022, -0x1.5f41aaf7686f5p-2},
    {0x1.4e718d7d7625ap+664, -0x1.9155103027606p+662, 0x1.dcbc9edcbd8dap+0},  // (1e200, -3e199)
};

TEST(TrigValues, Atan2OfHardAndExtremeArguments) {
    for (const AtanValue& v : ATAN_VALUES) {
        EXPECT_EQ(Bits(Atan2(v.y, v.x)), Bits(v.atan2))
            << std::hexfloat << "Atan2(" << v.y << ", " << v.x << ")";
    }
}

// ---- Special cases, exact -------------------------------------------------------------

bool SameBits(double a, double b) { return std::isnan(a) ? std::isnan(b) : Bits(a) == Bits(b); }

// SameBits accepts any NaN where NaN is expected, whatever its payload, but a NaN against a number
// fails. Every other value must match exactly, so Sin(-0.0) has to be -0.0.
TEST(TrigSpecialCases, SinAndCosOfZerosInfinitiesAndNan) {
    struct Case {
        double x, sin, cos;
    };
    const Case cases[] = {
        {0.0, 0.0, 1.0},
        {-0.0, -0.0, 1.0},
        {INF, NAN_VALUE, NAN_VALUE},
        {-INF, NAN_VALUE, NAN_VALUE},
        {NAN_VALUE, NAN_VALUE, NAN_VALUE},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SameBits(Sin(c.x), c.sin)) << "Sin(" << c.x << ") = " << Sin(c.x);
        EXPECT_TRUE(SameBits(Cos(c.x), c.cos)) << "Cos(" << c.x << ") = " << Cos(c.x);
    }
}

TEST(TrigSpecialCases, Atan2FollowsC99) {
    const double PIO2 = 1.5707963267948966, PIO4 = 0.7853981633974483,
                 THREE_PIO4 = 2.356194490192345;
    struct Case {
        double y, x, expected;
    };
    // With y zero, the sign of x, even of a zero x, chooses between 0 and pi, and the sign of y
    // becomes the sign of the result: (-0.0, -0.0) gives -pi. Two infinities count as equal
    // magnitudes and give odd multiples of pi/4. A NaN in either place wins, even against an
    // infinity.
    const Case cases[] = {
        {0.0, 0.0, 0.0},
        {-0.0, 0.0, -0.0},
        {0.0, -0.0, PI},
        {-0.0, -0.0, -PI},
        {0.0, 5.0, 0.0},
        {-0.0, 5.0, -0.0},
        {0.0, -5.0, PI},
        {-0.0, -5.0, -PI},
        {0.0, INF, 0.0},
        {-0.0, INF, -0.0},
        {0.0, -INF, PI},
        {-0.0, -INF, -PI},
        {5.0, 0.0, PIO2},
        {5.0, -0.0, PIO2},
        {-5.0, 0.0, -PIO2},
        {-5.0, -0.0, -PIO2},
        {5.0, INF, 0.0},
        {-5.0, INF, -0.0},
        {5.0, -INF, PI},
        {-5.0, -INF, -PI},
        {INF, 5.0, PIO2},
        {INF, -5.0, PIO2},
        {-INF, 5.0, -PIO2},
        {-INF, -5.0, -PIO2},
        {INF, 0.0, PIO2},
        {-INF, -0.0, -PIO2},
        {INF, INF, PIO4},
        {-INF, INF, -PIO4},
        {INF, -INF, THREE_PIO4},
        {-INF, -INF, -THREE_PIO4},
        {NAN_VALUE, 1.0, NAN_VALUE},
        {1.0, NAN_VALUE, NAN_VALUE},
        {NAN_VALUE, NAN_VALUE, NAN_VALUE},
        {NAN_VALUE, INF, NAN_VALUE},
        {0.0, NAN_VALUE, NAN_VALUE},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SameBits(Atan2(c.y, c.x), c.expected))
            << "Atan2(" << c.y << ", " << c.x << ") = " << Atan2(c.y, c.x) << ", expected "
            << c.expected;
    }
}

// ---- Identities that catch quadrant and sign faults -------------------------------------

TEST(TrigIdentities, SymmetryIsExactAndSquaresSumToOne) {
    Inputs in{0x5EED0003};
    // One argument in ten is scaled by a power of two from 2^0 to 2^999. ASSERT ends the test at
    // the first failure instead of reporting thousands of them.
    for (int i = 0; i < 50000; ++i) {
        // Mostly headings, some large arguments for the other reductions.
        const double x = i % 10 == 0 ? in.Uniform(-1, 1) * std::ldexp(1.0, int(in.Next() % 1000))
                                     : in.Uniform(-7, 7);
        ASSERT_EQ(Bits(Sin(-x)), Bits(-Sin(x))) << x;
        ASSERT_EQ(Bits(Cos(-x)), Bits(Cos(x))) << x;
        const double s = Sin(x), c = Cos(x);
        // 2^-50 is four ulps of 1.0, which leaves room for the rounding of s and c and then of the
        // two products and their sum.
        ASSERT_NEAR(s * s + c * c, 1.0, 0x1p-50) << x;
    }
}

TEST(TrigIdentities, Atan2LandsInTheQuadrantOfItsPoint) {
    Inputs in{0x5EED0004};
    for (int i = 0; i < 50000; ++i) {
        const double y = in.Uniform(-3000, 3000), x = in.Uniform(-3000, 3000);
        const double a = Atan2(y, x);
        // Negating y alone mirrors the point in the x axis, so the angle must change sign and
        // nothing else, down to the last bit.
        ASSERT_EQ(Bits(Atan2(-y, x)), Bits(-a)) << y << ", " << x;
        ASSERT_LE(std::fabs(a), PI);
        // Sign follows y; |angle| is above pi/2 exactly when x points left.
        ASSERT_EQ(a < 0, y < 0) << y << ", " << x;
        // The constant is pi/2 rounded down to a double. An angle from the right half-plane can
        // round up to it at most, never past it, so the strict comparison is needed.
        ASSERT_EQ(std::fabs(a) > 1.5707963267948966, x < 0) << y << ", " << x;
        // Swapping the axes mirrors the angle about pi/4 in the first quadrant.
        if (x > 0 && y > 0) {
            // 2^-51 is two ulps at pi/2, enough for the rounding of both angles and of their sum.
            ASSERT_NEAR(Atan2(y, x) + Atan2(x, y), 1.5707963267948966, 0x1p-51);
        }
    }
}

TEST(TrigIdentities, Atan2UndoesSinAndCos) {
    Inputs in{0x5EED0005};
    for (int i = 0; i < 50000; ++i) {
        // The range stops about 2.7e-6 short of pi on both sides. At pi itself a rounding error in
        // the sine could flip its sign and move the recovered angle by a full turn.
        const double angle = in.Uniform(-3.14159, 3.14159);
        EXPECT_NEAR(Atan2(Sin(angle), Cos(angle)), angle, 0x1p-50) << angle;
        const double r = in.Uniform(0.01, 3000);
        // The radius leaves the true angle unchanged, but the two products are rounded once more,
        // so the tolerance is twice that of the unit circle.
        EXPECT_NEAR(Atan2(r * Sin(angle), r * Cos(angle)), angle, 0x1p-49)
            << angle << " at radius " << r;
    }
}

// ---- Identical bits on every build ------------------------------------------------------

// A digest of 300000 results recorded from one build (correctly rounded, so the same as
// any correctly rounding library's): any other build that computes even one last bit
// differently fails here, Windows under Wine included.
TEST(TrigBits, ResultsMatchTheRecordedDigest) {
    Inputs in{0x5EED0006};
    uint64_t hash = 0xcbf29ce484222325ULL;
    // Folds one result into the digest by XOR and multiply, with wrap-around modulo 2^64. Bytes
    // are taken by shifting from the lowest up, so the machine's byte order has no effect, and
    // since each step builds on the last, the order of the results matters.
    auto add = [&](double v) {
        const uint64_t b = Bits(v);
        for (int k = 0; k < 8; ++k) hash = (hash ^ ((b >> (8 * k)) & 0xFF)) * 0x100000001b3ULL;
    };
    for (int i = 0; i < 100000; ++i) {
        const double x = in.Uniform(-3.5, 3.5);
        add(Sin(x));
        add(Cos(x));
        // Drawn in its own statement because the evaluation order of function arguments is
        // unspecified: two draws inside the Atan2 call could swap between compilers and change the
        // digest without any change in the arithmetic.
        const double y = in.Uniform(-4000, 4000);
        add(Atan2(y, in.Uniform(-4000, 4000)));
    }
    // The value belongs to this exact sequence. Changing the seed, the ranges, the loop count or
    // the order of draws and add calls gives another digest even when every result is right.
    EXPECT_EQ(hash, 0xd2f7064c37f40fa1ULL) << std::hex << "digest 0x" << hash;
}

}  // namespace
