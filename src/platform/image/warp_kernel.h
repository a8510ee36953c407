// An own kernel that moves pixels: for each destination pixel centre it returns the input
// position to read, which is sampled bilinearly (transparent outside the input). The
// region-of-interest function gives the part of the input read for a destination rectangle.
// Thread-safe; the functions must not keep state.
#pragma once

#include "platform/image/affine_transform.h"
#include "platform/image/image.h"
#include "platform/image/image_vector.h"

#include <functional>
#include <span>
#include <vector>

namespace tx {

class WarpKernel {
public:
    using Function = std::function<ImagePoint(ImagePoint dest, std::span<const ImageVector> args)>;
    using RoiFunction = std::function<ImageRect(int input, const ImageRect& dest)>;
    explicit WarpKernel(Function fn)
        : fn_(std::move(fn))
    {
    }

    Image apply(const ImageRect& extent, RoiFunction roi, const Image& input,
        std::vector<ImageVector> args = {}) const;

private:
    Function fn_;
};

} // namespace tx
