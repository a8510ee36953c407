#include "platform/image/box_pass.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/pixel4.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

namespace {

// The horizontal running sums of N rows at once (src[k] → dst[k], w pixels each, src[k] readable
// from −mx to w + mx): one row's sum is a chain of dependent additions, and N independent chains
// side by side keep the adder busy.
template <int N>
[[gnu::always_inline]] inline void boxRows(
    const float* const* src, float* const* dst, int w, int ix, float fx, float nx)
{
    const int mx = ix + (fx > 0 ? 1 : 0);
    Pixel4 sum[N];
    for (int k = 0; k < N; ++k) {
        sum[k] = splatPixel(0);
        for (int d = -ix; d <= ix; ++d)
            sum[k] += loadPixel(src[k] + d * 4);
    }
    for (int x = 0; x < w; ++x) {
        for (int k = 0; k < N; ++k) {
            const float* base = src[k];
            Pixel4 v = sum[k];
            if (fx > 0)
                v += (loadPixel(base + (x - mx) * 4) + loadPixel(base + (x + mx) * 4)) * splatPixel(fx);
            storePixel(dst[k] + x * 4, v * splatPixel(nx));
            sum[k] += loadPixel(base + (x + ix + 1) * 4) - loadPixel(base + (x - ix) * 4);
        }
    }
}

#if defined(__x86_64__)
// Two pixels in one 256-bit vector: one row's in the low half, the next row's in the high.
using BoxPair = float __attribute__((vector_size(32)));

// The pixels x of rows lo and hi, as one pair.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline BoxPair boxPairAt(
    const float* lo, const float* hi, int x)
{
    return _mm256_loadu2_m128(hi + x * 4, lo + x * 4);
}

