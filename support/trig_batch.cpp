// trig_batch.cpp -- eight-lane AVX-512 forms of Atan2 and of Sin with Cos, bit for bit the scalar ones
//
// Each lane runs the scalar functions' common path (trig.cpp) operation for operation:
// the same additions, multiplications, divisions and square roots in the same order, none
// fused, so every lane rounds exactly as the scalar code does. Branches become masks and
// blends; the few arguments off the common path (NaN, infinities, tiny or huge angles, an
// angle right at a multiple of pi/2) are handed to the scalar functions one by one.
#include "support/trig_batch.h"

#include <immintrin.h>

#include <atomic>
#include <cfloat>

#include "platform/cpu_cap.h"
#include "support/trig.h"
#include "support/trig_tables.h"

#define CINDER_AVX512F __attribute__((target("avx512f")))

namespace {

using namespace trig_tables;

// The vector path needs AVX-512 F only, and the cap at avx512 or lifted.
bool VectorsAllowed() { return CpuCapAdmits(CpuLevel::Avx512) && CpuHasAvx512F(); }

// Whether the batches use the vector path (1) or not (0), chosen under cap generation
// `chosenUnder`; -1 until first use. Atomic because the steering's worker threads call the
// batches; they all choose the same.
std::atomic<int32_t> useVectors{-1};
std::atomic<uint32_t> chosenUnder{0};

bool UseVectors() {
    int32_t use = useVectors.load(std::memory_order_relaxed);
    const uint32_t generation = CpuCapGeneration();
    if (use < 0 || chosenUnder.load(std::memory_order_relaxed) != generation) {
        use = VectorsAllowed() ? 1 : 0;
        useVectors.store(use, std::memory_order_relaxed);
        chosenUnder.store(generation, std::memory_order_relaxed);
    }
    return use == 1;
}

using V = __m512d;
using M = __mmask8;

CINDER_AVX512F inline V Set(double d) { return _mm512_set1_pd(d); }
CINDER_AVX512F inline V Add(V a, V b) { return _mm512_add_pd(a, b); }
CINDER_AVX512F inline V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
CINDER_AVX512F inline V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
CINDER_AVX512F inline V Div(V a, V b) { return _mm512_div_pd(a, b); }
CINDER_AVX512F inline V Abs(V a) {
    return _mm512_castsi512_pd(_mm512_and_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(0x7FFFFFFFFFFFFFFF)));
}
// a with its sign bit flipped where `flip` holds a sign bit: the scalar code's -v.
CINDER_AVX512F inline V FlipSign(V a, __m512i flip) {
    return _mm512_castsi512_pd(_mm512_xor_epi64(_mm512_castpd_si512(a), flip));
}
CINDER_AVX512F inline __m512i SignBits(V a) {
    return _mm512_and_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(INT64_MIN));
}
CINDER_AVX512F inline M SignSet(V a) { return _mm512_cmplt_epi64_mask(_mm512_castpd_si512(a), _mm512_setzero_si512()); }
// Conversions to and from eight 32-bit integers. (The masked forms, with every lane set,
// keep GCC from warning about the undefined pass-through operand of the plain forms.)
CINDER_AVX512F inline __m256i Truncate(V a) { return _mm512_maskz_cvttpd_epi32(0xFF, a); }
CINDER_AVX512F inline V Widen(__m256i i) { return _mm512_maskz_cvtepi32_pd(0xFF, i); }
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
CINDER_AVX512F inline V TwoProduct(V a, V b, V& err) {
    const V p = Mul(a, b);
    V ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    err = Add(Add(Add(Sub(Mul(ah, bh), p), Mul(ah, bl)), Mul(al, bh)), Mul(al, bl));
    return p;
}

// ---- Arctangent ------------------------------------------------------------------------

