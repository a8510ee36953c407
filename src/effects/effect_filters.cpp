/*
 * Wraps the image layer's filters so that recipes can be chained without checking each step. f()
 * verifies the name, adds the input picture and turns an empty result back into the input;
 * dissolve() and the seeded noise are built on it. The colour helpers prepare values for filter
 * and kernel arguments.
 */
#include "effects/effect_filters.h"

#include "platform/image/filter.h"
#include "platform/image/filter_table.h"

#include <cmath>

namespace tx {

void setStrictFilterNames(bool on)
{
    setStrictFilters(on);
}

bool knownFilter(std::string_view name)
{
    if (Filter::exists(name))
        return true;
    filterFault(name);
    return false;
}

Image f(std::string_view name, const Image& input, const FilterParams& params)
{
    // This check must come first: the table row fetched below is dereferenced without a null test.
    if (!knownFilter(name))
        return input;
    FilterParams all = params;
    // A generator takes no input picture; it still gives `input` back when it has no output.
    if (filterRow(name)->input("inputImage"))
        all.set("inputImage", input);
    const Image out = Filter::apply(name, std::move(all));
    return out.isNull() ? input : out;
}

Image noiseFrame(double q, double width, double height)
{
    // With a null image as input, a generator that is missing or gives nothing comes back as null,
    // which the overload below passes on.
    return noiseFrame(f("CIRandomGenerator", Image()), q, width, height);
}

Image noiseFrame(const Image& random, double q, double width, double height)
{
    if (random.isNull())
        return random;
    // Moving before cropping keeps the frame at the origin while the seed picks the piece of
    // noise: seed 1 shifts it by (1301, 927).
    return random
        .transformed(AffineTransform::translation(std::fmod(9301 * q, 2000), std::fmod(4927 * q, 2000)))
        .cropped({0, 0, width, height});
}

Rgb hsv(double hue, double saturation, double value)
{
    // For hue 90 at full saturation and value, c is 1, h is 1.5, x is 0.5 and m is 0, which gives
    // (0.5, 1, 0).
    const double c = saturation * value;
    const double h = hue / 60;
    // fmod keeps the sign of h, as the rule asks.
    const double x = c * (1 - std::abs(std::fmod(h, 2.0) - 1));
    const double m = value - c;
    Rgb o;
    if (hue >= 0 && hue < 60)
        o = {c, x, 0};
    else if (hue >= 60 && hue < 120)
        o = {x, c, 0};
    else if (hue >= 120 && hue < 180)
        o = {0, c, x};
    else if (hue >= 180 && hue < 240)
        o = {0, x, c};
    else if (hue >= 240 && hue < 300)
        o = {x, 0, c};
    else
        o = {c, 0, x};
    return {o.r + m, o.g + m, o.b + m};
}

Image dissolve(const Image& input, const Image& effect, double x)
{
    return f("CIDissolveTransition", input, {{"inputTargetImage", effect}, {"inputTime", x}});
}

ImageColor opaque(const Rgb& c)
{
    return {c.r, c.g, c.b, 1};
}

} // namespace tx
