// Colour filters of the effect catalogues: vibrance, white balance, hue rotation, gamma, tone
// curve, false colour, monochrome, thermal, posterize and the photo styles. Each works on
// unpremultiplied colour, keeps its input's extent and gives its input back at its identity.
#include "platform/image/filter_registry.h"
#include "platform/image/pointwise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

namespace {
constexpr float kLr = 0.2126f, kLg = 0.7152f, kLb = 0.0722f;

float luma(const float* c)
{
    return kLr * c[0] + kLg * c[1] + kLb * c[2];
}

// The vibrance of one unpremultiplied colour: each channel moved away from the luma by a factor
// that is larger the closer the channels lie. `fused` takes vibranceV3's multiply-adds, named, so
// that a pixel done one by one has the values its vectors give.
template <bool fused = false> [[gnu::always_inline]] inline void vibrant(float amount, float* c)
{
    const float mx = std::max(std::max(c[0], c[1]), c[2]), mn = std::min(std::min(c[0], c[1]), c[2]);
    const float closeness = 1 - std::clamp(mx - mn, 0.0f, 1.0f);
    const float k = fused ? std::fma(amount, closeness, 1.0f) : 1 + amount * closeness;
    const float l = fused ? std::fma(kLb, c[2], std::fma(kLg, c[1], kLr * c[0])) : luma(c);
    for (int i = 0; i < 3; ++i)
        c[i] = fused ? std::fma(c[i] - l, k, l) : l + (c[i] - l) * k;
}

#if defined(__x86_64__)
// vibrant over the whole vectors of a block of opaque pixels, for processors with AVX2, with the
// multiply-adds its AVX2 build makes of it (the same values); a vector with any other alpha, or
// with a value that is not finite, is left to it (marked in `left`, a bit a pixel). Returns the
// pixels done.
[[gnu::target("arch=x86-64-v3")]] int vibranceV3(float amount, ColourPlanes& p, int m, std::uint64_t& left)
{
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps(), amt = _mm256_set1_ps(amount);
    const __m256 kr = _mm256_set1_ps(kLr), kg = _mm256_set1_ps(kLg), kb = _mm256_set1_ps(kLb);
    int j = 0;
    left = 0;
    for (; j + 8 <= m; j += 8) {
        const __m256 a = _mm256_load_ps(p.c[3] + j);
        const __m256 r = _mm256_load_ps(p.c[0] + j), g = _mm256_load_ps(p.c[1] + j),
                     b = _mm256_load_ps(p.c[2] + j);
        // Opaque, and finite (times 0 is 0 only for a finite sum): a lane that is not a number, or an
        // infinity, fails the ordered comparisons.
        const __m256 finite = _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(r, g), b), zero);
        const __m256 plain
            = _mm256_and_ps(_mm256_cmp_ps(a, one, _CMP_EQ_OQ), _mm256_cmp_ps(finite, zero, _CMP_EQ_OQ));
        if (_mm256_movemask_ps(plain) != 0xff) {
            left |= std::uint64_t(0xff) << j;
            continue;
        }
        const __m256 d
            = _mm256_sub_ps(_mm256_max_ps(_mm256_max_ps(r, g), b), _mm256_min_ps(_mm256_min_ps(r, g), b));
        const __m256 k
            = _mm256_fmadd_ps(amt, _mm256_sub_ps(one, _mm256_min_ps(_mm256_max_ps(d, zero), one)), one);
        const __m256 l = _mm256_fmadd_ps(kb, b, _mm256_fmadd_ps(kg, g, _mm256_mul_ps(kr, r)));
        _mm256_store_ps(p.c[0] + j, _mm256_fmadd_ps(_mm256_sub_ps(r, l), k, l));
        _mm256_store_ps(p.c[1] + j, _mm256_fmadd_ps(_mm256_sub_ps(g, l), k, l));
        _mm256_store_ps(p.c[2] + j, _mm256_fmadd_ps(_mm256_sub_ps(b, l), k, l));
    }
    return j;
}
#endif

