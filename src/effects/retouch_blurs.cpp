// The skin smoothing's region blurs: a Gaussian over a rectangle (the image layer's, cropped) and the
// texture map, one pass of separable sums over the region asked for (plus its margin) instead of a
// chain of full-picture filters.
// The eight-lane helpers (retouch_lanes.h) give and take 256-bit vectors, always inlined, so GCC's
// note on how the plain build would pass them says nothing here. The file is built on its own, not
// batched (see src/CMakeLists.txt), so the setting reaches no other file.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "effects/retouch_kernels.h"
#include "effects/retouch_lanes.h"

#include "platform/image/color_kernel.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/gaussian_region.h"
#include "platform/image/image_nodes.h"
#include "platform/image/pixel4.h"
#include "platform/image/region_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace tx {

namespace {

using namespace lanes8;

// Gaussian weights of standard deviation sigma for 0 … radius, radius = ⌈3 sigma⌉.
std::vector<float> gaussianWeights(double sigma)
{
    sigma = std::clamp(sigma, 0.1, 1000.0);
    return gaussianHalfWeights(sigma, std::max(1, int(std::ceil(3 * sigma))));
}

constexpr int kRowsPerTask = 16;
// fn(j) for rows j0 … j1 − 1, in bands spread over the render's threads.
void forRows(const RegionKernel::ParallelFor& parallelFor, int j0, int j1, const std::function<void(int)>& fn)
{
    parallelFor((j1 - j0 + kRowsPerTask - 1) / kRowsPerTask, [&](int b) {
        for (int j = j0 + b * kRowsPerTask; j < std::min(j1, j0 + (b + 1) * kRowsPerTask); ++j)
            fn(j);
    });
}

// How many of the n pixels from p are not opaque, into other: counted rather than and-ed, so that
// the loop vectorises.
[[gnu::always_inline]] inline void countNotOpaqueBody(const float* p, int n, int& other)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += p[4 * i + 3] != 1.0f;
    other = count;
}

// Whether every pixel of v is opaque: an opaque region blurs to opaque. `known` says so without
// looking (see knownOpaque).
bool opaqueRegion(const TileView& v, const RegionKernel::ParallelFor& parallelFor, bool known = false)
{
    if (known)
        return true;
    std::vector<char> rowOpaque(std::size_t(v.rect.height));
    forRows(parallelFor, 0, v.rect.height, [&](int j) {
        int other = 0;
        picked<countNotOpaqueBody>(v.row(v.rect.y + j), v.rect.width, other);
        rowOpaque[std::size_t(j)] = other == 0;
    });
    return std::all_of(rowOpaque.begin(), rowOpaque.end(), [](char o) { return o != 0; });
}

// The luma of the difference blend of v over its blur with weights w (premultiplied, as the colour
// matrix gives it), over v's region less the blur's radius, into luma.
void difference(
    const TileView& v, const std::vector<float>& w, float* luma, const RegionKernel::ParallelFor& parallelFor)
{
    const int r = int(w.size()) - 1, bw = v.rect.width - 2 * r, bh = v.rect.height - 2 * r;
    thread_local std::vector<float> blurredPixels;
    blurredPixels.resize(std::size_t(bw) * std::size_t(bh) * 4);
    float* const blurred = blurredPixels.data();
    separableBlur(parallelFor, v.data, v.stride, blurred, std::ptrdiff_t(bw) * 4, bw, bh, 4, w);
    forRows(parallelFor, 0, bh, [&](int j) {
        const float* s = v.row(v.rect.y + r + j) + std::size_t(r) * 4;
        const float* d = blurred + std::size_t(j) * std::size_t(bw) * 4;
        float* l = luma + std::size_t(j) * std::size_t(bw);
        for (int i = 0; i < bw; ++i) {
            const float* sp = s + 4 * i;
            const float* dp = d + 4 * i;
            const float as = sp[3], ab = dp[3], both = as * ab;
            const float ks = as > 0 ? 1 / as : 0.0f, kb = ab > 0 ? 1 / ab : 0.0f;
            float o[3];
            for (int c = 0; c < 3; ++c)
                o[c] = sp[c] * (1 - ab) + dp[c] * (1 - as) + both * std::abs(dp[c] * kb - sp[c] * ks);
            l[i] = 0.3f * o[0] + 0.59f * o[1] + 0.11f * o[2];
        }
    });
}

