// The layer blend modes. Each follows the published separable or non-separable blend function
// B(Cb, Cs) of the PDF and W3C compositing model on unpremultiplied colours, composited
// source-over so that the layer's alpha weighs it exactly once:
//   co = cs·(1 − αb) + cb·(1 − αs) + αs·αb·B(Cb, Cs),  αo = αs + αb − αs·αb
// (cs, cb premultiplied; Cs, Cb unpremultiplied). A half-transparent layer thus shows
// α·B + (1 − α)·below over an opaque picture, and where the layer is transparent the picture
// beneath shows unchanged; callers must not weigh the result by the layer's alpha again.
#include "platform/image/backdrop_node.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/filter_registry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace tx {

namespace {
struct Rgb {
    float r, g, b;
};

// Separable blend functions of one channel: b is the backdrop, s the source (the layer).
float multiply(float b, float s)
{
    return b * s;
}
float screen(float b, float s)
{
    return b + s - b * s;
}
float hardLight(float b, float s)
{
    return s <= 0.5f ? multiply(b, 2 * s) : screen(b, 2 * s - 1);
}
float overlay(float b, float s)
{
    return hardLight(s, b);
}
float softLight(float b, float s)
{
    if (s <= 0.5f)
        return b - (1 - 2 * s) * b * (1 - b);
    const float d = b <= 0.25f ? ((16 * b - 12) * b + 4) * b : std::sqrt(std::max(b, 0.0f));
    return b + (2 * s - 1) * (d - b);
}
float colorDodge(float b, float s)
{
    if (b <= 0)
        return 0;
    if (s >= 1)
        return 1;
    return std::min(1.0f, b / (1 - s));
}
float colorBurn(float b, float s)
{
    if (b >= 1)
        return 1;
    if (s <= 0)
        return 0;
    return 1 - std::min(1.0f, (1 - b) / s);
}
float darken(float b, float s)
{
    return std::min(b, s);
}
float lighten(float b, float s)
{
    return std::max(b, s);
}
float difference(float b, float s)
{
    return std::abs(b - s);
}
float exclusion(float b, float s)
{
    return b + s - 2 * b * s;
}
float subtract(float b, float s)
{
    return std::max(b - s, 0.0f);
}
float divide(float b, float s)
{
    if (s <= 0)
        return b > 0 ? 1.0f : 0.0f;
    return std::min(b / s, 1.0f);
}
float linearDodge(float b, float s)
{
    return std::min(b + s, 1.0f);
}
float linearBurn(float b, float s)
{
    return std::max(b + s - 1, 0.0f);
}
float vividLight(float b, float s)
{
    return s <= 0.5f ? colorBurn(b, 2 * s) : colorDodge(b, 2 * s - 1);
}
float pinLight(float b, float s)
{
    return s <= 0.5f ? std::min(b, 2 * s) : std::max(b, 2 * s - 1);
}

// Non-separable helpers of the W3C model (luminosity weights 0.3, 0.59, 0.11).
float lum(Rgb c)
{
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}
Rgb clipColor(Rgb c)
{
    const float l = lum(c);
    const float n = std::min({c.r, c.g, c.b}), x = std::max({c.r, c.g, c.b});
    if (n < 0 && l - n > 0) {
        const float k = l / (l - n);
        c = {l + (c.r - l) * k, l + (c.g - l) * k, l + (c.b - l) * k};
    }
    if (x > 1 && x - l > 0) {
        const float k = (1 - l) / (x - l);
        c = {l + (c.r - l) * k, l + (c.g - l) * k, l + (c.b - l) * k};
    }
    return c;
}
Rgb setLum(Rgb c, float l)
{
    const float d = l - lum(c);
    return clipColor({c.r + d, c.g + d, c.b + d});
}
float sat(Rgb c)
{
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}
Rgb setSat(Rgb c, float s)
{
    float* ch[3] = {&c.r, &c.g, &c.b};
    std::sort(ch, ch + 3, [](const float* a, const float* b) { return *a < *b; });
    float &mn = *ch[0], &mid = *ch[1], &mx = *ch[2];
    if (mx > mn) {
        mid = (mid - mn) * s / (mx - mn);
        mx = s;
    } else {
        mid = mx = 0;
    }
    mn = 0;
    return c;
}
Rgb hue(Rgb b, Rgb s)
{
    return setLum(setSat(s, sat(b)), lum(b));
}
Rgb saturation(Rgb b, Rgb s)
{
    return setLum(setSat(b, sat(s)), lum(b));
}
Rgb color(Rgb b, Rgb s)
{
    return setLum(s, lum(b));
}
Rgb luminosity(Rgb b, Rgb s)
{
    return setLum(b, lum(s));
}

using Separable = float (*)(float, float);
using NonSeparable = Rgb (*)(Rgb, Rgb);

// Whether any of the n values differs from v (a NaN does), eight at a time.
[[gnu::always_inline]] inline bool anyOtherThan(const float* p, int n, float v)
{
    using Floats8 = float __attribute__((vector_size(32)));
    using Mask8 = int __attribute__((vector_size(32)));
    const Floats8 vv = {v, v, v, v, v, v, v, v};
    Mask8 other = {};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Floats8 x;
        std::memcpy(&x, p + i, sizeof x);
        other |= x != vv;
    }
    bool any = false;
    for (int k = 0; k < 8; ++k)
        any |= other[k] != 0;
    for (; i < n; ++i)
        any |= p[i] != v;
    return any;
}

