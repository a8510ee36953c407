// Generators: pictures computed from position alone, evaluated at pixel centres. Gradients and
// random noise are infinite; a rounded rectangle has the given extent.
#include "platform/image/cpu_pick.h"
#include "platform/image/filter_registry.h"
#include "platform/image/image_node.h"
#include "platform/image/random_noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// n pixels of the random picture from working-space pixel (x, y) on. Integer hashes of whole
// lanes: built for AVX2 too, where they go eight pixels at a time.
[[gnu::always_inline]] inline void randomRow(float* o, int n, int x, int y)
{
    const std::uint32_t hy = hash32(std::uint32_t(y) * 0x9e3779b9U + 0x632be5abU);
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

// Four independent uniform values in 0…1 per pixel, a fixed function of the pixel's position.
Image randomGenerator(const FilterParams&)
{
    return Image(std::make_shared<PointNode>(ImageRect::infinite(), std::vector<NodePtr> {},
        [](const float* const*, float* o, int n, int x, int y) { pickedWide<randomRow>(o, n, x, y); }));
}
} // namespace

Image greyRandomImage(float k)
{
    return Image(std::make_shared<PointNode>(ImageRect::infinite(), std::vector<NodePtr> {},
        [k](const float* const*, float* o, int n, int x, int y) {
            pickedWide<greyRandomRow>(o, n, x, y, k);
        }));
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
