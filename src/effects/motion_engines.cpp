// The motion catalogue: camera shake, a zoom pulse on the beat, strobe, flicker, a continuous spin
// and a slow push-in. Each is a pure function of the clip-local time t (seconds) and its
// parameters; positions are working pixels about the frame centre.
#include "effects/effect_filters.h"
#include "effects/engine_helpers.h"
#include "effects/engines.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

namespace {
using catalogue::Ctx;
using catalogue::P;

// The remainder after truncation toward zero: keeps the sign of x.
double frac(double x)
{
    return std::fmod(x, 1.0);
}

// Moves the frame centre to the origin, turns by radians, scales by k and moves the origin to
// the centre plus (dx, dy).
AffineTransform turnAboutCentre(const Ctx& c, double radians, double k, double dx = 0, double dy = 0)
{
    return AffineTransform::translation(-c.cx(), -c.cy())
        .rotatedBy(radians)
        .scaledBy(k, k)
        .translatedBy(c.cx() + dx, c.cy() + dy);
}

// The input with its edges repeated, moved, and cropped back to its own extent.
Image moved(const Image& in, const AffineTransform& t)
{
    if (t.isIdentity())
        return in;
    return in.clampedToExtent().transformed(t).cropped(in.extent());
}

Image shake(const Image& in, const Ctx& c)
{
    const double amt = c.v("amt"), u = c.v("speed") * c.t;
    const double angle = c.v("rot") * std::sin(0.7 * u) * kDegrees;
    const double dx = 0.6 * amt * (std::sin(1.1 * u) + 0.5 * std::sin(2.7 * u + 1.3));
    const double dy = 0.6 * amt * (std::cos(0.9 * u) + 0.5 * std::sin(3.1 * u + 0.4));
    const double zoom = 1 + 2.4 * amt / c.size.width;
    return moved(in, turnAboutCentre(c, angle, zoom, dx, dy));
}

Image pulse(const Image& in, const Ctx& c)
{
    const double phase = frac(c.t * c.v("bpm") / 60);
    return moved(in, turnAboutCentre(c, 0, 1 + c.v("amt") * std::exp(-6 * phase)));
}

Image strobe(const Image& in, const Ctx& c)
{
    if (frac(c.v("rate") * c.t) < 0.5)
        return in;
    return f("CIExposureAdjust", in, {{"inputEV", -4 * c.v("amt")}});
}

Image flicker(const Image& in, const Ctx& c)
{
    const double t = c.t;
    return f("CIExposureAdjust", in,
        {{"inputEV", 1.2 * c.v("amt") * std::sin(47.3 * t) * std::sin(13.7 * t) * std::sin(91.1 * t)}});
}

// Not clamped: the corners the turned picture leaves are transparent.
Image spinAround(const Image& in, const Ctx& c)
{
    const AffineTransform t = turnAboutCentre(c, c.v("deg") * c.t * kDegrees, 1);
    return t.isIdentity() ? in : in.transformed(t).cropped(in.extent());
}

Image kenBurns(const Image& in, const Ctx& c)
{
    return moved(in, turnAboutCentre(c, 0, std::max(0.2, 1 + c.v("amt") * c.t)));
}
} // namespace

std::vector<Engine> makeMotionEngines()
{
    const catalogue::EngineMaker engine {"Motion"};
    return {
        engine("shake", "Camera Shake",
            {P("amt", "Amount", 0, 60, 12), P("speed", "Speed", 1, 30, 12), P("rot", "Rotation", 0, 4, 0.6)},
            shake),
        engine("pulse", "Zoom Pulse",
            {P("amt", "Amount", 0, 0.4, 0.08), P("bpm", "Beats per minute", 40, 200, 120)}, pulse),
        engine("strobe", "Strobe",
            {P("rate", "Flashes per second", 1, 20, 6), P("amt", "Strength", 0, 1, 0.8)}, strobe),
        engine("flicker", "Flicker", {P("amt", "Amount", 0, 1, 0.3)}, flicker),
        engine("spin", "Spin", {P("deg", "Degrees per second", -360, 360, 45)}, spinAround),
        engine("kenburns", "Slow Push-In", {P("amt", "Zoom per second", -0.1, 0.1, 0.02)}, kenBurns),
    };
}

} // namespace tx