// Raises the saturation of weakly saturated colours more than that of strong ones.
Image vibrance(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const float amount = float(p.number("inputAmount"));
    if (amount == 0)
        return in;
    const auto f = [amount](float* c) { vibrant(amount, c); };
#if defined(__x86_64__)
    if (hasX86_64V3()) {
        const auto fused = [amount](float* c) { vibrant<true>(amount, c); };
        using F = decltype(fused);
        return colourStaged(
            in, in.extent(),
            [f = fused, amount](ColourPlanes& planes, int m) {
                std::uint64_t left = 0;
                const int done = vibranceV3(amount, planes, m, left);
                // The vectors left, and the pixels past the last whole one, one by one.
                for (int j = 0; left != 0 && j < done; j += 8)
                    if (left >> j & 1)
                        onX86_64V3<unpremultipliedLanesAt<F>>(f, planes, j, j + 8);
                if (done < m)
                    onX86_64V3<unpremultipliedLanesAt<F>>(f, planes, done, m);
            },
            filterStageKey(f));
    }
#endif
    return mapUnpremultiplied(in, f);
}

// The colour of a white lit at a temperature (Kelvin), relative to green; an approximation of the
// Planckian locus good from 1000 K to 40000 K.
std::array<double, 3> whiteAt(double kelvin)
{
    const double t = std::clamp(kelvin, 1000.0, 40000.0) / 100;
    double r, g, b;
    if (t <= 66) {
        r = 255;
        g = 99.4708025861 * std::log(t) - 161.1195681661;
        b = t <= 19 ? 0 : 138.5177312231 * std::log(t - 10) - 305.0447927307;
    } else {
        r = 329.698727446 * std::pow(t - 60, -0.1332047592);
        g = 288.1221695283 * std::pow(t - 60, -0.0755148492);
        b = 255;
    }
    r = std::clamp(r, 1.0, 255.0);
    g = std::clamp(g, 1.0, 255.0);
    b = std::clamp(b, 1.0, 255.0);
    return {r / g, 1.0, b / g};
}

// Maps the neutral (temperature, tint) to the target: a picture shot under the target's light is
// corrected as if the neutral's were the true white. A higher target temperature warms the picture,
// a positive tint moves it toward magenta. Equal neutrals leave the picture unchanged.
Image temperatureAndTint(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const ImageVector from = p.vector("inputNeutral");
    const ImageVector to = p.vector("inputTargetNeutral");
    if (from.x() == to.x() && from.y() == to.y())
        return in;
    const auto a = whiteAt(from.x()), b = whiteAt(to.x());
    std::array<float, 3> gain {float(a[0] / b[0]), 1, float(a[2] / b[2])};
    const double tint = std::clamp(to.y() - from.y(), -150.0, 150.0);
    gain[1] = float(1 - tint * 0.0025);
    // Keep the overall brightness: normalise by the luma of the gains.
    const float norm = kLr * gain[0] + kLg * gain[1] + kLb * gain[2];
    for (float& g : gain)
        g /= norm;
    return mapUnpremultiplied(in, [gain](float* c) {
        for (int i = 0; i < 3; ++i)
            c[i] *= gain[std::size_t(i)];
    });
}

// Rotates hue by the angle (radians) about the grey axis in YIQ, which keeps luma.
Image hueAdjust(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double angle = p.number("inputAngle");
    if (angle == 0)
        return in;
    const float cs = float(std::cos(angle)), sn = float(std::sin(angle));
    return mapUnpremultiplied(in, [cs, sn](float* c) {
        const float y = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
        const float i = 0.596f * c[0] - 0.274f * c[1] - 0.322f * c[2];
        const float q = 0.211f * c[0] - 0.523f * c[1] + 0.312f * c[2];
        const float i2 = i * cs - q * sn, q2 = i * sn + q * cs;
        c[0] = y + 0.956f * i2 + 0.621f * q2;
        c[1] = y - 0.272f * i2 - 0.647f * q2;
        c[2] = y - 1.106f * i2 + 1.703f * q2;
    });
}

// Each channel raised to the power (negative values keep their sign).
Image gammaAdjust(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const float power = float(p.number("inputPower"));
    if (power == 1)
        return in;
    return mapUnpremultiplied(in, [power](float* c) {
        for (int i = 0; i < 3; ++i)
            c[i] = std::copysign(std::pow(std::abs(c[i]), power), c[i]);
    });
}

