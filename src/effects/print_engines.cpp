// The print catalogue: five halftone screens centred on the frame. The filter's output is
// returned as it is (its extent is the input's).
#include "effects/effect_filters.h"
#include "effects/engine_helpers.h"
#include "effects/engines.h"

#include <numbers>

namespace tx {

namespace {
using catalogue::Ctx;
using catalogue::P;
// Shared by all five screens, so a change here alters every one of them.
constexpr double kSharpness = 0.7;

// Takes params by value, so each caller passes just its own settings and the centre and sharpness
// common to all are added to this copy.
Image halftone(const char* filter, const Image& in, const Ctx& c, FilterParams params)
{
    params.set("inputCenter", ImageVector(c.cx(), c.cy()));
    params.set("inputSharpness", kSharpness);
    return f(filter, in, params);
}

Image dots(const Image& in, const Ctx& c)
{
    // The slider is in degrees and the filter takes radians: the default 25 becomes about 0.436.
    return halftone("CIDotScreen", in, c, {{"inputWidth", c.v("w")}, {"inputAngle", c.v("a") * kDegrees}});
}

Image lines(const Image& in, const Ctx& c)
{
    // Parallel lines look the same again after half a turn, so the slider's 0 to 180 degrees
    // covers every direction.
    return halftone("CILineScreen", in, c, {{"inputWidth", c.v("w")}, {"inputAngle", c.v("a") * kDegrees}});
}

Image cmyk(const Image& in, const Ctx& c)
{
    return halftone(
        "CICMYKHalftone", in, c, {{"inputWidth", c.v("w")}, {"inputGCR", 1.0}, {"inputUCR", 0.5}});
}

Image hatch(const Image& in, const Ctx& c)
{
    // Already in radians, about 34 degrees, so it must not be multiplied by kDegrees.
    return halftone("CIHatchedScreen", in, c, {{"inputWidth", c.v("w")}, {"inputAngle", 0.6}});
}

Image circles(const Image& in, const Ctx& c)
{
    return halftone("CICircularScreen", in, c, {{"inputWidth", c.v("w")}});
}
} // namespace

std::vector<Engine> makePrintEngines()
{
    const catalogue::EngineMaker engine {"Print"};
    // The keys "w" and "a" must match those the render functions read through c.v().
    return {
        engine("dots", "Halftone Dots", {P("w", "Dot size", 2, 40, 8), P("a", "Angle", 0, 90, 25)}, dots),
        engine("lines", "Line Screen", {P("w", "Line width", 2, 40, 6), P("a", "Angle", 0, 180, 45)}, lines),
        engine("cmyk", "CMYK Halftone", {P("w", "Dot size", 2, 40, 7)}, cmyk),
        engine("hatch", "Hatched", {P("w", "Line width", 2, 30, 6)}, hatch),
        engine("circles", "Circular Screen", {P("w", "Ring width", 2, 40, 6)}, circles),
    };
}

} // namespace tx
