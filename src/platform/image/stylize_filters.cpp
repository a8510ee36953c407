// Stylising filters: unsharp mask, bloom, gloom, edges, edge work, comic effect, the 3 × 3
// convolution and the vignette. Where a filter's maths is not published, ours keeps its documented
// parameters and identity cases.
#include "platform/image/cpu_pick.h"
#include "platform/image/filter_registry.h"
#include "platform/image/gaussian_region.h"
#include "platform/image/image_node.h"
#include "platform/image/ink_sketch.h"
#include "platform/image/neighbourhood_node.h"
#include "platform/image/pixel4.h"
#include "platform/image/pointwise.h"
#include "platform/image/tile_gaussian.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace tx {

namespace {
// Premultiplied per-pixel combination of two pictures over the first one's extent.
template <class F> Image combine(const Image& a, const Image& b, F fn)
{
    return combinePremultiplied(a, b, a.extent(), fn);
}

// in + (in − blurred) × k along a row of n floats. Built for AVX2 too.
[[gnu::always_inline]] inline void unsharpRowBody(
    const float* in, const float* blurred, float* o, int n, float k)
{
    for (int i = 0; i < n; ++i)
        o[i] = in[i] + (in[i] - blurred[i]) * k;
}

// Sharpens by adding back the difference from a Gaussian blur: in + (in − blur) × intensity. The
// blur reads the picture's edge pixels beyond its extent, so edges are not brightened.
Image unsharpMask(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double r = p.radius();
    const float k = float(p.number("inputIntensity"));
    if (r <= 0 || k == 0)
        return in;
    // A narrow blur is made tile by tile beside the sharpening, instead of for the whole picture
    // first (the same pixels).
    const Image blurred = tileGaussianBlur(in.clampedToExtent(), r);
    return Image(std::make_shared<PointNode>(in.extent(), std::vector<NodePtr> {in.node(), blurred.node()},
        [k](const float* const* rows, float* o, int n, int, int) {
            picked<unsharpRowBody>(rows[0], rows[1], o, n * 4, k);
        }));
}

// A soft glow: the picture screened with its blur scaled by the intensity.
Image bloom(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double r = p.radius();
    const float k = float(p.number("inputIntensity"));
    if (r <= 0 || k == 0)
        return in;
    const Image glow = in.applyingGaussianBlur(r);
    return combinePremultiplied(glow, in, glow.extent(), [k](const float* g, const float* s, float* o) {
        for (int c = 0; c < 3; ++c) {
            const float add = g[c] * k;
            o[c] = s[c] + add - s[c] * add;
        }
        o[3] = std::max(s[3], g[3] * std::min(k, 1.0f));
    });
}

// Dulled highlights: the picture multiplied toward its blur by the intensity.
Image gloom(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double r = p.radius();
    const float k = float(p.number("inputIntensity"));
    if (r <= 0 || k == 0)
        return in;
    const Image blurred = in.applyingGaussianBlur(r);
    return combinePremultiplied(blurred, in, blurred.extent(), [k](const float* g, const float* s, float* o) {
        for (int c = 0; c < 3; ++c) {
            const float dim = std::min(s[c], g[c]);
            o[c] = s[c] + (dim - s[c]) * k;
        }
        o[3] = s[3];
    });
}

// The Sobel gradient's magnitude of n floats of a row (pixels of four channels) from the rows above,
// at and below it, each read a pixel either side: times k, limited to 1, alpha 1. Whole rows at once
// rather than pixel by pixel (a pixel's neighbours are four floats away), so that it vectorises.
// Built for AVX2 too.
[[gnu::always_inline]] inline void edgesRowBody(
    const float* up, const float* mid, const float* dn, float* o, int n, float k)
{
    for (int i = 0; i < n; ++i) {
        const float gx = (up[i + 4] + mid[i + 4] * 2 + dn[i + 4]) - (up[i - 4] + mid[i - 4] * 2 + dn[i - 4]);
        const float gy = (up[i - 4] + up[i] * 2 + up[i + 4]) - (dn[i - 4] + dn[i] * 2 + dn[i + 4]);
        const float v = std::min(std::sqrt(gx * gx + gy * gy) * 0.25f * k, 1.0f);
        o[i] = (i & 3) == 3 ? 1.0f : v;
    }
}

// Gradient magnitude of each colour channel (Sobel) times the intensity, opaque: edges glow on
// black.
Image edges(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const float k = float(p.number("inputIntensity"));
    return applyNeighbourhood(
        in.extent(), {{in, 1, 1}}, [k](std::span<const TileView> v, const TileView& out) {
            const TileView& s = v[0];
            const std::ptrdiff_t i = std::ptrdiff_t(out.rect.x - s.rect.x) * 4;
            for (int y = out.rect.y; y < out.rect.maxY(); ++y)
                picked<edgesRowBody>(
                    s.row(y + 1) + i, s.row(y) + i, s.row(y - 1) + i, out.row(y), out.rect.width * 4, k);
        });
}

// The woodcut line where the wide blur's luma lb exceeds the light one's la: white on transparent.
[[gnu::always_inline]] inline float woodcutLine(float la, float lb)
{
    const float u = std::clamp((lb - la - 0.005f) / 0.02f, 0.0f, 1.0f);
    return u * u * (3 - 2 * u);
}

// n lumas of a row of pixels into l. Built for AVX2 too.
[[gnu::always_inline]] inline void edgeLumaBody(const float* p, float* l, int n)
{
    for (int i = 0; i < n; ++i)
        l[i] = 0.2126f * p[4 * i] + 0.7152f * p[4 * i + 1] + 0.0722f * p[4 * i + 2];
}

// A pixel of woodcut line v: v in every channel, or for the ink sketch that inverted and laid over
// white (1 − v in the colour, alpha 1).
template <bool Ink> [[gnu::always_inline]] inline void storeLine(float v, float* o)
{
    if constexpr (Ink) {
        o[0] = o[1] = o[2] = 1 - v;
        o[3] = 1;
    } else
        o[0] = o[1] = o[2] = o[3] = v;
}

// n pixels of woodcut lines from the two blurs' lumas (storeLine). The lines of a block are made
// lane by lane first, then each stored as one four-float pixel (channel by channel straight from
// the lanes, they cost four stores a pixel). Built for AVX2 too.
template <bool Ink>
[[gnu::always_inline]] inline void woodcutRowBody(const float* la, const float* lb, float* o, int n)
{
    constexpr int kBlock = 64;
    alignas(64) float line[kBlock];
    for (int i0 = 0; i0 < n; i0 += kBlock) {
        const int m = std::min(kBlock, n - i0);
        for (int j = 0; j < m; ++j)
            line[j] = woodcutLine(la[i0 + j], lb[i0 + j]);
        for (int j = 0; j < m; ++j) {
            const float v = line[j];
            storePixel(o + 4 * (i0 + j), Ink ? Pixel4 {1 - v, 1 - v, 1 - v, 1} : splatPixel(v));
        }
    }
}

// Below this sigma both of the edge work's blurs are Gaussians at full resolution, worked on the
// luma alone (a blur's luma is the blur of the luma).
constexpr double kLumaBlurMaxSigma = 4;

// The edge work at full resolution, a tile at a time from the picture around it: the luma of the
// tile grown by the wide blur's radius, both blurs of it down and then across a row at a time, and
// the lines from them. Everything a tile makes stays in the caches of its core.
class EdgeWorkTiles {
public:
    EdgeWorkTiles(double fineSigma, double wideSigma, bool ink)
        : fine_(gaussianHalfWeights(fineSigma, int(std::ceil(3 * fineSigma))))
        , wide_(gaussianHalfWeights(wideSigma, int(std::ceil(3 * wideSigma))))
        , ink_(ink)
    {
    }

