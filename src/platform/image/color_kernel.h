// An own per-pixel kernel: computes each output pixel from the input pixels at the same place
// (premultiplied), the destination pixel centre and its arguments. Thread-safe to apply and to
// evaluate; the function must not keep state.
#pragma once

#include "platform/image/affine_transform.h"
#include "platform/image/image.h"
#include "platform/image/image_vector.h"
#include "platform/image/pixel.h"

#include <functional>
#include <span>
#include <vector>

namespace tx {

class ColorKernel {
public:
    using Function
        = std::function<Pixel(std::span<const Pixel> in, ImagePoint pos, std::span<const ImageVector> args)>;
    explicit ColorKernel(Function fn)
        : fn_(std::move(fn))
    {
    }

    // The kernel over extent with these input images and arguments (a number is a one-component
    // vector). Null inputs give a null image.
    Image apply(
        const ImageRect& extent, const std::vector<Image>& inputs, std::vector<ImageVector> args = {}) const;

private:
    Function fn_;
};

} // namespace tx
