// trig_batch.cpp -- eight-lane AVX-512 Atan2 and Sin with Cos, bit for bit the scalar ones
//
// Each lane runs the scalar functions' fast path (trig.cpp) operation for operation: the
// same additions, multiplications and divisions in the same order, none fused, and the
// same rounding test. Branches become masks and blends; the arguments off the common path
// (NaN, infinities, zeros, tiny or huge angles, an angle right at a multiple of pi/2, tiny
// ratios) and the lanes whose rounding the test leaves open go to the scalar functions one
// by one. Both give the correctly rounded result, so the bits agree.
#include "support/trig_batch.h"

#include <immintrin.h>

#include <cfloat>

#include "platform/cpu_cap.h"
#include "support/trig.h"
#include "support/trig_fast.h"
#include "support/trig_sincos_table.h"
#include "support/trig_tables.h"

#define CINDER_AVX512F __attribute__((target("avx512f")))

namespace {

using namespace trig_tables;

// The vector path needs AVX-512 F only, and the cap at avx512 or lifted.
bool VectorsAllowed() { return CpuCapAdmits(CpuLevel::Avx512) && CpuHasAvx512F(); }

TrigBatchPath BestPath() {
    return VectorsAllowed() ? TrigBatchPath::Avx512 : TrigBatchPath::Scalar;
}

// The path the batches run; the steering's worker threads ask it too.
constinit KernelChoice<TrigBatchPath> batchChoice(BestPath);

#if CINDER_X86_KERNELS  // the AVX-512 lanes; the browser build has the scalar loops only

bool UseVectors() { return batchChoice.Current() == TrigBatchPath::Avx512; }

using V = __m512d;
using M = __mmask8;

CINDER_AVX512F inline V Set(double d) { return _mm512_set1_pd(d); }
CINDER_AVX512F inline V Add(V a, V b) { return _mm512_add_pd(a, b); }
CINDER_AVX512F inline V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
CINDER_AVX512F inline V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
CINDER_AVX512F inline V Div(V a, V b) { return _mm512_div_pd(a, b); }
CINDER_AVX512F inline V Abs(V a) {
    return _mm512_castsi512_pd(
        _mm512_and_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(0x7FFFFFFFFFFFFFFF)));
}
// a with its sign bit flipped where `flip` holds a sign bit: the scalar code's -v.
CINDER_AVX512F inline V FlipSign(V a, __m512i flip) {
    return _mm512_castsi512_pd(_mm512_xor_epi64(_mm512_castpd_si512(a), flip));
}
CINDER_AVX512F inline V Negate(V a) { return FlipSign(a, _mm512_set1_epi64(INT64_MIN)); }
CINDER_AVX512F inline __m512i SignBits(V a) {
    return _mm512_and_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(INT64_MIN));
}
CINDER_AVX512F inline M SignSet(V a) {
    return _mm512_cmplt_epi64_mask(_mm512_castpd_si512(a), _mm512_setzero_si512());
}
// Conversions to and from eight 32-bit integers. (The masked forms, with every lane set,
// keep GCC from warning about the undefined pass-through operand of the plain forms.)
CINDER_AVX512F inline __m256i Truncate(V a) { return _mm512_maskz_cvttpd_epi32(0xFF, a); }
CINDER_AVX512F inline V Widen(__m256i i) { return _mm512_maskz_cvtepi32_pd(0xFF, i); }
// table[index[i]] in each lane. (The masked form, with every lane set, for the same reason.)
CINDER_AVX512F inline V Gather(const double* table, __m256i index) {
    return _mm512_mask_i32gather_pd(_mm512_setzero_pd(), 0xFF, index, table, 8);
}
// where ? b : a, as the scalar code's conditional.
CINDER_AVX512F inline V Pick(M where, V a, V b) { return _mm512_mask_blend_pd(where, a, b); }

