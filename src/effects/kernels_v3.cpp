/*
 * Works through pixels with AVX2 and FMA instructions, for callers that have a plain route to fall
 * back on. The row functions take pixels as four floats side by side, accept unaligned pointers
 * and finish the whole run themselves, leftovers included. The block functions change colour
 * planes in place, eight pixels at a time, and return the index of the first pixel not done, from
 * which the caller's one-pixel loop goes on. No state is kept between calls. Each function is
 * built for x86-64-v3 whatever the rest of the program targets, so hasX86_64V3() must have
 * answered yes before a call, or the processor may meet an instruction it lacks.
 */
#include "effects/kernels_v3.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace tx::v3 {

namespace {
// The sum of each pixel's four lanes, in all four of them (two pixels to a register).
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256 pixelSum(__m256 v)
{
    // Neighbours are swapped and added, then pairs: (1, 2, 3, 4) becomes (3, 3, 7, 7) and then 10
    // in all four lanes. Both permutes stay inside a 128-bit half, so the two pixels never mix.
    const __m256 t = _mm256_add_ps(v, _mm256_permute_ps(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm256_add_ps(t, _mm256_permute_ps(t, _MM_SHUFFLE(1, 0, 3, 2)));
}

// The colour lanes of a, the alpha lanes of b.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256 colourWithAlpha(__m256 a, __m256 b)
{
    // Bit i of the mask takes lane i from b; 0x88 sets bits 3 and 7, the two alphas.
    return _mm256_blend_ps(a, b, 0x88);
}
} // namespace

[[gnu::target("arch=x86-64-v3")]] void scanlineRow(const float* s, float* o, int n, float m)
{
    // The 1 in every fourth lane carries alpha through the multiplication unchanged.
    const __m256 k = _mm256_setr_ps(m, m, m, 1, m, m, m, 1);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        _mm256_storeu_ps(o + 4 * i, _mm256_mul_ps(_mm256_loadu_ps(s + 4 * i), k));
        _mm256_storeu_ps(o + 4 * i + 8, _mm256_mul_ps(_mm256_loadu_ps(s + 4 * i + 8), k));
    }
    // At most three pixels are left; each uses the low half of k, which holds one pixel's factors.
    for (; i < n; ++i)
        _mm_storeu_ps(o + 4 * i, _mm_mul_ps(_mm_loadu_ps(s + 4 * i), _mm256_castps256_ps128(k)));
}

[[gnu::target("arch=x86-64-v3")]] void addNoiseRow(
    const float* noise, const float* l, float* o, int n, float k, float m)
{
    const __m256 kk = _mm256_set1_ps(k), mm = _mm256_set1_ps(m);
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m256 a = _mm256_loadu_ps(noise + 4 * i), b = _mm256_loadu_ps(l + 4 * i);
        const __m256 colour = _mm256_fmadd_ps(kk, a, _mm256_mul_ps(b, mm));
        // Worked out in every lane, though only the alpha lanes survive the blend below.
        const __m256 alpha = _mm256_sub_ps(_mm256_add_ps(a, b), _mm256_mul_ps(a, b));
        _mm256_storeu_ps(o + 4 * i, colourWithAlpha(colour, alpha));
    }
    // The loop takes pairs, so one pixel at most is left, done by the same formulas in plain
    // floats.
    if (i < n) {
        const float* a = noise + 4 * i;
        const float* b = l + 4 * i;
        float* d = o + 4 * i;
        d[0] = k * a[0] + b[0] * m;
        d[1] = k * a[1] + b[1] * m;
        d[2] = k * a[2] + b[2] * m;
        d[3] = a[3] + b[3] - a[3] * b[3];
    }
}

namespace {
// Two pixels from float k on: red (lanes 0 and 4) from ahead, blue (2 and 6) from behind, the rest
// from at.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256 splitPair(
    const float* ahead, const float* at, const float* behind, std::ptrdiff_t k)
{
    // 0x11 picks lanes 0 and 4, the reds of both pixels; 0x44 below picks lanes 2 and 6, the
    // blues.
    const __m256 v = _mm256_blend_ps(_mm256_loadu_ps(at + k), _mm256_loadu_ps(ahead + k), 0x11);
    return _mm256_blend_ps(v, _mm256_loadu_ps(behind + k), 0x44);
}
} // namespace

