// The skin smoothing's region blurs: a Gaussian over a rectangle and the texture map, each one pass
// of separable sums over the region asked for (plus its margin), not chains of full-picture filters.
#include "effects/retouch_kernels.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/region_kernel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace tx {

namespace {

// Gaussian weights of standard deviation sigma over −radius … radius, radius = ⌈3 sigma⌉, summing to 1.
std::vector<float> gaussianWeights(double sigma)
{
    sigma = std::clamp(sigma, 0.1, 1000.0);
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> w(std::size_t(2 * radius + 1));
    double sum = 0;
    for (int k = -radius; k <= radius; ++k)
        sum += w[std::size_t(k + radius)] = float(std::exp(-k * k / (2 * sigma * sigma)));
    for (float& v : w)
        v = float(v / sum);
    return w;
}

// out[i] = Σ w[k] · in[i + k · step] for i in 0 … n − 1: one output row of a blur across (step 1) or
// down (step = the row length) a plane.
[[gnu::always_inline]] inline void blurRunBody(
    const float* in, std::ptrdiff_t step, const std::vector<float>& w, float* out, int n)
{
    // Four taps per sweep along the row, so that the row is read and written a quarter as often.
    std::fill_n(out, n, 0.0f);
    const std::size_t taps = w.size();
    std::size_t k = 0;
    for (; k + 4 <= taps; k += 4) {
        const float w0 = w[k], w1 = w[k + 1], w2 = w[k + 2], w3 = w[k + 3];
        const float* s0 = in + std::ptrdiff_t(k) * step;
        const float* s1 = s0 + step;
        const float* s2 = s1 + step;
        const float* s3 = s2 + step;
        for (int i = 0; i < n; ++i)
            out[i] += w0 * s0[i] + w1 * s1[i] + w2 * s2[i] + w3 * s3[i];
    }
    for (; k < taps; ++k) {
        const float wk = w[k];
        const float* src = in + std::ptrdiff_t(k) * step;
        for (int i = 0; i < n; ++i)
            out[i] += wk * src[i];
    }
}

void blurRun(const float* in, std::ptrdiff_t step, const std::vector<float>& w, float* out, int n)
{
    picked<blurRunBody>(in, step, w, out, n);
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

// Whether every pixel of v is opaque: an opaque region blurs to opaque, and its alpha plane need not
// be blurred.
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

// A Gaussian blur of standard deviation a[0] over the output's region, in two separable passes
// (across, then down) over the input around it.
const RegionKernel kGaussian(
    [](std::span<const TileView> in, const TileView& out, std::span<const ImageVector> a,
        const RegionKernel::ParallelFor& parallelFor) {
        const std::vector<float> w = gaussianWeights(a[0].at(0));
        const TileView& v = in[0];
        const int W = v.rect.width, H = v.rect.height, n = out.rect.width;
        const std::size_t plane = std::size_t(n) * std::size_t(H);
        const int channels = opaqueRegion(v, parallelFor) ? 3 : 4;
        thread_local std::vector<float> acrossPlanes;
        acrossPlanes.resize(4 * plane);
        float* const across = acrossPlanes.data();
        forRows(parallelFor, 0, H, [&](int j) {
            thread_local std::vector<float> channel;
            channel.resize(std::size_t(W));
            const float* src = v.row(v.rect.y + j);
            for (int c = 0; c < channels; ++c) {
                for (int i = 0; i < W; ++i)
                    channel[std::size_t(i)] = src[4 * i + c];
                blurRun(channel.data(), 1, w, across + std::size_t(c) * plane + std::size_t(j) * n, n);
            }
        });
        forRows(parallelFor, 0, out.rect.height, [&](int j) {
            thread_local std::vector<float> down;
            down.resize(4 * std::size_t(n));
            for (int c = 0; c < channels; ++c)
                blurRun(across + std::size_t(c) * plane + std::size_t(j) * n, n, w,
                    down.data() + std::size_t(c) * n, n);
            if (channels == 3)
                std::fill_n(down.data() + 3 * std::size_t(n), n, 1.0f);
            float* o = out.row(out.rect.y + j);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < 4; ++c)
                    o[4 * i + c] = down[std::size_t(c) * n + std::size_t(i)];
        });
    });

// Both blurs are separable, done in four passes over rows (each pass spread over the render's
// threads): across and down for the fine blur of the four channels, the difference's luma, across
// and down for the wide blur of that one plane. Everything read lies in the input's region, which
// is the output's widened by both radii.
const RegionKernel kTextureMap([](std::span<const TileView> in, const TileView& out,
                                   std::span<const ImageVector> a,
                                   const RegionKernel::ParallelFor& parallelFor) {
    const std::vector<float> w1 = gaussianWeights(a[0].at(0)), w2 = gaussianWeights(a[1].at(0));
    const int r1 = int(w1.size() / 2), r2 = int(w2.size() / 2);
    const TileView& v = in[0];
    const int W = v.rect.width, H = v.rect.height;
    const std::size_t plane = std::size_t(W) * std::size_t(H);
    // Kept on the rendering thread from frame to frame; the passes' threads reach them through
    // these pointers.
    thread_local std::vector<float> acrossPlanes, lumaPlane, widePlane;
    acrossPlanes.resize(4 * plane);
    lumaPlane.resize(plane);
    widePlane.resize(plane);
    float* const across = acrossPlanes.data();
    float* const luma = lumaPlane.data();
    float* const wide = widePlane.data();
    const auto rows
        = [&](int j0, int j1, const std::function<void(int)>& fn) { forRows(parallelFor, j0, j1, fn); };
    const bool opaque = opaqueRegion(v, parallelFor);
    const int channels = opaque ? 3 : 4;
    // Fine blur across: columns r1 … W − r1 − 1 of every row, per channel.
    rows(0, H, [&](int j) {
        thread_local std::vector<float> channel;
        channel.resize(std::size_t(W));
        const float* src = v.row(v.rect.y + j);
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < W; ++i)
                channel[std::size_t(i)] = src[4 * i + c];
            blurRun(
                channel.data(), 1, w1, across + std::size_t(c) * plane + std::size_t(j) * W + r1, W - 2 * r1);
        }
    });
    // Fine blur down, then the difference blend of v over its blur and the luma of the result
    // (premultiplied, as the colour matrix gives it), over rows r1 … H − r1 − 1.
    rows(r1, H - r1, [&](int j) {
        thread_local std::vector<float> blurred;
        const int n = W - 2 * r1;
        blurred.resize(4 * std::size_t(n));
        for (int c = 0; c < channels; ++c)
            blurRun(across + std::size_t(c) * plane + std::size_t(j - r1) * W + r1, W, w1,
                blurred.data() + std::size_t(c) * n, n);
        if (opaque)
            std::fill_n(blurred.data() + 3 * std::size_t(n), n, 1.0f);
        const float* s = v.row(v.rect.y + j) + std::size_t(r1) * 4;
        float* l = luma + std::size_t(j) * W + r1;
        for (int i = 0; i < n; ++i) {
            const float* sp = s + 4 * i;
            const float dp[4] = {blurred[std::size_t(i)], blurred[std::size_t(n + i)],
                blurred[std::size_t(2 * n + i)], blurred[std::size_t(3 * n + i)]};
            const float as = sp[3], ab = dp[3], both = as * ab;
            const float ks = as > 0 ? 1 / as : 0.0f, kb = ab > 0 ? 1 / ab : 0.0f;
            float o[3];
            for (int c = 0; c < 3; ++c)
                o[c] = sp[c] * (1 - ab) + dp[c] * (1 - as) + both * std::abs(dp[c] * kb - sp[c] * ks);
            l[i] = 0.3f * o[0] + 0.59f * o[1] + 0.11f * o[2];
        }
    });
    // Wide blur across, over the columns and rows the output needs below it.
    const int x0 = r1 + r2, n = W - 2 * x0;
    rows(r1, H - r1,
        [&](int j) { blurRun(luma + std::size_t(j) * W + r1, 1, w2, wide + std::size_t(j) * W + x0, n); });
    // Wide blur down, into the output.
    rows(0, out.rect.height, [&](int j) {
        thread_local std::vector<float> busy;
        busy.resize(std::size_t(n));
        blurRun(wide + std::size_t(j + r1) * W + x0, W, w2, busy.data(), n);
        float* o = out.row(out.rect.y + j);
        for (int i = 0; i < n; ++i) {
            o[4 * i] = busy[std::size_t(i)];
            o[4 * i + 1] = o[4 * i + 2] = 0;
            o[4 * i + 3] = 1;
        }
    });
});

} // namespace

Image KA::gaussianOver(const Image& v, const ImageRect& r, double sigma)
{
    return kGaussian.apply(r, int(gaussianWeights(sigma).size() / 2), {v}, {sigma});
}

Image KA::textureMap(const Image& v, const ImageRect& r, double sigmaFine, double sigmaWide)
{
    const int margin = int(gaussianWeights(sigmaFine).size() / 2 + gaussianWeights(sigmaWide).size() / 2);
    return kTextureMap.apply(r, margin, {v}, {sigmaFine, sigmaWide});
}

} // namespace tx
