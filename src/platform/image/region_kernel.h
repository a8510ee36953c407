// An own kernel that computes everything a render needs of it at once, from its inputs over that
// region widened by a margin: for work in several passes over a neighbourhood (separable filters,
// chains of them) that a pixel-by-pixel kernel would repeat for every output pixel. The result is
// kept for the render and read in place by its users. Thread-safe; the function must not keep
// state.
#pragma once

#include "platform/image/image.h"
#include "platform/image/image_node.h"
#include "platform/image/image_vector.h"
#include "platform/image/kept_coverage_node.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace tx {

class RegionKernel {
public:
    // Runs body(0) … body(count − 1), spread over the render's threads.
    using ParallelFor = std::function<void(int count, const std::function<void(int)>& body)>;
    // in[i]: input i over out.rect widened by its margin (transparent outside the input's extent);
    // out: the pixels to compute, premultiplied RGBA.
    using Function = std::function<void(std::span<const TileView> in, const TileView& out,
        std::span<const ImageVector> args, const ParallelFor& parallelFor)>;
    // The same for a kernel that reads some inputs as one value a pixel, their first channel (a
    // mask): planes[i] holds that channel of input i over the rectangle in[i] would cover (0
    // outside the input's extent), and in[i] is then empty; the other inputs come in `in`, their
    // planes empty. A mask kept by a CoverageCache is read in place rather than widened to four
    // channels.
    using PlaneFunction
        = std::function<void(std::span<const TileView> in, std::span<const CoverageView> planes,
            const TileView& out, std::span<const ImageVector> args, const ParallelFor& parallelFor)>;

    explicit RegionKernel(Function fn);
    // planeInputs: the indices of the inputs fn reads as planes.
    RegionKernel(PlaneFunction fn, std::vector<std::size_t> planeInputs);

    // The kernel over extent, reading each input up to margin pixels beyond what it computes.
    Image apply(const ImageRect& extent, int margin, const std::vector<Image>& inputs,
        std::vector<ImageVector> args = {}) const;
    // The same with a margin for each input (the last one for any inputs beyond): input i then
    // comes over out.rect widened by margins[i].
    Image apply(const ImageRect& extent, std::vector<int> margins, const std::vector<Image>& inputs,
        std::vector<ImageVector> args = {}) const;

private:
    PlaneFunction fn_;
    std::vector<std::size_t> planeInputs_;
};

} // namespace tx
