// Light filters: a sun with rays (a generator) and a spot light shining on the picture.
// Positions are working pixels, y up; a light's z is its height above the picture in pixels.
#include "platform/image/filter_registry.h"
#include "platform/image/image_node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

namespace {
// A sun of "inputSunRadius" pixels in "inputColor" at "inputCenter", with a halo of rays reaching
// "inputMaxStriationRadius" sun radii. The rays are an angular pattern whose depth is the
// striation strength and whose hardness is the contrast; "inputTime" turns the pattern slowly.
// Unbounded; transparent beyond the halo.
Image sunbeams(const FilterParams& p)
{
    const ImageVector c = p.vector("inputCenter", ImageVector(150, 150));
    const ImageColor colour = p.color("inputColor", {1, 0.5, 0, 1});
    const double sun = std::max(p.number("inputSunRadius", 40), 0.0);
    const double reach = std::max(p.number("inputMaxStriationRadius", 2.58), 0.0) * std::max(sun, 1.0);
    const double strength = p.number("inputStriationStrength", 0.5);
    const double contrast = p.number("inputStriationContrast", 1.375);
    const double time = p.number("inputTime", 0);
    const double cx = c.x(), cy = c.y();
    return Image(std::make_shared<PointNode>(ImageRect::infinite(), std::vector<NodePtr> {},
        [=](const float* const*, float* o, int n, int x, int y) {
            const double py = y + 0.5;
            for (int i = 0; i < n; ++i, o += 4) {
                const double dx = x + i + 0.5 - cx, dy = py - cy, d = std::hypot(dx, dy);
                double light = 0;
                if (d < sun)
                    light = 1;
                else if (d < sun + reach) {
                    const double a = std::atan2(dy, dx);
                    const double wave = (std::sin(7 * a + 3.1 * time) + 0.6 * std::sin(13 * a - 2.3 * time)
                                            + 0.3 * std::sin(23 * a + 5.7 * time))
                        / 1.9;
                    const double rays = std::clamp(0.5 + 0.5 * wave * contrast, 0.0, 1.0);
                    const double fall = 1 - (d - sun) / reach;
                    light = fall * fall * std::max(0.0, 1 + strength * (2 * rays - 1)) * 0.6;
                }
                const float a = float(std::clamp(light, 0.0, 1.0) * colour.a);
                o[0] = float(colour.r) * a;
                o[1] = float(colour.g) * a;
                o[2] = float(colour.b) * a;
                o[3] = a;
            }
        }));
}

// A spot light at "inputLightPosition" (x, y, height) aimed at "inputLightPointsAt" lights the
// picture lying at height 0: each point gets the light's colour times the brightness, times the
// cosine of its angle to the light (a matt surface), times the cosine of its angle off the beam's
// axis raised to 50 × "inputConcentration" (a higher concentration makes a tighter spot).
Image spotLight(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const ImageVector pos = p.vector("inputLightPosition", ImageVector(400, 600, 150));
    const ImageVector at = p.vector("inputLightPointsAt", ImageVector(200, 200, 0));
    const double brightness = p.number("inputBrightness", 3);
    const double focus = std::max(50 * p.number("inputConcentration", 0.1), 0.0);
    const ImageColor colour = p.color("inputColor", ImageColor::white());
    const double lx = pos.x(), ly = pos.y(), lz = pos.z();
    double ax = at.x() - lx, ay = at.y() - ly, az = at.z() - lz;
    const double alen = std::sqrt(ax * ax + ay * ay + az * az);
    if (alen > 0) {
        ax /= alen;
        ay /= alen;
        az /= alen;
    }
    const float cr = float(colour.r * brightness), cg = float(colour.g * brightness),
                cb = float(colour.b * brightness);
    return Image(std::make_shared<PointNode>(in.extent(), std::vector<NodePtr> {in.node()},
        [=](const float* const* rows, float* o, int n, int x, int y) {
            const float* s = rows[0];
            const double py = y + 0.5;
            for (int i = 0; i < n; ++i, s += 4, o += 4) {
                // From the surface point towards the light.
                const double tx = lx - (x + i + 0.5), ty = ly - py, tz = lz;
                const double len = std::sqrt(tx * tx + ty * ty + tz * tz);
                float k = 0;
                if (len > 0) {
                    const double matt = std::max(0.0, tz / len);
                    const double axis = std::max(0.0, -(tx * ax + ty * ay + tz * az) / len);
                    k = float(matt * std::pow(axis, focus));
                }
                o[0] = s[0] * cr * k;
                o[1] = s[1] * cg * k;
                o[2] = s[2] * cb * k;
                o[3] = s[3];
            }
        }));
}
} // namespace

void addLightFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CISunbeamsGenerator", sunbeams});
    t.push_back({"CISpotLight", spotLight});
}

} // namespace tx
