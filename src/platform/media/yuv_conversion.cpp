#include "platform/media/yuv_conversion.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/float_buffer_pool.h"
#include "platform/image/work_pool.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sliced_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <utility>
#include <vector>

namespace tx {

namespace yuv_conversion_detail {

// Full-range R'G'B' (0 … 255) to limited-range Y'CbCr of one matrix: Y = y·RGB + 16, Cb and Cr =
// cb·RGB and cr·RGB + 128 (before filtering).
struct Coefficients {
    float yr, yg, yb, cbr, cbg, cbb, crr, crg, crb;
};

} // namespace yuv_conversion_detail

namespace {

// libswscale's bicubic (B = 0, C = 0.6), stretched to halve: the taps of one chroma sample over the
// full-resolution chroma at 2i − 3 … 2i + 4, the sample sited between 2i and 2i + 1 (centred, as
// libswscale writes 4:2:0 by default). Each side sums to one half.
constexpr float kHalve[8]
    = {-0.0140625f, -0.0421875f, 0.1203125f, 0.4359375f, 0.4359375f, 0.1203125f, -0.0421875f, -0.0140625f};

// Where libswscale clips chroma halved across (its 15-bit intermediate tops out just below 256,
// while the dip below 0 that the filter's negative lobes make is kept), less the 128 of the middle.
constexpr float kHalfTop = 32767.f / 128.f - 128.f;

using yuv_conversion_detail::Coefficients;

Coefficients coefficients(YuvMatrix matrix)
{
    const double kr = matrix == YuvMatrix::bt709 ? 0.2126 : 0.299;
    const double kb = matrix == YuvMatrix::bt709 ? 0.0722 : 0.114;
    const double kg = 1 - kr - kb;
    const double ys = 219.0 / 255.0, cs = 224.0 / 255.0;
    const double cb = cs / (2 * (1 - kb)), cr = cs / (2 * (1 - kr));
    return {float(ys * kr), float(ys * kg), float(ys * kb), float(-cb * kr), float(-cb * kg),
        float(cb * (1 - kb)), float(cr * (1 - kr)), float(-cr * kg), float(-cr * kb)};
}

// Scratch of one converting thread, kept for its next picture.
struct Scratch {
    // One source row's chroma at full resolution, its even and its odd samples apart (so that
    // halving reads them in order), two samples of edge each side.
    std::vector<float> evenU, oddU, evenV, oddV;
    std::vector<float> halfU, halfV; // 8 rows of chroma halved across, by source row modulo 8
};

// One band: chroma rows [first, end) and the luma rows over them, of an even-sized picture.
struct Band {
    const PixelBuffer* src;
    const Coefficients* k;
    std::uint8_t* const* planes;
    const int* strides;
    int first, end;
};

// Rounded to the nearest code value, clamped to a byte (written as integers so that it vectorises
// into a conversion and saturating packs).
inline std::uint8_t toByte(float v)
{
    return std::uint8_t(std::clamp(int(v + 0.5f), 0, 255));
}

// One row's chroma halved across: sample i of the half row takes the taps on full-resolution
// 2i − 3 … 2i + 4, which are odd i − 2, even i − 1, odd i − 1, even i, odd i, even i + 1, odd i + 1
// and even i + 2, from the row's even and odd samples (two of edge each side) into hu and hv.
[[gnu::always_inline]] inline void halveAcross(const float* eu, const float* ou, const float* ev,
    const float* ov, int cw, float* __restrict hu, float* __restrict hv)
{
    // The kernel is symmetric: taps at equal distances are added first.
    for (int i = 0; i < cw; ++i) {
        hu[i] = std::min(kHalfTop,
            kHalve[3] * (eu[i] + ou[i]) + kHalve[2] * (ou[i - 1] + eu[i + 1])
                + kHalve[1] * (eu[i - 1] + ou[i + 1]) + kHalve[0] * (ou[i - 2] + eu[i + 2]));
        hv[i] = std::min(kHalfTop,
            kHalve[3] * (ev[i] + ov[i]) + kHalve[2] * (ov[i - 1] + ev[i + 1])
                + kHalve[1] * (ev[i - 1] + ov[i + 1]) + kHalve[0] * (ov[i - 2] + ev[i + 2]));
    }
}

// Row `y` of the source: its luma out when `luma`, and its chroma halved across into the ring.
[[gnu::always_inline]] inline void readRow(const Band& band, Scratch& s, int y, bool luma)
{
    const int cw = band.src->width() / 2;
    const Coefficients k = *band.k; // a copy: the rows written below cannot change it
    const auto* p = reinterpret_cast<const std::uint32_t*>(band.src->row(y)); // B, G, R, A bytes
    std::uint8_t* out = luma ? band.planes[0] + std::ptrdiff_t(y) * band.strides[0] : nullptr;
    float* eu = s.evenU.data() + 2;
    float* ou = s.oddU.data() + 2;
    float* ev = s.evenV.data() + 2;
    float* ov = s.oddV.data() + 2;
    if (out)
        for (int x = 0; x < 2 * cw; ++x) {
            const std::uint32_t q = p[x];
            out[x] = toByte(
                16.f + k.yr * float((q >> 16) & 255) + k.yg * float((q >> 8) & 255) + k.yb * float(q & 255));
        }
    for (int i = 0; i < cw; ++i) {
        const std::uint32_t a = p[2 * i], c = p[2 * i + 1];
        const float ba = float(a & 255), ga = float((a >> 8) & 255), ra = float((a >> 16) & 255);
        const float bc = float(c & 255), gc = float((c >> 8) & 255), rc = float((c >> 16) & 255);
        eu[i] = k.cbr * ra + k.cbg * ga + k.cbb * ba;
        ou[i] = k.cbr * rc + k.cbg * gc + k.cbb * bc;
        ev[i] = k.crr * ra + k.crg * ga + k.crb * ba;
        ov[i] = k.crr * rc + k.crg * gc + k.crb * bc;
    }
    // The edge sample repeats past the picture: the first (even) one on the left, the last (odd)
    // one on the right.
    for (const auto& [even, odd] : {std::pair {eu, ou}, std::pair {ev, ov}}) {
        even[-2] = even[-1] = odd[-2] = odd[-1] = even[0];
        even[cw] = even[cw + 1] = odd[cw] = odd[cw + 1] = odd[cw - 1];
    }
    halveAcross(eu, ou, ev, ov, cw, s.halfU.data() + std::size_t(y & 7) * std::size_t(cw),
        s.halfV.data() + std::size_t(y & 7) * std::size_t(cw));
}

// One output chroma row from the 8 half rows of source rows top … top + 7 in `ring` (by row
// modulo 8); the edge row repeats past the picture's `h` rows.
[[gnu::always_inline]] inline void verticalHalve(const float* ring, int cw, int top, int h, std::uint8_t* out)
{
    const auto row
        = [&](int t) { return ring + std::size_t(std::clamp(top + t, 0, h - 1) & 7) * std::size_t(cw); };
    const float* __restrict r0 = row(0);
    const float* __restrict r1 = row(1);
    const float* __restrict r2 = row(2);
    const float* __restrict r3 = row(3);
    const float* __restrict r4 = row(4);
    const float* __restrict r5 = row(5);
    const float* __restrict r6 = row(6);
    const float* __restrict r7 = row(7);
    for (int i = 0; i < cw; ++i)
        out[i] = toByte(128.f + kHalve[3] * (r3[i] + r4[i]) + kHalve[2] * (r2[i] + r5[i])
            + kHalve[1] * (r1[i] + r6[i]) + kHalve[0] * (r0[i] + r7[i]));
}

[[gnu::always_inline]] inline void convertBand(const Band& band)
{
    thread_local Scratch s;
    const int h = band.src->height(), cw = band.src->width() / 2;
    for (auto* e : {&s.evenU, &s.oddU, &s.evenV, &s.oddV})
        e->resize(std::size_t(cw) + 4);
    s.halfU.resize(std::size_t(cw) * 8);
    s.halfV.resize(std::size_t(cw) * 8);
    // Source rows as far as the band's chroma taps reach; the band's own also give their luma.
    int next = std::max(0, 2 * band.first - 3);
    for (int j = band.first; j < band.end; ++j) {
        const int last = std::min(h - 1, 2 * j + 4);
        for (; next <= last; ++next)
            readRow(band, s, next, next >= 2 * band.first && next < 2 * band.end);
        std::uint8_t* outU = band.planes[1] + std::ptrdiff_t(j) * band.strides[1];
        std::uint8_t* outV = band.planes[2] + std::ptrdiff_t(j) * band.strides[2];
        verticalHalve(s.halfU.data(), cw, 2 * j - 3, h, outU);
        verticalHalve(s.halfV.data(), cw, 2 * j - 3, h, outV);
    }
}

// 8-bit 4:2:0 of an even-sized picture, in bands of chroma rows over the work pool.
bool bgraToYuv420(
    const PixelBuffer& src, YuvMatrix matrix, std::uint8_t* const planes[4], const int strides[4], int bands)
{
    const Coefficients k = coefficients(matrix);
    const int rows = src.height() / 2;
    if (bands <= 0)
        bands = ff::SlicedScaler::bandsFor(src.height());
    bands = std::clamp(bands, 1, rows);
    const int bandRows = (rows + bands - 1) / bands;
    const auto run = [&](int i) {
        const Band band {&src, &k, planes, strides, i * bandRows, std::min(rows, (i + 1) * bandRows)};
        picked<convertBand>(band);
    };
    if (bands == 1)
        run(0);
    else
        WorkPool::shared().parallelFor((rows + bandRows - 1) / bandRows, run);
    return true;
}

} // namespace

// Named, not file-local: FloatToYuv420::Impl is one, and a class with external linkage must not
// hold a type with internal linkage.
namespace yuv_conversion_detail {

// Full-resolution chroma is kept in 1/64 code values: 16 bits a sample halve what the picture's
// pieces write and the filter reads again, for an error of 1/128 code value at most.
constexpr float kChromaScale = 64.f;

// A picture's luma plane and its full-resolution chroma before filtering, kept for the whole
// picture because its pieces come in any order: per row of the even size, the even and the odd
// samples of Cb, then those of Cr, each run with two samples of edge either side.
struct FloatPlanes {
    int width = 0, height = 0; // the picture's
    int cw = 0, evenHeight = 0; // chroma samples across; rows of the planes
    Coefficients k {};
    std::uint8_t* planes[3] {};
    int strides[3] {};
    std::shared_ptr<float> buffer; // holds the chroma samples
    std::int16_t* chroma = nullptr;
    std::size_t run = 0; // samples of one even or odd run, its edges included
    std::size_t rowSamples = 0;