// The tone curve's four cubic segments: the inner points where segments start, each segment's
// coefficients in the distance from its first point, and the end points with their tangents. When
// the points lie evenly apart (`even`), a value's segment is the whole part of v · step + shift
// (at most 3), one multiply-add rather than three comparisons.
struct ToneSegments {
    float x1, x2, x3;
    float a[4], b[4], q[4], r[4];
    float x0, x4, y0, y4, s0, s4;
    std::int32_t even = 0; // a whole word, so that the stage's key has no padding bytes
    float step = 0, shift = 0;
};

// The segment of v: with points evenly apart, the whole part of v · step + shift, held to 0…3 (the
// vector form truncates as the conversion to int does; a value below the first point, which the
// ends take, may pick any); else the count of inner points below v. A value that is not a number
// picks segment 0 either way.
[[gnu::always_inline]] inline int toneSegment(const ToneSegments& k, float v)
{
    if (k.even) {
        const float t = v * k.step + k.shift;
        return t >= 3 ? 3 : t >= 2 ? 2 : t >= 1 ? 1 : 0;
    }
    return v > k.x3 ? 3 : v > k.x2 ? 2 : v > k.x1 ? 1 : 0;
}

// The curve at v. The segment's coefficients are chosen by comparisons, without loops or loads
// inside a choice, so that a block of pixels goes through at once; a value that is not a number
// passes no comparison and stays not a number. At the last point itself the last segment's cubic
// ends (within a rounding of its height), as the vectors take it without a test of their own.
[[gnu::always_inline]] inline float toneAt(const ToneSegments& k, float v)
{
    const int s = toneSegment(k, v);
    const bool p1 = s >= 1, p2 = s >= 2, p3 = s >= 3;
    const float x0 = p3 ? k.x3 : p2 ? k.x2 : p1 ? k.x1 : k.x0;
    const float a = p3 ? k.a[3] : p2 ? k.a[2] : p1 ? k.a[1] : k.a[0];
    const float b = p3 ? k.b[3] : p2 ? k.b[2] : p1 ? k.b[1] : k.b[0];
    const float q = p3 ? k.q[3] : p2 ? k.q[2] : p1 ? k.q[1] : k.q[0];
    const float r = p3 ? k.r[3] : p2 ? k.r[2] : p1 ? k.r[1] : k.r[0];
    const float t = v - x0;
    const float inside = a + t * (b + t * (q + t * r));
    return v <= k.x0 ? k.y0 + (v - k.x0) * k.s0 : v > k.x4 ? k.y4 + (v - k.x4) * k.s4 : inside;
}

// The curve over pixels [from, m) of a block, one by one, as a colour filter takes them. Built for
// AVX2 too.
template <class F>
[[gnu::always_inline]] inline void toneCurveRest(const F& f, ColourPlanes& p, int from, int m)
{
    unpremultipliedLanes<F, true>(f, p.c[0] + from, p.c[1] + from, p.c[2] + from, p.c[3] + from, m - from);
}

#if defined(__x86_64__)
// The curve's four segments as a table, built once per stage: each segment's start point and
// coefficients in a lane of its own, the four repeated in both halves of a vector, so that a
// vector of pixels picks its rows by permutes within each half (cheaper than across the halves).
struct ToneTable {
    alignas(32) float start[8], a[8], b[8], q[8], r[8];
    ToneSegments k;
    explicit ToneTable(const ToneSegments& s)
        : start {s.x0, s.x1, s.x2, s.x3, s.x0, s.x1, s.x2, s.x3}
        , a {s.a[0], s.a[1], s.a[2], s.a[3], s.a[0], s.a[1], s.a[2], s.a[3]}
        , b {s.b[0], s.b[1], s.b[2], s.b[3], s.b[0], s.b[1], s.b[2], s.b[3]}
        , q {s.q[0], s.q[1], s.q[2], s.q[3], s.q[0], s.q[1], s.q[2], s.q[3]}
        , r {s.r[0], s.r[1], s.r[2], s.r[3], s.r[0], s.r[1], s.r[2], s.r[3]}
        , k(s)
    {
    }
};

// The table's rows as vectors, read once per block.
struct ToneRowsV3 {
    __m256 start, a, b, q, r;
    __m256 x1, x2, x3, x0, x4, y0, y4, s0, s4, step, shift;
};

