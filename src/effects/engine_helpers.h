// Small helpers several catalogue engine files share: the short names of their tables, an own
// colour kernel laid over the input, the render frame's centre and the degree-to-radian factor.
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

// The short names of the catalogue tables, taken into each file with using-declarations: `P(...)`
// for a slider parameter, `Ctx` for the render context, and a maker of one category's engines
// (`const EngineMaker engine {"Blur"};`, then `engine(id, name, params, render)`).
namespace catalogue {
constexpr auto P = sliderParam;
using Ctx = RenderContext;

struct EngineMaker {
    const char* category;

    Engine operator()(
        const char* id, const char* name, std::vector<ParamDescriptor> params, Engine::Render render) const
    {
        return {id, name, category, std::move(params), std::move(render)};
    }
};
} // namespace catalogue

// A colour kernel over the input's extent; the input when the kernel is absent or gives nothing.
Image overInput(const ColorKernel* k, const Image& in, std::vector<ImageVector> args);

} // namespace tx
