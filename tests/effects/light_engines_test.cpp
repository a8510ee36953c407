/*
 * Checks lights against a second computation of the same pixels. The two filter tests work out
 * each expected pixel from a formula in double precision and hand it to worstOver as a function of
 * the pixel's coordinates. The two engine tests instead rebuild the engine's recipe out of single
 * filters and compare the pictures with maxDifference. The recipe's constants are written out
 * here, so a deliberate change of a look has to be made here too.
 */
#include "effect_test_support.h"
#include "platform/image/filter.h"

#include <algorithm>
#include <cmath>

namespace tx::test {

namespace {

// Gives the largest absolute difference in any channel, alpha included, so one wrong pixel is
// enough to fail a test. The function gets whole pixel coordinates and has to add 0.5 itself to
// reach the pixel's centre.
float worstOver(const PixelGrid& g, const std::function<Pixel(int, int)>& want)
{
    float worst = 0;
    for (int y = g.rect.y; y < g.rect.maxY(); ++y)
        for (int x = g.rect.x; x < g.rect.maxX(); ++x) {
            const Pixel& p = g.at(x, y);
            const Pixel q = want(x, y);
            worst = std::max(
                {worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
    return worst;
}

} // namespace

TEST(LightFilters, SunRaysFollowTheirAngularPattern)
{
    // The rays by their definition: an arc tangent and three sines of the angle about the centre.
    struct Case {
        double cx, cy, sun, reach, strength, contrast, time;
    } cases[]
        = {{40, 30, 8, 2.6, 0.6, 1.4, 0.1}, {10.5, 55.25, 5, 4, 1.8, 0.7, 7.3}, {70, -4, 12, 1, 0, 1, 0}};
    const PixelRect all {0, 0, 80, 60};
    for (const Case& c : cases) {
        const ImageColor colour {1, 0.7, 0.3, 0.9};
        const Image rays = Filter::apply("CISunbeamsGenerator",
            {{"inputCenter", ImageVector(c.cx, c.cy)}, {"inputColor", colour}, {"inputSunRadius", c.sun},
                {"inputMaxStriationRadius", c.reach}, {"inputStriationStrength", c.strength},
                {"inputStriationContrast", c.contrast}, {"inputTime", c.time}});
        // The reach is counted in sun radii, with a sun below 1 taken as 1. In the first case it
        // is 2.6 × 8 = 20.8, so the light ends 28.8 from the centre.
        const double reach = c.reach * std::max(c.sun, 1.0);
        const float worst = worstOver(renderGrid(rays, all), [&](int x, int y) {
            const double dx = x + 0.5 - c.cx, dy = y + 0.5 - c.cy, d = std::hypot(dx, dy);
            double light = 0;
            if (d < c.sun)
                light = 1;
            else if (d < c.sun + reach) {
                const double a = std::atan2(dy, dx);
                // The weights add up to 1.9, so the division holds the wave to −1 … 1. The angle
                // is multiplied by whole numbers, which makes the pattern meet itself where atan2
                // jumps from π to −π.
                const double wave = (std::sin(7 * a + 3.1 * c.time) + 0.6 * std::sin(13 * a - 2.3 * c.time)
                                        + 0.3 * std::sin(23 * a + 5.7 * c.time))
                    / 1.9;
                const double rays = std::clamp(0.5 + 0.5 * wave * c.contrast, 0.0, 1.0);
                const double fall = 1 - (d - c.sun) / reach;
                // 2 · rays − 1 brightens or dims the falloff. With a strength of 1.8 and a
                // contrast of 0.7, a wave of −1 gives 1 − 1.8 × 0.7 = −0.26, which the max holds
                // at 0.
                light = fall * fall * std::max(0.0, 1 + c.strength * (2 * rays - 1)) * 0.6;
            }
            // The pixel is premultiplied: k is its alpha and also scales the colour. Inside the
            // sun k is 0.9 and green 0.7 × 0.9 = 0.63.
            const float k = float(std::clamp(light, 0.0, 1.0) * colour.a);
            return Pixel {float(colour.r) * k, float(colour.g) * k, float(colour.b) * k, k};
        });
        EXPECT_LT(worst, 1e-5) << c.cx << "," << c.cy;
    }
}

TEST(LightFilters, SpotLightFollowsItsLightingFormula)
{
    // Lambert's cosine times the beam's cosine raised to 50 × concentration, in double precision and
    // std::pow; a concentration of 0 lights every pixel facing the light, even off the beam.
    struct Case {
        double lx, ly, lz, tx, ty, brightness, concentration;
    } cases[] = {{40, 30, 40, 40, 30, 3, 0.2}, {10, 50, 15, 60, 5, 1.5, 0.4}, {40, 30, 30, 40, 30, 2, 0},
        {-20, 10, 60, 70, 50, 4, 0.05}};
    const Image in = rampPicture(80, 60);
    const PixelGrid src = renderGrid(in, {0, 0, 80, 60});
    for (const Case& c : cases) {
        const ImageColor colour {1, 0.97, 0.9, 1};
        const Image lit = Filter::apply("CISpotLight",
            {{"inputImage", in}, {"inputLightPosition", ImageVector(c.lx, c.ly, c.lz)},
                {"inputLightPointsAt", ImageVector(c.tx, c.ty, 0)}, {"inputBrightness", c.brightness},
                {"inputConcentration", c.concentration}, {"inputColor", colour}});
        double ax = c.tx - c.lx, ay = c.ty - c.ly, az = -c.lz;
        const double alen = std::sqrt(ax * ax + ay * ay + az * az);
        ax /= alen;
        ay /= alen;
        az /= alen;
        const float worst = worstOver(renderGrid(lit, src.rect), [&](int x, int y) {
            const double tx = c.lx - (x + 0.5), ty = c.ly - (y + 0.5), tz = c.lz;
            const double len = std::sqrt(tx * tx + ty * ty + tz * tz);
            const double matt = std::max(0.0, tz / len);
            // One vector runs to the light and the other away from it, hence the minus sign.
            // Negative values must become 0 before the power, since std::pow of a negative base
            // with an exponent such as 2.5 is NaN. pow(0, 0) is 1, which is why a concentration of
            // 0 reaches off the beam.
            const double axis = std::max(0.0, -(tx * ax + ty * ay + tz * az) / len);
            const double k = matt * std::pow(axis, 50 * c.concentration) * c.brightness;
            const Pixel& s = src.at(x, y);
            return Pixel {
                float(s.r * colour.r * k), float(s.g * colour.g * k), float(s.b * colour.b * k), s.a};
        });
        EXPECT_LT(worst, 2e-5) << c.lx << "," << c.ly;
    }
}

TEST(LightEngines, FlareGhostsDrawnOnlyNearTheirCentresChangeNothing)
{
    // The ghosts and the ring are screened only within their squares: beyond a gradient's outer
    // radius it is opaque black, which leaves the picture (opaque after the first light) as it is.
    // The same recipe with every light screened over the whole frame gives the same pixels.
    const RenderSize size {96, 54};
    const Image in = rampPicture(96, 54);
    for (const double x : {0.75, 0.2}) {
        const RenderContext::Params p {{"x", x}, {"y", 0.7}, {"i", 1.3}, {"h", 200.0}};
        const double w = size.width, h = size.height, i = 1.3, px = x * w, py = 0.7 * h;
        const Rgb tint = hsv(200, 0.5, 1);
        const ImageRect frame {0, 0, w, h};
        const auto screenRadial = [&](const Image& over, double cx, double cy, double r0, double r1,
                                      ImageColor c0) {
            const Image g = Filter::apply("CIRadialGradient",
                {{"inputCenter", ImageVector(cx, cy)}, {"inputRadius0", r0}, {"inputRadius1", r1},
                    {"inputColor0", c0}, {"inputColor1", ImageColor::black()}})
                                .cropped(frame);
            return Filter::apply("CIScreenBlendMode", {{"inputImage", g}, {"inputBackgroundImage", over}});
        };
        Image want = screenRadial(in, px, py, 0, 0.18 * w, {i, i, 0.95 * i, 1});
        want = screenRadial(
            want, px, py, 0.2 * w, 0.26 * w, {tint.r * 0.35 * i, tint.g * 0.35 * i, tint.b * 0.35 * i, 1});
        const Image streak = Filter::apply("CIGaussianBlur",
            {{"inputImage", Image::color({tint.r * i, tint.g * i, tint.b * i, 1}).cropped({0, py - 2, w, 4})},
                {"inputRadius",
                    6.0}}).cropped(frame);
        want = Filter::apply("CIScreenBlendMode", {{"inputImage", streak}, {"inputBackgroundImage", want}});
        const double dx = w / 2 - px, dy = h / 2 - py;
        const ImageColor ghost {0.25 * i * tint.r, 0.3 * i * tint.g, 0.4 * i * tint.b, 1};
        // A ghost lies on the line from the light through the frame's centre: k = −1 would be the
        // light itself and k = −0.375 the centre. For x = 0.75 the light is at (72, 37.8), and k =
        // 0.4 moves 2.24 times (−24, −10.8), to about (18.2, 13.6).
        for (const auto& [k, s] : {std::pair {0.4, 0.04}, std::pair {-0.3, 0.07}, std::pair {-0.7, 0.03}})
            want = screenRadial(want, px + 1.6 * (k + 1) * dx, py + 1.6 * (k + 1) * dy, 0, s * w, ghost);
        EXPECT_LT(
            maxDifference(renderEngine("flare", in, p, 0, size), want.cropped(in.extent()), {0, 0, 96, 54}),
            1e-6)
            << x;
    }
}

TEST(LightEngines, HalationScreensTheBlurredHighlightsTintedRed)
{
    // The recipe filter by filter: the highlights above 0.7 (the colour less 0.7, held to 0 … 1,
    // opaque), blurred over the picture's repeated edges, tinted 3·i × (1, 0.25, 0.1) and screened
    // over the picture.
    const Image in = rampPicture();
    const ImageRect frame = in.extent();
    for (const auto& [i, r] : {std::pair {0.6, 18.0}, std::pair {1.7, 5.0}, std::pair {0.2, 40.0}}) {
        const Image lifted = Filter::apply(
            "CIColorMatrix", {{"inputImage", in}, {"inputBiasVector", ImageVector(-0.7, -0.7, -0.7, 0)}});
        // The lower bound has to cut what the bias pushed below 0, or dark areas would take light
        // away from the glow once blurred. A channel of 0.9 becomes 0.2, and one of 0.5 becomes
        // −0.2 and then 0.
        const Image highlights = Filter::apply("CIColorClamp",
            {{"inputImage", lifted}, {"inputMinComponents", ImageVector(0, 0, 0, 1)},
                {"inputMaxComponents", ImageVector(1, 1, 1, 1)}});
        // Repeating the edges keeps the blur from mixing in transparent pixels near the border.
        // The extended picture has no bounds, so the result is cropped back.
        const Image glow = Filter::apply("CIGaussianBlur",
            {{"inputImage", highlights.clampedToExtent()},
                {"inputRadius",
                    r}}).cropped(frame);
        const double k = 3 * i;
        const Image tinted = Filter::apply("CIColorMatrix",
            {{"inputImage", glow}, {"inputRVector", ImageVector(k, 0, 0, 0)},
                {"inputGVector", ImageVector(0, 0.25 * k, 0, 0)},
                {"inputBVector", ImageVector(0, 0, 0.1 * k, 0)}});
        const Image want
            = Filter::apply("CIScreenBlendMode", {{"inputImage", tinted}, {"inputBackgroundImage", in}});
        EXPECT_LT(maxDifference(renderEngine("halation", in, {{"i", i}, {"r", r}}), want, kFrame), 1e-5) << i;
    }
}

} // namespace tx::test