    // The even and odd Cb and Cr runs of row y, at their first sample.
    std::int16_t* runOf(int y, int which) const
    {
        return chroma + std::size_t(y) * rowSamples + std::size_t(which) * run + 2;
    }
};

} // namespace yuv_conversion_detail

namespace {

using FloatPlanes = yuv_conversion_detail::FloatPlanes;
using yuv_conversion_detail::kChromaScale;

// A working value as floatsToBgra reads it before rounding, scaled to 0 … 255: clamped to 0 … 1
// (NaN to 0), colour to alpha.
[[gnu::always_inline]] inline float byteScaled(float v, float alpha)
{
    return std::max(0.0f, std::min(v, alpha)) * 255.0f;
}

// A chroma value (−112 … 112 for colours in reach) in the runs' units, rounded.
inline std::int16_t chromaSample(float v)
{
    return std::int16_t(std::lrint(v * kChromaScale));
}

#if defined(__x86_64__)
// Pixels [x, x + 8k) of row y as putFloatRow writes them, eight at a time, for an even x; returns
// how many it wrote (the caller finishes the rest). Transposed within 128-bit halves, four pixels
// held two to a register come out as the even pixels' channels in the low half and the odd ones'
// in the high half: the order the chroma runs keep.
[[gnu::target("arch=x86-64-v3")]] int putFloatRowV3(
    const FloatPlanes& p, int x, int y, const float* rgba, int n)
{
    const Coefficients& k = p.k;
    std::uint8_t* luma = p.planes[0] + std::ptrdiff_t(y) * p.strides[0];
    std::int16_t* eu = p.runOf(y, 0);
    std::int16_t* ou = p.runOf(y, 1);
    std::int16_t* ev = p.runOf(y, 2);
    std::int16_t* ov = p.runOf(y, 3);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.f), k255 = _mm256_set1_ps(255.f);
    const __m256 yr = _mm256_set1_ps(k.yr), yg = _mm256_set1_ps(k.yg), yb = _mm256_set1_ps(k.yb);
    const __m256 cbr = _mm256_set1_ps(k.cbr), cbg = _mm256_set1_ps(k.cbg), cbb = _mm256_set1_ps(k.cbb);
    const __m256 crr = _mm256_set1_ps(k.crr), crg = _mm256_set1_ps(k.crg), crb = _mm256_set1_ps(k.crb);
    const __m256 lumaBase = _mm256_set1_ps(16.5f); // 16, and the half that rounds
    const __m256i inOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256 scale = _mm256_set1_ps(kChromaScale);
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        const float* s = rgba + 4 * j;
        const __m256 v0 = _mm256_loadu_ps(s), v1 = _mm256_loadu_ps(s + 8), v2 = _mm256_loadu_ps(s + 16),
                     v3 = _mm256_loadu_ps(s + 24);
        const __m256 t0 = _mm256_unpacklo_ps(v0, v1), t1 = _mm256_unpackhi_ps(v0, v1);
        const __m256 t2 = _mm256_unpacklo_ps(v2, v3), t3 = _mm256_unpackhi_ps(v2, v3);
        __m256 r = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        __m256 g = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        __m256 b = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
        __m256 a = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
        // max with the constant second: a NaN lane becomes 0, as floatsToBgra reads it.
        a = _mm256_min_ps(_mm256_max_ps(a, zero), one);
        r = _mm256_mul_ps(_mm256_min_ps(_mm256_max_ps(r, zero), a), k255);
        g = _mm256_mul_ps(_mm256_min_ps(_mm256_max_ps(g, zero), a), k255);
        b = _mm256_mul_ps(_mm256_min_ps(_mm256_max_ps(b, zero), a), k255);
        const __m256 lum = _mm256_fmadd_ps(yb, b, _mm256_fmadd_ps(yg, g, _mm256_fmadd_ps(yr, r, lumaBase)));
        // Truncated after adding the half: the rounding of toByte for every value the clamps allow.
        const __m256i li = _mm256_permutevar8x32_epi32(_mm256_cvttps_epi32(lum), inOrder);
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(li), _mm256_extracti128_si256(li, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(luma + x + j), _mm_packus_epi16(words, words));
        const __m256 cb = _mm256_fmadd_ps(cbb, b, _mm256_fmadd_ps(cbg, g, _mm256_mul_ps(cbr, r)));
        const __m256 cr = _mm256_fmadd_ps(crb, b, _mm256_fmadd_ps(crg, g, _mm256_mul_ps(crr, r)));
        // Per half: the four Cb samples, then the four Cr ones (even pixels low, odd ones high).
        const __m256i c = _mm256_packs_epi32(
            _mm256_cvtps_epi32(_mm256_mul_ps(cb, scale)), _mm256_cvtps_epi32(_mm256_mul_ps(cr, scale)));
        const __m128i even = _mm256_castsi256_si128(c), odd = _mm256_extracti128_si256(c, 1);
        const int i = (x + j) >> 1;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(eu + i), even);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(ev + i), _mm_unpackhi_epi64(even, even));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(ou + i), odd);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(ov + i), _mm_unpackhi_epi64(odd, odd));
    }
    return j;
}
#endif