// The segment of each of the eight values, as toneSegment picks it.
template <bool Even>
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256i toneSegmentV3(
    const ToneRowsV3& t, __m256 v)
{
    if constexpr (Even)
        return _mm256_min_epi32(
            _mm256_cvttps_epi32(_mm256_fmadd_ps(v, t.step, t.shift)), _mm256_set1_epi32(3));
    // Each comparison that holds is −1: minus their sum is the segment.
    const __m256i above
        = _mm256_add_epi32(_mm256_add_epi32(_mm256_castps_si256(_mm256_cmp_ps(v, t.x1, _CMP_GT_OQ)),
                               _mm256_castps_si256(_mm256_cmp_ps(v, t.x2, _CMP_GT_OQ))),
            _mm256_castps_si256(_mm256_cmp_ps(v, t.x3, _CMP_GT_OQ)));
    return _mm256_sub_epi32(_mm256_setzero_si256(), above);
}

// The cubic of each value's segment, for values from the first point up to below the last: the
// arithmetic of toneAt there.
template <bool Even>
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256 toneInsideV3(
    const ToneRowsV3& t, __m256 v)
{
    const __m256i seg = toneSegmentV3<Even>(t, v);
    const __m256 d = _mm256_sub_ps(v, _mm256_permutevar_ps(t.start, seg));
    __m256 inside = _mm256_fmadd_ps(d, _mm256_permutevar_ps(t.r, seg), _mm256_permutevar_ps(t.q, seg));
    inside = _mm256_fmadd_ps(d, inside, _mm256_permutevar_ps(t.b, seg));
    return _mm256_fmadd_ps(d, inside, _mm256_permutevar_ps(t.a, seg));
}

// The curve at the eight values of v at or above the first point (or not numbers), for processors
// with AVX2: the arithmetic of toneAt. At the first point itself the first segment gives y0
// exactly, as the line below it does.
template <bool Even>
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256 toneAtV3(const ToneRowsV3& t, __m256 v)
{
    const __m256 inside = toneInsideV3<Even>(t, v);
    const __m256 beyond = _mm256_fmadd_ps(_mm256_sub_ps(v, t.x4), t.s4, t.y4);
    return _mm256_blendv_ps(inside, beyond, _mm256_cmp_ps(v, t.x4, _CMP_GT_OQ));
}

// The same for values that may lie below the first point, which follow the line there.
template <bool Even>
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256 toneAtAnyV3(const ToneRowsV3& t, __m256 v)
{
    const __m256 below = _mm256_fmadd_ps(_mm256_sub_ps(v, t.x0), t.s0, t.y0);
    return _mm256_blendv_ps(toneAtV3<Even>(t, v), below, _mm256_cmp_ps(v, t.x0, _CMP_LE_OQ));
}

// The table's rows as toneCurveV3 reads them.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline ToneRowsV3 toneRows(const ToneTable& table)
{
    const ToneSegments& k = table.k;
    return {_mm256_load_ps(table.start), _mm256_load_ps(table.a), _mm256_load_ps(table.b),
        _mm256_load_ps(table.q), _mm256_load_ps(table.r), _mm256_set1_ps(k.x1), _mm256_set1_ps(k.x2),
        _mm256_set1_ps(k.x3), _mm256_set1_ps(k.x0), _mm256_set1_ps(k.x4), _mm256_set1_ps(k.y0),
        _mm256_set1_ps(k.y4), _mm256_set1_ps(k.s0), _mm256_set1_ps(k.s4), _mm256_set1_ps(k.step),
        _mm256_set1_ps(k.shift)};
}