// Atan2 of eight finite points with both coordinates nonzero or either one zero; lanes in
// `active` only (the others give junk). Infinite and NaN lanes are the caller's.
CINDER_AVX512F V Atan2Lanes(V y, V x, M active) {
    const V ax = Abs(x), ay = Abs(y);
    const M left = SignSet(x);
    const M zeroY = _mm512_cmp_pd_mask(ay, Set(0.0), _CMP_EQ_OQ);
    const M zeroX = _mm512_cmp_pd_mask(ax, Set(0.0), _CMP_EQ_OQ);
    const M general = active & M(~zeroY) & M(~zeroX);
    const M upsideDown = _mm512_cmp_pd_mask(ay, ax, _CMP_GT_OQ);
    // Lanes off the general path work on 1 / 1, which keeps the table index in range.
    const V one = Set(1.0);
    V num = Pick(general, one, Pick(upsideDown, ay, ax));
    V den = Pick(general, one, Pick(upsideDown, ax, ay));
    const M tiny = general & _mm512_cmp_pd_mask(num, Mul(den, Set(0x1p-28)), _CMP_LT_OQ);
    V tinyUh = one, tinyUl = one;
    if (tiny != 0) {
        tinyUh = Div(num, den);
        tinyUl = Mul(FlipSign(Mul(Mul(tinyUh, tinyUh), tinyUh), _mm512_set1_epi64(INT64_MIN)), Set(1.0 / 3.0));
    }
    // Powers of two keep the products clear of overflow and underflow; times 1 is exact.
    const M big = _mm512_cmp_pd_mask(den, Set(0x1p500), _CMP_GT_OQ);
    const M small = _mm512_cmp_pd_mask(den, Set(0x1p-500), _CMP_LT_OQ);
    const V scale = Pick(big, Pick(small, one, Set(0x1p600)), Set(0x1p-600));
    num = Mul(num, scale);
    den = Mul(den, scale);
    const __m256i i = Truncate(Add(Mul(Div(num, den), Set(16.0)), Set(0.5)));
    const V c = Mul(Widen(i), Set(0.0625));
    const V numSplit = Mul(Set(17.0), num), denSplit = Mul(Set(17.0), den);
    const V numHead = Sub(numSplit, Sub(numSplit, num)), denHead = Sub(denSplit, Sub(denSplit, den));
    const V numTail = Sub(num, numHead), denTail = Sub(den, denHead);
    V e;
    V nh = TwoSum(num, FlipSign(Mul(c, denHead), _mm512_set1_epi64(INT64_MIN)), e);
    V nl = Sub(e, Mul(c, denTail));
    nh = FastTwoSum(nh, nl, nl);
    const V dh = TwoSum(den, Mul(c, numHead), e);
    const V dl = Add(e, Mul(c, numTail));
    const V inverse = Div(one, dh);
    V uh = Mul(nh, inverse);
    V pe;
    const V p = TwoProduct(uh, dh, pe);
    const V remainder = Sub(Add(Sub(Sub(nh, p), pe), nl), Mul(uh, dl));
    const V z = Mul(uh, uh);
    const V poly = Add(Add(Set(ATAN_POLY[0]), Mul(z, Set(ATAN_POLY[1]))),
                       Mul(Mul(z, z), Add(Set(ATAN_POLY[2]), Mul(z, Set(ATAN_POLY[3])))));
    const V tail = Mul(Mul(uh, z), poly);
    V ul = Add(Mul(remainder, inverse), tail);
    uh = Pick(tiny, uh, tinyUh);
    ul = Pick(tiny, ul, tinyUl);
    // Row 2 * upsideDown + left of the angle table, entry i; its reflection sign.
    const V row = Add(Pick(upsideDown, Set(0.0), Set(2.0)), Pick(left, Set(0.0), Set(1.0)));
    const __m256i index = Truncate(Mul(Add(Mul(row, Set(17.0)), Widen(i)), Set(2.0)));
    const double* const table = &ANGLE_TABLE[0][0][0];
    const V base = _mm512_mask_i32gather_pd(one, general, index, table, 8);
    const V baseLow = _mm512_mask_i32gather_pd(one, general, _mm256_add_epi32(index, _mm256_set1_epi32(1)), table, 8);
    const M minus = upsideDown ^ left;
    const V sign = Pick(minus, Set(1.0), Set(-1.0));
    const V sum = TwoSum(base, Mul(sign, uh), e);
    V hi = Add(sum, Add(e, Add(baseLow, Mul(sign, ul))));
    // Either coordinate zero: the axes' angles.
    hi = Pick(zeroX, hi, Set(PIO2_HI));
    hi = Pick(zeroY, hi, Pick(left, Set(0.0), Set(PI_HI)));
    return FlipSign(hi, SignBits(y));
}

CINDER_AVX512F void Atan2Vector(const double* y, const double* x, double* out, int32_t count) {
    for (int32_t at = 0; at < count; at += 8) {
        const int32_t n = count - at < 8 ? count - at : 8;
        const M valid = M((1u << n) - 1);
        const V vy = _mm512_maskz_loadu_pd(valid, y + at), vx = _mm512_maskz_loadu_pd(valid, x + at);
        const V limit = Set(DBL_MAX);
        const M finite = _mm512_cmp_pd_mask(Abs(vx), limit, _CMP_LE_OQ) & _mm512_cmp_pd_mask(Abs(vy), limit, _CMP_LE_OQ);
        _mm512_mask_storeu_pd(out + at, valid, Atan2Lanes(vy, vx, valid & finite));
        for (unsigned rest = valid & M(~finite); rest != 0; rest &= rest - 1) {
            const int32_t k = at + __builtin_ctz(rest);
            out[k] = Atan2(y[k], x[k]);
        }
    }
}

// ---- Sine and cosine -------------------------------------------------------------------