// Pixels [x, x + n) of row y (from the top): their luma, and their chroma into the runs.
void putFloatRow(const FloatPlanes& p, int x, int y, const float* rgba, int n)
{
    const Coefficients k = p.k;
    std::uint8_t* luma = p.planes[0] + std::ptrdiff_t(y) * p.strides[0];
    std::int16_t* eu = p.runOf(y, 0);
    std::int16_t* ou = p.runOf(y, 1);
    std::int16_t* ev = p.runOf(y, 2);
    std::int16_t* ov = p.runOf(y, 3);
    int j = 0;
#if defined(__x86_64__)
    if (hasX86_64V3() && (x & 1) == 0)
        j = putFloatRowV3(p, x, y, rgba, n);
#endif
    for (; j < n; ++j) {
        const float* s = rgba + 4 * j;
        const float a = std::max(0.0f, std::min(s[3], 1.0f));
        const float r = byteScaled(s[0], a), g = byteScaled(s[1], a), b = byteScaled(s[2], a);
        const int at = x + j;
        luma[at] = toByte(16.f + k.yr * r + k.yg * g + k.yb * b);
        const std::int16_t cb = chromaSample(k.cbr * r + k.cbg * g + k.cbb * b);
        const std::int16_t cr = chromaSample(k.crr * r + k.crg * g + k.crb * b);
        const int i = at >> 1;
        if (at & 1) {
            ou[i] = cb;
            ov[i] = cr;
        } else {
            eu[i] = cb;
            ev[i] = cr;
        }
    }
    const int end = x + n;
    if (end == p.width && (p.width & 1)) { // the padded column repeats the last one
        luma[end] = luma[end - 1];
        ou[end >> 1] = eu[end >> 1];
        ov[end >> 1] = ev[end >> 1];
    }
    // The edge sample repeats past the picture: the first (even) one on the left, the last (odd)
    // one on the right. Written by the piece that holds it, so no two threads write one edge.
    const int cw = p.cw;
    for (const auto& [even, odd] : {std::pair {eu, ou}, std::pair {ev, ov}}) {
        if (x == 0)
            even[-2] = even[-1] = odd[-2] = odd[-1] = even[0];
        if (end == p.width)
            even[cw] = even[cw + 1] = odd[cw] = odd[cw + 1] = odd[cw - 1];
    }
}

