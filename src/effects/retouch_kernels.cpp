#include "effects/retouch_kernels.h"

#include "platform/image/kernel_sampler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

namespace tx {

namespace {

std::atomic<bool> absent {false};

template <class T> const T* present(const T& k)
{
    return absent.load(std::memory_order_relaxed) ? nullptr : &k;
}

struct C3 {
    float r = 0, g = 0, b = 0;
};
C3 operator+(C3 a, C3 b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
C3 operator-(C3 a, C3 b)
{
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
C3 operator*(C3 a, float k)
{
    return {a.r * k, a.g * k, a.b * k};
}
C3 operator*(C3 a, C3 b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
float luma(C3 c)
{
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}
float smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
C3 mix(C3 a, C3 b, float t)
{
    return a + (b - a) * t;
}
C3 clamp01(C3 c)
{
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f)};
}
C3 colour(const Pixel& p)
{
    return p.a > 0 ? C3 {p.r / p.a, p.g / p.a, p.b / p.a} : C3 {p.r, p.g, p.b};
}
Pixel premultiplied(C3 c, float a)
{
    return {c.r * a, c.g * a, c.b * a, a};
}
float arg(std::span<const ImageVector> a, std::size_t i, std::size_t c = 0)
{
    return i < a.size() ? float(a[i].at(c)) : 0.0f;
}

// e^x for x ≤ 0 to about four significant digits: the range weights of the smoothing need no more,
// and std::exp 49 times a pixel would dominate a face's cost.
inline float fastExpNeg(float x)
{
    x = std::max(x, -80.0f) * 1.44269504f; // to base 2
    const float fi = std::floor(x), f = x - fi;
    const float p = 1.0f + f * (0.6951786f + f * (0.2261793f + f * 0.0780236f));
    const auto bits = std::bit_cast<std::uint32_t>(p) + (std::uint32_t(std::int32_t(fi)) << 23);
    return std::bit_cast<float>(bits);
}

Pixel bilateralAt(const KernelSampler& s, ImagePoint pos, float r, float sigR)
{
    const Pixel p0 = s.sample(pos.x, pos.y);
    const C3 c0 = colour(p0);
    const float step = r / 3, k = 1 / (2 * std::max(sigR * sigR, 1e-8f));
    static const std::array<float, 49> spatial = [] {
        std::array<float, 49> w {};
        for (int j = -3; j <= 3; ++j)
            for (int i = -3; i <= 3; ++i)
                w[std::size_t((j + 3) * 7 + i + 3)] = std::exp(-float(i * i + j * j) / 8);
        return w;
    }();
    C3 sum;
    float weight = 0;
    for (int j = -3; j <= 3; ++j)
        for (int i = -3; i <= 3; ++i) {
            const C3 c = colour(s.sample(pos.x + i * step, pos.y + j * step));
            const C3 d = c - c0;
            const float w
                = spatial[std::size_t((j + 3) * 7 + i + 3)] * fastExpNeg(-(d.r * d.r + d.g * d.g + d.b * d.b) * k);
            sum = sum + c * w;
            weight += w;
        }
    return premultiplied(weight > 0 ? sum * (1 / weight) : c0, p0.a);
}

const GeneralKernel kBilateral = GeneralKernel::inlined(
    [](std::span<const KernelSampler> in, ImagePoint pos, std::span<const ImageVector> a) {
        return bilateralAt(in[0], pos, arg(a, 0), arg(a, 1));
    });

const ColorKernel kSkinBlend([](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
    const C3 o = colour(in[0]), sm = colour(in[1]), fine = colour(in[2]);
    const float busy = in[3].r, m = in[4].r, amt = arg(a, 0), tex = arg(a, 1);
    const float cb = -0.1687f * o.r - 0.3313f * o.g + 0.5f * o.b + 0.5f;
    const float cr = 0.5f * o.r - 0.4187f * o.g - 0.0813f * o.b + 0.5f;
    const float skin = smoothstep(0.22f, 0.27f, cb) * (1 - smoothstep(0.52f, 0.56f, cb))
        * smoothstep(0.505f, 0.525f, cr) * (1 - smoothstep(0.70f, 0.74f, cr)) * smoothstep(0.03f, 0.10f, luma(o));
    const float hair = smoothstep(0.011f, 0.026f, busy);
    const float w = std::clamp(m * (0.12f + 0.88f * skin) * (1 - 0.9f * hair) * amt, 0.0f, 1.0f);
    const C3 res = sm + (o - fine) * tex;
    return premultiplied(mix(o, clamp01(res), w), in[0].a);
});

const ColorKernel kBlemish([](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
    const C3 o = colour(in[0]), around = colour(in[1]);
    const float busy = in[2].r, m = in[3].r, amt = arg(a, 0);
    const float red = (o.r - o.g) - (around.r - around.g);
    const float spot = smoothstep(0.012f, 0.055f, luma(around) - luma(o)) + 0.6f * smoothstep(0.03f, 0.09f, red);
    const float w = std::clamp(spot * m * amt * (1 - smoothstep(0.011f, 0.024f, busy)), 0.0f, 1.0f);
    return premultiplied(mix(o, around, w), in[0].a);
});

const ColorKernel kTeeth([](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
    const C3 c = colour(in[0]);
    const float m = in[1].r, amt = arg(a, 0);
    const float l = luma(c), mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float sat = (mx - mn) / std::max(mx, 0.001f);
    const float redness = c.r - 0.5f * (c.g + c.b);
    const float w = m * smoothstep(0.22f, 0.42f, l) * (1 - smoothstep(0.42f, 0.62f, sat))
        * (1 - smoothstep(0.12f, 0.22f, redness)) * amt;
    const C3 white = mix(c, C3 {l, l, l}, 0.8f) * C3 {0.99f, 1.0f, 1.03f} + C3 {0.07f, 0.07f, 0.07f};
    return premultiplied(mix(c, clamp01(white), std::clamp(w, 0.0f, 1.0f)), in[0].a);
});

const ColorKernel kTint([](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
    const C3 o = colour(in[0]);
    const float m = in[1].r;
    const C3 col {arg(a, 0, 0), arg(a, 0, 1), arg(a, 0, 2)};
    const float amt = arg(a, 1);
    const float l = luma(o), lc = luma(col);
    const C3 t = clamp01(C3 {l, l, l} + (col - C3 {lc, lc, lc}) * (0.35f + 0.65f * l));
    return premultiplied(mix(o, t, std::clamp(m * amt, 0.0f, 1.0f)), in[0].a);
});

const WarpKernel kSlim([](ImagePoint p, std::span<const ImageVector> a) {
    const double cx = a[0].x(), cy = a[0].y(), axx = a[1].x(), axy = a[1].y(), ayx = a[2].x(), ayy = a[2].y();
    const double W = a[3].x(), H = a[4].x(), k = a[5].x();
    const double dx = p.x - cx, dy = p.y - cy;
    const double x = dx * axx + dy * axy, y = dx * ayx + dy * ayy;
    const double yn = y / H;
    const auto ss = [](double e0, double e1, double v) {
        const double t = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
        return t * t * (3 - 2 * t);
    };
    const double wy = ss(-0.45, 0.05, yn) * (1 - ss(0.55, 0.95, yn));
    const double q = x / (0.95 * W);
    const double g = std::abs(q) < 1 ? (1 - q * q) * (1 - q * q) : 0;
    const double nx = x * (1 + k * g * wy);
    return ImagePoint {cx + axx * nx + ayx * y, cy + axy * nx + ayy * y};
});

const GeneralKernel kMirrorFill = GeneralKernel::inlined(
    [](std::span<const KernelSampler> in, ImagePoint pos, std::span<const ImageVector> a) {
        const ImagePoint p = KA::mirrorPoint(pos, a[0].x(), a[0].y(), a[0].z(), a[0].w());
        return in[0].sample(p.x, p.y);
    });

} // namespace

ImagePoint KA::mirrorPoint(ImagePoint pos, double rx, double ry, double rw, double rh)
{
    const auto axis = [](double v, double origin, double size) {
        double q = (v - origin) / size;
        q = 1 - std::abs(q - 2 * std::floor(q / 2) - 1);
        return origin + std::clamp(q * size, 0.5, std::max(0.5, size - 0.5));
    };
    return {axis(pos.x, rx, rw), axis(pos.y, ry, rh)};
}

const GeneralKernel* KA::bilateral()
{
    return present(kBilateral);
}
const ColorKernel* KA::skinBlend()
{
    return present(kSkinBlend);
}
const ColorKernel* KA::blemish()
{
    return present(kBlemish);
}
const ColorKernel* KA::teeth()
{
    return present(kTeeth);
}
const ColorKernel* KA::tint()
{
    return present(kTint);
}
const WarpKernel* KA::slim()
{
    return present(kSlim);
}
const GeneralKernel* KA::mirrorFill()
{
    return present(kMirrorFill);
}

void KA::setAbsentForTesting(bool a)
{
    absent.store(a, std::memory_order_relaxed);
}

} // namespace tx