    // The pixels read beyond the tile on each side.
    int margin() const { return int(wide_.size()) - 1; }

    // out from s, which covers out grown by the margin.
    void operator()(const TileView& s, const TileView& out) const
    {
        const int m = margin(), w = out.rect.width, h = out.rect.height;
        const int lw = w + 2 * m, lh = h + 2 * m;
        thread_local std::vector<float> luma, down, across;
        thread_local std::vector<const float*> taps;
        luma.resize(std::size_t(lw) * std::size_t(lh));
        down.resize(4 * std::size_t(lw));
        across.resize(2 * std::size_t(w));
        taps.resize(std::size_t(2 * m + 2));
        for (int j = 0; j < lh; ++j)
            picked<edgeLumaBody>(
                s.at(out.rect.x - m, out.rect.y - m + j), luma.data() + std::size_t(j) * std::size_t(lw), lw);
        float* const fine = across.data();
        float* const wide = fine + w;
        // Rows j and j + 1 (j + m and j + m + 1 of the luma plane) of one kernel down the plane.
        const auto downPair = [&](const std::vector<float>& k, int j, float* to0, float* to1) {
            const int r = int(k.size()) - 1;
            for (int t = 0; t <= 2 * r + 1; ++t)
                taps[std::size_t(t)] = luma.data() + std::ptrdiff_t(j + m - r + t) * lw;
            symmetricTapsPair(taps.data(), k, to0, to1, lw);
        };
        const auto downOne = [&](const std::vector<float>& k, int j, float* to) {
            const int r = int(k.size()) - 1;
            for (int t = 0; t <= 2 * r; ++t)
                taps[std::size_t(t)] = luma.data() + std::ptrdiff_t(j + m - r + t) * lw;
            symmetricTaps(taps.data(), k, to, lw);
        };
        // One kernel across a row blurred down, for the tile's w pixels.
        const auto acrossRow = [&](const std::vector<float>& k, const float* from, float* to) {
            const int r = int(k.size()) - 1;
            for (int t = 0; t <= 2 * r; ++t)
                taps[std::size_t(t)] = from + m - r + t;
            symmetricTaps(taps.data(), k, to, w);
        };
        // The lines of tile row j from its two rows blurred down.
        const auto lines = [&](int j, const float* downFine, const float* downWide) {
            acrossRow(fine_, downFine, fine);
            acrossRow(wide_, downWide, wide);
            if (ink_)
                picked<woodcutRowBody<true>>(fine, wide, out.row(out.rect.y + j), w);
            else
                picked<woodcutRowBody<false>>(fine, wide, out.row(out.rect.y + j), w);
        };
        float* const d = down.data();
        int j = 0;
        for (; j + 1 < h; j += 2) {
            downPair(fine_, j, d, d + lw);
            downPair(wide_, j, d + 2 * lw, d + 3 * lw);
            lines(j, d, d + 2 * lw);
            lines(j + 1, d + lw, d + 3 * lw);
        }
        if (j < h) {
            downOne(fine_, j, d);
            downOne(wide_, j, d + 2 * lw);
            lines(j, d, d + 2 * lw);
        }
    }

private:
    std::vector<float> fine_, wide_; // the two blurs' taps
    bool ink_;
};

// Woodcut lines: where the luma of a light blur (radius / 2) and a wider one (radius) differ, white
// lines on transparent; elsewhere nothing. Or the ink sketch of them (storeLine).
template <bool Ink> Image edgeWorkOf(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double r = std::max(p.radius(), 0.5);
    const Image clamped = in.clampedToExtent();
    if (r < kLumaBlurMaxSigma) {
        const EdgeWorkTiles tiles(r * 0.5, r, Ink);
        return applyNeighbourhood(in.extent(), {{clamped, tiles.margin(), tiles.margin()}},
            [tiles](std::span<const TileView> v, const TileView& out) { tiles(v[0], out); });
    }
    const Image fine = clamped.applyingGaussianBlur(r * 0.5), wide = clamped.applyingGaussianBlur(r);
    return combinePremultiplied(fine, wide, in.extent(), [](const float* a, const float* b, float* o) {
        const float la = 0.2126f * a[0] + 0.7152f * a[1] + 0.0722f * a[2];
        const float lb = 0.2126f * b[0] + 0.7152f * b[1] + 0.0722f * b[2];
        storeLine<Ink>(woodcutLine(la, lb), o);
    });
}

Image edgeWork(const FilterParams& p)
{
    return edgeWorkOf<false>(p);
}

// n pixels of s posterised to four levels per channel (of the unpremultiplied colour) and darkened
// by ink, alpha kept: in blocks split into channel planes, so that the colour work runs on whole
// vectors.
[[gnu::always_inline]] inline void comicColourBody(const float* q, const float* ink, float* o, int w)
{
    constexpr int kBlock = 64;
    alignas(64) float plane[4][kBlock];
    for (int i0 = 0; i0 < w; i0 += kBlock) {
        const int m = std::min(kBlock, w - i0);
        for (int j = 0; j < m; ++j)
            for (int c = 0; c < 4; ++c)
                plane[c][j] = q[4 * (i0 + j) + c];
        // One division per pixel, by a safe alpha (a select, not a branch, so that it vectorises);
        // the ink and alpha that scale every level, once per pixel too.
        alignas(64) float unpremul[kBlock], scale[kBlock];
        for (int j = 0; j < m; ++j) {
            const float a = plane[3][j];
            const float inv = 1.0f / (a > 0 ? a : 1.0f);
            unpremul[j] = a > 0 ? inv : 0.0f;
            scale[j] = ink[i0 + j] * a;
        }
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < m; ++j) {
                // std::round of a value in 0 … 3 (halves away from zero), in a form that vectorises.
                const float v = std::clamp(plane[c][j] * unpremul[j], 0.0f, 1.0f) * 3, whole = std::floor(v);
                const float level = whole + (v - whole >= 0.5f ? 1.0f : 0.0f);
                // level × (1 / 3) is level / 3 exactly for the four levels.
                plane[c][j] = level * (1.0f / 3) * scale[j];
            }
        for (int j = 0; j < m; ++j)
            for (int c = 0; c < 4; ++c)
                o[4 * (i0 + j) + c] = plane[c][j];
    }
}