// The exact sums and products of trig.cpp, lane by lane.
CINDER_AVX512F inline V TwoSum(V a, V b, V& err) {
    const V s = Add(a, b);
    const V bb = Sub(s, a);
    err = Add(Sub(a, Sub(s, bb)), Sub(b, bb));
    return s;
}
CINDER_AVX512F inline V FastTwoSum(V a, V b, V& err) {
    const V s = Add(a, b);
    err = Sub(b, Sub(s, a));
    return s;
}
CINDER_AVX512F inline void Split(V a, V& hi, V& lo) {
    const V t = Mul(Set(134217729.0), a);
    hi = Sub(t, Sub(t, a));
    lo = Sub(a, hi);
}
CINDER_AVX512F inline V ProductError(V p, V ah, V al, V bh, V bl) {
    return Add(Add(Add(Sub(Mul(ah, bh), p), Mul(ah, bl)), Mul(al, bh)), Mul(al, bl));
}
CINDER_AVX512F inline V TwoProduct(V a, V b, V& err) {
    const V p = Mul(a, b);
    V ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    err = ProductError(p, ah, al, bh, bl);
    return p;
}

// The rounding test of trig.cpp, lane by lane: the lanes where it decides, and their values.
CINDER_AVX512F inline M RoundsSurely(V hi, V lo, V& out) {
    const V e = Mul(Abs(hi), Set(FAST_PATH_EPS));
    const V down = Add(hi, Sub(lo, e)), up = Add(hi, Add(lo, e));
    out = down;
    return _mm512_cmp_pd_mask(down, up, _CMP_EQ_OQ);
}

// ---- Arctangent ------------------------------------------------------------------------

// trig.cpp's AtanOf on eight lanes; lanes outside `active` work on 1 / 1 and give junk.
CINDER_AVX512F void AtanLanes(V num, V den, M active, M upsideDown, M left, V& hi, V& lo) {
    const V one = Set(1.0);
    num = Pick(active, one, num);
    den = Pick(active, one, den);
    // Powers of two keep the products clear of overflow and underflow; times 1 is exact.
    const M big = _mm512_cmp_pd_mask(den, Set(0x1p500), _CMP_GT_OQ);
    const M small = _mm512_cmp_pd_mask(den, Set(0x1p-500), _CMP_LT_OQ);
    const V scale = Pick(big, Pick(small, one, Set(0x1p600)), Set(0x1p-600));
    num = Mul(num, scale);
    den = Mul(den, scale);
    const __m256i i = Truncate(Add(Mul(Div(num, den), Set(ATAN_STEPS)), Set(0.5)));
    const V c = Mul(Widen(i), Set(1.0 / ATAN_STEPS));
    const V numSplit = Mul(Set(513.0), num), denSplit = Mul(Set(513.0), den);
    const V numHead = Sub(numSplit, Sub(numSplit, num)),
            denHead = Sub(denSplit, Sub(denSplit, den));
    const V numTail = Sub(num, numHead), denTail = Sub(den, denHead);
    V e;
    V nh = TwoSum(num, Negate(Mul(c, denHead)), e);
    V nl = Sub(e, Mul(c, denTail));
    nh = TwoSum(nh, nl, nl);
    const V dh = TwoSum(den, Mul(c, numHead), e);
    const V dl = Add(e, Mul(c, numTail));
    const V inverse = Div(one, dh);
    const V uh = Mul(nh, inverse);
    V pe;
    const V p = TwoProduct(uh, dh, pe);
    const V remainder = Sub(Add(Sub(Sub(nh, p), pe), nl), Mul(uh, dl));
    const V ul = Mul(remainder, inverse);
    const V z = Mul(uh, uh);
    const double* q = ATAN_POLY;
    const V poly =
        Add(Set(q[0]), Mul(z, Add(Set(q[1]), Mul(z, Add(Set(q[2]), Mul(z, Set(q[3])))))));
    const V tail = Mul(Mul(uh, z), poly);
    const __m256i index = _mm256_slli_epi32(i, 1);
    const double* const table = &ATAN_TABLE[0][0];
    const V aHi = Gather(table, index);
    const V aLo = Gather(table, _mm256_add_epi32(index, _mm256_set1_epi32(1)));
    V vlo;
    const V vhi = FastTwoSum(aHi, uh, vlo);
    vlo = Add(Add(Add(aLo, vlo), Sub(ul, Mul(z, ul))), tail);
    // Row 0 as it is; otherwise pi - v, pi/2 - v or pi/2 + v.
    const M row0 = M(~upsideDown) & M(~left), row1 = M(~upsideDown) & left,
            row3 = upsideDown & left;
    const V offsetHi = Pick(row1, Set(PIO2_HI), Set(PI_HI)),
            offsetLo = Pick(row1, Set(PIO2_LO), Set(PI_LO));
    const V sign = Pick(row3, Set(-1.0), Set(1.0));
    V e2, rowLo;
    const V sh = FastTwoSum(offsetHi, Mul(sign, vhi), e2);
    const V rowHi = FastTwoSum(sh, Add(Add(e2, offsetLo), Mul(sign, vlo)), rowLo);
    V plainLo;
    const V plainHi = FastTwoSum(vhi, vlo, plainLo);
    hi = Pick(row0, rowHi, plainHi);
    lo = Pick(row0, rowLo, plainLo);
}