// The curve over the eight pixels from j on, whatever they hold: translucent pixels unpremultiplied
// as a colour filter does, values beyond the end points on the lines there.
template <bool Even>
[[gnu::target("arch=x86-64-v3"), gnu::noinline]] void toneEightV3(
    const ToneTable& table, ColourPlanes& p, int j)
{
    const ToneRowsV3 t = toneRows(table);
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    const __m256 a = _mm256_load_ps(p.c[3] + j);
    // Alpha 1 throughout: dividing and multiplying by it would change nothing.
    const bool opaque = _mm256_movemask_ps(_mm256_cmp_ps(a, one, _CMP_EQ_OQ)) == 0xff;
    const __m256 u
        = opaque ? one : _mm256_blendv_ps(one, _mm256_div_ps(one, a), _mm256_cmp_ps(a, zero, _CMP_GT_OQ));
    __m256 v[3];
    for (int c = 0; c < 3; ++c) {
        v[c] = _mm256_load_ps(p.c[c] + j);
        if (!opaque)
            v[c] = _mm256_mul_ps(v[c], u);
    }
    // Only a value below the first point takes the line there: one test for the three planes.
    const __m256 least = _mm256_min_ps(_mm256_min_ps(v[0], v[1]), v[2]);
    const bool below = _mm256_movemask_ps(_mm256_cmp_ps(least, t.x0, _CMP_LT_OQ)) != 0;
    for (int c = 0; c < 3; ++c) {
        const __m256 curved = below ? toneAtAnyV3<Even>(t, v[c]) : toneAtV3<Even>(t, v[c]);
        _mm256_store_ps(p.c[c] + j, opaque ? curved : _mm256_mul_ps(curved, a));
    }
}

// The curve over the whole vectors of a block, for processors with AVX2, unpremultiplying as a
// colour filter does. Eight opaque pixels whose values all lie from the first point to the last (a
// picture's colours) take their segments' cubics alone; any others go through toneEightV3.
// Returns the pixels done; the plain loop does the rest.
template <bool Even>
[[gnu::target("arch=x86-64-v3")]] int toneCurveV3(const ToneTable& table, ColourPlanes& p, int m)
{
    const ToneRowsV3 t = toneRows(table);
    const __m256 one = _mm256_set1_ps(1.0f);
    int j = 0;
    for (; j + 8 <= m; j += 8) {
        const __m256 a = _mm256_load_ps(p.c[3] + j);
        const __m256 v[3]
            = {_mm256_load_ps(p.c[0] + j), _mm256_load_ps(p.c[1] + j), _mm256_load_ps(p.c[2] + j)};
        const __m256 least = _mm256_min_ps(_mm256_min_ps(v[0], v[1]), v[2]);
        const __m256 most = _mm256_max_ps(_mm256_max_ps(v[0], v[1]), v[2]);
        // Not a number fails every test here.
        const __m256 plain = _mm256_and_ps(_mm256_cmp_ps(a, one, _CMP_EQ_OQ),
            _mm256_and_ps(_mm256_cmp_ps(least, t.x0, _CMP_GE_OQ), _mm256_cmp_ps(most, t.x4, _CMP_LE_OQ)));
        if (_mm256_movemask_ps(plain) != 0xff) {
            toneEightV3<Even>(table, p, j);
            continue;
        }
        for (int c = 0; c < 3; ++c)
            _mm256_store_ps(p.c[c] + j, toneInsideV3<Even>(t, v[c]));
    }
    return j;
}
#endif

