// Inside the image layer: a Gaussian blur computed over a whole region, the work behind the
// Gaussian blur node and the masked variable blur. Narrow blurs run at full resolution as
// two separable passes whose symmetric taps are paired; wider ones on a grid f times coarser, so that
// the kernel stays a dozen taps: every pixel is spread over the three by three grid points around
// it with quadratic B-spline weights, the grid is blurred with a smaller sigma, and the output is
// read back with the same weights. The weights keep a point's centre of
// mass exactly and are smooth enough that the response barely depends on where the point lies on
// the grid; the smaller sigma is chosen so that the variances of the three steps add up to sigma².
// The grid is anchored at whole multiples of f in working space, so every user of one sigma reads
// the same grid whatever region it asks for. Immutable; any thread.
#pragma once

#include "platform/image/image_node.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tx {

class GaussianRegion {
public:
    // sigma in pixels (the caller bounds it).
    explicit GaussianRegion(double sigma);

    // The most bytes of the input's working values a blur that evaluates its input holds at once.
    static constexpr std::size_t kInputBandBytes = std::size_t(64) << 20;

    int factor() const { return factor_; }
    // The input pixels blurring `out` reads, aligned to the grid.
    PixelRect inputRect(const PixelRect& out) const;

    // What blur() keeps: the blurred pixels of the region at full resolution, else the blurred grid.
    struct Blurred {
        PixelRect rect; // the region asked for
        PixelRect s; // the input region on the grid (factor > 1)
        int gw = 0, gh = 0; // grid points
        std::shared_ptr<float> pixels; // rect's pixels, or the grid's points
    };
    // Blurs `in`, which covers inputRect(needed) (pixels outside the input are transparent in it),
    // over needed, on the evaluator's threads and with buffers from its pool.
    Blurred blur(RegionEvaluator& re, const TileView& in, const PixelRect& needed) const;
    // The same from the input node's pixels, read in place where it holds them. Else the input is
    // evaluated a band of rows at a time (kInputBandBytes at most; for a grid spread row by row, few
    // enough rows to stay in the processor's cache until they are spread), each band blurred or
    // spread before the next is made: the same values as from the whole region at once, without
    // holding the whole region's input (16 bytes a pixel: over 500 MB for an 8K frame).
    Blurred blur(RegionEvaluator& re, const ImageNode& input, const PixelRect& needed) const;
    // Writes the blurred pixels of out.rect, which lies inside b.rect. Any thread.
    void read(const Blurred& b, const TileView& out) const;
    // The blurred pixels of r in place, at full resolution (factor 1) when r lies inside b.rect.
    static std::optional<TileView> held(const Blurred& b, const PixelRect& r);

private:
    Blurred blurGrid(RegionEvaluator& re, const PixelRect& needed, const PixelRect& s,
        const std::function<void(float* grid, int bw, int bh)>& spread) const;
    // Row y of the region's input (its first pixel at the region's left edge), on any thread.
    using RowSource = std::function<const float*(int y)>;
    void spreadByRows(
        RegionEvaluator& re, const RowSource& row, int sy, int bw, int bh, int g0, int g1, float* grid) const;
    void gatherBlocks(RegionEvaluator& re, const float* shares, int bw, int bh, float* grid) const;
    double reached(int g, int blocks) const;

    int factor_ = 1;
    double lowSigma_ = 0;
    int lowRadius_ = 1;
    int margin_ = 0;
    std::vector<float> taps_; // the grid's (or the picture's) kernel: centre, then ±1, ±2, …
    // weights_[d][m]: the share of grid point d − 1 (relative to the pixel's block) for the pixel m
    // places into its block.
    std::array<std::vector<float>, 3> weights_;
    // diff_[n][d]: the n-th forward difference, at a block's first pixel, of the weight of grid
    // point d − 1 (exact for a quadratic: the second difference is constant).
    std::array<std::array<float, 3>, 3> diff_ {};
};

// out[i] = w[0]·src[r][i] + Σ w[k]·(src[r − k][i] + src[r + k][i]) for k = 1 … r (r = w.size() − 1)
// and i < n: one row of a symmetric kernel across (src[j] = a row plus 4·j floats) or down (src[j]
// = the rows above and below) a picture. Built for AVX2 too.
void symmetricTaps(const float* const* src, const std::vector<float>& w, float* out, int n);

// symmetricTaps down two rows at once: out0 gets row y and out1 row y + 1 from src[j], j = 0 … 2r + 1,
// the rows from r above row y to r below row y + 1. Each row is read once for both, and each comes
// out as symmetricTaps makes it.
void symmetricTapsPair(const float* const* src, const std::vector<float>& w, float* out0, float* out1, int n);

// out = the symmetric kernel w (as for symmetricTaps) down and across `in`: width × height values of
// `channels` floats each, out's rows outStride floats apart, in's rows inStride apart starting at
// the value the kernel's radius left of and below out's first. Bands of rows go to parallelFor,
// which runs body(0) … body(count − 1) on the render's threads.
void separableBlur(const std::function<void(int count, const std::function<void(int)>& body)>& parallelFor,
    const float* in, std::ptrdiff_t inStride, float* out, std::ptrdiff_t outStride, int width, int height,
    int channels, const std::vector<float>& w);

// Gaussian weights of standard deviation sigma for 0 … radius (the centre first), the whole kernel
// −radius … radius summing to 1.
std::vector<float> gaussianHalfWeights(double sigma, int radius);

} // namespace tx
