#include "effects/retouch_kernels.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/kernel_sampler.h"
#include "platform/image/region_kernel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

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
    if (!(p.a > 0))
        return {p.r, p.g, p.b};
    const float inv = 1 / p.a;
    return {p.r * inv, p.g * inv, p.b * inv};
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

// The 49 taps of the smoothing for one radius: whole-pixel offsets, the fractions that bilinear
// sampling weighs the next pixel by (the same for every output pixel), and the spatial weights (also
// as exponents, which the row path adds to the range weight's).
struct Tap {
    int dx, dy;
    float fx, fy, spatial, logSpatial;
    int row; // 0 … 6, bottom to top
};
std::array<Tap, 49> tapsFor(float r)
{
    std::array<Tap, 49> taps {};
    const float step = r / 3;
    for (int j = -3; j <= 3; ++j)
        for (int i = -3; i <= 3; ++i) {
            const float ox = i * step, oy = j * step;
            const float ix = std::floor(ox), iy = std::floor(oy);
            taps[std::size_t((j + 3) * 7 + i + 3)] = {int(ix), int(iy), ox - ix, oy - iy,
                std::exp(-float(i * i + j * j) / 8), -float(i * i + j * j) / 8, j + 3};
        }
    return taps;
}

// Pixel (x, y) of the region unpremultiplied as the row path reads it: transparent outside.
C3 unpremultipliedAt(const KernelSampler& s, int x, int y)
{
    const float* p = s.pixel(x, y);
    if (!p)
        return {};
    const float inv = 1 / std::max(p[3], 1e-6f);
    return {p[0] * inv, p[1] * inv, p[2] * inv};
}

// The smoothing of pixel (x, y) one pixel at a time, for runs whose taps reach past the region: the
// same taps, colours and weights as the row path, with what lies outside the region transparent.
Pixel bilateralAt(const KernelSampler& s, int x, int y, float r, float sigR)
{
    const float* p0 = s.pixel(x, y);
    if (!p0)
        return {};
    const C3 c0 = unpremultipliedAt(s, x, y);
    const float k = 1 / (2 * std::max(sigR * sigR, 1e-8f));
    thread_local float tapsRadius = -1;
    thread_local std::array<Tap, 49> taps;
    if (r != tapsRadius) {
        taps = tapsFor(r);
        tapsRadius = r;
    }
    C3 sum;
    float weight = 0;
    for (const Tap& t : taps) {
        const int tx = x + t.dx, ty = y + t.dy;
        const C3 lo = mix(unpremultipliedAt(s, tx, ty), unpremultipliedAt(s, tx, ty + 1), t.fy);
        const C3 hi = mix(unpremultipliedAt(s, tx + 1, ty), unpremultipliedAt(s, tx + 1, ty + 1), t.fy);
        const C3 c = mix(lo, hi, t.fx);
        const C3 dc = c - c0;
        const float w = fastExpNeg(t.logSpatial - (dc.r * dc.r + dc.g * dc.g + dc.b * dc.b) * k);
        sum = sum + c * w;
        weight += w;
    }
    return premultiplied(weight > 0 ? sum * (1 / weight) : c0, p0[3]);
}

Pixel kBilateralPixel(std::span<const KernelSampler> in, ImagePoint pos, std::span<const ImageVector> a)
{
    if (in.size() > 1 && in[1].sample(pos.x, pos.y).r <= 0)
        return in[0].sample(pos.x, pos.y);
    return bilateralAt(in[0], int(std::floor(pos.x)), int(std::floor(pos.y)), arg(a, 0), arg(a, 1));
}

// The source rows the smoothing's taps read, unpremultiplied into three planes so that every tap
// reads contiguous floats. The rows of a tile are smoothed one after another with the same
// sampler, and each needs the rows of the one below it but one: a ring of the last rows read is
// kept on the thread, and a row that continues the previous call (same pixels, region, columns and
// radius, the next row up) converts only its new top row. Any other call starts the ring afresh.
// The region is the tile's rows widened by a margin fixed by the radius, so a later evaluation
// with the same region and radius covers the same rows and starts at the first of them, never
// right after the last: a ring is only continued within the evaluation that filled it.
class SourceRows {
public:
    static constexpr int kPad = 8; // zeros after each row for the lanes past a run's end