// A natural cubic spline through five points, applied to each channel; beyond the end points it
// continues along the end tangents. Points on the diagonal give the identity.
Image toneCurve(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    constexpr int n = 5;
    std::array<double, n> x {}, y {};
    bool identity = true;
    for (int i = 0; i < n; ++i) {
        const ImageVector v = p.vector("inputPoint" + std::to_string(i));
        x[std::size_t(i)] = v.x();
        y[std::size_t(i)] = v.y();
        identity = identity && v.x() == v.y();
    }
    if (identity)
        return in;
    for (int i = 1; i < n; ++i)
        if (!(x[std::size_t(i)] > x[std::size_t(i - 1)]))
            return in;
    // Second derivatives of the natural spline (tridiagonal solve).
    std::array<double, n> m {}, c {}, d {};
    for (int i = 1; i < n - 1; ++i) {
        const double h0 = x[std::size_t(i)] - x[std::size_t(i - 1)],
                     h1 = x[std::size_t(i + 1)] - x[std::size_t(i)];
        const double rhs = 6
            * ((y[std::size_t(i + 1)] - y[std::size_t(i)]) / h1
                - (y[std::size_t(i)] - y[std::size_t(i - 1)]) / h0);
        const double diag = 2 * (h0 + h1) - h0 * c[std::size_t(i - 1)];
        c[std::size_t(i)] = h1 / diag;
        d[std::size_t(i)] = (rhs - h0 * d[std::size_t(i - 1)]) / diag;
    }
    for (int i = n - 2; i >= 1; --i)
        m[std::size_t(i)] = d[std::size_t(i)] - c[std::size_t(i)] * m[std::size_t(i + 1)];
    // Each of the four segments as a cubic in the distance from its first point, so that a pixel's
    // value is a few multiply-adds whatever segment it falls in (see toneAt).
    float c0[n - 1], c1[n - 1], c2[n - 1], c3[n - 1];
    for (int k = 0; k < n - 1; ++k) {
        const auto i = std::size_t(k);
        const double h = x[i + 1] - x[i];
        c0[k] = float(y[i]);
        c1[k] = float((y[i + 1] - y[i]) / h - h * (2 * m[i] + m[i + 1]) / 6);
        c2[k] = float(m[i] / 2);
        c3[k] = float((m[i + 1] - m[i]) / (6 * h));
    }
    const double hl = x[n - 1] - x[n - 2];
    ToneSegments s {float(x[1]), float(x[2]), float(x[3]), {c0[0], c0[1], c0[2], c0[3]},
        {c1[0], c1[1], c1[2], c1[3]}, {c2[0], c2[1], c2[2], c2[3]}, {c3[0], c3[1], c3[2], c3[3]}, float(x[0]),
        float(x[n - 1]), float(y[0]), float(y[n - 1]), c1[0],
        float(c1[n - 2] + 2 * c2[n - 2] * hl + 3 * c3[n - 2] * hl * hl)};
    // Points evenly apart (the contrast curve's quarters): a value's segment from one multiply-add.
    // A value within a rounding of an inner point may take the segment beside it, which meets this
    // one there with the same value and slopes.
    const double h = (x[n - 1] - x[0]) / (n - 1);
    bool even = true;
    for (int i = 1; i < n - 1; ++i)
        even = even && std::abs(x[std::size_t(i)] - (x[0] + h * i)) <= 1e-9 * std::max(1.0, std::abs(h));
    if (even) {
        s.even = 1;
        s.step = float(1 / h);
        s.shift = float(-x[0] / h);
    }
    const auto curve = [s](float* c) {
        c[0] = toneAt(s, c[0]);
        c[1] = toneAt(s, c[1]);
        c[2] = toneAt(s, c[2]);
    };
    using Curve = decltype(curve);
    ColourStageKey key = filterStageKey(curve);
#if defined(__x86_64__)
    if (hasX86_64V3()) {
        return colourStaged(
            in, in.extent(),
            [curve, table = ToneTable(s)](ColourPlanes& p, int m) {
                const int done
                    = table.k.even ? toneCurveV3<true>(table, p, m) : toneCurveV3<false>(table, p, m);
                if (done < m)
                    onX86_64V3<toneCurveRest<Curve>>(curve, p, done, m);
            },
            std::move(key));
    }
#endif
    return colourStaged(
        in, in.extent(),
        [curve](ColourPlanes& p, int m) { picked<unpremultipliedPlanes<Curve>>(curve, p, m); },
        std::move(key));
}

// Luma mapped onto the line from colour 0 (dark) to colour 1 (light).
Image falseColor(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const ImageColor c0 = p.color("inputColor0"), c1 = p.color("inputColor1");
    const float a[3] = {float(c0.r), float(c0.g), float(c0.b)},
                b[3] = {float(c1.r), float(c1.g), float(c1.b)};
    return mapUnpremultiplied(
        in, [a0 = a[0], a1 = a[1], a2 = a[2], b0 = b[0], b1 = b[1], b2 = b[2]](float* c) {
            const float l = luma(c);
            c[0] = a0 + (b0 - a0) * l;
            c[1] = a1 + (b1 - a1) * l;
            c[2] = a2 + (b2 - a2) * l;
        });
}

// Shades of one colour: luma times the colour, mixed with the original by the intensity.
Image colorMonochrome(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const ImageColor col = p.color("inputColor");
    const float k = float(p.number("inputIntensity"));
    const float t[3] = {float(col.r), float(col.g), float(col.b)};
    return mapUnpremultiplied(in, [k, t0 = t[0], t1 = t[1], t2 = t[2]](float* c) {
        const float l = luma(c);
        c[0] += (l * t0 - c[0]) * k;
        c[1] += (l * t1 - c[1]) * k;
        c[2] += (l * t2 - c[2]) * k;
    });
}

