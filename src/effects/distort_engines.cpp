// The distort catalogue: lens and swirl warps around the frame centre, a recursive tunnel, an
// animated wave, a heat-haze shimmer and a horizontal stretch. Warps read the input extended by its
// edge pixels and are cropped back to the input's extent, so the picture never grows.
#include "effects/effect_filters.h"
#include "effects/engine_helpers.h"
#include "effects/engines.h"
#include "effects/kernels.h"
#include "platform/image/warp_kernel.h"

#include <cmath>

namespace tx {

namespace {
using catalogue::Ctx;
using catalogue::P;

// The radius parameter is a fraction of the render width, halved.
double radius(const Ctx& c)
{
    return c.size.width * c.v("r") / 2;
}

// The named distortion over the clamped input, cropped back to the input's extent.
Image clampAndCrop(const char* filter, const Image& in, const FilterParams& params)
{
    return f(filter, in.clampedToExtent(), params).cropped(in.extent());
}

Image bulge(const Image& in, const Ctx& c)
{
    return clampAndCrop("CIBumpDistortion", in,
        {{"inputCenter", frameCentre(c)}, {"inputRadius", radius(c)}, {"inputScale", c.v("s")}});
}

Image pinch(const Image& in, const Ctx& c)
{
    return clampAndCrop("CIPinchDistortion", in,
        {{"inputCenter", frameCentre(c)}, {"inputRadius", radius(c)}, {"inputScale", c.v("s")}});
}

// The angle in radians, passed as it is; the spin speed turns it by that much each second.
Image twirl(const Image& in, const Ctx& c)
{
    return clampAndCrop("CITwirlDistortion", in,
        {{"inputCenter", frameCentre(c)}, {"inputRadius", radius(c)},
            {"inputAngle", c.v("a") + c.v("anim") * c.t}});
}

Image vortex(const Image& in, const Ctx& c)
{
    return clampAndCrop("CIVortexDistortion", in,
        {{"inputCenter", frameCentre(c)}, {"inputRadius", radius(c)}, {"inputAngle", c.v("a")}});
}

Image splash(const Image& in, const Ctx& c)
{
    return clampAndCrop(
        "CICircleSplashDistortion", in, {{"inputCenter", frameCentre(c)}, {"inputRadius", radius(c)}});
}

Image hole(const Image& in, const Ctx& c)
{
    return clampAndCrop(
        "CIHoleDistortion", in, {{"inputCenter", frameCentre(c)}, {"inputRadius", radius(c)}});
}

Image lens(const Image& in, const Ctx& c)
{
    const double w = c.size.width;
    return clampAndCrop("CIGlassLozenge", in,
        {{"inputPoint0", ImageVector(c.cx() - 0.1 * w, c.cy())},
            {"inputPoint1", ImageVector(c.cx() + 0.1 * w, c.cy())}, {"inputRadius", radius(c)},
            {"inputRefraction", c.v("refr")}});
}

// The zoom runs from `zoom` to twice `zoom` and jumps back every 1 / speed seconds; std::trunc keeps
// the sign, so a negative speed runs down toward 0.
Image droste(const Image& in, const Ctx& c)
{
    const double w = c.size.width, h = c.size.height;
    const double a = c.v("anim") * c.t;
    return clampAndCrop("CIDroste", in,
        {{"inputInsetPoint0", ImageVector(0.25 * w, 0.25 * h)},
            {"inputInsetPoint1", ImageVector(0.75 * w, 0.75 * h)}, {"inputRotation", c.v("rot") * kDegrees},
            {"inputZoom", c.v("zoom") * (1 + (a - std::trunc(a)))}});
}

Image wave(const Image& in, const Ctx& c)
{
    const WarpKernel* k = K::wave();
    if (!k)
        return in;
    const double amp = c.v("amp");
    const double reach = std::abs(amp) + 2;
    const Image out = k->apply(in.extent(),
        [reach](int, const ImageRect& r) { return r.insetBy(-reach, -reach); }, in.clampedToExtent(),
        {ImageVector(amp), ImageVector(c.v("freq")), ImageVector(c.v("speed") * c.t)});
    return out.isNull() ? in : out;
}

// Displaced by soft noise that changes 8 × speed times a second and stands still at speed 0. The
// noise is blurred with σ = 6 px, so it holds nothing finer than a couple of dozen pixels: it is
// made at a quarter of the frame's size, blurred there with σ = 1.5 and scaled up. Quarter-size
// white noise blurred with a quarter of the σ varies four times as much (a Gaussian's spread of
// white noise falls with σ²), so the strength is a quarter to match. The noise reaches past the
// frame by the blur's reach, so the blur meets no transparent edge and the frame's borders shift
// no further on average than its middle.
Image heatHaze(const Image& in, const Ctx& c)
{
    const double speed = c.v("speed"), s = c.v("s");
    const double q = std::floor(8 * speed * c.t) / 8;
    constexpr double kSigma = 1.5, kReach = 3 * kSigma + 2; // quarter-size pixels
    const double w = std::ceil(c.size.width / 4) + 2 * kReach, h = std::ceil(c.size.height / 4) + 2 * kReach;
    const Image noise = noiseFrame(q, w, h);
    if (noise.isNull())
        return in;
    const Image blurred = f("CIGaussianBlur", noise, {{"inputRadius", kSigma}});
    const Image soft = blurred.transformed(AffineTransform::translation(-kReach, -kReach).scaledBy(4, 4));
    return f("CIDisplacementDistortion", in.clampedToExtent(),
        {{"inputDisplacementImage", soft}, {"inputScale", s / 4}})
        .cropped(in.extent());
}

Image torus(const Image& in, const Ctx& c)
{
    return clampAndCrop("CITorusLensDistortion", in,
        {{"inputCenter", frameCentre(c)}, {"inputRadius", radius(c)},
            {"inputWidth", c.size.width * c.v("w") / 2}, {"inputRefraction", c.v("refr")}});
}

// Scaled about the frame centre along x only; narrowed, the bands beside it stay transparent.
Image stretch(const Image& in, const Ctx& c)
{
    const AffineTransform t
        = AffineTransform::translation(-c.cx(), -c.cy()).scaledBy(c.v("x"), 1).translatedBy(c.cx(), c.cy());
    return in.transformed(t).cropped(in.extent());
}
} // namespace

std::vector<Engine> makeDistortEngines()
{
    const catalogue::EngineMaker engine {"Distort"};
    return {
        engine("bulge", "Bulge / Fisheye", {P("s", "Strength", -1, 1, 0.5), P("r", "Radius", 0.1, 1.2, 0.6)},
            bulge),
        engine("pinch", "Pinch", {P("s", "Strength", 0, 2, 0.6), P("r", "Radius", 0.1, 1.2, 0.6)}, pinch),
        engine("twirl", "Twirl",
            {P("a", "Angle", -12, 12, 3), P("r", "Radius", 0.1, 1.2, 0.6), P("anim", "Spin speed", -6, 6, 0)},
            twirl),
        engine("vortex", "Vortex", {P("a", "Angle", -400, 400, 90), P("r", "Radius", 0.1, 1.2, 0.6)}, vortex),
        engine("splash", "Circle Splash", {P("r", "Radius", 0.05, 1, 0.3)}, splash),
        engine("hole", "Black Hole", {P("r", "Radius", 0.02, 0.5, 0.12)}, hole),
        engine("lens", "Glass Lens", {P("r", "Radius", 0.05, 0.8, 0.25), P("refr", "Refraction", 0, 3, 1.7)},
            lens),
        engine("droste", "Infinite Tunnel",
            {P("zoom", "Zoom", 0.5, 4, 1), P("rot", "Rotation", 0, 360, 0), P("anim", "Speed", -1, 1, 0.2)},
            droste),
        engine("wave", "Wave Warp",
            {P("amp", "Amount", 0, 60, 12), P("freq", "Frequency", 0.002, 0.08, 0.02),
                P("speed", "Speed", 0, 12, 3)},
            wave),
        engine(
            "ripple", "Heat Haze", {P("s", "Strength", 0, 40, 10), P("speed", "Speed", 0, 4, 1)}, heatHaze),
        engine("torus", "Torus Lens",
            {P("r", "Radius", 0.05, 0.8, 0.3), P("w", "Width", 0.01, 0.4, 0.1),
                P("refr", "Refraction", 0, 3, 1.7)},
            torus),
        engine("stretch", "Stretch Crop", {P("x", "Stretch", 0.5, 2.5, 1.33)}, stretch),
    };
}

} // namespace tx
