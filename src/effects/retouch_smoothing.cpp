// The skin smoothing for wide radii (KA::smoothed): the taps of retouch_taps.h taken on a half-size
// copy, the result interpolated, and the full taps (as KA::bilateral takes them) where a pixel's
// colour stands apart from the half-size pixels around it (edges, dots), so that edges stay as sharp
// as the full kernel keeps them. It also lays each pixel's smoothing straight into the skin blend
// when given the blend's other inputs (KA::smoothedAndBlended), so that the smoothed face is never
// written out and read back, blurs the blend's fine detail itself, band by band of rows, and can
// take each source pixel through the blemish pass as it reads it.
// The eight-lane helpers (retouch_lanes.h) give and take 256-bit vectors, always inlined, so GCC's
// note on how the plain build would pass them says nothing here. The file is built on its own, not
// batched (see src/CMakeLists.txt), so the setting reaches no other file.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "effects/retouch_blend.h"
#include "effects/retouch_half_frame.h"
#include "effects/retouch_kernels.h"
#include "effects/retouch_lanes.h"
#include "effects/retouch_taps.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/gaussian_region.h"
#include "platform/image/region_kernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <span>
#include <utility>
#include <vector>

namespace tx {

namespace {

using namespace retouch_taps;
using namespace retouch_half;

std::atomic<bool> fullResolutionOnly {false};

int floorDiv2(int v)
{
    return v >> 1; // arithmetic shift: rounds towards −∞
}

// The half-resolution smoothing. The half-size copy holds the means of 2 × 2 blocks aligned to even
// coordinates (so that a pixel's value does not depend on the region rendered); block (i, j) sits
// at (2i + 1, 2j + 1). Its smoothing takes the same taps at half the radius, and a pixel reads it
// bilinearly from the four blocks around its centre. A pixel whose colour lies further than
// kApart (in the range weight's exponent) from any of those four blocks' colours is on an edge or
// a dot that the half-size copy blurs, and takes the full taps instead.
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

// Eight values of one channel of a region's row from column x, in natural order.
[[gnu::always_inline]] inline Channels naturalEight(const TileView& v, int x, int y)
{
    const Channels c = takeEight(v.at(x, y));
    const auto natural = [](Lanes t) { return __builtin_shufflevector(t, t, 0, 4, 1, 5, 2, 6, 3, 7); };
    return {natural(c.r), natural(c.g), natural(c.b), natural(c.a)};
}

// The skin blend of kLanes pixels from x0 of row y, whose mask is `mask`, fine blur in `fineBlur`,
// own colours c and smoothing sm (natural order, unpremultiplied), into sm.
[[gnu::always_inline]] inline void blendRun(const HalfFrame& f, const FineBand& fineBlur, int x0, int y,
    Lanes mask, const Lanes (&c)[3], Lanes (&sm)[3])
{
    using retouch_blend::Rgb3;
    Rgb3<Lanes> fineColour;
    if (fineBlur.px) {
        const Channels fine = naturalEight(*fineBlur.px, x0, y);
        const Lanes inv = fine.a > 0.0f ? 1.0f / fine.a : splat(1.0f);
        fineColour = {fine.r * inv, fine.g * inv, fine.b * inv};
    } else {
        const std::ptrdiff_t at = fineBlur.at(x0, y);
        fineColour
            = {load(fineBlur.plane[0] + at), load(fineBlur.plane[1] + at), load(fineBlur.plane[2] + at)};
    }
    const Rgb3<Lanes> out = retouch_blend::skinBlendColour(Rgb3<Lanes> {c[0], c[1], c[2]},
        Rgb3<Lanes> {sm[0], sm[1], sm[2]}, fineColour, naturalEight(*f.busy, x0, y).r, mask, f.amt, f.tex);
    sm[0] = out.r;
    sm[1] = out.g;
    sm[2] = out.b;
}

void unpremultiplyRow(const HalfFrame& f, int y)
{
    picked<convertRowBody>(f, y);
}

// Block row j: its two source rows unpremultiplied, and the means of their 2 × 2 blocks from block
// x0 on.
[[gnu::always_inline]] inline void unpremultiplyBlockRowBody(const HalfFrame& f, int j, int x0)
{
    convertRowBody(f, 2 * j);
    convertRowBody(f, 2 * j + 1);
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
    f.opaque.assign(std::size_t(s.height), 0);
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
        const float* m = f.mask->at(o.x, y);
        int a = 0, b = o.width;
        while (a < b && !(m[a] > 0))
            ++a;
        while (b > a && !(m[b - 1] > 0))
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

// The sums of all taps (red, green, blue, weight) of pixel x of row y, whose own colour is own,
// read from the unpremultiplied source: the taps, fractions and weights of tapSums (each tap
// weighed between its two rows, then across), for one pixel alone. The AVX2 build takes the seven
// taps of a row of taps side by side: the columns they read lie within N vectors from the first
// tap's (three up to a radius of about 11 pixels), which are weighed between their rows and from
// which permutes pick out the taps' columns.
#if defined(__x86_64__)
constexpr int kMostAcross = 8; // vectors of a row of taps the AVX2 build takes (radii up to about 31)

// Lane l of the N vectors v at float idx[l] of them; from[q] says which lanes take theirs from
// vector q or a later one.
template <int N>
[[gnu::always_inline, gnu::target("arch=x86-64-v3")]] inline __m256 pick(
    const __m256 (&v)[N], __m256i idx, const __m256 (&from)[N])
{
    __m256 r = _mm256_permutevar8x32_ps(v[0], idx);
    for (int q = 1; q < N; ++q)
        r = _mm256_blendv_ps(r, _mm256_permutevar8x32_ps(v[q], idx), from[q]);
    return r;
}

template <int N>
[[gnu::target("arch=x86-64-v3")]] void pixelTapSumsV3(
    const Planes& full, const TapSet& taps, int x, int y, const float (&own)[3], float k, float (&sums)[4])
{
    const __m256i i0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(taps.across0));
    const __m256i i1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(taps.across1));
    __m256 from0[N], from1[N];
    for (int q = 1; q < N; ++q) {
        const __m256i before = _mm256_set1_epi32(kLanes * q - 1);
        from0[q] = _mm256_castsi256_ps(_mm256_cmpgt_epi32(i0, before));
        from1[q] = _mm256_castsi256_ps(_mm256_cmpgt_epi32(i1, before));
    }
    const Lanes fxs = load(taps.acrossFx), use = load(taps.acrossUsed), kk = splat(k);
    const Lanes pr = splat(own[0]), pg = splat(own[1]), pb = splat(own[2]);
    const std::ptrdiff_t first = x + taps.x0 - full.x0();
    Sums s {};
    for (int j = 0; j < 7; ++j) {
        const Tap& row = taps.t[std::size_t(j * 7)];
        const Lanes fy = splat(row.fy);
        Lanes c[3];
        for (int ch = 0; ch < 3; ++ch) {
            const float* lo = full.row(ch, y + row.dy) + first;
            const float* hi = full.row(ch, y + row.dy + 1) + first;
            __m256 v[N];
            for (int q = 0; q < N; ++q) {
                const Lanes l = load(lo + kLanes * q);
                v[q] = l + (load(hi + kLanes * q) - l) * fy;
            }
            const Lanes t0 = pick(v, i0, from0);
            c[ch] = t0 + (Lanes(pick(v, i1, from1)) - t0) * fxs;
        }
        const Lanes dr = c[0] - pr, dg = c[1] - pg, db = c[2] - pb;
        const Lanes w = expNeg(load(taps.acrossLogSpatial[j]) - (dr * dr + dg * dg + db * db) * kk) * use;
        s.r += c[0] * w;
        s.g += c[1] * w;
        s.b += c[2] * w;
        s.w += w;
    }
    alignas(32) float lanes[4][kLanes];
    store(s.r, lanes[0]);
    store(s.g, lanes[1]);
    store(s.b, lanes[2]);
    store(s.w, lanes[3]);
    for (int q = 0; q < 4; ++q) {
        float sum = 0;
        for (int i = 0; i < 7; ++i)
            sum += lanes[q][i];
        sums[q] = sum;
    }
}

// The AVX2 sums for vectors enough to hold the columns of a row of taps; false where more are
// needed than kMostAcross.
bool pixelTapSumsAcross(
    const Planes& full, const TapSet& taps, int x, int y, const float (&own)[3], float k, float (&sums)[4])
{
    switch ((taps.x1 - taps.x0 + kLanes) / kLanes) { // the columns read: 0 … x1 − x0
    case 1:
    case 2:
        pixelTapSumsV3<2>(full, taps, x, y, own, k, sums);
        return true;
    case 3:
        pixelTapSumsV3<3>(full, taps, x, y, own, k, sums);
        return true;
    case 4:
        pixelTapSumsV3<4>(full, taps, x, y, own, k, sums);
        return true;
    case 5:
        pixelTapSumsV3<5>(full, taps, x, y, own, k, sums);
        return true;
    case 6:
        pixelTapSumsV3<6>(full, taps, x, y, own, k, sums);
        return true;
    case 7:
        pixelTapSumsV3<7>(full, taps, x, y, own, k, sums);
        return true;
    case kMostAcross:
        pixelTapSumsV3<kMostAcross>(full, taps, x, y, own, k, sums);
        return true;
    default:
        return false;
    }
}
#endif

void pixelTapSumsPlain(
    const Planes& full, const TapSet& taps, int x, int y, const float (&own)[3], float k, float (&sums)[4])
{
    float lanes[4][7] = {};
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i) {
            const Tap& t = taps.t[std::size_t(j * 7 + i)];
            float c[3], d2 = 0;
            for (int ch = 0; ch < 3; ++ch) {
                const float* lo = full.row(ch, y + t.dy) + (x + t.dx - full.x0());
                const float* hi = full.row(ch, y + t.dy + 1) + (x + t.dx - full.x0());
                const float v0 = lo[0] + (hi[0] - lo[0]) * t.fy, v1 = lo[1] + (hi[1] - lo[1]) * t.fy;
                c[ch] = v0 + (v1 - v0) * t.fx;
                d2 += (c[ch] - own[ch]) * (c[ch] - own[ch]);
            }
            const float w = fastExpNeg(t.logSpatial - d2 * k);
            for (int ch = 0; ch < 3; ++ch)
                lanes[ch][i] += c[ch] * w;
            lanes[3][i] += w;
        }
    for (int q = 0; q < 4; ++q) {
        float sum = 0;
        for (int i = 0; i < 7; ++i)
            sum += lanes[q][i];
        sums[q] = sum;
    }
}

