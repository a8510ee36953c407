#include "effects/kernels.h"

#include "effects/colour3.h"
#include "effects/kernel_support.h"
#include "effects/kernels_v3.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/kernel_sampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace tx {

namespace {
std::atomic<bool> absent {false};
using kernel_support::arg;
using kernel_support::dot;
using kernel_support::fract;
using kernel_support::present;
using kernel_support::rgb;

constexpr C3 kRec709 {0.2126f, 0.7152f, 0.0722f};
C3 arg3(std::span<const ImageVector> a, std::size_t i)
{
    return {arg(a, i, 0), arg(a, i, 1), arg(a, i, 2)};
}
C3 unpremultiplied(const Pixel& s)
{
    return s.a > 0 ? rgb(s) * (1 / s.a) : rgb(s);
}
float smoothstep(float e0, float e1, float v)
{
    const float u = std::clamp((v - e0) / (e1 - e0), 0.0f, 1.0f);
    return u * u * (3 - 2 * u);
}
float mix(float a, float b, float u)
{
    return a + (b - a) * u;
}
C3 mix(C3 a, C3 b, float u)
{
    return a + (b - a) * u;
}
float mod(float a, float b)
{
    return a - b * std::floor(a / b);
}

// Hue in degrees (0 for greys) and the spread d = max − min of a colour.
float hueOf(C3 c, float& d, float& mx)
{
    mx = std::max({c.r, c.g, c.b});
    const float mn = std::min({c.r, c.g, c.b});
    d = mx - mn;
    if (d <= 0.00001f)
        return 0;
    float h;
    if (mx == c.r)
        h = mod((c.g - c.b) / d, 6);
    else if (mx == c.g)
        h = (c.b - c.r) / d + 2;
    else
        h = (c.r - c.g) / d + 4;
    h *= 60;
    return h < 0 ? h + 360 : h;
}
float hueDistance(float h, float hue)
{
    const float a = std::abs(h - hue);
    return std::min(a, 360 - a);
}

Pixel withRgb(C3 c, float a)
{
    return {c.r, c.g, c.b, a};
}

// Colour kernels.

float scanlineFactor(double y, std::span<const ImageVector> a)
{
    return tx::scanlineFactor(y, arg(a, 0), arg(a, 1));
}

// n pixels of s darkened by m into o, alpha kept (v3::scanlineRow on AVX2).
void scanlineRow(const float* s, float* o, int n, float m)
{
#if defined(__x86_64__)
    if (hasX86_64V3())
        return v3::scanlineRow(s, o, n, m);
#endif
    for (int k = 0; k < 4 * n; k += 4) {
        o[k] = s[k] * m;
        o[k + 1] = s[k + 1] * m;
        o[k + 2] = s[k + 2] * m;
        o[k + 3] = s[k + 3];
    }
}

// The factor is one value along a row: worked out once per row.
const ColorKernel kScanlines(
    [](std::span<const Pixel> in, ImagePoint pos, std::span<const ImageVector> a) {
        const Pixel& s = in[0];
        return withRgb(rgb(s) * scanlineFactor(pos.y, a), s.a);
    },
    [](const float* const* in, std::size_t, float* o, int n, int, int y, std::span<const ImageVector> a) {
        scanlineRow(in[0], o, n, scanlineFactor(y + 0.5, a));
    });

Pixel splitTonePixel(const Pixel& s, std::span<const ImageVector> a)
{
    const float l = dot(rgb(s), kRec709);
    const C3 tint = mix(arg3(a, 0), arg3(a, 1), smoothstep(0, 1, l + arg(a, 3)));
    const C3 c = rgb(s) + (tint - C3 {0.5f, 0.5f, 0.5f}) * (arg(a, 2) * s.a);
    return Pixel {std::clamp(c.r, 0.0f, s.a), std::clamp(c.g, 0.0f, s.a), std::clamp(c.b, 0.0f, s.a), s.a};
}

// The block forms below do what the pixel forms above do, lane by lane, with the arguments read
// once; each is built a second time for AVX2 (see picked). Each works on a copy of its arguments,
// which no store to the planes can change, so the loops vectorise.

// The tint at the shadows and its change toward the highlights.
struct SplitToneArgs {
    C3 shadow, rise;
    float amount, balance;
};

// The block's pixels from j0 on (v3::splitToneBlock does the first ones on AVX2, and this loop's
// AVX2 build the rest, with the same rounding).
[[gnu::always_inline]] inline void splitToneBlock(const SplitToneArgs& args, ColourPlanes& p, int j0, int m)
{
    const SplitToneArgs k = args; // a copy of its own, which no store to p can change
    for (int j = j0; j < m; ++j) {
        const C3 s {p.c[0][j], p.c[1][j], p.c[2][j]};
        const float a = p.c[3][j];
        const float u = std::clamp(dot(s, kRec709) + k.balance, 0.0f, 1.0f);
        const C3 tint = k.shadow + k.rise * (u * u * (3 - 2 * u));
        const C3 c = s + (tint - C3 {0.5f, 0.5f, 0.5f}) * (k.amount * a);
        p.c[0][j] = std::clamp(c.r, 0.0f, a);
        p.c[1][j] = std::clamp(c.g, 0.0f, a);
        p.c[2][j] = std::clamp(c.b, 0.0f, a);
    }
}

const ColorKernel kSplitTone([](std::span<const Pixel> in, ImagePoint,
                                 std::span<const ImageVector> a) { return splitTonePixel(in[0], a); },
    [](std::span<const ImageVector> a) -> ColourStage {
        const C3 shadow = arg3(a, 0);
        const SplitToneArgs k {shadow, arg3(a, 1) - shadow, arg(a, 2), arg(a, 3)};
        return [k](ColourPlanes& p, int m) {
#if defined(__x86_64__)
            if (hasX86_64V3()) {
                const int j = v3::splitToneBlock(k.shadow, k.rise, k.amount, k.balance, p, m);
                if (j < m)
                    onX86_64V3<splitToneBlock>(k, p, j, m);
                return;
            }
#endif
            splitToneBlock(k, p, 0, m);
        };
    });

Pixel liftGammaGainPixel(const Pixel& s, std::span<const ImageVector> a)
{
    const C3 c = unpremultiplied(s);
    float o[3] = {c.r, c.g, c.b};
    for (std::size_t k = 0; k < 3; ++k) {
        float v = o[k] * arg(a, 2, k) + arg(a, 0, k) * (1 - o[k]);
        const float e = 1 / std::max(arg(a, 1, k), 0.01f);
        v = e == 1 ? std::max(v, 0.0f) : std::pow(std::max(v, 0.0f), e);
        o[k] = std::clamp(v, 0.0f, 1.0f) * s.a;
    }
    return Pixel {o[0], o[1], o[2], s.a};
}

struct LiftGammaGainArgs {
    float lift[3], exponent[3], gain[3];
    bool linear; // every exponent 1: no power to take
};

template <bool Linear>
[[gnu::always_inline]] inline void liftGammaGainBlock(const LiftGammaGainArgs& args, ColourPlanes& p, int m)
{
    const LiftGammaGainArgs k = args;
    for (int j = 0; j < m; ++j) {
        const float a = p.c[3][j];
        const float u = a > 0 ? 1 / a : 1.0f;
        for (int c = 0; c < 3; ++c) {
            const float o = a > 0 ? p.c[c][j] * u : p.c[c][j];
            float v = std::max(o * k.gain[c] + k.lift[c] * (1 - o), 0.0f);
            if constexpr (!Linear)
                v = k.exponent[c] == 1 ? v : std::pow(v, k.exponent[c]);
            p.c[c][j] = std::clamp(v, 0.0f, 1.0f) * a;
        }
    }
}

const ColorKernel kLiftGammaGain([](std::span<const Pixel> in, ImagePoint,
                                     std::span<const ImageVector> a) { return liftGammaGainPixel(in[0], a); },
    [](std::span<const ImageVector> a) -> ColourStage {
        LiftGammaGainArgs k {};
        k.linear = true;
        for (std::size_t c = 0; c < 3; ++c) {
            k.lift[c] = arg(a, 0, c);
            k.exponent[c] = 1 / std::max(arg(a, 1, c), 0.01f);
            k.gain[c] = arg(a, 2, c);
            k.linear = k.linear && k.exponent[c] == 1;
        }
        if (k.linear)
            return [k](ColourPlanes& p, int m) { picked<liftGammaGainBlock<true>>(k, p, m); };
        return [k](ColourPlanes& p, int m) { liftGammaGainBlock<false>(k, p, m); };
    });

[[gnu::always_inline]] inline void fadeBlock(float black, float white, ColourPlanes& p, int m)
{
    for (int j = 0; j < m; ++j) {
        const float a = p.c[3][j];
        for (int c = 0; c < 3; ++c)
            p.c[c][j] = mix(black, white, p.c[c][j]) * a;
    }
}

const ColorKernel kFade(
    [](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
        const Pixel& s = in[0];
        const float black = arg(a, 0), white = arg(a, 1);
        return Pixel {
            mix(black, white, s.r) * s.a, mix(black, white, s.g) * s.a, mix(black, white, s.b) * s.a, s.a};
    },
    [](std::span<const ImageVector> a) -> ColourStage {
        const float black = arg(a, 0), white = arg(a, 1);
        return [black, white](ColourPlanes& p, int m) { picked<fadeBlock>(black, white, p, m); };
    });

Pixel selectivePixel(const Pixel& s, float hue, float width)
{
    float d, mx;
    const float h = hueOf(rgb(s), d, mx);
    const float keep = 1 - smoothstep(width, width + 25, hueDistance(h, hue));
    const float l = dot(rgb(s), kRec709);
    return withRgb(mix(C3 {l, l, l}, rgb(s), keep), s.a);
}

// The block's pixels from j on, one at a time.
void selectiveTail(float hue, float width, ColourPlanes& p, int j, int m)
{
    for (; j < m; ++j) {
        const Pixel o = selectivePixel(Pixel {p.c[0][j], p.c[1][j], p.c[2][j], p.c[3][j]}, hue, width);
        p.c[0][j] = o.r;
        p.c[1][j] = o.g;
        p.c[2][j] = o.b;
    }
}

// A colour stage, so that the picture's bytes go straight into planes (and a look's neighbouring
// colour changes share the pass); eight pixels at a time on AVX2.
const ColorKernel kSelective(
    [](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector> a) {
        return selectivePixel(in[0], arg(a, 0), arg(a, 1));
    },
    [](std::span<const ImageVector> a) -> ColourStage {
        const float hue = arg(a, 0), width = arg(a, 1);
        return [hue, width](ColourPlanes& p, int m) {
            int j = 0;
#if defined(__x86_64__)
            if (hasX86_64V3())
                j = v3::selectiveBlock(hue, width, p, m);
#endif
            selectiveTail(hue, width, p, j, m);
        };
    });

const ColorKernel kChromaKey
    = ColorKernel::singleInput([](const Pixel& s, ImagePoint, std::span<const ImageVector> a) {
          C3 c = unpremultiplied(s);
          const float hue = arg(a, 0), tol = arg(a, 1), soft = arg(a, 2), spill = arg(a, 3);
          float d, mx;
          const float h = hueOf(c, d, mx);
          const float sat = mx > 0 ? d / mx : 0;
          const float k = smoothstep(tol, tol + soft, hueDistance(h, hue) / 180);
          const float alpha = mix(1, k, smoothstep(0.12f, 0.32f, sat * mx * 1.4f));
          if (hue > 60 && hue < 180)
              c.g = mix(c.g, std::min(c.g, std::max(c.r, c.b)), spill);
          else if (hue >= 180 && hue < 300)
              c.b = mix(c.b, std::min(c.b, std::max(c.r, c.g)), spill);
          const float outA = s.a * alpha;
          return withRgb(c * outA, outA);
      });

const ColorKernel kLumaKey
    = ColorKernel::singleInput([](const Pixel& s, ImagePoint, std::span<const ImageVector> a) {
          const C3 c = unpremultiplied(s);
          const float lo = arg(a, 0), hi = arg(a, 1);
          const float alpha = smoothstep(lo, std::max(hi, lo + 0.001f), dot(c, kRec709)) * s.a;
          return withRgb(c * alpha, alpha);
      });

// Whether the 3-pixel column col carries a scratch in frame fr, and whether the 2 × 2 block (bx, by)
// carries a speck of dust.
float scratchLine(float col, float fr, float amt)
{
    return fract(std::sin(col * 91.17f + fr * 12.73f) * 43758.5453f) > 1 - amt * 0.02f ? 1.0f : 0.0f;
}
float dustSpeck(float bx, float by, float fr, float amt)
{
    const float seed = bx * 12.9898f + by * 78.233f;
    return fract(std::sin(seed + fr) * 43758.5453f) > 1 - amt * 0.0015f ? 1.0f : 0.0f;
}
Pixel scratched(const Pixel& s, float line, float dust)
{
    C3 c = mix(rgb(s), C3 {0.92f, 0.92f, 0.92f} * s.a, line * 0.55f);
    c = mix(c, C3 {0.05f, 0.05f, 0.05f} * s.a, dust);
    return withRgb(c, s.a);
}

// The hashes of one run of a row: its columns' scratches and its blocks' dust, with what they were
// worked out for. A row's columns are those of every row of the same run and frame, and its blocks
// those of the row beside it in the same block row, so the next row of a tile mostly finds them here.
struct ScratchHashes {
    std::vector<float> lines, specks;
    float fr = 0, amt = 0;
    float by = std::numeric_limits<float>::quiet_NaN(); // NaN: the specks are for no row
    int x = 0, n = -1;
};

// A row's pixels share their columns three at a time and their dust blocks two at a time: each
// column's and block's hash (a sine apiece) is worked out once per run of rows that shares it, then
// looked up.
const ColorKernel kScratches(
    [](std::span<const Pixel> in, ImagePoint pos, std::span<const ImageVector> a) {
        const float t = arg(a, 0), amt = arg(a, 1);
        const float x = float(pos.x), y = float(pos.y), fr = std::floor(t * 18);
        return scratched(in[0], scratchLine(std::floor(x / 3), fr, amt),
            dustSpeck(std::floor(x / 2), std::floor(y / 2), fr, amt));
    },
    [](const float* const* in, std::size_t, float* o, int n, int x, int y, std::span<const ImageVector> a) {
        const float t = arg(a, 0), amt = arg(a, 1);
        const float fr = std::floor(t * 18), by = std::floor(float(y + 0.5) / 2);
        // Pixel v's column is floor((v + 0.5) / 3), that is v divided by 3 rounded down (and its
        // block v divided by 2), as the formula's floats give it for any coordinate of a picture.
        const auto down = [](int v, int d) { return v >= 0 ? v / d : -((d - 1 - v) / d); };
        const int col0 = down(x, 3), block0 = down(x, 2);
        thread_local ScratchHashes h;
        std::vector<float>& lines = h.lines;
        std::vector<float>& specks = h.specks;
        if (h.x != x || h.n != n || h.fr != fr || h.amt != amt) {
            h.x = x;
            h.n = n;
            h.fr = fr;
            h.amt = amt;
            h.by = std::numeric_limits<float>::quiet_NaN();
            lines.resize(std::size_t(down(x + n - 1, 3) - col0) + 1);
            for (std::size_t k = 0; k < lines.size(); ++k)
                lines[k] = scratchLine(float(col0 + int(k)), fr, amt);
        }
        if (h.by != by) {
            h.by = by;
            specks.resize(std::size_t(down(x + n - 1, 2) - block0) + 1);
            for (std::size_t k = 0; k < specks.size(); ++k)
                specks[k] = dustSpeck(float(block0 + int(k)), by, fr, amt);
        }
        const float* s = in[0];
        std::copy(s, s + std::ptrdiff_t(n) * 4, o);
        // Few columns and blocks are marked: only their pixels are redrawn, a pixel under both
        // once, by its column.
        const auto redraw = [&](int i, float line, float dust) {
            const float* p = s + std::ptrdiff_t(i) * 4;
            GeneralKernel::store(
                scratched(Pixel {p[0], p[1], p[2], p[3]}, line, dust), o + std::ptrdiff_t(i) * 4);
        };
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (lines[k] != 0)
                for (int v = std::max(x, 3 * (col0 + int(k))); v < std::min(x + n, 3 * (col0 + int(k)) + 3);
                     ++v)
                    redraw(v - x, lines[k], specks[std::size_t(down(v, 2) - block0)]);
        for (std::size_t k = 0; k < specks.size(); ++k)
            if (specks[k] != 0)
                for (int v = std::max(x, 2 * (block0 + int(k)));
                     v < std::min(x + n, 2 * (block0 + int(k)) + 2); ++v)
                    if (lines[std::size_t(down(v, 3) - col0)] == 0)
                        redraw(v - x, 0, specks[k]);
    });

const ColorKernel kLetterbox
    = ColorKernel::singleInput([](const Pixel& s, ImagePoint pos, std::span<const ImageVector> a) {
          const float h = arg(a, 0), bar = arg(a, 1), y = float(pos.y);
          return y < bar || y > h - bar ? Pixel {0, 0, 0, 1} : s;
      });

const ColorKernel kPosterizeHard
    = ColorKernel::singleInput([](const Pixel& s, ImagePoint, std::span<const ImageVector> a) {
          const float v = dot(rgb(s), kRec709) > arg(a, 0) * s.a ? s.a : 0.0f;
          return Pixel {v, v, v, s.a};
      });

// General kernels.

// The cosines of a wave run's lift, with what they were worked out for. They depend on the run's
// columns, the frequency and the time alone, so the rows of a tile, drawn one after another on
// one thread, find them here.
struct WaveCosines {
    std::vector<double> c;
    double freq = 0, t = 0;
    int x = 0, n = -1;
};

// cos((x + i + 0.5)·0.7·freq + 1.3·t) for the n pixels of a run from column x, valid until the
// thread's next call. The angle steps by a fixed amount from pixel to pixel, so (cos, sin) is
// turned by that step rather than computed anew (the rounding this gathers over a run stays far
// below a millionth of a pixel).
const double* waveCosines(int x, int n, double freq, double t)
{
    thread_local WaveCosines h;
    if (h.x == x && h.n == n && h.freq == freq && h.t == t)
        return h.c.data();
    h.x = x;
    h.n = n;
    h.freq = freq;
    h.t = t;
    h.c.resize(std::size_t(std::max(n, 0)));
    const double step = freq * 0.7, cs = std::cos(step), sn = std::sin(step);
    const double first = (x + 0.5) * freq * 0.7 + t * 1.3;
    double c = std::cos(first), s = std::sin(first);
    for (int i = 0; i < n; ++i) {
        h.c[std::size_t(i)] = c;
        const double nc = c * cs - s * sn;
        s = s * cs + c * sn;
        c = nc;
    }
    return h.c.data();
}

const WarpKernel kWave(
    [](ImagePoint d, std::span<const ImageVector> a) {
        const double amp = arg(a, 0), freq = arg(a, 1), t = arg(a, 2);
        return ImagePoint {
            d.x + amp * std::sin(d.y * freq + t), d.y + amp * 0.35 * std::cos(d.x * freq * 0.7 + t * 1.3)};
    },
    // Along a row the sideways shift is one value, and the vertical one a cosine of x alone, the
    // same for every row: a run's cosines are kept for the rows after it (see WaveCosines).
    [](double* sx, double* sy, int n, int x, int y, std::span<const ImageVector> a) {
        const double amp = arg(a, 0), freq = arg(a, 1), t = arg(a, 2);
        const double py = y + 0.5;
        const double shift = amp * std::sin(py * freq + t), lift = amp * 0.35;
        const double* c = waveCosines(x, n, freq, t);
        for (int i = 0; i < n; ++i) {
            sx[i] = x + i + 0.5 + shift;
            sy[i] = py + lift * c[i];
        }
    });

[[gnu::always_inline]] inline double mirrored(double v, double size)
{
    return v > size * 0.5 ? size - v : v;
}

// The mirrors and the wall are branch-free maps, mapped a row at a time inline.
const WarpKernel kMirrorX = WarpKernel::inlined([](ImagePoint d, std::span<const ImageVector> a) {
    return ImagePoint {mirrored(d.x, arg(a, 0)), d.y};
});

const WarpKernel kMirrorY = WarpKernel::inlined([](ImagePoint d, std::span<const ImageVector> a) {
    return ImagePoint {d.x, mirrored(d.y, arg(a, 0))};
});

const WarpKernel kMirrorQuad = WarpKernel::inlined([](ImagePoint d, std::span<const ImageVector> a) {
    return ImagePoint {mirrored(d.x, arg(a, 0)), mirrored(d.y, arg(a, 1))};
});

const WarpKernel kTile = WarpKernel::inlined([](ImagePoint d, std::span<const ImageVector> a) {
    const double w = arg(a, 0), h = arg(a, 1), n = arg(a, 2);
    return ImagePoint {d.x * n - w * std::floor(d.x * n / w), d.y * n - h * std::floor(d.y * n / h)};
});
} // namespace