// The same for an opaque v, which blurs to alpha 1 exactly: the blend is the plain difference, and
// only the colour is blurred, three channels instead of four.
void opaqueDifference(
    const TileView& v, const std::vector<float>& w, float* luma, const RegionKernel::ParallelFor& parallelFor)
{
    const int r = int(w.size()) - 1, W = v.rect.width, bw = W - 2 * r, bh = v.rect.height - 2 * r;
    thread_local std::vector<float> colourPixels, blurredPixels;
    colourPixels.resize(std::size_t(W) * std::size_t(v.rect.height) * 3);
    blurredPixels.resize(std::size_t(bw) * std::size_t(bh) * 3);
    float* const colour = colourPixels.data();
    float* const blurred = blurredPixels.data();
    forRows(parallelFor, 0, v.rect.height, [&](int j) {
        const float* s = v.row(v.rect.y + j);
        float* o = colour + std::size_t(j) * std::size_t(W) * 3;
        for (int i = 0; i < W; ++i)
            for (int c = 0; c < 3; ++c)
                o[3 * i + c] = s[4 * i + c];
    });
    separableBlur(parallelFor, colour, std::ptrdiff_t(W) * 3, blurred, std::ptrdiff_t(bw) * 3, bw, bh, 3, w);
    forRows(parallelFor, 0, bh, [&](int j) {
        const float* s = colour + (std::size_t(r + j) * std::size_t(W) + std::size_t(r)) * 3;
        const float* d = blurred + std::size_t(j) * std::size_t(bw) * 3;
        float* l = luma + std::size_t(j) * std::size_t(bw);
        for (int i = 0; i < bw; ++i)
            l[i] = 0.3f * std::abs(d[3 * i] - s[3 * i]) + 0.59f * std::abs(d[3 * i + 1] - s[3 * i + 1])
                + 0.11f * std::abs(d[3 * i + 2] - s[3 * i + 2]);
    });
}

// Both blurs are separable passes over the region (each spread over the render's threads): the
// fine blur of the picture, the difference's luma, and the wide blur of that one plane. Everything
// read lies in v, which is the output's region widened by both radii.
void exactTextureMap(const TileView& v, const TileView& out, double sigmaFine, double sigmaWide,
    const RegionKernel::ParallelFor& parallelFor, bool knownOpaque)
{
    const std::vector<float> w1 = gaussianWeights(sigmaFine), w2 = gaussianWeights(sigmaWide);
    const int r1 = int(w1.size()) - 1;
    const int W = v.rect.width, H = v.rect.height;
    // The fine blur over the region less its radius, the luma of the difference there, the wide
    // blur of that over the output. Kept on the rendering thread from frame to frame; the passes'
    // threads reach them through these pointers.
    const int bw = W - 2 * r1, bh = H - 2 * r1;
    thread_local std::vector<float> lumaPlane;
    lumaPlane.resize(std::size_t(bw) * std::size_t(bh));
    float* const luma = lumaPlane.data();
    if (opaqueRegion(v, parallelFor, knownOpaque))
        opaqueDifference(v, w1, luma, parallelFor);
    else
        difference(v, w1, luma, parallelFor);
    // The wide blur of the luma, into the output's red; the other channels are never read.
    const int n = out.rect.width;
    thread_local std::vector<float> busyPlane;
    busyPlane.resize(std::size_t(n) * std::size_t(out.rect.height));
    float* const busy = busyPlane.data();
    separableBlur(parallelFor, luma, bw, busy, n, n, out.rect.height, 1, w2);
    forRows(parallelFor, 0, out.rect.height, [&](int j) {
        const float* b = busy + std::size_t(j) * std::size_t(n);
        float* o = out.row(out.rect.y + j);
        for (int i = 0; i < n; ++i) {
            o[4 * i] = b[i];
            o[4 * i + 1] = o[4 * i + 2] = 0;
            o[4 * i + 3] = 1;
        }
    });
}

const RegionKernel kTextureMap(
    [](std::span<const TileView> in, const TileView& out, std::span<const ImageVector> a,
        const RegionKernel::ParallelFor& parallelFor) {
        exactTextureMap(in[0], out, a[0].at(0), a[1].at(0), parallelFor, a[2].at(0) != 0);
    });

// The texture map with both blurs taken on half-size copies. The copies hold the means of 2 × 2
// blocks aligned to even coordinates (so that a pixel's value does not depend on the region
// rendered); block (i, j) sits at (2i + 1, 2j + 1), and a pixel reads a blurred copy bilinearly
// from the four blocks around its centre. The means and the interpolation add one square pixel to
// a blur's variance, which the half-size blur leaves out: the fine blur of the picture is taken on
// the blocks of its colour, the difference and its luma at full size, and the wide blur on the
// blocks of that luma. Only for an opaque region (a frame of video, a picture extended beyond its
// edges); any other goes to the exact passes.
int texHalfFloor(int v)
{
    return v >> 1; // arithmetic shift: rounds towards −∞
}

// The half-size blurs' weights for the full-size sigmas.
std::vector<float> texHalfWeights(double sigma)
{
    return gaussianWeights(std::sqrt(std::max(sigma * sigma - 1, 0.25)) / 2);
}

