// An own kernel that may read its inputs anywhere: each output pixel is computed from samplers
// over the inputs, the destination pixel centre and the arguments. The region-of-interest
// function says, for input i and a destination rectangle, which part of input i the kernel reads;
// only that part is computed. Thread-safe; the functions must not keep state.
#pragma once

#include "platform/image/affine_transform.h"
#include "platform/image/image.h"
#include "platform/image/image_vector.h"
#include "platform/image/kernel_sampler.h"

#include <functional>
#include <span>
#include <vector>

namespace tx {

class GeneralKernel {
public:
    using Function = std::function<Pixel(
        std::span<const KernelSampler> in, ImagePoint pos, std::span<const ImageVector> args)>;
    using RoiFunction = std::function<ImageRect(int input, const ImageRect& dest)>;
    explicit GeneralKernel(Function fn)
        : fn_(std::move(fn))
    {
    }

    Image apply(const ImageRect& extent, RoiFunction roi, const std::vector<Image>& inputs,
        std::vector<ImageVector> args = {}) const;

private:
    Function fn_;
};

} // namespace tx