float scanlineFactor(double y, float spacing, float strength)
{
    return 1 - strength * (0.5f + 0.5f * std::sin(float(y) * 6.2831853f / spacing));
}

const ColorKernel* K::scanlines()
{
    return present(kScanlines);
}
const ColorKernel* K::splitTone()
{
    return present(kSplitTone);
}
const ColorKernel* K::liftGammaGain()
{
    return present(kLiftGammaGain);
}
const ColorKernel* K::fade()
{
    return present(kFade);
}
const ColorKernel* K::selective()
{
    return present(kSelective);
}
const ColorKernel* K::chromaKey()
{
    return present(kChromaKey);
}
const ColorKernel* K::lumaKey()
{
    return present(kLumaKey);
}
const ColorKernel* K::scratches()
{
    return present(kScratches);
}
const ColorKernel* K::letterbox()
{
    return present(kLetterbox);
}
const ColorKernel* K::posterizeHard()
{
    return present(kPosterizeHard);
}
const WarpKernel* K::wave()
{
    return present(kWave);
}
const WarpKernel* K::mirrorX()
{
    return present(kMirrorX);
}
const WarpKernel* K::mirrorY()
{
    return present(kMirrorY);
}
const WarpKernel* K::mirrorQuad()
{
    return present(kMirrorQuad);
}
const WarpKernel* K::tile()
{
    return present(kTile);
}

bool kernel_support::kernelsAbsent()
{
    return absent.load(std::memory_order_relaxed);
}

void K::setAbsentForTesting(bool a)
{
    absent.store(a, std::memory_order_relaxed);
}

} // namespace tx