// Chroma rows [first, end) from the full-resolution runs, as convertBand makes them.
[[gnu::always_inline]] inline void halveFloatBand(const FloatPlanes& p, int first, int end)
{
    thread_local std::vector<float> halfU, halfV; // 8 rows halved across, by source row modulo 8
    thread_local std::vector<float> runs; // one row's four runs in code values, edges included
    const int h = p.evenHeight, cw = p.cw;
    halfU.resize(std::size_t(cw) * 8);
    halfV.resize(std::size_t(cw) * 8);
    runs.resize(p.rowSamples);
    const float unit = 1.f / kChromaScale;
    const auto runAt = [&](int which) { return runs.data() + std::size_t(which) * p.run + 2; };
    int next = std::max(0, 2 * first - 3);
    for (int j = first; j < end; ++j) {
        const int last = std::min(h - 1, 2 * j + 4);
        for (; next <= last; ++next) {
            const std::int16_t* from = p.runOf(next, 0) - 2;
            float* to = runs.data();
            for (std::size_t s = 0; s < p.rowSamples; ++s)
                to[s] = float(from[s]) * unit;
            halveAcross(runAt(0), runAt(1), runAt(2), runAt(3), cw,
                halfU.data() + std::size_t(next & 7) * std::size_t(cw),
                halfV.data() + std::size_t(next & 7) * std::size_t(cw));
        }
        verticalHalve(halfU.data(), cw, 2 * j - 3, h, p.planes[1] + std::ptrdiff_t(j) * p.strides[1]);
        verticalHalve(halfV.data(), cw, 2 * j - 3, h, p.planes[2] + std::ptrdiff_t(j) * p.strides[2]);
    }
}

} // namespace

