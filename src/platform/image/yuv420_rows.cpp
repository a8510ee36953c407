#include "platform/image/yuv420_rows.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/rgba_transpose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
constexpr int kYuvTap0 = -230, kYuvTap1 = -691, kYuvTap2 = 1971, kYuvTap3 = 7142;
constexpr int kYuvTapShift = 14;

// The conversion runs in fixed point, all in 16-bit lanes where it can: colour scaled by 128 (Q7)
// times coefficients in 1/32768ths, rounded as the processor's rounding high multiply rounds;
// chroma kept in Q7 between the passes.
constexpr int kQ = 7;
// A working value of 1 in Q7 code values: 255 · 128.
constexpr float kQ7One = 255.0f * float(1 << kQ);

// Where libswscale clips chroma halved across (its 15-bit intermediate tops out just below 256,
// while the dip below 0 that the filter's negative lobes make is kept), less the 128 of the middle,
// in Q7.
constexpr int kHalfTop = 32767 - (128 << kQ);

// The rounding high multiply of 16-bit lanes: (a · c + 2¹⁴) >> 15.
inline int mulRound(int a, int c)
{
    return (a * c + (1 << 14)) >> 15;
}

// One pixel's luma byte and chroma from its channels in Q7.
inline void yuvOfQ7(int r, int g, int b, const YuvCoefficients& k, std::uint8_t* luma, std::int16_t* u,
    std::int16_t* v, int x)
{
    if (luma) {
        const int q
            = mulRound(r, k.yr) + mulRound(g, k.yg) + mulRound(b, k.yb) + (16 << kQ) + (1 << (kQ - 1));
        luma[x] = std::uint8_t(std::clamp(q >> kQ, 0, 255));
    }
    u[x] = std::int16_t(mulRound(r, k.cbr) + mulRound(g, k.cbg) + mulRound(b, k.cbb));
    v[x] = std::int16_t(mulRound(r, k.crr) + mulRound(g, k.crg) + mulRound(b, k.crb));
}

// A premultiplied channel in Q7 as the 8-bit render clamps it (to 0 … 1 and to alpha, not a number
// to 0), rounded. Built for the x86-64 baseline alone, which has no multiply-add: the product is
// rounded apart from the addition, as channelQ7V3 keeps it.
inline int channelQ7(float c, float alpha)
{
    const float a = std::max(0.0f, std::min(alpha, 1.0f));
    const float v = std::max(0.0f, std::min(c, a));
    return int(v * kQ7One + 0.5f);
}

// One sample of a symmetric 8-tap pass over v[0 … 7] (a ring of rows, or a run of a row), as a sum
// before its shift.
inline int yuvTaps(int v0, int v1, int v2, int v3, int v4, int v5, int v6, int v7)
{
    return kYuvTap0 * (v0 + v7) + kYuvTap1 * (v1 + v6) + kYuvTap2 * (v2 + v5) + kYuvTap3 * (v3 + v4);
}

// How a picture's samples turn into working values: R = y·Y + oy + rv·(V − 128), G = y·Y + oy +
// gu·(U − 128) + gv·(V − 128), B = y·Y + oy + bu·(U − 128), each then held to 0 … 1.
struct YuvReading {
    float y, oy, rv, gu, gv, bu;
};

YuvReading readingOf(YuvMatrix matrix, bool fullRange)
{
    const double kr = matrix == YuvMatrix::bt709 ? 0.2126 : 0.299;
    const double kb = matrix == YuvMatrix::bt709 ? 0.0722 : 0.114;
    const double kg = 1 - kr - kb;
    // Code values per unit: luma and chroma spans of the range.
    const double ys = fullRange ? 255 : 219, cs = fullRange ? 255 : 224;
    const double c = 1 / cs;
    return {float(1 / ys), float(fullRange ? 0 : -16 / ys), float(2 * (1 - kr) * c),
        float(-2 * (1 - kb) * kb / kg * c), float(-2 * (1 - kr) * kr / kg * c), float(2 * (1 - kb) * c)};
}

