// What a general kernel reads its inputs through: bilinear samples at working-space positions,
// transparent outside the input's extent and outside the region of interest the kernel declared.
#pragma once

#include "platform/image/pixel.h"
#include "platform/image/pixel_rect.h"

namespace tx {

class KernelSampler {
public:
    KernelSampler() = default;
    KernelSampler(const float* data, int stride, const PixelRect& rect)
        : data_(data)
        , stride_(stride)
        , rect_(rect)
    {
    }

    // Bilinear sample at a working-space point; (x + 0.5, y + 0.5) reads pixel (x, y) exactly.
    Pixel sample(double x, double y) const;
    // The region of interest that was evaluated.
    const PixelRect& region() const { return rect_; }

private:
    const float* data_ = nullptr;
    int stride_ = 0;
    PixelRect rect_;
};

} // namespace tx