// The open pixels xs (inside the output) of row y, which stand apart from the blocks around them,
// with the full taps: each pixel's mean into the blend where there is one, and onto the output.
[[gnu::always_inline]] inline void finishApart(
    const HalfFrame& f, const FineBand& fine, int y, const std::vector<int>& xs)
{
    const TapSet& taps = tapsOnThread(f.r);
    const int ox = f.out.rect.x;
    const float* in = f.src.row(y) + std::ptrdiff_t(ox - f.src.rect.x) * 4;
    float* o = f.out.row(y);
    for (const int x : xs) {
        const std::ptrdiff_t col = x - f.full.x0();
        const float own[3] = {f.full.row(0, y)[col], f.full.row(1, y)[col], f.full.row(2, y)[col]};
        float sums[4];
#if defined(__x86_64__)
        if (!hasX86_64V3() || !pixelTapSumsAcross(f.full, taps, x, y, own, f.k, sums))
#endif
            pixelTapSumsPlain(f.full, taps, x, y, own, f.k, sums);
        using retouch_blend::Rgb3;
        const float inv = 1.0f / (sums[3] > 0 ? sums[3] : 1.0f);
        Rgb3<float> sm = sums[3] > 0 ? Rgb3<float> {sums[0] * inv, sums[1] * inv, sums[2] * inv}
                                     : Rgb3<float> {own[0], own[1], own[2]};
        if (fine.given()) {
            Rgb3<float> fineColour;
            if (fine.px) {
                const float* fp = fine.px->at(x, y);
                const float fineInv = fp[3] > 0 ? 1.0f / fp[3] : 1.0f;
                fineColour = {fp[0] * fineInv, fp[1] * fineInv, fp[2] * fineInv};
            } else {
                const std::ptrdiff_t at = fine.at(x, y);
                fineColour = {fine.plane[0][at], fine.plane[1][at], fine.plane[2][at]};
            }
            sm = retouch_blend::skinBlendColour(Rgb3<float> {own[0], own[1], own[2]}, sm, fineColour,
                f.busy->at(x, y)[0], f.mask ? *f.mask->at(x, y) : 1.0f, f.amt, f.tex);
        }
        float* q = o + 4 * (x - ox);
        const float alpha = in[4 * (x - ox) + 3];
        q[0] = sm.r * alpha;
        q[1] = sm.g * alpha;
        q[2] = sm.b * alpha;
    }
}