// One tile of the comic effect from the softened picture s around it: the luma of s once per pixel,
// its Sobel gradient along whole rows, then the inked, posterised colour. Built for AVX2 too.
[[gnu::always_inline]] inline void comicTileBody(const TileView& s, const TileView& out)
{
    const int w = out.rect.width, lw = w + 2;
    thread_local std::vector<float> lumaRows, ink;
    lumaRows.resize(std::size_t(lw) * 3);
    ink.resize(std::size_t(w));
    // Three luma rows in turn, each made just before the row above it is inked, so that the rows of
    // s it reads are still at hand when their colour is worked.
    const auto lumaRow
        = [&](int y) { return lumaRows.data() + std::size_t((y - out.rect.y + 3) % 3) * std::size_t(lw); };
    const auto makeLuma = [&](int y) {
        const float* q = s.at(out.rect.x - 1, y);
        float* l = lumaRow(y);
        for (int i = 0; i < lw; ++i)
            l[i] = 0.2126f * q[4 * i] + 0.7152f * q[4 * i + 1] + 0.0722f * q[4 * i + 2];
    };
    makeLuma(out.rect.y - 1);
    makeLuma(out.rect.y);
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
        makeLuma(y + 1);
        const float* up = lumaRow(y + 1);
        const float* mid = lumaRow(y);
        const float* dn = lumaRow(y - 1);
        for (int i = 0; i < w; ++i) {
            // Columns i, i + 1 and i + 2 of the luma rows are the pixels left of, at and right of x.
            const float gx = up[i + 2] + 2 * mid[i + 2] + dn[i + 2] - up[i] - 2 * mid[i] - dn[i];
            const float gy = up[i] + 2 * up[i + 1] + up[i + 2] - dn[i] - 2 * dn[i + 1] - dn[i + 2];
            const float g = std::sqrt(gx * gx + gy * gy);
            const float u = std::clamp((g - 0.25f) / 0.35f, 0.0f, 1.0f);
            ink[std::size_t(i)] = 1 - u * u * (3 - 2 * u);
        }
        comicColourBody(s.at(out.rect.x, y), ink.data(), out.row(y), w);
    }
}