// One pixel from its samples, each product rounded apart from the sums and the sums taken in one
// order in every build (this one, for the x86-64 baseline, has no multiply-add).
inline void yuvPixel(const YuvReading& k, int Y, int U, int V, float* r, float* g, float* b, float* a)
{
    const float l = float(Y) * k.y + k.oy;
    const float cu = float(U - 128), cv = float(V - 128);
    const auto held = [](float v) { return std::max(0.0f, std::min(v, 1.0f)); };
    *r = held(l + cv * k.rv);
    *g = held((l + cu * k.gu) + cv * k.gv);
    *b = held(l + cu * k.bu);
    *a = 1.0f;
}

#if defined(__x86_64__)
// A product rounded apart from the sum it goes into, as in yuvPixel.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256 apartProduct(__m256 x, __m256 c)
{
    __m256 p = _mm256_mul_ps(x, c);
    asm("" : "+x"(p));
    return p;
}

[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256 heldToOne(
    __m256 v, __m256 zero, __m256 one)
{
    return _mm256_max_ps(_mm256_min_ps(v, one), zero);
}

// yuvToPlanesRow for processors with AVX2, eight pixels a step from an even pixel x on (so that each
// chroma sample serves two of them). Returns how many it did.
[[gnu::target("arch=x86-64-v3")]] int yuvToPlanesRowV3(const YuvReading& k, const std::uint8_t* yRow,
    const std::uint8_t* uRow, const std::uint8_t* vRow, int n, float* r, float* g, float* b, float* a)
{
    const __m256 ky = _mm256_set1_ps(k.y), koy = _mm256_set1_ps(k.oy), krv = _mm256_set1_ps(k.rv),
                 kgu = _mm256_set1_ps(k.gu), kgv = _mm256_set1_ps(k.gv), kbu = _mm256_set1_ps(k.bu);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256i middle = _mm256_set1_epi32(128);
    // Chroma bytes 0 0 1 1 2 2 3 3: each sample for its two pixels.
    const __m128i twice = _mm_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, -1, -1, -1, -1, -1, -1, -1, -1);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 yy = _mm256_cvtepi32_ps(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(yRow + i))));
        std::int32_t u4, v4;
        std::memcpy(&u4, uRow + i / 2, 4);
        std::memcpy(&v4, vRow + i / 2, 4);
        const __m256 cu = _mm256_cvtepi32_ps(
            _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(_mm_cvtsi32_si128(u4), twice)), middle));
        const __m256 cv = _mm256_cvtepi32_ps(
            _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(_mm_cvtsi32_si128(v4), twice)), middle));
        const __m256 l = _mm256_add_ps(apartProduct(yy, ky), koy);
        _mm256_storeu_ps(r + i, heldToOne(_mm256_add_ps(l, apartProduct(cv, krv)), zero, one));
        _mm256_storeu_ps(g + i,
            heldToOne(
                _mm256_add_ps(_mm256_add_ps(l, apartProduct(cu, kgu)), apartProduct(cv, kgv)), zero, one));
        _mm256_storeu_ps(b + i, heldToOne(_mm256_add_ps(l, apartProduct(cu, kbu)), zero, one));
        _mm256_storeu_ps(a + i, one);
    }
    return i;
}

// Sixteen pixels' channels in Q7, each pixels 0–3 8–11 | 4–7 12–15 (the order packing two rows of
// eight 32-bit lanes leaves).
struct ChannelsQ7 {
    __m256i b, g, r;
};

// Sixteen BGRA pixels (a: 0–7, b: 8–15) as channels in Q7: each byte shuffled into the high byte
// of a 16-bit lane and shifted down by one.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline ChannelsQ7 bytesQ7(__m256i a, __m256i b)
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

// Eight channel values in Q7 as channelQ7 makes them, given their alpha already held to 0 … 1.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256i channelQ7V3(__m256 c, __m256 a)
{
    // max with the constant second: a lane that is not a number becomes 0.
    const __m256 v = _mm256_min_ps(_mm256_max_ps(c, _mm256_setzero_ps()), a);
    __m256 scaled = _mm256_mul_ps(v, _mm256_set1_ps(kQ7One));
    asm("" : "+x"(scaled)); // not fused with the addition, as in channelQ7
    return _mm256_cvttps_epi32(_mm256_add_ps(scaled, _mm256_set1_ps(0.5f)));
}

