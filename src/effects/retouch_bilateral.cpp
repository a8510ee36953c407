// The skin smoothing's edge-preserving filter at full resolution (KA::bilateral): every pixel
// through all 49 taps (retouch_taps.h), row by row in runs whose sums stay in registers, or pixel
// by pixel where a run's taps reach past the evaluated region.
// The eight-lane helpers (retouch_lanes.h) give and take 256-bit vectors, always inlined, so GCC's
// note on how the plain build would pass them says nothing here. The file is built on its own, not
// batched (see src/CMakeLists.txt), so the setting reaches no other file.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "effects/retouch_kernels.h"
#include "effects/retouch_lanes.h"
#include "effects/retouch_taps.h"

#include "effects/colour3.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/kernel_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tx {

namespace {

using namespace retouch_taps;

C3 mix(C3 a, C3 b, float t)
{
    return a + (b - a) * t;
}
Pixel premultiplied(C3 c, float a)
{
    return {c.r * a, c.g * a, c.b * a, a};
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
    const float k = rangeFactor(sigR);
    C3 sum;
    float weight = 0;
    for (const Tap& t : tapsOnThread(r).t) {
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

// The full-resolution row path. Pixels go through the taps kLanes at a time in runs of up to kRun,
// their sums held in registers across all 49 taps. Lanes past the run compute unused values from
// padding.
constexpr int kRun = 64;
struct Run {
    float c[3][kRun + kLanes]; // the pixels' own colours, zeros past the run
    float s[4][kRun + kLanes]; // red, green, blue and weight sums
};

// The run's own colours from its centre pixels, its sums cleared.
[[gnu::always_inline]] inline void startRun(const float* centre, int len, Run& run)
{
    for (int i = 0; i < len; ++i) {
        const float* c = centre + 4 * i;
        const float inv = 1 / std::max(c[3], 1e-6f);
        run.c[0][i] = c[0] * inv;
        run.c[1][i] = c[1] * inv;
        run.c[2][i] = c[2] * inv;
        run.s[0][i] = run.s[1][i] = run.s[2][i] = run.s[3][i] = 0;
    }
    for (int i = len; i < len + kLanes; ++i)
        run.c[0][i] = run.c[1][i] = run.c[2][i] = 0;
}

// The part of the run between its first and last pixel that the mask lets through.
std::pair<int, int> openSpan(const KernelSampler* mask, int x0, int y, int len)
{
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
    return {from, to};
}

// The run's smoothed pixels: the weighed mean, or the pixel itself where the mask is closed.
[[gnu::always_inline]] inline void finishRun(
    const float* centre, const KernelSampler* mask, int x0, int y, int len, const Run& run, float* out)
{
    for (int i = 0; i < len; ++i) {
        const float* c = centre + 4 * i;
        const float* m = mask ? mask->pixel(x0 + i, y) : nullptr;
        if (mask && (!m || m[0] <= 0)) {
            GeneralKernel::store({c[0], c[1], c[2], c[3]}, out + 4 * i);
            continue;
        }
        const float w = run.s[3][i];
        const float inv = w > 0 ? 1 / w : 0;
        const C3 mean = w > 0 ? C3 {run.s[0][i] * inv, run.s[1][i] * inv, run.s[2][i] * inv}
                              : C3 {run.c[0][i], run.c[1][i], run.c[2][i]};
        GeneralKernel::store(premultiplied(mean, c[3]), out + 4 * i);
    }
}

// One row of the smoothing, in runs with the taps outermost so that the work along a run
// vectorises. A pixel whose mask (second input, when given) is 0 keeps its colour: the skin blend
// takes nothing of the smoothed picture there. A run whose taps would reach past the evaluated
// region (never within the declared region) goes through the sampler pixel by pixel. On x86-64 it
// is also built for AVX2 with FMA, taken where the processor has them.
[[gnu::always_inline]] inline void bilateralRowBody(
    std::span<const KernelSampler> in, float* o, int n, int x, int y, std::span<const ImageVector> a)
{
    const KernelSampler& s = in[0];
    const KernelSampler* mask = in.size() > 1 ? &in[1] : nullptr;
    const float r = arg(a, 0), k = rangeFactor(arg(a, 1));
    const TapSet& taps = tapsOnThread(r);
    thread_local SourceRows rows;
    thread_local TapRows vert;
    // Rows read once for the whole row when every run of it lies inside, else run by run.
    const bool rowInside = taps.inside(s.region(), x, n, y);
    bool rowsRead = false;
    Run run;
    for (int start = 0; start < n; start += kRun) {
        const int len = std::min(kRun, n - start), x0 = x + start;
        float* out = o + std::size_t(start) * 4;
        if (!taps.inside(s.region(), x0, len, y)) {
            for (int i = 0; i < len; ++i)
                GeneralKernel::store(kBilateralPixel(in, {x0 + i + 0.5, y + 0.5}, a), out + 4 * i);
            continue;
        }
        const float* centre = s.pixel(x0, y);
        startRun(centre, len, run);
        const auto [from, to] = openSpan(mask, x0, y, len);
        if (from < to) {
            const int h = taps.y1 - taps.y0 + 1;
            if (!rowInside)
                rows.read(s, r, x0 + taps.x0, len + taps.x1 - taps.x0, y + taps.y0, h);
            else if (!rowsRead)
                rows.read(s, r, x + taps.x0, n + taps.x1 - taps.x0, y + taps.y0, h);
            if (!rowInside || !rowsRead)
                vert.blend(rows, taps, y, 0, std::ptrdiff_t(rows.stride()));
            rowsRead = true;
            const std::ptrdiff_t col = x0 - rows.x0();
            for (int i0 = from; i0 < to; i0 += kLanes) {
                const Sums sums = tapSums(
                    vert, taps, col + i0, load(run.c[0] + i0), load(run.c[1] + i0), load(run.c[2] + i0), k);
                store(sums.r, run.s[0] + i0);
                store(sums.g, run.s[1] + i0);
                store(sums.b, run.s[2] + i0);
                store(sums.w, run.s[3] + i0);
            }
        }
        finishRun(centre, mask, x0, y, len, run, out);
    }
}

void bilateralRow(
    std::span<const KernelSampler> in, float* o, int n, int x, int y, std::span<const ImageVector> a)
{
    picked<bilateralRowBody>(in, o, n, x, y, a);
}

const GeneralKernel kBilateral(kBilateralPixel, bilateralRow);

} // namespace

const GeneralKernel* KA::bilateral()
{
    return absent() ? nullptr : &kBilateral;
}

} // namespace tx
