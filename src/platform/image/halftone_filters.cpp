// Halftone screens: the picture's grey level (or, for the CMYK screen, each ink's amount) is
// compared with a periodic screen function laid out from "inputCenter" with period "inputWidth"
// pixels, turned by "inputAngle" radians. Where the level is above the screen the paper shows
// (white), else the ink (black); "inputSharpness" 0…1 narrows the soft step between the two to
// (1 − sharpness) of the screen's range. A uniform grey thus turns into a uniform pattern. The
// output keeps the input's extent and alpha.
#include "platform/image/cpu_pick.h"
#include "platform/image/fast_math.h"
#include "platform/image/filter_registry.h"
#include "platform/image/image_node.h"
#include "platform/image/rgba_transpose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;

struct Screen {
    double cx, cy, width, cs, sn, edge;

    Screen(const FilterParams& p)
    {
        const ImageVector c = p.vector("inputCenter");
        cx = c.x();
        cy = c.y();
        const double w = p.number("inputWidth");
        width = std::isfinite(w) ? std::max(w, 1.0) : 6.0;
        const double angle = p.number("inputAngle");
        cs = std::cos(angle);
        sn = std::sin(angle);
        const double sharp = p.number("inputSharpness");
        edge = std::clamp(1 - (std::isfinite(sharp) ? sharp : 0.7), 1e-3, 1.0);
    }
    // Position in the screen's turned frame, in periods.
    double u(double x, double y) const { return ((x - cx) * cs + (y - cy) * sn) / width; }
    double v(double x, double y) const { return (-(x - cx) * sn + (y - cy) * cs) / width; }
    // 1 where level is above the screen value, 0 below, a soft step between. The screen is
    // narrowed into [edge / 2, 1 − edge / 2] so that white stays paper and black stays ink.
    double step(double level, double screen) const
    {
        const double at = screen * (1 - edge) + edge / 2;
        return std::clamp((level - at) / edge + 0.5, 0.0, 1.0);
    }
};

// cos(2π·t) for t in turns: t less its nearest whole number, folded onto a quarter turn, where
// cos(2π·f) = −sin(2π·(|f| − ¼)) and the sine's series to the 17th power is exact to 1e-13. A
// function of the phase alone and written without branches, so that a run of phases vectorises
// (a libm cosine per tap would dominate a screen's cost; the CMYK screen takes eight a pixel).
// Phases of 1e9 turns and more (or not numbers) give 1.
[[gnu::always_inline]] inline double cosTurns(double t)
{
    const double x = (std::abs(t - fastmath::nearest(t)) - 0.25) * kTwoPi;
    const double z = x * x;
    constexpr double kSin[] = {1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0,
        -1.0 / 39916800.0, 1.0 / 362880.0, -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0};
    const double c = -(x + x * z * fastmath::poly(z, kSin));
    return std::abs(t) < 1e9 ? c : 1.0;
}

// cosTurns of n phases, into out (which may be t).
[[gnu::always_inline]] inline void cosTurnsRun(const double* t, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = cosTurns(t[i]);
}

// Four doubles side by side. (By reference in the functions below: by value, a 256-bit vector
// would change the plain build's calling convention.)
using Turns4 = double __attribute__((vector_size(32)));

// (c, s), the cosines and sines of four angles, turned on by the angle whose cosine and sine are
// (cs, sn).
[[gnu::always_inline]] inline void turnOn(Turns4& c, Turns4& s, double cs, double sn)
{
    const Turns4 nc = c * cs - s * sn;
    s = s * cs + c * sn;
    c = nc;
}

// Four values into out, as doubles or rounded to floats.
template <class T> [[gnu::always_inline]] inline void put4(T* out, const Turns4& v)
{
    for (int l = 0; l < 4; ++l)
        out[l] = T(v[l]);
}