// All three rows are read at the same offset, so any sideways shift must already be in the
// pointers. Seven pixels go as four, then two, then one.
[[gnu::target("arch=x86-64-v3")]] void splitChannelsRow(
    const float* ahead, const float* at, const float* behind, float* o, int n)
{
    std::ptrdiff_t k = 0;
    const std::ptrdiff_t m = std::ptrdiff_t(n) * 4;
    for (; k + 16 <= m; k += 16) {
        const __m256 a = splitPair(ahead, at, behind, k), b = splitPair(ahead, at, behind, k + 8);
        _mm256_storeu_ps(o + k, a);
        _mm256_storeu_ps(o + k + 8, b);
    }
    for (; k + 8 <= m; k += 8)
        _mm256_storeu_ps(o + k, splitPair(ahead, at, behind, k));
    // m is a multiple of 4, so exactly one pixel remains here, and four-float loads keep within
    // it.
    if (k < m) {
        const __m128 v = _mm_blend_ps(_mm_loadu_ps(at + k), _mm_loadu_ps(ahead + k), 0x1);
        _mm_storeu_ps(o + k, _mm_blend_ps(v, _mm_loadu_ps(behind + k), 0x4));
    }
}

// Keeps each pixel's own brightness and takes its colour from the average of two taps. A tap reads
// pixels i + tap and i + tap + 1, so c must be readable from the lower tap through n + tap for the
// higher one. o must not overlap what is read, since later pixels still need the original values.
[[gnu::target("arch=x86-64-v3")]] void chromaBleedRow(
    const float* c, int tapNear, float tNear, int tapFar, float tFar, float* o, int n)
{
    // Rec. 601 weights, unlike the Rec. 709 ones of the block functions; the 0 keeps alpha out of
    // the sum.
    const __m256 w = _mm256_setr_ps(0.299f, 0.587f, 0.114f, 0, 0.299f, 0.587f, 0.114f, 0);
    const __m256 tn = _mm256_set1_ps(tNear), tf = _mm256_set1_ps(tFar);
    const __m256 half = _mm256_set1_ps(0.5f), spread = _mm256_set1_ps(1.15f);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const std::ptrdiff_t dn = std::ptrdiff_t(tapNear) * 4, df = std::ptrdiff_t(tapFar) * 4;
    // The odd last pixel is done as the second of a pair that ends with it, over again.
    for (int i = 0; i < n; i += 2) {
        if (i + 2 > n) {
            if (n < 2)
                break;
            // With n = 5, i goes 0, 2, 4 and is set back to 3: pixel 3 is done twice from the same
            // input, and the step to 5 ends the loop.
            i = n - 2;
        }
        const float* p = c + std::ptrdiff_t(i) * 4;
        const __m256 n0 = _mm256_loadu_ps(p + dn), n1 = _mm256_loadu_ps(p + dn + 4);
        const __m256 f0 = _mm256_loadu_ps(p + df), f1 = _mm256_loadu_ps(p + df + 4);
        // Linear interpolation between neighbours: 0.4 and 0.8 at tn = 0.25 give 0.5.
        const __m256 nearPx = _mm256_fmadd_ps(_mm256_sub_ps(n1, n0), tn, n0);
        const __m256 farPx = _mm256_fmadd_ps(_mm256_sub_ps(f1, f0), tf, f0);
        const __m256 avg = _mm256_mul_ps(_mm256_add_ps(nearPx, farPx), half);
        const __m256 px = _mm256_loadu_ps(p);
        const __m256 luma = pixelSum(_mm256_mul_ps(px, w)), ca = pixelSum(_mm256_mul_ps(avg, w));
        // The average less its own brightness is pure colour. As the weights add up to 1, adding
        // it back leaves the brightness at luma until the clamp.
        const __m256 v = _mm256_fmadd_ps(_mm256_sub_ps(avg, ca), spread, luma);
        // max gives its second operand when the first is not a number, so such a lane becomes 0.
        const __m256 clamped = _mm256_min_ps(_mm256_max_ps(v, zero), one);
        _mm256_storeu_ps(o + std::ptrdiff_t(i) * 4, colourWithAlpha(clamped, px));
    }
    if (n == 1) {
        // One pixel alone: its half of a register.
        const __m128 n0 = _mm_loadu_ps(c + dn), n1 = _mm_loadu_ps(c + dn + 4);
        const __m128 f0 = _mm_loadu_ps(c + df), f1 = _mm_loadu_ps(c + df + 4);
        const __m128 nearPx = _mm_fmadd_ps(_mm_sub_ps(n1, n0), _mm256_castps256_ps128(tn), n0);
        const __m128 farPx = _mm_fmadd_ps(_mm_sub_ps(f1, f0), _mm256_castps256_ps128(tf), f0);
        // The upper half is undefined after this cast, which does no harm: pixelSum keeps the
        // halves apart and only the lower one is stored.
        const __m256 avg = _mm256_castps128_ps256(_mm_mul_ps(_mm_add_ps(nearPx, farPx), _mm_set1_ps(0.5f)));
        const __m256 px = _mm256_castps128_ps256(_mm_loadu_ps(c));
        const __m256 luma = pixelSum(_mm256_mul_ps(px, w)), ca = pixelSum(_mm256_mul_ps(avg, w));
        const __m256 v = _mm256_fmadd_ps(_mm256_sub_ps(avg, ca), spread, luma);
        const __m256 clamped = _mm256_min_ps(_mm256_max_ps(v, zero), one);
        _mm_storeu_ps(o, _mm256_castps256_ps128(colourWithAlpha(clamped, px)));
    }
}