// Whether the alpha of any of the n pixels from p differs from 1 (a NaN does), two pixels a step.
[[gnu::always_inline]] inline bool alphaOtherThanOne(const float* p, int n)
{
    using Floats8 = float __attribute__((vector_size(32)));
    using Mask8 = int __attribute__((vector_size(32)));
    const Floats8 one = {1, 1, 1, 1, 1, 1, 1, 1};
    const Mask8 alpha = {0, 0, 0, -1, 0, 0, 0, -1};
    Mask8 other = {};
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        Floats8 x;
        std::memcpy(&x, p + std::ptrdiff_t(i) * 4, sizeof x);
        other |= (x != one) & alpha;
    }
    bool any = false;
    for (int k = 0; k < 8; ++k)
        any |= other[k] != 0;
    for (; i < n; ++i)
        any |= p[std::ptrdiff_t(i) * 4 + 3] != 1.0f;
    return any;
}

// Of the m pixels from s and d, those before the first eight that are neither opaque on both sides
// nor transparent throughout the layer, blended onto d in place; returns how many. Eight pixels a
// step in one pass: opaque ones blended channel by channel as they lie, with the steps of the
// general pass of blendRun for both alphas 1 (and so its values); transparent ones left as they
// are, as a transparent layer leaves the picture.
template <class Blend> [[gnu::always_inline]] inline int opaqueOrClearSteps(const float* s, float* d, int m)
{
    using Floats8 = float __attribute__((vector_size(32)));
    using Mask8 = int __attribute__((vector_size(32)));
    using Wide4 = long long __attribute__((vector_size(32)));
    constexpr int kStep = 8;
    const Floats8 one = {1, 1, 1, 1, 1, 1, 1, 1}, zero = {};
    const Mask8 alpha = {0, 0, 0, -1, 0, 0, 0, -1};
    int j = 0;
    for (; j + kStep <= m; j += kStep) {
        const float* sj = s + std::ptrdiff_t(j) * 4;
        float* dj = d + std::ptrdiff_t(j) * 4;
        Mask8 translucent = {}, lit = {};
        for (int k = 0; k < kStep * 4; k += 8) {
            Floats8 sv, dv;
            std::memcpy(&sv, sj + k, sizeof sv);
            std::memcpy(&dv, dj + k, sizeof dv);
            translucent |= ((sv != one) | (dv != one)) & alpha;
            lit |= sv != zero;
        }
        // Whether any lane of the masks is set, a quarter of the lanes at a time.
        Wide4 t, l;
        std::memcpy(&t, &translucent, sizeof t);
        std::memcpy(&l, &lit, sizeof l);
        if (((t[0] | t[1]) | (t[2] | t[3])) == 0) {
            for (int i = 0; i < kStep * 4; ++i) {
                const float sv = sj[i], dv = dj[i];
                const float r = Blend::channel(dv, sv);
                dj[i] = i % 4 == 3 ? 1.0f : sv * 0.0f + dv * 0.0f + r;
            }
        } else if (((l[0] | l[1]) | (l[2] | l[3])) != 0) {
            break;
        }
    }
    return j;
}