// What the half-size map reads beyond its output: the blocks each blur reaches, the block each
// pixel interpolates from, and the rounding to whole blocks. At least the exact passes' reach.
int texHalfMargin(double sigmaFine, double sigmaWide)
{
    const int rf = int(texHalfWeights(sigmaFine).size()) - 1, rw = int(texHalfWeights(sigmaWide).size()) - 1;
    const int exact = int(gaussianWeights(sigmaFine).size() - 1 + gaussianWeights(sigmaWide).size() - 1);
    return std::max(2 * (rf + rw) + 6, exact);
}

// `channels` floats per block over the blocks of rect (in block coordinates), rows one after another.
struct TexHalfGrid {
    PixelRect rect;
    int channels = 1;
    std::vector<float> px;

    void reset(const PixelRect& r, int c)
    {
        rect = r;
        channels = c;
        px.resize(std::size_t(r.width) * std::size_t(r.height) * std::size_t(c));
    }
    std::ptrdiff_t stride() const { return std::ptrdiff_t(rect.width) * channels; }
    float* at(int i, int j)
    {
        return px.data() + std::ptrdiff_t(j - rect.y) * stride() + std::ptrdiff_t(i - rect.x) * channels;
    }
    const float* at(int i, int j) const { return const_cast<TexHalfGrid*>(this)->at(i, j); }
};

// The colour of n 2 × 2 blocks from two rows of pixels, lo and hi, into o (three floats a block).
// Two blocks at a time, each block's four floats (its alpha lane then overwritten by the next
// block's red) stored in turn, up to the block before the last: no store reaches past the row.
[[gnu::always_inline]] inline void halveColourRowBody(const float* lo, const float* hi, float* o, int n)
{
    using Four = float __attribute__((vector_size(16)));
    int i = 0;
    for (; i + 2 < n; i += 2) {
        const Lanes l0 = load(lo + 8 * i), l1 = load(lo + 8 * i + 8);
        const Lanes h0 = load(hi + 8 * i), h1 = load(hi + 8 * i + 8);
        // The left pixels of blocks i and i + 1 side by side, then their right ones.
        const Lanes a = __builtin_shufflevector(l0, l1, 0, 1, 2, 3, 8, 9, 10, 11);
        const Lanes b = __builtin_shufflevector(l0, l1, 4, 5, 6, 7, 12, 13, 14, 15);
        const Lanes c = __builtin_shufflevector(h0, h1, 0, 1, 2, 3, 8, 9, 10, 11);
        const Lanes d = __builtin_shufflevector(h0, h1, 4, 5, 6, 7, 12, 13, 14, 15);
        const Lanes m = 0.25f * (a + b + c + d);
        const Four first = __builtin_shufflevector(m, m, 0, 1, 2, 3);
        const Four second = __builtin_shufflevector(m, m, 4, 5, 6, 7);
        std::memcpy(o + 3 * i, &first, sizeof first);
        std::memcpy(o + 3 * i + 3, &second, sizeof second);
    }
    for (; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            o[3 * i + c] = 0.25f * (lo[8 * i + c] + lo[8 * i + 4 + c] + hi[8 * i + c] + hi[8 * i + 4 + c]);
}

// The colour of each 2×2 block of v within `blocks` (in block units), into `colour`.
void halveColour(const RegionKernel::ParallelFor& parallelFor, const TileView& v, TexHalfGrid& colour,
    const PixelRect& blocks)
{
    forRows(parallelFor, blocks.y, blocks.maxY(), [&](int j) {
        picked<halveColourRowBody>(
            v.at(2 * blocks.x, 2 * j), v.at(2 * blocks.x, 2 * j + 1), colour.at(blocks.x, j), blocks.width);
    });
}

// The blocks a pixel of [x0, x1) interpolates from: floor((x − 1) / 2) and the next.
PixelRect texHalfBlocksRead(const PixelRect& pixels)
{
    const int x0 = texHalfFloor(pixels.x - 1), y0 = texHalfFloor(pixels.y - 1);
    return {x0, y0, texHalfFloor(pixels.maxX() - 2) + 2 - x0, texHalfFloor(pixels.maxY() - 2) + 2 - y0};
}

// Weight of the right (upper) block for pixel coordinate v: its centre lies a quarter of a block
// past the left one's for an odd v, three quarters for an even one.
float texHalfWeight(int v)
{
    return (v & 1) ? 0.25f : 0.75f;
}

// o = lo + (hi − lo) × t over n floats: a row between two rows of blocks.
[[gnu::always_inline]] inline void mixRowsBody(const float* lo, const float* hi, float t, float* o, int n)
{
    for (int i = 0; i < n; ++i)
        o[i] = lo[i] + (hi[i] - lo[i]) * t;
}

// The row between two rows of blocks of three floats, lo + (hi − lo) × t over n blocks, into three
// planes r, g and b: what mixRowsBody gives, a channel to a plane.
[[gnu::always_inline]] inline void mixRowsToPlanesBody(
    const float* lo, const float* hi, float t, float* r, float* g, float* b, int n)
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        Lanes v[3];
        for (int k = 0; k < 3; ++k) {
            const Lanes l = load(lo + 3 * i + kLanes * k);
            v[k] = l + (load(hi + 3 * i + kLanes * k) - l) * t;
        }
        // Every third float of the 24, from the first, second and third.
        const Lanes r0 = __builtin_shufflevector(v[0], v[1], 0, 3, 6, 9, 12, 15, 0, 0);
        const Lanes g0 = __builtin_shufflevector(v[0], v[1], 1, 4, 7, 10, 13, 0, 0, 0);
        const Lanes b0 = __builtin_shufflevector(v[0], v[1], 2, 5, 8, 11, 14, 0, 0, 0);
        store(__builtin_shufflevector(r0, v[2], 0, 1, 2, 3, 4, 5, 10, 13), r + i);
        store(__builtin_shufflevector(g0, v[2], 0, 1, 2, 3, 4, 8, 11, 14), g + i);
        store(__builtin_shufflevector(b0, v[2], 0, 1, 2, 3, 4, 9, 12, 15), b + i);
    }
    for (; i < n; ++i) {
        float* out[3] = {r, g, b};
        for (int c = 0; c < 3; ++c)
            out[c][i] = lo[3 * i + c] + (hi[3 * i + c] - lo[3 * i + c]) * t;
    }
}