struct FloatToYuv420::Impl : yuv_conversion_detail::FloatPlanes { };

FloatToYuv420::FloatToYuv420(
    int width, int height, YuvMatrix matrix, std::uint8_t* const planes[3], const int strides[3])
    : d(std::make_unique<Impl>())
{
    d->width = std::max(1, width);
    d->height = std::max(1, height);
    d->cw = (d->width + 1) / 2;
    d->evenHeight = (d->height + 1) & ~1;
    d->k = coefficients(matrix);
    for (int i = 0; i < 3; ++i) {
        d->planes[i] = planes[i];
        d->strides[i] = strides[i];
    }
    d->run = std::size_t(d->cw) + 4;
    d->rowSamples = 4 * d->run;
    const std::size_t samples = d->rowSamples * std::size_t(d->evenHeight);
    d->buffer = FloatBufferPool::shared().acquire((samples + 1) / 2);
    d->chroma = reinterpret_cast<std::int16_t*>(d->buffer.get());
}

FloatToYuv420::~FloatToYuv420() = default;

void FloatToYuv420::put(int x, int y, const float* rgba, int n)
{
    if (n > 0)
        putFloatRow(*d, x, y, rgba, n);
}

void FloatToYuv420::finish(int bands)
{
    const FloatPlanes& p = *d;
    if (p.height & 1) { // the padded row repeats the last one
        std::memcpy(p.planes[0] + std::ptrdiff_t(p.height) * p.strides[0],
            p.planes[0] + std::ptrdiff_t(p.height - 1) * p.strides[0], std::size_t(2 * p.cw));
        std::memcpy(
            p.runOf(p.height, 0) - 2, p.runOf(p.height - 1, 0) - 2, p.rowSamples * sizeof(std::int16_t));
    }
    const int rows = p.evenHeight / 2;
    if (bands <= 0)
        bands = ff::SlicedScaler::bandsFor(p.evenHeight);
    bands = std::clamp(bands, 1, rows);
    const int bandRows = (rows + bands - 1) / bands;
    const auto run
        = [&](int i) { picked<halveFloatBand>(p, i * bandRows, std::min(rows, (i + 1) * bandRows)); };
    if (bands == 1)
        run(0);
    else
        WorkPool::shared().parallelFor((rows + bandRows - 1) / bandRows, run);
}