// Flat comic colours with inked outlines: colours posterised to four levels, darkened to black
// where the luma's gradient is strong.
Image comicEffect(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    // The softening is made tile by tile beside the comic's own work, instead of for the whole
    // picture first (the same pixels).
    const Image soft = tileGaussianBlur(in.clampedToExtent(), 1.0);
    return applyNeighbourhood(in.extent(), {{soft, 1, 1}},
        [](std::span<const TileView> v, const TileView& out) { picked<comicTileBody>(v[0], out); });
}

// Weights in reading order: the first row of three is the row above (y + 1), left to right. The
// weighted sum covers every channel, alpha included; the bias is added to every channel.
Image convolution3x3(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    std::array<float, 9> w {0, 0, 0, 0, 1, 0, 0, 0, 0};
    if (const FilterValue* v = p.find("inputWeights")) {
        if (const auto* list = std::get_if<std::vector<double>>(v)) {
            for (std::size_t i = 0; i < 9 && i < list->size(); ++i)
                w[i] = float((*list)[i]);
        }
    }
    const float bias = float(p.number("inputBias"));
    return applyNeighbourhood(in.extent().insetBy(-1, -1), {{in, 1, 1}},
        [w, bias](std::span<const TileView> v, const TileView& out) {
            const TileView& s = v[0];
            for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
                const float* rows[3] = {s.row(y + 1), s.row(y), s.row(y - 1)};
                float* o = out.row(y);
                for (int x = out.rect.x; x < out.rect.maxX(); ++x, o += 4) {
                    const std::ptrdiff_t i = std::ptrdiff_t(x - s.rect.x) * 4;
                    Pixel4 sum = splatPixel(bias);
                    for (int r = 0; r < 3; ++r)
                        for (int c = 0; c < 3; ++c)
                            sum += loadPixel(rows[r] + i + (c - 1) * 4)
                                * splatPixel(w[std::size_t(r * 3 + c)]);
                    storePixel(o, sum);
                }
            }
        });
}