// cos(2π·(t0 + j·dt)) for j < n, into out (doubles, or floats rounded from them): the first four
// by cosTurns, the rest in four chains of four (cos, sin) pairs side by side, each turned on by
// 16·dt from the one sixteen places before, so that the loop keeps the vector unit busy. Over a
// run of a screen the turns gather rounding of about 1e-12, the size of the rounding of a phase
// itself. A run whose phases reach 1e9 turns (or are not numbers) takes cosTurns throughout.
template <class T> [[gnu::always_inline]] inline void cosTurnsLine(double t0, double dt, T* out, int n)
{
    if (!(std::abs(t0) + std::abs(dt) * (n + 16) < 1e9)) {
        for (int j = 0; j < n; ++j)
            out[j] = T(cosTurns(t0 + j * dt));
        return;
    }
    Turns4 c0, s0;
    for (int l = 0; l < 4; ++l) {
        const double t = t0 + l * dt;
        c0[l] = cosTurns(t);
        s0[l] = cosTurns(t - 0.25);
    }
    const double c4 = cosTurns(4 * dt), s4 = cosTurns(4 * dt - 0.25);
    Turns4 c1 = c0, s1 = s0;
    turnOn(c1, s1, c4, s4);
    Turns4 c2 = c1, s2 = s1;
    turnOn(c2, s2, c4, s4);
    Turns4 c3 = c2, s3 = s2;
    turnOn(c3, s3, c4, s4);
    const double c16 = cosTurns(16 * dt), s16 = cosTurns(16 * dt - 0.25);
    int j = 0;
    for (; j + 16 <= n; j += 16) {
        put4(out + j, c0);
        put4(out + j + 4, c1);
        put4(out + j + 8, c2);
        put4(out + j + 12, c3);
        turnOn(c0, s0, c16, s16);
        turnOn(c1, s1, c16, s16);
        turnOn(c2, s2, c16, s16);
        turnOn(c3, s3, c16, s16);
    }
    double rest[16];
    std::memcpy(rest, &c0, sizeof c0);
    std::memcpy(rest + 4, &c1, sizeof c1);
    std::memcpy(rest + 8, &c2, sizeof c2);
    std::memcpy(rest + 12, &c3, sizeof c3);
    for (int l = 0; j + l < n; ++l)
        out[j + l] = T(rest[l]);
}

// One run of a row of a screen, in planes: the unpremultiplied colour (replaced by the paper share
// of each channel), alpha, and the screen phases of each pixel (replaced by their cosines), or for
// a screen that makes its cosines straight away, those in single precision.
constexpr int kRun = 256;
struct ScreenRun {
    float c[3][kRun];
    float a[kRun];
    double phase[8][kRun];
    float cosine[8][kRun];
};

// The m pixels of s into the run's planes, colour unpremultiplied (kept where alpha is 0), and back
// premultiplied into d.
[[gnu::always_inline]] inline void splitRunBody(const float* s, ScreenRun& run, int j0, int m)
{
    for (int j = j0; j < m; ++j) {
        const float a = s[j * 4 + 3];
        const float k = a > 0 ? 1.0f / a : 1.0f;
        for (int c = 0; c < 3; ++c)
            run.c[c][j] = s[j * 4 + c] * k;
        run.a[j] = a;
    }
}
[[gnu::always_inline]] inline void joinRunBody(const ScreenRun& run, float* d, int j0, int m)
{
    for (int j = j0; j < m; ++j) {
        const float a = run.a[j];
        for (int c = 0; c < 3; ++c)
            d[j * 4 + c] = run.c[c][j] * a;
        d[j * 4 + 3] = a;
    }
}

#if defined(__x86_64__)
// The same eight pixels at a time through 4 × 8 transposes in registers, which the compiler does
// not find for the loops above (it stores the interleaved channels one lane at a time).
[[gnu::target("arch=x86-64-v3")]] void splitRunV3(const float* s, ScreenRun& run, int m)
{
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    int j = 0;
    for (; j + 8 <= m; j += 8) {
        const Planes8 v = loadPlanes8V3(s + std::ptrdiff_t(j) * 4);
        const __m256 k = _mm256_blendv_ps(one, _mm256_div_ps(one, v.a), _mm256_cmp_ps(v.a, zero, _CMP_GT_OQ));
        _mm256_storeu_ps(run.c[0] + j, _mm256_mul_ps(v.r, k));
        _mm256_storeu_ps(run.c[1] + j, _mm256_mul_ps(v.g, k));
        _mm256_storeu_ps(run.c[2] + j, _mm256_mul_ps(v.b, k));
        _mm256_storeu_ps(run.a + j, v.a);
    }
    splitRunBody(s, run, j, m);
}

[[gnu::target("arch=x86-64-v3")]] void joinRunV3(const ScreenRun& run, float* d, int m)
{
    int j = 0;
    for (; j + 8 <= m; j += 8) {
        const __m256 a = _mm256_loadu_ps(run.a + j);
        storePlanes8V3(
            {_mm256_mul_ps(_mm256_loadu_ps(run.c[0] + j), a), _mm256_mul_ps(_mm256_loadu_ps(run.c[1] + j), a),
                _mm256_mul_ps(_mm256_loadu_ps(run.c[2] + j), a), a},
            d + std::ptrdiff_t(j) * 4);
    }
    joinRunBody(run, d, j, m);
}
#endif

// Called from inside the row bodies, whichever build they run in: one choice per run.
void splitRun(const float* s, ScreenRun& run, int m)
{
#if defined(__x86_64__)
    if (hasX86_64V3())
        return splitRunV3(s, run, m);
#endif
    splitRunBody(s, run, 0, m);
}