[[gnu::always_inline]] inline Lanes absolute(Lanes v)
{
    UintLanes bits;
    std::memcpy(&bits, &v, sizeof v);
    bits &= 0x7fffffffu;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The luma of the difference of n pixels s (n even, from an even column) from the colour read
// bilinearly at their centres from the planes e (from the block left of the first pixel's centre):
// pixel 2m lies three quarters of the way from block m to block m + 1, pixel 2m + 1 a quarter of the
// way from block m + 1 to block m + 2. Eight pairs at a time, their even pixels and their odd ones
// side by side.
[[gnu::always_inline]] inline void differenceLumaRowBody(
    const float* const (&e)[3], const float* s, float* l, int n)
{
    int m = 0;
    for (; m + kLanes <= n / 2; m += kLanes) {
        // Pixels 2m … 2m + 7 and 2m + 8 … 2m + 15 in takeEight's order: the even ones first.
        const Channels p0 = takeEight(s + 8 * m), p1 = takeEight(s + 8 * m + 32);
        const Lanes pixels[3] = {p0.r, p0.g, p0.b}, more[3] = {p1.r, p1.g, p1.b};
        Lanes d0[3], d1[3];
        for (int c = 0; c < 3; ++c) {
            const Lanes e0 = load(e[c] + m), e1 = load(e[c] + m + 1), e2 = load(e[c] + m + 2);
            const Lanes even = __builtin_shufflevector(pixels[c], more[c], 0, 1, 2, 3, 8, 9, 10, 11);
            const Lanes odd = __builtin_shufflevector(pixels[c], more[c], 4, 5, 6, 7, 12, 13, 14, 15);
            d0[c] = absolute(e0 + (e1 - e0) * 0.75f - even);
            d1[c] = absolute(e1 + (e2 - e1) * 0.25f - odd);
        }
        const Lanes l0 = 0.3f * d0[0] + 0.59f * d0[1] + 0.11f * d0[2];
        const Lanes l1 = 0.3f * d1[0] + 0.59f * d1[1] + 0.11f * d1[2];
        store(__builtin_shufflevector(l0, l1, 0, 8, 1, 9, 2, 10, 3, 11), l + 2 * m);
        store(__builtin_shufflevector(l0, l1, 4, 12, 5, 13, 6, 14, 7, 15), l + 2 * m + kLanes);
    }
    for (; m < n / 2; ++m) {
        const float* p = s + 8 * m;
        float d0[3], d1[3];
        for (int c = 0; c < 3; ++c) {
            const float* b = e[c] + m;
            d0[c] = std::abs(b[0] + (b[1] - b[0]) * 0.75f - p[c]);
            d1[c] = std::abs(b[1] + (b[2] - b[1]) * 0.25f - p[4 + c]);
        }
        l[2 * m] = 0.3f * d0[0] + 0.59f * d0[1] + 0.11f * d0[2];
        l[2 * m + 1] = 0.3f * d1[0] + 0.59f * d1[1] + 0.11f * d1[2];
    }
}

// The means of n 2 × 2 blocks of two rows of lumas, l0 and l1, into o.
[[gnu::always_inline]] inline void halveLumaRowBody(const float* l0, const float* l1, float* o, int n)
{
    for (int i = 0; i < n; ++i)
        o[i] = 0.25f * (l0[2 * i] + l0[2 * i + 1] + l1[2 * i] + l1[2 * i + 1]);
}

// n output pixels from column x: the red read across the row b of blurred luma (from the block left
// of pixel x's centre), green and blue 0, opaque. From an even column on, pixel pair m reads blocks
// m, m + 1 and m + 1, m + 2 (an odd first pixel reads blocks 0 and 1, and the pixel after it the
// same two), so the pairs go without an index per pixel.
[[gnu::always_inline]] inline void busyRowBody(const float* b, int x, float* o, int n)
{
    if (n > 0 && (x & 1)) {
        o[0] = b[0] + (b[1] - b[0]) * 0.25f;
        o[1] = o[2] = 0;
        o[3] = 1;
        --n, o += 4;
    }
    for (int m = 0; m < n / 2; ++m) {
        storePixel(o + 8 * m, Pixel4 {b[m] + (b[m + 1] - b[m]) * 0.75f, 0, 0, 1});
        storePixel(o + 8 * m + 4, Pixel4 {b[m + 1] + (b[m + 2] - b[m + 1]) * 0.25f, 0, 0, 1});
    }
    if (n & 1) {
        const int m = n / 2;
        float* p = o + 8 * m;
        p[0] = b[m] + (b[m + 1] - b[m]) * 0.75f;
        p[1] = p[2] = 0;
        p[3] = 1;
    }
}

// n output pixels from column x: the colour read across the row b of blurred blocks (three floats
// a block, from the block left of pixel x's centre, and one float more to read), opaque; in pairs
// as busyRowBody, each pixel worked as four floats whose last is then set to 1.
[[gnu::always_inline]] inline void colourRowBody(const float* b, int x, float* o, int n)
{
    if (n > 0 && (x & 1)) {
        for (int c = 0; c < 3; ++c)
            o[c] = b[c] + (b[3 + c] - b[c]) * 0.25f;
        o[3] = 1;
        --n, o += 4;
    }
    for (int m = 0; m < n / 2; ++m) {
        const float* e = b + 3 * m;
        const Pixel4 e0 = loadPixel(e), e1 = loadPixel(e + 3), e2 = loadPixel(e + 6);
        Pixel4 p0 = e0 + (e1 - e0) * 0.75f, p1 = e1 + (e2 - e1) * 0.25f;
        p0[3] = p1[3] = 1;
        storePixel(o + 8 * m, p0);
        storePixel(o + 8 * m + 4, p1);
    }
    if (n & 1) {
        const int m = n / 2;
        const float* e = b + 3 * m;
        for (int c = 0; c < 3; ++c)
            o[8 * m + c] = e[c] + (e[3 + c] - e[c]) * 0.75f;
        o[8 * m + 3] = 1;
    }
}

// n output pixels from column x as busyRowBody and colourRowBody give them, side by side: red the
// map read across b, green, blue and alpha the colour read across e (three floats a block, and one
// float more to read).
[[gnu::always_inline]] inline void pairRowBody(const float* b, const float* e, int x, float* o, int n)
{
    const auto put = [](float* p, float busy, Pixel4 c) { storePixel(p, Pixel4 {busy, c[0], c[1], c[2]}); };
    if (n > 0 && (x & 1)) {
        const Pixel4 e0 = loadPixel(e), e1 = loadPixel(e + 3);
        put(o, b[0] + (b[1] - b[0]) * 0.25f, e0 + (e1 - e0) * 0.25f);
        --n, o += 4;
    }
    for (int m = 0; m < n / 2; ++m) {
        const float* f = e + 3 * m;
        const Pixel4 e0 = loadPixel(f), e1 = loadPixel(f + 3), e2 = loadPixel(f + 6);
        put(o + 8 * m, b[m] + (b[m + 1] - b[m]) * 0.75f, e0 + (e1 - e0) * 0.75f);
        put(o + 8 * m + 4, b[m + 1] + (b[m + 2] - b[m + 1]) * 0.25f, e1 + (e2 - e1) * 0.25f);
    }
    if (n & 1) {
        const int m = n / 2;
        const Pixel4 e0 = loadPixel(e + 3 * m), e1 = loadPixel(e + 3 * m + 3);
        put(o + 8 * m, b[m] + (b[m + 1] - b[m]) * 0.75f, e0 + (e1 - e0) * 0.75f);
    }
}

// Each block of lumaBlocks from its two rows of v's pixels: the difference of each pixel from the
// blurred colour (fine, over fineBlocks: lumaBlocks and one block around) read at its centre.
void lumaFromFine(const RegionKernel::ParallelFor& parallelFor, const TileView& v, const TexHalfGrid& fine,
    const PixelRect& fineBlocks, TexHalfGrid& luma, const PixelRect& lumaBlocks)
{
    forRows(parallelFor, lumaBlocks.y, lumaBlocks.maxY(), [&](int j) {
        thread_local std::vector<float> between, rowLuma;
        const int x0 = 2 * lumaBlocks.x, n = 2 * lumaBlocks.width;
        const std::size_t w = std::size_t(fineBlocks.width);
        between.resize(w * 3);
        rowLuma.resize(std::size_t(n) * 2);
        float* const planes[3] = {between.data(), between.data() + w, between.data() + 2 * w};
        for (int k = 0; k < 2; ++k) {
            const int y = 2 * j + k, p = texHalfFloor(y - 1);
            picked<mixRowsToPlanesBody>(fine.at(fineBlocks.x, p), fine.at(fineBlocks.x, p + 1),
                texHalfWeight(y), planes[0], planes[1], planes[2], fineBlocks.width);
            // The blocks left and right of pixel x0's centre are the first two of fineBlocks.
            const float* const colour[3] = {planes[0], planes[1], planes[2]};
            picked<differenceLumaRowBody>(
                colour, v.at(x0, y), rowLuma.data() + std::size_t(k) * std::size_t(n), n);
        }
        picked<halveLumaRowBody>(
            rowLuma.data(), rowLuma.data() + n, luma.at(lumaBlocks.x, j), lumaBlocks.width);
    });
}

void halfTextureMap(const TileView& v, const TileView& out, double sigmaFine, double sigmaWide,
    const RegionKernel::ParallelFor& parallelFor)
{
    const std::vector<float> wf = texHalfWeights(sigmaFine), ww = texHalfWeights(sigmaWide);
    const int rf = int(wf.size()) - 1, rw = int(ww.size()) - 1;
    // The blocks of the blurred luma the output reads, of the luma they blur, the pixels whose
    // luma that is, the blocks of the blurred colour those read, and the colour's blocks.
    const PixelRect busyBlocks = texHalfBlocksRead(out.rect);
    const PixelRect lumaBlocks = busyBlocks.outset(rw, rw);
    const PixelRect fineBlocks = lumaBlocks.outset(1, 1);
    const PixelRect colourBlocks = fineBlocks.outset(rf, rf);
    // Kept on the rendering thread from frame to frame; the passes' threads reach them through
    // these references.
    thread_local TexHalfGrid colourGrid, fineGrid, lumaGrid, busyGrid;
    TexHalfGrid &colour = colourGrid, &fine = fineGrid, &luma = lumaGrid, &busy = busyGrid;
    colour.reset(colourBlocks, 3);
    fine.reset(fineBlocks, 3);
    luma.reset(lumaBlocks, 1);
    busy.reset(busyBlocks, 1);

    halveColour(parallelFor, v, colour, colourBlocks);
    separableBlur(parallelFor, colour.px.data(), colour.stride(), fine.px.data(), fine.stride(),
        fineBlocks.width, fineBlocks.height, 3, wf);

    lumaFromFine(parallelFor, v, fine, fineBlocks, luma, lumaBlocks);
    separableBlur(parallelFor, luma.px.data(), luma.stride(), busy.px.data(), busy.stride(), busyBlocks.width,
        busyBlocks.height, 1, ww);

    // The output's red read from the blurred luma's blocks.
    forRows(parallelFor, out.rect.y, out.rect.maxY(), [&](int y) {
        thread_local std::vector<float> between;
        between.resize(std::size_t(busyBlocks.width));
        const int p = texHalfFloor(y - 1);
        picked<mixRowsBody>(busy.at(busyBlocks.x, p), busy.at(busyBlocks.x, p + 1), texHalfWeight(y),
            between.data(), busyBlocks.width);
        picked<busyRowBody>(between.data() + (texHalfFloor(out.rect.x - 1) - busyBlocks.x), out.rect.x,
            out.row(y), out.rect.width);
    });
}

const RegionKernel kTextureMapHalf([](std::span<const TileView> in, const TileView& out,
                                       std::span<const ImageVector> a,
                                       const RegionKernel::ParallelFor& parallelFor) {
    const double sigmaFine = a[0].at(0), sigmaWide = a[1].at(0);
    if (opaqueRegion(in[0], parallelFor, a[2].at(0) != 0))
        return halfTextureMap(in[0], out, sigmaFine, sigmaWide, parallelFor);
    const int exact = int(gaussianWeights(sigmaFine).size() - 1 + gaussianWeights(sigmaWide).size() - 1);
    exactTextureMap(in[0].sub(out.rect.outset(exact, exact)), out, sigmaFine, sigmaWide, parallelFor, false);
});

// The Gaussian blur of an opaque v over out taken on the blocks of its colour, read back
// bilinearly; any other v blurred exactly, all four channels.
void halfColourBlur(const TileView& v, const TileView& out, double sigma, bool knownOpaque,
    const RegionKernel::ParallelFor& parallelFor)
{
    if (!opaqueRegion(v, parallelFor, knownOpaque)) {
        const std::vector<float> w = gaussianWeights(sigma);
        const int r = int(w.size()) - 1;
        separableBlur(parallelFor, v.at(out.rect.x - r, out.rect.y - r), v.stride, out.data, out.stride,
            out.rect.width, out.rect.height, 4, w);
        return;
    }
    const std::vector<float> w = texHalfWeights(sigma);
    const int r = int(w.size()) - 1;
    const PixelRect blurredBlocks = texHalfBlocksRead(out.rect), colourBlocks = blurredBlocks.outset(r, r);
    thread_local TexHalfGrid colourGrid, blurredGrid;
    TexHalfGrid &colour = colourGrid, &blurred = blurredGrid;
    colour.reset(colourBlocks, 3);
    blurred.reset(blurredBlocks, 3);
    halveColour(parallelFor, v, colour, colourBlocks);
    separableBlur(parallelFor, colour.px.data(), colour.stride(), blurred.px.data(), blurred.stride(),
        blurredBlocks.width, blurredBlocks.height, 3, w);
    forRows(parallelFor, out.rect.y, out.rect.maxY(), [&](int y) {
        thread_local std::vector<float> between;
        const int p = texHalfFloor(y - 1);
        between.resize(std::size_t(blurredBlocks.width) * 3 + 1); // colourRowBody reads one float more
        picked<mixRowsBody>(blurred.at(blurredBlocks.x, p), blurred.at(blurredBlocks.x, p + 1),
            texHalfWeight(y), between.data(), blurredBlocks.width * 3);
        picked<colourRowBody>(
            between.data() + std::size_t(texHalfFloor(out.rect.x - 1) - blurredBlocks.x) * 3, out.rect.x,
            out.row(y), out.rect.width);
    });
}

const RegionKernel kColourBlurHalf(
    [](std::span<const TileView> in, const TileView& out, std::span<const ImageVector> a,
        const RegionKernel::ParallelFor& parallelFor) {
        halfColourBlur(in[0], out, a[0].at(0), a[1].at(0) != 0, parallelFor);
    });

int halfColourBlurMargin(double sigma)
{
    return std::max(2 * (int(texHalfWeights(sigma).size()) - 1) + 6, int(gaussianWeights(sigma).size()) - 1);
}

// The texture map and the blemish pass's blur of an opaque v over out from one half-size copy of
// v's colour, which both halve alike: red the map (as halfTextureMap gives it), green, blue and
// alpha the blur's colour (as halfColourBlur gives it, whose alpha is 1). The same values as the two
// taken apart, for one pass over v instead of two.
void halfTextureAndBlur(const TileView& v, const TileView& out, double sigmaFine, double sigmaWide,
    double sigmaBlur, const RegionKernel::ParallelFor& parallelFor)
{
    const std::vector<float> wf = texHalfWeights(sigmaFine), ww = texHalfWeights(sigmaWide),
                             wb = texHalfWeights(sigmaBlur);
    const int rf = int(wf.size()) - 1, rw = int(ww.size()) - 1, rb = int(wb.size()) - 1;
    // The blocks each output row reads (the map's and the blur's alike), those of the luma, those
    // of the map's fine blur and the colour blocks both blurs read.
    const PixelRect readBlocks = texHalfBlocksRead(out.rect);
    const PixelRect lumaBlocks = readBlocks.outset(rw, rw);
    const PixelRect fineBlocks = lumaBlocks.outset(1, 1);
    const PixelRect colourBlocks = fineBlocks.outset(rf, rf).united(readBlocks.outset(rb, rb));
    // Kept on the rendering thread from frame to frame; the passes' threads reach them through
    // these references.
    thread_local TexHalfGrid colourGrid, fineGrid, lumaGrid, busyGrid, blurredGrid;
    TexHalfGrid &colour = colourGrid, &fine = fineGrid, &luma = lumaGrid, &busy = busyGrid,
                &blurred = blurredGrid;
    colour.reset(colourBlocks, 3);
    fine.reset(fineBlocks, 3);
    luma.reset(lumaBlocks, 1);
    busy.reset(readBlocks, 1);
    blurred.reset(readBlocks, 3);

    halveColour(parallelFor, v, colour, colourBlocks);
    separableBlur(parallelFor, colour.at(fineBlocks.x - rf, fineBlocks.y - rf), colour.stride(),
        fine.px.data(), fine.stride(), fineBlocks.width, fineBlocks.height, 3, wf);
    separableBlur(parallelFor, colour.at(readBlocks.x - rb, readBlocks.y - rb), colour.stride(),
        blurred.px.data(), blurred.stride(), readBlocks.width, readBlocks.height, 3, wb);
    lumaFromFine(parallelFor, v, fine, fineBlocks, luma, lumaBlocks);
    separableBlur(parallelFor, luma.px.data(), luma.stride(), busy.px.data(), busy.stride(), readBlocks.width,
        readBlocks.height, 1, ww);

    // Each output row: the map and the blur read across their blocks.
    forRows(parallelFor, out.rect.y, out.rect.maxY(), [&](int y) {
        thread_local std::vector<float> busyBetween, colourBetween;
        const int p = texHalfFloor(y - 1);
        const std::size_t first = std::size_t(texHalfFloor(out.rect.x - 1) - readBlocks.x);
        busyBetween.resize(std::size_t(readBlocks.width));
        colourBetween.resize(std::size_t(readBlocks.width) * 3 + 1); // pairRowBody reads one float more
        picked<mixRowsBody>(busy.at(readBlocks.x, p), busy.at(readBlocks.x, p + 1), texHalfWeight(y),
            busyBetween.data(), readBlocks.width);
        picked<mixRowsBody>(blurred.at(readBlocks.x, p), blurred.at(readBlocks.x, p + 1), texHalfWeight(y),
            colourBetween.data(), readBlocks.width * 3);
        picked<pairRowBody>(busyBetween.data() + first, colourBetween.data() + first * 3, out.rect.x,
            out.row(y), out.rect.width);
    });
}

const RegionKernel kTextureAndBlurHalf(
    [](std::span<const TileView> in, const TileView& out, std::span<const ImageVector> a,
        const RegionKernel::ParallelFor& parallelFor) {
        halfTextureAndBlur(in[0], out, a[0].at(0), a[1].at(0), a[2].at(0), parallelFor);
    });

// The texture map's red and the blur's colour, unpremultiplied, side by side as
// halfTextureAndBlur lays them out.
const ColorKernel kTextureAndBlurPair(
    [](std::span<const Pixel> in, ImagePoint, std::span<const ImageVector>) {
        const Pixel& b = in[1];
        const float inv = b.a > 0 ? 1 / b.a : 1.0f;
        return Pixel {in[0].r, b.r * inv, b.g * inv, b.b * inv};
    });

// Whether v is opaque wherever it is read, known without looking at its pixels: a picture extended
// beyond its edges whose own pixels are known opaque (a decoded video frame, or a part of one) is
// opaque everywhere.
bool knownOpaque(const Image& v)
{
    const std::optional<PixelRect> source = v.isNull() ? std::nullopt : clampedPixels(*v.node());
    return source && !source->isEmpty() && v.node()->opaqueOver(*source);
}

// Sigmas from which the half-size blur is used: its own sigma is then at least a block and a half.
constexpr double kBlurHalfFrom = 3.5;

// Fine sigmas from which the half-size map is used: the half-size fine blur then keeps a sigma of
// at least a block.
constexpr double kTextureHalfFrom = 2.5;

} // namespace