bool bgraToYuv(const PixelBuffer& src, YuvLayout layout, YuvMatrix matrix, std::uint8_t* const planes[4],
    const int strides[4], int bands)
{
    if (layout == YuvLayout::yuv420 && src.width() % 2 == 0 && src.height() % 2 == 0)
        return bgraToYuv420(src, matrix, planes, strides, bands);
    // Each converting thread keeps its scalers for the next picture of the same size (an export's
    // writer converts every frame alike).
    thread_local ff::SlicedScaler scaler;
    ff::SlicedScaler::Setup setup;
    setup.srcWidth = setup.dstWidth = src.width();
    setup.srcHeight = setup.dstHeight = src.height();
    setup.srcFormat = AV_PIX_FMT_BGRA;
    switch (layout) {
    case YuvLayout::yuv420:
        setup.dstFormat = AV_PIX_FMT_YUV420P;
        setup.flags = SWS_BICUBIC | SWS_FULL_CHR_H_INP;
        break;
    case YuvLayout::yuv422p10:
        setup.dstFormat = AV_PIX_FMT_YUV422P10LE;
        setup.flags = SWS_BICUBIC;
        break;
    case YuvLayout::yuva444p10:
        setup.dstFormat = AV_PIX_FMT_YUVA444P10LE;
        setup.flags = SWS_BICUBIC;
        break;
    }
    setup.srcMatrix = SWS_CS_DEFAULT;
    setup.srcFullRange = 1;
    setup.dstMatrix = matrix == YuvMatrix::bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    setup.dstFullRange = 0;
    const std::uint8_t* srcData[4] = {src.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {src.bytesPerRow(), 0, 0, 0};
    const auto in = ff::SlicedScaler::borrow(src.width(), src.height(), AV_PIX_FMT_BGRA, srcData, srcStride);
    if (!in)
        return false;
    const bool alpha = layout == YuvLayout::yuva444p10;
    std::uint8_t* dst[4] = {planes[0], planes[1], planes[2], alpha ? planes[3] : nullptr};
    const int dstStride[4] = {strides[0], strides[1], strides[2], alpha ? strides[3] : 0};
    return scaler.scale(setup, *in, dst, dstStride, bands);
}

} // namespace tx
