// An own kernel that computes everything a render needs of it at once, from its inputs over that
// region widened by a margin: for work in several passes over a neighbourhood (separable filters,
// chains of them) that a pixel-by-pixel kernel would repeat for every output pixel. The result is
// kept for the render and read in place by its users. Thread-safe; the function must not keep
// state.
#pragma once

#include "platform/image/image.h"
#include "platform/image/image_node.h"
#include "platform/image/image_vector.h"

#include <functional>
#include <span>
#include <vector>

namespace tx {

class RegionKernel {
public:
    // Runs body(0) … body(count − 1), spread over the render's threads.
    using ParallelFor = std::function<void(int count, const std::function<void(int)>& body)>;
    // in[i]: input i over out.rect widened by the margin (transparent outside the input's extent);
    // out: the pixels to compute, premultiplied RGBA.
    using Function = std::function<void(std::span<const TileView> in, const TileView& out,
        std::span<const ImageVector> args, const ParallelFor& parallelFor)>;
    explicit RegionKernel(Function fn)
        : fn_(std::move(fn))
    {
    }

    // The kernel over extent, reading each input up to margin pixels beyond what it computes.
    Image apply(const ImageRect& extent, int margin, const std::vector<Image>& inputs,
        std::vector<ImageVector> args = {}) const;

private:
    Function fn_;
};

} // namespace tx