CINDER_AVX512F void Atan2Vector(const double* y, const double* x, double* out, int32_t count) {
    for (int32_t at = 0; at < count; at += 8) {
        const int32_t n = count - at < 8 ? count - at : 8;
        const M valid = M((1u << n) - 1);
        const V vy = _mm512_maskz_loadu_pd(valid, y + at),
                vx = _mm512_maskz_loadu_pd(valid, x + at);
        const V ax = Abs(vx), ay = Abs(vy);
        // Both coordinates finite and nonzero; zeros, infinities and NaN go to Atan2.
        const V limit = Set(DBL_MAX), zero = Set(0.0);
        M general = valid & _mm512_cmp_pd_mask(ax, limit, _CMP_LE_OQ) &
                    _mm512_cmp_pd_mask(ay, limit, _CMP_LE_OQ) &
                    _mm512_cmp_pd_mask(ax, zero, _CMP_GT_OQ) &
                    _mm512_cmp_pd_mask(ay, zero, _CMP_GT_OQ);
        const M upsideDown = _mm512_cmp_pd_mask(ay, ax, _CMP_GT_OQ);
        const M left = SignSet(vx);
        const V num = Pick(upsideDown, ay, ax), den = Pick(upsideDown, ax, ay);
        // Right-half ratios below 2^-60 are the scalar code's exact division.
        general &= ~(M(~upsideDown) & M(~left) &
                     _mm512_cmp_pd_mask(num, Mul(den, Set(0x1p-60)), _CMP_LT_OQ));
        V hi, lo, value;
        AtanLanes(num, den, general, upsideDown, left, hi, lo);
        general &= RoundsSurely(hi, lo, value);
        _mm512_mask_storeu_pd(out + at, general, FlipSign(value, SignBits(vy)));
        for (unsigned rest = valid & M(~general); rest != 0; rest &= rest - 1) {
            const int32_t k = at + __builtin_ctz(rest);
            out[k] = Atan2(y[k], x[k]);
        }
    }
}

// ---- Sine and cosine -------------------------------------------------------------------

// Element k of each lane's table entry.
CINDER_AVX512F inline V TableAt(__m256i entry, int k) {
    return Gather(&SINCOS_TABLE[0][0], _mm256_add_epi32(entry, _mm256_set1_epi32(k)));
}

// trig.cpp's KernelOfStep on eight lanes, with A, A low, B, B low and B's halves as the
// scalar code reads them from the table. (Gathers cost more than arithmetic: the lanes read
// the four entries of sin and cos and make the negations and the halves themselves, which
// Split gives exactly as the table holds them.)
CINDER_AVX512F inline void KernelFrom(V a, V aLo, V b, V bLo, V bHead, V bTail, V dh, V dhHead,
                                      V dhTail, V x, V w, V& hi, V& lo) {
    const V ph = Mul(b, dh);
    const V pl = ProductError(ph, bHead, bTail, dhHead, dhTail);
    V e;
    const V s1 = FastTwoSum(a, ph, e);
    lo = Add(Add(Add(Add(aLo, Mul(bLo, dh)), Add(pl, e)), Mul(b, w)), Mul(a, x));
    hi = s1;
}