// One run of n layer pixels s blended onto n pixels d in place. Pixels go through in blocks split
// into channel planes, so that the blend runs on whole vectors; a block of transparent layer
// pixels is skipped (it leaves d as it is), and where a side is opaque throughout a block its
// colours are used as they are (dividing by an alpha of 1 would change nothing). Built a second
// time for AVX2 (see picked).
template <class Blend>
[[gnu::always_inline]] inline void blendRun(const Blend& blend, const float* s, float* d, int n)
{
    constexpr int kBlock = 64;
    alignas(64) float sp[4][kBlock];
    alignas(64) float dp[4][kBlock];
    for (int x0 = 0; x0 < n; x0 += kBlock) {
        int m = std::min(kBlock, n - x0);
        const float* si = s + std::ptrdiff_t(x0) * 4;
        float* di = d + std::ptrdiff_t(x0) * 4;
        if constexpr (Blend::kSeparable) {
            // Most blocks of a full-frame light over a decoded frame end here; the pixels from the
            // first eight that are neither opaque nor transparent go through the steps below.
            const int done = opaqueOrClearSteps<Blend>(si, di, m);
            if (done == m)
                continue;
            m -= done;
            si += std::ptrdiff_t(done) * 4;
            di += std::ptrdiff_t(done) * 4;
        }
        if (!anyOtherThan(si, m * 4, 0.0f))
            continue;
        if constexpr (Blend::kSeparable) {
            // Both sides opaque throughout the block (a full-frame light over a decoded frame):
            // each channel on its own, the pixels left interleaved, the steps of the general pass
            // below with both alphas 1.
            if (!alphaOtherThanOne(si, m) && !alphaOtherThanOne(di, m)) {
                for (int i = 0; i < m * 4; ++i) {
                    const float sv = si[i], dv = di[i];
                    const float r = Blend::channel(dv, sv);
                    di[i] = i % 4 == 3 ? 1.0f : sv * 0.0f + dv * 0.0f + r;
                }
                continue;
            }
        }
        for (int j = 0; j < m; ++j)
            for (int c = 0; c < 4; ++c) {
                sp[c][j] = si[j * 4 + c];
                dp[c][j] = di[j * 4 + c];
            }
        const bool layerOpaque = !anyOtherThan(sp[3], m, 1.0f);
        const bool belowOpaque = !anyOtherThan(dp[3], m, 1.0f);
        const auto pass = [&](auto layerWhole, auto belowWhole) __attribute__((always_inline))
        {
            for (int j = 0; j < m; ++j) {
                const float as = decltype(layerWhole)::value ? 1.0f : sp[3][j];
                const float ab = decltype(belowWhole)::value ? 1.0f : dp[3][j];
                const float ks = decltype(layerWhole)::value ? 1.0f : (as > 0 ? 1.0f / as : 0.0f);
                const float kb = decltype(belowWhole)::value ? 1.0f : (ab > 0 ? 1.0f / ab : 0.0f);
                const Rgb cs {sp[0][j] * ks, sp[1][j] * ks, sp[2][j] * ks};
                const Rgb cb {dp[0][j] * kb, dp[1][j] * kb, dp[2][j] * kb};
                const Rgb r = blend(cb, cs);
                const float both = as * ab;
                const float o0 = sp[0][j] * (1 - ab) + dp[0][j] * (1 - as) + both * r.r;
                const float o1 = sp[1][j] * (1 - ab) + dp[1][j] * (1 - as) + both * r.g;
                const float o2 = sp[2][j] * (1 - ab) + dp[2][j] * (1 - as) + both * r.b;
                dp[0][j] = o0;
                dp[1][j] = o1;
                dp[2][j] = o2;
                dp[3][j] = as + ab - both;
            }
        };
        if (layerOpaque && belowOpaque)
            pass(std::true_type {}, std::true_type {});
        else if (belowOpaque)
            pass(std::false_type {}, std::true_type {});
        else if (layerOpaque)
            pass(std::true_type {}, std::false_type {});
        else
            pass(std::false_type {}, std::false_type {});
        for (int j = 0; j < m; ++j)
            for (int c = 0; c < 4; ++c)
                di[j * 4 + c] = dp[c][j];
    }
}