[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline void storeBoxPair(
    float* lo, float* hi, int x, const BoxPair& v)
{
    _mm256_storeu2_m128(hi + x * 4, lo + x * 4, v);
}

// boxRows<4> in the AVX2 build: rows 0 and 1 share one 256-bit vector and rows 2 and 3 another,
// so that a step is two chains of 256-bit operations rather than four of 128. Every lane makes the
// same operations in the same order as boxRows's, so the sums are the same to the bit. Fraction:
// whether fx > 0, decided once rather than at every pixel. A call of its own (boxPassBody's
// lambdas are not built for AVX2 and cannot take it inline), once per four rows.
template <bool Fraction>
[[gnu::target("arch=x86-64-v3")]] void boxRowPairs(
    const float* const* src, float* const* dst, int w, int ix, float fx, float nx)
{
    const float *s0 = src[0], *s1 = src[1], *s2 = src[2], *s3 = src[3];
    float *d0 = dst[0], *d1 = dst[1], *d2 = dst[2], *d3 = dst[3];
    const int mx = ix + 1;
    BoxPair a {}, b {};
    for (int d = -ix; d <= ix; ++d) {
        a += boxPairAt(s0, s1, d);
        b += boxPairAt(s2, s3, d);
    }
    for (int x = 0; x < w; ++x) {
        BoxPair va = a, vb = b;
        if constexpr (Fraction) {
            va += (boxPairAt(s0, s1, x - mx) + boxPairAt(s0, s1, x + mx)) * fx;
            vb += (boxPairAt(s2, s3, x - mx) + boxPairAt(s2, s3, x + mx)) * fx;
        }
        storeBoxPair(d0, d1, x, va * nx);
        storeBoxPair(d2, d3, x, vb * nx);
        a += boxPairAt(s0, s1, x + ix + 1) - boxPairAt(s0, s1, x - ix);
        b += boxPairAt(s2, s3, x + ix + 1) - boxPairAt(s2, s3, x - ix);
    }
}
#endif

// The horizontal sums of four rows: in pairs in the AVX2 build (Pairs), else side by side.
template <bool Pairs>
[[gnu::always_inline]] inline void boxFourRows(
    const float* const* src, float* const* dst, int w, int ix, float fx, float nx)
{
#if defined(__x86_64__)
    if constexpr (Pairs)
        return fx > 0 ? boxRowPairs<true>(src, dst, w, ix, fx, nx)
                      : boxRowPairs<false>(src, dst, w, ix, fx, nx);
#endif
    boxRows<4>(src, dst, w, ix, fx, nx);
}

// The rows of the horizontal sums one sweep of the vertical pass reads.
struct BoxSweepRows {
    const float *above0, *below0, *enter0, *leave0; // of the first row
    const float *above1, *below1, *enter1, *leave1; // of the second (the first when swept alone)
};

// The vertical pass's sweep over n floats: writes o0 (when Two) and o1 from the running sums, and
// moves the sums on past them (when Advance). Each sum is read and written once per two rows, with
// the same additions as row by row. (Every row restricted: the compiler would otherwise have to
// check that none of the eleven overlaps another, and leaves the loop scalar.)
template <bool Fraction, bool Two, bool Advance>
[[gnu::always_inline]] inline void boxSweep(float* __restrict sum, float* __restrict o0, float* __restrict o1,
    BoxSweepRows r, std::size_t n, float fy, float ny)
{
    const float* __restrict above0 = r.above0;
    const float* __restrict below0 = r.below0;
    const float* __restrict enter0 = r.enter0;
    const float* __restrict leave0 = r.leave0;
    const float* __restrict above1 = r.above1;
    const float* __restrict below1 = r.below1;
    const float* __restrict enter1 = r.enter1;
    const float* __restrict leave1 = r.leave1;
    for (std::size_t i = 0; i < n; ++i) {
        float v = sum[i];
        if constexpr (Two) {
            if constexpr (Fraction)
                o0[i] = (v + (above0[i] + below0[i]) * fy) * ny;
            else
                o0[i] = v * ny;
            v = v + (enter0[i] - leave0[i]);
        }
        if constexpr (Fraction)
            o1[i] = (v + (above1[i] + below1[i]) * fy) * ny;
        else
            o1[i] = v * ny;
        if constexpr (Advance)
            sum[i] = v + (enter1[i] - leave1[i]);
    }
}

// boxPass's body (see box_pass.h), also built for AVX2: the vertical pass is plain loops along
// whole rows, which the compiler widens to the vector length of each build; the horizontal one
// takes its rows in pairs there (Pairs, see boxRowPairs).
template <bool Pairs>
[[gnu::always_inline]] inline void boxPassBody(const TileView& in, const TileView& out, double rx, double ry)
{
    const int ix = int(std::floor(rx)), iy = int(std::floor(ry));
    const float fx = float(rx - ix), fy = float(ry - iy);
    const int my = iy + (fy > 0 ? 1 : 0);
    const int w = out.rect.width, h = out.rect.height;
    const float nx = 1.0f / float(2 * rx + 1), ny = 1.0f / float(2 * ry + 1);
    // The horizontal sums of rows −my … h − 1 + my (relative to the output's first row), made
    // kRows at a time just before the vertical pass needs them, into a ring that holds the
    // window of two output rows, the row entering it and one batch ahead: a few rows that stay in
    // the nearest cache instead of the whole tile's sums.
    constexpr int kRows = 4;
    const std::size_t stride = std::size_t(w) * 4;
    const int lastRow = h - 1 + my, ring = 2 * my + 3 + kRows;
    // Ring rows a cache line longer than their pixels: a whole tile's rows are 4 KiB, and rows
    // that far apart would all fall in the same few sets of the nearest cache and evict each other.
    const std::size_t pitch = stride + 16;
    thread_local std::vector<float> tmp;
    tmp.resize(pitch * std::size_t(ring));
    const auto rowOf = [&](int d) { return tmp.data() + std::size_t((d + my) % ring) * pitch; };
    int made = -my; // the next row to make
    const auto makeThrough = [&](int last) __attribute__((always_inline))
    {
        while (made <= std::min(last, lastRow)) {
            const int n = std::min(kRows, lastRow + 1 - made);
            const float* src[kRows];
            float* dst[kRows];
            for (int k = 0; k < n; ++k) {
                src[k] = in.row(out.rect.y + made + k) + std::ptrdiff_t(out.rect.x - in.rect.x) * 4;
                dst[k] = rowOf(made + k);
            }
            if (n == kRows) {
                boxFourRows<Pairs>(src, dst, w, ix, fx, nx);
            } else {
                for (int k = 0; k < n; ++k)
                    boxRows<1>(src + k, dst + k, w, ix, fx, nx);
            }
            made += n;
        }
    };
    // Vertical pass row by row: one running sum per column, so every step reads and writes whole
    // rows in memory order rather than striding down a column. Rows hold whole pixels (4 floats).
    thread_local std::vector<float> colSum;
    colSum.assign(stride, 0.0f);
    float* sum = colSum.data();
    makeThrough(iy);
    for (int d = -iy; d <= iy; ++d) {
        const float* r = rowOf(d);
        for (std::size_t i = 0; i < stride; ++i)
            sum[i] += r[i];
    }
    // One sweep writes output rows y and y + 1 (Two) or y alone and moves the sums on past them
    // (the last row only writes: the row that would enter lies beyond the window when fy is 0).
    const auto sweep = [&](int y, auto fraction, auto two, auto advance) __attribute__((always_inline))
    {
        constexpr bool kTwo = decltype(two)::value, kAdvance = decltype(advance)::value;
        const int z = kTwo ? y + 1 : y; // the last row written
        makeThrough(std::max(z + my, kAdvance ? z + iy + 1 : z));
        boxSweep<decltype(fraction)::value, kTwo, kAdvance>(sum, out.row(out.rect.y + y),
            out.row(out.rect.y + z),
            {rowOf(y - my), rowOf(y + my), rowOf(y + iy + 1), rowOf(y - iy), rowOf(z - my), rowOf(z + my),
                rowOf(std::min(z + iy + 1, lastRow)), rowOf(z - iy)},
            stride, fy, ny);
    };
    const auto sweepRows = [&](int y, auto fraction) __attribute__((always_inline))
    {
        if (y + 1 >= h)
            sweep(y, fraction, std::false_type {}, std::false_type {});
        else if (y + 2 >= h)
            sweep(y, fraction, std::true_type {}, std::false_type {});
        else
            sweep(y, fraction, std::true_type {}, std::true_type {});
    };
    for (int y = 0; y < h; y += 2)
        fy > 0 ? sweepRows(y, std::true_type {}) : sweepRows(y, std::false_type {});
}

} // namespace

void boxPass(const TileView& in, const TileView& out, double rx, double ry)
{
#if defined(__x86_64__)
    if (hasX86_64V3())
        return onX86_64V3<boxPassBody<true>>(in, out, rx, ry);
#endif
    boxPassBody<false>(in, out, rx, ry);
}

} // namespace tx
