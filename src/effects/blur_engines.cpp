// The blur catalogue: eight engines that blur the input extended by its edge pixels and crop the
// result back to the input's extent, so edges stay solid and the size never changes. None animates.
#include "effects/effect_filters.h"
#include "effects/engine_helpers.h"
#include "effects/engines.h"
#include "platform/image/frost_glass.h"
#include "platform/image/masked_blur.h"

#include <algorithm>
#include <numbers>

namespace tx {

namespace {
using catalogue::Ctx;
using catalogue::P;

// The named blur on the clamped input, cropped back to the input's extent.
Image clampedBlur(const char* filter, const Image& in, const FilterParams& params)
{
    return f(filter, in.clampedToExtent(), params).cropped(in.extent());
}

Image gauss(const Image& in, const Ctx& c)
{
    const double r = c.v("r");
    if (r == 0)
        return in;
    return clampedBlur("CIGaussianBlur", in, {{"inputRadius", r}});
}

Image boxBlur(const Image& in, const Ctx& c)
{
    return clampedBlur("CIBoxBlur", in, {{"inputRadius", c.v("r")}});
}

Image lensBlur(const Image& in, const Ctx& c)
{
    return clampedBlur("CIDiscBlur", in, {{"inputRadius", c.v("r")}});
}

Image bokeh(const Image& in, const Ctx& c)
{
    return clampedBlur("CIBokehBlur", in,
        {{"inputRadius", c.v("r")}, {"inputRingAmount", c.v("ring")}, {"inputSoftness", c.v("soft")}});
}

Image motion(const Image& in, const Ctx& c)
{
    return clampedBlur(
        "CIMotionBlur", in, {{"inputRadius", c.v("r")}, {"inputAngle", c.v("a") * std::numbers::pi / 180}});
}

// The centre is a fraction of the render frame, not of the picture.
Image radialZoom(const Image& in, const Ctx& c)
{
    return clampedBlur("CIZoomBlur", in,
        {{"inputCenter", ImageVector(c.v("x") * c.size.width, c.v("y") * c.size.height)},
            {"inputAmount", c.v("amt")}});
}

// A sharp band of 2 × band centred on the focus line (y from the bottom of the frame); the blur
// grows over the next 1.2 × band on each side and is full beyond. The mask is the sum of two linear
// ramps from black to white across the frame, worked out per row as the gradient generator would
// at the row's pixel centres.
Image tiltShift(const Image& in, const Ctx& c)
{
    const double h = c.size.height;
    const double y0 = c.v("pos") * h, b = c.v("band") * h;
    struct Ramp {
        float from, d, len2;
        float at(float y) const
        {
            return len2 > 0 ? std::clamp((0.0f + (y - from) * d) / len2, 0.0f, 1.0f) : 0.0f;
        }
    };
    const auto ramp = [](double from, double to) {
        const float d = float(to - from);
        return Ramp {float(from), d, 0.0f * 0.0f + d * d};
    };
    const Ramp upper = ramp(y0 + b, y0 + 2.2 * b), lower = ramp(y0 - b, y0 - 2.2 * b);
    const auto luma = [upper, lower](int y) {
        const float py = float(y) + 0.5f;
        const float v = upper.at(py) + lower.at(py);
        return 0.2126f * v + 0.7152f * v + 0.0722f * v;
    };
    const double r = bounded(c.v("r"), 0, FilterParams::kMaxRadius, 0);
    return maskedVariableBlurByRows(in.clampedToExtent(), c.extent(), luma, r).cropped(in.extent());
}

// Blurred, then displaced by a fixed noise pattern (the same on every frame, so the frost does not
// shimmer).
Image frostedGlass(const Image& in, const Ctx& c)
{
    const Image blurred = f("CIGaussianBlur", in.clampedToExtent(), {{"inputRadius", c.v("r")}});
    const Image random = f("CIRandomGenerator", Image());
    if (random.isNull())
        return blurred.cropped(in.extent());
    const Image noise = random.transformed(AffineTransform::translation(1301, 927)).cropped(c.extent());
    // The displacement by the noise blurred by 1.2 pixels, made in one pass. The noise is the same
    // on every frame of a size, so its blurred offsets are made once and kept under its name.
    return frostedDisplacement(blurred, noise, 1.2, c.v("grain"), "random+1301,927").cropped(in.extent());
}
} // namespace

std::vector<Engine> makeBlurEngines()
{
    const catalogue::EngineMaker engine {"Blur"};
    return {
        engine("gauss", "Gaussian Blur", {P("r", "Radius", 0, 80, 10)}, gauss),
        engine("box", "Box Blur", {P("r", "Radius", 1, 80, 12)}, boxBlur),
        engine("disc", "Lens Blur", {P("r", "Radius", 1, 60, 10)}, lensBlur),
        engine("bokeh", "Bokeh",
            {P("r", "Radius", 1, 40, 14), P("ring", "Ring", 0, 1, 0.4), P("soft", "Softness", 0, 10, 1)},
            bokeh),
        engine(
            "motionblur", "Motion Blur", {P("r", "Length", 0, 100, 25), P("a", "Angle", 0, 360, 0)}, motion),
        engine("zoomblur", "Zoom Blur",
            {P("amt", "Amount", 0, 60, 18), P("x", "Center X", 0, 1, 0.5), P("y", "Center Y", 0, 1, 0.5)},
            radialZoom),
        engine("tiltshift", "Tilt-Shift",
            {P("r", "Blur", 0, 40, 14), P("pos", "Focus line", 0, 1, 0.5),
                P("band", "Focus band", 0.05, 0.6, 0.22)},
            tiltShift),
        engine("glassblur", "Frosted Glass", {P("r", "Blur", 0, 30, 8), P("grain", "Frost", 0, 30, 10)},
            frostedGlass),
    };
}

} // namespace tx
