// The skin smoothing's edge-preserving filter: 7 × 7 taps r / 3 apart, each weighed by its distance
// (a Gaussian of two tap steps) and by how far its colour lies from the centre pixel's (a Gaussian
// of sigR). Two forms share the tap loop: the full-resolution kernel (KA::bilateral), and for wide
// radii the half-resolution smoothing (KA::smoothed), which takes the taps on a half-size copy,
// interpolates the result and goes back to the full taps where a pixel's colour stands apart from
// the half-size pixels around it (edges, dots), so that edges stay as sharp as the full kernel
// keeps them. The half-resolution form also lays each pixel's smoothing straight into the skin
// blend when given the blend's other inputs (KA::smoothedAndBlended), so that the smoothed face is
// never written out and read back, and blurs the blend's fine detail itself, band by band of rows.
#include "effects/retouch_blend.h"
#include "effects/retouch_kernels.h"
#include "effects/retouch_lanes.h"

#include "effects/colour3.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/gaussian_region.h"
#include "platform/image/kernel_sampler.h"
#include "platform/image/region_kernel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace tx {

namespace {

using namespace lanes8;

std::atomic<bool> fullResolutionOnly {false};

float arg(std::span<const ImageVector> a, std::size_t i)
{
    return i < a.size() ? float(a[i].at(0)) : 0.0f;
}
// The factor of the squared colour distance in the range weight's exponent.
float rangeFactor(float sigR)
{
    return 1 / (2 * std::max(sigR * sigR, 1e-8f));
}
int floorDiv2(int v)
{
    return v >> 1; // arithmetic shift: rounds towards −∞
}

C3 mix(C3 a, C3 b, float t)
{
    return a + (b - a) * t;
}
Pixel premultiplied(C3 c, float a)
{
    return {c.r * a, c.g * a, c.b * a, a};
}

// One tap: whole-pixel offset, the fractions that bilinear sampling weighs the next pixel by (the
// same for every output pixel) and the spatial weight as an exponent (added to the range weight's).
// A radius's taps are kept row by row of taps, bottom to top, seven to a row.
struct Tap {
    int dx, dy;
    float fx, fy, logSpatial;
};

// The 49 taps of one radius and how far they reach from the pixel, the second pixel of each
// bilinear tap included.
struct TapSet {
    std::array<Tap, 49> t {};
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;