// Runs of kLanes pixels from x0 (a multiple of kLanes) of which `lanes` (bit l for pixel x0 + l)
// stand apart from their blocks.
struct ApartRun {
    int x0;
    unsigned lanes;
};
// Runs with at least this many pixels apart (a row along an edge) take the full taps for all their
// pixels side by side, as the full kernel's row path does; fewer go pixel by pixel.
constexpr int kApartRunFrom = 3;

// The runs of row y with many pixels apart from their blocks, through the full taps kLanes pixels
// at a time: the source rows blended between their rows of taps over the columns the runs read,
// then each run's sums, its mean into the blend where there is one, onto the apart pixels of the
// output.
[[gnu::always_inline]] inline void finishApartRuns(
    const HalfFrame& f, const FineBand& fine, int y, const std::vector<ApartRun>& runs)
{
    const TapSet& taps = tapsOnThread(f.r);
    const int ox = f.out.rect.x, fx = f.full.x0();
    const float* in = f.src.row(y) + std::ptrdiff_t(ox - f.src.rect.x) * 4;
    float* o = f.out.row(y);
    thread_local TapRows vert;
    std::ptrdiff_t blended = PTRDIFF_MIN; // the columns blended so far end here
    for (const ApartRun& run : runs) {
        const std::ptrdiff_t col = run.x0 - fx;
        // From the last column blended before, whose difference from the next needs the next.
        const std::ptrdiff_t start = col + taps.x0, to = col + kLanes + taps.x1;
        const std::ptrdiff_t from = blended > start ? blended - 1 : start;
        if (from < to)
            vert.blend(f.full, taps, y, from, to);
        blended = std::max(blended, to);
        Lanes c[3], sm[3];
        for (int ch = 0; ch < 3; ++ch)
            c[ch] = load(f.full.row(ch, y) + col);
        const Sums s = tapSums(vert, taps, col, c[0], c[1], c[2], f.k);
        const Lanes inv = 1.0f / (s.w > 0.0f ? s.w : splat(1));
        sm[0] = s.w > 0.0f ? s.r * inv : c[0];
        sm[1] = s.w > 0.0f ? s.g * inv : c[1];
        sm[2] = s.w > 0.0f ? s.b * inv : c[2];
        if (fine.given())
            blendRun(f, fine, run.x0, y, f.mask ? load(f.mask->at(run.x0, y)) : splat(1), c, sm);
        for (int l = 0; l < kLanes; ++l)
            if (run.lanes & (1u << l)) {
                float* q = o + 4 * (run.x0 + l - ox);
                const float alpha = in[4 * (run.x0 + l - ox) + 3];
                q[0] = sm[0][l] * alpha;
                q[1] = sm[1][l] * alpha;
                q[2] = sm[2][l] * alpha;
            }
    }
}