void joinRun(const ScreenRun& run, float* d, int m)
{
#if defined(__x86_64__)
    if (hasX86_64V3())
        return joinRunV3(run, d, m);
#endif
    joinRunBody(run, d, 0, m);
}

// A screen: kind.phases(run, n, x, y) sets the phases of the n pixels from working-space pixel
// (x, y) on, or kind.cosines(run, n, x, y) their cosines straight away, and kind.shade(run, n) turns
// the cosines and colours into paper shares. Each is a loop over the run that vectorises in the
// AVX2 build (they are [[gnu::always_inline]], so that they take the build of the row).
template <class Kind>
[[gnu::always_inline]] inline void screenRow(const Kind& kind, const float* in, float* o, int n, int x, int y)
{
    ScreenRun run;
    for (int x0 = 0; x0 < n; x0 += kRun) {
        const int m = std::min(kRun, n - x0);
        splitRun(in + std::ptrdiff_t(x0) * 4, run, m);
        if constexpr (requires { kind.cosines(run, m, x, y); })
            kind.cosines(run, m, x + x0, y);
        else {
            kind.phases(run, m, x + x0, y);
            for (int p = 0; p < Kind::kPhases; ++p)
                cosTurnsRun(run.phase[p], run.phase[p], m);
        }
        kind.shade(run, m);
        joinRun(run, o + std::ptrdiff_t(x0) * 4, m);
    }
}

// A node that screens each pixel by kind, keeping alpha.
template <class Kind> Image screened(const Image& in, Kind kind)
{
    return Image(std::make_shared<PointNode>(in.extent(), std::vector<NodePtr> {in.node()},
        [kind](const float* const* rows, float* o, int n, int x, int y) {
            pickedWide<screenRow<Kind>>(kind, rows[0], o, n, x, y);
        }));
}

[[gnu::always_inline]] inline double grey(const ScreenRun& r, int j)
{
    return 0.299 * r.c[0][j] + 0.587 * r.c[1][j] + 0.114 * r.c[2][j];
}

[[gnu::always_inline]] inline void setGrey(ScreenRun& r, int j, double v)
{
    r.c[0][j] = r.c[1][j] = r.c[2][j] = float(v);
}

// The dot function of two cosines: 1 at the cell centres, 0 at their corners.
[[gnu::always_inline]] inline double dotOf(double cu, double cv)
{
    return (cu + cv) / 4 + 0.5;
}
// Lines along the turned x axis from their cosine: 1 on each line, 0 between.
[[gnu::always_inline]] inline double lineOf(double cv)
{
    return (cv + 1) / 2;
}

struct Dots {
    static constexpr int kPhases = 2;
    Screen s;
    [[gnu::always_inline]] void phases(ScreenRun& r, int n, int x, int y) const
    {
        for (int j = 0; j < n; ++j) {
            r.phase[0][j] = s.u(x + j + 0.5, y + 0.5);
            r.phase[1][j] = s.v(x + j + 0.5, y + 0.5);
        }
    }
    [[gnu::always_inline]] void shade(ScreenRun& r, int n) const
    {
        for (int j = 0; j < n; ++j)
            setGrey(r, j, s.step(grey(r, j), dotOf(r.phase[0][j], r.phase[1][j])));
    }
};

struct Lines {
    static constexpr int kPhases = 1;
    Screen s;
    [[gnu::always_inline]] void phases(ScreenRun& r, int n, int x, int y) const
    {
        for (int j = 0; j < n; ++j)
            r.phase[0][j] = s.v(x + j + 0.5, y + 0.5);
    }
    [[gnu::always_inline]] void shade(ScreenRun& r, int n) const
    {
        for (int j = 0; j < n; ++j)
            setGrey(r, j, s.step(grey(r, j), lineOf(r.phase[0][j])));
    }
};

// Rings about the centre.
struct Rings {
    static constexpr int kPhases = 1;
    Screen s;
    [[gnu::always_inline]] void phases(ScreenRun& r, int n, int x, int y) const
    {
        const double dy = y + 0.5 - s.cy;
        for (int j = 0; j < n; ++j) {
            const double dx = x + j + 0.5 - s.cx;
            r.phase[0][j] = std::sqrt(dx * dx + dy * dy) / s.width;
        }
    }
    [[gnu::always_inline]] void shade(ScreenRun& r, int n) const
    {
        for (int j = 0; j < n; ++j)
            setGrey(r, j, s.step(grey(r, j), lineOf(r.phase[0][j])));
    }
};

