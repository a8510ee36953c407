// Inside the image layer: the bilinear samples of a warp, a run of positions at a time, from a
// window of working pixels or straight from a picture's 8-bit bytes (which spares converting the
// whole picture first). Either way a position whose four taps lie inside the window (and, for a
// clamped picture, within the reach the kernel declared) is weighed straight from it; the others
// take the general rules of bilinear.h: taps outside the window are transparent, or for a clamped
// picture read the window's nearest pixel while within reach; where every tap that weighs is opaque,
// so is the sample.
#pragma once

#include "platform/image/bgra_node.h"
#include "platform/image/bilinear.h"
#include "platform/image/image_nodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

// The longest run of positions sampled at once.
constexpr int kWarpRun = 256;

// The taps' interior: the first tap of a position from (x0, y0) up to, not including, (x1, y1).
struct TapInterior {
    double x0, y0, x1, y1;
    TapInterior(PixelRect window, const PixelRect& reach, bool edges)
    {
        if (edges)
            window = window.intersected(reach);
        x0 = window.x;
        y0 = window.y;
        x1 = window.maxX() - 1;
        y1 = window.maxY() - 1;
    }
    // Also false for positions that are not numbers.
    bool holds(double flx, double fly) const { return flx >= x0 && flx < x1 && fly >= y0 && fly < y1; }
};

// n samples from a window of working pixels, as sampleBilinearEdges (edges) or sampleBilinear would
// take them one by one. Built for AVX2 too (see picked).
[[gnu::always_inline]] inline void sampleRun(const TileView& in, const PixelRect& reach, bool edges,
    const double* sx, const double* sy, float* o, int n)
{
    const TapInterior inner(in.rect, reach, edges);
    for (int i = 0; i < n; ++i, o += 4) {
        const double fx = sx[i] - 0.5, fy = sy[i] - 0.5;
        const double flx = std::floor(fx), fly = std::floor(fy);
        if (inner.holds(flx, fly)) {
            blendInterior(in, int(flx), int(fly), float(fx - flx), float(fy - fly), o);
            continue;
        }
        if (edges)
            sampleBilinearEdges(in, reach, sx[i], sy[i], o);
        else
            sampleBilinear(in, sx[i], sy[i], o);
    }
}

// One sample from the bytes of picture within window (a part of the picture), by the general rules.
inline void sampleBytesAnywhere(const BgraNode& picture, const PixelRect& window, const PixelRect& reach,
    bool edges, double sx, double sy, float* o)
{
    o[0] = o[1] = o[2] = o[3] = 0;
    const double fx = sx - 0.5, fy = sy - 0.5;
    if (window.isEmpty() || !(std::abs(fx) < 1e9 && std::abs(fy) < 1e9))
        return;
    if (edges && !(fx >= reach.x - 1.0 && fx < reach.maxX() && fy >= reach.y - 1.0 && fy < reach.maxY()))
        return;
    const double flx = std::floor(fx), fly = std::floor(fy);
    const int ix = int(flx), iy = int(fly);
    const int xs[2] = {ix, ix + 1}, ys[2] = {iy, iy + 1};
    const float tx = float(fx - flx), ty = float(fy - fly);
    const float wx[2] = {1 - tx, tx}, wy[2] = {1 - ty, ty};
    bool opaque = true; // every tap that weighs is read and opaque
    for (int j = 0; j < 2; ++j) {
        if (wy[j] == 0)
            continue;
        int y = ys[j];
        if (edges ? y < reach.y || y >= reach.maxY() : y < window.y || y >= window.maxY()) {
            opaque = false;
            continue;
        }
        if (edges)
            y = std::clamp(y, window.y, window.maxY() - 1);
        for (int i = 0; i < 2; ++i) {
            if (wx[i] == 0)
                continue;
            int x = xs[i];
            if (edges ? x < reach.x || x >= reach.maxX() : x < window.x || x >= window.maxX()) {
                opaque = false;
                continue;
            }
            if (edges)
                x = std::clamp(x, window.x, window.maxX() - 1);
            const std::uint8_t* p = picture.pixelAt(x, y);
            const float w = wx[i] * wy[j];
            // Bytes are B, G, R, A.
            o[0] += kByteToFloat[p[2]] * w;
            o[1] += kByteToFloat[p[1]] * w;
            o[2] += kByteToFloat[p[0]] * w;
            o[3] += kByteToFloat[p[3]] * w;
            opaque = opaque && p[3] == 255;
        }
    }
    if (opaque)
        o[3] = 1.0f;
}