// Luma through a heat palette: black, deep blue, magenta, red, orange, yellow, white.
Image thermal(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    return mapUnpremultiplied(in, [](float* c) {
        static constexpr float stops[7][3] = {{0, 0, 0}, {0.05f, 0.05f, 0.6f}, {0.6f, 0.05f, 0.7f},
            {0.95f, 0.1f, 0.15f}, {1, 0.55f, 0}, {1, 0.95f, 0.1f}, {1, 1, 1}};
        const float u = std::clamp(luma(c), 0.0f, 1.0f) * 6;
        const int k = std::min(int(u), 5);
        const float t = u - float(k);
        for (int i = 0; i < 3; ++i)
            c[i] = stops[k][i] + (stops[k + 1][i] - stops[k][i]) * t;
    });
}

// Each colour channel quantised to the number of levels.
Image colorPosterize(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const float levels = float(std::max(p.number("inputLevels"), 2.0));
    return mapUnpremultiplied(in, [levels](float* c) {
        for (int i = 0; i < 3; ++i)
            c[i] = std::round(std::clamp(c[i], 0.0f, 1.0f) * (levels - 1)) / (levels - 1);
    });
}

// The photo styles: a saturation, a contrast about mid-grey, a black lift and a per-channel tint,
// applied in that order. Mono, Noir and Tonal are grey.
struct PhotoStyle {
    float saturation, contrast, lift;
    float tint[3];
};

Image photoEffect(const FilterParams& p, const PhotoStyle& s)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    return mapUnpremultiplied(in, [s](float* c) {
        const float l = luma(c);
        for (int i = 0; i < 3; ++i) {
            float v = l + (c[i] - l) * s.saturation;
            v = (v - 0.5f) * s.contrast + 0.5f;
            v = s.lift + v * (1 - s.lift);
            c[i] = v * s.tint[i];
        }
    });
}

template <int Style> Image photo(const FilterParams& p)
{
    static constexpr PhotoStyle styles[8] = {
        {1.25f, 1.1f, 0, {1, 1, 1}}, // Chrome: vivid, crisp
        {0.7f, 0.85f, 0.08f, {1.02f, 1, 0.97f}}, // Fade: washed, lifted blacks
        {0.85f, 0.95f, 0.05f, {1.06f, 1.0f, 0.9f}}, // Instant: warm, soft
        {0, 1, 0, {1, 1, 1}}, // Mono
        {0, 1.35f, 0, {1, 1, 1}}, // Noir: hard contrast
        {0.9f, 1.05f, 0.02f, {0.94f, 1.02f, 1.06f}}, // Process: cool
        {0, 0.9f, 0.03f, {1, 1, 1}}, // Tonal: soft grey
        {0.9f, 1.0f, 0.04f, {1.08f, 1.0f, 0.86f}}, // Transfer: warm, aged
    };
    return photoEffect(p, styles[Style]);
}
} // namespace

void addColorEffectFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CIVibrance", vibrance});
    t.push_back({"CITemperatureAndTint", temperatureAndTint});
    t.push_back({"CIHueAdjust", hueAdjust});
    t.push_back({"CIGammaAdjust", gammaAdjust});
    t.push_back({"CIToneCurve", toneCurve});
    t.push_back({"CIFalseColor", falseColor});
    t.push_back({"CIColorMonochrome", colorMonochrome});
    t.push_back({"CIThermal", thermal});
    t.push_back({"CIColorPosterize", colorPosterize});
    t.push_back({"CIPhotoEffectChrome", photo<0>});
    t.push_back({"CIPhotoEffectFade", photo<1>});
    t.push_back({"CIPhotoEffectInstant", photo<2>});
    t.push_back({"CIPhotoEffectMono", photo<3>});
    t.push_back({"CIPhotoEffectNoir", photo<4>});
    t.push_back({"CIPhotoEffectProcess", photo<5>});
    t.push_back({"CIPhotoEffectTonal", photo<6>});
    t.push_back({"CIPhotoEffectTransfer", photo<7>});
}

} // namespace tx