Image KA::gaussianOver(const Image& v, const ImageRect& r, double sigma)
{
    return v.applyingGaussianBlur(std::clamp(sigma, 0.1, 1000.0)).cropped(r);
}

Image KA::textureMap(const Image& v, const ImageRect& r, double sigmaFine, double sigmaWide)
{
    const int margin = int(gaussianWeights(sigmaFine).size() - 1 + gaussianWeights(sigmaWide).size() - 1);
    return kTextureMap.apply(r, margin, {v}, {sigmaFine, sigmaWide, knownOpaque(v) ? 1.0 : 0.0});
}

Image KA::gaussianOverHalfSize(const Image& v, const ImageRect& r, double sigma)
{
    if (sigma < kBlurHalfFrom || fullResolution())
        return gaussianOver(v, r, sigma);
    return kColourBlurHalf.apply(r, halfColourBlurMargin(sigma), {v}, {sigma, knownOpaque(v) ? 1.0 : 0.0});
}

Image KA::textureMapAndBlur(
    const Image& v, const ImageRect& r, double sigmaFine, double sigmaWide, double sigmaBlur)
{
    if (sigmaFine < kTextureHalfFrom || sigmaBlur < kBlurHalfFrom || fullResolution() || !knownOpaque(v))
        return kTextureAndBlurPair.apply(
            r, {textureMapHalfSize(v, r, sigmaFine, sigmaWide), gaussianOverHalfSize(v, r, sigmaBlur)});
    const int margin = std::max(texHalfMargin(sigmaFine, sigmaWide), halfColourBlurMargin(sigmaBlur));
    return kTextureAndBlurHalf.apply(r, margin, {v}, {sigmaFine, sigmaWide, sigmaBlur});
}

Image KA::textureMapHalfSize(const Image& v, const ImageRect& r, double sigmaFine, double sigmaWide)
{
    if (sigmaFine < kTextureHalfFrom || fullResolution())
        return textureMap(v, r, sigmaFine, sigmaWide);
    return kTextureMapHalf.apply(
        r, texHalfMargin(sigmaFine, sigmaWide), {v}, {sigmaFine, sigmaWide, knownOpaque(v) ? 1.0 : 0.0});
}

} // namespace tx