#if defined(__x86_64__)
// Where the four taps of each of n positions start, as offsets from an origin (base + x · pixel +
// y · row, in bytes or floats), and their weights; −1 where the taps do not all lie inside. A loop of its own
// that vectorises, ahead of the loop that reads the taps.
struct TapPlan {
    int off[kWarpRun];
    float w[kWarpRun][4]; // the taps (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1)
};

template <bool Clamp>
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline void planTapsV3(const PixelRect& window,
    const PixelRect& reach, bool edges, double base, double pixel, double row, const double* sx,
    const double* sy, int n, TapPlan& plan)
{
    const TapInterior inner(window, reach, edges);
    const double wx0 = window.x, wy0 = window.y, wx1 = window.maxX() - 1, wy1 = window.maxY() - 1;
    const double rx0 = reach.x, ry0 = reach.y, rx1 = double(reach.maxX()) - 1, ry1 = double(reach.maxY()) - 1;
    for (int i = 0; i < n; ++i) {
        double fx = sx[i] - 0.5, fy = sy[i] - 0.5;
        double flx = std::floor(fx), fly = std::floor(fy);
        bool ok = inner.holds(flx, fly);
        if constexpr (Clamp) {
            // All four taps within reach: the position moved onto the window.
            const bool reachable = (flx >= rx0) & (flx < rx1) & (fly >= ry0) & (fly < ry1);
            fx = std::min(std::max(fx, wx0), wx1);
            fy = std::min(std::max(fy, wy0), wy1);
            flx = std::min(std::floor(fx), wx1 - 1);
            fly = std::min(std::floor(fy), wy1 - 1);
            ok = reachable & (flx >= wx0) & (fly >= wy0);
        }
        const double at = ok ? base + flx * pixel + fly * row : -1.0;
        plan.off[i] = int(at);
        const float tx = float(fx - flx), ty = float(fy - fly);
        plan.w[i][0] = (1 - tx) * (1 - ty);
        plan.w[i][1] = tx * (1 - ty);
        plan.w[i][2] = (1 - tx) * ty;
        plan.w[i][3] = tx * ty;
    }
}

// window: the pixels held; edges: a clamped picture, whose taps within reach read the window's
// nearest pixel. Such a position beyond the window reads what the position moved onto the window's
// outermost pixel centres reads, and is planned so (where the window is two pixels wide and high).
[[gnu::target("arch=x86-64-v3")]] inline void planTapsV3(const PixelRect& window, const PixelRect& reach,
    bool edges, double base, double pixel, double row, const double* sx, const double* sy, int n,
    TapPlan& plan)
{
    if (edges && window.width > 1 && window.height > 1)
        planTapsV3<true>(window, reach, edges, base, pixel, row, sx, sy, n, plan);
    else
        planTapsV3<false>(window, reach, edges, base, pixel, row, sx, sy, n, plan);
}

// The taps of pixel i of a plan weighed together, from the lower pair a (two pixels side by side)
// and the upper pair b, each as eight floats.
[[gnu::target("arch=x86-64-v3")]] inline __m128 blendTapsV3(const TapPlan& plan, int i, __m256 a, __m256 b)
{
    const __m256 w = _mm256_castps128_ps256(_mm_loadu_ps(plan.w[i]));
    const __m256 wa = _mm256_permutevar8x32_ps(w, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
    const __m256 wb = _mm256_permutevar8x32_ps(w, _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3));
    const __m256 sum = _mm256_fmadd_ps(b, wb, _mm256_mul_ps(a, wa));
    return _mm_add_ps(_mm256_castps256_ps128(sum), _mm256_extractf128_ps(sum, 1));
}

