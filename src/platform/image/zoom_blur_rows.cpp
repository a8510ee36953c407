#include "platform/image/zoom_blur_rows.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx::zoomrows {

#if defined(__x86_64__)
namespace {

// Two pixels of each of n rows scaled across as acrossBody scales them (a and t from the first), for
// processors with AVX2, given their weights spread over the channels, into h: where the two read
// neighbours (most pairs, as a pass's scale lies close to 1) one load holds each side, else each
// pixel is loaded on its own.
template <int n>
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline void scaledTwoOf(
    const float* const* rows, const std::ptrdiff_t* a, __m256 w, __m256* h)
{
    const std::ptrdiff_t b = a[0], c = a[1];
    if (c == b + 4) {
        for (int r = 0; r < n; ++r) {
            const __m256 p = _mm256_loadu_ps(rows[r] + b);
            h[r] = _mm256_fmadd_ps(_mm256_sub_ps(_mm256_loadu_ps(rows[r] + b + 4), p), w, p);
        }
    } else {
        for (int r = 0; r < n; ++r) {
            const __m256 p = _mm256_loadu2_m128(rows[r] + c, rows[r] + b);
            h[r] = _mm256_fmadd_ps(
                _mm256_sub_ps(_mm256_loadu2_m128(rows[r] + c + 4, rows[r] + b + 4), p), w, p);
        }
    }
}

// scaledTwoOf for one row.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256 scaledTwo(
    const float* row, const std::ptrdiff_t* a, __m256 w)
{
    __m256 h;
    scaledTwoOf<1>(&row, a, w, &h);
    return h;
}

// The pixels from i to w of one row of a pass one at a time, as passRowV3 makes them: the columns
// held at the right edge and a last odd one.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline void passPixelsV3(const float* top,
    const float* bottom, const std::ptrdiff_t* a, const std::ptrdiff_t* b, const float* t, float tRow,
    const float* own, float* out, int i, int w)
{
    const bool both = tRow > 0;
    for (; i < w; ++i) {
        const auto I = std::size_t(i);
        const std::ptrdiff_t f = std::ptrdiff_t(i) * 4;
        const Pixel4 x = splatPixel(t[I]);
        const Pixel4 p = loadPixel(top + a[I]), q = loadPixel(bottom + a[I]);
        const Pixel4 up = p + (loadPixel(top + b[I]) - p) * x;
        const Pixel4 down = both ? q + (loadPixel(bottom + b[I]) - q) * x : up;
        storePixel(out + f, (loadPixel(own + f) + (up + (down - up) * splatPixel(tRow))) * splatPixel(0.5f));
    }
}

// The weights of two neighbouring pixels, each spread over its pixel's four channels.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256 weightsTwo(const float* t)
{
    return _mm256_permutevar8x32_ps(
        _mm256_castps128_ps256(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(t)))),
        _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
}

// passRowsV3 for N rows, `Shared` and `Stream` as it is given them.
template <int N, bool Shared, bool Stream>
[[gnu::target("arch=x86-64-v3")]] void passRowsOfV3(const float* const* src, const float* tRow,
    const float* const* own, float* const* out, const std::ptrdiff_t* a, const std::ptrdiff_t* b,
    const float* t, int paired, int w)
{
    constexpr int sources = Shared ? 2 : N + 1;
    const __m256 half = _mm256_set1_ps(0.5f);
    // The pointers held in registers: the vector stores may alias anything, the arrays included.
    const float* in[sources];
    const float* mean[N];
    float* made[N];
    __m256 weight[N];
    for (int r = 0; r < sources; ++r)
        in[r] = src[r];
    for (int r = 0; r < N; ++r) {
        mean[r] = own[r];
        made[r] = out[r];
        weight[r] = _mm256_set1_ps(tRow[r]);
    }
    int i = 0;
    for (; i + 2 <= paired; i += 2) {
        __m256 h[sources];
        scaledTwoOf<sources>(in, a + i, weightsTwo(t + i), h);
        const std::ptrdiff_t f = std::ptrdiff_t(i) * 4;
        for (int r = 0; r < N; ++r) {
            const __m256 up = h[Shared ? 0 : r], down = h[Shared ? 1 : r + 1];
            const __m256 mixed = _mm256_fmadd_ps(_mm256_sub_ps(down, up), weight[r], up);
            const __m256 v = _mm256_mul_ps(_mm256_add_ps(_mm256_loadu_ps(mean[r] + f), mixed), half);
            if constexpr (Stream)
                _mm256_stream_ps(made[r] + f, v);
            else
                _mm256_storeu_ps(made[r] + f, v);
        }
    }
    for (int r = 0; r < N; ++r)
        passPixelsV3(src[Shared ? 0 : r], src[Shared ? 1 : r + 1], a, b, t, tRow[r], own[r], out[r], i, w);
}

} // namespace

[[gnu::target("arch=x86-64-v3")]] void passRowV3(const float* top, const float* bottom,
    const std::ptrdiff_t* a, const std::ptrdiff_t* b, const float* t, float tRow, const float* own,
    float* out, int paired, int w)
{
    const __m256 rowWeight = _mm256_set1_ps(tRow), half = _mm256_set1_ps(0.5f);
    const bool both = tRow > 0;
    int i = 0;
    for (; i + 2 <= paired; i += 2) {
        const __m256 wt = weightsTwo(t + i);
        const __m256 up = scaledTwo(top, a + i, wt);
        const __m256 mixed
            = both ? _mm256_fmadd_ps(_mm256_sub_ps(scaledTwo(bottom, a + i, wt), up), rowWeight, up) : up;
        const std::ptrdiff_t f = std::ptrdiff_t(i) * 4;
        _mm256_storeu_ps(out + f, _mm256_mul_ps(_mm256_add_ps(_mm256_loadu_ps(own + f), mixed), half));
    }
    passPixelsV3(top, bottom, a, b, t, tRow, own, out, i, w);
}

[[gnu::target("arch=x86-64-v3")]] void passRowsV3(int n, bool shared, bool stream, const float* const* src,
    const float* tRow, const float* const* own, float* const* out, const std::ptrdiff_t* a,
    const std::ptrdiff_t* b, const float* t, int paired, int w)
{
    using Pass = void (*)(const float* const*, const float*, const float* const*, float* const*,
        const std::ptrdiff_t*, const std::ptrdiff_t*, const float*, int, int);
    const Pass pass = n == 4 ? (stream ? passRowsOfV3<4, false, true> : passRowsOfV3<4, false, false>)
        : shared             ? (stream ? passRowsOfV3<2, true, true> : passRowsOfV3<2, true, false>)
                             : (stream ? passRowsOfV3<2, false, true> : passRowsOfV3<2, false, false>);
    pass(src, tRow, own, out, a, b, t, paired, w);
    if (stream)
        _mm_sfence();
}

[[gnu::target("arch=x86-64-v3")]] void acrossV3(
    const float* row, const std::ptrdiff_t* a, const float* t, float* o, int n)
{
    const __m256i spread = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m256 wt = _mm256_permutevar8x32_ps(
            _mm256_castps128_ps256(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(t + i)))),
            spread);
        _mm256_storeu_ps(o + std::ptrdiff_t(i) * 4, scaledTwo(row, a + i, wt));
    }
    acrossBody(row, a + i, t + i, o + std::ptrdiff_t(i) * 4, n - i);
}
#endif

} // namespace tx::zoomrows
