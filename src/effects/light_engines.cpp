// The light catalogue: a drifting light leak, a lens flare with ghosts, sun rays, a spotlight and
// god rays. Most build a light layer in the render frame and screen it over the picture.
#include "effects/effect_filters.h"
#include "effects/engine_helpers.h"
#include "effects/engines.h"
#include "platform/image/bright_parts.h"
#include "platform/image/zoom_blur.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {
using catalogue::Ctx;
using catalogue::P;

Image screen(const Image& layer, const Image& over)
{
    return f("CIScreenBlendMode", layer, {{"inputBackgroundImage", over}});
}

// A radial gradient from c0 at radius0 to c1 at radius1 about centre, cropped to the frame.
Image radial(const Ctx& c, ImageVector centre, double r0, double r1, ImageColor c0,
    ImageColor c1 = ImageColor::black())
{
    const Image g = f("CIRadialGradient", Image(),
        {{"inputCenter", centre}, {"inputRadius0", r0}, {"inputRadius1", r1}, {"inputColor0", c0},
            {"inputColor1", c1}});
    return g.isNull() ? g : g.cropped(c.extent());
}

Image screenRadial(const Image& over, const Ctx& c, ImageVector centre, double r0, double r1, ImageColor c0)
{
    const Image g = radial(c, centre, r0, r1, c0);
    return g.isNull() ? over : screen(g, over);
}

// The same over a picture already opaque across the frame: beyond radius 1 the gradient is opaque
// black, which screens to the picture itself, so only the gradient's square around the centre is
// drawn.
Image screenRadialOverOpaque(
    const Image& over, const Ctx& c, ImageVector centre, double r0, double r1, ImageColor c0)
{
    const double reach = std::max(r0, r1) + 1;
    if (!std::isfinite(reach) || !std::isfinite(centre.x()) || !std::isfinite(centre.y()))
        return screenRadial(over, c, centre, r0, r1, c0);
    const Image g = radial(c, centre, r0, r1, c0);
    if (g.isNull())
        return over;
    return screen(g.cropped({centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach}), over);
}

ImageColor scaled(const Rgb& k, double s)
{
    return {k.r * s, k.g * s, k.b * s, 1};
}

Image leak(const Image& in, const Ctx& c)
{
    const double u = c.v("speed") * c.t, w = c.size.width, h = c.size.height;
    const ImageVector centre(w * (0.15 + 0.7 * (0.5 + 0.5 * std::sin(1.3 * u))),
        h * (0.3 + 0.5 * (0.5 + 0.5 * std::cos(0.9 * u))));
    return screenRadial(in, c, centre, 0, c.v("size") * w, scaled(hsv(c.v("h"), 0.85, 1), c.v("i")))
        .cropped(in.extent());
}

Image flare(const Image& in, const Ctx& c)
{
    const double w = c.size.width, h = c.size.height, i = c.v("i");
    const double px = c.v("x") * w, py = c.v("y") * h;
    const Rgb tint = hsv(c.v("h"), 0.5, 1);
    // The first light covers the frame with opaque colour (black beyond its radius); the others are
    // screened over that.
    Image out = screenRadial(in, c, {px, py}, 0, 0.18 * w, {i, i, 0.95 * i, 1});
    out = screenRadialOverOpaque(out, c, {px, py}, 0.2 * w, 0.26 * w, scaled(tint, 0.35 * i));
    const Image streak = f("CIGaussianBlur", Image::color(scaled(tint, i)).cropped({0, py - 2, w, 4}),
        {{"inputRadius", 6}}).cropped(c.extent());
    out = screen(streak, out);
    const double dx = w / 2 - px, dy = h / 2 - py;
    const ImageColor ghost {0.25 * i * tint.r, 0.3 * i * tint.g, 0.4 * i * tint.b, 1};
    for (const auto& [k, s] : {std::pair {0.4, 0.04}, std::pair {-0.3, 0.07}, std::pair {-0.7, 0.03}})
        out = screenRadialOverOpaque(
            out, c, {px + 1.6 * (k + 1) * dx, py + 1.6 * (k + 1) * dy}, 0, s * w, ghost);
    return out.cropped(in.extent());
}

