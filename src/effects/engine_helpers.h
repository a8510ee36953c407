// Small helpers several catalogue engine files share: an own colour kernel laid over the input, the
// render frame's centre and the degree-to-radian factor.
#pragma once

#include "effects/engine.h"
#include "platform/image/color_kernel.h"
#include "platform/image/image.h"
#include "platform/image/image_vector.h"

#include <numbers>
#include <vector>

namespace tx {

// Radians per degree: angle parameters are stored in degrees, filters take radians.
inline constexpr double kDegrees = std::numbers::pi / 180;

// The render frame's centre in working pixels (y up), not the picture's.
inline ImageVector frameCentre(const RenderContext& c)
{
    return {c.cx(), c.cy()};
}

// A colour kernel over the input's extent; the input when the kernel is absent or gives nothing.
Image overInput(const ColorKernel* k, const Image& in, std::vector<ImageVector> args);

} // namespace tx