// Lines at the angle; grey levels below one half get a second set across them.
struct Hatches {
    static constexpr int kPhases = 2;
    Screen s;
    [[gnu::always_inline]] void phases(ScreenRun& r, int n, int x, int y) const
    {
        for (int j = 0; j < n; ++j) {
            r.phase[0][j] = s.v(x + j + 0.5, y + 0.5);
            r.phase[1][j] = s.u(x + j + 0.5, y + 0.5);
        }
    }
    [[gnu::always_inline]] void shade(ScreenRun& r, int n) const
    {
        for (int j = 0; j < n; ++j) {
            const double g = grey(r, j);
            setGrey(r, j, std::min(s.step(g, lineOf(r.phase[0][j])), s.step(g + 0.5, lineOf(r.phase[1][j]))));
        }
    }
};

Image dotScreen(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    return screened(in, Dots {Screen(p)});
}

Image lineScreen(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    return screened(in, Lines {Screen(p)});
}

Image circularScreen(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    return screened(in, Rings {Screen(p)});
}

Image hatchedScreen(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    return screened(in, Hatches {Screen(p)});
}

// Four inks: black taken out of the shared part of cyan, magenta and yellow by the grey
// component replacement ("inputGCR"), that part removed from the colours by the under-colour
// removal ("inputUCR"); each ink screened with dots at its own classic angle offset.
struct Inks {
    static constexpr int kPhases = 8;
    Screen s;
    double gcr, ucr;
    // Each ink's screen position is linear in x along a row: its step per pixel.
    double cs[4], sn[4], du[4], dv[4];
    // The screen's soft step, as Screen::step with the division by the edge width done once.
    double keep, half, invEdge;

    Inks(const FilterParams& p)
        : s(p)
        , gcr(std::clamp(p.number("inputGCR"), 0.0, 1.0))
        , ucr(std::clamp(p.number("inputUCR"), 0.0, 1.0))
        , keep(1 - s.edge)
        , half(s.edge / 2)
        , invEdge(1 / s.edge)
    {
        constexpr double deg = std::numbers::pi / 180;
        const double angles[4] = {15 * deg, 75 * deg, 0, 45 * deg};
        for (int i = 0; i < 4; ++i) {
            cs[i] = std::cos(angles[i]);
            sn[i] = std::sin(angles[i]);
            du[i] = (cs[i] * s.cs - sn[i] * s.sn) / s.width;
            dv[i] = (-sn[i] * s.cs - cs[i] * s.sn) / s.width;
        }
    }

    // The cosines of each ink's two phases, which run linearly along the row: turned on in double
    // precision, kept in single (the shares below are worked in floats, eight to a register).
    [[gnu::always_inline]] void cosines(ScreenRun& r, int n, int x, int y) const
    {
        const double u0 = s.u(x + 0.5, y + 0.5), v0 = s.v(x + 0.5, y + 0.5);
        for (int i = 0; i < 4; ++i) {
            const double ua = u0 * cs[i] + v0 * sn[i], va = -u0 * sn[i] + v0 * cs[i];
            cosTurnsLine(ua, du[i], r.cosine[2 * i], n);
            cosTurnsLine(va, dv[i], r.cosine[2 * i + 1], n);
        }
    }

    [[gnu::always_inline]] void shade(ScreenRun& r, int n) const
    {
        const float g = float(gcr), u = float(ucr), k = float(keep), h = float(half), e = float(invEdge);
        for (int j = 0; j < n; ++j) {
            float ink[4];
            for (int c = 0; c < 3; ++c)
                ink[c] = 1 - std::min(std::max(r.c[c][j], 0.0f), 1.0f);
            ink[3] = g * std::min(std::min(ink[0], ink[1]), ink[2]);
            for (int c = 0; c < 3; ++c)
                ink[c] = std::min(std::max(ink[c] - u * ink[3], 0.0f), 1.0f);
            float paper[4];
            for (int i = 0; i < 4; ++i) {
                // Ink where the dot function rises above the paper left by this ink.
                const float dot = (r.cosine[2 * i][j] + r.cosine[2 * i + 1][j]) * 0.25f + 0.5f;
                paper[i] = std::min(std::max((1 - ink[i] - (dot * k + h)) * e + 0.5f, 0.0f), 1.0f);
            }
            for (int c = 0; c < 3; ++c)
                r.c[c][j] = paper[c] * paper[3];
        }
    }
};

Image cmykHalftone(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    return screened(in, Inks(p));
}
} // namespace

void addHalftoneFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CIDotScreen", dotScreen});
    t.push_back({"CILineScreen", lineScreen});
    t.push_back({"CICircularScreen", circularScreen});
    t.push_back({"CIHatchedScreen", hatchedScreen});
    t.push_back({"CICMYKHalftone", cmykHalftone});
}

} // namespace tx