// Sixteen pixels' planes (r, g, b and alpha, pixels 0–7 in the first of each pair, 8–15 in the
// second) as channels in Q7.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline ChannelsQ7 planesQ7(
    const __m256 r[2], const __m256 g[2], const __m256 b[2], const __m256 alpha[2])
{
    __m256i q[3][2];
    for (int h = 0; h < 2; ++h) {
        const __m256 a = _mm256_min_ps(_mm256_max_ps(alpha[h], _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
        q[0][h] = channelQ7V3(b[h], a);
        q[1][h] = channelQ7V3(g[h], a);
        q[2][h] = channelQ7V3(r[h], a);
    }
    // Packed within 128-bit halves: pixels 0–3 8–11 | 4–7 12–15, as bytesQ7 leaves them. Every value
    // lies within 0 … 32640, so the saturating pack keeps it.
    return {_mm256_packs_epi32(q[0][0], q[0][1]), _mm256_packs_epi32(q[1][0], q[1][1]),
        _mm256_packs_epi32(q[2][0], q[2][1])};
}

// Sixteen pixels' luma (when wanted) and full-resolution chroma from their channels in Q7, stored
// in the pixels' order from x on.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline void storeYuvQ7(
    const ChannelsQ7& c, const YuvCoefficients& k, const YuvRowOut& out, int x)
{
    const __m256i bytesInOrder = _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0);
    if (out.luma) {
        const __m256i yOffset = _mm256_set1_epi16((16 << kQ) + (1 << (kQ - 1)));
        __m256i y = _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhrs_epi16(c.r, _mm256_set1_epi16(k.yr)),
                                         _mm256_mulhrs_epi16(c.g, _mm256_set1_epi16(k.yg))),
            _mm256_add_epi16(_mm256_mulhrs_epi16(c.b, _mm256_set1_epi16(k.yb)), yOffset));
        y = _mm256_srai_epi16(y, kQ);
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(y, y), bytesInOrder);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.luma + x), _mm256_castsi256_si128(packed));
    }
    const __m256i cu = _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhrs_epi16(c.r, _mm256_set1_epi16(k.cbr)),
                                            _mm256_mulhrs_epi16(c.g, _mm256_set1_epi16(k.cbg))),
        _mm256_mulhrs_epi16(c.b, _mm256_set1_epi16(k.cbb)));
    const __m256i cv = _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhrs_epi16(c.r, _mm256_set1_epi16(k.crr)),
                                            _mm256_mulhrs_epi16(c.g, _mm256_set1_epi16(k.crg))),
        _mm256_mulhrs_epi16(c.b, _mm256_set1_epi16(k.crb)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.u + x), _mm256_permute4x64_epi64(cu, 0xD8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.v + x), _mm256_permute4x64_epi64(cv, 0xD8));
}

[[gnu::target("arch=x86-64-v3")]] int bgraToYuvRowV3(
    const std::uint8_t* src, int n, const YuvCoefficients& k, const YuvRowOut& out)
{
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x + 32));
        storeYuvQ7(bytesQ7(a, b), k, out, x);
    }
    return x;
}

// Whether the sixteen alphas are exactly 1, folded into `exact`.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256 alphaOnes(const __m256 a[2], __m256 exact)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    return _mm256_and_ps(
        exact, _mm256_and_ps(_mm256_cmp_ps(a[0], one, _CMP_EQ_OQ), _mm256_cmp_ps(a[1], one, _CMP_EQ_OQ)));
}

