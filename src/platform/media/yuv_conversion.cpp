#include "platform/media/yuv_conversion.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/work_pool.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sliced_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

namespace {

// libswscale's bicubic (B = 0, C = 0.6), stretched to halve: the taps of one chroma sample over the
// full-resolution chroma at 2i − 3 … 2i + 4, the sample sited between 2i and 2i + 1 (centred, as
// libswscale writes 4:2:0 by default). In 1/16384ths: −0.0140625, −0.0421875, 0.1203125 and
// 0.4359375 rounded, each side still summing to exactly one half (a flat colour stays exact).
constexpr int kTap0 = -230, kTap1 = -691, kTap2 = 1971, kTap3 = 7142;
constexpr int kTapShift = 14;

// The conversion runs in fixed point, all in 16-bit lanes where it can: colour bytes scaled by 128
// (Q7) times coefficients in 1/32768ths, rounded as the processor's rounding high multiply rounds;
// chroma kept in Q7 between the passes. Every path below does the same integer steps, so the
// vector and the plain code give the same bytes, within a code value of exact arithmetic.
constexpr int kQ = 7;

// Where libswscale clips chroma halved across (its 15-bit intermediate tops out just below 256,
// while the dip below 0 that the filter's negative lobes make is kept), less the 128 of the middle,
// in Q7.
constexpr int kHalfTop = 32767 - (128 << kQ);

// Full-range R'G'B' (0 … 255) to limited-range Y'CbCr of one matrix: Y = y·RGB + 16, Cb and Cr =
// cb·RGB and cr·RGB + 128 (before filtering), the coefficients in 1/32768ths.
struct Coefficients {
    std::int16_t yr, yg, yb, cbr, cbg, cbb, crr, crg, crb;
};

Coefficients coefficients(YuvMatrix matrix)
{
    const double kr = matrix == YuvMatrix::bt709 ? 0.2126 : 0.299;
    const double kb = matrix == YuvMatrix::bt709 ? 0.0722 : 0.114;
    const double kg = 1 - kr - kb;
    const double ys = 219.0 / 255.0, cs = 224.0 / 255.0;
    const double cb = cs / (2 * (1 - kb)), cr = cs / (2 * (1 - kr));
    const auto q = [](double v) { return std::int16_t(std::lround(v * 32768)); };
    return {q(ys * kr), q(ys * kg), q(ys * kb), q(-cb * kr), q(-cb * kg), q(cb * (1 - kb)), q(cr * (1 - kr)),
        q(-cr * kg), q(-cr * kb)};
}

// The rounding high multiply of 16-bit lanes: (a · c + 2¹⁴) >> 15.
inline int mulRound(int a, int c)
{
    return (a * c + (1 << 14)) >> 15;
}

// One sample of a symmetric 8-tap pass over v[0 … 7] (a ring of rows, or a run of a row), as a sum
// before its shift.
inline int taps(int v0, int v1, int v2, int v3, int v4, int v5, int v6, int v7)
{
    return kTap0 * (v0 + v7) + kTap1 * (v1 + v6) + kTap2 * (v2 + v5) + kTap3 * (v3 + v4);
}

#if defined(__x86_64__)
// The vector halves of the three steps, each doing the longest whole run it can and returning its
// length, the plain loops finishing the rest.

// Sixteen BGRA pixels (a: 0–7, b: 8–15) as three channels in Q7, each pixels 0–3 8–11 | 4–7 12–15
// (the order packing two rows of eight 32-bit lanes leaves). Each byte is shuffled into the high
// byte of a 16-bit lane and shifted down by one.
struct ChannelsQ7 {
    __m256i b, g, r;
};
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline ChannelsQ7 channelsQ7(__m256i a, __m256i b)
{
    constexpr char z = char(0x80); // a zero byte
    // Within each 128-bit half: blue of its four pixels, then green | red, then nothing.
    const __m256i blueGreen = _mm256_setr_epi8(
        z, 0, z, 4, z, 8, z, 12, z, 1, z, 5, z, 9, z, 13, z, 0, z, 4, z, 8, z, 12, z, 1, z, 5, z, 9, z, 13);
    const __m256i red = _mm256_setr_epi8(
        z, 2, z, 6, z, 10, z, 14, z, z, z, z, z, z, z, z, z, 2, z, 6, z, 10, z, 14, z, z, z, z, z, z, z, z);
    const __m256i bgA = _mm256_shuffle_epi8(a, blueGreen), bgB = _mm256_shuffle_epi8(b, blueGreen);
    const __m256i rA = _mm256_shuffle_epi8(a, red), rB = _mm256_shuffle_epi8(b, red);
    constexpr int down = 8 - kQ;
    return {_mm256_srli_epi16(_mm256_unpacklo_epi64(bgA, bgB), down),
        _mm256_srli_epi16(_mm256_unpackhi_epi64(bgA, bgB), down),
        _mm256_srli_epi16(_mm256_unpacklo_epi64(rA, rB), down)};
}

// A pair of 16-bit taps in each 32-bit lane, for the multiply-add of neighbouring samples.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256i tapPair(int lo, int hi)
{
    return _mm256_set1_epi32(int(std::uint32_t(std::uint16_t(lo)) | std::uint32_t(std::uint16_t(hi)) << 16));
}

// Eight half samples i … i + 7 from g = f + 2i − 3, before the top clip.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256i eightAcross(const std::int16_t* g)
{
    // Each 32-bit lane of a load from 2i − 3 + 2j holds full-resolution samples 2i − 3 + 2j and the
    // next: a pair of sample i's taps.
    const auto at = [g](int j) { return reinterpret_cast<const __m256i*>(g + 2 * j); };
    const __m256i sum = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_loadu_si256(at(0)), tapPair(kTap0, kTap1)),
            _mm256_madd_epi16(_mm256_loadu_si256(at(1)), tapPair(kTap2, kTap3))),
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_loadu_si256(at(2)), tapPair(kTap3, kTap2)),
            _mm256_madd_epi16(_mm256_loadu_si256(at(3)), tapPair(kTap1, kTap0))));
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(1 << (kTapShift - 1))), kTapShift);
}

