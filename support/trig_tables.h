// trig_tables.h -- the constants shared by the scalar and the vector trigonometry
//
// Sin, Cos and Atan2 (trig.cpp) and their eight-lane forms (trig_batch.cpp) must give the
// same bits, so they read one set of reduction constants, polynomials and angle tables.
#pragma once

namespace trig_tables {

// All derived offline with mpmath at 500 digits: double-double values are the nearest
// double plus the nearest double to the remainder; polynomials are weighted minimax fits
// (Remez exchange, relative error of the correction term) rounded to double.

inline constexpr double PI_HI = 0x1.921fb54442d18p+1, PI_LO = 0x1.1a62633145c07p-53;
inline constexpr double PIO2_HI = 0x1.921fb54442d18p+0, PIO2_LO = 0x1.1a62633145c07p-54;
inline constexpr double PIO4_HI = 0x1.921fb54442d18p-1;
inline constexpr double THREE_PIO4_HI = 0x1.2d97c7f3321d2p+1;
inline constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;

// pi/2 as four 33-bit parts and a rounded fifth: k times any of the first four is exact
// for k below 2^20, and the five together carry pi/2 to about 2^-200.
inline constexpr double PIO2_PART1 = 0x1.921fb544p+0;
inline constexpr double PIO2_PART2 = 0x1.0b4611a6p-34;
inline constexpr double PIO2_PART3 = 0x1.3198a2ep-69;
inline constexpr double PIO2_PART4 = 0x1.b839a252p-104;
inline constexpr double PIO2_PART5 = 0x1.27044533e63a0p-142;
// pi/2 - PART1 - PART2 rounded to double: the third part of the short reduction.
inline constexpr double PIO2_SHORT3 = 0x1.3198a2e037073p-69;
// Below this the quotient by pi/2 stays under 2^20 and the parts above suffice.
inline constexpr double MEDIUM_LIMIT = 1.6e6;


// sin(r) = r + r^3 * S(r^2) on |r| <= 0.7854; relative error of S below 2^-53.9.
inline constexpr double SIN_POLY[7] = {
    -0x1.5555555555555p-3, 0x1.1111111111110p-7, -0x1.a01a01a01992ap-13, 0x1.71de3a545f186p-19,
    -0x1.ae64541071ab5p-26, 0x1.61217d5e75143p-33, -0x1.ab16ec3b669f6p-41,
};
// cos(r) = 1 - r^2/2 + r^4 * C(r^2) on |r| <= 0.7854; relative error of C below 2^-54.
inline constexpr double COS_POLY[6] = {
    0x1.5555555555555p-5, -0x1.6c16c16c16962p-10, 0x1.a01a019f4dc93p-16, -0x1.27e4fa16d42e2p-22,
    0x1.1eeb67f6ad11bp-29, -0x1.907d061b84d38p-37,
};
// atan(u) = u + u^3 * Q(u^2) on |u| <= 0.0315; relative error of Q below 2^-48.7, which
// the factor u^2 / 3 <= 2^-11.6 shrinks below 2^-60 of the result.
inline constexpr double ATAN_POLY[4] = {
    -0x1.5555555555549p-2, 0x1.99999998d6a30p-3, -0x1.24923a2648e83p-3, 0x1.c65f7e2b5a78cp-4,
};

// The angle of (ax, ay) is base + sign * atan(num / den), by whether the ratio was taken
// upside down (ay > ax) and whether x points left: a, pi - a, pi/2 - a and pi/2 + a.
// With atan(num / den) = atan(i/16) + u, row 2 * upsideDown + left, entry i holds
// base + sign * atan(i/16) as a double-double.
inline constexpr double REFLECTION_SIGN[4] = {1.0, -1.0, -1.0, 1.0};
inline constexpr double ANGLE_TABLE[4][17][2] = {
    {  // atan(i/16)
        {0x0.0p+0, 0x0.0p+0}, {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
        {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59}, {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
        {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57}, {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
        {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56}, {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
        {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56}, {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56},
        {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58}, {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
        {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56}, {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
        {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56}, {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
        {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
    },
    {  // pi - atan(i/16)
        {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53}, {0x1.8a225e5677921p+1, -0x1.820b331ddff7bp-53},
        {0x1.8234d7f6ecb9dp+1, -0x1.3cd17e5a39792p-54}, {0x1.7a6639f874768p+1, 0x1.217d15ad92ff1p-54},
        {0x1.72c43f4b1650ap+1, 0x1.c1b6f4f44e10bp-53}, {0x1.6b5ac6d632f9fp+1, -0x1.9873ef1407997p-54},
        {0x1.643382c07913ap+1, 0x1.a65371fe67254p-54}, {0x1.5d55d7bcaa899p+1, -0x1.4101c49818cf9p-53},
        {0x1.56c6e7397f5aep+1, 0x1.660b64ece6f4bp-53}, {0x1.5089baf0d60e4p+1, 0x1.5518f5f00c544p-53},
        {0x1.4a9f8694c6d6bp+1, 0x1.26f6d2c582f3bp-53}, {0x1.4507f4d109f29p+1, 0x1.d65a1e52297c6p-53},
        {0x1.3fc176b7a8560p+1, -0x1.441a3bd3f1083p-58}, {0x1.3ac98f27e8652p+1, 0x1.0a5fd4e57fd8ap-53},
        {0x1.361d162e61b8bp+1, 0x1.4be8fd7c9b7e6p-53}, {0x1.31b87267eca85p+1, 0x1.49449e13b4ca7p-55},
        {0x1.2d97c7f3321d2p+1, 0x1.a79394c9e8a0ap-54},
    },
    {  // pi/2 - atan(i/16)
        {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54}, {0x1.82250768ac529p+0, -0x1.e78c96d05afcbp-58},
        {0x1.7249faa996a21p+0, 0x1.a8cc1e7480c68p-54}, {0x1.62acbeaca61b8p+0, 0x1.c6ac9f134fa91p-60},
        {0x1.5368c951e9cfdp+0, -0x1.96f47948a99f1p-54}, {0x1.4495d86823225p+0, 0x1.4d29adbab2a62p-54},
        {0x1.3647503caf55cp+0, 0x1.17e21d9a42c9ap-55}, {0x1.288bfa3512419p+0, 0x1.8e684e7a2281bp-56},
        {0x1.1b6e192ebbe44p+0, 0x1.b1b466a88828ep-54}, {0x1.0ef3c09d694b0p+0, 0x1.8fcf88aed2e80p-54},
        {0x1.031f57e54adbep+0, 0x1.338b4259c0270p-54}, {0x1.efe068bba2275p-1, 0x1.24a3b2e61a70bp-55},
        {0x1.dac670561bb4fp-1, 0x1.a2b7f222f65e2p-55}, {0x1.c6e6d2171bf18p-1, 0x1.f4ba8d3373e1bp-55},
        {0x1.b434ee31013fdp-1, -0x1.0520d0701d877p-55}, {0x1.a2a25f172cfe4p-1, -0x1.d700509dad6cep-56},
        {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
    },
    {  // pi/2 + atan(i/16)
        {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54}, {0x1.a21a631fd9508p+0, -0x1.acc270306ecf6p-54},
        {0x1.b1f56fdeef00fp+0, 0x1.17f14fdc1574cp-55}, {0x1.c192abdbdf879p+0, -0x1.d255ec19c1bddp-54},
        {0x1.d0d6a1369bd34p+0, -0x1.a23602a65700cp-57}, {0x1.dfa992206280bp+0, 0x1.cf36314fb1b58p-55},
        {0x1.edf81a4bd64d4p+0, 0x1.a8d3b7956a1c1p-54}, {0x1.fbb3705373617p+0, 0x1.d12ab2c402e07p-54},
        {0x1.0468a8ace4df6p+1, 0x1.0620bf7406affp-55}, {0x1.0aa5d4f58e2c0p+1, 0x1.49ea7b677131bp-55},
        {0x1.109009519d639p+1, 0x1.01398408cb59ep-54}, {0x1.16279b155a47bp+1, -0x1.76344c4206ddfp-56},
        {0x1.1b6e192ebbe44p+1, 0x1.b1b466a88828ep-53}, {0x1.206600be7bd52p+1, 0x1.3a677fc8d1900p-54},
        {0x1.251279b802819p+1, 0x1.6eaa5d3534893p-55}, {0x1.29771d7e7791fp+1, 0x1.55426d44fb6e1p-53},
        {0x1.2d97c7f3321d2p+1, 0x1.a79394c9e8a0ap-54},
    },
};

}  // namespace trig_tables
