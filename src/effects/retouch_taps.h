// The skin smoothing's taps, shared by its full-resolution kernel (retouch_bilateral.cpp) and its
// half-resolution form (retouch_smoothing.cpp): 7 × 7 taps r / 3 apart, each weighed by its
// distance (a Gaussian of two tap steps) and by how far its colour lies from the centre pixel's (a
// Gaussian of sigR), summed kLanes pixels side by side from planes of unpremultiplied colour.
// Internal to src/effects/retouch_*.
#pragma once

#include "effects/retouch_lanes.h"

#include "platform/image/image_vector.h"
#include "platform/image/pixel_rect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tx::retouch_taps {

using namespace lanes8;

inline float arg(std::span<const ImageVector> a, std::size_t i)
{
    return i < a.size() ? float(a[i].at(0)) : 0.0f;
}
// The factor of the squared colour distance in the range weight's exponent.
inline float rangeFactor(float sigR)
{
    return 1 / (2 * std::max(sigR * sigR, 1e-8f));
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
    // The seven taps of a row of taps side by side, for one pixel at a time, in eight lanes (the
    // eighth repeats the seventh and weighs nothing): the columns read from the first tap's and the
    // next ones, the fractions, which lanes count, and each row's spatial weights.
    alignas(32) std::int32_t across0[kLanes] {}, across1[kLanes] {};
    alignas(32) float acrossFx[kLanes] {}, acrossUsed[kLanes] {}, acrossLogSpatial[7][kLanes] {};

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
        for (int i = 0; i < kLanes; ++i) {
            const int k = std::min(i, 6);
            across0[i] = t[std::size_t(k)].dx - x0;
            across1[i] = across0[i] + 1;
            acrossFx[i] = t[std::size_t(k)].fx;
            acrossUsed[i] = i < 7 ? 1.0f : 0.0f;
            for (int j = 0; j < 7; ++j)
                acrossLogSpatial[j][i] = t[std::size_t(j * 7 + k)].logSpatial;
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
inline const TapSet& tapsOnThread(float r)
{
    thread_local float radius = -1;
    thread_local TapSet taps(0);
    if (r != radius) {
        taps = TapSet(r);
        radius = r;
    }
    return taps;
}

constexpr int kPad = 8; // zeros after each plane row for the lanes past a run's end

// The seven rows of taps of one output row, each already weighed between its two source rows (the
// vertical fraction is the same along a row of taps), so that a tap interpolates across only; and
// beside each, the difference of each column from the next, so that a tap's interpolation is one
// multiply-add.
class TapRows {
public:
    // Columns from … to − 1 (counted from rows.x0()) of the tap rows of output row y.
    template <class Rows>
    [[gnu::always_inline]] void blend(
        const Rows& rows, const TapSet& taps, int y, std::ptrdiff_t from, std::ptrdiff_t to)
    {
        stride_ = rows.stride();
        px_.resize(2 * 7 * 3 * stride_);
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
                // The differences of the columns blended but the last (whose next is not).
                float* d = o + 7 * 3 * stride_;
                for (i = from; i + kLanes < to; i += kLanes)
                    store(load(o + i + 1) - load(o + i), d + i);
                for (; i + 1 < to; ++i)
                    d[i] = o[i + 1] - o[i];
            }
        }
    }
    const float* plane(int j, int c) const { return px_.data() + std::size_t(j * 3 + c) * stride_; }
    // Column i's difference from column i + 1 of plane(j, c).
    const float* next(int j, int c) const { return plane(j, c) + 7 * 3 * stride_; }

private:
    std::size_t stride_ = 0;
    std::vector<float> px_;
};

struct Sums {
    Lanes r, g, b, w;
};
// One tap of kLanes pixels whose own colours are (pr, pg, pb): the tap's colours (cr, cg, cb)
// weighed by its spatial weight (as an exponent) and its range weight, added to the sums. Written
// once so that every path that takes the taps computes the same weights.
[[gnu::always_inline]] inline void addTap(
    Sums& s, Lanes cr, Lanes cg, Lanes cb, Lanes pr, Lanes pg, Lanes pb, float logSpatial, Lanes kk)
{
    const Lanes dr = cr - pr, dg = cg - pg, db = cb - pb;
    const Lanes w = expNeg(splat(logSpatial) - (dr * dr + dg * dg + db * db) * kk);
    s.r += cr * w;
    s.g += cg * w;
    s.b += cb * w;
    s.w += w;
}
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
        const float* dR = vert.next(j, 0) + col;
        const float* dG = vert.next(j, 1) + col;
        const float* dB = vert.next(j, 2) + col;
        for (int i = 0; i < 7; ++i) {
            const Tap& t = taps.t[std::size_t(j * 7 + i)];
            const Lanes fx = splat(t.fx);
            const Lanes cr = load(R + t.dx) + load(dR + t.dx) * fx;
            const Lanes cg = load(G + t.dx) + load(dG + t.dx) * fx;
            const Lanes cb = load(B + t.dx) + load(dB + t.dx) * fx;
            addTap(s, cr, cg, cb, pr, pg, pb, t.logSpatial, kk);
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

} // namespace tx::retouch_taps