    explicit TapSet(float r)
    {
        const float step = r / 3;
        for (int j = -3; j <= 3; ++j)
            for (int i = -3; i <= 3; ++i) {
                const float ox = i * step, oy = j * step;
                const float ix = std::floor(ox), iy = std::floor(oy);
                const Tap tap {int(ix), int(iy), ox - ix, oy - iy, -float(i * i + j * j) / 8};
                t[std::size_t((j + 3) * 7 + i + 3)] = tap;
                x0 = std::min(x0, tap.dx);
                x1 = std::max(x1, tap.dx + 1);
                y0 = std::min(y0, tap.dy);
                y1 = std::max(y1, tap.dy + 1);
            }
    }
    // Whether every tap of pixels x … x + n − 1 of row y lies in region.
    bool inside(const PixelRect& region, int x, int n, int y) const
    {
        return x + x0 >= region.x && x + n - 1 + x1 < region.maxX() && y + y0 >= region.y
            && y + y1 < region.maxY();
    }
};

// The taps of radius r, kept on the thread while r stays.
const TapSet& tapsOnThread(float r)
{
    thread_local float radius = -1;
    thread_local TapSet taps(0);
    if (r != radius) {
        taps = TapSet(r);
        radius = r;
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

constexpr int kPad = 8; // zeros after each plane row for the lanes past a run's end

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

// Unpremultiplied colour over a whole rectangle in three planes, kPad zeros after each row.
class Planes {
public:
    void reset(const PixelRect& r)
    {
        rect_ = r;
        stride_ = std::size_t(std::max(r.width, 0)) + kPad;
        px_.resize(3 * std::size_t(std::max(r.height, 0)) * stride_);
    }
    const PixelRect& rect() const { return rect_; }
    int x0() const { return rect_.x; }
    std::size_t stride() const { return stride_; }
    // Plane c (0 red, 1 green, 2 blue) of row y, from column x0().
    float* row(int c, int y)
    {
        return px_.data() + (std::size_t(c) * std::size_t(rect_.height) + std::size_t(y - rect_.y)) * stride_;
    }
    const float* row(int c, int y) const { return const_cast<Planes*>(this)->row(c, y); }
    // Zeros the padding after every row.
    void clearPads()
    {
        for (int c = 0; c < 3; ++c)
            for (int y = rect_.y; y < rect_.maxY(); ++y)
                std::fill_n(row(c, y) + rect_.width, kPad, 0.0f);
    }

private:
    PixelRect rect_;
    std::size_t stride_ = kPad;
    std::vector<float> px_;
};

// The seven rows of taps of one output row, each already weighed between its two source rows (the
// vertical fraction is the same along a row of taps), so that a tap interpolates across only.
class TapRows {
public:
    // Columns from … to − 1 (counted from rows.x0()) of the tap rows of output row y.
    template <class Rows>
    [[gnu::always_inline]] void blend(
        const Rows& rows, const TapSet& taps, int y, std::ptrdiff_t from, std::ptrdiff_t to)
    {
        stride_ = rows.stride();
        px_.resize(7 * 3 * stride_);
        // Whole vectors where the rows have room: the columns past `to` are never read.
        to = std::min(from + (to - from + kLanes - 1) / kLanes * kLanes, std::ptrdiff_t(stride_));
        for (int j = 0; j < 7; ++j) {
            const Tap& t = taps.t[std::size_t(j * 7)];
            const float fy = t.fy;
            for (int c = 0; c < 3; ++c) {
                const float* lo = rows.row(c, y + t.dy);
                const float* hi = rows.row(c, y + t.dy + 1);
                float* o = px_.data() + std::size_t(j * 3 + c) * stride_;
                std::ptrdiff_t i = from;
                for (; i + kLanes <= to; i += kLanes) {
                    const Lanes l = load(lo + i);
                    store(l + (load(hi + i) - l) * fy, o + i);
                }
                for (; i < to; ++i)
                    o[i] = lo[i] + (hi[i] - lo[i]) * fy;
            }
        }
    }
    const float* plane(int j, int c) const { return px_.data() + std::size_t(j * 3 + c) * stride_; }

private:
    std::size_t stride_ = 0;
    std::vector<float> px_;
};

struct Sums {
    Lanes r, g, b, w;
};
// The weighed sums of all taps of kLanes pixels side by side, the first at column col of the tap
// rows, whose own colours are (pr, pg, pb). Each pixel's sums add the taps in the same order.
[[gnu::always_inline]] inline Sums tapSums(
    const TapRows& vert, const TapSet& taps, std::ptrdiff_t col, Lanes pr, Lanes pg, Lanes pb, float k)
{
    Sums s {};
    const Lanes kk = splat(k);
    // Row by row of taps, so that each row's planes are found once for its seven taps.
    for (int j = 0; j < 7; ++j) {
        const float* R = vert.plane(j, 0) + col;
        const float* G = vert.plane(j, 1) + col;
        const float* B = vert.plane(j, 2) + col;
        for (int i = 0; i < 7; ++i) {
            const Tap& t = taps.t[std::size_t(j * 7 + i)];
            const Lanes fx = splat(t.fx);
            const Lanes r0 = load(R + t.dx), g0 = load(G + t.dx), b0 = load(B + t.dx);
            const Lanes cr = r0 + (load(R + t.dx + 1) - r0) * fx;
            const Lanes cg = g0 + (load(G + t.dx + 1) - g0) * fx;
            const Lanes cb = b0 + (load(B + t.dx + 1) - b0) * fx;
            const Lanes dr = cr - pr, dg = cg - pg, db = cb - pb;
            const Lanes w = expNeg(splat(t.logSpatial) - (dr * dr + dg * dg + db * db) * kk);
            s.r += cr * w;
            s.g += cg * w;
            s.b += cb * w;
            s.w += w;
        }
    }
    return s;
}
// The weighed mean of the sums, or the pixels' own colours where no tap weighs anything.
[[gnu::always_inline]] inline void storeMean(
    const Sums& s, Lanes pr, Lanes pg, Lanes pb, float* r, float* g, float* b)
{
    const Lanes inv = 1.0f / (s.w > 0.0f ? s.w : splat(1));
    store(s.w > 0.0f ? s.r * inv : pr, r);
    store(s.w > 0.0f ? s.g * inv : pg, g);
    store(s.w > 0.0f ? s.b * inv : pb, b);
}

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

// The half-resolution smoothing. The half-size copy holds the means of 2 × 2 blocks aligned to even
// coordinates (so that a pixel's value does not depend on the region rendered); block (i, j) sits
// at (2i + 1, 2j + 1). Its smoothing takes the same taps at half the radius, and a pixel reads it
// bilinearly from the four blocks around its centre. A pixel whose colour lies further than
// kApart (in the range weight's exponent) from any of those four blocks' colours is on an edge or
// a dot that the half-size copy blurs, and its run of kLanes pixels takes the full taps instead.
constexpr float kApart = 0.15f;

using ParallelFor = RegionKernel::ParallelFor;
constexpr int kRowsPerTask = 8;
// Output rows per task of the last pass: more, so that the source rows which the full taps and the
// fine blur read around a band's rows are mostly still in the cache from the band's earlier rows.
constexpr int kFinishRows = 32;
// fn(y) for rows y0 … y1 − 1, in bands spread over the render's threads.
void forRows(const ParallelFor& parallelFor, int y0, int y1, const std::function<void(int)>& fn)
{
    parallelFor((y1 - y0 + kRowsPerTask - 1) / kRowsPerTask, [&](int band) {
        for (int y = y0 + band * kRowsPerTask; y < std::min(y1, y0 + (band + 1) * kRowsPerTask); ++y)
            fn(y);
    });
}

// The planes of the half-resolution smoothing, kept on the rendering thread from frame to frame.
struct HalfPlanes {
    Planes full; // the source, unpremultiplied
    Planes half; // its 2 × 2 block means
    Planes smooth; // the smoothing of the blocks an open pixel reads (0 elsewhere)
    std::vector<std::pair<int, int>> open; // first and last + 1 column the mask opens, per output row
};

// What one render of the half-resolution smoothing works on; the passes' threads reach the
// rendering thread's planes through it.
struct HalfFrame {
    const TileView& src;
    const TileView* mask;
    const TileView& out;
    float r, k;
    Planes& full;
    Planes& half;
    Planes& smooth;
    std::vector<std::pair<int, int>>& open;
    // When given, the skin blend's texture map over the same region as the mask: the open pixels
    // then take the blend of their smoothing (skinBlend() with amt and tex). Its fine blur is either
    // given over that region too, or taken here from the source with these weights, a band of
    // output rows at a time.
    const TileView* busy = nullptr;
    const TileView* fine = nullptr;
    std::vector<float> fineWeights {};
    float amt = 0, tex = 0;
};

// Eight values of one channel of a region's row from column x, in natural order.
[[gnu::always_inline]] inline Channels naturalEight(const TileView& v, int x, int y)
{
    const Channels c = takeEight(v.at(x, y));
    const auto natural = [](Lanes t) { return __builtin_shufflevector(t, t, 0, 4, 1, 5, 2, 6, 3, 7); };
    return {natural(c.r), natural(c.g), natural(c.b), natural(c.a)};
}

// The skin blend of kLanes pixels from x0 of row y, whose mask is `mask`, fine blur in `fineBlur`,
// own colours c and smoothing sm (natural order, unpremultiplied), into sm.
[[gnu::always_inline]] inline void blendRun(const HalfFrame& f, const TileView& fineBlur, int x0, int y,
    Lanes mask, const Lanes (&c)[3], Lanes (&sm)[3])
{
    using retouch_blend::Rgb3;
    const Channels fine = naturalEight(fineBlur, x0, y);
    const Lanes inv = fine.a > 0.0f ? 1.0f / fine.a : splat(1.0f);
    const Rgb3<Lanes> out = retouch_blend::skinBlendColour(Rgb3<Lanes> {c[0], c[1], c[2]},
        Rgb3<Lanes> {sm[0], sm[1], sm[2]}, Rgb3<Lanes> {fine.r * inv, fine.g * inv, fine.b * inv},
        naturalEight(*f.busy, x0, y).r, mask, f.amt, f.tex);
    sm[0] = out.r;
    sm[1] = out.g;
    sm[2] = out.b;
}

// Row y of the source into the full planes, unpremultiplied.
[[gnu::always_inline]] inline void unpremultiplyRowBody(const HalfFrame& f, int y)
{
    const float* p = f.src.row(y);
    float* r = f.full.row(0, y);
    float* g = f.full.row(1, y);
    float* b = f.full.row(2, y);
    for (int i = 0; i < f.src.rect.width; ++i) {
        const float inv = 1 / std::max(p[4 * i + 3], 1e-6f);
        r[i] = p[4 * i] * inv;
        g[i] = p[4 * i + 1] * inv;
        b[i] = p[4 * i + 2] * inv;
    }
}

void unpremultiplyRow(const HalfFrame& f, int y)
{
    picked<unpremultiplyRowBody>(f, y);
}

// Block row j: its two source rows unpremultiplied, and the means of their 2 × 2 blocks from block
// x0 on.
[[gnu::always_inline]] inline void unpremultiplyBlockRowBody(const HalfFrame& f, int j, int x0)
{
    unpremultiplyRowBody(f, 2 * j);
    unpremultiplyRowBody(f, 2 * j + 1);
    const int from = 2 * x0 - f.src.rect.x;
    for (int c = 0; c < 3; ++c) {
        const float* lo = f.full.row(c, 2 * j) + from;
        const float* hi = f.full.row(c, 2 * j + 1) + from;
        float* o = f.half.row(c, j);
        for (int i = 0; i < f.half.rect().width; ++i)
            o[i] = 0.25f * (lo[2 * i] + lo[2 * i + 1] + hi[2 * i] + hi[2 * i + 1]);
    }
}

// The source unpremultiplied into the full planes and their 2 × 2 block means into the half ones,
// in one pass: each band converts the two rows of a block row and takes their means while they are
// still in the cache. A row outside every block (an odd first or last row) is converted alone.
void unpremultiplyAndHalve(HalfFrame& f, const ParallelFor& parallelFor)
{
    const PixelRect& s = f.src.rect;
    f.full.reset(s);
    const int x0 = floorDiv2(s.x + 1), y0 = floorDiv2(s.y + 1);
    f.half.reset({x0, y0, floorDiv2(s.maxX()) - x0, floorDiv2(s.maxY()) - y0});
    const int y1 = y0 + f.half.rect().height;
    if (s.y < 2 * y0)
        unpremultiplyRow(f, s.y);
    if (2 * y1 < s.maxY())
        unpremultiplyRow(f, s.maxY() - 1);
    forRows(parallelFor, y0, y1, [&f, x0](int j) { picked<unpremultiplyBlockRowBody>(f, j, x0); });
    f.full.clearPads();
    f.half.clearPads();
}

void findOpenSpans(HalfFrame& f, const ParallelFor& parallelFor)
{
    const PixelRect& o = f.out.rect;
    f.open.assign(std::size_t(o.height), {o.x, o.maxX()});
    if (!f.mask)
        return;
    forRows(parallelFor, o.y, o.maxY(), [&f, &o](int y) {
        const float* m = f.mask->row(y) + std::ptrdiff_t(o.x - f.mask->rect.x) * 4;
        int a = 0, b = o.width;
        while (a < b && !(m[4 * a] > 0))
            ++a;
        while (b > a && !(m[4 * (b - 1)] > 0))
            --b;
        f.open[std::size_t(y - o.y)] = a < b ? std::pair {o.x + a, o.x + b} : std::pair {0, 0};
    });
}

// The blocks of block row j that an open pixel of the output reads.
std::pair<int, int> openBlocks(const HalfFrame& f, int j)
{
    int a = INT32_MAX, b = INT32_MIN;
    for (int y = std::max(2 * j - 1, f.out.rect.y); y <= std::min(2 * j + 2, f.out.rect.maxY() - 1); ++y) {
        const auto [x0, x1] = f.open[std::size_t(y - f.out.rect.y)];
        if (x0 < x1) {
            a = std::min(a, floorDiv2(x0 - 1));
            b = std::max(b, floorDiv2(x1 - 2) + 2);
        }
    }
    return {a, b};
}

// Block row j smoothed where an open pixel reads it.
[[gnu::always_inline]] inline void smoothBlockRowBody(const HalfFrame& f, int j)
{
    const TapSet& taps = tapsOnThread(f.r / 2);
    const int hx = f.half.x0(), sx = f.smooth.x0();
    float* sm[3] = {f.smooth.row(0, j), f.smooth.row(1, j), f.smooth.row(2, j)};
    for (float* row : sm)
        std::fill_n(row, f.smooth.stride(), 0.0f);
    const auto [a, b] = openBlocks(f, j);
    if (a >= b)
        return;
    thread_local TapRows vert;
    vert.blend(f.half, taps, j, a - hx + taps.x0, b - hx + kLanes + taps.x1);
    for (int q = a; q < b; q += kLanes) {
        const Lanes pr = load(f.half.row(0, j) + (q - hx)), pg = load(f.half.row(1, j) + (q - hx)),
                    pb = load(f.half.row(2, j) + (q - hx));
        const Sums s = tapSums(vert, taps, q - hx, pr, pg, pb, f.k);
        storeMean(s, pr, pg, pb, sm[0] + (q - sx), sm[1] + (q - sx), sm[2] + (q - sx));
    }
}

void smoothBlockRow(const HalfFrame& f, int j)
{
    picked<smoothBlockRowBody>(f, j);
}

// For kLanes pixels from a multiple of kLanes, x0 = 2q + 2, the blocks left and right of each
// pixel's centre from the blocks q … q + 7 of a row: q, q + 1, q + 1, q + 2, … and q + 1, q + 2, ….
[[gnu::always_inline]] inline Lanes leftBlocks(Lanes v)
{
    return __builtin_shufflevector(v, v, 0, 1, 1, 2, 2, 3, 3, 4);
}
[[gnu::always_inline]] inline Lanes rightBlocks(Lanes v)
{
    return __builtin_shufflevector(v, v, 1, 2, 2, 3, 3, 4, 4, 5);
}

// Output row y: each open pixel's smoothing read from the blocks around it, or taken with the full
// taps for a run where a pixel stands apart from those blocks; closed pixels keep their colour.
[[gnu::always_inline]] inline void finishRowBody(const HalfFrame& f, const TileView* fine, int y)
{
    const TapSet& taps = tapsOnThread(f.r);
    const int ox = f.out.rect.x, j = floorDiv2(y - 1), fx = f.full.x0();
    const float wy = (y & 1) ? 0.25f : 0.75f;
    const float* in = f.src.row(y) + std::ptrdiff_t(ox - f.src.rect.x) * 4;
    float* o = f.out.row(y);
    const auto [a, b] = f.open[std::size_t(y - f.out.rect.y)];
    // Closed pixels keep their colour: those outside the open span copied here, those inside it
    // with their run.
    if (a >= b) {
        std::copy_n(in, std::size_t(f.out.rect.width) * 4, o);
        return;
    }
    std::copy_n(in, std::size_t(a - ox) * 4, o);
    std::copy_n(in + std::ptrdiff_t(b - ox) * 4, std::size_t(f.out.rect.maxX() - b) * 4,
        o + std::ptrdiff_t(b - ox) * 4);
    thread_local TapRows vert;
    const Lanes wx {0.75f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f}; // of each pixel's right block
    std::ptrdiff_t blendedTo = PTRDIFF_MIN; // the tap rows' columns blended for this row end here
    // Runs start at multiples of kLanes, so that which pixels share a run (and go to the full taps
    // together) does not depend on the rectangle rendered.
    for (int x0 = a & ~(kLanes - 1); x0 < b; x0 += kLanes) {
        // Lanes the mask opens, also beyond the output, so that a run's choice is the same whatever
        // part of it is rendered.
        const Lanes mask = f.mask ? naturalEight(*f.mask, x0, y).r : splat(1);
        const Lanes open = mask > 0.0f ? splat(1) : splat(0);
        // The blocks around pixel x0 + l are q + (l + 1) / 2 and the next.
        const int q = floorDiv2(x0 - 1);
        Lanes c[3], sm[3], apart {};
        for (int ch = 0; ch < 3; ++ch) {
            c[ch] = load(f.full.row(ch, y) + (x0 - fx));
            const Lanes s0 = load(f.smooth.row(ch, j) + (q - f.smooth.x0()));
            const Lanes s = s0 + (load(f.smooth.row(ch, j + 1) + (q - f.smooth.x0())) - s0) * wy;
            sm[ch] = leftBlocks(s) + (rightBlocks(s) - leftBlocks(s)) * wx;
        }
        for (const int row : {j, j + 1}) {
            Lanes left {}, right {};
            for (int ch = 0; ch < 3; ++ch) {
                const Lanes d = load(f.half.row(ch, row) + (q - f.half.x0()));
                const Lanes dl = leftBlocks(d) - c[ch], dr = rightBlocks(d) - c[ch];
                left += dl * dl;
                right += dr * dr;
            }
            apart = left > apart ? left : apart;
            apart = right > apart ? right : apart;
        }
        if (anyLane(apart * f.k > kApart && open > 0.0f)) {
            // Runs go left to right: one that overlaps the last run blended needs only the columns
            // past it.
            const std::ptrdiff_t from = x0 - fx + taps.x0, to = x0 - fx + kLanes + taps.x1;
            vert.blend(f.full, taps, y, std::max(from, blendedTo), to);
            blendedTo = to;
            const Sums s = tapSums(vert, taps, x0 - fx, c[0], c[1], c[2], f.k);
            alignas(32) float mean[3][kLanes];
            storeMean(s, c[0], c[1], c[2], mean[0], mean[1], mean[2]);
            for (int ch = 0; ch < 3; ++ch)
                sm[ch] = load(mean[ch]);
        }
        if (fine)
            blendRun(f, *fine, x0, y, mask, c, sm);
        if (x0 >= a && x0 + kLanes <= b) {
            // A whole run inside the output: the open pixels take the smoothing, eight at a time.
            Channels px = takeEight(in + 4 * (x0 - ox));
            const Lanes take = inTakenOrder(open);
            px.r = take > 0.0f ? inTakenOrder(sm[0]) * px.a : px.r;
            px.g = take > 0.0f ? inTakenOrder(sm[1]) * px.a : px.g;
            px.b = take > 0.0f ? inTakenOrder(sm[2]) * px.a : px.b;
            putEight(px, o + 4 * (x0 - ox));
            continue;
        }
        for (int l = std::max(a - x0, 0); l < std::min(b - x0, kLanes); ++l) {
            float* p = o + 4 * (x0 + l - ox);
            std::copy_n(in + 4 * (x0 + l - ox), 4, p);
            if (open[l] > 0) {
                const float alpha = p[3];
                p[0] = sm[0][l] * alpha;
                p[1] = sm[1][l] * alpha;
                p[2] = sm[2][l] * alpha;
            }
        }
    }
}

// Output rows y0 … y1 − 1. Where the blend's fine blur is taken here, it is first blurred over these
// rows, from source rows still in the cache, and over the columns their runs read.
void finishRows(const HalfFrame& f, int y0, int y1)
{
    const TileView* fine = f.fine;
    TileView band;
    if (f.busy && !fine) {
        thread_local std::vector<float> px;
        const PixelRect r {f.out.rect.x - kLanes, y0, f.out.rect.width + 2 * kLanes, y1 - y0};
        px.resize(std::size_t(r.width) * std::size_t(r.height) * 4);
        band = {px.data(), r.width * 4, r};
        const int d = int(f.fineWeights.size()) - 1;
        const ParallelFor serially = [](int count, const std::function<void(int)>& body) {
            for (int i = 0; i < count; ++i)
                body(i);
        };
        separableBlur(serially, f.src.at(r.x - d, r.y - d), f.src.stride, band.data, band.stride, r.width,
            r.height, 4, f.fineWeights);
        fine = &band;
    }
    for (int y = y0; y < y1; ++y)
        picked<finishRowBody>(f, fine, y);
}

// The weights of the fine blur of a skin blend taken in the smoothing, or none where the image
// layer's blur of that sigma (which gives the given fine blur) is not the plain separable one or
// reaches further than the smoothing reads.
std::vector<float> fineBlurWeights(double sigma, double radius)
{
    sigma = std::clamp(sigma, 0.1, 1000.0);
    const int d = std::max(1, int(std::ceil(3 * sigma)));
    if (GaussianRegion(sigma).factor() != 1 || d + kLanes > KA::smoothingReach(radius))
        return {};
    return gaussianHalfWeights(sigma, d);
}

// Inputs: the source and the mask over the output widened by the margin, for the blend the texture
// map and where given the fine blur too; arguments r, sigR, for the blend amt, tex and the fine
// blur's sigma.
void halfSmoothing(std::span<const TileView> in, const TileView& out, std::span<const ImageVector> a,
    const ParallelFor& parallelFor)
{
    thread_local HalfPlanes p;
    HalfFrame f {in[0], in.size() > 1 ? &in[1] : nullptr, out, arg(a, 0), rangeFactor(arg(a, 1)), p.full,
        p.half, p.smooth, p.open};
    if (in.size() > 2) {
        f.busy = &in[2];
        f.fine = in.size() > 3 ? &in[3] : nullptr;
        if (!f.fine)
            f.fineWeights = fineBlurWeights(arg(a, 4), arg(a, 0));
        f.amt = arg(a, 2);
        f.tex = arg(a, 3);
    }
    unpremultiplyAndHalve(f, parallelFor);
    findOpenSpans(f, parallelFor);
    const int j0 = floorDiv2(out.rect.y - 1), j1 = floorDiv2(out.rect.maxY() - 2) + 2;
    // The blocks of the runs that start before the output or end after it too.
    f.smooth.reset({floorDiv2(out.rect.x) - kLanes, j0,
        floorDiv2(out.rect.maxX()) - floorDiv2(out.rect.x) + 2 * kLanes, j1 - j0});
    forRows(parallelFor, j0, j1, [&f](int j) { smoothBlockRow(f, j); });
    parallelFor((out.rect.height + kFinishRows - 1) / kFinishRows, [&f](int band) {
        const int y0 = f.out.rect.y + band * kFinishRows;
        finishRows(f, y0, std::min(f.out.rect.maxY(), y0 + kFinishRows));
    });
}

const RegionKernel kHalfSmoothing(halfSmoothing);

// Radii from which the half-size copy is used: its taps are then at least a pixel of it apart, and
// the 2 × 2 means and the interpolation add about a sixteenth to the spatial weight's variance.
constexpr double kHalfFrom = 6;

} // namespace

const GeneralKernel* KA::bilateral()
{
    return absent() ? nullptr : &kBilateral;
}

Image KA::smoothed(const Image& s, const Image& m, const ImageRect& r, double radius, double sigR)
{
    const GeneralKernel* full = bilateral();
    if (!full)
        return {};
    if (radius < kHalfFrom || fullResolutionOnly.load(std::memory_order_relaxed)) {
        const double margin = radius + 2;
        return full->apply(r,
            [margin](int i, const ImageRect& d) { return i == 0 ? d.insetBy(-margin, -margin) : d; }, {s, m},
            {radius, sigR});
    }
    return kHalfSmoothing.apply(r, smoothingReach(radius), {s, m}, {radius, sigR});
}

Image KA::smoothedAndBlended(const Image& s, const Image& m, const Image& busy, const ImageRect& r,
    double radius, double sigR, double amt, double tex, double sigmaFine)
{
    if (!bilateral() || !skinBlend() || radius < kHalfFrom
        || fullResolutionOnly.load(std::memory_order_relaxed))
        return {};
    const int reach = smoothingReach(radius);
    if (fineBlurWeights(sigmaFine, radius).empty())
        return kHalfSmoothing.apply(r, reach,
            {s, m, busy, gaussianOver(s, r.insetBy(-reach, -reach), sigmaFine)},
            {radius, sigR, amt, tex, sigmaFine});
    return kHalfSmoothing.apply(r, reach, {s, m, busy}, {radius, sigR, amt, tex, sigmaFine});
}

int KA::smoothingReach(double radius)
{
    // The full taps reach ⌈r⌉ + 1 beyond a pixel. The half-size taps reach r + 2 beyond the blocks,
    // which the runs read up to 17 pixels to the left of the output and 16 to the right.
    return radius < kHalfFrom ? int(std::ceil(radius)) + 2 : int(std::ceil(radius)) + 12;
}

bool KA::fullResolution()
{
    return fullResolutionOnly.load(std::memory_order_relaxed);
}

void KA::setFullResolutionForTesting(bool on)
{
    fullResolutionOnly.store(on, std::memory_order_relaxed);
}

} // namespace tx