// Pixels [0, n) of a BGRA row: luma (when `luma`) and full-resolution chroma in Q7.
[[gnu::target("arch=x86-64-v3")]] int readRowV3(const std::uint8_t* src, int n, const Coefficients& k,
    std::uint8_t* luma, std::int16_t* u, std::int16_t* v)
{
    const __m256i yr = _mm256_set1_epi16(k.yr), yg = _mm256_set1_epi16(k.yg), yb = _mm256_set1_epi16(k.yb);
    const __m256i ur = _mm256_set1_epi16(k.cbr), ug = _mm256_set1_epi16(k.cbg), ub = _mm256_set1_epi16(k.cbb);
    const __m256i vr = _mm256_set1_epi16(k.crr), vg = _mm256_set1_epi16(k.crg), vb = _mm256_set1_epi16(k.crb);
    const __m256i yOffset = _mm256_set1_epi16((16 << kQ) + (1 << (kQ - 1)));
    const __m256i bytesInOrder = _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0);
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x + 32));
        const auto [B, G, R] = channelsQ7(a, b);
        if (luma) {
            __m256i y
                = _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhrs_epi16(R, yr), _mm256_mulhrs_epi16(G, yg)),
                    _mm256_add_epi16(_mm256_mulhrs_epi16(B, yb), yOffset));
            y = _mm256_srai_epi16(y, kQ);
            const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(y, y), bytesInOrder);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(luma + x), _mm256_castsi256_si128(packed));
        }
        const __m256i cu
            = _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhrs_epi16(R, ur), _mm256_mulhrs_epi16(G, ug)),
                _mm256_mulhrs_epi16(B, ub));
        const __m256i cv
            = _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhrs_epi16(R, vr), _mm256_mulhrs_epi16(G, vg)),
                _mm256_mulhrs_epi16(B, vb));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(u + x), _mm256_permute4x64_epi64(cu, 0xD8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(v + x), _mm256_permute4x64_epi64(cv, 0xD8));
    }
    return x;
}

// Samples [0, n) of a half row from the full-resolution row f (readable from f[−3] to f[2n + 4]).
[[gnu::target("arch=x86-64-v3")]] int halveAcrossV3(const std::int16_t* f, int n, std::int16_t* out)
{
    const __m256i top = _mm256_set1_epi16(kHalfTop);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i h = _mm256_packs_epi32(eightAcross(f + 2 * i - 3), eightAcross(f + 2 * i + 13));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + i), _mm256_min_epi16(_mm256_permute4x64_epi64(h, 0xD8), top));
    }
    return i;
}

// Samples [0, n) of an output chroma row from eight half rows.
[[gnu::target("arch=x86-64-v3")]] int halveDownV3(const std::int16_t* const r[8], int n, std::uint8_t* out)
{
    const __m256i t[4]
        = {tapPair(kTap0, kTap1), tapPair(kTap2, kTap3), tapPair(kTap3, kTap2), tapPair(kTap1, kTap0)};
    const __m256i offset = _mm256_set1_epi32((128 << (kQ + kTapShift)) + (1 << (kQ + kTapShift - 1)));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i lo = offset, hi = offset; // samples 0–3 8–11 and 4–7 12–15
        for (int j = 0; j < 4; ++j) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r[2 * j] + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r[2 * j + 1] + i));
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), t[j]));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), t[j]));
        }
        const __m256i words = _mm256_packs_epi32(
            _mm256_srai_epi32(lo, kQ + kTapShift), _mm256_srai_epi32(hi, kQ + kTapShift));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(bytes));
    }
    return i;
}
#endif