Image sunbeams(const Image& in, const Ctx& c)
{
    const double w = c.size.width;
    const Image rays = f("CISunbeamsGenerator", Image(),
        {{"inputCenter", ImageVector(c.v("x") * w, c.v("y") * c.size.height)},
            {"inputColor", opaque(hsv(c.v("h"), 0.6, 1))}, {"inputSunRadius", 0.04 * w},
            {"inputMaxStriationRadius", 2.6}, {"inputStriationStrength", c.v("str")},
            {"inputStriationContrast", 1.4}, {"inputTime", 0.1 * c.t}});
    if (rays.isNull())
        return in;
    return screen(rays.cropped(c.extent()), in).cropped(in.extent());
}

// The filter's whole output, uncropped.
Image spot(const Image& in, const Ctx& c)
{
    const double x = c.v("x") * c.size.width, y = c.v("y") * c.size.height;
    return f("CISpotLight", in,
        {{"inputLightPosition", ImageVector(x, y, c.size.width / 2)},
            {"inputLightPointsAt", ImageVector(x, y, 0)}, {"inputBrightness", c.v("b")},
            {"inputConcentration", 0.4 * c.v("w")}, {"inputColor", ImageColor {1, 0.97, 0.9, 1}}});
}

Image godRays(const Image& in, const Ctx& c)
{
    // The blur is linear, so the layer's gain 2.5·i is applied to the highlights before it, in
    // their pass. The rays are a soft light layer: the blur runs at half size, a quarter of the work.
    const double amount = std::clamp(c.v("amt"), 0.0, 100.0);
    const Image lights = brightParts(in, c.v("th"), 2.5 * c.v("i"));
    const Image rays = !(amount > 0)
        ? lights
        : zoomBlur(lights.clampedToExtent(), {c.size.width / 2, 0.65 * c.size.height}, amount,
            zoomBlurPasses(amount, 2), 2)
              .cropped(in.extent());
    return screen(rays, in);
}
} // namespace

Image halationOf(const Image& in, double intensity, double spread)
{
    // The glow is the highlights blurred and tinted red, 3·i × (1, 0.25, 0.1). The blur is linear,
    // so the tint is applied to the highlights before it, in their pass.
    const double k = 3 * intensity;
    if (k == 0)
        return in;
    const Image glow = f("CIGaussianBlur", brightParts(in, 0.7, k, 0.25 * k, 0.1 * k).clampedToExtent(),
        {{"inputRadius",
            spread}}).cropped(in.extent());
    return screen(glow, in);
}

std::vector<Engine> makeLightEngines()
{
    const catalogue::EngineMaker engine {"Light"};
    return {
        engine("leak", "Light Leak",
            {P("h", "Hue", 0, 360, 25), P("i", "Intensity", 0, 1.5, 0.7), P("speed", "Drift", 0, 2, 0.4),
                P("size", "Size", 0.2, 1.5, 0.7)},
            leak),
        engine("flare", "Lens Flare",
            {P("x", "Position X", 0, 1, 0.75), P("y", "Position Y", 0, 1, 0.75), P("i", "Intensity", 0, 2, 1),
                P("h", "Hue", 0, 360, 40)},
            flare),
        engine("sunbeams", "Sun Rays",
            {P("x", "Position X", 0, 1, 0.5), P("y", "Position Y", 0, 1, 0.85), P("str", "Rays", 0, 2, 0.6),
                P("h", "Hue", 0, 360, 45)},
            sunbeams),
        engine("spot", "Spotlight",
            {P("x", "Position X", 0, 1, 0.5), P("y", "Position Y", 0, 1, 0.5),
                P("b", "Brightness", 0.5, 6, 3), P("w", "Width", 0.1, 1, 0.5)},
            spot),
        engine("godrays", "God Rays",
            {P("th", "Threshold", 0.3, 1, 0.7), P("amt", "Length", 5, 80, 35),
                P("i", "Intensity", 0, 2, 0.8)},
            godRays),
    };
}

} // namespace tx
