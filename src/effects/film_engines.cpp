// The film catalogue: grain, scratches and dust, letterbox bars, gate weave and halation.
#include "effects/effect_filters.h"
#include "effects/engine_helpers.h"
#include "effects/engines.h"
#include "effects/kernels.h"
#include "platform/image/color_kernel.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/random_noise.h"
#include "platform/image/tile_gaussian.h"

#include <algorithm>
#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

namespace {
using catalogue::Ctx;
using catalogue::P;

// n pixels of the grain layer s overlaid on the picture d (the overlay blend mode: the layer
// multiplied where the picture's unpremultiplied channel is at most one half, screened above), and
// that put over the picture again, in one pass.
[[gnu::always_inline]] inline void grainOverRow(const float* s, const float* d, float* o, int n)
{
    for (int i = 0; i < 4 * n; i += 4) {
        const float as = s[i + 3], ab = d[i + 3];
        const float ks = as > 0 ? 1.0f / as : 0.0f, kb = ab > 0 ? 1.0f / ab : 0.0f;
        const float both = as * ab, oa = as + ab - both;
        for (int ch = 0; ch < 3; ++ch) {
            const float cs = s[i + ch] * ks, cb = d[i + ch] * kb;
            const float r = cb <= 0.5f ? cs * (2 * cb) : cs + (2 * cb - 1) - cs * (2 * cb - 1);
            const float blended = s[i + ch] * (1 - ab) + d[i + ch] * (1 - as) + both * r;
            o[i + ch] = blended + d[i + ch] * (1.0f - oa);
        }
        o[i + 3] = oa + ab * (1.0f - oa);
    }
}

#if defined(__x86_64__)
// The same two pixels to a register: each pixel's alpha spread over its four lanes, the colour
// formula run on all of them and the alpha lanes replaced. The compiler keeps the body above
// scalar (the per-channel loop over interleaved pixels and the guarded divisions).
[[gnu::target("arch=x86-64-v3")]] void grainOverRowV3(const float* s, const float* d, float* o, int n)
{
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m256 vs = _mm256_loadu_ps(s + 4 * i), vd = _mm256_loadu_ps(d + 4 * i);
        const __m256 as = _mm256_permute_ps(vs, 0xFF), ab = _mm256_permute_ps(vd, 0xFF);
        // 1 / alpha where alpha is above zero, zero elsewhere (a NaN or an infinity masked off).
        const __m256 ks = _mm256_and_ps(_mm256_div_ps(one, as), _mm256_cmp_ps(as, zero, _CMP_GT_OQ));
        const __m256 kb = _mm256_and_ps(_mm256_div_ps(one, ab), _mm256_cmp_ps(ab, zero, _CMP_GT_OQ));
        const __m256 both = _mm256_mul_ps(as, ab);
        const __m256 oa = _mm256_sub_ps(_mm256_add_ps(as, ab), both);
        const __m256 cs = _mm256_mul_ps(vs, ks), cb = _mm256_mul_ps(vd, kb);
        const __m256 t = _mm256_add_ps(cb, cb), t1 = _mm256_sub_ps(t, one);
        const __m256 lo = _mm256_mul_ps(cs, t);
        const __m256 hi = _mm256_sub_ps(_mm256_add_ps(cs, t1), _mm256_mul_ps(cs, t1));
        const __m256 r = _mm256_blendv_ps(hi, lo, _mm256_cmp_ps(cb, _mm256_set1_ps(0.5f), _CMP_LE_OQ));
        __m256 blended = _mm256_mul_ps(vs, _mm256_sub_ps(one, ab));
        blended = _mm256_fmadd_ps(vd, _mm256_sub_ps(one, as), blended);
        blended = _mm256_fmadd_ps(both, r, blended);
        const __m256 colour = _mm256_fmadd_ps(vd, _mm256_sub_ps(one, oa), blended);
        const __m256 alpha = _mm256_fmadd_ps(ab, _mm256_sub_ps(one, oa), oa);
        _mm256_storeu_ps(o + 4 * i, _mm256_blend_ps(colour, alpha, 0x88));
    }
    if (i < n)
        grainOverRow(s + 4 * i, d + 4 * i, o + 4 * i, n - i);
}
#endif

void grainOver(const float* s, const float* d, float* o, int n)
{
#if defined(__x86_64__)
    if (hasX86_64V3())
        return grainOverRowV3(s, d, o, n);
#endif
    grainOverRow(s, d, o, n);
}

// Grey noise (each pixel's Rec. 709 luma, saturation 0) blurred to the grain size, at alpha
// amt × the noise's own, overlaid on the picture, and the result over the picture. Scaling alpha
// by amt scales every premultiplied channel by amt; the noise's move and the blur are linear, so it
// is greyed and scaled as it is made.
Image grain(const Image& in, const Ctx& c)
{
    const double amt = c.v("amt");
    if (amt == 0)
        return in;
    Image n = noiseFrame(greyRandomImage(float(amt)), c.t, c.size.width, c.size.height);
    n = tileGaussianBlur(n, std::max(0.0, c.v("size") - 0.5));
    if (n.isNull())
        return in;
    const ColorKernel over(
        [](std::span<const Pixel> px, ImagePoint, std::span<const ImageVector>) {
            Pixel o;
            grainOverRow(&px[0].r, &px[1].r, &o.r, 1);
            return o;
        },
        [](const float* const* rows, std::size_t, float* o, int count, int, int,
            std::span<const ImageVector>) { grainOver(rows[0], rows[1], o, count); });
    const Image out = over.apply(in.extent(), {n, in});
    return out.isNull() ? in : out;
}

Image scratch(const Image& in, const Ctx& c)
{
    return overInput(K::scratches(), in, {c.t, c.v("amt"), c.size.width});
}

Image letterbox(const Image& in, const Ctx& c)
{
    return overInput(K::letterbox(), in, {c.size.height, letterboxBar(c.size, c.v("ratio"))});
}

Image gate(const Image& in, const Ctx& c)
{
    const double a = c.v("amt"), t = c.t;
    const double dx = 0.6 * a * std::sin(7.3 * t) + 0.3 * a * std::sin(23.1 * t),
                 dy = 0.8 * a * std::sin(5.1 * t + 1);
    return in.clampedToExtent().transformed(AffineTransform::translation(dx, dy)).cropped(in.extent());
}

Image halation(const Image& in, const Ctx& c)
{
    return halationOf(in, c.v("i"), c.v("r"));
}
} // namespace

double letterboxBar(RenderSize size, double ratio)
{
    return ratio > 0 ? std::max(0.0, (size.height - size.width / ratio) / 2) : 0.0;
}

std::vector<Engine> makeFilmEngines()
{
    const catalogue::EngineMaker engine {"Film"};
    return {
        engine("grain", "Film Grain", {P("amt", "Amount", 0, 1, 0.3), P("size", "Grain size", 0.5, 4, 1.4)},
            grain),
        engine("scratch", "Scratches & Dust", {P("amt", "Amount", 0, 1, 0.5)}, scratch),
        engine("letterbox", "Letterbox", {P("ratio", "Aspect", 1.78, 2.76, 2.39)}, letterbox),
        engine("gate", "Gate Weave", {P("amt", "Amount", 0, 6, 1.5)}, gate),
        engine(
            "halation", "Halation", {P("i", "Intensity", 0, 2, 0.6), P("r", "Spread", 4, 60, 18)}, halation),
    };
}

} // namespace tx