    // Rows y0 … y0 + h − 1 of columns x0 … x0 + w − 1, all inside s.region().
    void read(const KernelSampler& s, float radius, int x0, int w, int y0, int h)
    {
        const float* origin = s.pixel(s.region().x, s.region().y);
        const bool next = origin == origin_ && s.region() == region_ && radius == radius_ && x0 == x0_
            && w == w_ && h == h_ && y0 == y0_ + 1;
        if (!next) {
            origin_ = origin;
            radius_ = radius;
            region_ = s.region();
            x0_ = x0;
            w_ = w;
            h_ = h;
            stride_ = std::size_t(w) + kPad;
            px_.assign(3 * std::size_t(h) * stride_, 0.0f);
            for (int row = 0; row < h; ++row)
                convert(s, y0 + row);
        } else {
            convert(s, y0 + h - 1);
        }
        y0_ = y0;
    }
    int x0() const { return x0_; }
    // Floats in each row: the columns read and the zero padding after them.
    std::size_t stride() const { return stride_; }
    // Plane c (0 red, 1 green, 2 blue) of source row y, from column x0().
    const float* row(int c, int y) const
    {
        const int slot = ((y % h_) + h_) % h_;
        return px_.data() + (std::size_t(c) * std::size_t(h_) + std::size_t(slot)) * stride_;
    }

private:
    void convert(const KernelSampler& s, int y)
    {
        const float* src = s.pixel(x0_, y);
        float* r = const_cast<float*>(row(0, y));
        float* g = const_cast<float*>(row(1, y));
        float* b = const_cast<float*>(row(2, y));
        for (int i = 0; i < w_; ++i) {
            const float inv = 1 / std::max(src[4 * i + 3], 1e-6f);
            r[i] = src[4 * i] * inv;
            g[i] = src[4 * i + 1] * inv;
            b[i] = src[4 * i + 2] * inv;
        }
    }

    const float* origin_ = nullptr;
    PixelRect region_;
    float radius_ = 0;
    int x0_ = 0, w_ = 0, y0_ = 0, h_ = 1;
    std::size_t stride_ = 0;
    std::vector<float> px_;
};

// Eight pixels of one channel side by side: the smoothing's taps are computed for eight output
// pixels at once (two instructions each where the processor has only 128-bit vectors).
// Every function taking or giving these vectors is forced inline into its caller: a call between the
// AVX2 build of a row function and a helper built without it would pass them differently.
#pragma GCC diagnostic ignored "-Wpsabi"
using Lanes = float __attribute__((vector_size(32)));
using IntLanes = std::int32_t __attribute__((vector_size(32)));
constexpr int kLanes = 8;