// Does what selectivePixel does for the first whole eights and leaves the rest to selectiveTail: m
// = 20 returns 16, m = 7 returns 0. The loads and stores need planes aligned to 32 bytes. Alpha is
// not touched.
[[gnu::target("arch=x86-64-v3")]] int selectiveBlock(float hue, float width, ColourPlanes& p, int m)
{
    const __m256 grey = _mm256_set1_ps(0.00001f), zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 six = _mm256_set1_ps(6.0f), full = _mm256_set1_ps(360.0f);
    const __m256 h0 = _mm256_set1_ps(hue), e0 = _mm256_set1_ps(width);
    // Not simply 25: this repeats the rounding of e1 − e0 in smoothstep.
    const __m256 span = _mm256_set1_ps((width + 25) - width);
    int j = 0;
    for (; j + 8 <= m; j += 8) {
        const __m256 r = _mm256_load_ps(p.c[0] + j), g = _mm256_load_ps(p.c[1] + j);
        const __m256 b = _mm256_load_ps(p.c[2] + j);
        const __m256 mx = _mm256_max_ps(_mm256_max_ps(r, g), b), mn = _mm256_min_ps(_mm256_min_ps(r, g), b);
        const __m256 d = _mm256_sub_ps(mx, mn);
        // The hue's sextant from whichever channel is largest (red before green before blue when
        // they tie), divided by a spread kept above zero; greys are set to 0 after.
        const __m256 isR = _mm256_cmp_ps(mx, r, _CMP_EQ_OQ), isG = _mm256_cmp_ps(mx, g, _CMP_EQ_OQ);
        const __m256 num = _mm256_blendv_ps(
            _mm256_blendv_ps(_mm256_sub_ps(r, g), _mm256_sub_ps(b, r), isG), _mm256_sub_ps(g, b), isR);
        const __m256 q = _mm256_div_ps(num, _mm256_max_ps(d, grey));
        // The remainder by 6, never taken toward zero: q = −0.5 becomes 5.5, which is 330 degrees.
        const __m256 wrapped = _mm256_sub_ps(q, _mm256_mul_ps(six, _mm256_floor_ps(_mm256_div_ps(q, six))));
        const __m256 shifted
            = _mm256_add_ps(q, _mm256_blendv_ps(_mm256_set1_ps(4.0f), _mm256_set1_ps(2.0f), isG));
        __m256 h = _mm256_mul_ps(_mm256_blendv_ps(shifted, wrapped, isR), _mm256_set1_ps(60.0f));
        h = _mm256_add_ps(h, _mm256_and_ps(full, _mm256_cmp_ps(h, zero, _CMP_LT_OQ)));
        h = _mm256_andnot_ps(_mm256_cmp_ps(d, grey, _CMP_LE_OQ), h);
        // Clearing the sign bit gives the absolute value.
        const __m256 apart = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(h, h0));
        // The shorter way round the circle: hues 350 and 10 are 340 apart one way, so 20 counts.
        const __m256 dist = _mm256_min_ps(apart, _mm256_sub_ps(full, apart));
        const __m256 u
            = _mm256_min_ps(_mm256_max_ps(_mm256_div_ps(_mm256_sub_ps(dist, e0), span), zero), one);
        // One minus the smoothstep: width 30 and distance 42.5 give u = 0.5 and keep = 0.5.
        const __m256 keep = _mm256_fnmadd_ps(
            _mm256_mul_ps(u, u), _mm256_fnmadd_ps(_mm256_set1_ps(2.0f), u, _mm256_set1_ps(3.0f)), one);
        __m256 l = _mm256_mul_ps(_mm256_set1_ps(0.2126f), r);
        l = _mm256_fmadd_ps(_mm256_set1_ps(0.7152f), g, l);
        l = _mm256_fmadd_ps(_mm256_set1_ps(0.0722f), b, l);
        // keep = 1 leaves the channel as it was, keep = 0 turns it into the grey l.
        _mm256_store_ps(p.c[0] + j, _mm256_fmadd_ps(_mm256_sub_ps(r, l), keep, l));
        _mm256_store_ps(p.c[1] + j, _mm256_fmadd_ps(_mm256_sub_ps(g, l), keep, l));
        _mm256_store_ps(p.c[2] + j, _mm256_fmadd_ps(_mm256_sub_ps(b, l), keep, l));
    }
    return j;
}