CINDER_AVX512F inline V SinKernel(V h, V l) {
    const V z = Mul(h, h);
    const V v = Mul(z, h);
    const V z2 = Mul(z, z);
    const double* c = SIN_POLY;
    const V p = Add(Add(Set(c[0]), Mul(z, Set(c[1]))),
                    Mul(z2, Add(Add(Set(c[2]), Mul(z, Set(c[3]))),
                                Mul(z2, Add(Add(Set(c[4]), Mul(z, Set(c[5]))), Mul(z2, Set(c[6])))))));
    return Add(h, Add(Mul(v, p), Mul(l, Sub(Set(1.0), Mul(Set(0.5), z)))));
}

CINDER_AVX512F inline V CosKernel(V h, V l) {
    V zl;
    const V z = TwoProduct(h, h, zl);
    const V hz = Mul(Set(0.5), z);
    const V w = Sub(Set(1.0), hz);
    const V z2 = Mul(z, z);
    const double* c = COS_POLY;
    const V p = Add(Add(Set(c[0]), Mul(z, Set(c[1]))),
                    Mul(z2, Add(Add(Set(c[2]), Mul(z, Set(c[3]))), Mul(z2, Add(Set(c[4]), Mul(z, Set(c[5])))))));
    const V tail = Add(Sub(Sub(Sub(Set(1.0), w), hz), Mul(Set(0.5), zl)), Sub(Mul(z2, p), Mul(h, l)));
    return Add(w, tail);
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
        const V t = Sub(ax, Mul(kd, Set(PIO2_PART1)));
        const V w = Mul(kd, Set(PIO2_PART2));
        const V h = Sub(t, w);
        common &= _mm512_cmp_pd_mask(Abs(h), Mul(Set(2.0), Abs(w)), _CMP_GT_OQ);
        const V l = Sub(Sub(Sub(t, h), w), Mul(kd, Set(PIO2_SHORT3)));
        V rl;
        const V rh = FastTwoSum(h, l, rl);
        const V s = SinKernel(rh, rl), c = CosKernel(rh, rl);
        const M odd = _mm512_test_epi64_mask(k, _mm512_set1_epi64(1));
        const M second = _mm512_test_epi64_mask(k, _mm512_set1_epi64(2));
        const __m512i signBit = _mm512_set1_epi64(INT64_MIN);
        // Sin: the cosine kernel in odd quadrants, negated in quadrants 2 and 3 and for a
        // negative angle. Cos: C, -S, -C, S by quadrant.
        const M sinNegative = second ^ SignSet(a);
        const M cosNegative = odd ^ second;
        const V sinValue = FlipSign(Pick(odd, s, c), _mm512_maskz_mov_epi64(sinNegative, signBit));
        const V cosValue = FlipSign(Pick(odd, c, s), _mm512_maskz_mov_epi64(cosNegative, signBit));
        _mm512_mask_storeu_pd(sine + at, valid, sinValue);
        _mm512_mask_storeu_pd(cosine + at, valid, cosValue);
        for (unsigned rest = valid & M(~common); rest != 0; rest &= rest - 1) {
            const int32_t j = at + __builtin_ctz(rest);
            sine[j] = Sin(angle[j]);
            cosine[j] = Cos(angle[j]);
        }
    }
}

}  // namespace

void Atan2Batch(const double* y, const double* x, double* out, int32_t count) {
    if (UseVectors()) {
        Atan2Vector(y, x, out, count);
        return;
    }
    for (int32_t i = 0; i < count; ++i) out[i] = Atan2(y[i], x[i]);
}

void SinCosBatch(const double* angle, double* sine, double* cosine, int32_t count) {
    if (UseVectors()) {
        SinCosVector(angle, sine, cosine, count);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        sine[i] = Sin(angle[i]);
        cosine[i] = Cos(angle[i]);
    }
}

bool TrigBatchPathSupported(TrigBatchPath path) { return path != TrigBatchPath::Avx512 || VectorsAllowed(); }

int32_t SelectTrigBatchPath(TrigBatchPath path) {
    if (!TrigBatchPathSupported(path)) return 0;
    const bool vectors = path == TrigBatchPath::Avx512 || (path == TrigBatchPath::Best && VectorsAllowed());
    chosenUnder.store(CpuCapGeneration(), std::memory_order_relaxed);
    useVectors.store(vectors ? 1 : 0, std::memory_order_relaxed);
    return 1;
}

TrigBatchPath CurrentTrigBatchPath() { return UseVectors() ? TrigBatchPath::Avx512 : TrigBatchPath::Scalar; }

const char* TrigBatchPathName(TrigBatchPath path) {
    switch (path) {
        case TrigBatchPath::Best: return "best";
        case TrigBatchPath::Scalar: return "scalar";
        case TrigBatchPath::Avx512: return "avx512";
    }
    return "unknown";
}