// v with its alpha (lane 3) exactly 1 where the alphas of all four taps (lanes 3 and 7 of the lower
// pair a and the upper pair b) are `full`: the weights need not add up to exactly 1, and an opaque
// picture must sample exactly opaque, so that the layers beneath it can be skipped.
[[gnu::target("arch=x86-64-v3")]] inline __m128 opaqueTapsV3(__m128 v, __m256 a, __m256 b, __m256 full)
{
    const __m256 both = _mm256_and_ps(_mm256_cmp_ps(a, full, _CMP_EQ_OQ), _mm256_cmp_ps(b, full, _CMP_EQ_OQ));
    const __m128 all = _mm_and_ps(_mm_and_ps(_mm256_castps256_ps128(both), _mm256_extractf128_ps(both, 1)),
        _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1)));
    return _mm_blendv_ps(v, _mm_set1_ps(1.0f), all);
}

// Whether pixel i of a plan reads its first tap alone (a position on a pixel centre): its value is
// then that tap's, as the weighing would give it (the other taps weigh exactly nothing), and the
// other taps need not be read.
[[gnu::target("arch=x86-64-v3")]] inline bool wholeTapV3(const TapPlan& plan, int i)
{
    const __m128 w = _mm_loadu_ps(plan.w[i]);
    return _mm_movemask_ps(_mm_cmpeq_ps(w, _mm_setr_ps(1, 0, 0, 0))) == 0xf;
}

// n samples from a window of working pixels, for processors with AVX2 and FMA: as sampleRun.
[[gnu::target("arch=x86-64-v3")]] inline void sampleRunV3(const TileView& in, const PixelRect& reach,
    bool edges, const double* sx, const double* sy, float* o, int n)
{
    TapPlan plan;
    planTapsV3(in.rect, reach, edges, -double(in.rect.y) * in.stride - 4.0 * in.rect.x, 4, in.stride, sx, sy,
        n, plan);
    const __m256 one = _mm256_set1_ps(1.0f);
    for (int i = 0; i < n; ++i, o += 4) {
        if (plan.off[i] < 0) {
            if (edges)
                sampleBilinearEdges(in, reach, sx[i], sy[i], o);
            else
                sampleBilinear(in, sx[i], sy[i], o);
            continue;
        }
        const float* p = in.data + plan.off[i];
        if (wholeTapV3(plan, i)) {
            _mm_storeu_ps(o, _mm_loadu_ps(p));
            continue;
        }
        const __m256 a = _mm256_loadu_ps(p), b = _mm256_loadu_ps(p + in.stride);
        _mm_storeu_ps(o, opaqueTapsV3(blendTapsV3(plan, i, a, b), a, b, one));
    }
}