// trig.cpp's StepOf and KernelOfStep on eight lanes: sin and cos of ar + dl, with the
// table index from `scaled` (256 r).
CINDER_AVX512F void KernelLanes(V ar, V dl, V scaled, V& sinHi, V& sinLo, V& cosHi, V& cosLo) {
    const V shifted = Add(Abs(scaled), Set(0x1.8p52));
    const __m256i j = _mm512_maskz_cvtepi64_epi32(
        0xFF, _mm512_and_epi64(_mm512_castpd_si512(shifted), _mm512_set1_epi64(0xFF)));
    const V dh = Sub(ar, Mul(Sub(shifted, Set(0x1.8p52)), Set(1.0 / SINCOS_STEPS)));
    V dhHead, dhTail;
    Split(dh, dhHead, dhTail);
    const V z = Mul(dh, dh);
    const V cd =
        Mul(z, Add(Set(COS_POLY[0]), Mul(z, Add(Set(COS_POLY[1]), Mul(z, Set(COS_POLY[2]))))));
    const V sd = Mul(
        Mul(dh, z), Add(Set(SIN_POLY[0]), Mul(z, Add(Set(SIN_POLY[1]), Mul(z, Set(SIN_POLY[2]))))));
    const V x = Sub(cd, Mul(dl, dh));
    const V w = Add(Add(dl, sd), Mul(dl, cd));
    // Entry j: the sine's kernel takes (A, B) = (Sa, Ca), the cosine's (Ca, -Sa).
    const __m256i entry = _mm256_mullo_epi32(j, _mm256_set1_epi32(10));
    const V sa = TableAt(entry, 0), saLo = TableAt(entry, 1), ca = TableAt(entry, 2),
            caLo = TableAt(entry, 3);
    V caHead, caTail, saHead, saTail;
    Split(ca, caHead, caTail);
    Split(sa, saHead, saTail);
    KernelFrom(sa, saLo, ca, caLo, caHead, caTail, dh, dhHead, dhTail, x, w, sinHi, sinLo);
    KernelFrom(ca, caLo, Negate(sa), Negate(saLo), Negate(saHead), Negate(saTail), dh, dhHead,
               dhTail, x, w, cosHi, cosLo);
}

