// The print catalogue: five halftone screens centred on the frame. The filter's output is
// returned as it is (its extent is the input's).
#include "effects/effect_filters.h"
#include "effects/engines.h"

#include <numbers>

namespace tx {

namespace {
constexpr auto P = sliderParam;
using Ctx = RenderContext;
constexpr double kSharpness = 0.7;

Image screen(const char* filter, const Image& in, const Ctx& c, FilterParams params)
{
    params.set("inputCenter", ImageVector(c.cx(), c.cy()));
    params.set("inputSharpness", kSharpness);
    return f(filter, in, params);
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

Image dots(const Image& in, const Ctx& c)
{
    return screen("CIDotScreen", in, c, {{"inputWidth", c.v("w")}, {"inputAngle", radians(c.v("a"))}});
}

Image lines(const Image& in, const Ctx& c)
{
    return screen("CILineScreen", in, c, {{"inputWidth", c.v("w")}, {"inputAngle", radians(c.v("a"))}});
}

Image cmyk(const Image& in, const Ctx& c)
{
    return screen("CICMYKHalftone", in, c, {{"inputWidth", c.v("w")}, {"inputGCR", 1.0}, {"inputUCR", 0.5}});
}

Image hatch(const Image& in, const Ctx& c)
{
    return screen("CIHatchedScreen", in, c, {{"inputWidth", c.v("w")}, {"inputAngle", 0.6}});
}

Image circles(const Image& in, const Ctx& c)
{
    return screen("CICircularScreen", in, c, {{"inputWidth", c.v("w")}});
}

Engine engine(const char* id, const char* name, std::vector<ParamDescriptor> params, Engine::Render render)
{
    return {id, name, "Print", std::move(params), std::move(render)};
}
} // namespace

std::vector<Engine> makePrintEngines()
{
    return {
        engine("dots", "Halftone Dots", {P("w", "Dot size", 2, 40, 8), P("a", "Angle", 0, 90, 25)}, dots),
        engine("lines", "Line Screen", {P("w", "Line width", 2, 40, 6), P("a", "Angle", 0, 180, 45)}, lines),
        engine("cmyk", "CMYK Halftone", {P("w", "Dot size", 2, 40, 7)}, cmyk),
        engine("hatch", "Hatched", {P("w", "Line width", 2, 30, 6)}, hatch),
        engine("circles", "Circular Screen", {P("w", "Ring width", 2, 40, 6)}, circles),
    };
}

} // namespace tx