namespace {
// One channel v of eight pixels moved by (low + up · step − ½) · k and clamped to 0 … a; a lane that
// is not a number stays so, as std::clamp leaves it.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256 splitToneMoved(
    __m256 v, __m256 low, __m256 up, __m256 step, __m256 k, __m256 a)
{
    const __m256 tint = _mm256_fmadd_ps(up, step, low);
    const __m256 moved = _mm256_fmadd_ps(_mm256_sub_ps(tint, _mm256_set1_ps(0.5f)), k, v);
    // Colours are premultiplied, so alpha is a channel's upper limit.
    return _mm256_min_ps(a, _mm256_max_ps(_mm256_setzero_ps(), moved));
}
} // namespace

// rise is the highlight tint less the shadow tint, so shadow + rise · step runs from one to the
// other. The planes need 32-byte alignment here too, and the pixels from the returned index on are
// the caller's.
[[gnu::target("arch=x86-64-v3")]] int splitToneBlock(
    const C3& shadow, const C3& rise, float amount, float balance, ColourPlanes& p, int m)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 kr = _mm256_set1_ps(0.2126f), kg = _mm256_set1_ps(0.7152f), kb = _mm256_set1_ps(0.0722f);
    const __m256 bal = _mm256_set1_ps(balance), amt = _mm256_set1_ps(amount);
    const __m256 lowR = _mm256_set1_ps(shadow.r), lowG = _mm256_set1_ps(shadow.g);
    const __m256 lowB = _mm256_set1_ps(shadow.b), upR = _mm256_set1_ps(rise.r);
    const __m256 upG = _mm256_set1_ps(rise.g), upB = _mm256_set1_ps(rise.b);
    int j = 0;
    for (; j + 8 <= m; j += 8) {
        const __m256 r = _mm256_load_ps(p.c[0] + j), g = _mm256_load_ps(p.c[1] + j);
        const __m256 b = _mm256_load_ps(p.c[2] + j), a = _mm256_load_ps(p.c[3] + j);
        // The brightness summed in the order the compiler gives the plain loop's, so that the two
        // agree to the bit.
        const __m256 l = _mm256_fmadd_ps(b, kb, _mm256_fmadd_ps(r, kr, _mm256_mul_ps(g, kg)));
        // The constant first in max and min: a lane that is not a number stays so, as std::clamp
        // leaves it.
        const __m256 u = _mm256_min_ps(one, _mm256_max_ps(zero, _mm256_add_ps(l, bal)));
        const __m256 step = _mm256_mul_ps(
            _mm256_mul_ps(u, u), _mm256_fnmadd_ps(_mm256_set1_ps(2.0f), u, _mm256_set1_ps(3.0f)));
        // Scaling by alpha matches the shift to premultiplied colour, so a transparent pixel is
        // not moved.
        const __m256 k = _mm256_mul_ps(amt, a);
        _mm256_store_ps(p.c[0] + j, splitToneMoved(r, lowR, upR, step, k, a));
        _mm256_store_ps(p.c[1] + j, splitToneMoved(g, lowG, upG, step, k, a));
        _mm256_store_ps(p.c[2] + j, splitToneMoved(b, lowB, upB, step, k, a));
    }
    return j;
}

} // namespace tx::v3
#endif