// Output row y: each open pixel's smoothing read from the blocks around it, or taken with the full
// taps where the pixel stands apart from those blocks; closed pixels keep their colour.
[[gnu::always_inline]] inline void finishRowBody(const HalfFrame& f, const FineBand& fine, int y)
{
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
    const Lanes wx {0.75f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f}; // of each pixel's right block
    thread_local std::vector<int> apartPixels;
    thread_local std::vector<ApartRun> apartRuns;
    apartPixels.clear();
    apartRuns.clear();
    // Runs start at multiples of kLanes, so that the blocks each lane reads sit at fixed places.
    for (int x0 = a & ~(kLanes - 1); x0 < b; x0 += kLanes) {
        const Lanes mask = f.mask ? load(f.mask->at(x0, y)) : splat(1);
        if (!anyLane(mask > 0.0f)) {
            // A run the mask closes (a hole in the span: an eye, the lips) keeps its colour.
            const int from = std::max(a - x0, 0), to = std::min(b - x0, kLanes);
            std::copy_n(in + 4 * (x0 + from - ox), std::size_t(to - from) * 4, o + 4 * (x0 + from - ox));
            continue;
        }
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
        // Open pixels apart from their blocks are listed here and go through the full taps after
        // the row's runs, which give them the blocks' smoothing for now.
        if (const auto away = apart * f.k > kApart && open > 0.0f; anyLane(away)) {
            // Counted over all lanes, inside the output or not, so that a pixel takes the same
            // path whatever region is rendered.
            int count = 0;
            for (int l = 0; l < kLanes; ++l)
                count += away[l] != 0;
            unsigned lanes = 0;
            for (int l = std::max(a - x0, 0); l < std::min(b - x0, kLanes); ++l)
                if (away[l]) {
                    if (count < kApartRunFrom)
                        apartPixels.push_back(x0 + l);
                    lanes |= 1u << l;
                }
            if (count >= kApartRunFrom && lanes)
                apartRuns.push_back({x0, lanes});
        }
        if (fine.given())
            blendRun(f, fine, x0, y, mask, c, sm);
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
    if (!apartRuns.empty())
        finishApartRuns(f, fine, y, apartRuns);
    if (!apartPixels.empty())
        finishApart(f, fine, y, apartPixels);
}

// Output rows y0 … y1 − 1. Where the blend's fine blur is taken here, it is first blurred over these
// rows, from source rows still in the cache, and over the columns their runs read.
void finishRows(const HalfFrame& f, int y0, int y1)
{
    FineBand fine {f.fine};
    TileView band;
    if (f.busy && !f.fine) {
        // Over the columns of the runs that cross the rows' open spans.
        int x0 = INT32_MAX, x1 = INT32_MIN;
        for (int y = y0; y < y1; ++y)
            if (const auto [a, b] = f.open[std::size_t(y - f.out.rect.y)]; a < b) {
                x0 = std::min(x0, a & ~(kLanes - 1));
                x1 = std::max(x1, ((b - 1) & ~(kLanes - 1)) + kLanes);
            }
        if (x0 < x1) {
            const PixelRect r {x0, y0, x1 - x0, y1 - y0};
            const int d = int(f.fineWeights.size()) - 1;
            const ParallelFor serially = [](int count, const std::function<void(int)>& body) {
                for (int i = 0; i < count; ++i)
                    body(i);
            };
            const auto first = f.opaque.begin() + (r.y - d - f.src.rect.y);
            thread_local std::vector<float> px;
            if (std::all_of(first, first + (r.height + 2 * d), [](char o) { return o != 0; })) {
                // Opaque rows blur to alpha 1: the colour planes alone, three floats a pixel.
                const std::size_t n = std::size_t(r.width) * std::size_t(r.height);
                px.resize(3 * n);
                for (int c = 0; c < 3; ++c) {
                    separableBlur(serially, f.full.row(c, r.y - d) + (r.x - d - f.full.x0()),
                        std::ptrdiff_t(f.full.stride()), px.data() + std::size_t(c) * n, r.width, r.width,
                        r.height, 1, f.fineWeights);
                    fine.plane[c] = px.data() + std::size_t(c) * n;
                }
                fine.stride = r.width;
                fine.x0 = r.x;
                fine.y0 = r.y;
            } else {
                px.resize(std::size_t(r.width) * std::size_t(r.height) * 4);
                band = {px.data(), r.width * 4, r};
                const float* from = f.src.at(r.x - d, r.y - d);
                std::ptrdiff_t stride = f.src.stride;
                if (f.blemish > 0) {
                    // The source as the blemish pass leaves it: its cleaned colour premultiplied.
                    const PixelRect read = r.outset(d, d);
                    thread_local std::vector<float> cleaned;
                    cleaned.resize(std::size_t(read.width) * std::size_t(read.height) * 4);
                    for (int y = read.y; y < read.maxY(); ++y) {
                        const float* a = f.src.at(read.x, y) + 3;
                        float* o = cleaned.data() + std::size_t(y - read.y) * std::size_t(read.width) * 4;
                        for (int c = 0; c < 3; ++c) {
                            const float* v = f.full.row(c, y) + (read.x - f.full.x0());
                            for (int i = 0; i < read.width; ++i)
                                o[4 * i + c] = v[i] * a[4 * i];
                        }
                        for (int i = 0; i < read.width; ++i)
                            o[4 * i + 3] = a[4 * i];
                    }
                    from = cleaned.data();
                    stride = std::ptrdiff_t(read.width) * 4;
                }
                separableBlur(
                    serially, from, stride, band.data, band.stride, r.width, r.height, 4, f.fineWeights);
                fine.px = &band;
            }
        }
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

// Inputs: the source and the mask (a plane) over the output widened by the margin, for the blend
// the texture map and where given the fine blur too (over the output widened by KA::blendReach());
// arguments r, sigR, for the blend amt, tex, the fine blur's sigma and the blemish pass's amount
// (above 0: the source is cleaned as it is read).
void halfSmoothing(std::span<const TileView> in, std::span<const CoverageView> planes, const TileView& out,
    std::span<const ImageVector> a, const ParallelFor& parallelFor)
{
    thread_local HalfPlanes p;
    HalfFrame f {in[0], in.size() > 1 ? &planes[1] : nullptr, out, arg(a, 0), rangeFactor(arg(a, 1)), p.full,
        p.half, p.smooth, p.open, p.opaque};
    if (in.size() > 2) {
        f.busy = &in[2];
        f.fine = in.size() > 3 ? &in[3] : nullptr;
        if (!f.fine)
            f.fineWeights = fineBlurWeights(arg(a, 4), arg(a, 0));
        f.amt = arg(a, 2);
        f.tex = arg(a, 3);
        if (f.mask && !f.fine)
            f.blemish = std::max(arg(a, 5), 0.0f);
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

const RegionKernel kHalfSmoothing(halfSmoothing, {1});

// Radii from which the half-size copy is used: its taps are then at least a pixel of it apart, and
// the 2 × 2 means and the interpolation add about a sixteenth to the spatial weight's variance.
constexpr double kHalfFrom = 6;

} // namespace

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
    double radius, double sigR, double amt, double tex, double sigmaFine, double blemish)
{
    if (!bilateral() || !skinBlend() || radius < kHalfFrom
        || fullResolutionOnly.load(std::memory_order_relaxed))
        return {};
    const int reach = smoothingReach(radius);
    if (fineBlurWeights(sigmaFine, radius).empty()) {
        if (blemish > 0)
            return {}; // the fine blur would have to be taken of the cleaned source beforehand
        return kHalfSmoothing.apply(r, {reach, reach, blendReach()},
            {s, m, busy, gaussianOver(s, r.insetBy(-blendReach(), -blendReach()), sigmaFine)},
            {radius, sigR, amt, tex, sigmaFine});
    }
    if (blemish > 0 && !blemishPair())
        return {};
    return kHalfSmoothing.apply(r, {reach, reach, blendReach()}, {s, m, busy},
        {radius, sigR, amt, tex, sigmaFine, std::max(blemish, 0.0)});
}

int KA::blendReach()
{
    return kLanes; // the runs of eight pixels that cross the output's edges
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