[[gnu::target("arch=x86-64-v3")]] int planesToYuvRowV3(const float* r, const float* g, const float* b,
    const float* a, int n, const YuvCoefficients& k, const YuvRowOut& out, bool& ones)
{
    __m256 exact = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m256 rr[2] = {_mm256_loadu_ps(r + x), _mm256_loadu_ps(r + x + 8)};
        const __m256 gg[2] = {_mm256_loadu_ps(g + x), _mm256_loadu_ps(g + x + 8)};
        const __m256 bb[2] = {_mm256_loadu_ps(b + x), _mm256_loadu_ps(b + x + 8)};
        const __m256 aa[2] = {_mm256_loadu_ps(a + x), _mm256_loadu_ps(a + x + 8)};
        exact = alphaOnes(aa, exact);
        storeYuvQ7(planesQ7(rr, gg, bb, aa), k, out, x);
    }
    ones = _mm256_movemask_ps(exact) == 0xff;
    return x;
}

[[gnu::target("arch=x86-64-v3")]] int floatsToYuvRowV3(
    const float* rgba, int n, const YuvCoefficients& k, const YuvRowOut& out, bool& ones)
{
    __m256 exact = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const Planes8 p0 = loadPlanes8V3(rgba + std::ptrdiff_t(x) * 4);
        const Planes8 p1 = loadPlanes8V3(rgba + std::ptrdiff_t(x) * 4 + 32);
        const __m256 rr[2] = {p0.r, p1.r}, gg[2] = {p0.g, p1.g}, bb[2] = {p0.b, p1.b}, aa[2] = {p0.a, p1.a};
        exact = alphaOnes(aa, exact);
        storeYuvQ7(planesQ7(rr, gg, bb, aa), k, out, x);
    }
    ones = _mm256_movemask_ps(exact) == 0xff;
    return x;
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
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_loadu_si256(at(0)), tapPair(kYuvTap0, kYuvTap1)),
            _mm256_madd_epi16(_mm256_loadu_si256(at(1)), tapPair(kYuvTap2, kYuvTap3))),
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_loadu_si256(at(2)), tapPair(kYuvTap3, kYuvTap2)),
            _mm256_madd_epi16(_mm256_loadu_si256(at(3)), tapPair(kYuvTap1, kYuvTap0))));
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(1 << (kYuvTapShift - 1))), kYuvTapShift);
}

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

[[gnu::target("arch=x86-64-v3")]] int halveDownV3(const std::int16_t* const r[8], int n, std::uint8_t* out)
{
    const __m256i t[4] = {tapPair(kYuvTap0, kYuvTap1), tapPair(kYuvTap2, kYuvTap3),
        tapPair(kYuvTap3, kYuvTap2), tapPair(kYuvTap1, kYuvTap0)};
    const __m256i offset = _mm256_set1_epi32((128 << (kQ + kYuvTapShift)) + (1 << (kQ + kYuvTapShift - 1)));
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
            _mm256_srai_epi32(lo, kQ + kYuvTapShift), _mm256_srai_epi32(hi, kQ + kYuvTapShift));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(bytes));
    }
    return i;
}
#endif

} // namespace

YuvCoefficients YuvCoefficients::of(YuvMatrix matrix)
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

void bgraToYuvRow(const std::uint8_t* p, int n, const YuvCoefficients& k, const YuvRowOut& out)
{
    int x = 0;
#if defined(__x86_64__)
    if (hasX86_64V3())
        x = bgraToYuvRowV3(p, n, k, out);
#endif
    for (; x < n; ++x)
        yuvOfQ7(p[4 * x + 2] << kQ, p[4 * x + 1] << kQ, p[4 * x] << kQ, k, out.luma, out.u, out.v, x);
}

bool floatsToYuvRow(const float* rgba, int n, const YuvCoefficients& k, const YuvRowOut& out)
{
    int x = 0;
    bool ones = true;
#if defined(__x86_64__)
    if (hasX86_64V3())
        x = floatsToYuvRowV3(rgba, n, k, out, ones);
#endif
    for (; x < n; ++x) {
        const float* p = rgba + std::ptrdiff_t(x) * 4;
        ones &= p[3] == 1.0f;
        yuvOfQ7(channelQ7(p[0], p[3]), channelQ7(p[1], p[3]), channelQ7(p[2], p[3]), k, out.luma, out.u,
            out.v, x);
    }
    return ones;
}