#if defined(__x86_64__)
// The AVX2 build, without fused multiply-adds: every step rounds as in the plain build, so a
// blend gives the same values on every processor.
template <class Blend>
[[gnu::target("arch=x86-64-v3,no-fma")]] void blendRunV3(const Blend& blend, const float* s, float* d, int n)
{
    blendRun(blend, s, d, n);
}
#endif

// The layer over the picture beneath it: the picture is computed straight into the output and the
// layer drawn only over its own bounds.
template <class Blend> Image blendImages(const FilterParams& p, Blend blend)
{
    const Image s = p.image("inputImage"), d = p.image("inputBackgroundImage");
    if (s.isNull() || d.isNull())
        return {};
    return Image(std::make_shared<BackdropNode>(s, d, [blend](const float* layer, float* below, int n) {
#if defined(__x86_64__)
        if (hasX86_64V3())
            return blendRunV3(blend, layer, below, n);
#endif
        blendRun(blend, layer, below, n);
    }));
}

// A separable blend: the same function of each channel, which blendRun may also apply to the
// channels of interleaved pixels.
template <Separable F> struct SeparableBlend {
    static constexpr bool kSeparable = true;
    static float channel(float b, float s) { return F(b, s); }
    Rgb operator()(Rgb b, Rgb s) const { return {F(b.r, s.r), F(b.g, s.g), F(b.b, s.b)}; }
};

template <NonSeparable F> struct NonSeparableBlend {
    static constexpr bool kSeparable = false;
    Rgb operator()(Rgb b, Rgb s) const { return F(b, s); }
};

template <Separable F> Image separable(const FilterParams& p)
{
    return blendImages(p, SeparableBlend<F> {});
}

template <NonSeparable F> Image nonSeparable(const FilterParams& p)
{
    return blendImages(p, NonSeparableBlend<F> {});
}
} // namespace

void addBlendModeFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CIMultiplyBlendMode", separable<multiply>});
    t.push_back({"CIScreenBlendMode", separable<screen>});
    t.push_back({"CIOverlayBlendMode", separable<overlay>});
    t.push_back({"CISoftLightBlendMode", separable<softLight>});
    t.push_back({"CIHardLightBlendMode", separable<hardLight>});
    t.push_back({"CIColorDodgeBlendMode", separable<colorDodge>});
    t.push_back({"CIColorBurnBlendMode", separable<colorBurn>});
    t.push_back({"CIDarkenBlendMode", separable<darken>});
    t.push_back({"CILightenBlendMode", separable<lighten>});
    t.push_back({"CIDifferenceBlendMode", separable<difference>});
    t.push_back({"CIExclusionBlendMode", separable<exclusion>});
    t.push_back({"CISubtractBlendMode", separable<subtract>});
    t.push_back({"CIDivideBlendMode", separable<divide>});
    t.push_back({"CILinearDodgeBlendMode", separable<linearDodge>});
    t.push_back({"CILinearBurnBlendMode", separable<linearBurn>});
    t.push_back({"CIVividLightBlendMode", separable<vividLight>});
    t.push_back({"CIPinLightBlendMode", separable<pinLight>});
    t.push_back({"CIHueBlendMode", nonSeparable<hue>});
    t.push_back({"CISaturationBlendMode", nonSeparable<saturation>});
    t.push_back({"CIColorBlendMode", nonSeparable<color>});
    t.push_back({"CILuminosityBlendMode", nonSeparable<luminosity>});
}

} // namespace tx