// Scratch of one converting thread, kept for its next picture.
struct Scratch {
    // One source row's chroma at full resolution, in Q7, with room for the edge samples that
    // repeat past the picture.
    std::vector<std::int16_t> u, v;
    std::vector<std::int16_t> halfU, halfV; // 8 rows of chroma halved across, by source row modulo 8
};

// Full-resolution samples before and after a row's own.
constexpr int kEdge = 4;

// One band: chroma rows [first, end) and the luma rows over them.
struct Band {
    const PixelBuffer* src;
    const Coefficients* k;
    std::uint8_t* const* planes;
    const int* strides;
    int first, end;
};

// Row `y` of the source: its luma out when `luma`, and its chroma halved across into the ring.
void readRow(const Band& band, Scratch& s, int y, bool luma)
{
    const int w = band.src->width(), cw = (w + 1) / 2;
    const Coefficients& k = *band.k;
    const std::uint8_t* p = band.src->row(y); // B, G, R, A bytes
    std::uint8_t* out = luma ? band.planes[0] + std::ptrdiff_t(y) * band.strides[0] : nullptr;
    std::int16_t* u = s.u.data() + kEdge;
    std::int16_t* v = s.v.data() + kEdge;
    int x = 0;
#if defined(__x86_64__)
    if (hasX86_64V3())
        x = readRowV3(p, w, k, out, u, v);
#endif
    for (; x < w; ++x) {
        const int b = p[4 * x] << kQ, g = p[4 * x + 1] << kQ, r = p[4 * x + 2] << kQ;
        if (out) {
            const int q
                = mulRound(r, k.yr) + mulRound(g, k.yg) + mulRound(b, k.yb) + (16 << kQ) + (1 << (kQ - 1));
            out[x] = std::uint8_t(std::clamp(q >> kQ, 0, 255));
        }
        u[x] = std::int16_t(mulRound(r, k.cbr) + mulRound(g, k.cbg) + mulRound(b, k.cbb));
        v[x] = std::int16_t(mulRound(r, k.crr) + mulRound(g, k.crg) + mulRound(b, k.crb));
    }
    // The edge samples repeat past the picture (four are read past an odd width's last one).
    for (std::int16_t* f : {u, v}) {
        std::fill(f - kEdge, f, f[0]);
        std::fill(f + w, f + w + kEdge, f[w - 1]);
    }
    // Sample i of the half row: taps on full-resolution 2i − 3 … 2i + 4.
    const std::size_t ring = std::size_t(y & 7) * std::size_t(cw);
    for (const auto& [f, half] :
        {std::pair {u, s.halfU.data() + ring}, std::pair {v, s.halfV.data() + ring}}) {
        int i = 0;
#if defined(__x86_64__)
        if (hasX86_64V3())
            i = halveAcrossV3(f, cw, half);
#endif
        for (; i < cw; ++i) {
            const std::int16_t* g = f + 2 * i - 3;
            const int sum = taps(g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]);
            half[i] = std::int16_t(std::min((sum + (1 << (kTapShift - 1))) >> kTapShift, kHalfTop));
        }
    }
}

// One output chroma row from the 8 half rows of source rows top … top + 7 in `ring` (by row
// modulo 8); the edge row repeats past the picture's `h` rows.
void verticalHalve(const std::int16_t* ring, int cw, int top, int h, std::uint8_t* out)
{
    const std::int16_t* r[8];
    for (int t = 0; t < 8; ++t)
        r[t] = ring + std::size_t(std::clamp(top + t, 0, h - 1) & 7) * std::size_t(cw);
    int i = 0;
#if defined(__x86_64__)
    if (hasX86_64V3())
        i = halveDownV3(r, cw, out);
#endif
    for (; i < cw; ++i) {
        const int sum = taps(r[0][i], r[1][i], r[2][i], r[3][i], r[4][i], r[5][i], r[6][i], r[7][i]);
        out[i] = std::uint8_t(std::clamp(
            (sum + (128 << (kQ + kTapShift)) + (1 << (kQ + kTapShift - 1))) >> (kQ + kTapShift), 0, 255));
    }
}

