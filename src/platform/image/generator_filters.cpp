// Generators: pictures computed from position alone, evaluated at pixel centres. Gradients and
// random noise are infinite; a rounded rectangle has the given extent.
#include "platform/image/cpu_pick.h"
#include "platform/image/filter_registry.h"
#include "platform/image/image_node.h"
#include "platform/image/random_noise.h"
#include "platform/image/rgba_transpose.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

namespace {
struct Premul {
    float r, g, b, a;
};
Premul premul(const ImageColor& c)
{
    return {float(c.r * c.a), float(c.g * c.a), float(c.b * c.a), float(c.a)};
}

template <class F> Image generate(const ImageRect& extent, F f)
{
    return Image(std::make_shared<PointNode>(
        extent, std::vector<NodePtr> {}, [f](const float* const*, float* o, int n, int x, int y) {
            const float py = float(y) + 0.5f;
            for (int i = 0; i < n; ++i, o += 4)
                f(float(x + i) + 0.5f, py, o);
        }));
}

inline void mixPremul(const Premul& a, const Premul& b, float t, float* o)
{
    o[0] = a.r + (b.r - a.r) * t;
    o[1] = a.g + (b.g - a.g) * t;
    o[2] = a.b + (b.b - a.b) * t;
    o[3] = a.a + (b.a - a.a) * t;
}

Image constantColor(const FilterParams& p)
{
    return Image::color(p.color("inputColor"));
}

// Colour 0 out to radius 0, colour 1 from radius 1, a linear ramp between.
Image radialGradient(const FilterParams& p)
{
    const ImageVector c = p.vector("inputCenter");
    const float cx = float(c.x()), cy = float(c.y());
    const float r0 = float(p.number("inputRadius0")), r1 = float(p.number("inputRadius1"));
    const Premul c0 = premul(p.color("inputColor0"));
    const Premul c1 = premul(p.color("inputColor1"));
    const float span = r1 - r0;
    return generate(ImageRect::infinite(), [=](float x, float y, float* o) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        const float t = span != 0 ? std::clamp((d - r0) / span, 0.0f, 1.0f) : (d <= r0 ? 0.0f : 1.0f);
        mixPremul(c0, c1, t, o);
    });
}

// Colour 0 at point 0, colour 1 at point 1, constant beyond them along the line between.
template <bool Smooth> Image linearGradient(const FilterParams& p)
{
    const ImageVector a = p.vector("inputPoint0"), b = p.vector("inputPoint1");
    const float x0 = float(a.x()), y0 = float(a.y());
    const float dx = float(b.x() - a.x()), dy = float(b.y() - a.y());
    const float len2 = dx * dx + dy * dy;
    const Premul c0 = premul(p.color("inputColor0"));
    const Premul c1 = premul(p.color("inputColor1"));
    return generate(ImageRect::infinite(), [=](float x, float y, float* o) {
        float t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
        if (Smooth)
            t = t * t * (3 - 2 * t);
        mixPremul(c0, c1, t, o);
    });
}

// Coverage of each pixel centre from its signed distance to the rounded outline (one-pixel
// anti-aliased edge); the radius is limited to half the shorter side.
Image roundedRectangle(const FilterParams& p)
{
    const ImageVector e = p.vector("inputExtent");
    const ImageRect r {e.x(), e.y(), e.z(), e.w()};
    if (r.isEmpty())
        return Image::empty();
    const float rad = float(std::clamp(p.number("inputRadius"), 0.0, std::min(r.width, r.height) / 2));
    const Premul c = premul(p.color("inputColor"));
    const float mx = float(r.midX()), my = float(r.midY());
    const float hx = float(r.width / 2) - rad, hy = float(r.height / 2) - rad;
    return generate(r, [=](float x, float y, float* o) {
        const float qx = std::abs(x - mx) - hx, qy = std::abs(y - my) - hy;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        const float sd = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - rad;
        const float k = std::clamp(0.5f - sd, 0.0f, 1.0f);
        o[0] = c.r * k;
        o[1] = c.g * k;
        o[2] = c.b * k;
        o[3] = c.a * k;
    });
}

// A well-mixing 32-bit integer hash (bias-reduced xorshift-multiply).
[[gnu::always_inline]] inline std::uint32_t hash32(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// The hash of working-space row y, which each pixel's hash mixes with its column.
[[gnu::always_inline]] inline std::uint32_t rowHash(int y)
{
    return hash32(std::uint32_t(y) * 0x9e3779b9U + 0x632be5abU);
}

// n pixels of the random picture from working-space pixel (x, y) on. Integer hashes of whole
// lanes: built for AVX2 too, where they go eight pixels at a time.
[[gnu::always_inline]] inline void randomRow(float* o, int n, int x, int y)
{
    const std::uint32_t hy = rowHash(y);
    for (int i = 0; i < n; ++i) {
        const std::uint32_t h = hash32(std::uint32_t(x + i) ^ hy);
        for (int c = 0; c < 4; ++c)
            o[4 * i + c]
                = float((hash32(h + std::uint32_t(c) * 0x85ebca6bU) >> 8) + 0.5f) * (1.0f / 16777216.0f);
    }
}

// The random row greyed and scaled by k, a block at a time so that it stays in registers.
[[gnu::always_inline]] inline void greyRandomRow(float* o, int n, int x, int y, float k)
{
    constexpr int kBlock = 64;
    alignas(64) float v[kBlock * 4];
    for (int i0 = 0; i0 < n; i0 += kBlock) {
        const int m = std::min(kBlock, n - i0);
        randomRow(v, m, x + i0, y);
        float* d = o + std::ptrdiff_t(i0) * 4;
        for (int i = 0; i < m; ++i) {
            const float l = k * (0.2126f * v[4 * i] + 0.7152f * v[4 * i + 1] + 0.0722f * v[4 * i + 2]);
            d[4 * i] = l;
            d[4 * i + 1] = l;
            d[4 * i + 2] = l;
            d[4 * i + 3] = k * v[4 * i + 3];
        }
    }
}

#if defined(__x86_64__)
// The same hashes eight pixels to a register. The compiler keeps the interleaved four-channel
// stores of the bodies above scalar, so on AVX2 the channels are made as planes and interleaved by
// the shared transpose; the values are bit for bit those of randomRow.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256i hash32V3(__m256i x)
{
    x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 16));
    x = _mm256_mullo_epi32(x, _mm256_set1_epi32(0x7feb352d));
    x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 15));
    x = _mm256_mullo_epi32(x, _mm256_set1_epi32(int(0x846ca68bU)));
    return _mm256_xor_si256(x, _mm256_srli_epi32(x, 16));
}