// Darkens toward the edges: full strength beyond the radius, fading in from radius × (1 − falloff).
struct VignetteArgs {
    float cx, cy, r, inner, k;
    float reach = 0; // 1 / (r − inner), the rim's width, when r > inner: a product per pixel, not a quotient
};

// The darkening of one block of a row, lane by lane: the distance from the centre eased from the
// inner radius to the outer one. Built a second time for AVX2 (see picked).
[[gnu::always_inline]] inline void vignetteBlock(
    const VignetteArgs& args, ColourPlanes& p, int m, int x, int y)
{
    const VignetteArgs a = args; // a copy of its own, which no store to p can change
    const float dy = float(y) + 0.5f - a.cy;
    for (int i = 0; i < m; ++i) {
        const float dx = float(x + i) + 0.5f - a.cx;
        const float d = std::sqrt(dx * dx + dy * dy);
        float u = a.r > a.inner ? std::clamp((d - a.inner) * a.reach, 0.0f, 1.0f) : (d >= a.r ? 1.0f : 0.0f);
        u = u * u * (3 - 2 * u);
        const float f = std::max(1 - a.k * u, 0.0f);
        p.c[0][i] *= f;
        p.c[1][i] *= f;
        p.c[2][i] *= f;
    }
}

// Where a block of m pixels of row y from column x lies against the vignette: wholly where it
// leaves the colour as it is (within the inner radius, or within the radius when there is no
// falloff), wholly where it darkens fully (beyond the radius), or across the rim. Worked out on
// squared distances in doubles, with a margin (a thousandth of a pixel and a hundred-thousandth of
// the distance) that dwarfs the rounding of vignetteBlock's float distances, so that every pixel of
// a block said to lie on one side lies there as vignetteBlock finds it too.
enum class VignetteSide { inside, beyond, across };