void convertBand(const Band& band)
{
    thread_local Scratch s;
    const int h = band.src->height(), cw = (band.src->width() + 1) / 2;
    s.u.resize(std::size_t(2 * cw + 2 * kEdge));
    s.v.resize(s.u.size());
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

// 8-bit 4:2:0, in bands of chroma rows over the work pool. An odd width's or height's last chroma
// sample is filtered as every other, from the edge samples repeated past the picture.
bool bgraToYuv420(
    const PixelBuffer& src, YuvMatrix matrix, std::uint8_t* const planes[4], const int strides[4], int bands)
{
    const Coefficients k = coefficients(matrix);
    const int rows = (src.height() + 1) / 2;
    if (bands <= 0)
        bands = ff::SlicedScaler::bandsFor(src.height());
    bands = std::clamp(bands, 1, rows);
    const int bandRows = (rows + bands - 1) / bands;
    const auto run = [&](int i) {
        const Band band {&src, &k, planes, strides, i * bandRows, std::min(rows, (i + 1) * bandRows)};
        convertBand(band);
    };
    if (bands == 1)
        run(0);
    else
        WorkPool::shared().parallelFor((rows + bandRows - 1) / bandRows, run);
    return true;
}

// The bytes of a row's samples in plane k of a 10-bit layout.
int planeRowBytes(YuvLayout layout, int width, int k)
{
    const int samples = layout == YuvLayout::yuv422p10 && (k == 1 || k == 2) ? (width + 1) / 2 : width;
    return 2 * samples;
}

// The bytes libswscale may write of such a row: its samples rounded up to the widest vector it
// writes in. A plane whose rows are that far apart is written in place.
int planeRowReach(YuvLayout layout, int width, int k)
{
    constexpr int kVector = 64;
    return (planeRowBytes(layout, width, k) + kVector - 1) / kVector * kVector;
}

} // namespace

bool bgraToYuv(const PixelBuffer& src, YuvLayout layout, YuvMatrix matrix, std::uint8_t* const planes[4],
    const int strides[4], int bands)
{
    if (layout == YuvLayout::yuv420)
        return bgraToYuv420(src, matrix, planes, strides, bands);
    // Each converting thread keeps its scalers for the next picture of the same size (an export's
    // writer converts every frame alike).
    thread_local ff::SlicedScaler scaler;
    ff::SlicedScaler::Setup setup;
    setup.srcWidth = setup.dstWidth = src.width();
    setup.srcHeight = setup.dstHeight = src.height();
    setup.srcFormat = AV_PIX_FMT_BGRA;
    setup.dstFormat = layout == YuvLayout::yuv422p10 ? AV_PIX_FMT_YUV422P10LE : AV_PIX_FMT_YUVA444P10LE;
    setup.flags = SWS_BICUBIC;
    setup.srcMatrix = SWS_CS_DEFAULT;
    setup.srcFullRange = 1;
    setup.dstMatrix = matrix == YuvMatrix::bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    setup.dstFullRange = 0;
    const std::uint8_t* srcData[4] = {src.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {src.bytesPerRow(), 0, 0, 0};
    const auto in = ff::SlicedScaler::borrow(src.width(), src.height(), AV_PIX_FMT_BGRA, srcData, srcStride);
    if (!in)
        return false;
    const int count = layout == YuvLayout::yuva444p10 ? 4 : 3;
    std::uint8_t* dst[4] = {planes[0], planes[1], planes[2], count == 4 ? planes[3] : nullptr};
    int dstStride[4] = {strides[0], strides[1], strides[2], count == 4 ? strides[3] : 0};
    // libswscale writes whole vectors, past a row's last sample: rows closer together than a
    // vector's width are converted into planes of this thread's own and their samples copied out,
    // band by band, so that the caller's planes are written only within their rows.
    bool direct = true;
    for (int k = 0; k < count; ++k)
        direct = direct && strides[k] >= planeRowReach(layout, src.width(), k);
    if (direct)
        return scaler.scale(setup, *in, dst, dstStride, bands);
    thread_local std::vector<std::uint8_t> spare[4];
    for (int k = 0; k < count; ++k) {
        dstStride[k] = planeRowReach(layout, src.width(), k);
        spare[k].resize(std::size_t(dstStride[k]) * std::size_t(src.height()));
        dst[k] = spare[k].data();
    }
    // Neither layout subsamples down: a band's rows are the same rows of every plane.
    const auto copyOut = [&](int first, int rows) {
        for (int k = 0; k < count; ++k) {
            const std::size_t bytes = std::size_t(planeRowBytes(layout, src.width(), k));
            for (int y = first; y < first + rows; ++y)
                std::memcpy(planes[k] + std::ptrdiff_t(y) * strides[k],
                    dst[k] + std::ptrdiff_t(y) * dstStride[k], bytes);
        }
    };
    return scaler.scale(setup, *in, dst, dstStride, bands, copyOut);
}

} // namespace tx
