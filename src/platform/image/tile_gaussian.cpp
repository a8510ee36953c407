/*
 * Blurs in two passes per tile: the kernel runs down the input into a scratch row, then across
 * that row into the output. Rows go in pairs so that the downward pass can share its loads. The
 * scratch vectors are kept per thread and reused by later tiles.
 */
#include "platform/image/tile_gaussian.h"

#include "platform/image/gaussian_region.h"
#include "platform/image/neighbourhood_node.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tx {

Image tileGaussianBlur(const Image& in, double sigma)
{
    // Written as a negation so that a NaN sigma also returns the input.
    if (in.isNull() || !(sigma > 0) || in.extent().isEmpty())
        return in;
    if (GaussianRegion(sigma).factor() != 1)
        return in.applyingGaussianBlur(sigma);
    // The taps GaussianRegion uses at full resolution, and the growth of the blurred picture.
    const double low = std::sqrt(std::max(sigma * sigma, 0.01));
    // Sigma 2 gives r = 6; sigma 0.05 is raised to 0.1 and gives r = 1.
    const int r = std::max(1, int(std::ceil(3 * low)));
    const double grow = std::ceil(3 * sigma);
    return applyNeighbourhood(in.extent().insetBy(-grow, -grow), {{in, r, r}},
        [taps = gaussianHalfWeights(low, r), r](std::span<const TileView> v, const TileView& out) {
            const TileView& src = v[0];
            // Counted in floats, with r more pixels on either side for the pass across to read.
            const int wide = (out.rect.width + 2 * r) * 4;
            thread_local std::vector<float> down, downNext;
            thread_local std::vector<const float*> rows;
            down.resize(std::size_t(wide));
            downNext.resize(std::size_t(wide));
            rows.resize(std::size_t(2 * r + 2));
            const auto across = [&](const float* d, int y) {
                // Steps of four floats keep each channel with its own kind. This overwrites rows,
                // so both downward results must exist before the first call.
                for (int j = 0; j <= 2 * r; ++j)
                    rows[std::size_t(j)] = d + std::ptrdiff_t(j) * 4;
                symmetricTaps(rows.data(), taps, out.row(y), out.rect.width * 4);
            };
            int y = out.rect.y;
            // Two rows at a time down, each then across.
            for (; y + 1 < out.rect.maxY(); y += 2) {
                for (int j = 0; j <= 2 * r + 1; ++j)
                    rows[std::size_t(j)] = src.at(out.rect.x - r, y - r + j);
                symmetricTapsPair(rows.data(), taps, down.data(), downNext.data(), wide);
                across(down.data(), y);
                across(downNext.data(), y + 1);
            }
            // Runs at most once, for the last row of an odd height.
            for (; y < out.rect.maxY(); ++y) {
                for (int j = 0; j <= 2 * r; ++j)
                    rows[std::size_t(j)] = src.at(out.rect.x - r, y - r + j);
                symmetricTaps(rows.data(), taps, down.data(), wide);
                across(down.data(), y);
            }
        });
}

} // namespace tx