VignetteSide vignetteSide(const VignetteArgs& a, int m, int x, int y)
{
    constexpr double kFar = 1 << 22; // past this, a float position no longer holds half pixels
    if (!(std::abs(double(x)) < kFar && std::abs(double(y)) < kFar && std::abs(a.cx) < kFar
            && std::abs(a.cy) < kFar && a.r < kFar && std::isfinite(a.k)))
        return VignetteSide::across;
    const double dy = y + 0.5 - a.cy, dx0 = x + 0.5 - a.cx, dx1 = x + m - 0.5 - a.cx;
    const double nearX = dx0 <= 0 && dx1 >= 0 ? 0 : std::min(std::abs(dx0), std::abs(dx1));
    const double farX = std::max(std::abs(dx0), std::abs(dx1));
    const double nearest = nearX * nearX + dy * dy, farthest = farX * farX + dy * dy;
    constexpr double kPixel = 1e-3, kShare = 2e-5; // the share on squares: twice that on distances
    const double inner = double(std::min(a.inner, a.r)) - kPixel, outer = double(a.r) + kPixel;
    if (inner > 0 && farthest * (1 + kShare) < inner * inner)
        return VignetteSide::inside;
    if (nearest * (1 - kShare) > outer * outer)
        return VignetteSide::beyond;
    return VignetteSide::across;
}

// The colour of a block scaled by f, as vignetteBlock scales it.
[[gnu::always_inline]] inline void scaleColourBlock(float f, ColourPlanes& p, int m)
{
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < m; ++i)
            p.c[c][i] *= f;
}

Image vignetteEffect(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const ImageVector c = p.vector("inputCenter");
    const float k = float(p.number("inputIntensity"));
    const float r = float(std::max(p.number("inputRadius"), 0.0));
    const float falloff = float(std::clamp(p.number("inputFalloff"), 0.0, 1.0));
    if (k == 0)
        return in;
    const float cx = float(c.x()), cy = float(c.y());
    VignetteArgs args {cx, cy, r, r * (1 - falloff), k};
    if (args.r > args.inner)
        args.reach = std::min(
            1 / (args.r - args.inner), std::numeric_limits<float>::max()); // finite: 0 at the inner radius
    // A colour stage that depends on the place: it joins the colour look laid before it.
    // Within the inner radius the factor is exactly 1 and beyond the radius it is 1 − intensity (at
    // least 0): a block wholly on one side skips the distances.
    const float beyond = std::max(1 - k, 0.0f);
    return colourStagedAt(in, in.extent(), [args, beyond](ColourPlanes& planes, int m, int x, int y) {
        switch (vignetteSide(args, m, x, y)) {
        case VignetteSide::inside:
            return;
        case VignetteSide::beyond:
            return picked<scaleColourBlock>(beyond, planes, m);
        case VignetteSide::across:
            return picked<vignetteBlock>(args, planes, m, x, y);
        }
    });
}
} // namespace

void addStylizeFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CIUnsharpMask", unsharpMask});
    t.push_back({"CIBloom", bloom});
    t.push_back({"CIGloom", gloom});
    t.push_back({"CIEdges", edges});
    t.push_back({"CIEdgeWork", edgeWork});
    t.push_back({"CIComicEffect", comicEffect});
    t.push_back({"CIConvolution3X3", convolution3x3});
    t.push_back({"CIVignetteEffect", vignetteEffect});
}

Image inkSketchImage(const Image& in, double radius)
{
    return edgeWorkOf<true>({{"inputImage", in}, {"inputRadius", radius}});
}

} // namespace tx