CINDER_AVX512F void SinCosVector(const double* angle, double* sine, double* cosine, int32_t count) {
    for (int32_t at = 0; at < count; at += 8) {
        const int32_t n = count - at < 8 ? count - at : 8;
        const M valid = M((1u << n) - 1);
        const V a = _mm512_maskz_loadu_pd(valid, angle + at);
        const V absolute = Abs(a);
        // The common path: no shortcut for tiny angles, and the short reduction.
        M common = valid & _mm512_cmp_pd_mask(absolute, Set(0x1p-26), _CMP_GE_OQ) &
                   _mm512_cmp_pd_mask(absolute, Set(MEDIUM_LIMIT), _CMP_LT_OQ);
        const V ax = Pick(common, Set(1.0), absolute);
        const V shifted = Add(Mul(ax, Set(TWO_OVER_PI)), Set(0x1.8p52));
        const V kd = Sub(shifted, Set(0x1.8p52));
        const __m512i k = _mm512_and_epi64(_mm512_castpd_si512(shifted), _mm512_set1_epi64(3));
        const V scaled = Sub(Mul(ax, Set(SINCOS_STEPS)), Mul(kd, Set(SINCOS_STEPS * PIO2_HI)));
        const V t = Sub(ax, Mul(kd, Set(PIO2_PART1)));
        const V w = Mul(kd, Set(PIO2_PART2));
        const V h = Sub(t, w);
        common &= _mm512_cmp_pd_mask(Abs(h), Mul(Set(2.0), Abs(w)), _CMP_GT_OQ);
        const V rh = h, rl = Sub(Sub(Sub(t, h), w), Mul(kd, Set(PIO2_SHORT3)));
        // Sine and cosine of |r|; the sine takes r's sign.
        V sinHi, sinLo, cosHi, cosLo;
        KernelLanes(Abs(rh), FlipSign(rl, SignBits(rh)), scaled, sinHi, sinLo, cosHi, cosLo);
        const __m512i rSign = SignBits(rh);
        sinHi = FlipSign(sinHi, rSign);
        sinLo = FlipSign(sinLo, rSign);
        // Sin: the cosine in odd quadrants, negated in quadrants 2 and 3 (and for a
        // negative angle, after rounding). Cos: C, -S, -C, S by quadrant.
        const M odd = _mm512_test_epi64_mask(k, _mm512_set1_epi64(1));
        const M second = _mm512_test_epi64_mask(k, _mm512_set1_epi64(2));
        const __m512i signBit = _mm512_set1_epi64(INT64_MIN);
        const __m512i sinFlip = _mm512_maskz_mov_epi64(second, signBit);
        const __m512i cosFlip = _mm512_maskz_mov_epi64(odd ^ second, signBit);
        V sinValue, cosValue;
        const M sinSure =
            common & RoundsSurely(FlipSign(Pick(odd, sinHi, cosHi), sinFlip),
                                  FlipSign(Pick(odd, sinLo, cosLo), sinFlip), sinValue);
        const M cosSure =
            common & RoundsSurely(FlipSign(Pick(odd, cosHi, sinHi), cosFlip),
                                  FlipSign(Pick(odd, cosLo, sinLo), cosFlip), cosValue);
        _mm512_mask_storeu_pd(sine + at, sinSure, FlipSign(sinValue, SignBits(a)));
        _mm512_mask_storeu_pd(cosine + at, cosSure, cosValue);
        for (unsigned rest = valid & M(~sinSure); rest != 0; rest &= rest - 1) {
            const int32_t j = at + __builtin_ctz(rest);
            sine[j] = Sin(angle[j]);
        }
        for (unsigned rest = valid & M(~cosSure); rest != 0; rest &= rest - 1) {
            const int32_t j = at + __builtin_ctz(rest);
            cosine[j] = Cos(angle[j]);
        }
    }
}

#endif  // CINDER_X86_KERNELS

}  // namespace

void Atan2Batch(const double* y, const double* x, double* out, int32_t count) {
#if CINDER_X86_KERNELS
    if (UseVectors()) {
        Atan2Vector(y, x, out, count);
        return;
    }
#endif
    for (int32_t i = 0; i < count; ++i) out[i] = Atan2(y[i], x[i]);
}

void SinCosBatch(const double* angle, double* sine, double* cosine, int32_t count) {
#if CINDER_X86_KERNELS
    if (UseVectors()) {
        SinCosVector(angle, sine, cosine, count);
        return;
    }
#endif
    for (int32_t i = 0; i < count; ++i) {
        sine[i] = Sin(angle[i]);
        cosine[i] = Cos(angle[i]);
    }
}

bool TrigBatchPathSupported(TrigBatchPath path) {
    return path != TrigBatchPath::Avx512 || VectorsAllowed();
}

int32_t SelectTrigBatchPath(TrigBatchPath path) {
    if (!TrigBatchPathSupported(path)) return 0;
    batchChoice.Select(path);
    return 1;
}

TrigBatchPath CurrentTrigBatchPath() { return batchChoice.Current(); }

const char* TrigBatchPathName(TrigBatchPath path) {
    switch (path) {
    case TrigBatchPath::Best: return "best";
    case TrigBatchPath::Scalar: return "scalar";
    case TrigBatchPath::Avx512: return "avx512";
    }
    return "unknown";
}