bool planesToYuvRow(const float* r, const float* g, const float* b, const float* a, int n,
    const YuvCoefficients& k, const YuvRowOut& out)
{
    int x = 0;
    bool ones = true;
#if defined(__x86_64__)
    if (hasX86_64V3())
        x = planesToYuvRowV3(r, g, b, a, n, k, out, ones);
#endif
    for (; x < n; ++x) {
        ones &= a[x] == 1.0f;
        yuvOfQ7(channelQ7(r[x], a[x]), channelQ7(g[x], a[x]), channelQ7(b[x], a[x]), k, out.luma, out.u,
            out.v, x);
    }
    return ones;
}

YuvSource yuvSource(const std::uint8_t* const data[3], const int stride[3], int width, int height,
    YuvMatrix matrix, bool fullRange)
{
    const YuvReading k = readingOf(matrix, fullRange);
    return {{data[0], data[1], data[2]}, {stride[0], stride[1], stride[2]}, width, height, matrix, fullRange,
        {k.y, k.oy, k.rv, k.gu, k.gv, k.bu}};
}

void yuvToPlanesRow(const YuvSource& s, int x, int row, int n, float* r, float* g, float* b, float* a)
{
    const YuvReading k {s.reading[0], s.reading[1], s.reading[2], s.reading[3], s.reading[4], s.reading[5]};
    const std::uint8_t* yRow = s.data[0] + std::ptrdiff_t(row) * s.stride[0];
    const std::uint8_t* uRow = s.data[1] + std::ptrdiff_t(row / 2) * s.stride[1];
    const std::uint8_t* vRow = s.data[2] + std::ptrdiff_t(row / 2) * s.stride[2];
    int i = 0;
    // An odd first pixel shares its chroma sample with the pixel before it.
    if (n > 0 && (x & 1)) {
        yuvPixel(k, yRow[x], uRow[x / 2], vRow[x / 2], r, g, b, a);
        i = 1;
    }
#if defined(__x86_64__)
    if (hasX86_64V3())
        i += yuvToPlanesRowV3(
            k, yRow + x + i, uRow + (x + i) / 2, vRow + (x + i) / 2, n - i, r + i, g + i, b + i, a + i);
#endif
    for (; i < n; ++i)
        yuvPixel(k, yRow[x + i], uRow[(x + i) / 2], vRow[(x + i) / 2], r + i, g + i, b + i, a + i);
}

void repeatChromaEdges(std::int16_t* row, int n)
{
    std::fill(row - kYuvChromaEdge, row, row[0]);
    std::fill(row + n, row + n + kYuvChromaEdge, row[n - 1]);
}

void halveChromaAcross(const std::int16_t* f, int n, std::int16_t* out)
{
    int i = 0;
#if defined(__x86_64__)
    if (hasX86_64V3())
        i = halveAcrossV3(f, n, out);
#endif
    // Sample i of the half row: taps on full-resolution 2i − 3 … 2i + 4.
    for (; i < n; ++i) {
        const std::int16_t* g = f + 2 * i - 3;
        const int sum = yuvTaps(g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]);
        out[i] = std::int16_t(std::min((sum + (1 << (kYuvTapShift - 1))) >> kYuvTapShift, kHalfTop));
    }
}

void halveChromaDown(const std::int16_t* const r[8], int n, std::uint8_t* out)
{
    int i = 0;
#if defined(__x86_64__)
    if (hasX86_64V3())
        i = halveDownV3(r, n, out);
#endif
    for (; i < n; ++i) {
        const int sum = yuvTaps(r[0][i], r[1][i], r[2][i], r[3][i], r[4][i], r[5][i], r[6][i], r[7][i]);
        out[i] = std::uint8_t(std::clamp(
            (sum + (128 << (kQ + kYuvTapShift)) + (1 << (kQ + kYuvTapShift - 1))) >> (kQ + kYuvTapShift), 0,
            255));
    }
}

namespace yuv420_detail {

HalfRing threadHalfRing(int halfWidth)
{
    thread_local std::vector<std::int16_t> u, v;
    const std::size_t size = std::size_t(halfWidth) * 8;
    if (u.size() < size) {
        u.resize(size);
        v.resize(size);
    }
    return {u.data(), v.data()};
}

} // namespace yuv420_detail

} // namespace tx