// Channel c of eight pixels whose pixel hashes are h, as randomRow makes it.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256 channelV3(__m256i h, std::uint32_t c)
{
    const __m256i v = hash32V3(_mm256_add_epi32(h, _mm256_set1_epi32(int(c * 0x85ebca6bU))));
    // Below 2^24 after the shift, so the signed conversion is exact.
    const __m256 f = _mm256_cvtepi32_ps(_mm256_srli_epi32(v, 8));
    return _mm256_mul_ps(_mm256_add_ps(f, _mm256_set1_ps(0.5f)), _mm256_set1_ps(1.0f / 16777216.0f));
}

// The pixel hashes of pixels x … x + 7 of a row whose hash is hy.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256i pixelHashV3(int x, std::uint32_t hy)
{
    const __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    return hash32V3(_mm256_xor_si256(xs, _mm256_set1_epi32(int(hy))));
}

[[gnu::target("arch=x86-64-v3")]] void randomRowV3(float* o, int n, int x, int y)
{
    const std::uint32_t hy = rowHash(y);
    int i = 0;
    for (; i + 8 <= n; i += 8, o += 32) {
        const __m256i h = pixelHashV3(x + i, hy);
        storePlanes8V3({channelV3(h, 0), channelV3(h, 1), channelV3(h, 2), channelV3(h, 3)}, o);
    }
    if (i < n)
        randomRow(o, n - i, x + i, y);
}

[[gnu::target("arch=x86-64-v3")]] void greyRandomRowV3(float* o, int n, int x, int y, float k)
{
    const std::uint32_t hy = rowHash(y);
    const __m256 kk = _mm256_set1_ps(k);
    int i = 0;
    for (; i + 8 <= n; i += 8, o += 32) {
        const __m256i h = pixelHashV3(x + i, hy);
        __m256 l = _mm256_mul_ps(_mm256_set1_ps(0.2126f), channelV3(h, 0));
        l = _mm256_fmadd_ps(_mm256_set1_ps(0.7152f), channelV3(h, 1), l);
        l = _mm256_mul_ps(kk, _mm256_fmadd_ps(_mm256_set1_ps(0.0722f), channelV3(h, 2), l));
        const __m256 a = _mm256_mul_ps(kk, channelV3(h, 3));
        storePlanes8V3({l, l, l, a}, o);
    }
    if (i < n)
        greyRandomRow(o, n - i, x + i, y, k);
}
#endif

// The AVX2 rows wherever the processor has AVX2 (AVX-512 processors included: the interleaving is
// written for eight lanes), the plain bodies otherwise.
void randomRowPicked(float* o, int n, int x, int y)
{
#if defined(__x86_64__)
    if (hasX86_64V3())
        return randomRowV3(o, n, x, y);
#endif
    randomRow(o, n, x, y);
}

void greyRandomRowPicked(float* o, int n, int x, int y, float k)
{
#if defined(__x86_64__)
    if (hasX86_64V3())
        return greyRandomRowV3(o, n, x, y, k);
#endif
    greyRandomRow(o, n, x, y, k);
}

// Four independent uniform values in 0…1 per pixel, a fixed function of the pixel's position.
Image randomGenerator(const FilterParams&)
{
    return Image(std::make_shared<PointNode>(ImageRect::infinite(), std::vector<NodePtr> {},
        [](const float* const*, float* o, int n, int x, int y) { randomRowPicked(o, n, x, y); }));
}
} // namespace

Image greyRandomImage(float k)
{
    return Image(std::make_shared<PointNode>(ImageRect::infinite(), std::vector<NodePtr> {},
        [k](const float* const*, float* o, int n, int x, int y) { greyRandomRowPicked(o, n, x, y, k); }));
}

void addGeneratorFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CIConstantColorGenerator", constantColor});
    t.push_back({"CIRadialGradient", radialGradient});
    t.push_back({"CILinearGradient", linearGradient<false>});
    t.push_back({"CISmoothLinearGradient", linearGradient<true>});
    t.push_back({"CIRoundedRectangleGenerator", roundedRectangle});
    t.push_back({"CIRandomGenerator", randomGenerator});
}

} // namespace tx