[[gnu::always_inline]] inline Lanes load(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline void store(Lanes v, float* p)
{
    std::memcpy(p, &v, sizeof v);
}
[[gnu::always_inline]] inline Lanes splat(float f)
{
    return Lanes {} + f;
}
// fastExpNeg on eight values, written with conversions only.
[[gnu::always_inline]] inline Lanes expNeg(Lanes x)
{
    x = (x < -80.0f ? splat(-80.0f) : x) * 1.44269504f;
    const IntLanes t = __builtin_convertvector(x, IntLanes);
    const IntLanes fi = t + (x < __builtin_convertvector(t, Lanes)); // a true comparison is −1
    const Lanes f = x - __builtin_convertvector(fi, Lanes);
    const Lanes p = 1.0f + f * (0.6951786f + f * (0.2261793f + f * 0.0780236f));
    IntLanes bits;
    std::memcpy(&bits, &p, sizeof bits);
    bits += fi << 23;
    Lanes out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

// The seven rows of taps of one output row, each already weighed between its two source rows (the
// vertical fraction is the same along a row of taps), so that a tap interpolates across only.
class TapRows {
public:
    void blend(const SourceRows& rows, const std::array<Tap, 49>& taps, int y)
    {
        stride_ = rows.stride();
        px_.resize(7 * 3 * stride_);
        for (int j = 0; j < 7; ++j) {
            const Tap& t = taps[std::size_t(j * 7)];
            const float fy = t.fy;
            for (int c = 0; c < 3; ++c) {
                const float* lo = rows.row(c, y + t.dy);
                const float* hi = rows.row(c, y + t.dy + 1);
                float* o = px_.data() + std::size_t(j * 3 + c) * stride_;
                for (std::size_t i = 0; i < stride_; ++i)
                    o[i] = lo[i] + (hi[i] - lo[i]) * fy;
            }
        }
    }
    const float* plane(int j, int c) const { return px_.data() + std::size_t(j * 3 + c) * stride_; }

private:
    std::size_t stride_ = 0;
    std::vector<float> px_;
};

// One row of the smoothing, in runs of up to 64 pixels with the taps outermost so that the work
// along a run vectorises. A pixel whose mask (second input, when given) is 0 keeps its colour: the
// skin blend takes nothing of the smoothed picture there. A run whose taps would reach past the
// evaluated region (never within the declared region) goes through the sampler pixel by pixel.
// On x86-64 it is also built for AVX2 with FMA, taken where the processor has them.
[[gnu::always_inline]] inline void bilateralRowBody(
    std::span<const KernelSampler> in, float* o, int n, int x, int y, std::span<const ImageVector> a)
{
    const KernelSampler& s = in[0];
    const KernelSampler* mask = in.size() > 1 ? &in[1] : nullptr;
    const float r = arg(a, 0), sigR = arg(a, 1), k = 1 / (2 * std::max(sigR * sigR, 1e-8f));
    const std::array<Tap, 49> taps = tapsFor(r);
    const PixelRect& region = s.region();
    int reachX0 = 0, reachX1 = 0, reachY0 = 0, reachY1 = 0;
    for (const Tap& t : taps) {
        reachX0 = std::min(reachX0, t.dx);
        reachX1 = std::max(reachX1, t.dx + 1);
        reachY0 = std::min(reachY0, t.dy);
        reachY1 = std::max(reachY1, t.dy + 1);
    }
    // Pixels go through the taps kLanes at a time, their sums held in registers across all 49 taps
    // (each pixel's sum still adds the taps in the same order). Lanes past the run compute
    // unused values from padding.
    constexpr int kRun = 64;
    float c0r[kRun + kLanes], c0g[kRun + kLanes], c0b[kRun + kLanes];
    float sr[kRun + kLanes], sg[kRun + kLanes], sb[kRun + kLanes], sw[kRun + kLanes];
    thread_local SourceRows rows;
    thread_local TapRows vert;
    // Rows read once for the whole row when every run of it lies inside, else run by run.
    const bool rowInside = x + reachX0 >= region.x && x + n - 1 + reachX1 < region.maxX()
        && y + reachY0 >= region.y && y + reachY1 < region.maxY();
    bool rowsRead = false;
    for (int start = 0; start < n; start += kRun) {
        const int len = std::min(kRun, n - start), x0 = x + start;
        float* out = o + std::size_t(start) * 4;
        const bool inside = x0 + reachX0 >= region.x && x0 + len - 1 + reachX1 < region.maxX()
            && y + reachY0 >= region.y && y + reachY1 < region.maxY();
        if (!inside) {
            for (int i = 0; i < len; ++i)
                GeneralKernel::store(kBilateralPixel(in, {x0 + i + 0.5, y + 0.5}, a), out + 4 * i);
            continue;
        }
        const float* centre = s.pixel(x0, y);
        // Only the part of the run between its first and last pixel the mask lets through is smoothed.
        int from = 0, to = len;
        if (mask) {
            const auto open = [&](int i) {
                const float* m = mask->pixel(x0 + i, y);
                return m && m[0] > 0;
            };
            while (from < len && !open(from))
                ++from;
            while (to > from && !open(to - 1))
                --to;
        }
        for (int i = 0; i < len; ++i) {
            const float* c = centre + 4 * i;
            const float inv = 1 / std::max(c[3], 1e-6f);
            c0r[i] = c[0] * inv;
            c0g[i] = c[1] * inv;
            c0b[i] = c[2] * inv;
            sr[i] = sg[i] = sb[i] = sw[i] = 0;
        }
        for (int i = len; i < len + kLanes; ++i)
            c0r[i] = c0g[i] = c0b[i] = 0;
        if (from < to) {
            if (!rowInside)
                rows.read(s, r, x0 + reachX0, len + reachX1 - reachX0, y + reachY0, reachY1 - reachY0 + 1);
            else if (!rowsRead)
                rows.read(s, r, x + reachX0, n + reachX1 - reachX0, y + reachY0, reachY1 - reachY0 + 1);
            if (!rowInside || !rowsRead)
                vert.blend(rows, taps, y);
            rowsRead = true;
            for (int i0 = from; i0 < to; i0 += kLanes) {
                Lanes ar {}, ag {}, ab {}, aw {};
                const Lanes pr = load(c0r + i0), pg = load(c0g + i0), pb = load(c0b + i0);
                const Lanes kk = splat(k);
                for (const Tap& t : taps) {
                    const std::size_t col = std::size_t(x0 + i0 + t.dx - rows.x0());
                    const float* R = vert.plane(t.row, 0) + col;
                    const float* G = vert.plane(t.row, 1) + col;
                    const float* B = vert.plane(t.row, 2) + col;
                    const Lanes fx = splat(t.fx);
                    const Lanes r0 = load(R), g0 = load(G), b0 = load(B);
                    const Lanes cr = r0 + (load(R + 1) - r0) * fx;
                    const Lanes cg = g0 + (load(G + 1) - g0) * fx;
                    const Lanes cb = b0 + (load(B + 1) - b0) * fx;
                    const Lanes dr = cr - pr, dg = cg - pg, db = cb - pb;
                    const Lanes w = expNeg(splat(t.logSpatial) - (dr * dr + dg * dg + db * db) * kk);
                    ar += cr * w;
                    ag += cg * w;
                    ab += cb * w;
                    aw += w;
                }
                store(ar, sr + i0);
                store(ag, sg + i0);
                store(ab, sb + i0);
                store(aw, sw + i0);
            }
        }
        for (int i = 0; i < len; ++i) {
            const float* c = centre + 4 * i;
            const float* m = mask ? mask->pixel(x0 + i, y) : nullptr;
            if (mask && (!m || m[0] <= 0)) {
                GeneralKernel::store({c[0], c[1], c[2], c[3]}, out + 4 * i);
                continue;
            }
            const float inv = sw[i] > 0 ? 1 / sw[i] : 0;
            const C3 mean
                = sw[i] > 0 ? C3 {sr[i] * inv, sg[i] * inv, sb[i] * inv} : C3 {c0r[i], c0g[i], c0b[i]};
            GeneralKernel::store(premultiplied(mean, c[3]), out + 4 * i);
        }
    }
}

void bilateralRow(
    std::span<const KernelSampler> in, float* o, int n, int x, int y, std::span<const ImageVector> a)
{
    picked<bilateralRowBody>(in, o, n, x, y, a);
}

const GeneralKernel kBilateral(kBilateralPixel, bilateralRow);

// The skin blend and the blemish pass, written once for one pixel (T = float) and for eight side by
// side (T = Lanes), so that the row path computes what the pixel path does.
[[gnu::always_inline]] inline float clampTo(float x, float lo, float hi)
{
    return std::clamp(x, lo, hi);
}
[[gnu::always_inline]] inline Lanes clampTo(Lanes x, float lo, float hi)
{
    x = x < lo ? splat(lo) : x;
    return x > hi ? splat(hi) : x;
}
template <class T> [[gnu::always_inline]] inline T step(float e0, float e1, T x)
{
    const T t = clampTo((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
template <class T> struct Rgb3 {
    T r, g, b;
};
template <class T> [[gnu::always_inline]] inline T lumaOf(const Rgb3<T>& c)
{
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

template <class T> [[gnu::always_inline]] inline T blendChannel(T o, T sm, T fine, T w, float tex)
{
    const T res = clampTo(sm + (o - fine) * tex, 0.0f, 1.0f);
    return o + (res - o) * w;
}

template <class T>
[[gnu::always_inline]] inline Rgb3<T> skinBlendColour(
    const Rgb3<T>& o, const Rgb3<T>& sm, const Rgb3<T>& fine, T busy, T m, float amt, float tex)
{
    const T cb = -0.1687f * o.r - 0.3313f * o.g + 0.5f * o.b + 0.5f;
    const T cr = 0.5f * o.r - 0.4187f * o.g - 0.0813f * o.b + 0.5f;
    const T skin = step(0.22f, 0.27f, cb) * (1 - step(0.52f, 0.56f, cb)) * step(0.505f, 0.525f, cr)
        * (1 - step(0.70f, 0.74f, cr)) * step(0.03f, 0.10f, lumaOf(o));
    const T hair = step(0.011f, 0.026f, busy);
    const T w = clampTo(m * (0.12f + 0.88f * skin) * (1 - 0.9f * hair) * amt, 0.0f, 1.0f);
    return {blendChannel(o.r, sm.r, fine.r, w, tex), blendChannel(o.g, sm.g, fine.g, w, tex),
        blendChannel(o.b, sm.b, fine.b, w, tex)};
}

template <class T>
[[gnu::always_inline]] inline Rgb3<T> blemishColour(
    const Rgb3<T>& o, const Rgb3<T>& around, T busy, T m, float amt)
{
    const T red = (o.r - o.g) - (around.r - around.g);
    const T spot = step(0.012f, 0.055f, lumaOf(around) - lumaOf(o)) + 0.6f * step(0.03f, 0.09f, red);
    const T w = clampTo(spot * m * amt * (1 - step(0.011f, 0.024f, busy)), 0.0f, 1.0f);
    return {o.r + (around.r - o.r) * w, o.g + (around.g - o.g) * w, o.b + (around.b - o.b) * w};
}

Rgb3<float> colour3(const Pixel& p)
{
    const C3 c = colour(p);
    return {c.r, c.g, c.b};
}

// Eight pixels of one input row, channel by channel, with the colour unpremultiplied (as colour()
// does) and the alpha kept. Lanes past n read as transparent black.
struct Lanes4 {
    Rgb3<Lanes> c;
    Lanes r, a;
};
[[gnu::always_inline]] inline Lanes4 loadPixels(const float* p, int n)
{
    alignas(32) float ch[4][kLanes] = {};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k)
            ch[k][i] = p[4 * i + k];
    Lanes4 v;
    v.r = load(ch[0]);
    v.a = load(ch[3]);
    const Lanes inv = v.a > 0.0f ? 1.0f / v.a : splat(1.0f);
    v.c = {v.r * inv, load(ch[1]) * inv, load(ch[2]) * inv};
    return v;
}
[[gnu::always_inline]] inline void storePixels(const Rgb3<Lanes>& c, Lanes a, float* o, int n)
{
    alignas(32) float ch[4][kLanes];
    store(c.r * a, ch[0]);
    store(c.g * a, ch[1]);
    store(c.b * a, ch[2]);
    store(a, ch[3]);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k)
            o[4 * i + k] = ch[k][i];
}

[[gnu::always_inline]] inline void skinBlendRowBody(const float* const* in,
    [[maybe_unused]] std::size_t stride, float* o, int n, [[maybe_unused]] int x, [[maybe_unused]] int y,
    std::span<const ImageVector> a)
{
    const float amt = arg(a, 0), tex = arg(a, 1);
    for (int i = 0; i < n; i += kLanes) {
        const int k = std::min(kLanes, n - i);
        const std::size_t at = std::size_t(i) * 4;
        const Lanes4 orig = loadPixels(in[0] + at, k), sm = loadPixels(in[1] + at, k),
                     fine = loadPixels(in[2] + at, k), busy = loadPixels(in[3] + at, k),
                     m = loadPixels(in[4] + at, k);
        storePixels(skinBlendColour(orig.c, sm.c, fine.c, busy.r, m.r, amt, tex), orig.a, o + at, k);
    }
}

void skinBlendRow(
    const float* const* in, std::size_t stride, float* o, int n, int x, int y, std::span<const ImageVector> a)
{
    picked<skinBlendRowBody>(in, stride, o, n, x, y, a);
}

[[gnu::always_inline]] inline void blemishRowBody(const float* const* in, [[maybe_unused]] std::size_t stride,
    float* o, int n, [[maybe_unused]] int x, [[maybe_unused]] int y, std::span<const ImageVector> a)
{
    const float amt = arg(a, 0);
    for (int i = 0; i < n; i += kLanes) {
        const int k = std::min(kLanes, n - i);
        const std::size_t at = std::size_t(i) * 4;
        const Lanes4 orig = loadPixels(in[0] + at, k), around = loadPixels(in[1] + at, k),
                     busy = loadPixels(in[2] + at, k), m = loadPixels(in[3] + at, k);
        storePixels(blemishColour(orig.c, around.c, busy.r, m.r, amt), orig.a, o + at, k);
    }
}

void blemishRow(
    const float* const* in, std::size_t stride, float* o, int n, int x, int y, std::span<const ImageVector> a)
{
    picked<blemishRowBody>(in, stride, o, n, x, y, a);
}

const ColorKernel kSkinBlend(
    [](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
        const Rgb3<float> c = skinBlendColour(
            colour3(in[0]), colour3(in[1]), colour3(in[2]), in[3].r, in[4].r, arg(a, 0), arg(a, 1));
        return premultiplied({c.r, c.g, c.b}, in[0].a);
    },
    skinBlendRow);

const ColorKernel kBlemish(
    [](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
        const Rgb3<float> c = blemishColour(colour3(in[0]), colour3(in[1]), in[2].r, in[3].r, arg(a, 0));
        return premultiplied({c.r, c.g, c.b}, in[0].a);
    },
    blemishRow);

const ColorKernel kTeeth
    = ColorKernel::inlined([](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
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

const ColorKernel kTint
    = ColorKernel::inlined([](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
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