// Two pixels side by side, B, G, R, A bytes as eight floats.
[[gnu::target("arch=x86-64-v3")]] inline __m256 bytePairV3(const std::uint8_t* p)
{
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// n samples straight from the bytes of picture within window, for processors with AVX2 and FMA.
// The taps are weighed as bytes and the sum taken to working values once.
[[gnu::target("arch=x86-64-v3")]] inline void sampleBytesRunV3(const BgraNode& picture,
    const PixelRect& window, const PixelRect& reach, bool edges, const double* sx, const double* sy, float* o,
    int n)
{
    const std::ptrdiff_t up = -std::ptrdiff_t(picture.bytesPerRow()); // one row up in working space
    TapPlan plan;
    planTapsV3(window, reach, edges, double(picture.height() - 1) * picture.bytesPerRow(), 4, double(up), sx,
        sy, n, plan);
    const __m128 inv = _mm_set1_ps(1.0f / 255.0f), k255 = _mm_set1_ps(255.0f);
    const __m256 full = _mm256_set1_ps(255.0f);
    // Unclamped, a position a pixel or more outside the window weighs no tap of it: transparent.
    const double x0 = window.x - 0.5, y0 = window.y - 0.5, x1 = window.maxX() + 0.5, y1 = window.maxY() + 0.5;
    const __m256 pairInv = _mm256_set1_ps(1.0f / 255.0f), pairK255 = _mm256_set1_ps(255.0f);
    const __m256 alphas = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1));
    const __m256i lanes[4]
        = {_mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1), _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3),
            _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5), _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7)};
    const bool opaque = picture.opaque();
    for (int i = 0; i < n;) {
        float* const o0 = o + 4 * std::ptrdiff_t(i);
        // Two positions whose taps both lie inside, weighed side by side: each lane takes the same
        // steps as the one-position form below, so the values are the same.
        if (i + 1 < n && plan.off[i] >= 0 && plan.off[i + 1] >= 0) {
            const std::uint8_t* p = picture.data() + plan.off[i];
            const std::uint8_t* q = picture.data() + plan.off[i + 1];
            // The next output row reads the picture's next row up, at about these places: asked
            // for a row ahead (once a cache line of it), rather than waited for when it is read. (An
            // address, not a pointer: beside the picture's first or last row it lies outside it.)
            if ((i & 15) == 0)
                __builtin_prefetch(
                    reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) + 2 * up));
            const __m256 a0 = bytePairV3(p), b0 = bytePairV3(p + up);
            const __m256 a1 = bytePairV3(q), b1 = bytePairV3(q + up);
            const __m256 w = _mm256_loadu_ps(plan.w[i]); // both positions' four weights
            const __m256 s0 = _mm256_fmadd_ps(b0, _mm256_permutevar8x32_ps(w, lanes[1]),
                _mm256_mul_ps(a0, _mm256_permutevar8x32_ps(w, lanes[0])));
            const __m256 s1 = _mm256_fmadd_ps(b1, _mm256_permutevar8x32_ps(w, lanes[3]),
                _mm256_mul_ps(a1, _mm256_permutevar8x32_ps(w, lanes[2])));
            const __m256 sum
                = _mm256_add_ps(_mm256_permute2f128_ps(s0, s1, 0x20), _mm256_permute2f128_ps(s0, s1, 0x31));
            const __m256 d = _mm256_mul_ps(sum, pairInv);
            const __m256 v = _mm256_fmadd_ps(_mm256_fnmadd_ps(d, pairK255, sum), pairInv, d);
            // Every tap of a picture known to be opaque is opaque: its alphas need not be compared.
            __m256 r = _mm256_blend_ps(v, _mm256_set1_ps(1.0f), 0x88);
            if (!opaque) {
                const __m256 both0
                    = _mm256_and_ps(_mm256_cmp_ps(a0, full, _CMP_EQ_OQ), _mm256_cmp_ps(b0, full, _CMP_EQ_OQ));
                const __m256 both1
                    = _mm256_and_ps(_mm256_cmp_ps(a1, full, _CMP_EQ_OQ), _mm256_cmp_ps(b1, full, _CMP_EQ_OQ));
                const __m256 all = _mm256_and_ps(_mm256_and_ps(_mm256_permute2f128_ps(both0, both1, 0x20),
                                                     _mm256_permute2f128_ps(both0, both1, 0x31)),
                    alphas);
                r = _mm256_blendv_ps(v, _mm256_set1_ps(1.0f), all);
            }
            _mm256_storeu_ps(o0, _mm256_permute_ps(r, _MM_SHUFFLE(3, 0, 1, 2))); // B G R A → R G B A
            i += 2;
            continue;
        }
        if (plan.off[i] < 0) {
            if (!edges && !(sx[i] > x0 && sx[i] < x1 && sy[i] > y0 && sy[i] < y1))
                _mm_storeu_ps(o0, _mm_setzero_ps());
            else
                sampleBytesAnywhere(picture, window, reach, edges, sx[i], sy[i], o0);
            ++i;
            continue;
        }
        const std::uint8_t* p = picture.data() + plan.off[i];
        // The weighed sum of bytes over 255: the product with the reciprocal, corrected by its
        // remainder, so that a tap read whole (a copy) gives exactly byte / 255.
        const __m256 a = bytePairV3(p), b = bytePairV3(p + up);
        const __m128 sum = blendTapsV3(plan, i, a, b);
        const __m128 q = _mm_mul_ps(sum, inv);
        const __m128 v = opaqueTapsV3(_mm_fmadd_ps(_mm_fnmadd_ps(q, k255, sum), inv, q), a, b, full);
        _mm_storeu_ps(o0, _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2))); // B G R A → R G B A
        ++i;
    }
}
#endif

} // namespace tx
