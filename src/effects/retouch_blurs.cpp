// The skin smoothing's region blurs: a Gaussian over a rectangle (the image layer's, cropped) and the
// texture map, one pass of separable sums over the region asked for (plus its margin) instead of a
// chain of full-picture filters.
#include "effects/retouch_kernels.h"

#include "platform/image/gaussian_region.h"
#include "platform/image/region_kernel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace tx {

namespace {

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

// Whether every pixel of v is opaque: an opaque region blurs to opaque.
bool opaqueRegion(const TileView& v, const RegionKernel::ParallelFor& parallelFor)
{
    std::vector<char> rowOpaque(std::size_t(v.rect.height));
    forRows(parallelFor, 0, v.rect.height, [&](int j) {
        const float* src = v.row(v.rect.y + j);
        int other = 0; // counted rather than and-ed, so that the loop vectorises
        for (int i = 0; i < v.rect.width; ++i)
            other += src[4 * i + 3] != 1.0f;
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
// read lies in the input's region, which is the output's widened by both radii.
const RegionKernel kTextureMap(
    [](std::span<const TileView> in, const TileView& out, std::span<const ImageVector> a,
        const RegionKernel::ParallelFor& parallelFor) {
        const std::vector<float> w1 = gaussianWeights(a[0].at(0)), w2 = gaussianWeights(a[1].at(0));
        const int r1 = int(w1.size()) - 1;
        const TileView& v = in[0];
        const int W = v.rect.width, H = v.rect.height;
        // The fine blur over the region less its radius, the luma of the difference there, the wide
        // blur of that over the output. Kept on the rendering thread from frame to frame; the passes'
        // threads reach them through these pointers.
        const int bw = W - 2 * r1, bh = H - 2 * r1;
        thread_local std::vector<float> lumaPlane;
        lumaPlane.resize(std::size_t(bw) * std::size_t(bh));
        float* const luma = lumaPlane.data();
        if (opaqueRegion(v, parallelFor))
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
    });

} // namespace

Image KA::gaussianOver(const Image& v, const ImageRect& r, double sigma)
{
    return v.applyingGaussianBlur(std::clamp(sigma, 0.1, 1000.0)).cropped(r);
}

Image KA::textureMap(const Image& v, const ImageRect& r, double sigmaFine, double sigmaWide)
{
    const int margin = int(gaussianWeights(sigmaFine).size() - 1 + gaussianWeights(sigmaWide).size() - 1);
    return kTextureMap.apply(r, margin, {v}, {sigmaFine, sigmaWide});
}

} // namespace tx
